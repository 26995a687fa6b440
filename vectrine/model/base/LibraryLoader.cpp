/*
 * Keeps at most one module handle. Loading releases the previous one first, lookups answer null
 * without a handle, and the path stays recorded even after a failed load or a release.
 */
#include "model/base/LibraryLoader.h"

#include <windows.h>

bool CLibraryLoader::Load(LPCTSTR fileName)
{
    Free();
    m_path = fileName ? fileName : L"";
    if (m_path.IsEmpty())
        return false;
    // A missing or damaged library shows no message here: it is just absent.
    m_module = ::LoadLibraryW(m_path);
    return m_module != nullptr;
}

FARPROC CLibraryLoader::GetEntry(const char* name) const
{
    return m_module && name ? ::GetProcAddress(m_module, name) : nullptr;
}

FARPROC CLibraryLoader::GetEntryByOrdinal(WORD ordinal) const
{
    return m_module ? ::GetProcAddress(m_module, MAKEINTRESOURCEA(ordinal)) : nullptr;
}

bool CLibraryLoader::Free()
{
    if (!m_module)
        return false;
    ::FreeLibrary(m_module);
    // Cleared so that a second call, such as the destructor's after an explicit Free, does not
    // release the handle twice.
    m_module = nullptr;
    return true;
}
