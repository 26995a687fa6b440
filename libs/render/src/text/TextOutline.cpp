#include <Q2DLtGeneral.h>
#include <vngdi.h>
#include <vngdi_backend.h>
#include "GDIInternal.h"
#include "TextOutline.h"

#include <QFont>
#include <QPainterPath>
#include <QRawFont>
#include <QTransform>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

namespace QuarnGDI::Detail {

namespace {

// Outlines are taken at this em size and scaled to the run's.
constexpr double RefEm = 1000;

struct CFontKey {
    std::wstring face;
    LONG weight;
    BYTE italic, charSet, pitch;
    bool operator<(const CFontKey &o) const
    {
        return std::tie(face, weight, italic, charSet, pitch) < std::tie(o.face, o.weight, o.italic, o.charSet, o.pitch);
    }
};

// One matched face at the reference size, with the glyph outlines drawn so far.
struct CFace {
    QRawFont raw;
    double ascent = 0, descent = 0, averageWidth = 0, underlinePos = 0, lineThickness = 0;
    std::unordered_map<char32_t, std::pair<QPainterPath, double>> glyphs;  // outline and advance

    const std::pair<QPainterPath, double> &Glyph(char32_t c)
    {
        auto it = glyphs.find(c);
        if (it != glyphs.end()) return it->second;
        std::pair<QPainterPath, double> g;
        if (raw.isValid()) {
            const QString s = QString::fromUcs4(&c, 1);
            const QList<quint32> ids = raw.glyphIndexesForString(s);
            if (!ids.isEmpty()) {
                g.first = raw.pathForGlyph(ids.front());
                const QList<QPointF> adv = raw.advancesForGlyphIndexes(ids);
                if (!adv.isEmpty()) g.second = adv.front().x();
            }
        }
        // Glyph caches stay bounded on text of many different characters.
        if (glyphs.size() > 4096) glyphs.clear();
        return glyphs.emplace(c, std::move(g)).first->second;
    }
};

CFace *FaceOf(const LOGFONTW &lf)
{
    thread_local std::map<CFontKey, std::unique_ptr<CFace>> faces;
    wchar_t face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lf.lfFaceName, sizeof(lf.lfFaceName));
    face[LF_FACESIZE] = 0;
    CFontKey key { face, lf.lfWeight, lf.lfItalic, lf.lfCharSet, lf.lfPitchAndFamily };
    auto it = faces.find(key);
    if (it != faces.end()) return it->second.get();
    if (faces.size() > 64) faces.clear();

    LOGFONTW ref = lf;
    ref.lfHeight = -LONG(RefEm);
    ref.lfWidth = 0;
    ref.lfEscapement = ref.lfOrientation = 0;
    ref.lfUnderline = ref.lfStrikeOut = 0;
    HFONT h = ::CreateFontIndirectW(&ref);
    QFont font = VnGdi::FontFromHandle(h, 96);
    if (h) ::DeleteObject(h);
    font.setPixelSize(int(RefEm));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::ForceOutline | QFont::PreferMatch));
    auto f = std::make_unique<CFace>();
    f->raw = QRawFont::fromFont(font);
    if (f->raw.isValid()) {
        f->ascent = f->raw.ascent();
        f->descent = f->raw.descent();
        f->averageWidth = f->raw.averageCharWidth();
        f->underlinePos = f->raw.underlinePosition();
        f->lineThickness = f->raw.lineThickness();
    }
    return faces.emplace(std::move(key), std::move(f)).first->second.get();
}

// World units per reference unit, vertically and horizontally.
bool Scales(const LOGFONTW &lf, CFace &face, double &sy, double &sx)
{
    if (!face.raw.isValid()) return false;
    double em;
    if (lf.lfHeight < 0)
        em = -double(lf.lfHeight);
    else if (lf.lfHeight > 0)
        em = face.ascent + face.descent > 0 ? lf.lfHeight * RefEm / (face.ascent + face.descent) : lf.lfHeight;
    else
        em = 12000;  // no size: twelve points of the drawing's units
    sy = em / RefEm;
    sx = sy;
    if (lf.lfWidth > 0 && face.averageWidth > 0) sx = lf.lfWidth / face.averageWidth;
    return sy > 0 && std::isfinite(sy) && std::isfinite(sx);
}

}  // namespace

bool FontMetrics(const LOGFONTW &font, double &ascent, double &descent)
{
    CFace *face = FaceOf(font);
    double sy, sx;
    if (!face || !Scales(font, *face, sy, sx)) return false;
    ascent = face->ascent * sy;
    descent = face->descent * sy;
    return true;
}

bool MeasureRun(const LOGFONTW &font, const wchar_t *text, int count, double &width, double *pAdvances)
{
    width = 0;
    CFace *face = FaceOf(font);
    double sy, sx;
    if (!face || !Scales(font, *face, sy, sx)) return false;
    for (int i = 0; i < count; ++i) {
        const double a = face->Glyph(char32_t(text[i])).second * sx;
        if (pAdvances) pAdvances[i] = a;
        width += a;
    }
    return true;
}

bool RunDevicePath(const LOGFONTW &font, const CTextRun &run, const Q2DLtGeneral &toDevice, const CRect &clip,
                   CDevicePath &out)
{
    CFace *face = FaceOf(font);
    double sy, sx;
    if (!face || !Scales(font, *face, sy, sx)) return false;
    // Reference glyph space -> world: scaled, placed on the baseline,
    // turned by the escapement (tenths of a degree, counter-clockwise as
    // seen, y growing downwards), then to the device.
    const QTransform device(toDevice.GetM11(), toDevice.GetM21(), toDevice.GetM12(), toDevice.GetM22(),
                            toDevice.GetM13(), toDevice.GetM23());
    QTransform turn;
    if (font.lfEscapement % 3600) {
        turn.translate(run.x, run.y);
        turn.rotate(-font.lfEscapement / 10.0);
        turn.translate(-run.x, -run.y);
    }
    const double scale = std::sqrt(std::abs(toDevice.GetDeterminant())) * std::max(sx, sy);
    if (!(scale > 0) || !std::isfinite(scale)) return false;
    const QTransform all = turn * device;
    // Only glyphs that meet the clip are outlined: a tile of a long run
    // flattens the few glyphs it shows.
    const QRectF shown(clip.left - 1, clip.top - 1, clip.Width() + 2.0, clip.Height() + 2.0);
    QPainterPath world;
    world.setFillRule(Qt::WindingFill);
    double x = run.x;
    for (int i = 0; i < run.count; ++i) {
        const auto &g = face->Glyph(char32_t(run.text[i]));
        if (!g.first.isEmpty()) {
            const QTransform place(sx, 0, 0, sy, x, run.y);
            if ((place * all).mapRect(g.first.controlPointRect()).intersects(shown)) world.addPath(place.map(g.first));
        }
        x += run.advances ? run.advances[i] : g.second * sx;
    }
    if ((run.options & TextRun_Decorations) && (font.lfUnderline || font.lfStrikeOut) && x != run.x) {
        const double thick = std::max(face->lineThickness, RefEm / 20) * sy;
        if (font.lfUnderline) world.addRect(QRectF(run.x, run.y + face->underlinePos * sy, x - run.x, thick));
        if (font.lfStrikeOut) world.addRect(QRectF(run.x, run.y - face->ascent * sy * 0.3, x - run.x, thick));
    }
    if (world.isEmpty()) return true;
    // Flattened by Qt in device pixels, within about half a pixel.
    const QList<QPolygonF> rings = world.toSubpathPolygons(all);
    std::vector<double> xy;
    for (const QPolygonF &ring : rings) {
        int n = int(ring.size());
        if (n >= 2 && ring.front() == ring.back()) --n;
        if (n < 3) continue;
        xy.resize(size_t(2 * n));
        for (int k = 0; k < n; ++k) {
            xy[size_t(2 * k)] = ring[k].x();
            xy[size_t(2 * k + 1)] = ring[k].y();
        }
        out.AddRing(xy.data(), n);
    }
    return true;
}

}  // namespace QuarnGDI::Detail
