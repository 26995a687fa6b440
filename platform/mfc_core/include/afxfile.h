// The file classes: CFile over the system's files, CMemFile in memory,
// CStdioFile for text lines, and CFileStatus. Paths are Windows paths
// (backslashes, drive letters); the file layer maps them to native ones.
// Errors raise CFileException with the cause of the matching Windows error.
#pragma once
#include "afxexcept.h"
#if __has_include(<atltime.h>)
#include <atltime.h>
#define AFX_FILE_HAS_CTIME 1
#endif
#include <cstdio>

// File state for CFile::GetStatus. The times are CTime values when the time
// classes are there (else time_t seconds, the same instants).
struct CFileStatus {
#ifdef AFX_FILE_HAS_CTIME
    CTime m_ctime;  // creation (the status change time here)
    CTime m_mtime;  // last modification
    CTime m_atime;  // last access
#else
    time_t m_ctime = 0;
    time_t m_mtime = 0;
    time_t m_atime = 0;
#endif
    ULONGLONG m_size = 0;
    BYTE m_attribute = 0;  // CFile::Attribute bits
    BYTE m_padding = 0;
    TCHAR m_szFullName[MAX_PATH] = {};  // the absolute path, Windows form as given
};

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
        osNoBuffer = 0x10000,
        osWriteThrough = 0x20000,
        osRandomAccess = 0x40000,
        osSequentialScan = 0x80000,
        typeUnicode = 0x400000,  // CStdioFile: UTF-16LE text
    };
    enum Attribute { normal = 0x00, readOnly = 0x01, hidden = 0x02, system = 0x04, volume = 0x08, directory = 0x10, archive = 0x20 };
    enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };
    enum BufferCommand { bufferRead, bufferWrite, bufferCommit, bufferCheck };
    enum BufferFlags { bufferDirect = 0x01, bufferBlocking = 0x02 };

    static const HANDLE hFileNull;

    CFile();
    explicit CFile(HANDLE hFile);
    // Opens or throws CFileException.
    CFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    ~CFile() override;

    HANDLE m_hFile;
    operator HANDLE() const { return m_hFile; }

    virtual ULONGLONG GetPosition() const;
    BOOL GetStatus(CFileStatus &rStatus) const;
    virtual CString GetFileName() const;
    virtual CString GetFileTitle() const;
    virtual CString GetFilePath() const;
    virtual void SetFilePath(LPCTSTR lpszNewName);

    // FALSE and *pError filled on failure.
    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException *pError = nullptr);

    static void PASCAL Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName);
    static void PASCAL Remove(LPCTSTR lpszFileName);
    static BOOL PASCAL GetStatus(LPCTSTR lpszFileName, CFileStatus &rStatus);
    static void PASCAL SetStatus(LPCTSTR lpszFileName, const CFileStatus &status);

    ULONGLONG SeekToEnd() { return Seek(0, CFile::end); }
    void SeekToBegin() { Seek(0, CFile::begin); }

    virtual CFile *Duplicate() const;
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    virtual void SetLength(ULONGLONG dwNewLen);
    virtual ULONGLONG GetLength() const;
    virtual UINT Read(void *lpBuf, UINT nCount);
    virtual void Write(const void *lpBuf, UINT nCount);
    virtual void LockRange(ULONGLONG dwPos, ULONGLONG dwCount);
    virtual void UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount);
    // Closes without throwing.
    virtual void Abort();
    virtual void Flush();
    virtual void Close();
    virtual UINT GetBufferPtr(UINT nCommand, UINT nCount = 0, void **ppBufStart = nullptr, void **ppBufMax = nullptr);

protected:
    BOOL m_bCloseOnDelete = FALSE;
    CString m_strFileName;

    // The descriptor behind m_hFile, -1 when closed.
    int GetFd() const;
    // Raises the CFileException for an errno value of an operation on this file.
    [[noreturn]] void ThrowErrno(int nErrno) const;
};

// A file in memory that grows by nGrowBytes (0: a fixed buffer given by the
// caller). Memory the file allocates is freed with it.
class CMemFile : public CFile {
    DECLARE_DYNAMIC(CMemFile)
public:
    explicit CMemFile(UINT nGrowBytes = 1024);
    CMemFile(BYTE *lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    ~CMemFile() override;

    void Attach(BYTE *lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    // Hands the buffer (allocated with malloc) to the caller and empties the file.
    BYTE *Detach();

    ULONGLONG GetPosition() const override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    void SetLength(ULONGLONG dwNewLen) override;
    ULONGLONG GetLength() const override;
    UINT Read(void *lpBuf, UINT nCount) override;
    void Write(const void *lpBuf, UINT nCount) override;
    void Abort() override;
    void Flush() override;
    void Close() override;
    CFile *Duplicate() const override;
    void LockRange(ULONGLONG dwPos, ULONGLONG dwCount) override;
    void UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount) override;
    UINT GetBufferPtr(UINT nCommand, UINT nCount = 0, void **ppBufStart = nullptr, void **ppBufMax = nullptr) override;

protected:
    virtual BYTE *Alloc(SIZE_T nBytes);
    virtual BYTE *Realloc(BYTE *lpMem, SIZE_T nBytes);
    virtual BYTE *Memcpy(BYTE *lpMemTarget, const BYTE *lpMemSource, SIZE_T nBytes);
    virtual void Free(BYTE *lpMem);
    virtual void GrowFile(SIZE_T dwNewLen);

    SIZE_T m_nGrowBytes;
    SIZE_T m_nPosition = 0;
    SIZE_T m_nBufferSize = 0;
    SIZE_T m_nFileSize = 0;
    BYTE *m_lpBuffer = nullptr;
    BOOL m_bAutoDelete = TRUE;
};

// Text files. In text mode (the default) "\r\n" reads as "\n" and "\n" is
// written as "\r\n"; typeBinary leaves line ends alone. The text is 8-bit in
// the ANSI code page (Windows-1252), or UTF-16LE with typeUnicode (a byte
// order mark at the start is skipped when reading).
class CStdioFile : public CFile {
    DECLARE_DYNAMIC(CStdioFile)
public:
    CStdioFile();
    explicit CStdioFile(FILE *pOpenStream);
    CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    ~CStdioFile() override;

    FILE *m_pStream = nullptr;

    virtual void WriteString(LPCTSTR lpsz);
    // Up to nMax - 1 characters, the line end kept as "\n"; null at the end.
    virtual LPTSTR ReadString(LPTSTR lpsz, UINT nMax);
    // One line without its end; FALSE at the end of the file.
    virtual BOOL ReadString(CString &rString);

    BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException *pError = nullptr) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG dwNewLen) override;
    UINT Read(void *lpBuf, UINT nCount) override;
    void Write(const void *lpBuf, UINT nCount) override;
    void Abort() override;
    void Flush() override;
    void Close() override;
    CFile *Duplicate() const override;
    void LockRange(ULONGLONG dwPos, ULONGLONG dwCount) override;
    void UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount) override;

private:
    bool m_bText = true;
    bool m_bUnicode = false;

    int GetChar();  // next byte after line-end translation, EOF at the end
    int GetUnit();  // next character unit (byte or UTF-16 unit), EOF at the end
    void PutBytes(const void *lpBuf, size_t nCount);
    [[noreturn]] void ThrowStreamError() const;
};
