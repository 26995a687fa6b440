#include "contexts/SettledPixels.h"

#include "bitmaps/Composite.h"

#include <algorithm>

#include <emmintrin.h>

namespace QuarnGDI::Detail {

namespace {

// Room of each list kept from one pass for the next.
constexpr std::size_t kRoomKept = std::size_t(16) << 20;

}  // namespace

void CSettledPixels::Reset(const CRect &area)
{
    // The next pass (the next tile) keeps about as much again: the room is
    // kept for it, so that it neither grows the lists anew nor meets fresh
    // pages, unless it is more than a large pass takes.
    const auto clear = [](auto &list) {
        if (list.capacity() * sizeof(list[0]) > kRoomKept)
            std::remove_reference_t<decltype(list)>().swap(list);
        else
            list.clear();
    };
    clear(m_kept);
    clear(m_bytes);
    clear(m_records);
    m_objectFirst = m_objectBytes = 0;
    m_touches = m_live = false;
    m_area = area;
    m_area.NormalizeRect();
    if (m_area.IsRectEmpty()) {
        m_area.SetRectEmpty();
        m_words = 0;
        m_bits.clear();
        return;
    }
    m_words = (m_area.Width() + 63) / 64;
    m_bits.assign(std::size_t(m_words) * std::size_t(m_area.Height()), 0);
}

bool CSettledPixels::AllSettled(const CRect &rect) const
{
    CRect meet;
    if (!meet.IntersectRect(&rect, &m_area)) return true;
    const int x0 = meet.left - m_area.left, x1 = meet.right - m_area.left - 1;  // the last one included
    const int w0 = x0 >> 6, w1 = x1 >> 6;
    const std::uint64_t head = ~std::uint64_t(0) << (x0 & 63), tail = ~std::uint64_t(0) >> (63 - (x1 & 63));
    for (int y = meet.top; y < meet.bottom; ++y) {
        const std::uint64_t *row = Row(y);
        if (w0 == w1) {
            if ((row[w0] & head & tail) != (head & tail)) return false;
            continue;
        }
        if ((row[w0] & head) != head || (row[w1] & tail) != tail) return false;
        for (int w = w0 + 1; w < w1; ++w)
            if (row[w] != ~std::uint64_t(0)) return false;
    }
    return true;
}

void CSettledPixels::BeginObject()
{
    m_objectFirst = m_kept.size();
    m_objectBytes = m_bytes.size();
    m_touches = m_live = false;
}

bool CSettledPixels::RowTouches(const BYTE *cov, int y, int left, int n) const
{
    const std::uint64_t *row = Row(y);
    const int start = left - m_area.left;
    const __m128i none = _mm_setzero_si128();
    int i = 0;
    // Sixteen coverage bytes at a time against the settled bits there.
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(cov + i));
        const unsigned inked = ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, none))) & 0xFFFFu;
        if (inked == 0) continue;
        const int at = start + i, word = at >> 6, shift = at & 63;
        std::uint64_t settled = row[word] >> shift;
        if (shift > 48) settled |= row[word + 1] << (64 - shift);
        if (inked & ~unsigned(settled)) return true;
    }
    for (; i < n; ++i) {
        const int at = start + i;
        if (cov[i] != 0 && !(row[at >> 6] & (std::uint64_t(1) << (at & 63)))) return true;
    }
    return false;
}

void CSettledPixels::Settle(const BYTE *first, std::ptrdiff_t stride, const CRect &area)
{
    CRect meet;
    if (!meet.IntersectRect(&area, &m_area)) return;
    const int n = meet.Width(), start = meet.left - m_area.left;
    const __m128i full = _mm_set1_epi8(char(0xFF));
    for (int y = meet.top; y < meet.bottom; ++y) {
        const BYTE *cov = first + (y - area.top) * stride + (meet.left - area.left);
        std::uint64_t *row = Row(y);
        int i = 0;
        // Sixteen full coverage bytes become sixteen bits, across a word's
        // edge where they fall on one.
        for (; i + 16 <= n; i += 16) {
            const unsigned whole = unsigned(
                _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(cov + i)), full)));
            if (whole == 0) continue;
            const int at = start + i, word = at >> 6, shift = at & 63;
            row[word] |= std::uint64_t(whole) << shift;
            if (shift > 48) row[word + 1] |= std::uint64_t(whole) >> (64 - shift);
        }
        for (; i < n; ++i)
            if (cov[i] == 0xFF) {
                const int at = start + i;
                row[at >> 6] |= std::uint64_t(1) << (at & 63);
            }
    }
}

void CSettledPixels::Keep(const BYTE *first, std::ptrdiff_t stride, const CRect &area, DWORD pixel, bool lasting)
{
    m_touches = true;
    CKept kept { reinterpret_cast<std::uintptr_t>(first), area, std::int32_t(stride), pixel };
    if (!lasting) {
        // Copied, rows packed.
        const std::size_t w = std::size_t(area.Width());
        kept.at = m_bytes.size();
        kept.stride = -std::int32_t(w);
        for (int y = area.top; y < area.bottom; ++y, first += stride) m_bytes.insert(m_bytes.end(), first, first + w);
    }
    m_kept.push_back(kept);
}

void CSettledPixels::AddCoverage(const BYTE *first, std::ptrdiff_t stride, const CRect &area, DWORD pixel, bool lasting)
{
    if (area.IsRectEmpty()) return;
    CRect meet;
    // Pixels outside the settled area cannot be told: taken as showing.
    if (!meet.IntersectRect(&area, &m_area) || meet != area) {
        Keep(first, stride, area, pixel, lasting);
        return;
    }
    // The rows from the first to the last that reach a pixel not settled are
    // kept; the others change nothing that shows and settle nothing new.
    int top = area.bottom, bottom = area.top;
    for (int y = area.top; y < area.bottom; ++y)
        if (RowTouches(first + (y - area.top) * stride, y, area.left, area.Width())) {
            top = std::min(top, y);
            bottom = y + 1;
        }
    if (top < bottom) Keep(first + (top - area.top) * stride, stride, CRect(area.left, top, area.right, bottom), pixel, lasting);
}

void CSettledPixels::AddPiece(const CCoveragePiece &piece, const CRect &meet, DWORD pixel)
{
    const BYTE *first = piece.bytes + std::ptrdiff_t(meet.top - piece.rect.top) * piece.stride + (meet.left - piece.rect.left);
    CRect inside;
    if (!piece.bits || !inside.IntersectRect(&meet, &m_area) || inside != meet) {
        AddCoverage(first, piece.stride, meet, pixel, true);
        return;
    }
    // The piece's columns within meet, a mask a word.
    const int from = meet.left - piece.rect.left, to = meet.right - piece.rect.left;
    std::uint64_t within[4];
    const int words = std::min(piece.words, 4);
    if (piece.words > 4) {
        AddCoverage(first, piece.stride, meet, pixel, true);
        return;
    }
    for (int w = 0; w < words; ++w) {
        const int lo = std::max(from - 64 * w, 0), hi = std::min(to - 64 * w, 64);
        within[w] = lo >= hi ? 0 : (hi - lo == 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << (hi - lo)) - 1) << lo);
    }
    // The piece's word w lies over the area's bits from column x + 64 w: the
    // same words and shift for every row (words beyond the area count as
    // settled).
    const int x = piece.rect.left - m_area.left;
    const int base = x >> 6, shift = x & 63;
    const auto settledAt = [&](const std::uint64_t *row, int w) {
        const int i = base + w;
        const std::uint64_t lo = unsigned(i) < unsigned(m_words) ? row[i] : ~std::uint64_t(0);
        if (shift == 0) return lo;
        const std::uint64_t hi = unsigned(i + 1) < unsigned(m_words) ? row[i + 1] : ~std::uint64_t(0);
        return (lo >> shift) | (hi << (64 - shift));
    };
    const auto shows = [&](int y) {
        const std::uint64_t *inked = piece.bits + std::size_t(y - piece.rect.top) * std::size_t(piece.words);
        const std::uint64_t *row = Row(y);
        for (int w = 0; w < words; ++w)
            if (const std::uint64_t b = inked[w] & within[w]; b && (b & ~settledAt(row, w))) return true;
        return false;
    };
    // Only the first and the last rows that show are wanted: looked for from
    // each end.
    int top = meet.top;
    while (top < meet.bottom && !shows(top)) ++top;
    int bottom = meet.bottom;
    while (bottom - 1 > top && !shows(bottom - 1)) --bottom;
    if (top < bottom)
        Keep(first + std::ptrdiff_t(top - meet.top) * piece.stride, piece.stride, CRect(meet.left, top, meet.right, bottom),
             pixel, true);
}

void CSettledPixels::AddDrawn(const BYTE *first, std::ptrdiff_t stride, const CRect &area)
{
    // Kept only to be settled when the object is done.
    AddCoverage(first, stride, area, 0, false);
    m_live = true;
}

void CSettledPixels::AddOther(const CRect &rect)
{
    m_live = true;
    if (!m_touches && !AllSettled(rect)) m_touches = true;
}

int CSettledPixels::EndObject()
{
    // What the object covers wholly settles only now: its own coverage was
    // told against what lies in front of it alone.
    for (std::size_t k = m_objectFirst; k < m_kept.size(); ++k) {
        const CKept &kept = m_kept[k];
        Settle(FirstOf(kept), StrideOf(kept), kept.area);
    }
    if (!m_touches || m_live) {
        m_kept.resize(m_objectFirst);
        m_bytes.resize(m_objectBytes);
        return m_touches ? Live : Hidden;
    }
    m_records.emplace_back(std::uint32_t(m_objectFirst), std::uint32_t(m_kept.size() - m_objectFirst));
    return int(m_records.size() - 1);
}

void CSettledPixels::Draw(int record, const CCanvas &canvas, bool wide) const
{
    if (record < 0 || std::size_t(record) >= m_records.size()) return;
    const auto [first, count] = m_records[std::size_t(record)];
    CCanvas c = canvas;
    for (std::size_t k = first; k < std::size_t(first) + count; ++k) {
        const CKept &kept = m_kept[k];
        c.clip = kept.area;
        BlendOpaqueCoverage(c, FirstOf(kept), StrideOf(kept), kept.area, kept.pixel, wide);
    }
}

}  // namespace QuarnGDI::Detail
