/*
 * Reads and writes number and text values through a process-wide table of registry records.
 * InitRegistryKeys has to fill the table before GetRegistryKey can return a record, and
 * FreeRegistryKeys deletes the records, so no pointer to one may be used after it. Each read or
 * write of a value opens the key, does its work and closes it again, so no handle is held between
 * calls. The fallback functions walk from a user's record to the machine's, whereas a write goes
 * only to the record it is called on.
 */
#include "model/settings/RegistryKey.h"

#include <vector>

namespace {

// Owns the records. Slots start null, which InitRegistryKeys takes as still to be built.
RegistryKey* g_registryKeys[REGKEY_COUNT] = {};

constexpr REGSAM kReadWrite = KEY_READ | KEY_WRITE;  // 0x2001F

// Closes a key when it leaves scope, so that every return path closes it.
class CKeyCloser
{
public:
    // Takes over an open handle. Null is accepted, so the result of a failed open can be passed in
    // and tested with Get.
    explicit CKeyCloser(HKEY hKey) : m_hKey(hKey) {}
    ~CKeyCloser()
    {
        if (m_hKey)
            RegCloseKey(m_hKey);
    }
    // A copy would close the same handle a second time.
    CKeyCloser(const CKeyCloser&) = delete;
    CKeyCloser& operator=(const CKeyCloser&) = delete;
    HKEY Get() const { return m_hKey; }

private:
    HKEY m_hKey;
};

} // namespace

// The fall-back record is only pointed at, not owned, and must live as long as this one is used
// for look-ups.
RegistryKey::RegistryKey(HKEY root, LPCTSTR basePath, LPCTSTR defaultSubKey, RegistryKey* fallBack)
    : m_hRoot(root)
    , m_strBasePath(basePath)
    , m_strDefaultSubKey(defaultSubKey)
    , m_pFallBack(fallBack)
{
}

CString RegistryKey::KeyPath(LPCTSTR subKey) const
{
    CString path = m_strBasePath;
    // Null and empty differ. With base "A\B" and default "Misc", null gives "A\B\Misc", an empty
    // text gives "A\B" and "X" gives "A\B\X".
    const CString sub = subKey ? CString(subKey) : m_strDefaultSubKey;
    if (!sub.IsEmpty())
        path += L"\\" + sub;
    return path;
}

HKEY RegistryKey::OpenForRead(LPCTSTR subKey) const
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(m_hRoot, KeyPath(subKey), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return nullptr;
    return hKey;
}

HKEY RegistryKey::OpenForWrite(LPCTSTR subKey) const
{
    const CString path = KeyPath(subKey);
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(m_hRoot, path, 0, kReadWrite, &hKey) == ERROR_SUCCESS)
        return hKey;
    hKey = nullptr;
    // Also makes any missing keys along the path, so a first write needs no preparation.
    if (RegCreateKeyExW(m_hRoot, path, 0, nullptr, REG_OPTION_NON_VOLATILE, kReadWrite, nullptr, &hKey, nullptr)
        != ERROR_SUCCESS)
        return nullptr;
    return hKey;
}

BOOL RegistryKey::GetDword(LPCTSTR subKey, LPCTSTR valueName, DWORD& value) const
{
    CKeyCloser key(OpenForRead(subKey));
    if (!key.Get())
        return FALSE;
    DWORD type = REG_NONE;
    DWORD data = 0;
    DWORD size = sizeof(data);
    // The type and size are checked before value is touched, so on failure the caller's variable
    // keeps what it held and can carry a default.
    if (RegQueryValueExW(key.Get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS
        || type != REG_DWORD || size != sizeof(data))
        return FALSE;
    value = data;
    return TRUE;
}

BOOL RegistryKey::GetString(LPCTSTR subKey, LPCTSTR valueName, CString& value) const
{
    CKeyCloser key(OpenForRead(subKey));
    if (!key.Get())
        return FALSE;
    DWORD type = REG_NONE;
    DWORD size = 0;
    // Without a buffer this call only reports the type and the size in bytes. Types other than
    // REG_SZ are refused, REG_EXPAND_SZ among them.
    const LSTATUS sized = RegQueryValueExW(key.Get(), valueName, nullptr, &type, nullptr, &size);
    if (sized != ERROR_SUCCESS && sized != ERROR_MORE_DATA)
        return FALSE;
    if (type != REG_SZ)
        return FALSE;
    // One spare character keeps the text terminated whatever the value holds.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = size;
    // If the value has grown since it was measured, this fails and the caller gets FALSE rather
    // than part of the text.
    if (RegQueryValueExW(key.Get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got)
            != ERROR_SUCCESS
        || type != REG_SZ)
        return FALSE;
    // Stored text may lack its terminator. "ab" stored without one is 4 bytes: the buffer has 3
    // characters and the null goes to index 2. With one it is 6 bytes, and the null goes to index
    // 3 of 4.
    buffer[std::min<size_t>(got / sizeof(wchar_t), buffer.size() - 1)] = L'\0';
    value = buffer.data();
    return TRUE;
}

BOOL RegistryKey::GetValueNames(LPCTSTR subKey, CStringArray& names) const
{
    names.RemoveAll();
    CKeyCloser key(OpenForRead(subKey));
    if (!key.Get())
        return FALSE;
    for (DWORD index = 0;; ++index) {
        wchar_t name[257];
        // Set anew on each turn, because the call replaces it with the length of the name it
        // found.
        DWORD length = 257;
        if (RegEnumValueW(key.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.Add(CString(name));
    }
    return TRUE;
}

BOOL RegistryKey::SetDword(LPCTSTR subKey, LPCTSTR valueName, DWORD value) const
{
    CKeyCloser key(OpenForWrite(subKey));
    // A key that could not be made takes no value.
    if (!key.Get())
        return FALSE;
    return RegSetValueExW(key.Get(), valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value))
           == ERROR_SUCCESS;
}

BOOL RegistryKey::SetString(LPCTSTR subKey, LPCTSTR valueName, LPCTSTR text) const
{
    CKeyCloser key(OpenForWrite(subKey));
    if (!key.Get())
        return FALSE;
    const CString value(text ? text : L"");
    // In bytes and with the terminator, as REG_SZ expects: "abc" gives 8.
    const DWORD size = static_cast<DWORD>((value.GetLength() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key.Get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()), size)
           == ERROR_SUCCESS;
}

void InitRegistryKeys(LPCTSTR product, LPCTSTR version)
{
    const CString productPath = CString(L"Software\\Quarn\\") + product + L"\\" + version;
    const CString commonPath = L"Software\\Quarn\\Common";
    // The machine's records first, so that the user's can point at them.
    if (!g_registryKeys[REGKEY_MACHINE_PRODUCT])
        g_registryKeys[REGKEY_MACHINE_PRODUCT] = new RegistryKey(HKEY_LOCAL_MACHINE, productPath, L"Misc", nullptr);
    if (!g_registryKeys[REGKEY_MACHINE_COMMON])
        g_registryKeys[REGKEY_MACHINE_COMMON] = new RegistryKey(HKEY_LOCAL_MACHINE, commonPath, L"Misc", nullptr);
    if (!g_registryKeys[REGKEY_USER_PRODUCT])
        g_registryKeys[REGKEY_USER_PRODUCT] =
            new RegistryKey(HKEY_CURRENT_USER, productPath, L"Misc", g_registryKeys[REGKEY_MACHINE_PRODUCT]);
    if (!g_registryKeys[REGKEY_USER_COMMON])
        g_registryKeys[REGKEY_USER_COMMON] =
            new RegistryKey(HKEY_CURRENT_USER, commonPath, L"Misc", g_registryKeys[REGKEY_MACHINE_COMMON]);
}

RegistryKey* GetRegistryKey(int index)
{
    if (index < 0 || index >= REGKEY_COUNT)
        return nullptr;
    return g_registryKeys[index];
}

void FreeRegistryKeys()
{
    // A reference to the slot, so that it can be set to null and built again later. The order does
    // not matter, since deleting a record does not follow its fall-back pointer.
    for (RegistryKey*& key : g_registryKeys) {
        delete key;
        key = nullptr;
    }
}

BOOL GetDwordWithFallback(const RegistryKey* key, LPCTSTR subKey, LPCTSTR valueName, DWORD& value)
{
    BOOL found = FALSE;
    // Stops at the first record that has the value with the right type, so a user's value hides
    // the machine's. If none has it, value is left unchanged.
    for (; key && !found; key = key->m_pFallBack)
        found = key->GetDword(subKey, valueName, value);
    return found;
}

BOOL GetStringWithFallback(const RegistryKey* key, LPCTSTR subKey, LPCTSTR valueName, CString& value)
{
    BOOL found = FALSE;
    for (; key && !found; key = key->m_pFallBack)
        found = key->GetString(subKey, valueName, value);
    return found;
}

BOOL GetValueNamesWithFallback(const RegistryKey* key, LPCTSTR subKey, CStringArray& names)
{
    BOOL found = FALSE;
    // The lists are not merged. A key that opens but holds no values counts as found, so an empty
    // user's key hides the machine's names.
    for (; key && !found; key = key->m_pFallBack)
        found = key->GetValueNames(subKey, names);
    return found;
}

LPWSTR AnsiToWide(LPWSTR buffer, LPCSTR text, int size, UINT codePage)
{
    if (!buffer || !text)
        return nullptr;
    // The length -1 converts up to and including the terminator, so "abc" needs a size of 4; with
    // 3 the call returns 0 and the result is null.
    if (MultiByteToWideChar(codePage, 0, text, -1, buffer, size) == 0)
        return nullptr;
    return buffer;
}
