/*
 * Searches a folder by name pattern and hands the matches out one at a time. FindFile reads the
 * folder once into a sorted list, FindNextFile moves m_pFound along that list, and the getters for
 * a file's data read the entry m_pFound points at. So FindNextFile must run once after FindFile
 * before those getters have anything to report. Files created or deleted after FindFile do not
 * change the results.
 */
#include "afx.h"
#include "FileCommon.h"
#include <algorithm>
#include <dirent.h>
#include <vector>
#include <sys/stat.h>
#include <vncalendar.h>
#include <vnpath.h>
#include <vntext.h>

IMPLEMENT_DYNAMIC(CFileFind, CObject)

struct CFileFind::Entry {
    CString name;
    ULONGLONG size;
    DWORD attributes;
    LONGLONG mtime, atime, ctime;  // 100 ns units since 1601, as FILETIME
};

// m_pFound points into this vector, so it must not grow or be reordered once FindNextFile has run.
struct CFileFind::Entries : std::vector<CFileFind::Entry> {};

CFileFind::CFileFind() = default;
CFileFind::~CFileFind() { delete m_pEntries; }

// m_pFound goes together with the entries it points into. FindFile calls this first, so even a
// search that then fails has dropped the previous results.
void CFileFind::Close()
{
    delete m_pEntries;
    m_pEntries = nullptr;
    m_next = 0;
    m_pFound = nullptr;
    m_strRoot.Empty();
}

// TRUE means that at least one entry matched; none is current yet. A null pattern lists "*.*",
// while an empty one fails.
BOOL CFileFind::FindFile(LPCTSTR pstrName, DWORD)
{
    Close();
    CString strPattern = pstrName != nullptr ? CString(pstrName) : CString(L"*.*");
    if (strPattern.IsEmpty()) return FALSE;

    // Split into the folder as written and the name pattern.
    int iSep = strPattern.GetLength();
    while (iSep > 0 && strPattern[iSep - 1] != L'\\' && strPattern[iSep - 1] != L'/' && strPattern[iSep - 1] != L':') --iSep;
    // For "C:\dir\*.txt" iSep is 7, which gives the name pattern "*.txt" and the folder "C:\dir\".
    CString strNamePattern = strPattern.Mid(iSep);
    CString strFolder = strPattern.Left(iSep);
    if (strNamePattern.IsEmpty()) return FALSE;
    // The root is the folder without its separator, except where the
    // separator is the whole folder ("\", "C:\"); else the current folder.
    if (strFolder.IsEmpty()) {
        // A dummy name is made absolute and its one letter cut off again, which leaves the current
        // folder with its trailing separator.
        m_strRoot = mfcimpl::FullPath(L"x");
        m_strRoot.Delete(m_strRoot.GetLength() - 1);
    } else {
        m_strRoot = strFolder;
        int n = strFolder.GetLength();
        // "C:\dir\" becomes "C:\dir"; "\" is kept by the length test, "C:\" and "C:" by the colon
        // tests.
        if (n > 1 && strFolder[n - 1] != L':' && strFolder[n - 2] != L':') m_strRoot.Delete(n - 1);
    }

    std::string dir = VnToNativePath(strFolder.IsEmpty() ? L"." : strFolder.GetString());
    if (dir.empty()) return FALSE;  // a network or device folder
    DIR *pDir = opendir(dir.c_str());
    if (pDir == nullptr) return FALSE;
    if (dir.back() != '/') dir += '/';
    m_pEntries = new Entries;
    std::vector<Entry> &entries = *m_pEntries;
    const std::wstring_view namePattern(strNamePattern.GetString(), static_cast<size_t>(strNamePattern.GetLength()));
    while (dirent *pEntry = readdir(pDir)) {
        std::wstring wname = VnFileNameToWide(pEntry->d_name);
        if (!VnMatchesFileSpec(namePattern, wname)) continue;
        CString strName(wname.c_str(), static_cast<int>(wname.size()));
        struct stat st;
        std::string full = dir + pEntry->d_name;
        // stat follows a symbolic link, so a link shows its target's size and times. lstat keeps a
        // link whose target is missing in the list; an entry that fails both is left out.
        if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0) continue;
        Entry e;
        e.name = strName;
        e.size = S_ISDIR(st.st_mode) ? 0 : static_cast<ULONGLONG>(st.st_size);
        e.attributes = mfcimpl::AttributesOf(st, strName);
        e.mtime = VnFileTimeTicks(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        e.atime = VnFileTimeTicks(st.st_atim.tv_sec, st.st_atim.tv_nsec);
        e.ctime = VnFileTimeTicks(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
        entries.push_back(std::move(e));
    }
    closedir(pDir);
    // In name order without case, as the usual file systems of Windows list.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        int c = a.name.CompareNoCase(b.name);
        // Names that differ only in case, such as "Readme" and "README", are ordered by the exact
        // comparison, so the result does not depend on the order readdir gives.
        return c != 0 ? c < 0 : a.name.Compare(b.name) < 0;
    });
    return entries.empty() ? FALSE : TRUE;
}

// The result tells whether more entries follow, not whether this call found one. Three matches
// give TRUE, TRUE, FALSE, and the third is still a valid current entry, so a loop must handle the
// entry before it stops on FALSE. A further call leaves m_pFound where it is.
BOOL CFileFind::FindNextFile()
{
    if (m_pEntries == nullptr || m_next >= m_pEntries->size()) return FALSE;
    m_pFound = &(*m_pEntries)[m_next++];
    return m_next < m_pEntries->size();
}

ULONGLONG CFileFind::GetLength() const { return m_pFound ? m_pFound->size : 0; }
CString CFileFind::GetFileName() const { return m_pFound ? m_pFound->name : CString(); }
CString CFileFind::GetFileTitle() const { return mfcimpl::FileTitleOf(GetFileName()); }
CString CFileFind::GetRoot() const { return m_strRoot; }

CString CFileFind::GetFilePath() const
{
    if (m_pFound == nullptr) return CString();
    CString strPath = m_strRoot;
    int n = strPath.GetLength();
    // A root such as "C:\" still ends in its separator and must not get a second one.
    if (n > 0 && strPath[n - 1] != L'\\' && strPath[n - 1] != L'/') {
        // The separator the program used, else the native one.
        strPath += strPath.Find(L'\\') >= 0 || strPath.Find(L':') >= 0 ? L'\\' : L'/';
    }
    return strPath + m_pFound->name;
}

CString CFileFind::GetFileURL() const
{
    if (m_pFound == nullptr) return CString();
    std::string native = VnToNativePath(GetFilePath().GetString());
    std::wstring wide = VnFileNameToWide(native);
    return CString(L"file://") + CString(wide.c_str(), static_cast<int>(wide.size()));
}

namespace {
// Splits the 64-bit tick count into halves: 0x100000002 gives low 2 and high 1. pFound serves only
// as a test for a current entry.
BOOL ToFileTime(const void *pFound, LONGLONG t, FILETIME *pTimeStamp)
{
    if (pFound == nullptr || pTimeStamp == nullptr) return FALSE;
    pTimeStamp->dwLowDateTime = static_cast<DWORD>(t);
    pTimeStamp->dwHighDateTime = static_cast<DWORD>(static_cast<ULONGLONG>(t) >> 32);
    return TRUE;
}
} // namespace

// The arguments are evaluated before ToFileTime can test for null, so m_pFound is checked here as
// well.
BOOL CFileFind::GetLastWriteTime(FILETIME *pTimeStamp) const { return ToFileTime(m_pFound, m_pFound ? m_pFound->mtime : 0, pTimeStamp); }
BOOL CFileFind::GetLastAccessTime(FILETIME *pTimeStamp) const { return ToFileTime(m_pFound, m_pFound ? m_pFound->atime : 0, pTimeStamp); }
BOOL CFileFind::GetCreationTime(FILETIME *pTimeStamp) const { return ToFileTime(m_pFound, m_pFound ? m_pFound->ctime : 0, pTimeStamp); }

#ifdef AFX_FILE_HAS_CTIME
BOOL CFileFind::GetLastWriteTime(CTime &refTime) const
{
    if (m_pFound == nullptr) return FALSE;
    // Moves the origin from 1601 to 1970, then drops the fraction of a second: 15,000,000 ticks
    // after 1970 give 1.
    refTime = CTime((m_pFound->mtime - kVnTicksFrom1601To1970) / kVnFileTimeTicksPerSecond);
    return TRUE;
}
BOOL CFileFind::GetLastAccessTime(CTime &refTime) const
{
    if (m_pFound == nullptr) return FALSE;
    refTime = CTime((m_pFound->atime - kVnTicksFrom1601To1970) / kVnFileTimeTicksPerSecond);
    return TRUE;
}
BOOL CFileFind::GetCreationTime(CTime &refTime) const
{
    if (m_pFound == nullptr) return FALSE;
    refTime = CTime((m_pFound->ctime - kVnTicksFrom1601To1970) / kVnFileTimeTicksPerSecond);
    return TRUE;
}
#endif

BOOL CFileFind::IsDots() const
{
    return m_pFound != nullptr && (m_pFound->name == L"." || m_pFound->name == L"..");
}

// One common bit is enough; the entry need not have all bits of the mask. A mask of 0 matches
// nothing.
BOOL CFileFind::MatchesMask(DWORD dwMask) const
{
    return m_pFound != nullptr && (m_pFound->attributes & dwMask) != 0;
}
