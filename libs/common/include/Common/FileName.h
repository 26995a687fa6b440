// A file's path in the program's Windows form, its parts, and the archive form
// of an object kept in it. Both separators count; the folder part has no
// separator at its end; the title is the name with its extension, the name
// the title without it, the extension has no dot.
//
// Joining a folder and a name keeps the name inside the folder: a name that
// is absolute, has a drive or climbs out with ".." gives an empty path, which
// every file operation refuses.
#pragma once

#include "CommonForward.h"

#include <afxstr.h>

class QCFileName
{
public:
    QCFileName() = default;
    QCFileName(LPCTSTR path) : m_path(path ? path : L"") {}
    QCFileName(const CString& path) : m_path(path) {}
    // folder\name.ext; ext may be null or empty, with or without its dot.
    QCFileName(LPCTSTR folder, LPCTSTR name, LPCTSTR ext);

    const CString& GetPathName() const { return m_path; }
    operator LPCTSTR() const { return m_path.GetString(); }
    bool IsEmpty() const { return m_path.IsEmpty(); }

    CString GetPath() const { return GetPath(m_path); }
    CString GetTitle() const { return GetTitle(m_path); }
    CString GetName() const { return GetName(m_path); }
    CString GetExt() const { return GetExt(m_path); }
    // Replaces the extension (empty: removes it with its dot).
    void SetExt(LPCTSTR ext);
    // Replaces the last component; refused (FALSE) for a title that is not a
    // plain name.
    BOOL SetTitle(LPCTSTR title);

    BOOL Exists() const { return Exists(m_path); }
    BOOL DeleteFile() const { return DeleteFile(m_path); }
    // Changes the name so that no file of that name exists in its folder:
    // "name (2).ext", "name (3).ext" ...; a name that is free stays.
    void MakeUnique() { m_path = MakeUnique(m_path); }
    BOOL GetFileTime(FILETIME* created, FILETIME* accessed, FILETIME* written) const
    {
        return GetFileTime(m_path, created, accessed, written);
    }
    // -1 when the file cannot be read.
    LONGLONG GetSize() const { return GetSize(m_path); }

    // The object's archive form. Load reads it into the object (FALSE on a
    // missing, damaged or foreign file; the object may then be part-loaded).
    // Save makes the whole form first and replaces the file only with a
    // complete new one, so a failed save leaves the old file as it was.
    BOOL Load(CObject& object) const;
    BOOL Load(CObject* object) const { return object && Load(*object); }
    BOOL Save(CObject& object) const;
    BOOL Save(CObject* object) const { return object && Save(*object); }

    static CString GetPath(LPCTSTR path);
    static CString GetTitle(LPCTSTR path);
    static CString GetName(LPCTSTR path);
    static CString GetExt(LPCTSTR path);
    static BOOL Exists(LPCTSTR path);
    static CString MakeUnique(LPCTSTR path);
    static BOOL DeleteFile(LPCTSTR path);
    static BOOL GetFileTime(const wchar_t* path, FILETIME* created, FILETIME* accessed, FILETIME* written);
    static LONGLONG GetSize(LPCTSTR path);
    // Creates the folder and any missing folders above it.
    static BOOL CreateFolder(LPCTSTR folder);
    // The temporary folder, with a separator at its end for a name to follow.
    static CString GetTempPathName();
    // A new empty file in the temporary folder, made for the caller; empty
    // when none can be made.
    static CString GetNewTempFileName();
    // folder\name.ext, or empty when the name would leave the folder or the
    // folder is empty.
    static CString Join(LPCTSTR folder, LPCTSTR name, LPCTSTR ext = nullptr);
    // A relative name without drive, "..", or empty components.
    static bool IsSafeRelativeName(LPCTSTR name);
    // The printable characters no file name may hold; the separators are
    // among them unless a path is meant.
    static CString GetInvalidCharacters(bool path);
    // One name that stays in the folder it is joined to: not empty, not "."
    // or "..", without separators, drive, control characters, or dots or
    // spaces at its end (the folder made would not be the one named).
    static bool IsPlainName(LPCTSTR name);
    static bool IsFolder(LPCTSTR path);
    // Deletes the folder and everything below it; a link inside is removed
    // as a link, never followed. False when anything stays.
    static bool DeleteFolderTree(LPCTSTR folder);

private:
    CString m_path;
};
