/*
 * Reads font metrics and glyph shapes from GDI and turns the shapes into paths of lines and cubic
 * curves. FindOrCreateSet looks a font up by its key and on a miss builds a CGlyphSetTt, whose
 * constructor reads the metrics; GetGlyph then makes a glyph on first request through CreateGlyph
 * and BuildOutline. A set's GDI work shares one counted memory context, so LockDC and UnlockDC
 * must come in pairs. Glyphs belong to their set and sets to the cache, so a caller that keeps a
 * set must hold a use on it, or a later Trim may delete it.
 */
#include "model/tables/oldstyles/GlyphCache.h"

#include <Common/AppRegistry.h>
#include <Common/Registry.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

constexpr int kDefaultCacheSize = 2;
// The numeric fields of a LOGFONTW, compared as bytes.
constexpr size_t kNumericKeyBytes = 28;
// The older library's collinearity tolerance (a cross product).
constexpr long long kCollinear = 2;

LONG FixedOf(const FIXED& f)
{
    return static_cast<LONG>((static_cast<long long>(f.value) << 16) | f.fract);
}

// 16.16 coordinates in 64 bits, because BuildOutline adds and doubles them: two coordinates of
// 20000 units sum to 2,621,440,000, more than a LONG holds.
struct CFixedPoint
{
    long long x, y;
};

CFixedPoint PointOf(const POINTFX& p)
{
    return { FixedOf(p.x), FixedOf(p.y) };
}

CPoint Rounded(const CFixedPoint& p)
{
    return CPoint(RoundFixed(static_cast<LONG>(p.x)), RoundFixed(static_cast<LONG>(p.y)));
}

long long Cross(const CPoint& o, const CPoint& a, const CPoint& b)
{
    return (static_cast<long long>(a.x) - o.x) * (static_cast<long long>(b.y) - o.y) -
           (static_cast<long long>(a.y) - o.y) * (static_cast<long long>(b.x) - o.x);
}

// A cubic piece, or a line when its controls lie on the chord.
void AddPiece(CCurve& path, const CPoint& from, const CPoint& c1, const CPoint& c2, const CPoint& to)
{
    // The cross product is twice a triangle's area, so the tolerance depends on the chord: a
    // control one unit off a chord of 2 gives 2 and a line, off a chord of 100 it gives 100 and a
    // curve.
    if (std::llabs(Cross(from, c1, to)) <= kCollinear && std::llabs(Cross(from, c2, to)) <= kCollinear)
        path.LineTo(to.x, to.y);
    else
        path.CurveTo(c1, c2, to, 0, 0);
}

} // namespace

int RoundFixed(LONG value)
{
    // Negatives are rounded through their positive value because a shift rounds down: -98304
    // (-1.5) becomes (98304 + 32768) >> 16 = 2, then -2.
    const long long v = value;
    return static_cast<int>(v >= 0 ? (v + 0x8000) >> 16 : -((-v + 0x8000) >> 16));
}

// --- CGlyphSet -----------------------------------------------------------------------------

CGlyphSet::CGlyphSet(const LOGFONTW& key) : m_key(key)
{
    m_key.lfFaceName[LF_FACESIZE - 1] = 0;
    m_hFont = ::CreateFontIndirectW(&m_key);
}

CGlyphSet::~CGlyphSet()
{
    // Locks still held are released first, since GDI does not delete a font that is selected into
    // a context.
    while (m_locks > 0)
        UnlockDC();
    if (m_hFont != nullptr)
        ::DeleteObject(m_hFont);
}

bool CGlyphSet::HasKey(const LOGFONTW& key) const
{
    // The name is compared apart from the numbers, and only up to its terminator, because the
    // characters after it may differ between equal keys.
    return std::memcmp(&m_key, &key, kNumericKeyBytes) == 0 &&
           std::wcsncmp(m_key.lfFaceName, key.lfFaceName, LF_FACESIZE) == 0;
}

CGlyph* CGlyphSet::GetGlyph(WORD code)
{
    for (const auto& glyph : m_glyphs)
        if (glyph->code == code)
            return glyph.get();
    CGlyph* pGlyph = CreateGlyph(code);
    // A failed creation is not stored, so the next request tries again. The vector holds pointers,
    // so its growth does not move glyphs already handed out.
    if (pGlyph != nullptr)
        m_glyphs.emplace_back(pGlyph);
    return pGlyph;
}

HDC CGlyphSet::LockDC()
{
    // The lock counts even when no context could be made, so a null result needs its UnlockDC too.
    if (m_locks++ == 0) {
        m_hDC = ::CreateCompatibleDC(nullptr);
        if (m_hDC != nullptr && m_hFont != nullptr)
            m_hOldFont = ::SelectObject(m_hDC, m_hFont);
    }
    return m_hDC;
}

void CGlyphSet::UnlockDC()
{
    if (m_locks <= 0 || --m_locks > 0)
        return;
    if (m_hDC != nullptr) {
        ::SelectObject(m_hDC, m_hOldFont != nullptr ? m_hOldFont : ::GetStockObject(SYSTEM_FONT));
        ::DeleteDC(m_hDC);
    }
    m_hDC = nullptr;
    m_hOldFont = nullptr;
}

// --- CGlyphSetTt ---------------------------------------------------------------------------

CGlyphSetTt::CGlyphSetTt(const LOGFONTW& key) : CGlyphSet(key)
{
    HDC hDC = LockDC();
    TEXTMETRICW metrics {};
    if (hDC != nullptr && ::GetTextMetricsW(hDC, &metrics)) {
        m_averageWidth = metrics.tmAveCharWidth;
        m_ascent = metrics.tmAscent;
        m_descent = metrics.tmDescent;
        m_breakChar = metrics.tmBreakChar;
        m_internalLeading = metrics.tmInternalLeading;
        m_externalLeading = metrics.tmExternalLeading;
        INT width = 0;
        m_defaultWidth = ::GetCharWidthW(hDC, metrics.tmDefaultChar, metrics.tmDefaultChar, &width) ? width : m_averageWidth;
    }
    UnlockDC();
}

CGlyph* CGlyphSetTt::CreateGlyph(WORD code)
{
    auto glyph = std::make_unique<CGlyph>();
    glyph->code = code;
    HDC hDC = LockDC();
    ABC abc {};
    if (code == 10 || code == 13) {
        glyph->a = glyph->b = glyph->c = 0;
    } else if (hDC != nullptr && ::GetCharABCWidthsW(hDC, code, code, &abc)) {
        glyph->a = abc.abcA;
        glyph->b = static_cast<int>(abc.abcB);
        glyph->c = abc.abcC;
    } else {
        glyph->a = glyph->c = 0;
        glyph->b = m_defaultWidth;
    }
    if (hDC != nullptr)
        BuildOutline(hDC, *glyph);
    // A width equal to the default is taken for the fallback and replaced by the outline's own:
    // with a default of 600 and an outline from 40 to 560, b becomes 520.
    if (glyph->b == m_defaultWidth && glyph->outline && glyph->outline->GetSize() > 0) {
        const CRect bounds = glyph->outline->GetBoundingRect();
        if (bounds.Width() != 0)
            glyph->b = bounds.Width();
    }
    UnlockDC();
    return glyph.release();
}

void CGlyphSetTt::BuildOutline(HDC hDC, CGlyph& glyph) const
{
    glyph.outline = std::make_unique<CCurveList>();
    if (glyph.code == 32)
        return;
    GLYPHMETRICS metrics {};
    MAT2 identity {};
    identity.eM11.value = 1;
    identity.eM22.value = 1;
    // The first call, without a buffer, returns the bytes needed. A size of 0 is treated like an
    // error and leaves the outline null.
    const DWORD size = ::GetGlyphOutlineW(hDC, glyph.code, GGO_NATIVE, &metrics, 0, nullptr, &identity);
    if (size == GDI_ERROR || size < 1) {
        glyph.outline.reset();
        return;
    }
    std::vector<BYTE> buffer(size);
    if (::GetGlyphOutlineW(hDC, glyph.code, GGO_NATIVE, &metrics, size, buffer.data(), &identity) == GDI_ERROR) {
        glyph.outline.reset();
        return;
    }
    size_t at = 0;
    while (at + sizeof(TTPOLYGONHEADER) <= buffer.size()) {
        TTPOLYGONHEADER header;
        std::memcpy(&header, buffer.data() + at, sizeof header);
        // A length shorter than the header could keep the loop from advancing, and one past the
        // buffer would read beyond it; contours read so far are kept.
        if (header.cb < sizeof header || at + header.cb > buffer.size())
            break;
        auto* path = new CCurve;
        glyph.outline->Add(path);
        CFixedPoint current = PointOf(header.pfxStart);
        path->MoveTo(Rounded(current).x, Rounded(current).y);
        size_t record = at + sizeof header;
        const size_t end = at + header.cb;
        // A record is two words, type and count, then the points, so three points take 4 + 3 * 8 =
        // 28 bytes.
        while (record + 4 <= end) {
            WORD type = 0, count = 0;
            std::memcpy(&type, buffer.data() + record, 2);
            std::memcpy(&count, buffer.data() + record + 2, 2);
            const size_t bytes = 4 + size_t(count) * sizeof(POINTFX);
            if (record + bytes > end)
                break;
            std::vector<CFixedPoint> points(count);
            for (WORD i = 0; i < count; ++i) {
                POINTFX p;
                std::memcpy(&p, buffer.data() + record + 4 + size_t(i) * sizeof(POINTFX), sizeof p);
                points[i] = PointOf(p);
            }
            // A quadratic spline record holds control points and, last, a point on the curve;
            // between two controls the curve passes through their midpoint. Three points thus give
            // two pieces, the first ending midway between points 0 and 1, the second at point 2.
            if (type == TT_PRIM_QSPLINE && count >= 2) {
                for (WORD i = 0; i + 1 < count; ++i) {
                    const bool last = i + 2 == count;
                    const CFixedPoint& q = points[i];
                    if (!last) {
                        const CFixedPoint to { (q.x + points[i + 1].x) / 2, (q.y + points[i + 1].y) / 2 };
                        // The same quadratic as a cubic has its controls two thirds of the way
                        // from each end to q: from 0 over 30 to 60 they are 20 and 40.
                        const CFixedPoint c1 { current.x + 2 * (q.x - current.x) / 3, current.y + 2 * (q.y - current.y) / 3 };
                        const CFixedPoint c2 { to.x + 2 * (q.x - to.x) / 3, to.y + 2 * (q.y - to.y) / 3 };
                        AddPiece(*path, Rounded(current), Rounded(c1), Rounded(c2), Rounded(to));
                        current = to;
                    } else {
                        // The last piece from the whole numbers of its points.
                        const CPoint p0 = Rounded(current), qq = Rounded(q), p2 = Rounded(points[i + 1]);
                        // Not interchangeable with the branch above: from 0 towards 1 the integer
                        // division gives 0, where rounding afterwards would give 1.
                        const CPoint c1(p0.x + 2 * (qq.x - p0.x) / 3, p0.y + 2 * (qq.y - p0.y) / 3);
                        const CPoint c2(p2.x + 2 * (qq.x - p2.x) / 3, p2.y + 2 * (qq.y - p2.y) / 3);
                        AddPiece(*path, p0, c1, c2, p2);
                        current = points[i + 1];
                    }
                }
            } else {
                for (const CFixedPoint& p : points) {
                    path->LineTo(Rounded(p).x, Rounded(p).y);
                    current = p;
                }
            }
            record += bytes;
        }
        path->Close();
        at += header.cb;
    }
    // Origin at the left of the cell, y growing downward.
    for (int i = 0; i < glyph.outline->GetSize(); ++i) {
        CCurve& path = *glyph.outline->GetAt(i);
        for (int k = 0; k < path.GetSize(); ++k)
            path[k] = CPoint(path[k].x - metrics.gmptGlyphOrigin.x, -path[k].y);
    }
    // Needs glyph.b set beforehand. With an origin 700 above the baseline and a black box 900
    // high, the box runs from -700 to 200.
    glyph.box = CRect(0, -metrics.gmptGlyphOrigin.y, glyph.b, static_cast<int>(metrics.gmBlackBoxY) - metrics.gmptGlyphOrigin.y);
}

// --- CGlyphCache ---------------------------------------------------------------------------

CGlyphCache::CGlyphCache()
    : m_sizeLimit(QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).GetInt(nullptr, L"FontCacheSize", kDefaultCacheSize))
{
}

CGlyphCache& CGlyphCache::Instance()
{
    static CGlyphCache cache;
    return cache;
}

void CGlyphCache::Trim()
{
    int idle = 0;
    for (size_t i = 0; i < m_sets.size();) {
        // Only unused sets are counted, from the oldest on: with a limit of 2 and idle sets A, B
        // and C, C is deleted, and sets in use between them stay.
        if (m_sets[i]->GetUseCount() < 1 && ++idle > m_sizeLimit) {
            m_sets.erase(m_sets.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

CGlyphSet* CGlyphCache::FindOrCreateSet(const LOGFONTW& key)
{
    for (const auto& set : m_sets)
        if (set->HasKey(key))
            return set.get();
    // Trimmed before the new set goes in, because that set has no use yet and, as the youngest,
    // would be the first to exceed the limit.
    Trim();
    m_sets.push_back(std::make_unique<CGlyphSetTt>(key));
    return m_sets.back().get();
}
