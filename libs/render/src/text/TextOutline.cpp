#include <Q2DLtGeneral.h>
#include <vngdi.h>
#include <vngdi_backend.h>
#include "GDIInternal.h"
#include "TextOutline.h"
#include "bitmaps/ScanConverter.h"

#include <QFont>
#include <QPainterPath>
#include <QRawFont>
#include <QTransform>

#include <atomic>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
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

// One glyph at the reference size: its outline (y down), its advance, the
// box of its control points and, once asked, the share of that box it inks.
struct CGlyph {
    QPainterPath path;
    double advance = 0;
    QRectF box;
    double ink = -1;
    bool empty = true;  // the path has no outline
};

// Faces are numbered as they are made, so that what is kept of a face's
// glyphs elsewhere never takes a later face made at the same address.
std::atomic<unsigned> g_faceSerial { 0 };

// One matched face at the reference size, with the glyph outlines drawn so far.
struct CFace {
    QRawFont raw;
    unsigned serial = ++g_faceSerial;
    double ascent = 0, descent = 0, averageWidth = 0, underlinePos = 0, lineThickness = 0;
    std::unordered_map<char32_t, CGlyph> glyphs;
    // The glyphs of the first characters, found without hashing: text is
    // mostly of them.
    static constexpr char32_t kDirect = 256;
    const CGlyph *direct[kDirect] = {};

    const CGlyph &Glyph(char32_t c)
    {
        if (c < kDirect && direct[c]) return *direct[c];
        auto it = glyphs.find(c);
        if (it != glyphs.end()) {
            if (c < kDirect) direct[c] = &it->second;
            return it->second;
        }
        CGlyph g;
        if (raw.isValid()) {
            const QString s = QString::fromUcs4(&c, 1);
            const QList<quint32> ids = raw.glyphIndexesForString(s);
            if (!ids.isEmpty()) {
                // The advance first: a glyph's first outline taken before
                // the engine had loaded it came out shifted at times (by a
                // quarter unit across, by what the face loaded before), so
                // that one text drew differently on two threads.
                const QList<QPointF> adv = raw.advancesForGlyphIndexes(ids);
                if (!adv.isEmpty()) g.advance = adv.front().x();
                g.path = raw.pathForGlyph(ids.front());
                g.box = g.path.controlPointRect();
            }
        }
        g.empty = g.path.isEmpty();
        // Glyph caches stay bounded on text of many different characters.
        if (glyphs.size() > 4096) {
            glyphs.clear();
            std::fill(std::begin(direct), std::end(direct), nullptr);
        }
        const CGlyph &made = glyphs.emplace(c, std::move(g)).first->second;
        if (c < kDirect) direct[c] = &made;
        return made;
    }
};

// The face last asked for on this thread: runs of one font follow one
// another, and are matched without making a key.
struct CLastFace {
    WCHAR name[LF_FACESIZE] = {};
    LONG weight = 0;
    BYTE italic = 0, charSet = 0, pitch = 0;
    CFace *face = nullptr;

    bool Matches(const LOGFONTW &lf) const
    {
        return face && lf.lfWeight == weight && lf.lfItalic == italic && lf.lfCharSet == charSet &&
               lf.lfPitchAndFamily == pitch && std::memcmp(lf.lfFaceName, name, sizeof(name)) == 0;
    }
};

CFace *FaceOf(const LOGFONTW &lf)
{
    thread_local std::map<CFontKey, std::unique_ptr<CFace>> faces;
    thread_local CLastFace last;
    if (last.Matches(lf)) return last.face;
    wchar_t face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lf.lfFaceName, sizeof(lf.lfFaceName));
    face[LF_FACESIZE] = 0;
    CFontKey key { face, lf.lfWeight, lf.lfItalic, lf.lfCharSet, lf.lfPitchAndFamily };
    const auto remember = [&lf](CFace *f) {
        std::memcpy(last.name, lf.lfFaceName, sizeof(last.name));
        last.weight = lf.lfWeight;
        last.italic = lf.lfItalic;
        last.charSet = lf.lfCharSet;
        last.pitch = lf.lfPitchAndFamily;
        last.face = f;
        return f;
    };
    auto it = faces.find(key);
    if (it != faces.end()) return remember(it->second.get());
    if (faces.size() > 64) {
        last.face = nullptr;
        faces.clear();
    }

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
    return remember(faces.emplace(std::move(key), std::move(f)).first->second.get());
}

// World to device for a run: turned by the font's escapement (tenths of a
// degree, counter-clockwise as seen, y growing downwards) about the run's
// origin, then the map to the device.
QTransform RunToDevice(const LOGFONTW &font, const CTextRun &run, const Q2DLtGeneral &toDevice)
{
    const QTransform device(toDevice.GetM11(), toDevice.GetM21(), toDevice.GetM12(), toDevice.GetM22(),
                            toDevice.GetM13(), toDevice.GetM23());
    QTransform turn;
    if (font.lfEscapement % 3600) {
        turn.translate(run.x, run.y);
        turn.rotate(-font.lfEscapement / 10.0);
        turn.translate(-run.x, -run.y);
    }
    return turn * device;
}

// Each flattened ring of three points or more as x y pairs, its closing
// point (a repeat of the first) left off.
template <typename Add>
void ForEachRing(const QList<QPolygonF> &rings, Add &&add)
{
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
        add(xy.data(), n);
    }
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
        const double a = face->Glyph(char32_t(text[i])).advance * sx;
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
    // turned by the escapement, then to the device.
    const QTransform all = RunToDevice(font, run, toDevice);
    const double scale = std::sqrt(std::abs(toDevice.GetDeterminant())) * std::max(sx, sy);
    if (!(scale > 0) || !std::isfinite(scale)) return false;
    // Only glyphs that meet the clip are outlined: a tile of a long run
    // flattens the few glyphs it shows.
    const QRectF shown(clip.left - 1, clip.top - 1, clip.Width() + 2.0, clip.Height() + 2.0);
    QPainterPath world;
    world.setFillRule(Qt::WindingFill);
    double x = run.x;
    for (int i = 0; i < run.count; ++i) {
        const CGlyph &g = face->Glyph(char32_t(run.text[i]));
        if (!g.path.isEmpty()) {
            const QTransform place(sx, 0, 0, sy, x, run.y);
            if ((place * all).mapRect(g.box).intersects(shown)) world.addPath(place.map(g.path));
        }
        x += run.advances ? run.advances[i] : g.advance * sx;
    }
    if ((run.options & TextRun_Decorations) && (font.lfUnderline || font.lfStrikeOut) && x != run.x) {
        const double thick = std::max(face->lineThickness, RefEm / 20) * sy;
        if (font.lfUnderline) world.addRect(QRectF(run.x, run.y + face->underlinePos * sy, x - run.x, thick));
        if (font.lfStrikeOut) world.addRect(QRectF(run.x, run.y - face->ascent * sy * 0.3, x - run.x, thick));
    }
    if (world.isEmpty()) return true;
    // Flattened by Qt in device pixels, within about half a pixel.
    ForEachRing(world.toSubpathPolygons(all), [&out](const double *xy, int n) { out.AddRing(xy, n); });
    return true;
}

namespace {

// Glyph masks: a glyph's coverage at one size, turn and offset, kept so that
// text on the screen is drawn by adding coverage rather than by flattening
// and scan-converting its outlines again.

// Offsets of a glyph's origin from the whole pixel are rounded to this
// fraction of a pixel, across and down: an edge lands within an eighth of a
// pixel of where the outline puts it.
constexpr int kSubPixel = 4;
// Masks are kept for glyphs up to this size (device pixels an em); larger
// text is drawn from its outlines.
constexpr double kMaxMaskEm = 96;
// Glyphs of an em up to this size (device pixels) cover about a pixel: each
// is drawn as a box of its ink, as a full drawing gives them.
constexpr double kTinyEm = 1.6;
// What the masks of one thread may hold before they are dropped.
constexpr size_t kMaskBudget = size_t(4) << 20;

struct CMaskKey {
    unsigned face;
    char32_t ch;
    int samples;
    int offset;  // the quantised offset across, then down
    std::int64_t m[4];  // the map's scales, 1/65536 pixel an em

    bool operator==(const CMaskKey &o) const
    {
        return face == o.face && ch == o.ch && samples == o.samples && offset == o.offset && m[0] == o.m[0] &&
               m[1] == o.m[1] && m[2] == o.m[2] && m[3] == o.m[3];
    }
};

struct CMaskKeyHash {
    size_t operator()(const CMaskKey &k) const
    {
        std::uint64_t h = (std::uint64_t(k.face) << 32) ^ std::uint64_t(k.ch) ^ (std::uint64_t(k.samples) << 24) ^
                          (std::uint64_t(k.offset) << 40);
        for (std::int64_t v : k.m) h = (h ^ std::uint64_t(v)) * 0x100000001B3ull + (h >> 29);
        return size_t(h ^ (h >> 32));
    }
};

// A glyph's coverage, its rectangle in pixels from the whole pixel its origin
// falls in.
struct CGlyphMask {
    CRect rect;
    std::vector<BYTE> bytes;
    // The rows as bits (see CCoveragePiece): inked, then whole.
    std::vector<std::uint64_t> bits;
    int words = 0;
};

// The masks last found, by character and offset, for the runs of one face,
// size and turn (the usual: text of one font at one zoom): a glyph met again
// is found without hashing its whole key and walking the table's bucket.
// An entry holds while its stamp is the cache's; the stamp moves on when the
// runs' face, size or turn changes, and when the masks are dropped.
class CRecentMasks {
public:
    // Starts the entries of the run's key (its character and offset aside).
    void Begin(const CMaskKey &key)
    {
        if (m_stamp != 0 && SameRun(key)) return;
        m_run = key;
        Renew();
    }
    // The mask of the character at the offset, or null when not kept here.
    const CGlyphMask *Find(char32_t ch, int offset) const
    {
        const std::uint32_t key = Key(ch, offset);
        const CEntry &e = m_entries[key % kSlots];
        return e.stamp == m_stamp && e.key == key ? e.mask : nullptr;
    }
    void Keep(char32_t ch, int offset, const CGlyphMask *mask)
    {
        const std::uint32_t key = Key(ch, offset);
        m_entries[key % kSlots] = { m_stamp, key, mask };
    }
    // Every entry forgotten: the masks they point at are gone.
    void Renew()
    {
        if (++m_stamp == 0) {
            // After four thousand million renewals, stamps would come round
            // to entries still holding them.
            for (CEntry &e : m_entries) e.stamp = 0;
            m_stamp = 1;
        }
    }

private:
    // The first 256 characters at every offset have slots of their own.
    static constexpr std::uint32_t kSlots = 256 * kSubPixel * kSubPixel;
    struct CEntry {
        unsigned stamp = 0;
        std::uint32_t key = 0;
        const CGlyphMask *mask = nullptr;
    };
    // Characters run to 0x10FFFF, offsets below kSubPixel squared.
    static std::uint32_t Key(char32_t ch, int offset)
    {
        return std::uint32_t(ch) * (kSubPixel * kSubPixel) + std::uint32_t(offset);
    }
    bool SameRun(const CMaskKey &key) const
    {
        return key.face == m_run.face && key.samples == m_run.samples && key.m[0] == m_run.m[0] &&
               key.m[1] == m_run.m[1] && key.m[2] == m_run.m[2] && key.m[3] == m_run.m[3];
    }

    CMaskKey m_run {};
    unsigned m_stamp = 0;
    std::vector<CEntry> m_entries = std::vector<CEntry>(kSlots);  // on the heap: the thread's own storage stays small
};

struct CMaskStore {
    std::unordered_map<CMaskKey, CGlyphMask, CMaskKeyHash> masks;
    size_t bytes = 0;
    CScanConverter converter;
    CRecentMasks recent;
};

CMaskStore &Masks()
{
    thread_local CMaskStore store;
    return store;
}

thread_local int t_keepMasks = 0;

// The glyph's coverage under map (reference units to pixels, the offset from
// the whole pixel included), rasterised as a run's outline would be.
void MakeMask(const CGlyph &g, const QTransform &map, int samples, CScanConverter &sc, CGlyphMask &mask)
{
    const QRectF box = map.mapRect(g.box);
    mask.rect = CRect(LONG(std::floor(box.left())), LONG(std::floor(box.top())), LONG(std::ceil(box.right())) + 1,
                      LONG(std::ceil(box.bottom())) + 1);
    sc.Reset();
    ForEachRing(g.path.toSubpathPolygons(map), [&sc](const double *xy, int n) { sc.AddRing(xy, n); });
    if (sc.IsEmpty() || mask.rect.IsRectEmpty()) {
        mask.rect.SetRectEmpty();
        return;
    }
    mask.bytes.resize(size_t(mask.rect.Width()) * size_t(mask.rect.Height()));
    const CRect touched = sc.Render(mask.bytes.data(), mask.rect.Width(), mask.rect, false, samples);
    if (touched.IsRectEmpty()) {
        mask.rect.SetRectEmpty();
        mask.bytes.clear();
    }
    mask.bytes.shrink_to_fit();
    if (mask.rect.IsRectEmpty()) return;
    const int w = mask.rect.Width(), h = mask.rect.Height();
    mask.words = (w + 63) / 64;
    mask.bits.assign(size_t(2) * size_t(h) * size_t(mask.words), 0);
    std::uint64_t *inked = mask.bits.data(), *whole = inked + size_t(h) * size_t(mask.words);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const BYTE c = mask.bytes[size_t(y) * size_t(w) + size_t(x)];
            const size_t at = size_t(y) * size_t(mask.words) + size_t(x >> 6);
            const std::uint64_t bit = std::uint64_t(1) << (x & 63);
            if (c) inked[at] |= bit;
            if (c == 255) whole[at] |= bit;
        }
}

// The share of its box a glyph inks: the area its outline encloses, the
// holes taken out (they wind the other way).
double InkShare(CGlyph &g)
{
    if (g.ink >= 0) return g.ink;
    double area = 0;
    for (const QPolygonF &ring : g.path.toSubpathPolygons()) {
        const int n = int(ring.size());
        for (int k = 0; k < n; ++k) {
            const QPointF &a = ring[k], &b = ring[(k + 1) % n];
            area += a.x() * b.y() - b.x() * a.y();
        }
    }
    const double box = g.box.width() * g.box.height();
    g.ink = box > 0 ? std::clamp(std::abs(area) / 2 / box, 0.0, 1.0) : 0.0;
    return g.ink;
}

// std::lround of a value from 0 to kSubPixel, without the library's call:
// the fraction past the whole part is exact, and a half goes up.
int RoundFraction(double v)
{
    const int whole = int(v);
    return whole + (v - whole >= 0.5 ? 1 : 0);
}

std::int64_t Quantised(double v)
{
    return std::int64_t(std::llround(v * RefEm * 65536));
}

}  // namespace

void KeepGlyphMasks(bool keep)
{
    t_keepMasks += keep ? 1 : (t_keepMasks > 0 ? -1 : 0);
}

bool RunCoverage(const LOGFONTW &font, const CTextRun &run, const Q2DLtGeneral &toDevice, const CRect &clip, int samples,
                 bool compose, CRunCoverage &out)
{
    out.rect.SetRectEmpty();
    out.pieces.clear();
    if ((run.options & TextRun_Decorations) && (font.lfUnderline || font.lfStrikeOut)) return false;
    CFace *face = FaceOf(font);
    double sy, sx;
    if (!face || !Scales(font, *face, sy, sx)) return false;
    const QTransform all = RunToDevice(font, run, toDevice);
    // Reference glyph space to pixels, without the glyph's place.
    const QTransform scales = QTransform(sx, 0, 0, sy, 0, 0) * QTransform(all.m11(), all.m12(), all.m21(), all.m22(), 0, 0);
    const double em = std::sqrt(std::abs(scales.determinant())) * RefEm;
    if (!(em > 0) || !std::isfinite(em) || em > kMaxMaskEm || !std::isfinite(all.dx()) || !std::isfinite(all.dy()))
        return false;
    if (clip.IsRectEmpty()) return true;
    const bool tiny = em <= kTinyEm;
    CMaskStore &store = Masks();
    // Dropped between runs, never during one: the masks a run places stay.
    if (store.bytes > kMaskBudget && t_keepMasks == 0) {
        store.masks.clear();
        store.bytes = 0;
        store.recent.Renew();
    }
    CMaskKey key { face->serial, 0, samples, 0,
                   { Quantised(scales.m11()), Quantised(scales.m12()), Quantised(scales.m21()), Quantised(scales.m22()) } };
    if (!tiny) store.recent.Begin(key);
    struct CPlaced {
        const CGlyphMask *mask;
        LONG x, y;
    };
    thread_local std::vector<CPlaced> placedKept;
    // Held by reference: the loop below does not look the thread's own up
    // again for each glyph.
    std::vector<CPlaced> &placed = placedKept;
    CRecentMasks &recent = store.recent;
    placed.clear();
    CScanConverter &sc = store.converter;
    if (tiny) sc.Reset();
    CRect box;
    box.SetRectEmpty();
    const double lim = 1 << 28;
    double x = run.x;
    for (int i = 0; i < run.count; ++i) {
        const char32_t c = char32_t(run.text[i]);
        const CGlyph &g = face->Glyph(c);
        const double advance = run.advances ? run.advances[i] : g.advance * sx;
        if (g.empty) {
            x += advance;
            continue;
        }
        const QPointF origin = all.map(QPointF(x, run.y));
        x += advance;
        if (!(std::abs(origin.x()) < lim && std::abs(origin.y()) < lim)) continue;
        if (tiny) {
            // The glyph's ink as a box of its box's proportions about its centre.
            const double k = std::sqrt(InkShare(const_cast<CGlyph &>(g))) / 2;
            const QPointF mid = g.box.center();
            const double hw = g.box.width() * k, hh = g.box.height() * k;
            const QPointF corners[4] = { { mid.x() - hw, mid.y() - hh }, { mid.x() + hw, mid.y() - hh },
                                         { mid.x() + hw, mid.y() + hh }, { mid.x() - hw, mid.y() + hh } };
            double ring[8];
            double l = lim, t = lim, r = -lim, b = -lim;
            for (int n = 0; n < 4; ++n) {
                const QPointF p = scales.map(corners[n]) + origin;
                ring[2 * n] = p.x();
                ring[2 * n + 1] = p.y();
                l = std::min(l, p.x());
                r = std::max(r, p.x());
                t = std::min(t, p.y());
                b = std::max(b, p.y());
            }
            const CRect cell(LONG(std::floor(l)), LONG(std::floor(t)), LONG(std::floor(r)) + 1, LONG(std::floor(b)) + 1);
            CRect meet;
            if (!meet.IntersectRect(&cell, &clip)) continue;
            sc.AddRing(ring, 4);
            box.UnionRect(&box, &meet);
            continue;
        }
        const double fx = std::floor(origin.x()), fy = std::floor(origin.y());
        int qx = RoundFraction((origin.x() - fx) * kSubPixel), qy = RoundFraction((origin.y() - fy) * kSubPixel);
        LONG ix = LONG(fx), iy = LONG(fy);
        if (qx == kSubPixel) {
            qx = 0;
            ++ix;
        }
        if (qy == kSubPixel) {
            qy = 0;
            ++iy;
        }
        const int offset = qx * kSubPixel + qy;
        const CGlyphMask *kept = recent.Find(c, offset);
        if (!kept) {
            key.ch = c;
            key.offset = offset;
            auto found = store.masks.find(key);
            if (found == store.masks.end()) {
                found = store.masks.emplace(key, CGlyphMask()).first;
                const QTransform map(scales.m11(), scales.m12(), scales.m21(), scales.m22(), double(qx) / kSubPixel,
                                     double(qy) / kSubPixel);
                MakeMask(g, map, samples, sc, found->second);
                store.bytes += found->second.bytes.size() + found->second.bits.size() * sizeof(std::uint64_t) +
                               sizeof(CGlyphMask) + sizeof(CMaskKey);
            }
            kept = &found->second;
            recent.Keep(c, offset, kept);
        }
        const CGlyphMask &mask = *kept;
        if (mask.rect.IsRectEmpty()) continue;
        CRect at = mask.rect;
        at.OffsetRect(ix, iy);
        CRect meet;
        if (!meet.IntersectRect(&at, &clip)) continue;
        placed.push_back({ &mask, ix, iy });
        box.UnionRect(&box, &meet);
    }
    if (box.IsRectEmpty()) return true;
    if (!tiny && !compose) {
        for (const CPlaced &p : placed) {
            CRect at = p.mask->rect;
            at.OffsetRect(p.x, p.y);
            out.pieces.push_back({ p.mask->bytes.data(), int(p.mask->rect.Width()), at, p.mask->bits.data(), p.mask->words });
        }
        out.rect = box;
        return true;
    }
    const size_t w = size_t(box.Width()), h = size_t(box.Height());
    if (out.bytes.size() < w * h) out.bytes.resize(w * h);
    if (tiny) {
        const CRect touched = sc.Render(out.bytes.data(), LONG(w), box, false, samples);
        if (!touched.IsRectEmpty()) out.rect = box;
        return true;
    }
    std::fill(out.bytes.begin(), out.bytes.begin() + std::ptrdiff_t(w * h), BYTE(0));
    for (const CPlaced &p : placed) {
        CRect at = p.mask->rect;
        at.OffsetRect(p.x, p.y);
        CRect meet;
        meet.IntersectRect(&at, &box);
        const LONG mw = p.mask->rect.Width();
        for (LONG y = meet.top; y < meet.bottom; ++y) {
            const BYTE *from = p.mask->bytes.data() + size_t(y - at.top) * size_t(mw) + size_t(meet.left - at.left);
            BYTE *to = out.bytes.data() + size_t(y - box.top) * w + size_t(meet.left - box.left);
            // Glyphs that touch add up, as the winding rule fills them together.
            for (LONG k = 0, n = meet.Width(); k < n; ++k) to[k] = BYTE(std::min(255, to[k] + from[k]));
        }
    }
    out.rect = box;
    return true;
}

}  // namespace QuarnGDI::Detail
