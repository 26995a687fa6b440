// A settings object of the program: something that saves itself under a key
// (a registry section) and loads itself back.
#pragma once

#include <afx.h>

// "Misc": the section of settings that name no other.
extern const CString g_strKeyMisc;
// "Directories": the key of every file-stored settings object.
extern const CString g_strKeyDirectories;

class CConfigurable
{
public:
    virtual ~CConfigurable() = default;

    virtual CString GetKeyName() const { return g_strKeyMisc; }
    virtual void SaveTo(LPCTSTR key) = 0;
    virtual void LoadFrom(LPCTSTR key) = 0;

    void Save() { SaveTo(GetKeyName()); }
    void Load() { LoadFrom(GetKeyName()); }
};
