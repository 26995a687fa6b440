// The program's own registry key records: a root and a key path each, the
// current user's records falling back to the machine's when a value is
// missing. Built once at start-up, freed at exit.
#pragma once

#include <afx.h>
#include <afxcoll.h>
#include <windows.h>

struct RegistryKey
{
    RegistryKey(HKEY root, LPCTSTR basePath, LPCTSTR defaultSubKey, RegistryKey* fallBack);

    // base path, plus "\" and the sub-key (the default one when null; nothing
    // when it is empty). The caller closes the key; null when it cannot open.
    HKEY OpenForRead(LPCTSTR subKey = nullptr) const;
    // Creates the key when it cannot be opened.
    HKEY OpenForWrite(LPCTSTR subKey = nullptr) const;

    // True only when the value exists with the asked type.
    BOOL GetDword(LPCTSTR subKey, LPCTSTR valueName, DWORD& value) const;
    BOOL GetString(LPCTSTR subKey, LPCTSTR valueName, CString& value) const;
    // Empties the list; false when the key does not open.
    BOOL GetValueNames(LPCTSTR subKey, CStringArray& names) const;

    BOOL SetDword(LPCTSTR subKey, LPCTSTR valueName, DWORD value) const;
    BOOL SetString(LPCTSTR subKey, LPCTSTR valueName, LPCTSTR text) const;

    HKEY m_hRoot;
    CString m_strBasePath;
    CString m_strDefaultSubKey;
    RegistryKey* m_pFallBack;

private:
    CString KeyPath(LPCTSTR subKey) const;
};

// The table's slots.
enum RegistryKeyIndex : int {
    REGKEY_USER_PRODUCT = 0,  // HKCU\Software\Quarn\<product>\<version>
    REGKEY_USER_COMMON = 1,  // HKCU\Software\Quarn\Common
    REGKEY_MACHINE_PRODUCT = 2,  // HKLM\Software\Quarn\<product>\<version>
    REGKEY_MACHINE_COMMON = 3,  // HKLM\Software\Quarn\Common
    REGKEY_COUNT = 4
};

// Fills the empty slots of the table; a second call changes nothing.
void InitRegistryKeys(LPCTSTR product, LPCTSTR version);
// Null for an index outside the table or a slot not built.
RegistryKey* GetRegistryKey(int index);
void FreeRegistryKeys();

// Each tries the record, then its fall-back records in turn, until one succeeds.
BOOL GetDwordWithFallback(const RegistryKey* key, LPCTSTR subKey, LPCTSTR valueName, DWORD& value);
BOOL GetStringWithFallback(const RegistryKey* key, LPCTSTR subKey, LPCTSTR valueName, CString& value);
BOOL GetValueNamesWithFallback(const RegistryKey* key, LPCTSTR subKey, CStringArray& names);

// The whole text (with its terminator) in the code page converted into the
// buffer of size characters; the buffer, or null when a pointer is missing or
// the conversion fails.
LPWSTR AnsiToWide(LPWSTR buffer, LPCSTR text, int size, UINT codePage = CP_ACP);
