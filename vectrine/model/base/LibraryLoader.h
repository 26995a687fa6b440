// CLibraryLoader: one optional library loaded at run time by file name, its
// entries looked up by name or ordinal; freed when the loader goes. A bare
// name is found in the program's and the installation's library folders.
#pragma once

#include <afx.h>

class CLibraryLoader
{
public:
    CLibraryLoader() = default;
    explicit CLibraryLoader(LPCTSTR fileName) { Load(fileName); }
    ~CLibraryLoader() { Free(); }
    CLibraryLoader(const CLibraryLoader&) = delete;
    CLibraryLoader& operator=(const CLibraryLoader&) = delete;

    // Frees what it held first; whether the library loaded.
    bool Load(LPCTSTR fileName);
    // Null when nothing is loaded.
    FARPROC GetEntry(const char* name) const;
    FARPROC GetEntryByOrdinal(WORD ordinal) const;
    // The entry as the function type it is known to have; null when absent.
    template <typename Entry> Entry GetEntryAs(const char* name) const
    {
        return reinterpret_cast<Entry>(reinterpret_cast<void*>(GetEntry(name)));
    }
    template <typename Entry> Entry GetEntryAs(WORD ordinal) const
    {
        return reinterpret_cast<Entry>(reinterpret_cast<void*>(GetEntryByOrdinal(ordinal)));
    }
    // Whether a library was held.
    bool Free();

    HMODULE GetModule() const { return m_module; }
    const CString& GetPath() const { return m_path; }

private:
    HMODULE m_module { nullptr };
    CString m_path;
};
