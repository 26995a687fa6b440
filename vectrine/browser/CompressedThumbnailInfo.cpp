/*
 * Holds a thumbnail in two forms: the deflated bytes that are stored, and the picture object built
 * from them. SetPicture and Serialize fill the bytes, sizes and kind first and then call
 * Decompress, which works from those members alone. Both begin loading with Clear, so a failure
 * leaves an empty record and nothing of the earlier picture.
 */
#include "browser/CompressedThumbnailInfo.h"

#include "model/pictures/DIBitmap.h"
#include "model/pictures/Metafile.h"

#include <Common/Compressor.h>
#include <Common/FF.h>

#include <cstdlib>
#include <cstring>
#include <memory>

IMPLEMENT_SERIAL(CCompressedThumbnailInfo, CObject, VERSIONABLE_SCHEMA | 10)

namespace {

// The newest schema accepted on loading, 10 being the oldest. A loaded record keeps the number it
// came with and is stored under it again.
constexpr int kSchema = 11;

struct CCompressorGone
{
    void operator()(QCCompressor* p) const { QCCompressor::Destroy(p); }
};

// The compressed data is allocated with malloc when read from an archive, so free has to release
// it, not delete.
struct CFreed
{
    void operator()(BYTE* p) const { std::free(p); }
};

} // namespace

CCompressedThumbnailInfo::~CCompressedThumbnailInfo() { Clear(); }

void CCompressedThumbnailInfo::Clear()
{
    std::free(m_pData);
    m_pData = nullptr;
    delete m_pPicture;
    m_pPicture = nullptr;
    m_compressedSize = 0;
    m_uncompressedSize = 0;
    m_schema = kSchema;
    m_kind = KindNone;
}

bool CCompressedThumbnailInfo::SetPicture(int kind, const BYTE* pBytes, DWORD size)
{
    Clear();
    // The same bound applies on loading. With 64 << 20, a picture of 67,108,864 bytes passes and
    // one byte more is refused.
    if (pBytes == nullptr || size == 0 || size > kMaxUncompressed)
        return false;
    std::unique_ptr<QCCompressor, CCompressorGone> compressor(QCCompressor::Create(QCCompressor::MethodDeflate, 2));
    size_t compressed = 0;
    m_pData = compressor ? compressor->Compress(pBytes, size, compressed) : nullptr;
    if (m_pData == nullptr)
        return false;
    m_compressedSize = static_cast<DWORD>(compressed);
    m_uncompressedSize = size;
    m_kind = kind;
    // The result is not passed on: true means that the bytes were compressed, and GetPicture can
    // still be null.
    Decompress();
    return true;
}

void CCompressedThumbnailInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        QCFF::SerializeSchema(ar, m_schema);
        QCFF::SerializeAsDWord(ar, m_compressedSize);
        QCFF::SerializeAsDWord(ar, m_uncompressedSize);
        QCFF::SerializeAsDWord(ar, m_kind);
        if (m_pData != nullptr && m_compressedSize > 0)
            ar.Write(m_pData, m_compressedSize);
        return;
    }
    Clear();
    int schema = 0;
    QCFF::SerializeSchema(ar, schema);
    if (schema < 10 || schema > kSchema)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    // The header goes into locals and the members are set after the last read, so an exception
    // before that leaves the object cleared.
    DWORD compressed = 0, uncompressed = 0;
    int kind = KindNone;
    QCFF::SerializeAsDWord(ar, compressed);
    QCFF::SerializeAsDWord(ar, uncompressed);
    QCFF::SerializeAsDWord(ar, kind);
    // Outside bytes: the data must lie in what is left, and its picture
    // within the bound, before anything is allocated for either.
    if (compressed > ar.GetAvailableBound() || uncompressed > kMaxUncompressed)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    // Owns the buffer while Read may throw; release() later hands it to m_pData.
    std::unique_ptr<BYTE, CFreed> data;
    if (compressed > 0) {
        data.reset(static_cast<BYTE*>(std::malloc(compressed)));
        if (!data)
            AfxThrowMemoryException();
        if (ar.Read(data.get(), compressed) != compressed)
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    }
    m_schema = schema;
    m_compressedSize = compressed;
    m_uncompressedSize = uncompressed;
    m_kind = kind;
    m_pData = data.release();
    // Damaged data, or data that expands to more or less than it says, is
    // refused; data that expands but makes no picture leaves none.
    if (!Decompress()) {
        Clear();
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    }
}

bool CCompressedThumbnailInfo::Decompress()
{
    delete m_pPicture;
    m_pPicture = nullptr;
    // Having nothing to expand counts as success, so an empty record or one of another kind loads
    // without a picture.
    if (m_pData == nullptr || m_compressedSize == 0 || (m_kind != KindMetafile && m_kind != KindDib))
        return true;
    std::unique_ptr<QCCompressor, CCompressorGone> compressor(QCCompressor::Create(QCCompressor::MethodDeflate, 2));
    // The expanded copy lasts for this call; the compressed bytes remain for storing.
    const std::unique_ptr<BYTE, CFreed> expanded(
        compressor ? compressor->Expand(m_pData, m_compressedSize, m_uncompressedSize) : nullptr);
    if (!expanded)
        return false;
    // The picture takes the bytes only when they are whole: a packed DIB's
    // header, palette and bits inside them, or metafile bits that make one.
    if (m_kind == KindDib) {
        auto pDib = std::make_unique<CDIBitmap>();
        if (pDib->LoadFromPacked(expanded.get(), m_uncompressedSize))
            m_pPicture = pDib.release();
    } else {
        auto pMetafile = std::make_unique<CMetafile>();
        if (pMetafile->LoadFromBits(m_uncompressedSize, expanded.get()))
            m_pPicture = pMetafile.release();
    }
    return true;
}
