// A thumbnail picture kept compressed in an archive: a packed DIB (kind 8)
// or metafile bits (kind 3), deflated. Read back it expands at once and holds
// the picture ready to draw; it keeps the compressed bytes, so that storing
// writes back exactly what was read. Archives come from outside: every size
// is checked before anything is allocated, and the expansion must give
// exactly the stated size (damaged data raises the archive exception); bytes
// that expand but are no whole picture leave the record without one.
#pragma once

#include <afx.h>

class CGdiFile;

class CCompressedThumbnailInfo : public CObject
{
    DECLARE_SERIAL(CCompressedThumbnailInfo)
public:
    enum Kind { KindNone = -1, KindMetafile = 3, KindDib = 8 };
    // The most an expanded picture may hold.
    static constexpr DWORD kMaxUncompressed = 64u << 20;

    CCompressedThumbnailInfo() = default;
    ~CCompressedThumbnailInfo() override;
    CCompressedThumbnailInfo(const CCompressedThumbnailInfo&) = delete;
    CCompressedThumbnailInfo& operator=(const CCompressedThumbnailInfo&) = delete;

    // Compresses a picture's bytes of a kind (for records made here).
    bool SetPicture(int kind, const BYTE* pBytes, DWORD size);
    void Clear();

    int GetKind() const { return m_kind; }
    DWORD GetCompressedSize() const { return m_compressedSize; }
    DWORD GetUncompressedSize() const { return m_uncompressedSize; }
    // Null when the data gave no picture.
    const CGdiFile* GetPicture() const { return m_pPicture; }

    void Serialize(CArchive& ar) override;

private:
    // False when the data does not expand to exactly the stated size.
    bool Decompress();

    int m_schema { 11 };
    BYTE* m_pData { nullptr };  // malloc'd
    CGdiFile* m_pPicture { nullptr };
    DWORD m_compressedSize { 0 };
    DWORD m_uncompressedSize { 0 };
    int m_kind { KindNone };
};
