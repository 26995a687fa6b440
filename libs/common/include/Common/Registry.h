// Values of one program's registry key, by section (a subkey path below it;
// null or empty means the default section) and value name (null or empty for
// a section's default value). Strings and integers read leniently: a number
// stored as text reads as a number and the reverse. An object is kept as its
// archive form in one binary value.
#pragma once

#include "CommonForward.h"

#include <afxstr.h>

#include <vector>

class QCRegistry
{
public:
    // A registry that reads nothing and writes nothing until given a key.
    QCRegistry() = default;
    QCRegistry(HKEY root, const CString& key, const CString& defaultSection);

    HKEY GetRoot() const { return m_root; }
    // The program's key below the root, "Software\Quarn\Vectrine\8.0".
    const CString& GetKeyName() const { return m_key; }
    const CString& GetDefaultSection() const { return m_defaultSection; }

    int GetInt(LPCTSTR section, LPCTSTR name, int defaultValue) const;
    bool GetBool(LPCTSTR section, LPCTSTR name, bool defaultValue) const;
    CString GetString(LPCTSTR section, LPCTSTR name, LPCTSTR defaultValue = L"") const;

    // FALSE when the value is missing or unreadable: a string or number is
    // then left as it was, an object may be part-loaded.
    BOOL Get(LPCTSTR section, LPCTSTR name, CString& value) const;
    BOOL Get(LPCTSTR section, LPCTSTR name, DWORD& value) const;
    BOOL Get(LPCTSTR section, LPCTSTR name, int& value) const;
    BOOL Get(LPCTSTR section, LPCTSTR name, CObject& object) const;
    BOOL Get(LPCTSTR section, LPCTSTR name, CObject* object) const;

    // Create the section as needed.
    BOOL Set(LPCTSTR section, LPCTSTR name, LPCTSTR value);
    BOOL Set(LPCTSTR section, LPCTSTR name, const CString& value) { return Set(section, name, value.GetString()); }
    BOOL Set(LPCTSTR section, LPCTSTR name, DWORD value);
    BOOL Set(LPCTSTR section, LPCTSTR name, int value) { return Set(section, name, static_cast<DWORD>(value)); }
    BOOL Set(LPCTSTR section, LPCTSTR name, long value) { return Set(section, name, static_cast<DWORD>(value)); }
    BOOL Set(LPCTSTR section, LPCTSTR name, CObject& object);
    BOOL Set(LPCTSTR section, LPCTSTR name, CObject* object);
    BOOL SetBool(LPCTSTR section, LPCTSTR name, bool value) { return Set(section, name, static_cast<DWORD>(value ? 1 : 0)); }
    BOOL SetInt(LPCTSTR section, LPCTSTR name, int value) { return Set(section, name, value); }
    BOOL SetString(LPCTSTR section, LPCTSTR name, LPCTSTR value) { return Set(section, name, value); }

    // Names of the section's subkeys or values; FALSE when the section does
    // not exist.
    BOOL GetKeyList(LPCTSTR section, std::vector<CString>& names) const;
    BOOL GetValueNameList(LPCTSTR section, std::vector<CString>& names) const;
    BOOL KeyExists(LPCTSTR section) const;
    // The section with everything below it, or only when it has no subkeys.
    BOOL DeleteKey(LPCTSTR section, BOOL withSubKeys = TRUE);
    BOOL DeleteValue(LPCTSTR section, LPCTSTR name);

    // The full key path of a section below the root.
    CString GetSectionPath(LPCTSTR section) const;

private:
    HKEY Open(LPCTSTR section, bool write) const;
    // The value's type and bytes; false when it cannot be read.
    bool Query(LPCTSTR section, LPCTSTR name, DWORD& type, std::vector<BYTE>& data) const;
    BOOL Write(LPCTSTR section, LPCTSTR name, DWORD type, const BYTE* data, DWORD size);

    HKEY m_root { nullptr };
    CString m_key;
    CString m_defaultSection;
};
