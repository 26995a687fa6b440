// COleStreamFile: a CFile over an IStream.
#include <afxole.h>

// Lets code written for CFile work on a COM stream. The stream comes in through the constructor or
// Attach, which the three opening methods also use, and the object then holds one reference to it.
// Close, Abort and the destructor give that reference up, while Detach hands it to the caller. The
// opening methods report failure by returning FALSE and filling an optional CFileException;
// reading, writing, seeking and locking throw instead, naming m_strStorageName, and they assert
// that a stream is attached.
IMPLEMENT_DYNAMIC(COleStreamFile, CFile)

COleStreamFile::COleStreamFile(LPSTREAM lpStream) : m_lpStream(lpStream) {}

COleStreamFile::~COleStreamFile()
{
    if (m_lpStream != nullptr) m_lpStream->Release();
}

// Turns the SCODE into a CFile cause and also keeps it as the OS error. AfxThrowFileException does
// not return, so callers go on after this call as if the operation had succeeded.
void COleStreamFile::ThrowError(SCODE sc) const { AfxThrowFileException(AfxOleStorageErrorToFileCause(sc), sc, m_strStorageName); }

// Takes over the caller's reference without an AddRef, so the caller must not release it as well.
// In a release build, where ASSERT does nothing, a stream still held is released rather than
// leaked.
void COleStreamFile::Attach(LPSTREAM lpStream)
{
    ASSERT(m_lpStream == nullptr);
    if (m_lpStream != nullptr) m_lpStream->Release();
    m_lpStream = lpStream;
    m_strStorageName.Empty();
}

// The reference goes to the caller unreleased, and the null left behind keeps the destructor from
// releasing it too.
LPSTREAM COleStreamFile::Detach()
{
    LPSTREAM lpStream = m_lpStream;
    m_lpStream = nullptr;
    m_strStorageName.Empty();
    return lpStream;
}

namespace {

// CFile's flags are the STGM_ bits; the text and binary types are not.
DWORD StreamMode(DWORD nOpenFlags) { return nOpenFlags & ~static_cast<DWORD>(CFile::typeText | CFile::typeBinary | CFile::modeNoTruncate); }

// Returns FALSE in every case, so an opening method can return its result directly; pError may be
// null when the caller wants no details.
BOOL Fail(CFileException *pError, SCODE sc, LPCTSTR lpszName)
{
    if (pError != nullptr) {
        pError->m_cause = AfxOleStorageErrorToFileCause(sc);
        pError->m_lOsError = sc;
        pError->m_strFileName = lpszName;
    }
    return FALSE;
}

} // namespace

BOOL COleStreamFile::OpenStream(LPSTORAGE lpStorage, LPCTSTR lpszStreamName, DWORD nOpenFlags, CFileException *pError)
{
    ASSERT(m_lpStream == nullptr);
    if (lpStorage == nullptr) return Fail(pError, E_INVALIDARG, lpszStreamName);
    LPSTREAM lpStream = nullptr;
    // CFile::modeCreate has the value of STGM_CREATE, and StorageImpl refuses that bit when an
    // existing element is opened.
    SCODE sc = lpStorage->OpenStream(lpszStreamName, nullptr, StreamMode(nOpenFlags) & ~STGM_CREATE, 0, &lpStream);
    if (FAILED(sc)) return Fail(pError, sc, lpszStreamName);
    Attach(lpStream);
    // The name is set after Attach because Attach empties it.
    m_strStorageName = lpszStreamName;
    return TRUE;
}

BOOL COleStreamFile::CreateStream(LPSTORAGE lpStorage, LPCTSTR lpszStreamName, DWORD nOpenFlags, CFileException *pError)
{
    ASSERT(m_lpStream == nullptr);
    if (lpStorage == nullptr) return Fail(pError, E_INVALIDARG, lpszStreamName);
    LPSTREAM lpStream = nullptr;
    SCODE sc = lpStorage->CreateStream(lpszStreamName, StreamMode(nOpenFlags), 0, 0, &lpStream);
    if (FAILED(sc)) return Fail(pError, sc, lpszStreamName);
    Attach(lpStream);
    m_strStorageName = lpszStreamName;
    return TRUE;
}

BOOL COleStreamFile::CreateMemoryStream(CFileException *pError)
{
    ASSERT(m_lpStream == nullptr);
    LPSTREAM lpStream = nullptr;
    // A null handle makes the system allocate the memory, and TRUE frees it with the last Release.
    SCODE sc = CreateStreamOnHGlobal(nullptr, TRUE, &lpStream);
    if (FAILED(sc)) return Fail(pError, sc, nullptr);
    Attach(lpStream);
    return TRUE;
}

ULONGLONG COleStreamFile::GetPosition() const
{
    ASSERT(m_lpStream != nullptr);
    LARGE_INTEGER zero = {};
    ULARGE_INTEGER pos = {};
    // Moving by zero from the current position changes nothing and reports where the stream
    // stands.
    SCODE sc = m_lpStream->Seek(zero, STREAM_SEEK_CUR, &pos);
    if (FAILED(sc)) ThrowError(sc);
    return pos.QuadPart;
}

ULONGLONG COleStreamFile::Seek(LONGLONG lOff, UINT nFrom)
{
    ASSERT(m_lpStream != nullptr);
    LARGE_INTEGER move;
    move.QuadPart = lOff;
    ULARGE_INTEGER pos = {};
    // CFile's begin, current and end are 0, 1 and 2, the same values as the STREAM_SEEK_ origins,
    // so nFrom passes through unchanged.
    SCODE sc = m_lpStream->Seek(move, nFrom, &pos);
    if (FAILED(sc)) ThrowError(sc);
    return pos.QuadPart;
}

void COleStreamFile::SetLength(ULONGLONG dwNewLen)
{
    ASSERT(m_lpStream != nullptr);
    ULARGE_INTEGER size;
    size.QuadPart = dwNewLen;
    SCODE sc = m_lpStream->SetSize(size);
    if (FAILED(sc)) ThrowError(sc);
}

ULONGLONG COleStreamFile::GetLength() const
{
    ASSERT(m_lpStream != nullptr);
    STATSTG st {};
    // Leaving the name out spares an allocation that would have to be freed here.
    SCODE sc = m_lpStream->Stat(&st, STATFLAG_NONAME);
    if (FAILED(sc)) ThrowError(sc);
    return st.cbSize.QuadPart;
}

UINT COleStreamFile::Read(void *lpBuf, UINT nCount)
{
    ASSERT(m_lpStream != nullptr);
    if (nCount == 0) return 0;
    ULONG cbRead = 0;
    SCODE sc = m_lpStream->Read(lpBuf, nCount, &cbRead);
    if (FAILED(sc)) ThrowError(sc);
    // Fewer bytes than asked for is not an error; CFile callers take it as the end of the data.
    return cbRead;
}

void COleStreamFile::Write(const void *lpBuf, UINT nCount)
{
    ASSERT(m_lpStream != nullptr);
    if (nCount == 0) return;
    ULONG cbWritten = 0;
    SCODE sc = m_lpStream->Write(lpBuf, nCount, &cbWritten);
    if (FAILED(sc)) ThrowError(sc);
    // A short write means the medium is full.
    if (cbWritten != nCount) AfxThrowFileException(CFileException::diskFull, STG_E_MEDIUMFULL, m_strStorageName);
}

void COleStreamFile::LockRange(ULONGLONG dwPos, ULONGLONG dwCount)
{
    ASSERT(m_lpStream != nullptr);
    ULARGE_INTEGER off, cb;
    off.QuadPart = dwPos;
    cb.QuadPart = dwCount;
    SCODE sc = m_lpStream->LockRegion(off, cb, LOCK_EXCLUSIVE);
    if (FAILED(sc)) ThrowError(sc);
}

void COleStreamFile::UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount)
{
    ASSERT(m_lpStream != nullptr);
    ULARGE_INTEGER off, cb;
    off.QuadPart = dwPos;
    cb.QuadPart = dwCount;
    SCODE sc = m_lpStream->UnlockRegion(off, cb, LOCK_EXCLUSIVE);
    if (FAILED(sc)) ThrowError(sc);
}

// Works without a stream and does not throw, as CFile expects of Abort. It does not commit; that
// is Flush's work.
void COleStreamFile::Abort()
{
    if (m_lpStream != nullptr) {
        m_lpStream->Release();
        m_lpStream = nullptr;
    }
    m_strStorageName.Empty();
}

void COleStreamFile::Flush()
{
    ASSERT(m_lpStream != nullptr);
    SCODE sc = m_lpStream->Commit(STGC_DEFAULT);
    if (FAILED(sc)) ThrowError(sc);
}

void COleStreamFile::Close()
{
    if (m_lpStream != nullptr) {
        m_lpStream->Release();
        m_lpStream = nullptr;
    }
    m_strStorageName.Empty();
}

// The clone shares the data but has its own seek position. The new object takes over the clone's
// reference, and the caller must delete the object.
CFile *COleStreamFile::Duplicate() const
{
    ASSERT(m_lpStream != nullptr);
    LPSTREAM lpClone = nullptr;
    SCODE sc = m_lpStream->Clone(&lpClone);
    if (FAILED(sc)) ThrowError(sc);
    auto *pFile = new COleStreamFile(lpClone);
    pFile->m_strStorageName = m_strStorageName;
    return pFile;
}

CString COleStreamFile::GetFilePath() const { return m_strStorageName; }
