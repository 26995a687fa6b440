/*
 * Packs a byte stream into blocks on the way out and unpacks them on the way in, with one buffer
 * holding the current block's plain bytes. Write fills the buffer and WriteBlock empties it behind
 * a header; Read and Seek refill it through ReadHeader and ReadBlock. The layout is settled once
 * from the start of the wrapped file, and for block streams the first read, seek or write fixes
 * the direction if Open has not. The last bytes written stay in the buffer until Flush or Close.
 */
#include "model/file/CompressionFile.h"

#include "model/file/ByteOrder.h"
#include "model/file/Compressor.h"

#include <boost/numeric/conversion/cast.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(CCompressionFile, CFile)

namespace {

// Fifteen characters and the closing null fill exactly the 16 bytes at offset 4 of a header.
const char kIdentifier[16] = "CompressionFile";

using ByteOrder::GetDword;
using ByteOrder::GetWord;
using ByteOrder::PutDword;
using ByteOrder::PutWord;

// The kind of compressor CreateCompressor makes for a file's settings.
int CompressorKindFor(int nKind, int nLevel)
{
    // Mirrors CreateCompressor, where kinds 2 and 3 both give a compressor of kind 3; comparing
    // with the stored kind itself would rebuild the compressor for each block of kind 2.
    return nKind == 1 || nLevel == 1 ? 1 : 3;
}

} // namespace

CCompressionFile::CCompressionFile(CFile* pFile, bool bOwnsFile, int nBlockSize)
    : m_pFile(pFile), m_bOwnsFile(bOwnsFile), m_nBlockSize(nBlockSize > 0 ? nBlockSize : 0x80000)
{
    // Open, Close and Abort copy the handle again, so that m_hFile keeps showing whether the
    // wrapped file is open.
    m_hFile = m_pFile->m_hFile;
}

CCompressionFile::~CCompressionFile()
{
    // The buffer is tested as well as the handle because a wrapped stream may have no system
    // handle while data still waits here.
    if (m_nLayout == kBlocks && (m_pBuffer != nullptr || m_hFile != hFileNull)) {
        try {
            Close();
        } catch (CException* e) {
            // Nothing can report it from here; the archive above has already
            // been told of any write that failed.
            e->Delete();
        }
    }
    FreeBuffer();
    delete m_pCompressor;
    // Goes last, since Close above still writes through the wrapped file.
    if (m_bOwnsFile)
        delete m_pFile;
}

void CCompressionFile::SettleLayout() const
{
    if (m_nLayout != kUndecided)
        return;
    // A new, empty stream has no header to find, so it is taken as blocks; otherwise nothing could
    // ever be written compressed.
    if (m_pFile->GetLength() == 0) {
        m_nLayout = kBlocks;
        return;
    }
    // The position is put back after the test, so that settling the layout from a const query does
    // not disturb the caller.
    const ULONGLONG nWas = m_pFile->GetPosition();
    m_pFile->SeekToBegin();
    Header header;
    const bool bBlocks = ReadHeader(header);
    m_pFile->Seek(static_cast<LONGLONG>(nWas), CFile::begin);
    m_nLayout = bBlocks ? kBlocks : kRaw;
}

bool CCompressionFile::IsRaw() const
{
    SettleLayout();
    return m_nLayout == kRaw;
}

bool CCompressionFile::IsBlockLayout() const
{
    return !IsRaw();
}

ULONGLONG CCompressionFile::RemainingInWrapped() const
{
    const ULONGLONG nLength = m_pFile->GetLength();
    const ULONGLONG nPos = m_pFile->GetPosition();
    // A position past the end gives 0 instead of wrapping round to a huge unsigned count.
    return nLength > nPos ? nLength - nPos : 0;
}

// On success the wrapped file stands at the packed bytes. On failure, which includes the plain end
// of the stream, it stands wherever reading stopped, so callers seek back, stop or throw.
bool CCompressionFile::ReadHeader(Header& rHeader) const
{
    BYTE bytes[kHeaderSize];
    if (m_pFile->Read(bytes, kHeaderSize) != kHeaderSize)
        return false;
    const int nSize = GetWord(bytes);
    // Headers are never shorter than their own fixed fields.
    if (nSize < kHeaderSize || (GetWord(bytes + 2) & 0x8000) == 0 || memcmp(bytes + 4, kIdentifier, sizeof kIdentifier) != 0)
        return false;
    rHeader.nPacked = GetDword(bytes + 20);
    rHeader.nUnpacked = GetDword(bytes + 24);
    rHeader.nKind = GetWord(bytes + 28);
    rHeader.nLevel = GetWord(bytes + 30);
    if (nSize > kHeaderSize) {
        if (RemainingInWrapped() < static_cast<ULONGLONG>(nSize - kHeaderSize))
            return false;
        // Steps over the extra bytes of a longer header: a size of 40 skips 8.
        m_pFile->Seek(nSize - kHeaderSize, CFile::current);
    }
    return true;
}

bool CCompressionFile::GrowBuffer(ULONGLONG nNeeded)
{
    if (nNeeded <= static_cast<ULONGLONG>(m_nCapacity))
        return true;
    // Capacity grows in whole block sizes: with 0x80000, a need of 0x80001 bytes gives 0x100000.
    // More than INT_MAX is refused because the buffer fields are ints.
    ULONGLONG nCapacity = m_nCapacity;
    while (nCapacity < nNeeded)
        nCapacity += static_cast<ULONGLONG>(m_nBlockSize);
    if (nCapacity > static_cast<ULONGLONG>(INT_MAX))
        return false;
    // The result goes into a local first, because a failed realloc leaves the old buffer alive and
    // still owned by m_pBuffer.
    auto* pBuffer = static_cast<BYTE*>(realloc(m_pBuffer, static_cast<size_t>(nCapacity)));
    if (pBuffer == nullptr)
        AfxThrowMemoryException();
    m_pBuffer = pBuffer;
    m_nCapacity = static_cast<int>(nCapacity);
    return true;
}

void CCompressionFile::FreeBuffer()
{
    free(m_pBuffer);
    m_pBuffer = nullptr;
    m_nCapacity = m_nPos = m_nDataLength = 0;
}

bool CCompressionFile::ReadBlock(const Header& rHeader)
{
    // One compressor serves successive blocks of the same kind. Its level is not refreshed here,
    // as unpacking does not use it.
    if (m_pCompressor == nullptr || m_pCompressor->GetKind() != CompressorKindFor(rHeader.nKind, rHeader.nLevel)) {
        delete m_pCompressor;
        // The kind is checked first because CreateCompressor gives a stored-block compressor for
        // whatever kind comes with level 1.
        m_pCompressor = rHeader.nKind >= 1 && rHeader.nKind <= 3 ? CreateCompressor(rHeader.nKind, rHeader.nLevel) : nullptr;
        if (m_pCompressor == nullptr)
            return false;
    }
    // Bound everything by what the stream holds before allocating: the packed
    // bytes must be there, and they must be able to expand to the size claimed.
    if (rHeader.nPacked == 0 || rHeader.nPacked > RemainingInWrapped() || rHeader.nUnpacked > static_cast<UINT>(INT_MAX)
        || !m_pCompressor->CanExpand(rHeader.nPacked, rHeader.nUnpacked))
        return false;
    // The buffer holds the packed bytes first and the plain ones after, so it must fit the larger;
    // small or random data can grow when packed.
    if (!GrowBuffer(std::max(rHeader.nPacked, rHeader.nUnpacked)))
        return false;
    if (m_pFile->Read(m_pBuffer, rHeader.nPacked) != rHeader.nPacked)
        return false;
    BYTE* pUnpacked = m_pCompressor->Decompress(m_pBuffer, static_cast<int>(rHeader.nPacked), static_cast<int>(rHeader.nUnpacked));
    if (pUnpacked == nullptr)
        return false;
    memcpy(m_pBuffer, pUnpacked, rHeader.nUnpacked);
    free(pUnpacked);
    // m_nBlockStart is left alone: Read and Seek set it before they call here.
    m_nPos = 0;
    m_nDataLength = static_cast<int>(rHeader.nUnpacked);
    return true;
}

// Packs the whole buffer as one block and empties it. False means that the buffer was empty or
// could not be packed, and nothing was written.
bool CCompressionFile::WriteBlock()
{
    if (m_nDataLength == 0)
        return false;
    if (m_pCompressor == nullptr || m_pCompressor->GetKind() != CompressorKindFor(m_nKind, m_nLevel)) {
        delete m_pCompressor;
        m_pCompressor = CreateCompressor(m_nKind, m_nLevel);
        if (m_pCompressor == nullptr)
            return false;
    } else {
        // Two zlib levels share one kind, so a level changed between blocks would not show in the
        // test above.
        m_pCompressor->SetLevel(m_nLevel);
    }
    // Goes in as the plain length and comes back as the packed one.
    int nPacked = m_nDataLength;
    BYTE* pPacked = m_pCompressor->Compress(m_pBuffer, nPacked);
    if (pPacked == nullptr)
        return false;
    BYTE header[kHeaderSize] = {};
    PutWord(header, kHeaderSize);
    // ReadHeader refuses a header without this bit.
    PutWord(header + 2, 0x8000);
    memcpy(header + 4, kIdentifier, sizeof kIdentifier);
    PutDword(header + 20, static_cast<UINT>(nPacked));
    PutDword(header + 24, static_cast<UINT>(m_nDataLength));
    PutWord(header + 28, static_cast<WORD>(m_nKind));
    PutWord(header + 30, static_cast<WORD>(m_nLevel));
    try {
        m_pFile->Write(header, kHeaderSize);
        m_pFile->Write(pPacked, static_cast<UINT>(nPacked));
    } catch (...) {
        // The packed copy belongs to this method, so it is freed before the exception travels on.
        free(pPacked);
        throw;
    }
    free(pPacked);
    // Counts plain bytes, not packed ones, so that GetPosition runs on unbroken once m_nPos
    // returns to 0.
    m_nBlockStart += static_cast<ULONGLONG>(m_nDataLength);
    m_nDataLength = m_nPos = 0;
    return true;
}

ULONGLONG CCompressionFile::GetPosition() const
{
    if (IsRaw())
        return m_pFile->GetPosition();
    return m_nBlockStart + static_cast<ULONGLONG>(m_nPos);
}

CString CCompressionFile::GetFileName() const { return m_pFile->GetFileName(); }
#pragma push_macro("GetFileTitle")
#undef GetFileTitle
CString CCompressionFile::GetFileTitle() const { return m_pFile->GetFileTitle(); }
#pragma pop_macro("GetFileTitle")
CString CCompressionFile::GetFilePath() const { return m_pFile->GetFilePath(); }
void CCompressionFile::SetFilePath(LPCTSTR lpszNewName) { m_pFile->SetFilePath(lpszNewName); }

BOOL CCompressionFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    const BOOL bOpened = m_pFile->Open(lpszFileName, nOpenFlags, pError);
    m_bTotalKnown = false;
    m_nMode = (nOpenFlags & CFile::modeWrite) != 0 ? kWriting : kReading;
    m_hFile = m_pFile->m_hFile;
    return bOpened;
}

CFile* CCompressionFile::Duplicate() const
{
    if (IsRaw())
        return m_pFile->Duplicate();
    AfxThrowNotSupportedException();
}

void CCompressionFile::SetLength(ULONGLONG dwNewLen)
{
    if (!IsRaw())
        AfxThrowNotSupportedException();
    m_pFile->SetLength(dwNewLen);
}

void CCompressionFile::LockRange(ULONGLONG dwPos, ULONGLONG dwCount)
{
    if (!IsRaw())
        AfxThrowNotSupportedException();
    m_pFile->LockRange(dwPos, dwCount);
}

void CCompressionFile::UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount)
{
    if (!IsRaw())
        AfxThrowNotSupportedException();
    m_pFile->UnlockRange(dwPos, dwCount);
}

ULONGLONG CCompressionFile::GetLength() const
{
    if (IsRaw())
        return m_pFile->GetLength();
    // A stream being read does not change: its blocks are counted once, not
    // on every question (archives ask before each bounded allocation).
    if (m_nMode == kWriting || m_bTotalKnown)
        return m_nTotal;
    // Adds up the sizes the headers claim without unpacking: blocks of 524288 and 1000 bytes give
    // 525288.
    const ULONGLONG nWas = m_pFile->GetPosition();
    m_pFile->SeekToBegin();
    ULONGLONG nTotal = 0;
    Header header;
    while (ReadHeader(header)) {
        nTotal += header.nUnpacked;
        if (RemainingInWrapped() < header.nPacked)
            break;
        m_pFile->Seek(header.nPacked, CFile::current);
    }
    m_pFile->Seek(static_cast<LONGLONG>(nWas), CFile::begin);
    m_nTotal = nTotal;
    // Kept only once reading has begun, because an undecided stream may still be written.
    m_bTotalKnown = m_nMode == kReading;
    return nTotal;
}

UINT CCompressionFile::Read(void* lpBuf, UINT nCount)
{
    if (IsRaw())
        return m_pFile->Read(lpBuf, nCount);
    if (m_nMode == kUndecided)
        m_nMode = kReading;
    if (m_nMode != kReading)
        AfxThrowNotSupportedException();
    auto* pOut = static_cast<BYTE*>(lpBuf);
    UINT nCopied = 0;
    while (nCopied < nCount) {
        if (m_nPos >= m_nDataLength) {
            if (m_bStopped)
                break;
            // Moved before the next block is loaded, so that a failed load leaves the position at
            // the end of the data already given out.
            m_nBlockStart += static_cast<ULONGLONG>(m_nDataLength);
            m_nPos = m_nDataLength = 0;
            Header header;
            if (!ReadHeader(header) || !ReadBlock(header)) {
                // The wrapped file may now stand in the middle of a block, where another attempt
                // would take data for a header.
                m_bStopped = true;
                break;
            }
        }
        // Never 0, since ReadBlock refuses empty blocks, so the loop always advances. With 100
        // bytes left and 250 wanted, it copies 100 and loads the next block for the rest.
        const UINT nChunk = std::min<UINT>(nCount - nCopied, static_cast<UINT>(m_nDataLength - m_nPos));
        memcpy(pOut + nCopied, m_pBuffer + m_nPos, nChunk);
        m_nPos += static_cast<int>(nChunk);
        nCopied += nChunk;
    }
    return nCopied;
}

void CCompressionFile::Write(const void* lpBuf, UINT nCount)
{
    m_bTotalKnown = false;
    if (IsRaw()) {
        m_pFile->Write(lpBuf, nCount);
        return;
    }
    if (m_nMode == kUndecided)
        m_nMode = kWriting;
    if (m_nMode != kWriting)
        AfxThrowNotSupportedException();
    // The capacity set here is the size at which blocks are cut.
    if (m_pBuffer == nullptr)
        GrowBuffer(static_cast<ULONGLONG>(m_nBlockSize));
    const auto* pIn = static_cast<const BYTE*>(lpBuf);
    UINT nLeft = nCount;
    while (nLeft > 0) {
        // A full buffer is packed only when more bytes arrive: writing exactly 0x80000 bytes at
        // that block size leaves them here until Flush.
        if (m_nPos >= m_nCapacity && !WriteBlock())
            AfxThrowFileException(CFileException::genericException, -1, GetFilePath());
        const UINT nChunk = std::min<UINT>(nLeft, static_cast<UINT>(m_nCapacity - m_nPos));
        memcpy(m_pBuffer + m_nPos, pIn, nChunk);
        m_nPos += static_cast<int>(nChunk);
        m_nDataLength = m_nPos;
        pIn += nChunk;
        nLeft -= nChunk;
    }
    m_nTotal += nCount;
}

ULONGLONG CCompressionFile::Seek(LONGLONG lOff, UINT nFrom)
{
    if (IsRaw())
        return m_pFile->Seek(lOff, nFrom);
    if (nFrom != CFile::begin && nFrom != CFile::current)
        AfxThrowFileException(CFileException::badSeek, -1, GetFilePath());
    // Offsets count plain bytes, as GetPosition does.
    const LONGLONG nBase = nFrom == CFile::begin ? 0 : static_cast<LONGLONG>(GetPosition());
    const LONGLONG nTarget = nBase + lOff;
    if (nTarget < 0)
        AfxThrowFileException(CFileException::badSeek, -1, GetFilePath());
    const auto nAt = static_cast<ULONGLONG>(nTarget);
    if (m_nMode == kWriting) {
        // A stream is written from its start to its end only.
        if (nAt != GetPosition())
            AfxThrowFileException(CFileException::badSeek, -1, GetFilePath());
        return nAt;
    }
    // Even a seek to 0 fixes an undecided stream as reading, and Write throws from then on.
    if (m_nMode == kUndecided)
        m_nMode = kReading;
    // The end of the loaded block counts as inside it; the next Read then moves on to the
    // following block.
    if (nAt < m_nBlockStart || nAt > m_nBlockStart + static_cast<ULONGLONG>(m_nDataLength)) {
        m_pFile->SeekToBegin();
        Header header;
        if (!ReadHeader(header))
            AfxThrowFileException(CFileException::badSeek, -1, GetFilePath());
        ULONGLONG nStart = 0;
        // Blocks have no index, so the walk starts at the first header and unpacks only the
        // target. With blocks of 1000 and 500, offset 1200 skips the first and lands at 200 in the
        // second.
        while (nAt >= nStart + header.nUnpacked) {
            if (RemainingInWrapped() < header.nPacked)
                AfxThrowFileException(CFileException::badSeek, -1, GetFilePath());
            m_pFile->Seek(header.nPacked, CFile::current);
            nStart += header.nUnpacked;
            if (!ReadHeader(header))
                AfxThrowFileException(CFileException::badSeek, -1, GetFilePath());
        }
        m_nBlockStart = nStart;
        // Emptied before loading, so that a failure does not leave the old block's bytes counted
        // at the new start.
        m_nPos = m_nDataLength = 0;
        if (!ReadBlock(header))
            AfxThrowFileException(CFileException::badSeek, -1, GetFilePath());
    }
    m_nPos = boost::numeric_cast<int>(nAt - m_nBlockStart);
    m_bStopped = false;
    return nAt;
}

void CCompressionFile::Flush()
{
    // Each flush with data pending closes a block, however short, so frequent flushing costs
    // headers and packs less well.
    if (!IsRaw() && m_nMode == kWriting && m_nDataLength > 0 && !WriteBlock()) {
        // Only an empty block may go unwritten: losing data silently would
        // leave a short stream behind a successful save.
        AfxThrowFileException(CFileException::genericException, -1, GetFilePath());
    }
    m_pFile->Flush();
}

void CCompressionFile::Close()
{
    if (!IsRaw()) {
        if (m_nMode == kWriting) {
            try {
                Flush();
            } catch (...) {
                // The stream is left as it failed; no second attempt from the destructor.
                FreeBuffer();
                m_pFile->Abort();
                m_hFile = m_pFile->m_hFile;
                throw;
            }
        }
        // A null buffer also tells the destructor that no data is waiting.
        FreeBuffer();
        delete m_pCompressor;
        m_pCompressor = nullptr;
    }
    m_pFile->Close();
    m_hFile = m_pFile->m_hFile;
}

void CCompressionFile::Abort()
{
    m_pFile->Abort();
    m_hFile = m_pFile->m_hFile;
    // Tests the field instead of calling IsRaw, which could try to read the wrapped file just
    // aborted. Buffered data is dropped unwritten.
    if (m_nLayout != kRaw) {
        FreeBuffer();
        delete m_pCompressor;
        m_pCompressor = nullptr;
    }
}
