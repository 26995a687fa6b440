// The Windows registry calls, over the process's Registry.
#include "ProcessRegistry.h"
#include <winerror.h>
#include <winreg.h>
#include <cstring>
#include <cwchar>
#include <vector>

using vn::win32::ProcessRegistry;

namespace {

// RegCreateKey and RegOpenKey: full access, and no subkey gives the key itself.
LSTATUS OpenKeyOldStyle(HKEY hKey, LPCWSTR lpSubKey, bool create, PHKEY phkResult)
{
    // Refused before the registry is touched, because both branches below have to store a key
    // through this pointer.
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    // No new key is opened in this case: the caller gets hKey itself back once CheckKey accepts
    // it. Result and hKey are then one handle, so closing either closes both. On error *phkResult
    // is left as it was.
    if (!lpSubKey || !*lpSubKey) {
        const LONG error = ProcessRegistry::Instance().CheckKey(hKey);
        if (error == ERROR_SUCCESS)
            *phkResult = hKey;
        return error;
    }
    return ProcessRegistry::Instance().OpenKey(hKey, lpSubKey, KEY_ALL_ACCESS, create, phkResult, nullptr);
}

} // namespace

// The reserved, class, options and security arguments are ignored, so a key asked for as volatile
// is created like any other.
LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM samDesired,
                        struct _SECURITY_ATTRIBUTES *, PHKEY phkResult, LPDWORD lpdwDisposition)
{
    return ProcessRegistry::Instance().OpenKey(hKey, lpSubKey, samDesired, true, phkResult, lpdwDisposition);
}

LSTATUS RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult)
{
    return OpenKeyOldStyle(hKey, lpSubKey, true, phkResult);
}

// Unlike RegOpenKeyW, an absent or empty subkey is passed on to OpenKey instead of being answered
// with hKey.
LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult)
{
    return ProcessRegistry::Instance().OpenKey(hKey, lpSubKey, samDesired, false, phkResult, nullptr);
}

LSTATUS RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult)
{
    return OpenKeyOldStyle(hKey, lpSubKey, false, phkResult);
}

LSTATUS RegCloseKey(HKEY hKey)
{
    return ProcessRegistry::Instance().CloseKey(hKey);
}

LSTATUS RegFlushKey(HKEY hKey)
{
    return ProcessRegistry::Instance().FlushKey(hKey);
}

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData)
{
    if (lpReserved)
        return ERROR_INVALID_PARAMETER;
    return ProcessRegistry::Instance().QueryValue(hKey, lpValueName, lpType, lpData, lpcbData);
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE *lpData, DWORD cbData)
{
    return ProcessRegistry::Instance().SetValue(hKey, lpValueName, dwType, lpData, cbData);
}

// Reads the default value of hKey or of a subkey as text. With lpData null it only reports the
// size in bytes, and with both pointers null it only tells whether the read would succeed.
LSTATUS RegQueryValueW(HKEY hKey, LPCWSTR lpSubKey, LPWSTR lpData, PLONG lpcbData)
{
    if (lpData && !lpcbData)
        return ERROR_INVALID_PARAMETER;
    ProcessRegistry &registry = ProcessRegistry::Instance();
    HKEY key = hKey;
    // The subkey is opened with the one right this call needs. The temporary key must be closed on
    // every later path, which is why the errors below are kept in a variable instead of returned
    // at once.
    if (lpSubKey && *lpSubKey) {
        if (LONG error = registry.OpenKey(hKey, lpSubKey, KEY_QUERY_VALUE, false, &key, nullptr))
            return error;
    }
    DWORD type = REG_SZ;
    DWORD size = 0;
    std::vector<BYTE> data;
    // The first call passes no buffer and asks only for type and size, so that a value that is not
    // text is refused before its data is copied.
    LONG error = registry.QueryValue(key, nullptr, &type, nullptr, &size);
    if (error == ERROR_FILE_NOT_FOUND) {
        // No default value reads as an empty string.
        error = ERROR_SUCCESS;
        // One zero character, so the caller receives a terminated string and a size of
        // sizeof(wchar_t), not zero.
        data.assign(sizeof(wchar_t), 0);
    } else if (error == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ) {
        error = ERROR_INVALID_DATA;
    } else if (error == ERROR_SUCCESS) {
        data.resize(size);
        error = registry.QueryValue(key, nullptr, &type, data.data(), &size);
        // Cut to the size the second call reported, since the length of data is what the caller is
        // told below.
        data.resize(size);
    }
    // Closes only a key opened here. When no subkey was given, key is the caller's own handle and
    // must stay open.
    if (key != hKey)
        registry.CloseKey(key);
    if (error != ERROR_SUCCESS || !lpcbData)
        return error;
    const auto needed = static_cast<LONG>(data.size());
    // A short buffer is left untouched and the caller learns the size to retry with: 12 bytes
    // stored and 8 offered gives ERROR_MORE_DATA and *lpcbData = 12.
    if (lpData && *lpcbData < needed) {
        *lpcbData = needed;
        return ERROR_MORE_DATA;
    }
    if (lpData)
        std::memcpy(lpData, data.data(), data.size());
    *lpcbData = needed;
    return ERROR_SUCCESS;
}

// Sets the default value of hKey or of a subkey, which is created if it does not exist. The size
// argument is ignored, as the length is counted from the text.
LSTATUS RegSetValueW(HKEY hKey, LPCWSTR lpSubKey, DWORD dwType, LPCWSTR lpData, DWORD)
{
    if (dwType != REG_SZ || !lpData)
        return ERROR_INVALID_PARAMETER;
    ProcessRegistry &registry = ProcessRegistry::Instance();
    HKEY key = hKey;
    if (lpSubKey && *lpSubKey) {
        if (LONG error = registry.OpenKey(hKey, lpSubKey, KEY_SET_VALUE, true, &key, nullptr))
            return error;
    }
    // The terminator is stored too: L"ab" is written as three characters, 3 * sizeof(wchar_t)
    // bytes.
    const LONG error = registry.SetValue(key, nullptr, REG_SZ, reinterpret_cast<const BYTE *>(lpData),
                                         static_cast<DWORD>((std::wcslen(lpData) + 1) * sizeof(wchar_t)));
    if (key != hKey)
        registry.CloseKey(key);
    return error;
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName)
{
    return ProcessRegistry::Instance().DeleteValue(hKey, lpValueName);
}

LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                      LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime)
{
    if (lpReserved)
        return ERROR_INVALID_PARAMETER;
    // The class outputs are filled in only after success, so a failed call such as the one that
    // ends an enumeration leaves them alone.
    const LONG error = ProcessRegistry::Instance().EnumKey(hKey, dwIndex, lpName, lpcchName, lpftLastWriteTime);
    // Keys here have no class.
    if (error == ERROR_SUCCESS && lpClass && lpcchClass && *lpcchClass > 0)
        lpClass[0] = L'\0';
    if (error == ERROR_SUCCESS && lpcchClass)
        *lpcchClass = 0;
    return error;
}

// cchName is a by-value copy, so the length EnumKey writes back is lost; the caller has to find
// the end of the name by its terminator.
LSTATUS RegEnumKeyW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD cchName)
{
    return ProcessRegistry::Instance().EnumKey(hKey, dwIndex, lpName, &cchName, nullptr);
}

LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    if (lpReserved)
        return ERROR_INVALID_PARAMETER;
    return ProcessRegistry::Instance().EnumValue(hKey, dwIndex, lpValueName, lpcchValueName, lpType, lpData, lpcbData);
}

LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         PFILETIME lpftLastWriteTime)
{
    if (lpReserved)
        return ERROR_INVALID_PARAMETER;
    // The registry supplies counts, lengths and write time. Class and security descriptor sizes
    // are answered here as zero, each only where the caller passed a pointer.
    const LONG error = ProcessRegistry::Instance().QueryInfo(hKey, lpcSubKeys, lpcbMaxSubKeyLen, lpcValues,
                                                      lpcbMaxValueNameLen, lpcbMaxValueLen, lpftLastWriteTime);
    if (error != ERROR_SUCCESS)
        return error;
    if (lpClass && lpcchClass && *lpcchClass > 0)
        lpClass[0] = L'\0';
    if (lpcchClass)
        *lpcchClass = 0;
    if (lpcbMaxClassLen)
        *lpcbMaxClassLen = 0;
    if (lpcbSecurityDescriptor)
        *lpcbSecurityDescriptor = 0;
    return ERROR_SUCCESS;
}

LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey)
{
    // Null is refused, but an empty string is let through, and for DeleteKey that means hKey
    // itself.
    if (!lpSubKey)
        return ERROR_INVALID_PARAMETER;
    return ProcessRegistry::Instance().DeleteKey(hKey, lpSubKey, false);
}

// The registry view and the reserved argument are ignored: there is one view of the keys.
LSTATUS RegDeleteKeyExW(HKEY hKey, LPCWSTR lpSubKey, REGSAM, DWORD)
{
    return RegDeleteKeyW(hKey, lpSubKey);
}

LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey)
{
    // Without a subkey the key is emptied but stays; with one, the named subkey goes together with
    // everything below it.
    if (!lpSubKey || !*lpSubKey)
        return ProcessRegistry::Instance().DeleteContents(hKey);
    return ProcessRegistry::Instance().DeleteKey(hKey, lpSubKey, true);
}

// Differs from RegDeleteTreeW when no subkey is given: null is turned into an empty string, so the
// key itself is deleted along with its contents.
LSTATUS SHDeleteKeyW(HKEY hKey, LPCWSTR pszSubKey)
{
    return ProcessRegistry::Instance().DeleteKey(hKey, pszSubKey ? pszSubKey : L"", true);
}
