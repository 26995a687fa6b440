// The pixels of a drawing pass that nothing further back can change: each
// was covered wholly by an opaque colour of something drawn in front. A pass
// walks its objects from the front (see CRenderContextStack::BeginSettling):
// an object whose coverage falls only on settled pixels is hidden; one drawn
// only through opaque coverage masks keeps the masks that reach unsettled
// pixels, to be blended again from the back without drawing it anew; what
// an object covers wholly is settled once it is done. One bit a pixel, rows
// of 64-bit words.
#pragma once
#include <QuarnGDI/contexts/RenderContext.h>
#include <Kernel/LargeBlocks.h>
#include <atltypes.h>
#include <windef.h>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace QuarnGDI::Detail {

struct CCanvas;

class CSettledPixels {
public:
    // What EndObject found of an object (or a record number, from 0).
    enum { Hidden = -2, Live = -1 };

    // Nothing settled or kept over the area (device pixels).
    void Reset(const CRect &area);
    const CRect &GetArea() const { return m_area; }
    // Whether every pixel of the rectangle within the area is settled (true
    // when none of it lies within the area).
    bool AllSettled(const CRect &rect) const;

    // An object's drawing, from BeginObject to EndObject. Coverage is given
    // as its first byte (the pixel at area's top left) and its stride over
    // area; an opaque colour through it is kept when it reaches a pixel not
    // settled (kept bytes are copied unless lasting says they outlive the
    // pass), and what it covers wholly is settled when the object is done.
    void BeginObject();
    void AddCoverage(const BYTE *first, std::ptrdiff_t stride, const CRect &area, DWORD pixel, bool lasting);
    // A lasting piece with its rows as bits, drawn within meet (within its rect).
    void AddPiece(const CCoveragePiece &piece, const CRect &meet, DWORD pixel);
    // Coverage of a drawing that is drawn anew from the back (Live) unless
    // all it reaches is settled: settles what it covers wholly.
    void AddDrawn(const BYTE *first, std::ptrdiff_t stride, const CRect &area);
    // Drawing of another kind over the device rectangle: the object is drawn
    // anew from the back (Live) unless the rectangle is wholly settled.
    void AddOther(const CRect &rect);
    int EndObject();
    // Blends a record's coverage again, as it was given.
    void Draw(int record, const CCanvas &canvas, bool wide) const;

private:
    // A tile of a large drawing keeps a hundred thousand of these: small.
    struct CKept {
        std::uintptr_t at;    // the first byte's address, or its offset in m_bytes when copied
        CRect area;
        std::int32_t stride;  // negative when copied (rows of -stride bytes)
        DWORD pixel;
    };
    const BYTE *FirstOf(const CKept &kept) const
    {
        return kept.stride < 0 ? m_bytes.data() + kept.at : reinterpret_cast<const BYTE *>(kept.at);
    }
    static std::ptrdiff_t StrideOf(const CKept &kept) { return kept.stride < 0 ? -kept.stride : kept.stride; }

    // Whether a row of coverage (n pixels from left, within the area)
    // reaches a pixel not settled.
    bool RowTouches(const BYTE *cov, int y, int left, int n) const;
    void Keep(const BYTE *first, std::ptrdiff_t stride, const CRect &area, DWORD pixel, bool lasting);
    // Settles the pixels the coverage covers wholly.
    void Settle(const BYTE *first, std::ptrdiff_t stride, const CRect &area);

    std::uint64_t *Row(int y) { return m_bits.data() + std::size_t(y - m_area.top) * std::size_t(m_words); }
    const std::uint64_t *Row(int y) const
    {
        return m_bits.data() + std::size_t(y - m_area.top) * std::size_t(m_words);
    }

    CRect m_area;
    int m_words = 0;  // a row's words
    std::vector<std::uint64_t> m_bits;
    // The object being drawn: its coverage that reaches unsettled pixels
    // kept from m_objectFirst on (settled when it is done), whether it has
    // any and whether it draws otherwise too.
    // A pass keeps megabytes of them: on large pages once so large.
    LargeBlocks::BlockVector<CKept> m_kept;
    LargeBlocks::BlockVector<BYTE> m_bytes;
    std::size_t m_objectFirst = 0, m_objectBytes = 0;
    bool m_touches = false, m_live = false;
    // Each record's first kept coverage and its count.
    LargeBlocks::BlockVector<std::pair<std::uint32_t, std::uint32_t>> m_records;
};

}  // namespace QuarnGDI::Detail
