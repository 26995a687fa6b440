// One key of a registry file held in memory: its subkeys, its values, and the
// marks by which the user's copy of the machine hive hides what the
// installation's file holds.
#pragma once
#include <windef.h>
#include <winreg.h>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vn::win32 {

// Registry names compare without case through their upper-case forms, which
// also give the order in which subkeys enumerate, as on Windows.
std::wstring FoldRegistryName(std::wstring_view name);

struct RegistryName {
    std::wstring text;
    std::wstring folded;
};
using RegistryPath = std::vector<RegistryName>;

struct RegistryValue {
    std::wstring name;
    std::wstring folded;
    DWORD type { REG_NONE };
    // String types hold wchar_t units, always terminated; others their bytes.
    std::vector<BYTE> data;
};

struct HiveKey {
    std::wstring name;
    std::map<std::wstring, std::unique_ptr<HiveKey>> children; // by folded name
    std::vector<RegistryValue> values;                              // in the order they were made
    std::vector<std::wstring> masked; // folded value names hidden in the file below
    bool deleted { false };           // hides the key of the file below
    bool opaque { false };            // made again after a delete: nothing below shows through

    HiveKey() = default;
    explicit HiveKey(std::wstring keyName) : name(std::move(keyName)) {}
    HiveKey(const HiveKey &other);
    HiveKey &operator=(const HiveKey &other);
    HiveKey(HiveKey &&) = default;
    HiveKey &operator=(HiveKey &&) = default;

    const HiveKey *Child(const std::wstring &folded) const;
    HiveKey *Child(const std::wstring &folded);
    // The child of that name, made when missing; a deleted mark becomes a key
    // made again, which keeps the file below hidden.
    HiveKey &Ensure(const RegistryName &child);
    HiveKey &EnsurePath(const RegistryPath &path);
    HiveKey *Find(const RegistryPath &path);
    bool Remove(const RegistryPath &path);
    // Leaves only the mark that hides the key of the file below.
    void MakeDeletedMark();

    const RegistryValue *FindValue(const std::wstring &folded) const;
    void SetValue(RegistryValue value);
    bool RemoveValue(const std::wstring &folded);
    bool IsMasked(const std::wstring &folded) const;
    void SetMasked(const RegistryValue &value, bool masked);
    void SetMasked(const std::wstring &folded, bool masked);
};

// One change to a hive's tree, kept as data so that it can be written to the
// hive's journal and played again onto a tree read afresh.
struct RegistryChange {
    enum class Kind {
        CreateKey,   // the key, made when missing
        SetValue,    // value, in the key made when missing
        MaskValue,   // the value named value.folded, removed and hidden in the file below
        RemoveValue, // the value named value.folded, removed if the key is there
        MarkDeleted, // the key, left as the mark that hides the file below
        RemoveKey,   // the key and everything under it
    };
    Kind kind { Kind::CreateKey };
    RegistryPath path; // from the hive's root
    RegistryValue value;
};
void ApplyRegistryChange(HiveKey &root, const RegistryChange &change);

// String data as the registry keeps it: whole wchar_t units, terminated once
// (REG_SZ, REG_EXPAND_SZ) or closed by an empty string (REG_MULTI_SZ).
bool IsRegistryStringType(DWORD type);
std::vector<BYTE> NormaliseRegistryData(DWORD type, const BYTE *data, size_t size);

} // namespace vn::win32
