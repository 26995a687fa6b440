/*
 * Keeps a settings object in a file whose folder is looked up through a registry value, and lists
 * what such folders hold. A load that fails on an existing file falls back to defaults and notes
 * the path in CUnreadableCopies; the next save asks the same class to set that file aside before
 * it writes.
 */
#include "model/settings/ConfigurableFromFile.h"

#include "model/settings/ConfigurableSerializableProxy.h"
#include "model/settings/UnreadableCopies.h"

#include <Common/AppUserFile.h>
#include <windows.h>

namespace {

// The folder's (or its subfolder's) entries; FALSE when the folder cannot be
// had or the subfolder would lead out of it.
BOOL ListEntries(CStringList* folders, CStringList& files, LPCTSTR valueName, LPCTSTR subFolder)
{
    const QCFileName folder = CConfigurableFromFile::GetFolder(valueName);
    if (folder.IsEmpty())
        return FALSE;
    CString searched = folder.GetPathName();
    if (subFolder && *subFolder) {
        searched = QCFileName::Join(searched, subFolder);
        if (searched.IsEmpty())
            return FALSE;
    }
    WIN32_FIND_DATAW found {};
    HANDLE search = FindFirstFileW(searched + L"\\*.*", &found);
    // A folder that cannot be searched counts as an empty one: the lists stay unchanged and the
    // caller still gets TRUE.
    if (search == INVALID_HANDLE_VALUE)
        return TRUE;
    do {
        const CString name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A null list means that the caller asked for files only, so subfolders are dropped.
            if (folders)
                folders->AddTail(name);
        } else {
            files.AddTail(name);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return TRUE;
}

} // namespace

QCFileName CConfigurableFromFile::GetFilePath(LPCTSTR key) const
{
    CString folder;
    if (!QCAppUserFile::Instance().GetUserRegFolder(key, GetValueName(), folder, TRUE))
        return QCFileName();
    return QCFileName(folder, m_fileName, nullptr);
}

void CConfigurableFromFile::SaveTo(LPCTSTR key)
{
    const QCFileName path = GetFilePath(key);
    // When the earlier file cannot be set aside, returning here keeps it from being overwritten.
    if (path.IsEmpty() || !CUnreadableCopies::SetAsideFile(path.GetPathName()))
        return;
    CConfigurableSerializableProxy proxy(*this);
    path.Save(proxy);
}

void CConfigurableFromFile::LoadFrom(LPCTSTR key)
{
    BeforeLoad();
    CConfigurableSerializableProxy proxy(*this);
    const QCFileName path = GetFilePath(key);
    if (path.Load(proxy)) {
        CUnreadableCopies::Forget(path.GetPathName());
        return;
    }
    // A failed read may already have changed some members, so the defaults are laid over whatever
    // it left.
    SetDefaults();
    if (!path.IsEmpty() && path.Exists()) {
        // Damaged, cut short or from a newer version: this run uses the
        // defaults and the copy stays untouched until the next save.
        CUnreadableCopies::NoteFile(path.GetPathName());
        return;
    }
    // Reached when there is no file yet or no folder. Without a folder SaveTo gets an empty path
    // itself and stores nothing.
    SaveTo(key);
}

BOOL CConfigurableFromFile::DeleteFile() const
{
    const QCFileName path = GetFilePath(GetKeyName());
    return !path.IsEmpty() && path.DeleteFile();
}

QCFileName CConfigurableFromFile::GetFolder(LPCTSTR valueName)
{
    CString folder;
    if (!QCAppUserFile::Instance().GetUserRegFolder(g_strKeyDirectories, valueName, folder, TRUE))
        return QCFileName();
    return QCFileName(folder);
}

BOOL CConfigurableFromFile::ListFiles(CStringList& files, LPCTSTR valueName, LPCTSTR subFolder)
{
    return ListEntries(nullptr, files, valueName, subFolder);
}

BOOL CConfigurableFromFile::ListFolderEntries(CStringList& folders, CStringList& files, LPCTSTR valueName,
                                              LPCTSTR subFolder)
{
    return ListEntries(&folders, files, valueName, subFolder);
}
