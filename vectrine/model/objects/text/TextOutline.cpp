#include "model/objects/text/TextOutline.h"

#include <Q2DCurve.h>
#include <Q2DDblPoint.h>
#include <Q2DLtGeneral.h>
#include <Q2DPolyPolyCurve.h>
#include <vngdi.h>
#include <windows.h>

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
    std::vector<std::vector<int>> roles;
};

double GlyphFixed(const BYTE* p)
{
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

    std::shared_ptr<const CGlyphPath> Get(const LOGFONTW& font, wchar_t ch)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::wstring key = Key(font);
        auto& glyphs = m_glyphs[key];
        auto it = glyphs.find(ch);
        if (it != glyphs.end())
            return it->second;
        if (!m_dc)
            m_dc = ::CreateCompatibleDC(nullptr);
        HFONT& h = m_fonts[key];
        if (!h) {
            LOGFONTW ref = font;
            ref.lfHeight = -static_cast<LONG>(kOutlineEm);
            ref.lfWidth = 0;
            ref.lfEscapement = ref.lfOrientation = 0;
            h = ::CreateFontIndirectW(&ref);
        }
        auto path = std::make_shared<CGlyphPath>();
        HGDIOBJ old = ::SelectObject(m_dc, h);
        GLYPHMETRICS gm {};
        const MAT2 identity { { 0, 1 }, { 0, 0 }, { 0, 0 }, { 0, 1 } };
        const DWORD size = ::GetGlyphOutlineW(m_dc, ch, GGO_BEZIER | GGO_UNHINTED, &gm, 0, nullptr, &identity);
        if (size != GDI_ERROR && size > 0 && size < (1u << 24)) {
            std::vector<BYTE> buf(size);
            if (::GetGlyphOutlineW(m_dc, ch, GGO_BEZIER | GGO_UNHINTED, &gm, size, buf.data(), &identity) != GDI_ERROR)
                Parse(buf, *path);
        }
        ::SelectObject(m_dc, old);
        if (glyphs.size() > 4096)
            glyphs.clear();
        glyphs.emplace(ch, path);
        return path;
    }

private:
    static std::wstring Key(const LOGFONTW& f)
    {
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
    std::map<std::wstring, std::map<wchar_t, std::shared_ptr<const CGlyphPath>>> m_glyphs;
};

CGlyphOutlineCache& GlyphOutlineCache()
{
    static CGlyphOutlineCache cache;
    return cache;
}

} // namespace

bool CTextOutline::AddRun(const LOGFONTW& font, const wchar_t* text, int count, const double* advances,
                          const Q2DLtGeneral& runToDoc, Q2DPolyPolyCurve& out)
{
    if (!text || count <= 0)
        return false;
    const double scale = std::fabs(double(font.lfHeight)) / kOutlineEm;
    double pen = 0;
    bool any = false;
    for (int i = 0; i < count; ++i) {
        const auto glyph = GlyphOutlineCache().Get(font, text[i]);
        if (!glyph->points.empty()) {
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
            any = true;
        }
        pen += advances ? advances[i] : 0;
    }
    return any;
}
