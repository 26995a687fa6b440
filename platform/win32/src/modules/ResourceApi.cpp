// FindResource, LoadResource, SizeofResource, the enumerations and
// LoadString over the registered resource tables of each module.
#include "ModuleInternal.h"
#include "ResourceRegistry.h"

#include <errhandlingapi.h>
#include <libloaderapi.h>
#include <vntext.h>
#include <winerror.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace VnResLookup {
namespace {

using VnResRegistry::Entry;
using VnResRegistry::Table;

// A type or name asked for: an id, or an upper-cased name.
struct ResKey {
    // Chooses which of the other two fields counts: id when false, name when true. A default key
    // is therefore id 0, and FindString builds its keys by setting only id.
    bool isName { false };
    WORD id { 0 };
    std::wstring name;
};

// Turns a type or name argument into one form, so that an integer id, a "#123" string and a text
// name all go through the same Compare. A null pointer would pass IS_INTRESOURCE and become id 0,
// so the exported functions reject null before calling this.
ResKey KeyFromWide(LPCWSTR p)
{
    ResKey k;
    if (IS_INTRESOURCE(p)) {
        k.id = LOWORD(reinterpret_cast<ULONG_PTR>(p));
        return k;
    }
    std::wstring s(p);
    // "#123" is the id 123.
    if (s.size() > 1 && s[0] == L'#' && s.size() <= 6
        && std::all_of(s.begin() + 1, s.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; })) {
        // At most five digits get this far, so the conversion cannot overflow. "#65535" becomes id
        // 65535, while "#65536" exceeds a WORD and falls through to be looked up as a text name,
        // as does a lone "#".
        unsigned long v = std::wcstoul(s.c_str() + 1, nullptr, 10);
        if (v <= 0xFFFF) {
            k.id = static_cast<WORD>(v);
            return k;
        }
    }
    // Only a to z are folded, without regard to locale; other letters keep their case. Compare
    // does no folding of its own, so the key must be in its final form here.
    for (auto &c : s)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    k.isName = true;
    k.name = std::move(s);
    return k;
}

ResKey KeyFromNarrow(LPCSTR p)
{
    // An id carries no text to convert, so the pointer value is passed on as it is and KeyFromWide
    // takes its id branch.
    if (IS_INTRESOURCE(p)) return KeyFromWide(reinterpret_cast<LPCWSTR>(p));
    std::wstring w = VnUtf8ToWide(p);
    return KeyFromWide(w.c_str());
}

// Orders a table field against a key the way vnrc sorted the table.
int Compare(const wchar_t *name, unsigned short id, const ResKey &k)
{
    // Ids order before names: an id field is less than any name key, and a name field is greater
    // than any id key. The binary searches depend on this matching the table order, so changing it
    // here alone would make lookups miss.
    if (!name) {
        if (k.isName) return -1;
        return id < k.id ? -1 : (id > k.id ? 1 : 0);
    }
    if (!k.isName) return 1;
    const wchar_t *a = name;
    const wchar_t *b = k.name.c_str();
    for (;; ++a, ++b) {
        // The first differing character decides, compared as unsigned. A prefix sorts first
        // because its terminator is the smaller value: "AB" against "ABC" compares 0 with 'C' and
        // gives -1.
        if (*a != *b) return static_cast<unsigned>(*a) < static_cast<unsigned>(*b) ? -1 : 1;
        if (!*a) return 0;
    }
}

// Type is the major key and name the minor one; the name is looked at only when the types are
// equal. Language takes no part, so every language of one resource compares equal and forms one
// run in the table.
int CompareTypeName(const Entry &e, const ResKey &type, const ResKey &name)
{
    int c = Compare(e.typeName, e.typeId, type);
    return c ? c : Compare(e.name, e.nameId, name);
}

// Lets Find tell a missing type from a missing name. Searching by type alone works because type is
// the major sort key, so the first entry not below the type is either a match or proof that there
// is none.
bool TableHasType(const Table *t, const ResKey &type)
{
    const Entry *first = t->entries, *last = t->entries + t->count;
    const Entry *it = std::lower_bound(first, last, type,
                                       [](const Entry &e, const ResKey &k) { return Compare(e.typeName, e.typeId, k) < 0; });
    return it != last && Compare(it->typeName, it->typeId, type) == 0;
}

// Every language of (type, name) in the module's tables.
std::vector<const Entry *> Candidates(const std::vector<const Table *> &tables, const ResKey &type,
                                      const ResKey &name)
{
    std::vector<const Entry *> out;
    for (const Table *t : tables) {
        const Entry *first = t->entries, *last = t->entries + t->count;
        // The 0 is a dummy search value that the lambda ignores; the real key is the captured type
        // and name. The search lands on the first entry of the run, and the loop below collects
        // until the run ends.
        const Entry *it = std::lower_bound(first, last, 0, [&](const Entry &e, int) {
            return CompareTypeName(e, type, name) < 0;
        });
        for (; it != last && CompareTypeName(*it, type, name) == 0; ++it) out.push_back(it);
    }
    return out;
}

// Returns the first match, so when two tables hold the same language the earlier table wins.
const Entry *ByLanguage(const std::vector<const Entry *> &candidates, WORD language)
{
    for (const Entry *e : candidates)
        if (e->language == language) return e;
    return nullptr;
}

// `language` 0 means "no preference"; see FindResourceExW in libloaderapi.h.
const Entry *Find(HMODULE module, const ResKey &type, const ResKey &name, WORD language)
{
    bool valid = false;
    // Validity and the map are separate answers: an invalid handle is one error, while a valid
    // module with a null map just has no tables and reports missing resource data.
    const void *map = VnModules::LinkMapOf(module, &valid);
    if (!valid) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    std::vector<const Table *> tables = map ? VnResRegistry::TablesOf(map) : std::vector<const Table *>();
    if (tables.empty()) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    std::vector<const Entry *> candidates = Candidates(tables, type, name);
    if (candidates.empty()) {
        // Runs only after the full lookup failed, to choose the error code: the name is reported
        // missing if at least one table has the type, otherwise the type itself.
        bool hasType = std::any_of(tables.begin(), tables.end(), [&](const Table *t) { return TableHasType(t, type); });
        SetLastError(hasType ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    std::vector<WORD> preference;
    if (language == 0) {
        // Neutral comes first, then US English, then English with no sublanguage. If none of these
        // exists, the first candidate is returned further down, so a lookup without a preference
        // succeeds whenever there is a candidate.
        preference = { 0x0000, 0x0409, 0x0009 };
    } else {
        // Falls back from the exact language to its primary language and then to neutral. The low
        // ten bits hold the primary language, so 0x0411 tries 0x0411, 0x0011 and 0x0000. There is
        // no fallback to an arbitrary candidate here; the caller gets a language error instead.
        preference = { language, static_cast<WORD>(language & 0x3FF), 0x0000 };
    }
    for (WORD l : preference)
        if (const Entry *e = ByLanguage(candidates, l)) return e;
    if (language == 0) return candidates.front();
    SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
    return nullptr;
}

// The wide name of a table field, or MAKEINTRESOURCE of its id.
LPWSTR FieldAsParameter(const wchar_t *name, unsigned short id, std::wstring &storage)
{
    if (!name) return MAKEINTRESOURCEW(id);
    // Copies the name because the callbacks take a writable LPWSTR, and writing through it must
    // not reach the table. The result points into storage, so it lasts only as long as the
    // caller's string.
    storage = name;
    return storage.data();
}

// Gives the enumerations the table list without setting an error. They need valid as well, because
// an empty list alone does not tell a bad handle from a module without resources.
std::vector<const Table *> TablesOfModule(HMODULE module, bool &valid)
{
    const void *map = VnModules::LinkMapOf(module, &valid);
    return map ? VnResRegistry::TablesOf(map) : std::vector<const Table *>();
}

} // namespace

// Strings are stored in blocks of sixteen, and the block number is the resource name. Only the low
// 16 bits of id count: id 100 gives 100 / 16 + 1 = block 7, and the LoadString functions then take
// slot 100 & 15 = 4.
const Entry *FindString(HINSTANCE module, UINT id)
{
    ResKey type, name;
    type.id = 6; // RT_STRING
    name.id = static_cast<WORD>(((id & 0xFFFF) >> 4) + 1);
    return Find(module, type, name, 0);
}

} // namespace VnResLookup

// The returned handle is the address of the table entry itself, so nothing is allocated and
// nothing has to be released. LoadResource and SizeofResource cast it back.
HRSRC FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage)
{
    if (!lpType || !lpName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const VnResRegistry::Entry *e = VnResLookup::Find(hModule, VnResLookup::KeyFromWide(lpType),
                                                      VnResLookup::KeyFromWide(lpName), wLanguage);
    return reinterpret_cast<HRSRC>(const_cast<VnResRegistry::Entry *>(e));
}

HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType)
{
    // Type and name swap places here: this function takes the name first, FindResourceExW the type
    // first.
    return FindResourceExW(hModule, lpType, lpName, 0);
}

HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType)
{
    if (!lpType || !lpName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const VnResRegistry::Entry *e = VnResLookup::Find(hModule, VnResLookup::KeyFromNarrow(lpType),
                                                      VnResLookup::KeyFromNarrow(lpName), 0);
    return reinterpret_cast<HRSRC>(const_cast<VnResRegistry::Entry *>(e));
}

HGLOBAL LoadResource(HMODULE, HRSRC hResInfo)
{
    // The handle is a plain pointer from the caller, so it is checked against the registered
    // entries before the cast below reads through it. The module argument is ignored because the
    // entry already identifies its data.
    if (!hResInfo || !VnResRegistry::IsRegisteredEntry(hResInfo)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto *e = reinterpret_cast<const VnResRegistry::Entry *>(hResInfo);
    return const_cast<unsigned char *>(e->data);
}

LPVOID LockResource(HGLOBAL hResData)
{
    return hResData; // resources are mapped with their module and never move
}

DWORD SizeofResource(HMODULE, HRSRC hResInfo)
{
    if (!hResInfo || !VnResRegistry::IsRegisteredEntry(hResInfo)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return reinterpret_cast<const VnResRegistry::Entry *>(hResInfo)->size;
}

BOOL FreeResource(HGLOBAL)
{
    return FALSE; // nothing to free; Windows answers the same
}

BOOL EnumResourceTypesW(HMODULE hModule, ENUMRESTYPEPROCW lpEnumFunc, LONG_PTR lParam)
{
    bool valid = false;
    auto tables = VnResLookup::TablesOfModule(hModule, valid);
    // A bad module takes precedence over a null callback when both apply.
    if (!valid || !lpEnumFunc) {
        SetLastError(valid ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (tables.empty()) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return FALSE;
    }
    std::set<std::pair<bool, std::wstring>> seenNames;
    std::set<unsigned short> seenIds;
    for (const auto *t : tables) {
        for (unsigned i = 0; i < t->count; ++i) {
            const auto &e = t->entries[i];
            // insert().second is false for a type met before, in this table or an earlier one, so
            // each type is reported once even though it has an entry per name and language. Names
            // and ids are tracked in separate sets.
            if (e.typeName ? !seenNames.insert({ true, e.typeName }).second : !seenIds.insert(e.typeId).second)
                continue;
            std::wstring storage;
            // The name passed to the callback lives in storage, which is local to this iteration,
            // so a callback that wants to keep it has to copy it.
            if (!lpEnumFunc(hModule, VnResLookup::FieldAsParameter(e.typeName, e.typeId, storage), lParam)) {
                SetLastError(ERROR_RESOURCE_ENUM_USER_STOP);
                return FALSE;
            }
        }
    }
    return TRUE;
}

BOOL EnumResourceNamesW(HMODULE hModule, LPCWSTR lpType, ENUMRESNAMEPROCW lpEnumFunc, LONG_PTR lParam)
{
    bool valid = false;
    auto tables = VnResLookup::TablesOfModule(hModule, valid);
    if (!valid || !lpEnumFunc || !lpType) {
        SetLastError(valid ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    VnResLookup::ResKey type = VnResLookup::KeyFromWide(lpType);
    std::set<std::pair<bool, std::wstring>> seenNames;
    std::set<unsigned short> seenIds;
    bool any = false;
    for (const auto *t : tables) {
        for (unsigned i = 0; i < t->count; ++i) {
            const auto &e = t->entries[i];
            if (VnResLookup::Compare(e.typeName, e.typeId, type) != 0) continue;
            // Set before the duplicate check and the callback, so it records that the type exists.
            // After the loops it separates a finished enumeration from an unknown type.
            any = true;
            if (e.name ? !seenNames.insert({ true, e.name }).second : !seenIds.insert(e.nameId).second) continue;
            std::wstring storage;
            if (!lpEnumFunc(hModule, lpType, VnResLookup::FieldAsParameter(e.name, e.nameId, storage), lParam)) {
                SetLastError(ERROR_RESOURCE_ENUM_USER_STOP);
                return FALSE;
            }
        }
    }
    if (!any) {
        SetLastError(tables.empty() ? ERROR_RESOURCE_DATA_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

BOOL EnumResourceLanguagesW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, ENUMRESLANGPROCW lpEnumFunc,
                            LONG_PTR lParam)
{
    bool valid = false;
    auto tables = VnResLookup::TablesOfModule(hModule, valid);
    if (!valid || !lpEnumFunc || !lpType || !lpName) {
        SetLastError(valid ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Relies on the same sorted lookup as Find, so the callbacks run table by table, in table
    // order within each. Missing tables, type or name all leave the list empty and share one
    // error.
    auto candidates = VnResLookup::Candidates(tables, VnResLookup::KeyFromWide(lpType),
                                              VnResLookup::KeyFromWide(lpName));
    if (candidates.empty()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return FALSE;
    }
    for (const auto *e : candidates) {
        if (!lpEnumFunc(hModule, lpType, lpName, e->language, lParam)) {
            SetLastError(ERROR_RESOURCE_ENUM_USER_STOP);
            return FALSE;
        }
    }
    return TRUE;
}

int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax)
{
    if (!lpBuffer || cchBufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const VnResRegistry::Entry *e = VnResLookup::FindString(hInstance, uID);
    if (!e) {
        // Find has already set the error. With a size of 0 the buffer stands for a pointer
        // variable, so it is left untouched.
        if (cchBufferMax > 0) lpBuffer[0] = 0;
        return 0;
    }
    const VnResRegistry::WideStringBlock *block = VnResRegistry::WideStrings(e);
    size_t index = uID & 15;
    size_t length = block->length[index];
    // The block keeps all its strings in one text, and offset and length mark out each slot. The
    // length must travel with the pointer, since the next string may follow directly.
    const wchar_t *text = block->text.c_str() + block->offset[index];
    if (cchBufferMax == 0) {
        // The caller gets a read-only pointer to the string itself.
        *reinterpret_cast<const wchar_t **>(lpBuffer) = text;
        return static_cast<int>(length);
    }
    // A block can exist while this slot is empty. The error is set, but the code still goes on to
    // write the terminator and returns 0.
    if (length == 0) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    size_t n = std::min(length, static_cast<size_t>(cchBufferMax - 1));
    std::wmemcpy(lpBuffer, text, n);
    lpBuffer[n] = 0;
    return static_cast<int>(n);
}

int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax)
{
    // Zero is refused here, unlike in LoadStringW: the UTF-8 text is a local temporary, so there
    // is no lasting string to hand out a pointer to.
    if (!lpBuffer || cchBufferMax <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const VnResRegistry::Entry *e = VnResLookup::FindString(hInstance, uID);
    if (!e) {
        lpBuffer[0] = 0;
        return 0;
    }
    const VnResRegistry::WideStringBlock *block = VnResRegistry::WideStrings(e);
    std::string text = VnWideToUtf8(
        std::wstring_view(block->text.c_str() + block->offset[uID & 15], block->length[uID & 15]));
    // Lengths are in bytes here. If the cut would fall inside a UTF-8 sequence, the loop moves
    // back to its start: a two-byte character with cchBufferMax 2 gives n = 1, byte 1 is a
    // continuation byte, so n drops to 0 and the result is empty.
    size_t n = std::min(text.size(), static_cast<size_t>(cchBufferMax - 1));
    while (n < text.size() && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(lpBuffer, text.data(), n);
    lpBuffer[n] = 0;
    return static_cast<int>(n);
}
