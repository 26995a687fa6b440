/*
 * Implements a file whose contents lie in one memory block. m_nBufferSize is the capacity of the
 * block and m_nFileSize the length of the file within it; Write and SetLength call GrowFile when
 * the capacity is too small. m_nPosition may lie past the length after a Seek. m_bAutoDelete
 * records who owns the block: TRUE for one allocated here, FALSE for one passed to Attach, which
 * is not freed here.
 */
#include "afx.h"
#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(CMemFile, CFile)

CMemFile::CMemFile(UINT nGrowBytes) : m_nGrowBytes(nGrowBytes) {}

CMemFile::CMemFile(BYTE *lpBuffer, UINT nBufferSize, UINT nGrowBytes) : m_nGrowBytes(nGrowBytes)
{
    Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile()
{
    if (m_lpBuffer != nullptr && m_bAutoDelete) Free(m_lpBuffer);
}

// Attach(p, 100, 0) makes a file of length 100 that cannot grow. Attach(p, 100, 16) makes an empty
// file that fills the 100 bytes first and then moves to a block of its own. The caller keeps
// ownership of p and must keep it alive while it is in use.
void CMemFile::Attach(BYTE *lpBuffer, UINT nBufferSize, UINT nGrowBytes)
{
    if (m_lpBuffer != nullptr && m_bAutoDelete) Free(m_lpBuffer);
    if (lpBuffer == nullptr && nBufferSize != 0) AfxThrowInvalidArgException();
    m_nGrowBytes = nGrowBytes;
    m_nPosition = 0;
    m_nBufferSize = nBufferSize;
    // A fixed buffer is the file's contents; a growing one starts empty.
    m_nFileSize = nGrowBytes == 0 ? nBufferSize : 0;
    m_lpBuffer = lpBuffer;
    m_bAutoDelete = FALSE;
}

// The caller takes over the block, and the destructor no longer frees it. m_nGrowBytes stays, so a
// file that could grow can be written again and starts a new block.
BYTE *CMemFile::Detach()
{
    BYTE *lpBuffer = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_nFileSize = 0;
    m_nBufferSize = 0;
    m_nPosition = 0;
    // Whatever the file allocates from now on is its own again.
    m_bAutoDelete = TRUE;
    return lpBuffer;
}

BYTE *CMemFile::Alloc(SIZE_T nBytes) { return static_cast<BYTE *>(malloc(nBytes)); }
BYTE *CMemFile::Realloc(BYTE *lpMem, SIZE_T nBytes) { return static_cast<BYTE *>(realloc(lpMem, nBytes)); }
BYTE *CMemFile::Memcpy(BYTE *lpMemTarget, const BYTE *lpMemSource, SIZE_T nBytes)
{
    return static_cast<BYTE *>(memcpy(lpMemTarget, lpMemSource, nBytes));
}
void CMemFile::Free(BYTE *lpMem) { free(lpMem); }

// Raises the capacity to at least dwNewLen and leaves length and position alone. The members
// change only after the allocation has succeeded, so an exception leaves the file as it was.
void CMemFile::GrowFile(SIZE_T dwNewLen)
{
    if (dwNewLen <= m_nBufferSize) return;
    if (m_nGrowBytes == 0) AfxThrowMemoryException();  // a fixed buffer
    SIZE_T nNewSize = m_nBufferSize;
    while (nNewSize < dwNewLen) {
        // With m_nGrowBytes 1024, an empty file that needs 3000 bytes goes through 1024 and 2048
        // to 3072; from there the half, 1536, is the larger step.
        SIZE_T nStep = std::max<SIZE_T>(m_nGrowBytes, nNewSize / 2);  // geometric, for long writes
        // Tested before the addition, since a wrapped size would be too small.
        if (nNewSize > SIZE_MAX - nStep) AfxThrowMemoryException();
        nNewSize += nStep;
    }
    BYTE *lpNew;
    if (m_lpBuffer == nullptr) {
        lpNew = Alloc(nNewSize);
    } else if (m_bAutoDelete) {
        // The block may move here, which makes pointers given out earlier by GetBufferPtr stale.
        lpNew = Realloc(m_lpBuffer, nNewSize);
    } else {
        // An attached buffer stays the caller's: continue in one of our own.
        lpNew = Alloc(nNewSize);
        if (lpNew != nullptr) Memcpy(lpNew, m_lpBuffer, m_nFileSize);
    }
    if (lpNew == nullptr) AfxThrowMemoryException();
    m_lpBuffer = lpNew;
    m_nBufferSize = nNewSize;
    m_bAutoDelete = TRUE;
}

ULONGLONG CMemFile::GetPosition() const { return m_nPosition; }
ULONGLONG CMemFile::GetLength() const { return m_nFileSize; }

// Seeking past the end is allowed and does not lengthen the file; a later Write does.
ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LONGLONG base = nFrom == begin ? 0 : nFrom == current ? static_cast<LONGLONG>(m_nPosition)
                                       : nFrom == end     ? static_cast<LONGLONG>(m_nFileSize)
                                                          : -1;
    if (base < 0) AfxThrowInvalidArgException();
    // Compares against INT64_MAX - base so that the sum is not formed when it would overflow. With
    // length 10, -3 from the end gives 7, while -1 from the beginning throws.
    if ((lOff < 0 && base + lOff < 0) || (lOff > 0 && lOff > INT64_MAX - base))
        AfxThrowFileException(CFileException::badSeek, ERROR_NEGATIVE_SEEK, m_strFileName);
    m_nPosition = static_cast<SIZE_T>(base + lOff);
    return m_nPosition;
}

void CMemFile::SetLength(ULONGLONG dwNewLen)
{
    if (dwNewLen > m_nBufferSize) GrowFile(static_cast<SIZE_T>(dwNewLen));
    // Spare capacity can hold old bytes: after shrinking from 10 to 4 and growing to 8, bytes 4 to
    // 7 must read as zeros.
    if (dwNewLen > m_nFileSize) memset(m_lpBuffer + m_nFileSize, 0, static_cast<SIZE_T>(dwNewLen) - m_nFileSize);
    m_nFileSize = static_cast<SIZE_T>(dwNewLen);
    if (m_nPosition > m_nFileSize) m_nPosition = m_nFileSize;
}

UINT CMemFile::Read(void *lpBuf, UINT nCount)
{
    // The position test also keeps the subtraction below from wrapping when the position lies past
    // the end.
    if (nCount == 0 || m_nPosition >= m_nFileSize) return 0;
    UINT nRead = static_cast<UINT>(std::min<SIZE_T>(nCount, m_nFileSize - m_nPosition));
    Memcpy(static_cast<BYTE *>(lpBuf), m_lpBuffer + m_nPosition, nRead);
    m_nPosition += nRead;
    return nRead;
}

void CMemFile::Write(const void *lpBuf, UINT nCount)
{
    // Writing nothing does not lengthen the file, even when the position is past its end.
    if (nCount == 0) return;
    if (m_nPosition > SIZE_MAX - nCount) AfxThrowMemoryException();
    SIZE_T nEnd = m_nPosition + nCount;
    // Growing comes first, so a failure leaves the contents untouched. With length 10 and position
    // 15, writing 5 bytes zeroes bytes 10 to 14 and ends at length 20.
    if (nEnd > m_nBufferSize) GrowFile(nEnd);
    // A gap left by seeking past the end reads as zeros.
    if (m_nPosition > m_nFileSize) memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
    Memcpy(m_lpBuffer + m_nPosition, static_cast<const BYTE *>(lpBuf), nCount);
    m_nPosition = nEnd;
    if (m_nPosition > m_nFileSize) m_nFileSize = m_nPosition;
}

void CMemFile::Flush() {}

// An attached buffer is let go without being freed. The object is empty afterwards.
void CMemFile::Close()
{
    if (m_lpBuffer != nullptr && m_bAutoDelete) Free(m_lpBuffer);
    m_lpBuffer = nullptr;
    m_nBufferSize = 0;
    m_nFileSize = 0;
    m_nPosition = 0;
    m_bAutoDelete = TRUE;
}

void CMemFile::Abort() { Close(); }

CFile *CMemFile::Duplicate() const { AfxThrowNotSupportedException(); }
void CMemFile::LockRange(ULONGLONG, ULONGLONG) { AfxThrowNotSupportedException(); }
void CMemFile::UnlockRange(ULONGLONG, ULONGLONG) { AfxThrowNotSupportedException(); }

// Gives direct access to the block. bufferRead advances the position at once, and at length 10 a
// request for 16 bytes from position 0 returns 10. bufferWrite makes room but leaves the position;
// the caller then reports the bytes it wrote through bufferCommit, which advances the position and
// the length.
UINT CMemFile::GetBufferPtr(UINT nCommand, UINT nCount, void **ppBufStart, void **ppBufMax)
{
    if (nCommand == bufferCheck) return bufferDirect;
    if (nCommand == bufferCommit) {
        // Bytes written straight into the buffer become part of the file.
        m_nPosition += nCount;
        if (m_nPosition > m_nFileSize) m_nFileSize = m_nPosition;
        return 0;
    }
    if (nCommand == bufferWrite && m_nPosition + nCount > m_nBufferSize) GrowFile(m_nPosition + nCount);
    // Writing may use the whole capacity, reading only the bytes that belong to the file.
    SIZE_T nLimit = nCommand == bufferWrite ? m_nBufferSize : m_nFileSize;
    if (m_nPosition > nLimit) m_nPosition = nLimit;
    UINT nAvailable = static_cast<UINT>(std::min<SIZE_T>(nCount, nLimit - m_nPosition));
    if (ppBufStart) *ppBufStart = m_lpBuffer + m_nPosition;
    if (ppBufMax) *ppBufMax = m_lpBuffer + m_nPosition + nAvailable;
    if (nCommand == bufferRead) m_nPosition += nAvailable;
    return nAvailable;
}
