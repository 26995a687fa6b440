// The program's file name: one path in Windows form and the operations on
// it that the program relies on. The text operations never fail and never
// touch the disk; only the existence tests, the temporary name and the
// drive mapping do.
#pragma once

#include <afx.h>

class CFileName
{
public:
    CFileName() = default;
    CFileName(LPCTSTR path) : m_strPath(path ? path : L"") {}
    CFileName(const CString& path) : m_strPath(path) {}
    CFileName(LPCTSTR folder, LPCTSTR name, LPCTSTR extension) { Combine(folder, name, extension); }
    virtual ~CFileName() = default;

    operator LPCTSTR() const { return m_strPath.GetString(); }
    const CString& GetPath() const { return m_strPath; }
    void SetPath(LPCTSTR path) { m_strPath = path ? path : L""; }
    bool IsEmpty() const { return m_strPath.IsEmpty(); }

    // After the last "."; empty when there is none in the name.
    CString GetExtension() const;
    // After the last "\" (else after a drive's ":"); the whole path without either.
    CString GetName() const;
    // Without the name and the "\" before it.
    CString GetFolder() const;
    // The name up to its last "."; empty when the name has no ".".
    CString GetTitle() const;
    // Replaces the extension; null or empty removes it. A leading "." is optional.
    void SetExtension(LPCTSTR extension = nullptr);
    // folder\name.extension, with one "\" between folder and name.
    void Combine(LPCTSTR folder, LPCTSTR name, LPCTSTR extension);

    // A new name in the temporary folder, prefixed with the program's name;
    // the file made for it is removed again unless keep is set.
    BOOL MakeTempName(BOOL keep = FALSE);
    static CFileName GetCurrentFolder();
    BOOL Exists() const;
    BOOL IsNonEmptyFile() const;
    // "X:\" of the path's drive.
    CString GetDriveRoot() const;

    // The file relative to a folder named by valueName under "Directories" of
    // the machine's product key; "%Name%\path" names the value in the path.
    // The path becomes the result; FALSE when the folder is not named (the
    // result is then "%Name%\path"), when check is set and the result is not
    // a non-empty file, or when the path would leave the folder.
    BOOL LocateInRegistryDirectory(LPCTSTR valueName, LPCTSTR path, BOOL check = FALSE);

protected:
    CString m_strPath;
};

// The same operations on a plain string.
CString GetPathExtension(LPCTSTR path);
CString GetPathName(LPCTSTR path);
CString GetPathFolder(LPCTSTR path);
CString GetPathTitle(LPCTSTR path);
CString SetPathExtension(LPCTSTR path, LPCTSTR extension);
CString CombinePath(LPCTSTR folder, LPCTSTR name, LPCTSTR extension = nullptr);

// True when the path exists (a folder too when folder is set, else a
// non-empty file). On a removable or CD-ROM drive the user is asked to insert
// mediaName or the medium that message describes, and may retry.
BOOL LocateFile(LPCTSTR path, LPCTSTR mediaName = nullptr, LPCTSTR message = nullptr, BOOL folder = FALSE);

// path, a "\" unless it is empty or ends in ":" or "\", then name.
CString AppendPathComponent(LPCTSTR path, LPCTSTR name);
