// The document file's summary information: the standard property set that
// names the title, author and dates of the file and carries its thumbnail.
#pragma once

#include <afx.h>

class CGdiFile;
class CKStorage;

class CSummaryInfo
{
public:
    // Clears everything; the author is the current user, created now.
    explicit CSummaryInfo(LPCTSTR lpszAppName);
    virtual ~CSummaryInfo();
    CSummaryInfo(const CSummaryInfo&) = delete;
    CSummaryInfo& operator=(const CSummaryInfo&) = delete;

    void SetAppName(LPCTSTR lpszName) { m_strAppName = lpszName != nullptr ? lpszName : L""; }
    void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle; }
    // Null gives the current user's name.
    void SetAuthor(LPCTSTR lpszAuthor);
    // Null gives the author.
    void SetLastAuthor(LPCTSTR lpszAuthor) { m_strLastAuthor = lpszAuthor != nullptr ? CString(lpszAuthor) : m_strAuthor; }
    void SetSubject(LPCTSTR lpszSubject) { m_strSubject = lpszSubject; }
    void SetKeywords(LPCTSTR lpszKeywords) { m_strKeywords = lpszKeywords; }
    void SetComments(LPCTSTR lpszComments) { m_strComments = lpszComments; }
    void SetRevisionNumber(int nRevision) { m_nRevision = nRevision; }
    void SetPageCount(int nPages) { m_nPageCount = nPages; }
    void SetCreationTime(const FILETIME& time) { m_created = time; }
    void SetSaveTimeNow();
    // Takes the picture; the old one is deleted.
    void SetThumbnail(CGdiFile* pThumbnail);
    // Hands the thumbnail over and holds none.
    CGdiFile* TakeThumbnail();

    const CString& GetAppName() const { return m_strAppName; }
    const CString& GetTitle() const { return m_strTitle; }
    const CString& GetAuthor() const { return m_strAuthor; }
    const CString& GetLastAuthor() const { return m_strLastAuthor; }
    const CString& GetSubject() const { return m_strSubject; }
    const CString& GetKeywords() const { return m_strKeywords; }
    const CString& GetComments() const { return m_strComments; }
    int GetRevisionNumber() const { return m_nRevision; }
    int GetPageCount() const { return m_nPageCount; }
    const FILETIME& GetCreationTime() const { return m_created; }
    const FILETIME& GetSaveTime() const { return m_saved; }
    const FILETIME& GetPrintTime() const { return m_printed; }
    const CGdiFile* GetThumbnail() const { return m_pThumbnail; }

    // Strings empty, revision 0, one page, no times, no thumbnail.
    void Clear();
    BOOL ReadFromStorage(CKStorage& rStorage);
    BOOL WriteToStorage(CKStorage& rStorage);

    // The name of the user: the system's, then the machine's "CurrentUser", then "Unknown".
    static CString CurrentUserName();

private:
    CString m_strAppName;
    CString m_strTitle;
    CString m_strAuthor;
    CString m_strLastAuthor;
    CString m_strSubject;
    CString m_strKeywords;
    CString m_strComments;
    int m_nRevision { 0 };
    int m_nPageCount { 1 };
    FILETIME m_created {};
    FILETIME m_saved {};
    FILETIME m_printed {};
    CGdiFile* m_pThumbnail { nullptr };
};

// "" for a zero time, else the date and time in the user's form.
CString FormatFileTime(const FILETIME& time);
