/*
 * Turns a run of text into closed curves in document coordinates. AddRun asks a process-wide cache
 * for the contours of each character, taken at one reference em, then scales them to the font
 * height, places them by the advances and maps them through the run's transform. The cache works
 * under a lock and hands out shared pointers, so a path in use outlives the clearing of its table.
 * A glyph outside the wanted rectangle adds no curves but still moves the pen.
 */
#include "model/objects/text/TextOutline.h"

#include <Q2DCurve.h>
#include <Q2DDblPoint.h>
#include <Q2DLtGeneral.h>
#include <Q2DPolyPolyCurve.h>
#include <vngdi.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Outlines are taken at this em; FIXED glyph coordinates hold it comfortably.
constexpr double kOutlineEm = 1000;

struct CGlyphPath
{
    // Contours in glyph space at the reference em (y up): each point with
    // its role: 0 move, 1 line, 2 cubic control, 3 cubic end.
    std::vector<std::vector<std::pair<double, double>>> points;
    // Runs parallel to points: the same contour and index give a point's role.
    std::vector<std::vector<int>> roles;
    // The box of every point, curve controls included (so of the curves).
    double left { 0 }, bottom { 0 }, right { 0 }, top { 0 };
};

double GlyphFixed(const BYTE* p)
{
    // FIXED stores the fraction word first, then the signed whole part: fraction 0x8000 with value
    // -2 is -1.5. The bytes are copied because the buffer offset need not suit a direct read.
    WORD fract;
    short value;
    std::memcpy(&fract, p, 2);
    std::memcpy(&value, p + 2, 2);
    return value + fract / 65536.0;
}

class CGlyphOutlineCache
{
public:
    ~CGlyphOutlineCache()
    {
        for (auto& [key, font] : m_fonts)
            ::DeleteObject(font);
        if (m_dc)
            ::DeleteDC(m_dc);
    }

    // The glyphs of a run of text, one per character, under one lock.
    void Get(const LOGFONTW& font, const wchar_t* text, int count, std::vector<std::shared_ptr<const CGlyphPath>>& out)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The face of the last run is remembered: runs of one face follow
        // one another, and a face's entry is never removed.
        thread_local LOGFONTW lastFont {};
        // These point into a node of m_glyphs. Adding to a std::map does not move its other nodes,
        // and Load clears only the inner table, so both stay valid between calls.
        thread_local Glyphs* pLast = nullptr;
        thread_local const std::wstring* pLastKey = nullptr;
        if (pLast == nullptr || lastFont.lfWeight != font.lfWeight || lastFont.lfItalic != font.lfItalic ||
            wcsncmp(lastFont.lfFaceName, font.lfFaceName, LF_FACESIZE) != 0) {
            auto [at, added] = m_glyphs.try_emplace(Key(font));
            lastFont = font;
            pLast = &at->second;
            pLastKey = &at->first;
        }
        out.clear();
        for (int i = 0; i < count; ++i) {
            auto it = pLast->find(text[i]);
            out.push_back(it != pLast->end() ? it->second : Load(font, *pLastKey, *pLast, text[i]));
        }
    }

private:
    using Glyphs = std::map<wchar_t, std::shared_ptr<const CGlyphPath>>;

    // Makes the font on the first use of a face, then measures, parses and stores the glyph. A
    // character without an outline, such as a blank, is stored as an empty path, so it is not
    // asked for again while the table lasts.
    std::shared_ptr<const CGlyphPath> Load(const LOGFONTW& font, const std::wstring& key, Glyphs& glyphs, wchar_t ch)
    {
        if (!m_dc)
            m_dc = ::CreateCompatibleDC(nullptr);
        HFONT& h = m_fonts[key];
        if (!h) {
            LOGFONTW ref = font;
            // A negative height asks GDI for that em height instead of a cell height, which is
            // what AddRun's scale divides by.
            ref.lfHeight = -static_cast<LONG>(kOutlineEm);
            ref.lfWidth = 0;
            ref.lfEscapement = ref.lfOrientation = 0;
            h = ::CreateFontIndirectW(&ref);
        }
        auto path = std::make_shared<CGlyphPath>();
        // The former object is selected back before returning, since a font still selected into a
        // device context cannot be deleted by the destructor.
        HGDIOBJ old = ::SelectObject(m_dc, h);
        GLYPHMETRICS gm {};
        const MAT2 identity { { 0, 1 }, { 0, 0 }, { 0, 0 }, { 0, 1 } };
        // Without a buffer the call only returns the size needed, which is 0 for a blank glyph.
        // GDI_ERROR and sizes from 16 MB up leave the path empty.
        const DWORD size = ::GetGlyphOutlineW(m_dc, ch, GGO_BEZIER | GGO_UNHINTED, &gm, 0, nullptr, &identity);
        if (size != GDI_ERROR && size > 0 && size < (1u << 24)) {
            std::vector<BYTE> buf(size);
            if (::GetGlyphOutlineW(m_dc, ch, GGO_BEZIER | GGO_UNHINTED, &gm, size, buf.data(), &identity) != GDI_ERROR)
                Parse(buf, *path);
        }
        bool first = true;
        for (const auto& contour : path->points)
            for (const auto& [x, y] : contour) {
                path->left = first ? x : std::min(path->left, x);
                path->right = first ? x : std::max(path->right, x);
                path->bottom = first ? y : std::min(path->bottom, y);
                path->top = first ? y : std::max(path->top, y);
                first = false;
            }
        ::SelectObject(m_dc, old);
        // Bounds the table of one face. Get has already copied the pointers it found, so they
        // survive the clearing.
        if (glyphs.size() > 4096)
            glyphs.clear();
        glyphs.emplace(ch, path);
        return path;
    }

    static std::wstring Key(const LOGFONTW& f)
    {
        // The name may fill its array without a terminator, hence the bounded length. Height is
        // left out because all outlines share one em; a key looks like "Arial|700|0".
        std::wstring k(f.lfFaceName, wcsnlen(f.lfFaceName, LF_FACESIZE));
        k += L'|' + std::to_wstring(f.lfWeight) + L'|' + std::to_wstring(f.lfItalic);
        return k;
    }

    // Records: a polygon header (size, type, start), then curve records
    // (type, count, points) up to the header's size. Every size is checked.
    static void Parse(const std::vector<BYTE>& buf, CGlyphPath& path)
    {
        size_t at = 0;
        while (at + 16 <= buf.size()) {
            DWORD cb;
            std::memcpy(&cb, buf.data() + at, 4);
            // A size below the 16 bytes of the header would keep the loop from moving on, and one
            // past the buffer would read beyond it. Contours already finished are kept.
            if (cb < 16 || cb > buf.size() - at)
                return;
            const size_t end = at + cb;
            std::vector<std::pair<double, double>> pts;
            std::vector<int> roles;
            pts.emplace_back(GlyphFixed(buf.data() + at + 8), GlyphFixed(buf.data() + at + 12));
            roles.push_back(0);
            size_t p = at + 16;
            while (p + 4 <= end) {
                WORD type, count;
                std::memcpy(&type, buf.data() + p, 2);
                std::memcpy(&count, buf.data() + p + 2, 2);
                p += 4;
                // A record that claims more points than the polygon has bytes for drops this
                // contour, which joins the path only after the loop.
                if (size_t(count) * 8 > end - p)
                    return;
                for (WORD i = 0; i < count; ++i, p += 8) {
                    pts.emplace_back(GlyphFixed(buf.data() + p), GlyphFixed(buf.data() + p + 4));
                    if (type == TT_PRIM_CSPLINE)
                        roles.push_back(i % 3 == 2 ? 3 : 2);
                    else
                        roles.push_back(1);
                }
            }
            path.points.push_back(std::move(pts));
            path.roles.push_back(std::move(roles));
            at = end;
        }
    }

    std::mutex m_mutex;
    HDC m_dc { nullptr };
    std::map<std::wstring, HFONT> m_fonts;
    std::map<std::wstring, Glyphs> m_glyphs;
};

CGlyphOutlineCache& GlyphOutlineCache()
{
    static CGlyphOutlineCache cache;
    return cache;
}

// The rectangle (two units larger, for the rounding of the mapped points)
// brought back into the run's coordinates: the box of the corners. A glyph
// whose box there misses it has no point in the rectangle.
struct CRunWindow
{
    // True turns the filter off: no rectangle, a transform without inverse, or a box that is not
    // finite.
    bool all { true };
    double left { 0 }, top { 0 }, right { 0 }, bottom { 0 };

    CRunWindow(const Q2DLtGeneral& runToDoc, const CRect* pRect)
    {
        if (pRect == nullptr || !runToDoc.HasInverse())
            return;
        const Q2DLtGeneral back = runToDoc.GetInverse();
        const double xs[2] = { double(pRect->left) - 2, double(pRect->right) + 2 };
        const double ys[2] = { double(pRect->top) - 2, double(pRect->bottom) + 2 };
        for (int c = 0; c < 4; ++c) {
            // Bit 0 of c picks the x and bit 1 the y. All four corners are needed, as a turned run
            // can have its extremes at any of them.
            Q2DDblPoint q(xs[c & 1], ys[c >> 1]);
            back.ApplyTo(q);
            left = c == 0 ? q.x : std::min(left, q.x);
            right = c == 0 ? q.x : std::max(right, q.x);
            top = c == 0 ? q.y : std::min(top, q.y);
            bottom = c == 0 ? q.y : std::max(bottom, q.y);
        }
        all = !(std::isfinite(left) && std::isfinite(right) && std::isfinite(top) && std::isfinite(bottom));
    }

    // The glyph at the pen, its em box scaled, y down.
    bool Meets(const CGlyphPath& glyph, double pen, double scale) const
    {
        // Glyph y grows upward and run y downward, so top and bottom swap under the minus sign:
        // top 700 and bottom -200 at scale 0.01 span -7 to 2.
        return all || !(pen + glyph.right * scale < left || pen + glyph.left * scale > right ||
                        -glyph.bottom * scale < top || -glyph.top * scale > bottom);
    }
};

} // namespace

bool CTextOutline::AddRun(const LOGFONTW& font, const wchar_t* text, int count, const double* advances,
                          const Q2DLtGeneral& runToDoc, Q2DPolyPolyCurve& out, const CRect* pNear)
{
    if (!text || count <= 0)
        return false;
    // Kept per thread for its capacity; it is emptied at the end so that it holds no paths between
    // calls.
    thread_local std::vector<std::shared_ptr<const CGlyphPath>> glyphs;
    GlyphOutlineCache().Get(font, text, count, glyphs);
    // A height of -12 gives 12 / 1000 = 0.012 run units per outline unit.
    const double scale = std::fabs(double(font.lfHeight)) / kOutlineEm;
    const CRunWindow window(runToDoc, pNear);
    double pen = 0;
    bool any = false;
    for (int i = 0; i < count; ++i) {
        const CGlyphPath* glyph = glyphs[i].get();
        if (!glyph->points.empty() && window.Meets(*glyph, pen, scale)) {
            auto* curves = new Q2DPolyCurve;
            for (size_t c = 0; c < glyph->points.size(); ++c) {
                const auto& pts = glyph->points[c];
                const auto& roles = glyph->roles[c];
                auto map = [&](size_t k) {
                    Q2DDblPoint q(pen + pts[k].first * scale, -pts[k].second * scale);
                    runToDoc.ApplyTo(q);
                    return CPoint(static_cast<int>(std::lround(q.x)), static_cast<int>(std::lround(q.y)));
                };
                auto* curve = new Q2DCurve;
                curve->StartCurve(map(0));
                for (size_t k = 1; k < pts.size(); ++k) {
                    // A cubic uses three points, two of them skipped here and one by the loop. A
                    // control without two points after it is joined by a line, so the index stays
                    // in range.
                    if (roles[k] == 2 && k + 2 < pts.size()) {
                        curve->AddCubic(map(k), map(k + 1), map(k + 2));
                        k += 2;
                    } else {
                        curve->AddLine(map(k));
                    }
                }
                curve->AddClose();
                curves->Add(curve);
            }
            out.Add(curves);
        }
        // Counts glyphs left out by the rectangle too: the result tells whether the face gave
        // outlines, not whether curves were added.
        any = any || !glyph->points.empty();
        pen += advances ? advances[i] : 0;
    }
    glyphs.clear();
    return any;
}
