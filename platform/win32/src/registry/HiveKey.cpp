/*
 * Implements one key of a registry tree: its child keys by upper-cased name, its values in the
 * order they were made, and the deleted, opaque and masked marks by which a tree laid over another
 * hides what the lower one holds. ApplyRegistryChange turns a recorded change into calls on the
 * tree, first making or finding the key at the change's path and then editing it. Look-ups compare
 * folded names, while the name as written is kept for display. There is no locking here, so
 * callers must keep changes and reads apart.
 */
#include <win32/HiveKey.h>
#include "text/TextInternal.h"
#include <algorithm>
#include <cstring>

namespace vn::win32 {

std::wstring FoldRegistryName(std::wstring_view name)
{
    std::wstring folded(name);
    for (wchar_t &c : folded)
        c = static_cast<wchar_t>(vn::text::SimpleUpperCase(static_cast<char32_t>(c)));
    return folded;
}

// Children are owned through unique_ptr, so they are cloned one by one, and through this same
// constructor the whole subtree is copied.
HiveKey::HiveKey(const HiveKey &other)
    : name(other.name), values(other.values), masked(other.masked), deleted(other.deleted), opaque(other.opaque)
{
    for (const auto &[folded, child] : other.children)
        children.emplace(folded, std::make_unique<HiveKey>(*child));
}

HiveKey &HiveKey::operator=(const HiveKey &other)
{
    if (this != &other) {
        // The copy is complete before anything here is given up, so a key can be assigned from one
        // of its own descendants.
        HiveKey copy(other);
        *this = std::move(copy);
    }
    return *this;
}

const HiveKey *HiveKey::Child(const std::wstring &folded) const
{
    auto it = children.find(folded);
    return it == children.end() ? nullptr : it->second.get();
}

HiveKey *HiveKey::Child(const std::wstring &folded)
{
    auto it = children.find(folded);
    return it == children.end() ? nullptr : it->second.get();
}

HiveKey &HiveKey::Ensure(const RegistryName &child)
{
    auto &slot = children[child.folded];
    if (!slot) {
        slot = std::make_unique<HiveKey>(child.text);
    } else if (slot->deleted) {
        slot->deleted = false;
        // The key was deleted and is now made again. Opaque keeps the lower tree's old contents
        // hidden, since without it the new key would show the subkeys and values that the delete
        // had removed.
        slot->opaque = true;
        slot->name = child.text;
    }
    return *slot;
}

HiveKey &HiveKey::EnsurePath(const RegistryPath &path)
{
    HiveKey *key = this;
    for (const RegistryName &part : path)
        key = &key->Ensure(part);
    return *key;
}

HiveKey *HiveKey::Find(const RegistryPath &path)
{
    HiveKey *key = this;
    for (const RegistryName &part : path) {
        key = key->Child(part.folded);
        if (!key)
            return nullptr;
    }
    return key;
}

bool HiveKey::Remove(const RegistryPath &path)
{
    // The key this is called on has no parent here to erase it from, so an empty path is refused.
    if (path.empty())
        return false;
    RegistryPath parentPath(path.begin(), path.end() - 1);
    HiveKey *parent = Find(parentPath);
    return parent && parent->children.erase(path.back().folded) > 0;
}

// The key stays in its parent's children as an empty marker, because its presence is what hides a
// key of the same name in the lower tree.
void HiveKey::MakeDeletedMark()
{
    children.clear();
    values.clear();
    masked.clear();
    opaque = false;
    deleted = true;
}

// The pointer goes into the values vector, so adding or removing a value of this key can
// invalidate it.
const RegistryValue *HiveKey::FindValue(const std::wstring &folded) const
{
    for (const RegistryValue &value : values)
        if (value.folded == folded)
            return &value;
    return nullptr;
}

void HiveKey::SetValue(RegistryValue value)
{
    // A value set here hides the lower one by itself, so the mask is no longer needed; a later
    // MaskValue change puts it back.
    SetMasked(value.folded, false);
    for (RegistryValue &existing : values) {
        if (existing.folded == value.folded) {
            // The name keeps the case it was made with, as on Windows.
            value.name = std::move(existing.name);
            existing = std::move(value);
            return;
        }
    }
    values.push_back(std::move(value));
}

bool HiveKey::RemoveValue(const std::wstring &folded)
{
    auto it = std::find_if(values.begin(), values.end(), [&](const RegistryValue &v) { return v.folded == folded; });
    if (it == values.end())
        return false;
    values.erase(it);
    return true;
}

bool HiveKey::IsMasked(const std::wstring &folded) const
{
    return std::find(masked.begin(), masked.end(), folded) != masked.end();
}

void HiveKey::SetMasked(const std::wstring &folded, bool on)
{
    auto it = std::find(masked.begin(), masked.end(), folded);
    if (on && it == masked.end())
        masked.push_back(folded);
    else if (!on && it != masked.end())
        masked.erase(it);
}

void ApplyRegistryChange(HiveKey &root, const RegistryChange &change)
{
    using Kind = RegistryChange::Kind;
    switch (change.kind) {
    case Kind::CreateKey: root.EnsurePath(change.path); break;
    case Kind::SetValue: root.EnsurePath(change.path).SetValue(change.value); break;
    // Both steps are needed: without the first the upper value would still be found, without the
    // second the lower one would show through. The path is made if missing, as the mask needs a
    // key to sit on.
    case Kind::MaskValue: {
        HiveKey &key = root.EnsurePath(change.path);
        key.RemoveValue(change.value.folded);
        key.SetMasked(change.value.folded, true);
        break;
    }
    // Uses Find and not EnsurePath, so removing a value does not create the key.
    case Kind::RemoveValue:
        if (HiveKey *key = root.Find(change.path))
            key->RemoveValue(change.value.folded);
        break;
    case Kind::MarkDeleted: root.EnsurePath(change.path).MakeDeletedMark(); break;
    case Kind::RemoveKey: root.Remove(change.path); break;
    }
}

bool IsRegistryStringType(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// String data is stored with its terminators whatever the caller passed, and bytes that do not
// fill a whole wchar_t are dropped. For REG_MULTI_SZ, the characters a, 0, b gain one terminator
// for b and a second to end the list, giving a, 0, b, 0, 0. Empty string data becomes a single
// terminator; other types are copied as they are.
std::vector<BYTE> NormaliseRegistryData(DWORD type, const BYTE *data, size_t size)
{
    if (!IsRegistryStringType(type))
        return std::vector<BYTE>(data, data + size);
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (!text.empty())
        std::memcpy(text.data(), data, text.size() * sizeof(wchar_t));
    if (text.empty() || text.back() != L'\0')
        text.push_back(L'\0');
    if (type == REG_MULTI_SZ && text.size() >= 2 && text[text.size() - 2] != L'\0')
        text.push_back(L'\0');
    std::vector<BYTE> out(text.size() * sizeof(wchar_t));
    std::memcpy(out.data(), text.data(), out.size());
    return out;
}

} // namespace vn::win32
