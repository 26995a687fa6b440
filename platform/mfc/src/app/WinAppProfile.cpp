// The application's settings in the registry.
#include "afxwin.h"
#include <vector>

// Keeps the program's settings in the current user's registry, under Software, then the registry
// key if one is set, then the profile name, then the section. SetRegistryKey fixes the first two
// names, so call it before settings are read or written. GetAppRegistryKey and GetSectionKey turn
// the names into open keys; the typed readers and writers open the section, do one job and close
// it again. Readers fall back to a default or FALSE when the value is missing or of the wrong
// type. The standard profile calls carry the recent file list and preview page count through the
// same store.
void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    m_strRegistryKey = lpszRegistryKey ? lpszRegistryKey : L"";
    // The pointer refers to the text held by the CString member, so it has to be set again
    // whenever that string changes.
    m_pszRegistryKey = m_strRegistryKey;
    m_strProfileName = m_pszAppName ? m_pszAppName : L"";
    m_pszProfileName = m_strProfileName;
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey)
{
    CString key;
    // If the string can't be loaded, key stays empty and GetAppRegistryKey leaves that level out
    // of the path.
    key.LoadString(nIDRegistryKey);
    SetRegistryKey(key);
}

HKEY CWinApp::GetAppRegistryKey()
{
    // Without a registry key, the settings still go to the user's registry,
    // under the application's name.
    CString path = L"Software\\";
    if (m_pszRegistryKey && *m_pszRegistryKey)
        path += CString(m_pszRegistryKey) + L"\\";
    // With registry key "Vendor" and profile name "Editor" the path is Software\Vendor\Editor;
    // with no registry key it is Software\Editor.
    path += (m_pszProfileName && *m_pszProfileName) ? m_pszProfileName : AfxGetAppName();
    HKEY hKey = nullptr;
    DWORD disposition = 0;
    // Opens the key if it exists and creates it otherwise, so even a read can leave an empty key
    // behind. The caller must close the handle.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                        &hKey, &disposition) != ERROR_SUCCESS)
        return nullptr;
    return hKey;
}

HKEY CWinApp::GetSectionKey(LPCTSTR lpszSection)
{
    HKEY hAppKey = GetAppRegistryKey();
    if (!hAppKey)
        return nullptr;
    HKEY hSectionKey = nullptr;
    DWORD disposition = 0;
    // The result isn't tested: on failure hSectionKey is still null, which is what callers check
    // for.
    RegCreateKeyExW(hAppKey, lpszSection, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                    &hSectionKey, &disposition);
    // The section handle stays valid without its parent, so callers have just one key to close.
    RegCloseKey(hAppKey);
    return hSectionKey;
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault)
{
    HKEY hKey = GetSectionKey(lpszSection);
    if (!hKey)
        return static_cast<UINT>(nDefault);
    DWORD value = 0, type = 0, size = sizeof(value);
    const LONG result = RegQueryValueExW(hKey, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(hKey);
    // A value of another type or size counts as missing, so a string stored under this name yields
    // nDefault.
    if (result != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value))
        return static_cast<UINT>(nDefault);
    return value;
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue)
{
    HKEY hKey = GetSectionKey(lpszSection);
    if (!hKey)
        return FALSE;
    // Negative numbers keep their bits: -1 is stored as 0xFFFFFFFF and gives -1 again once
    // GetProfileInt's result is cast to int.
    const DWORD value = static_cast<DWORD>(nValue);
    const LONG result = RegSetValueExW(hKey, lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof(value));
    RegCloseKey(hKey);
    return result == ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    const CString fallback = lpszDefault ? lpszDefault : L"";
    HKEY hKey = GetSectionKey(lpszSection);
    if (!hKey)
        return fallback;
    DWORD type = 0, size = 0;
    // The first query fetches just the type and the size in bytes, so the buffer can be made to
    // fit.
    LONG result = RegQueryValueExW(hKey, lpszEntry, nullptr, &type, nullptr, &size);
    CString value;
    if (result == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        // "abc" stored with its terminator takes 8 bytes, giving 4 characters here; ReleaseBuffer
        // then cuts the string at the terminator, back to 3.
        const int chars = static_cast<int>(size / sizeof(wchar_t));
        result = RegQueryValueExW(hKey, lpszEntry, nullptr, &type,
                                  reinterpret_cast<LPBYTE>(value.GetBufferSetLength(chars)), &size);
        value.ReleaseBuffer();
    }
    RegCloseKey(hKey);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return fallback;
    return value;
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    // A null entry removes the whole section with all below it; a section that was not there
    // counts as success.
    if (!lpszEntry) {
        HKEY hAppKey = GetAppRegistryKey();
        if (!hAppKey)
            return FALSE;
        const LONG result = RegDeleteTreeW(hAppKey, lpszSection);
        RegCloseKey(hAppKey);
        return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
    }
    HKEY hKey = GetSectionKey(lpszSection);
    if (!hKey)
        return FALSE;
    LONG result;
    // A null value removes the one entry, and again a missing entry is no failure.
    if (!lpszValue) {
        result = RegDeleteValueW(hKey, lpszEntry);
        if (result == ERROR_FILE_NOT_FOUND)
            result = ERROR_SUCCESS;
    } else {
        result = RegSetValueExW(hKey, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE *>(lpszValue),
                                static_cast<DWORD>((wcslen(lpszValue) + 1) * sizeof(wchar_t)));
    }
    RegCloseKey(hKey);
    return result == ERROR_SUCCESS;
}

BOOL CWinApp::GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE *ppData, UINT *pBytes)
{
    if (!ppData || !pBytes)
        return FALSE;
    *ppData = nullptr;
    *pBytes = 0;
    HKEY hKey = GetSectionKey(lpszSection);
    if (!hKey)
        return FALSE;
    DWORD type = 0, size = 0;
    LONG result = RegQueryValueExW(hKey, lpszEntry, nullptr, &type, nullptr, &size);
    if (result == ERROR_SUCCESS && type == REG_BINARY) {
        // An empty value still yields an array, so the call returns TRUE with *pBytes 0 and
        // differs from a missing value. The caller owns the array and frees it with delete[].
        auto *data = new BYTE[size ? size : 1];
        result = RegQueryValueExW(hKey, lpszEntry, nullptr, &type, data, &size);
        if (result == ERROR_SUCCESS) {
            *ppData = data;
            *pBytes = size;
        } else {
            delete[] data;
        }
    }
    RegCloseKey(hKey);
    return *ppData != nullptr;
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes)
{
    HKEY hKey = GetSectionKey(lpszSection);
    if (!hKey)
        return FALSE;
    const LONG result = RegSetValueExW(hKey, lpszEntry, 0, REG_BINARY, pData, nBytes);
    RegCloseKey(hKey);
    return result == ERROR_SUCCESS;
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    if (nMaxMRU != 0) {
        // The old list goes first, so calling this again leaks nothing. The size is capped: a
        // request for 20 gives 16, while 0 leaves the present list alone.
        delete m_pRecentFileList;
        m_pRecentFileList = new CRecentFileList(0, L"Recent File List", L"File%d", static_cast<int>(std::min<UINT>(nMaxMRU, 16)));
        m_pRecentFileList->ReadList();
    }
    m_nNumPreviewPages = GetProfileInt(L"Settings", L"PreviewPages", 0);
}

void CWinApp::SaveStdProfileSettings()
{
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
    // A count of 0 writes nothing, and a stored value stays as it is.
    if (m_nNumPreviewPages != 0)
        WriteProfileInt(L"Settings", L"PreviewPages", static_cast<int>(m_nNumPreviewPages));
}
