// CFileFind: the entries of one folder that match a name pattern with the
// wildcards * and ?, compared without case as on Windows.
//
//   BOOL bMore = finder.FindFile(L"C:\\Work\\*.vn");
//   while (bMore) { bMore = finder.FindNextFile(); ... finder.GetFilePath() ... }
#pragma once
#include "afxfile.h"

// Attribute bits, as winbase.h has them.
#ifndef FILE_ATTRIBUTE_READONLY
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#endif

class CFileFind : public CObject {
    DECLARE_DYNAMIC(CFileFind)
public:
    CFileFind();
    ~CFileFind() override;

    // Looks for the pattern (null: "*.*"); TRUE when something matches.
    virtual BOOL FindFile(LPCTSTR pstrName = nullptr, DWORD dwUnused = 0);
    // Moves to the next match; FALSE when the one now current is the last.
    virtual BOOL FindNextFile();
    void Close();

    ULONGLONG GetLength() const;
    virtual CString GetFileName() const;
    virtual CString GetFilePath() const;
    virtual CString GetFileTitle() const;
    virtual CString GetFileURL() const;
    virtual CString GetRoot() const;

    BOOL GetLastWriteTime(FILETIME *pTimeStamp) const;
    BOOL GetLastAccessTime(FILETIME *pTimeStamp) const;
    BOOL GetCreationTime(FILETIME *pTimeStamp) const;
#ifdef AFX_FILE_HAS_CTIME
    BOOL GetLastWriteTime(CTime &refTime) const;
    BOOL GetLastAccessTime(CTime &refTime) const;
    BOOL GetCreationTime(CTime &refTime) const;
#endif

    BOOL IsDots() const;
    BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
    BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
    BOOL IsCompressed() const { return FALSE; }
    BOOL IsSystem() const { return FALSE; }
    BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
    BOOL IsTemporary() const { return FALSE; }
    BOOL IsNormal() const { return MatchesMask(FILE_ATTRIBUTE_NORMAL); }
    BOOL IsArchived() const { return MatchesMask(FILE_ATTRIBUTE_ARCHIVE); }
    virtual BOOL MatchesMask(DWORD dwMask) const;

private:
    struct Entry;
    struct Entries;
    Entries *m_pEntries = nullptr;  // the matches, in order
    size_t m_next = 0;              // the entry FindNextFile moves to
    const Entry *m_pFound = nullptr;
    CString m_strRoot;              // the pattern's folder as given
};
