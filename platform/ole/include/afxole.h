// The framework's OLE classes: start-up of OLE, error checks, and
// COleStreamFile, a CFile over an IStream so that CArchive reads and writes
// streams of compound files and memory.
#pragma once
#include <afx.h>
#include "ole2.h"

// Starts OLE on the calling thread for the application's life.
BOOL AFXAPI AfxOleInit();
void AFXAPI AfxOleTerm(BOOL bJustRevoke = FALSE);
// Objects and locks that keep the application running (automation, servers).
void AFXAPI AfxOleLockApp();
void AFXAPI AfxOleUnlockApp();
BOOL AFXAPI AfxOleCanExitApp();
// Throws CMemoryException for E_OUTOFMEMORY and COleException for any
// other failure.
void AFXAPI AfxCheckError(SCODE sc);
// The CFileException cause of a storage status code.
int AFXAPI AfxOleStorageErrorToFileCause(SCODE sc);

class COleStreamFile : public CFile {
    DECLARE_DYNAMIC(COleStreamFile)
public:
    // Takes over the caller's reference to lpStream, if one is given.
    explicit COleStreamFile(LPSTREAM lpStream = nullptr);
    ~COleStreamFile() override;

    // Takes over the caller's reference (no AddRef); Detach hands it back.
    void Attach(LPSTREAM lpStream);
    LPSTREAM Detach();
    IStream *GetStream() const { return m_lpStream; }

    // nOpenFlags are CFile's mode and share flags, which are the STGM_ values;
    // the type flags are ignored. FALSE and *pError filled on failure, with
    // m_lOsError holding the status code.
    BOOL OpenStream(LPSTORAGE lpStorage, LPCTSTR lpszStreamName, DWORD nOpenFlags = modeReadWrite | shareExclusive,
        CFileException *pError = nullptr);
    BOOL CreateStream(LPSTORAGE lpStorage, LPCTSTR lpszStreamName, DWORD nOpenFlags = modeReadWrite | shareExclusive | modeCreate,
        CFileException *pError = nullptr);
    BOOL CreateMemoryStream(CFileException *pError = nullptr);

    // Failures throw CFileException with the cause of the status code.
    ULONGLONG GetPosition() const override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    void SetLength(ULONGLONG dwNewLen) override;
    ULONGLONG GetLength() const override;
    UINT Read(void *lpBuf, UINT nCount) override;
    void Write(const void *lpBuf, UINT nCount) override;
    void LockRange(ULONGLONG dwPos, ULONGLONG dwCount) override;
    void UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount) override;
    void Abort() override;
    void Flush() override;
    void Close() override;
    CFile *Duplicate() const override;
    CString GetFilePath() const override;

protected:
    LPSTREAM m_lpStream { nullptr };
    CString m_strStorageName;

private:
    [[noreturn]] void ThrowError(SCODE sc) const;
};
