// Lines, shapes, paths and pixels. Geometry is taken to device coordinates
// first; thin cosmetic lines are drawn pixel by pixel (last pixel excluded,
// the binary raster operation applied exactly), everything else through
// QPainter without anti-aliasing into a scratch image mixed into the target
// with the raster operation.
#include "GdiInternal.h"
#include "vngdi_backend.h"
#include <QGuiApplication>
#include <QScreen>

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace VnGdi {
bool IsDcPen(HGDIOBJ h);
bool IsDcBrush(HGDIOBJ h);
void RecordSimple(Dc &dc, DWORD type, std::initializer_list<DWORD> values);
QRegion DeviceRectRegion(const Dc &dc, int l, int t, int r, int b);

// Turns a binary raster operation into the top byte of a ternary one, so the shared blit code can
// run both kinds. Bit i of the result stands for pattern = bit 2, source = bit 1, destination =
// bit 0. The source bit is left out of the lookup, so the result does not depend on a source.
// R2_COPYPEN (13) gives table 1100b, which sets bits 4 to 7: 0xF0. R2_NOT (6) gives 0101b, hence
// 0x55.
DWORD Rop2ToRop3(int rop2)
{
    int table = (rop2 - 1) & 0xF;  // bit (P << 1 | D)
    DWORD code = 0;
    for (int i = 0; i < 8; ++i) {
        int p = (i >> 2) & 1, d = i & 1;
        if ((table >> (p * 2 + d)) & 1) code |= 1u << i;
    }
    return code << 16;
}

// Decides between the one-pixel line code and a real stroke. For an extended pen its type alone
// settles this; for the others a width of 0 or 1 is thin at any scale, and a wider one is thin
// when it shrinks below 1.5 device pixels.
bool ThinPen(const Dc &dc, const Pen &pen)
{
    if (pen.ext) return !pen.Geometric();
    return pen.width <= 1 || dc.DeviceLength(pen.width) < 1.5;
}

static COLORREF PenColor(const Dc &dc, const Pen &pen)
{
    // The stock DC pen carries no colour of its own: the DC holds it. The pointer test keeps this
    // to the pen now selected, so another pen handed in keeps its own colour.
    if (dc.st.hPen && IsDcPen(dc.st.hPen) && &pen == dc.st.pen.get()) return ResolveColor(dc, dc.st.dcPenColor);
    return ResolveColor(dc, pen.color);
}

// Cosmetic styles in pixels, on then off.
static std::vector<int> CosmeticPattern(const Pen &pen)
{
    // An empty result means a solid line. Entries at even positions are dashes and those at odd
    // positions are gaps, which RasterLine relies on when it tests k % 2.
    switch (pen.Kind()) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    case PS_ALTERNATE: return {1, 1};
    case PS_USERSTYLE: {
        std::vector<int> v;
        // User lengths are held between 1 and 65536. The lower bound keeps a style that has
        // entries from summing to zero, which RasterLine would take for solid; the upper one stops
        // huge unsigned values from turning negative in the cast to int.
        for (DWORD d : pen.userStyle) v.push_back(std::max(1, (int)std::min<DWORD>(d, 1 << 16)));
        if (v.size() % 2) v.insert(v.end(), v.begin(), v.end());
        return v;
    }
    default: return {};
    }
}

// Builds the QPen for the routes that go through QPainter. False means there is nothing to stroke,
// and out is then left untouched, so callers must test the result before they use it.
bool MakeQPen(Dc &dc, const Pen *pen, QPen &out)
{
    if (!pen || pen->Kind() == PS_NULL) return false;
    QColor color(ToQRgb(PenColor(dc, *pen)));
    out = QPen(color);
    bool thin = ThinPen(dc, *pen);
    // Thin pens get a width of one pixel whatever the scale, and are marked cosmetic further down
    // so that the painter does not scale them either.
    double w = thin ? 1.0 : dc.DeviceLength(pen->width);
    // Widths from damaged files can be anything: keep them to what a page can hold.
    if (!(w < 1 << 20)) w = 1 << 20;
    // The cap above is written as a negated comparison so that a NaN width is caught too. The
    // floor of 1.0 here keeps a narrow geometric pen from vanishing.
    out.setWidthF(std::max(1.0, w));
    out.setCosmetic(thin);
    Qt::PenCapStyle cap = Qt::RoundCap;
    Qt::PenJoinStyle join = Qt::RoundJoin;
    if (pen->ext && pen->Geometric()) {
        DWORD c = pen->style & PS_ENDCAP_MASK, j = pen->style & PS_JOIN_MASK;
        cap = c == PS_ENDCAP_SQUARE ? Qt::SquareCap : c == PS_ENDCAP_FLAT ? Qt::FlatCap : Qt::RoundCap;
        join = j == PS_JOIN_BEVEL ? Qt::BevelJoin : j == PS_JOIN_MITER ? Qt::MiterJoin : Qt::RoundJoin;
    }
    // Round or square caps would lengthen the dashes of a one-pixel line and eat into the gaps;
    // flat caps keep the pixel counts of the pattern.
    if (thin) cap = Qt::FlatCap;
    out.setCapStyle(cap);
    out.setJoinStyle(join);
    out.setMiterLimit(dc.st.miterLimit);
    std::vector<int> pat = CosmeticPattern(*pen);
    // Wide pens made by CreatePen draw solid, as the classic device drivers did.
    if (!pat.empty() && (thin || pen->ext)) {
        QList<qreal> d;
        for (int v : pat) d << (thin ? v : v * 1.0);
        // QPen measures dashes in pen widths, not pixels. Dividing the predefined styles by 3
        // turns PS_DASH from 18, 6 into 6, 2, so a pen 5 pixels wide draws dashes of 30 and gaps
        // of 10. PS_DOT becomes 1, 1.
        if (!thin && pen->Kind() != PS_USERSTYLE) {
            for (auto &x : d) x /= 3.0;
        }
        out.setDashPattern(d);
    }
    return true;
}

static QImage PatternImage(Dc &dc, const Brush &b)
{
    // A monochrome device bitmap has no colours of its own: clear bits take the DC's text colour
    // and set bits its background colour. Both are read at the time of drawing, so the same brush
    // can look different after either colour changes.
    QRgb fg = ToQRgb(ResolveColor(dc, dc.st.textColor)), bg = ToQRgb(ResolveColor(dc, dc.st.bkColor));
    const PixelBuffer &p = *b.pattern;
    QImage img(p.width, p.height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            DWORD v = p.Read(x, y);
            QRgb c = p.monoDDB ? (v ? bg : fg) : ToQRgb(p.ToColor(v));
            // Alpha is forced to full so that the brush covers what it is painted on; a pattern
            // has no transparent pixels here.
            img.setPixel(x, y, c | 0xFF000000);
        }
    return img;
}

// Builds the QBrush for the routes that go through QPainter. False means no fill: no brush, a null
// brush, a pattern brush without its bitmap or a style not handled here. Callers then skip the
// fill but may still stroke.
bool MakeQBrush(Dc &dc, const Brush *brush, QBrush &out)
{
    if (!brush || brush->style == BS_NULL) return false;
    COLORREF color = brush->color;
    // As with the DC pen, the stock DC brush takes its colour from the DC, and only while it is
    // the selected brush.
    if (IsDcBrush(dc.st.hBrush) && brush == dc.st.brush.get()) color = dc.st.dcBrushColor;
    // The brush origin goes through dc.base alone, not through the full logical-to-device
    // transform, so changing the logical mapping does not slide the pattern.
    QPointF org = dc.base.map(QPointF(dc.st.brushOrg.x, dc.st.brushOrg.y));
    switch (brush->style) {
    // A solid colour has no tile to align, so it returns before the origin is applied.
    case BS_SOLID: out = QBrush(QColor(ToQRgb(ResolveColor(dc, color)))); return true;
    case BS_HATCHED: {
        QImage img(8, 8, QImage::Format_ARGB32_Premultiplied);
        QRgb fg = ToQRgb(ResolveColor(dc, color)) | 0xFF000000;
        // In OPAQUE mode the gaps between hatch lines take the background colour. Otherwise they
        // are fully transparent pixels and what lies beneath shows through.
        QRgb bg = dc.st.bkMode == OPAQUE ? (ToQRgb(ResolveColor(dc, dc.st.bkColor)) | 0xFF000000) : 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) img.setPixel(x, y, HatchBit((int)brush->hatch, x, y) ? fg : bg);
        out = QBrush(img);
        break;
    }
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT:
        if (!brush->pattern) return false;
        out = QBrush(PatternImage(dc, *brush));
        break;
    default: return false;
    }
    // The origin is floored to whole pixels. A fractional offset would make the painter sample
    // between tile pixels and could shift or blur a hatch.
    out.setTransform(QTransform::fromTranslate(std::floor(org.x()), std::floor(org.y())));
    return true;
}

// ---- painting into the target -------------------------------------------------------------
void PaintShape(Dc &dc, const QRectF &deviceBounds, const std::function<void(QPainter &)> &draw, bool aaText)
{
    // Nothing drawn reaches that far; such numbers come from damaged input.
    constexpr double kFar = 1 << 24;
    // The test is phrased as "not all inside" so that NaN, which fails every comparison, is turned
    // away together with the huge values.
    if (!(std::fabs(deviceBounds.left()) < kFar && std::fabs(deviceBounds.right()) < kFar &&
          std::fabs(deviceBounds.top()) < kFar && std::fabs(deviceBounds.bottom()) < kFar))
        return;
    // Raster targets: the shape goes to a scratch image first, because the raster operation has to
    // combine finished shape pixels with those already on the target.
    if (PixelBuffer *px = dc.Pixels()) {
        QRegion clip = dc.TargetClip();
        // Bounds are widened to whole pixels plus two on each side, since rasterising may touch
        // pixels just outside the geometric edge, then moved from device to target coordinates. An
        // x range of 10.2 to 20.4 covers pixels 10 to 20, and 8 to 22 after the margin.
        QRect area = deviceBounds.toAlignedRect().adjusted(-2, -2, 2, 2).translated(dc.org.x, dc.org.y);
        // Cutting to the clip before allocating keeps the scratch image no larger than the visible
        // part, however large the shape is.
        area = area.intersected(clip.boundingRect());
        if (area.isEmpty()) return;
        QImage scratch(area.size(), QImage::Format_ARGB32_Premultiplied);
        // Starts fully transparent, so pixels that draw leaves alone can be told from painted ones
        // by their alpha.
        scratch.fill(0);
        {
            // The painter lives in its own block because it must have finished with the scratch
            // image before the image is read below.
            QPainter p(&scratch);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setRenderHint(QPainter::TextAntialiasing, aaText);
            // The clip is set before the translation and so is given in scratch coordinates. The
            // translation that follows lets draw work in plain device coordinates: device point
            // plus dc.org minus the corner of the area.
            p.setClipRegion(clip.translated(-area.topLeft()));
            p.translate(dc.org.x - area.left(), dc.org.y - area.top());
            draw(p);
        }
        CompositeShape(*px, scratch, area.topLeft(), dc.st.rop2, aaText);
        dc.Damaged(area);
        return;
    }
    // Vector targets are painted directly, with the clip again set before the translation. R2_NOP
    // is the one raster operation looked at on this route.
    if (QPainter *p = dc.VectorPainter()) {
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setRenderHint(QPainter::TextAntialiasing, true);
        if (auto c = dc.DeviceClip()) p->setClipRegion(c->translated(dc.org.x, dc.org.y));
        p->translate(dc.org.x, dc.org.y);
        // Leaves through restore so that the save above stays balanced and the clip and
        // translation do not leak into later drawing.
        if (dc.st.rop2 == R2_NOP) {
            p->restore();
            return;
        }
        draw(*p);
        p->restore();
    }
}

namespace {
// Clip test for loops that ask about single pixels. A region of at most one rectangle is answered
// from its bounding box, which is much cheaper than a region lookup; an empty region has an empty
// box and so rejects every point.
struct ClipTest {
    QRegion rgn;
    QRect one;
    bool single = false;
    explicit ClipTest(const QRegion &r) : rgn(r)
    {
        single = r.rectCount() <= 1;
        one = r.boundingRect();
    }
    bool operator()(int x, int y) const { return single ? one.contains(x, y) : rgn.contains(QPoint(x, y)); }
};
}  // namespace

// Draws a one-pixel line from a up to but not including b. penPixel is already in the target's
// pixel format. stylePos carries the position in the dash pattern in and out, so a polyline keeps
// its dashes running round its corners.
void RasterLine(Dc &dc, QPoint a, QPoint b, DWORD penPixel, const Pen &pen, int &stylePos)
{
    PixelBuffer *px = dc.Pixels();
    if (!px) return;
    ClipTest clip(dc.TargetClip());
    a += QPoint(dc.org.x, dc.org.y);
    b += QPoint(dc.org.x, dc.org.y);
    std::vector<int> pat = CosmeticPattern(pen);
    int total = 0;
    // A total of zero stands for a solid line and switches off the dash code below.
    for (int v : pat) total += v;
    bool opaqueGaps = dc.st.bkMode == OPAQUE;
    DWORD gapPixel = px->FromColor(ResolveColor(dc, dc.st.bkColor));
    DWORD mask = px->PixelMask();
    int rop2 = dc.st.rop2;
    // Steps along the major axis with the minor one rounded; only the steps
    // that can land on the target are visited, however long the line.
    int64_t dx = std::abs((int64_t)b.x() - a.x()), dy = std::abs((int64_t)b.y() - a.y());
    int sx = a.x() < b.x() ? 1 : -1, sy = a.y() < b.y() ? 1 : -1;
    bool xMajor = dx >= dy;
    // n counts the steps along the longer axis and m the shift along the shorter one. Steps run
    // from 0 to n - 1, which leaves out the end pixel; when both ends coincide n is 0 and nothing
    // is drawn.
    int64_t n = xMajor ? dx : dy, m = xMajor ? dy : dx;
    int64_t major0 = xMajor ? a.x() : a.y(), minor0 = xMajor ? a.y() : a.x();
    int smaj = xMajor ? sx : sy, smin = xMajor ? sy : sx;
    int64_t limit = xMajor ? px->width : px->height;
    // Steps i with 0 <= major0 + smaj * i < limit.
    int64_t lo = 0, hi = n;  // [lo, hi)
    // Going up, a start at -5 with 20 steps on a target 10 wide leaves steps 5 to 14, which are
    // pixels 0 to 9.
    if (smaj > 0) {
        lo = std::max<int64_t>(lo, -major0);
        hi = std::min<int64_t>(hi, limit - major0);
    } else {
        // Going down, a start at 12 on a target 10 wide skips steps 0 to 2 and first lands on
        // pixel 9; the upper bound stops it after pixel 0.
        lo = std::max<int64_t>(lo, major0 - (limit - 1));
        hi = std::min<int64_t>(hi, major0 + 1);
    }
    QRect touched;
    for (int64_t i = lo; i < hi; ++i) {
        // Integer form of i * m / n rounded to the nearest, halves upward. With n = 10 and m = 3,
        // step 4 gives 34 / 20 = 1 and step 5 gives 40 / 20 = 2.
        int64_t minorOff = n ? (2 * i * m + n) / (2 * n) : 0;
        int x = (int)(xMajor ? major0 + smaj * i : minor0 + smin * minorOff);
        int y = (int)(xMajor ? minor0 + smin * minorOff : major0 + smaj * i);
        bool on = true;
        if (total) {
            // i counts from the true start of the line, not from the first visible step, so dashes
            // stay in place when the start lies off the target.
            int64_t pos = (stylePos + i) % total;
            int k = 0;
            while (pos >= pat[(size_t)k]) pos -= pat[(size_t)k++];
            on = (k % 2) == 0;
        }
        // The step range bounds only the major axis. The minor coordinate can still leave the
        // target, so both are tested before the pixel is touched.
        if ((on || opaqueGaps) && x >= 0 && y >= 0 && x < px->width && y < px->height && clip(x, y)) {
            DWORD v = on ? penPixel : gapPixel;
            // Plain copy avoids reading the pixel back. Other operations may set bits above the
            // pixel's depth, for example when they invert, so their result is masked.
            px->Write(x, y, rop2 == R2_COPYPEN ? v : (Rop2(rop2, v, px->Read(x, y)) & mask));
            touched |= QRect(x, y, 1, 1);
        }
    }
    // Advances by the full length, not by the visible steps. With a dash pattern of 24 pixels, a
    // line of 30 steps from position 0 leaves the next one at 6.
    if (total) stylePos = (int)((stylePos + n) % total);
    dc.Damaged(touched);
}

// Shapes reaching past what QPainter rasterises safely are cut to the part of
// the device that can show first; the cut is made with doubles.
static bool Far(const QRectF &b)
{
    constexpr double kSafe = 1 << 22;
    // Negated for the same reason as in PaintShape: a NaN bound counts as far. The limit is well
    // below the one at which PaintShape gives up, so such shapes are cut by FarShape before they
    // get there.
    return !(std::fabs(b.left()) < kSafe && std::fabs(b.right()) < kSafe && std::fabs(b.top()) < kSafe &&
             std::fabs(b.bottom()) < kSafe);
}

// The path's figures as polygons, each curve in a fixed number of steps.
static std::vector<std::pair<QPolygonF, bool>> Figures(const QPainterPath &p)
{
    std::vector<std::pair<QPolygonF, bool>> out;
    QPolygonF cur;
    QPointF start;
    // Ends the figure being collected. A lone moveTo yields a single point, which has nothing to
    // fill or stroke, and is dropped.
    auto flush = [&](bool closed) {
        if (cur.size() >= 2) out.emplace_back(cur, closed);
        cur.clear();
    };
    for (int i = 0; i < p.elementCount(); ++i) {
        QPainterPath::Element e = p.elementAt(i);
        if (e.isMoveTo()) {
            flush(false);
            start = QPointF(e.x, e.y);
            cur << start;
        } else if (e.isLineTo()) {
            cur << QPointF(e.x, e.y);
        } else if (e.isCurveTo() && i + 2 < p.elementCount()) {
            // QPainterPath stores a cubic as three elements: the first control point, then the
            // second and the end point. The curve starts at the last point collected.
            QPointF p0 = cur.isEmpty() ? start : cur.back(), c1(e.x, e.y), c2 = p.elementAt(i + 1), p3 = p.elementAt(i + 2);
            for (int k = 1; k <= 32; ++k) {
                double t = k / 32.0, u = 1 - t;
                // Cubic Bezier formula at t = k / 32. The start is already in the list, so k
                // begins at 1; k = 32 gives the end point itself.
                cur << p0 * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + p3 * (t * t * t);
            }
            // Skips the two data elements just used, which would otherwise be looked at as
            // elements of their own.
            i += 2;
        }
    }
    flush(false);
    for (auto &f : out)
        if (f.first.size() > 2 && f.first.front() == f.first.back()) f.second = true;
    return out;
}

// A closed polygon cut to a rectangle (Sutherland-Hodgman), in doubles.
static QPolygonF CutPolygon(const QPolygonF &poly, const QRectF &r)
{
    QPolygonF in = poly;
    // One pass per edge of the rectangle, each working on what the pass before has left. Once a
    // pass leaves no points the loop ends and the result is empty.
    for (int edge = 0; edge < 4 && !in.isEmpty(); ++edge) {
        auto inside = [&](const QPointF &q) {
            switch (edge) {
            case 0: return q.x() >= r.left();
            case 1: return q.x() <= r.right();
            case 2: return q.y() >= r.top();
            default: return q.y() <= r.bottom();
            }
        };
        // Called only for an edge whose ends lie on different sides of the line, so the divisor is
        // not zero. From x = -10 to x = 10 against a left edge at 0, t is 10 / 20 = 0.5.
        auto cross = [&](const QPointF &a, const QPointF &b) {
            double t = edge == 0 ? (r.left() - a.x()) / (b.x() - a.x())
                     : edge == 1 ? (r.right() - a.x()) / (b.x() - a.x())
                     : edge == 2 ? (r.top() - a.y()) / (b.y() - a.y())
                                 : (r.bottom() - a.y()) / (b.y() - a.y());
            return a + (b - a) * t;
        };
        QPolygonF out;
        for (int i = 0; i < in.size(); ++i) {
            // The modulo joins the last point to the first, so the polygon is treated as closed
            // even if the first point is not repeated.
            QPointF a = in[i], b = in[(i + 1) % in.size()];
            bool ia = inside(a), ib = inside(b);
            if (ia) out << a;
            if (ia != ib) out << cross(a, b);
        }
        in = out;
    }
    return in;
}

// A segment cut to a rectangle (Liang-Barsky); false when nothing is left.
static bool CutSegment(QPointF &a, QPointF &b, const QRectF &r)
{
    // t0 and t1 bound the part of the segment still inside, as fractions of its length. For (-10,
    // 5) to (10, 5) and x limits 0 and 8, the left edge raises t0 to 10 / 20 = 0.5 and the right
    // one lowers t1 to 18 / 20 = 0.9, leaving x from 0 to 8.
    double t0 = 0, t1 = 1, dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, so it has no crossing: it is either wholly
        // outside the edge or not limited by it.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // The start is copied because a is overwritten before b is worked out from it. On the failing
    // returns above, both points keep their values.
    QPointF s = a;
    a = s + QPointF(dx, dy) * t0;
    b = s + QPointF(dx, dy) * t1;
    return true;
}

// Draws a far-reaching shape after cutting it to the device with doubles:
// fills as polygons cut to the device, outlines as segments cut to it.
static void FarShape(Dc &dc, const QPainterPath &path, const QBrush *brush, const QPen *pen)
{
    // The device limit is widened by the pen width and two pixels more, so the edges and line ends
    // made by cutting fall outside what can show.
    double margin = pen ? pen->widthF() + 2 : 2;
    QRectF limit = QRectF(dc.DeviceLimit()).adjusted(-margin, -margin, margin, margin);
    std::vector<std::pair<QPolygonF, bool>> figures = Figures(path);
    QPainterPath fill, stroke;
    fill.setFillRule(path.fillRule());
    for (const auto &f : figures) {
        if (brush) {
            QPolygonF cut = CutPolygon(f.first, limit);
            // Fewer than three points enclose no area.
            if (cut.size() >= 3) fill.addPolygon(cut), fill.closeSubpath();
        }
        if (pen) {
            int n = f.first.size();
            // No wrap from last to first is needed: closing a subpath makes QPainterPath store the
            // closing side as a line of its own, so it is among these segments.
            for (int i = 0; i + 1 < n; ++i) {
                QPointF a = f.first[i], b = f.first[i + 1];
                if (CutSegment(a, b, limit)) {
                    // Every surviving segment starts its own subpath, since its neighbours may
                    // have been cut away and must not be bridged by a line.
                    stroke.moveTo(a);
                    stroke.lineTo(b);
                }
            }
        }
    }
    // The fill goes first so that the outline lies on top of it, as in FillStrokePath.
    if (!fill.isEmpty())
        PaintShape(dc, fill.boundingRect(), [&](QPainter &p) { p.fillPath(fill, *brush); });
    if (!stroke.isEmpty())
        PaintShape(dc, stroke.boundingRect().adjusted(-margin, -margin, margin, margin), [&](QPainter &p) {
            p.setPen(*pen);
            p.setBrush(Qt::NoBrush);
            p.drawPath(stroke);
        });
}

// Strokes an open or closed polyline in device coordinates with the DC's pen.
static void StrokePolyline(Dc &dc, const std::vector<QPointF> &pts, bool closed)
{
    const Pen *pen = dc.st.pen.get();
    if (!pen || pen->Kind() == PS_NULL || pts.size() < 2) return;
    // Thin lines on raster targets skip QPainter and set exact pixels. Wide lines and vector
    // targets go on to the path code below.
    if (dc.IsRaster() && ThinPen(dc, *pen)) {
        PixelBuffer *px = dc.Pixels();
        DWORD v = px->FromColor(PenColor(dc, *pen));
        int stylePos = 0;
        size_t n = pts.size();
        // A closed shape gets one segment more, from the last point back to the first: four points
        // make three segments when open and four when closed.
        for (size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i) {
            const QPointF &p = pts[i], &q = pts[(i + 1) % n];
            // Each segment omits its end pixel and the next one starts on it, so corners are not
            // hit twice. That matters with R2_XORPEN, where a second hit would erase the pixel.
            // stylePos runs on through all segments.
            RasterLine(dc, QPoint(DeviceInt(p.x()), DeviceInt(p.y())),
                       QPoint(DeviceInt(q.x()), DeviceInt(q.y())), v, *pen, stylePos);
        }
        return;
    }
    QPen qp;
    if (!MakeQPen(dc, pen, qp)) return;
    QPainterPath path;
    path.moveTo(pts[0]);
    for (size_t i = 1; i < pts.size(); ++i) path.lineTo(pts[i]);
    if (closed) path.closeSubpath();
    // Thin lines run through pixel centres.
    if (qp.isCosmetic()) path.translate(0.5, 0.5);
    QRectF bounds = path.boundingRect().adjusted(-qp.widthF(), -qp.widthF(), qp.widthF(), qp.widthF());
    // Coordinates too large for QPainter are cut first; the null brush tells FarShape to outline
    // only.
    if (Far(bounds)) {
        FarShape(dc, path, nullptr, &qp);
        return;
    }
    PaintShape(dc, bounds, [&](QPainter &p) {
        p.setPen(qp);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    });
}

// Fills and strokes a device-coordinate path with the DC's brush and pen.
static void FillStrokePath(Dc &dc, QPainterPath path, bool fill, bool stroke)
{
    QPen qp;
    QBrush qb;
    // Both helpers return false when there is nothing to use, so a null pen or null brush drops
    // its half of the work and the other half still runs.
    bool hasPen = stroke && MakeQPen(dc, dc.st.pen.get(), qp);
    bool hasBrush = fill && MakeQBrush(dc, dc.st.brush.get(), qb);
    if (!hasPen && !hasBrush) return;
    path.setFillRule(dc.st.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    double w = hasPen ? qp.widthF() : 0;
    // The bounds grow by the pen width and one pixel, because PaintShape sizes its scratch image
    // from them and paint outside them could be cut off.
    QRectF bounds = path.boundingRect().adjusted(-w - 1, -w - 1, w + 1, w + 1);
    if (Far(bounds)) {
        FarShape(dc, path, hasBrush ? &qb : nullptr, hasPen ? &qp : nullptr);
        return;
    }
    PaintShape(dc, bounds, [&](QPainter &p) {
        // Fill before stroke, so the outline covers the edge of the fill. Only a cosmetic outline
        // moves by half a pixel to run through pixel centres; the fill and wide strokes stay where
        // they are.
        if (hasBrush) p.fillPath(path, qb);
        if (hasPen) {
            p.setPen(qp);
            p.setBrush(Qt::NoBrush);
            p.drawPath(qp.isCosmetic() ? path.translated(0.5, 0.5) : path);
        }
    });
}

// QTransform orders its types from none through translation and scaling to rotation and beyond, so
// this comparison accepts exactly the transforms that keep boxes upright.
static bool AxisAligned(const Dc &dc) { return dc.LogicalToDevice().type() <= QTransform::TxScale; }

// A logical box on the device, normalised: exclusive right and bottom.
static QRect DeviceBox(const Dc &dc, int l, int t, int r, int b)
{
    QPoint p = dc.ToDevicePt(l, t), q = dc.ToDevicePt(r, b);
    // Corners may come in either order, also after a mirrored mapping. QRect built from two points
    // includes both, so 1 is taken off: x from 10 to 20 gives pixels 10 to 19, width 10. Equal
    // edges give width 0.
    return QRect(QPoint(std::min(p.x(), q.x()), std::min(p.y(), q.y())),
                 QPoint(std::max(p.x(), q.x()) - 1, std::max(p.y(), q.y()) - 1));
}

static QRectF Bounds(const std::vector<QPointF> &pts)
{
    if (pts.empty()) return QRectF();
    double x0 = pts[0].x(), x1 = x0, y0 = pts[0].y(), y1 = y0;
    for (const QPointF &p : pts) {
        x0 = std::min(x0, p.x()); x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y()); y1 = std::max(y1, p.y());
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

static double PenExtra(const Dc &dc)
{
    const Pen *pen = dc.st.pen.get();
    if (!pen || pen->Kind() == PS_NULL) return 0;
    // How far ink reaches beyond the geometry: half of a wide pen plus one pixel for rounding, one
    // pixel for a thin pen, nothing without a pen.
    return ThinPen(dc, *pen) ? 1 : dc.DeviceLength(pen->width) / 2 + 1;
}

// ---- recording helpers ----------------------------------------------------------------------
static void RecordPoly(Dc &dc, DWORD type16, DWORD type32, const POINT *pts, size_t n, const QRectF &devBounds)
{
    // If all coordinates fit in 16 bits the compact record is written. A single one outside -32768
    // to 32767 moves the whole record to 32 bits, as one record cannot mix the two.
    bool small = true;
    for (size_t i = 0; i < n && small; ++i)
        small = pts[i].x >= -32768 && pts[i].x <= 32767 && pts[i].y >= -32768 && pts[i].y <= 32767;
    Writer w;
    w.Rect(RECT{0, 0, -1, -1});  // bounds, filled by the recorder
    w.U32((DWORD)n);
    for (size_t i = 0; i < n; ++i) {
        if (small) { w.I16(pts[i].x); w.I16(pts[i].y); }
        else { w.I32(pts[i].x); w.I32(pts[i].y); }
    }
    w.Pad4();
    // The type must agree with the width chosen above, since it is what tells a reader of the
    // record how to read the points.
    Emit(dc, small ? type16 : type32, w.b, &devBounds);
}

static void RecordPolyPoly(Dc &dc, DWORD type16, DWORD type32, const POINT *pts, const DWORD *counts, size_t nPolys,
                           size_t total, const QRectF &devBounds)
{
    bool small = true;
    for (size_t i = 0; i < total && small; ++i)
        small = pts[i].x >= -32768 && pts[i].x <= 32767 && pts[i].y >= -32768 && pts[i].y <= 32767;
    Writer w;
    w.Rect(RECT{0, 0, -1, -1});
    w.U32((DWORD)nPolys);
    w.U32((DWORD)total);
    // The point counts come before the points, which follow as one run; a reader splits that run
    // by the counts. They must therefore add up to total.
    for (size_t i = 0; i < nPolys; ++i) w.U32(counts[i]);
    for (size_t i = 0; i < total; ++i) {
        if (small) { w.I16(pts[i].x); w.I16(pts[i].y); }
        else { w.I32(pts[i].x); w.I32(pts[i].y); }
    }
    w.Pad4();
    Emit(dc, small ? type16 : type32, w.b, &devBounds);
}

static QRectF DeviceBoundsOf(const Dc &dc, const POINT *pts, size_t n)
{
    std::vector<QPointF> v;
    v.reserve(n);
    for (size_t i = 0; i < n; ++i) v.push_back(dc.ToDevice(pts[i].x, pts[i].y));
    // Unlike ToDevice below, this keeps fractions, because it only feeds the recorded bounds. The
    // pen's reach is added so the bounds cover the stroke too.
    double e = PenExtra(dc);
    return Bounds(v).adjusted(-e, -e, e, e);
}

static std::vector<QPointF> ToDevice(const Dc &dc, const POINT *pts, size_t n)
{
    std::vector<QPointF> v;
    v.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        QPointF p = dc.ToDevice(pts[i].x, pts[i].y);
        // Points are rounded to whole pixels, halves away from zero (10.5 to 11, -10.5 to -11), so
        // shapes that share a logical point share the pixel too.
        v.emplace_back(std::round(p.x()), std::round(p.y()));
    }
    return v;
}

// Appends device points to the open path. With startAtCurrent false, the first point starts a new
// figure; with it true, the points are joined on from the DC's current position. An empty list
// leaves the path as it is.
void PathAddLines(Dc &dc, const std::vector<QPointF> &pts, bool startAtCurrent)
{
    if (pts.empty()) return;
    size_t i = 0;
    if (!startAtCurrent) {
        dc.path.moveTo(pts[0]);
        i = 1;
    } else if (dc.path.elementCount() == 0 || dc.path.currentPosition() != dc.ToDevice(dc.st.curPos.x, dc.st.curPos.y)) {
        // Reached only when the path does not already end at the current position. If it does, no
        // moveTo is made, since that would split one figure into two and spoil its joins and
        // closing.
        dc.path.moveTo(dc.ToDevice(dc.st.curPos.x, dc.st.curPos.y));
    }
    for (; i < pts.size(); ++i) dc.path.lineTo(pts[i]);
}

}  // namespace VnGdi

using namespace VnGdi;

// Looks up the DC and runs the drawing code on it, passing its result on; an unknown handle gives
// FALSE and the callback does not run. Most drawing calls go through here and then choose between
// recording, adding to the open path and painting.
template <typename F> static BOOL WithDraw(HDC hdc, F f)
{
    auto dc = GetDc(hdc);
    if (!dc) return FALSE;
    return f(*dc);
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old)
{
    return WithDraw(hdc, [&](Dc &dc) {
        // The old position is handed out before it is overwritten.
        if (old) *old = dc.st.curPos;
        dc.st.curPos = POINT{x, y};
        if (dc.rec) RecordSimple(dc, EMR_MOVETOEX, {(DWORD)x, (DWORD)y});
        // Done for recording DCs too, since the branch above does not return.
        if (dc.pathOpen) dc.path.moveTo(dc.ToDevice(x, y));
        return TRUE;
    });
}

BOOL LineTo(HDC hdc, int x, int y)
{
    return WithDraw(hdc, [&](Dc &dc) {
        // The line's start is taken from the current position before the next statement replaces
        // it; the bounds and the stroke both need the old value.
        POINT pts[2] = {dc.st.curPos, POINT{x, y}};
        dc.st.curPos = pts[1];
        if (dc.rec) {
            Writer w;
            w.I32(x);
            w.I32(y);
            QRectF b = DeviceBoundsOf(dc, pts, 2);
            Emit(dc, EMR_LINETO, w.b, &b);
            return TRUE;
        }
        std::vector<QPointF> v = ToDevice(dc, pts, 2);
        if (dc.pathOpen) {
            PathAddLines(dc, {v[1]}, true);
            return TRUE;
        }
        StrokePolyline(dc, v, false);
        return TRUE;
    });
}

BOOL Polyline(HDC hdc, const POINT *apt, int n)
{
    // Settled before the handle is looked up: zero or one point draws nothing and counts as
    // success, while a negative count or a null array fails.
    if (!apt || n < 2) return n >= 0 && apt ? TRUE : FALSE;
    return WithDraw(hdc, [&](Dc &dc) {
        if (dc.rec) {
            RecordPoly(dc, EMR_POLYLINE16, EMR_POLYLINE, apt, (size_t)n, DeviceBoundsOf(dc, apt, (size_t)n));
            return TRUE;
        }
        std::vector<QPointF> v = ToDevice(dc, apt, (size_t)n);
        if (dc.pathOpen) {
            PathAddLines(dc, v, false);
            return TRUE;
        }
        StrokePolyline(dc, v, false);
        return TRUE;
    });
}

BOOL PolylineTo(HDC hdc, const POINT *apt, DWORD n)
{
    if (!apt) return FALSE;
    return WithDraw(hdc, [&](Dc &dc) {
        if (n == 0) return TRUE;
        if (dc.rec) {
            // The current position is where the line starts, so it goes into the bounds. It is not
            // among the recorded points, because playback supplies its own.
            std::vector<POINT> all{dc.st.curPos};
            all.insert(all.end(), apt, apt + n);
            RecordPoly(dc, EMR_POLYLINETO16, EMR_POLYLINETO, apt, n, DeviceBoundsOf(dc, all.data(), all.size()));
            dc.st.curPos = apt[n - 1];
            return TRUE;
        }
        std::vector<POINT> all{dc.st.curPos};
        all.insert(all.end(), apt, apt + n);
        std::vector<QPointF> v = ToDevice(dc, all.data(), all.size());
        // The first point is dropped for a path: PathAddLines joins on from the current position
        // by itself.
        if (dc.pathOpen) PathAddLines(dc, std::vector<QPointF>(v.begin() + 1, v.end()), true);
        else StrokePolyline(dc, v, false);
        // Moved last, because PathAddLines reads the current position to decide whether a moveTo
        // is needed.
        dc.st.curPos = apt[n - 1];
        return TRUE;
    });
}

BOOL PolyPolyline(HDC hdc, const POINT *apt, const DWORD *asz, DWORD csz)
{
    if (!apt || !asz) return FALSE;
    return WithDraw(hdc, [&](Dc &dc) {
        size_t total = 0;
        for (DWORD i = 0; i < csz; ++i) {
            // Checked for the whole call before anything is drawn or recorded, so a bad count
            // leaves no partial output.
            if (asz[i] < 2) return FALSE;
            total += asz[i];
        }
        if (dc.rec) {
            RecordPolyPoly(dc, EMR_POLYPOLYLINE16, EMR_POLYPOLYLINE, apt, asz, csz, total,
                           DeviceBoundsOf(dc, apt, total));
            return TRUE;
        }
        size_t at = 0;
        for (DWORD i = 0; i < csz; ++i) {
            std::vector<QPointF> v = ToDevice(dc, apt + at, asz[i]);
            if (dc.pathOpen) PathAddLines(dc, v, false);
            else StrokePolyline(dc, v, false);
            at += asz[i];
        }
        return TRUE;
    });
}

static void FillPolygonsDevice(Dc &dc, const std::vector<std::vector<QPointF>> &polys)
{
    QBrush qb;
    if (MakeQBrush(dc, dc.st.brush.get(), qb)) {
        // The polygons share one path so that the fill mode can act across them. In alternate mode
        // a polygon inside another cuts a hole, which filling them one by one could not do.
        QPainterPath path;
        path.setFillRule(dc.st.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        for (const auto &poly : polys) {
            if (poly.size() < 2) continue;
            path.moveTo(poly[0]);
            for (size_t i = 1; i < poly.size(); ++i) path.lineTo(poly[i]);
            path.closeSubpath();
        }
        if (Far(path.boundingRect())) FarShape(dc, path, &qb, nullptr);
        else PaintShape(dc, path.boundingRect(), [&](QPainter &p) { p.fillPath(path, qb); });
    }
    // Outlines come after the fill and are stroked per polygon. They are drawn even if there is no
    // brush.
    for (const auto &poly : polys) StrokePolyline(dc, poly, true);
}

BOOL PolyPolygon(HDC hdc, const POINT *apt, const INT *asz, int csz)
{
    if (!apt || !asz || csz <= 0) return FALSE;
    return WithDraw(hdc, [&](Dc &dc) {
        size_t total = 0;
        std::vector<DWORD> counts;
        for (int i = 0; i < csz; ++i) {
            // As in PolyPolyline, one bad count rejects the call before any output.
            if (asz[i] < 2) return FALSE;
            total += (size_t)asz[i];
            counts.push_back((DWORD)asz[i]);
        }
        if (dc.rec) {
            // A single polygon gets the simpler record, which has no table of counts. This is also
            // the case for calls that come from Polygon.
            if (csz == 1) RecordPoly(dc, EMR_POLYGON16, EMR_POLYGON, apt, total, DeviceBoundsOf(dc, apt, total));
            else RecordPolyPoly(dc, EMR_POLYPOLYGON16, EMR_POLYPOLYGON, apt, counts.data(), (size_t)csz, total,
                                DeviceBoundsOf(dc, apt, total));
            return TRUE;
        }
        std::vector<std::vector<QPointF>> polys;
        size_t at = 0;
        for (int i = 0; i < csz; ++i) {
            polys.push_back(ToDevice(dc, apt + at, (size_t)asz[i]));
            at += (size_t)asz[i];
        }
        if (dc.pathOpen) {
            for (auto &p : polys) {
                PathAddLines(dc, p, false);
                dc.path.closeSubpath();
            }
            return TRUE;
        }
        FillPolygonsDevice(dc, polys);
        return TRUE;
    });
}

BOOL Polygon(HDC hdc, const POINT *apt, int n)
{
    // A polygon is a set of one. A count below 2 is rejected by the check in PolyPolygon.
    INT c = n;
    return PolyPolygon(hdc, apt, &c, 1);
}

static QPainterPath BezierPath(const std::vector<QPointF> &v)
{
    // The first point is the start and each further three make one curve, so v must not be empty.
    // Callers have checked the count; a leftover of fewer than three points would be ignored.
    QPainterPath path;
    path.moveTo(v[0]);
    for (size_t i = 1; i + 2 < v.size(); i += 3) path.cubicTo(v[i], v[i + 1], v[i + 2]);
    return path;
}

BOOL PolyBezier(HDC hdc, const POINT *apt, DWORD n)
{
    // One start point plus three per curve: 4, 7, 10 and so on are valid.
    if (!apt || n < 4 || (n - 1) % 3) return FALSE;
    return WithDraw(hdc, [&](Dc &dc) {
        if (dc.rec) {
            RecordPoly(dc, EMR_POLYBEZIER16, EMR_POLYBEZIER, apt, n, DeviceBoundsOf(dc, apt, n));
            return TRUE;
        }
        std::vector<QPointF> v = ToDevice(dc, apt, n);
        QPainterPath path = BezierPath(v);
        if (dc.pathOpen) {
            dc.path.addPath(path);
            return TRUE;
        }
        FillStrokePath(dc, path, false, true);
        return TRUE;
    });
}

BOOL PolyBezierTo(HDC hdc, const POINT *apt, DWORD n)
{
    // Here the start is the current position, so the count must be a plain multiple of three. Zero
    // passes the test and succeeds below without drawing.
    if (!apt || n % 3) return FALSE;
    return WithDraw(hdc, [&](Dc &dc) {
        if (n == 0) return TRUE;
        // Putting the current position in front gives the same layout as PolyBezier uses, so
        // BezierPath serves both.
        std::vector<POINT> all{dc.st.curPos};
        all.insert(all.end(), apt, apt + n);
        if (dc.rec) {
            RecordPoly(dc, EMR_POLYBEZIERTO16, EMR_POLYBEZIERTO, apt, n, DeviceBoundsOf(dc, all.data(), all.size()));
            dc.st.curPos = apt[n - 1];
            return TRUE;
        }
        std::vector<QPointF> v = ToDevice(dc, all.data(), all.size());
        if (dc.pathOpen) {
            PathAddLines(dc, {}, true);
            if (dc.path.elementCount() == 0) dc.path.moveTo(v[0]);
            for (size_t i = 1; i + 2 < v.size(); i += 3) dc.path.cubicTo(v[i], v[i + 1], v[i + 2]);
        } else {
            FillStrokePath(dc, BezierPath(v), false, true);
        }
        dc.st.curPos = apt[n - 1];
        return TRUE;
    });
}

BOOL PolyDraw(HDC hdc, const POINT *apt, const BYTE *aj, int n)
{
    if (!apt || !aj || n < 0) return FALSE;
    // Checked first: a bad type draws nothing.
    for (int i = 0; i < n; ++i) {
        // The close flag is masked off because it may be combined with a line or curve type.
        BYTE t = aj[i] & ~PT_CLOSEFIGURE;
        if (t != PT_MOVETO && t != PT_LINETO && t != PT_BEZIERTO) return FALSE;
        if (t == PT_BEZIERTO) {
            if (i + 2 >= n || (aj[i + 1] & ~PT_CLOSEFIGURE) != PT_BEZIERTO ||
                (aj[i + 2] & ~PT_CLOSEFIGURE) != PT_BEZIERTO)
                return FALSE;
            // A curve takes three entries, all of which must be marked as curve points. They have
            // been checked together, so the loop goes on after them.
            i += 2;
        }
    }
    // The figure is replayed through the single calls, which take care of recording, the open path
    // and the current position themselves.
    for (int i = 0; i < n; ++i) {
        BYTE t = aj[i] & ~PT_CLOSEFIGURE;
        if (t == PT_MOVETO) MoveToEx(hdc, apt[i].x, apt[i].y, nullptr);
        else if (t == PT_LINETO) LineTo(hdc, apt[i].x, apt[i].y);
        else {
            PolyBezierTo(hdc, apt + i, 3);
            i += 2;
        }
        // After a curve, i already stands on its last point, which is the one whose close flag
        // counts.
        if (aj[i] & PT_CLOSEFIGURE) CloseFigure(hdc);
    }
    return TRUE;
}

// Rectangle-like shapes. `make` builds the device path of the shape inside `box`.
static BOOL BoxShape(HDC hdc, DWORD emr, int l, int t, int r, int b, const std::vector<LONG> &extra,
                     const std::function<QPainterPath(const QRectF &)> &make, bool rectangle)
{
    return WithDraw(hdc, [&](Dc &dc) {
        if (dc.rec) {
            Writer w;
            w.Rect(RECT{l, t, r, b});
            for (LONG v : extra) w.I32(v);
            // All four corners are taken because under rotation two opposite ones would not bound
            // the shape.
            POINT c[4] = {{l, t}, {r, t}, {l, b}, {r, b}};
            QRectF bounds = DeviceBoundsOf(dc, c, 4);
            Emit(dc, emr, w.b, &bounds);
            return TRUE;
        }
        QPainterPath path;
        // While boxes stay upright, make gets a box in device pixels. Otherwise it gets the
        // logical box and its result is mapped afterwards. Anything make captures, such as corner
        // radii, must be in the matching units.
        if (AxisAligned(dc)) {
            QRect box = DeviceBox(dc, l, t, r, b);
            // An empty box is a success that draws nothing and adds nothing to the path.
            if (box.width() <= 0 || box.height() <= 0) return TRUE;
            const Pen *pen = dc.st.pen.get();
            bool nullPen = !pen || pen->Kind() == PS_NULL;
            // Without a pen the shape is a pixel smaller on the right and bottom.
            QRectF f = nullPen ? QRectF(box.left(), box.top(), box.width() - 1, box.height() - 1)
                               : QRectF(box.left(), box.top(), box.width(), box.height());
            // A stroke is centred on its path, so half of it would stick out of the box. Moving
            // the path in by half the width keeps it inside: a 10-pixel pen on a box from 0 to 100
            // runs from 5 to 95.
            if (pen && pen->Kind() == PS_INSIDEFRAME && !ThinPen(dc, *pen)) {
                double hw = dc.DeviceLength(pen->width) / 2;
                f.adjust(hw, hw, -hw, -hw);
            }
            if (dc.pathOpen) {
                dc.path.addPath(make(f));
                return TRUE;
            }
            // Thin or missing outlines on a raster target are done with exact pixels; other cases
            // go on as a path.
            if (rectangle && dc.IsRaster() && (nullPen || ThinPen(dc, *pen))) {
                // Exact pixel rules: the interior inside the one-pixel frame.
                QBrush qb;
                const Brush *br = dc.st.brush.get();
                bool hatchTransparent = br && br->style == BS_HATCHED && dc.st.bkMode == TRANSPARENT;
                // For pixels 10 to 19 a thin pen draws the frame on 10 and 19 and the brush fills
                // 11 to 18, so no pixel is painted twice. Without a pen the fill covers 10 to 18.
                QRect inner = nullPen ? f.toRect() : QRect(box.adjusted(1, 1, -1, -1));
                PatternSource pat;
                if (!inner.isEmpty() && !hatchTransparent && MakePattern(dc, br, pat)) {
                    // RasterBlt works in target coordinates, so the DC's origin is added here.
                    // PaintShape in the other branch adds it itself.
                    QRect area = inner.translated(dc.org.x, dc.org.y);
                    RasterBlt(*dc.Pixels(), dc.TargetClip(), area, BltSource{}, &pat, Rop2ToRop3(dc.st.rop2));
                    dc.Damaged(area);
                } else if (!inner.isEmpty() && hatchTransparent && MakeQBrush(dc, br, qb)) {
                    // A transparent hatch has gaps that must leave the target as it is. MakeQBrush
                    // gives those gaps zero alpha, so this case is painted as a shape and not as a
                    // solid block of pattern.
                    PaintShape(dc, QRectF(inner), [&](QPainter &p) { p.fillRect(inner, qb); });
                }
                if (!nullPen) {
                    // These corners are the outermost pixels of the box themselves, as QRect's
                    // right and bottom are inclusive.
                    std::vector<QPointF> frame{QPointF(box.left(), box.top()), QPointF(box.right(), box.top()),
                                               QPointF(box.right(), box.bottom()), QPointF(box.left(), box.bottom())};
                    StrokePolyline(dc, frame, true);
                }
                return TRUE;
            }
            path = make(f);
            if (!nullPen && ThinPen(dc, *pen)) {
                // A thin outline lies on the outermost pixels: fill and stroke one pixel in.
                path = make(QRectF(box.left(), box.top(), box.width() - 1, box.height() - 1));
            }
        } else {
            if (l > r) std::swap(l, r);
            if (t > b) std::swap(t, b);
            // Built upright in logical units and then mapped, so a rotated or sheared DC turns the
            // outline with it. The casts to double keep r - l from overflowing int.
            path = dc.LogicalToDevice().map(make(QRectF(l, t, (double)r - l, (double)b - t)));
            if (dc.pathOpen) {
                dc.path.addPath(path);
                return TRUE;
            }
        }
        FillStrokePath(dc, path, true, true);
        return TRUE;
    });
}

BOOL Rectangle(HDC hdc, int l, int t, int r, int b)
{
    // The final true allows the exact pixel route in BoxShape, which fills and frames plain
    // rectangles and would be wrong for curved outlines.
    return BoxShape(hdc, EMR_RECTANGLE, l, t, r, b, {}, [](const QRectF &f) {
        QPainterPath p;
        p.addRect(f);
        return p;
    }, true);
}

BOOL Ellipse(HDC hdc, int l, int t, int r, int b)
{
    return BoxShape(hdc, EMR_ELLIPSE, l, t, r, b, {}, [](const QRectF &f) {
        QPainterPath p;
        p.addEllipse(f);
        return p;
    }, false);
}

BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int w, int h)
{
    auto dc = GetDc(hdc);
    if (!dc) return FALSE;
    QTransform m = dc->LogicalToDevice();
    // w and h are full corner widths and heights, so they are halved to radii. These are scaled to
    // pixels because BoxShape hands over a device box when upright: w = 20 at a scale of 3 gives
    // 30. The unscaled halves serve the logical box in the other case.
    double rx = std::fabs(w * m.m11()) / 2, ry = std::fabs(h * m.m22()) / 2;
    bool aligned = AxisAligned(*dc);
    return BoxShape(hdc, EMR_ROUNDRECT, l, t, r, b, {w, h}, [&](const QRectF &f) {
        QPainterPath p;
        if (aligned) p.addRoundedRect(f, rx, ry);
        else p.addRoundedRect(f, std::abs(w) / 2.0, std::abs(h) / 2.0);
        return p;
    }, false);
}

// Arcs: the radial points give the angles as seen from the box's centre.
enum class ArcKind { Arc, Chord, Pie, ArcTo };

// Builds all four arc kinds in logical units, so that angles refer to the unrotated ellipse, then
// maps the path to the device. Arc and ArcTo are only stroked; Chord and Pie are closed and filled
// as well.
static BOOL ArcShape(HDC hdc, ArcKind kind, int l, int t, int r, int b, int x1, int y1, int x2, int y2)
{
    return WithDraw(hdc, [&](Dc &dc) {
        if (dc.rec) {
            Writer w;
            w.Rect(RECT{l, t, r, b});
            w.I32(x1); w.I32(y1); w.I32(x2); w.I32(y2);
            POINT c[4] = {{l, t}, {r, t}, {l, b}, {r, b}};
            QRectF bounds = DeviceBoundsOf(dc, c, 4);
            DWORD emr = kind == ArcKind::Arc ? EMR_ARC : kind == ArcKind::Chord ? EMR_CHORD : kind == ArcKind::Pie ? EMR_PIE : EMR_ARCTO;
            Emit(dc, emr, w.b, &bounds);
            return TRUE;
        }
        if (l > r) std::swap(l, r);
        if (t > b) std::swap(t, b);
        QRectF box(l, t, (double)r - l, (double)b - t);
        double cx = box.center().x(), cy = box.center().y();
        double rx = box.width() / 2, ry = box.height() / 2;
        // A flat box has no ellipse, and the angle formula below would divide by zero.
        if (rx <= 0 || ry <= 0) return TRUE;
        // Parametric angles of the radial lines; Qt's degrees run counter-clockwise on screen.
        auto angle = [&](int x, int y) { return std::atan2(-(y - cy) / ry, (x - cx) / rx) * 180.0 / M_PI; };
        // Dividing by the radii treats the ellipse as a circle. In a box of 200 by 100, a radial
        // point at the lower right corner gives atan2(-1, 1) = -45 degrees, although the line to
        // it is flatter than that.
        double a1 = angle(x1, y1), a2 = angle(x2, y2);
        QTransform m = dc.LogicalToDevice();
        // The sweep is brought to the sign of the arc direction. From 0 to 90 degrees it is 90
        // counter-clockwise and -270 clockwise. Equal angles give a full turn and not an empty
        // arc.
        double sweep = a2 - a1;
        if (dc.st.arcDirection == AD_COUNTERCLOCKWISE) { while (sweep <= 0) sweep += 360; }
        else { while (sweep >= 0) sweep -= 360; }
        QPainterPath lp;
        // The y term is subtracted because angles grow counter-clockwise while y grows downward.
        QPointF start(cx + rx * std::cos(a1 * M_PI / 180), cy - ry * std::sin(a1 * M_PI / 180));
        if (kind == ArcKind::Pie) {
            // A pie starts at the centre, so closing the subpath later draws the second straight
            // side.
            lp.moveTo(cx, cy);
            lp.lineTo(start);
        } else {
            lp.moveTo(start);
        }
        lp.arcTo(box, a1, sweep);
        if (kind == ArcKind::Chord || kind == ArcKind::Pie) lp.closeSubpath();
        QPainterPath dp = m.map(lp);
        if (kind == ArcKind::ArcTo) {
            QPointF s = m.map(start);
            std::vector<QPointF> line{dc.ToDevice(dc.st.curPos.x, dc.st.curPos.y), s};
            // The end is read from the logical path, not the mapped one, because the current
            // position is kept in logical units.
            QPointF end = lp.currentPosition();
            dc.st.curPos = POINT{DeviceInt(end.x()), DeviceInt(end.y())};
            if (dc.pathOpen) {
                PathAddLines(dc, {s}, true);
                dc.path.connectPath(dp);
                return TRUE;
            }
            StrokePolyline(dc, line, false);
            FillStrokePath(dc, dp, false, true);
            return TRUE;
        }
        if (dc.pathOpen) {
            dc.path.addPath(dp);
            return TRUE;
        }
        // An open arc has no interior and gets no brush.
        FillStrokePath(dc, dp, kind != ArcKind::Arc, true);
        return TRUE;
    });
}

BOOL Arc(HDC hdc, int l, int t, int r, int b, int x1, int y1, int x2, int y2)
{
    return ArcShape(hdc, ArcKind::Arc, l, t, r, b, x1, y1, x2, y2);
}
BOOL ArcTo(HDC hdc, int l, int t, int r, int b, int x1, int y1, int x2, int y2)
{
    return ArcShape(hdc, ArcKind::ArcTo, l, t, r, b, x1, y1, x2, y2);
}
BOOL Chord(HDC hdc, int l, int t, int r, int b, int x1, int y1, int x2, int y2)
{
    return ArcShape(hdc, ArcKind::Chord, l, t, r, b, x1, y1, x2, y2);
}
BOOL Pie(HDC hdc, int l, int t, int r, int b, int x1, int y1, int x2, int y2)
{
    return ArcShape(hdc, ArcKind::Pie, l, t, r, b, x1, y1, x2, y2);
}

BOOL AngleArc(HDC hdc, int x, int y, DWORD r, FLOAT start, FLOAT sweep)
{
    auto dc = GetDc(hdc);
    // The radius is unsigned but is cast to a signed type for the recorded bounds, so values
    // beyond the signed range are refused.
    if (!dc || r > 0x7FFFFFFF) return FALSE;
    if (dc->rec) {
        Writer w;
        w.I32(x); w.I32(y); w.U32(r); w.F32(start); w.F32(sweep);
        POINT c[2] = {{x - (LONG)r, y - (LONG)r}, {x + (LONG)r, y + (LONG)r}};
        QRectF b = DeviceBoundsOf(*dc, c, 2);
        Emit(*dc, EMR_ANGLEARC, w.b, &b);
        return TRUE;
    }
    QRectF box(x - (double)r, y - (double)r, 2.0 * r, 2.0 * r);
    QPainterPath lp;
    QPointF s(x + r * std::cos(start * M_PI / 180), y - r * std::sin(start * M_PI / 180));
    // The path begins at the current position, so the connecting line and the arc form one figure
    // with a proper join between them.
    QPointF from = QPointF(dc->st.curPos.x, dc->st.curPos.y);
    lp.moveTo(from);
    lp.lineTo(s);
    lp.arcTo(box, start, sweep);
    QPointF end = lp.currentPosition();
    // Taken from the path before mapping, so the current position stays in logical units.
    dc->st.curPos = POINT{DeviceInt(end.x()), DeviceInt(end.y())};
    QPainterPath dp = dc->LogicalToDevice().map(lp);
    if (dc->pathOpen) {
        // connectPath joins the new piece to the open figure, where addPath would begin another
        // one.
        dc->path.connectPath(dp);
        return TRUE;
    }
    FillStrokePath(*dc, dp, false, true);
    return TRUE;
}

// ---- pixels ---------------------------------------------------------------------------------
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    auto dc = GetDc(hdc);
    if (!dc) return CLR_INVALID;
    if (dc->rec) {
        Writer w;
        w.I32(x); w.I32(y); w.U32(color);
        QPointF p = dc->ToDevice(x, y);
        QRectF b(p, QSizeF(1, 1));
        Emit(*dc, EMR_SETPIXELV, w.b, &b);
        return color;
    }
    QPoint p = dc->ToDevicePt(x, y) + QPoint(dc->org.x, dc->org.y);
    COLORREF c = ResolveColor(*dc, color);
    if (PixelBuffer *px = dc->Pixels()) {
        // A point outside the clip is reported as a failure, which also makes SetPixelV return
        // FALSE for it.
        if (!dc->TargetClip().contains(p)) return CLR_INVALID;
        DWORD v = px->FromColor(c);
        px->Write(p.x(), p.y(), v);
        dc->Damaged(QRect(p, QSize(1, 1)));
        // Returns the colour the target really holds, converted back from its pixel format. It can
        // differ from the one asked for when the format has fewer colours.
        return px->ToColor(v);
    }
    if (QPainter *painter = dc->VectorPainter()) {
        painter->fillRect(QRect(p, QSize(1, 1)), QColor(ToQRgb(c)));
        return c;
    }
    return CLR_INVALID;
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) { return SetPixel(hdc, x, y, color) != CLR_INVALID; }

// Optional hook shared by the whole process. While it is null, OwnWindowsPixel reports that
// nothing is readable.
static VnGdi::ScreenPixelReader g_screenPixelReader = nullptr;

void VnGdi::SetScreenPixelReader(ScreenPixelReader reader) { g_screenPixelReader = reader; }

// The window layer's own windows under a point of the screen.
static COLORREF OwnWindowsPixel(int x, int y)
{
    COLORREF colour = 0;
    // Masking to 24 bits keeps stray high bits from making a valid colour look like CLR_INVALID.
    return g_screenPixelReader && g_screenPixelReader(x, y, colour) ? (colour & 0xFFFFFF) : CLR_INVALID;
}

// The desktop's pixel under a point of the screen: what the window system
// lets the program read (all of it on X11; on the offscreen platform the
// program's own windows), else what the program's own windows show there;
// CLR_INVALID where nothing readable shows.
static COLORREF ScreenPixel(int x, int y)
{
    // The cast gives null when there is no application object or it is not a GUI one; no screen
    // can then be asked and the program's own windows are the only source.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    QScreen *screen = app ? app->screenAt(QPoint(x, y)) : nullptr;
    // A point that lies on no screen is still tried through the primary one.
    if (!screen && app) screen = app->primaryScreen();
    if (!screen) return OwnWindowsPixel(x, y);
    const QPoint origin = screen->geometry().topLeft();
    // The grab takes coordinates relative to the screen, so the screen's origin is subtracted: x =
    // 2000 on a screen that starts at 1920 becomes 80.
    const QImage image = screen->grabWindow(0, x - origin.x(), y - origin.y(), 1, 1).toImage();
    if (image.isNull() || image.width() < 1 || image.height() < 1) return OwnWindowsPixel(x, y);
    const QRgb p = image.pixel(0, 0);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    auto dc = GetDc(hdc);
    if (!dc) return CLR_INVALID;
    // The screen is read through the window system and not from a pixel buffer of the DC.
    if (dc->kind == DcKind::Screen) {
        const QPoint p = dc->ToDevicePt(x, y) + QPoint(dc->org.x, dc->org.y);
        return ScreenPixel(p.x(), p.y());
    }
    PixelBuffer *px = dc->Pixels();
    // Targets without a pixel buffer, such as vector ones, have nothing to read back.
    if (!px) return CLR_INVALID;
    QPoint p = dc->ToDevicePt(x, y) + QPoint(dc->org.x, dc->org.y);
    if (!dc->TargetClip().contains(p)) return CLR_INVALID;
    return px->ToColor(px->Read(p.x(), p.y()));
}

BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type)
{
    auto dc = GetDc(hdc);
    if (!dc) return FALSE;
    if (dc->rec) {
        Writer w;
        w.I32(x); w.I32(y); w.U32(color); w.U32(type);
        Emit(*dc, EMR_EXTFLOODFILL, w.b, nullptr);
        return TRUE;
    }
    PixelBuffer *px = dc->Pixels();
    if (!px) return FALSE;
    QPoint start = dc->ToDevicePt(x, y) + QPoint(dc->org.x, dc->org.y);
    QRegion clip = dc->TargetClip();
    if (!clip.contains(start)) return FALSE;
    // The reference is converted to the target's pixel format once, so the comparisons below work
    // on raw pixel values and also match colours the format had to round.
    DWORD ref = px->FromColor(ResolveColor(*dc, color));
    auto inside = [&](int px_, int py_) {
        DWORD v = px->Read(px_, py_);
        // FLOODFILLSURFACE spreads over pixels equal to the reference; the border mode spreads
        // until it meets one.
        return type == FLOODFILLSURFACE ? v == ref : v != ref;
    };
    if (!inside(start.x(), start.y())) return FALSE;
    PatternSource pat;
    if (!MakePattern(*dc, dc->st.brush.get(), pat)) return FALSE;
    // Mark first, paint after: the fill colour may equal the boundary.
    const int w = px->width, h = px->height;
    std::vector<uint8_t> mark((size_t)w * h, 0);
    std::vector<QPoint> stack{start};
    // Fills by spans: a seed taken from the stack is widened left and right along its row, the
    // span is marked, and fillable pixels above and below become new seeds. An explicit stack is
    // used because recursion could run out of call stack on large areas.
    while (!stack.empty()) {
        QPoint p = stack.back();
        stack.pop_back();
        int yy = p.y(), xl = p.x();
        // The same pixel can be pushed from several neighbours before it is handled, so seeds
        // already marked are dropped. The marks also guarantee that the loop ends.
        if (mark[(size_t)yy * w + xl]) continue;
        while (xl > 0 && !mark[(size_t)yy * w + xl - 1] && inside(xl - 1, yy) && clip.contains(QPoint(xl - 1, yy))) --xl;
        int xr = p.x();
        while (xr + 1 < w && !mark[(size_t)yy * w + xr + 1] && inside(xr + 1, yy) && clip.contains(QPoint(xr + 1, yy))) ++xr;
        for (int xx = xl; xx <= xr; ++xx) {
            mark[(size_t)yy * w + xx] = 1;
            for (int dy : {-1, 1}) {
                int ny = yy + dy;
                if (ny < 0 || ny >= h || mark[(size_t)ny * w + xx]) continue;
                if (inside(xx, ny) && clip.contains(QPoint(xx, ny))) stack.emplace_back(xx, ny);
            }
        }
    }
    // The marked pixels receive the brush directly; the DC's raster operation plays no part.
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx)
            if (mark[(size_t)yy * w + xx]) px->Write(xx, yy, pat.At(xx, yy));
    dc->Damaged(QRect(0, 0, w, h));
    return TRUE;
}

BOOL FloodFill(HDC hdc, int x, int y, COLORREF color) { return ExtFloodFill(hdc, x, y, color, FLOODFILLBORDER); }

BOOL GradientFill(HDC hdc, PTRIVERTEX v, ULONG nv, PVOID mesh, ULONG nm, ULONG mode)
{
    auto dc = GetDc(hdc);
    if (!dc || !v || !mesh) return FALSE;
    // Channels are 16 bits wide and the high byte is the visible one: 0xFF00 becomes 255.
    auto col = [](const TRIVERTEX &t) { return QColor(t.Red >> 8, t.Green >> 8, t.Blue >> 8); };
    for (ULONG i = 0; i < nm; ++i) {
        if (mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V) {
            const GRADIENT_RECT &g = static_cast<const GRADIENT_RECT *>(mesh)[i];
            // Indices come from the caller's mesh and are checked per element. Elements before a
            // bad one have already been painted when FALSE is returned.
            if (g.UpperLeft >= nv || g.LowerRight >= nv) return FALSE;
            const TRIVERTEX &a = v[g.UpperLeft], &b = v[g.LowerRight];
            QRect box = DeviceBox(*dc, a.x, a.y, b.x, b.y);
            // The gradient ends one past the last pixel, at the exclusive edge. For pixels 0 to 99
            // it runs from 0 to 100, so two adjoining rectangles meet at the same colour.
            QLinearGradient lg(box.topLeft(), mode == GRADIENT_FILL_RECT_H ? QPointF(box.right() + 1, box.top())
                                                                         : QPointF(box.left(), box.bottom() + 1));
            lg.setColorAt(0, col(a));
            lg.setColorAt(1, col(b));
            PaintShape(*dc, QRectF(box), [&](QPainter &p) { p.fillRect(box, lg); });
        } else if (mode == GRADIENT_FILL_TRIANGLE) {
            const GRADIENT_TRIANGLE &g = static_cast<const GRADIENT_TRIANGLE *>(mesh)[i];
            if (g.Vertex1 >= nv || g.Vertex2 >= nv || g.Vertex3 >= nv) return FALSE;
            const TRIVERTEX *t[3] = {&v[g.Vertex1], &v[g.Vertex2], &v[g.Vertex3]};
            QPointF p[3];
            for (int k = 0; k < 3; ++k) p[k] = dc->ToDevice(t[k]->x, t[k]->y);
            QPolygonF poly{p[0], p[1], p[2]};
            // Limiting the box to the target keeps the image small even if the triangle is huge.
            // The target rectangle is moved back to device coordinates first, because the box is
            // in those.
            QRect box = poly.boundingRect().toAlignedRect().intersected(dc->TargetRect().translated(-dc->org.x, -dc->org.y));
            if (box.isEmpty()) continue;
            // Twice the signed area of the triangle. Near zero the corners lie on a line: there is
            // nothing to fill, and the weights below would divide by it.
            double den = (p[1].y() - p[2].y()) * (p[0].x() - p[2].x()) + (p[2].x() - p[1].x()) * (p[0].y() - p[2].y());
            if (std::fabs(den) < 1e-9) continue;
            QImage img(box.size(), QImage::Format_ARGB32_Premultiplied);
            img.fill(0);
            for (int yy = 0; yy < img.height(); ++yy)
                for (int xx = 0; xx < img.width(); ++xx) {
                    // Weights are taken at pixel centres. For corners (0,0), (10,0), (0,10) den is
                    // 100, and the pixel at (2,2) gets 0.5, 0.25 and 0.25. The sign of den cancels
                    // out, so either winding works.
                    double px_ = box.left() + xx + 0.5, py_ = box.top() + yy + 0.5;
                    double w0 = ((p[1].y() - p[2].y()) * (px_ - p[2].x()) + (p[2].x() - p[1].x()) * (py_ - p[2].y())) / den;
                    double w1 = ((p[2].y() - p[0].y()) * (px_ - p[2].x()) + (p[0].x() - p[2].x()) * (py_ - p[2].y())) / den;
                    double w2 = 1 - w0 - w1;
                    // A negative weight means the centre lies outside the triangle; the pixel
                    // stays transparent and PaintShape leaves the target alone there.
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    // Mixes the 16-bit channels by the weights, then scales them to 8 bits. The
                    // clamp below catches small rounding errors at the corners.
                    int r = (int)((w0 * t[0]->Red + w1 * t[1]->Red + w2 * t[2]->Red) / 256);
                    int gg = (int)((w0 * t[0]->Green + w1 * t[1]->Green + w2 * t[2]->Green) / 256);
                    int bb = (int)((w0 * t[0]->Blue + w1 * t[1]->Blue + w2 * t[2]->Blue) / 256);
                    img.setPixel(xx, yy, qRgb(std::clamp(r, 0, 255), std::clamp(gg, 0, 255), std::clamp(bb, 0, 255)));
                }
            PaintShape(*dc, QRectF(box), [&](QPainter &pp) { pp.drawImage(box.topLeft(), img); });
        } else {
            return FALSE;
        }
    }
    return TRUE;
}

// ---- regions drawn ------------------------------------------------------------------------------
static BOOL FillRegionWith(Dc &dc, const QRegion &logical, const Brush *brush, DWORD rop)
{
    QRegion dev = ToDeviceRegion(dc, logical);
    if (PixelBuffer *px = dc.Pixels()) {
        PatternSource pat;
        bool usesPattern = RopUsesPattern(rop);
        // No usable brush means nothing to paint, which counts as success. Operations that ignore
        // the pattern get past this with a null brush, as InvertRgn needs.
        if (usesPattern && !MakePattern(dc, brush, pat)) return TRUE;
        // The region itself acts as the clip, so one blit over its bounding box paints exactly the
        // region's visible part.
        QRegion clip = dc.TargetClip().intersected(dev.translated(dc.org.x, dc.org.y));
        RasterBlt(*px, clip, clip.boundingRect(), BltSource{}, usesPattern ? &pat : nullptr, rop);
        dc.Damaged(clip.boundingRect());
        return TRUE;
    }
    if (QPainter *p = dc.VectorPainter()) {
        QBrush qb;
        p->save();
        if (auto c = dc.DeviceClip()) p->setClipRegion(c->translated(dc.org.x, dc.org.y));
        p->translate(dc.org.x, dc.org.y);
        // 0x55 inverts the destination, whether it comes from DSTINVERT or from R2_NOT by way of
        // Rop2ToRop3. The colour black has no effect in this mode. Other operations are painted
        // here as a plain fill.
        if ((rop >> 16 & 0xFF) == 0x55) {
            p->setCompositionMode(QPainter::RasterOp_NotDestination);
            for (const QRect &r : dev) p->fillRect(r, Qt::black);
        } else if (MakeQBrush(dc, brush, qb)) {
            for (const QRect &r : dev) p->fillRect(r, qb);
        }
        p->restore();
    }
    return TRUE;
}

static void RecordRegion(Dc &dc, DWORD emr, const QRegion &rgn, int brushIndex, int fw, int fh)
{
    Writer rd;
    QRect b = rgn.boundingRect();
    // The region is written as a 32-byte header (its size, type, rectangle count, data size and
    // bounds) followed by 16 bytes per rectangle, so three rectangles take 48 bytes. QRect's
    // inclusive right and bottom become exclusive by adding 1.
    rd.U32(32);
    rd.U32(RDH_RECTANGLES);
    rd.U32((DWORD)rgn.rectCount());
    rd.U32((DWORD)rgn.rectCount() * 16);
    if (rgn.isEmpty()) rd.Rect(RECT{0, 0, 0, 0});
    else rd.Rect(RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1});
    for (const QRect &r : rgn) rd.Rect(RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    Writer w;
    w.Rect(RECT{0, 0, -1, -1});
    w.U32((DWORD)rd.Size());
    // A negative index stands for a record without a brush field. The fields must stay in this
    // order: bounds, data size, brush, frame size, region data.
    if (brushIndex >= 0) w.U32((DWORD)brushIndex);
    if (emr == EMR_FRAMERGN) { w.I32(fw); w.I32(fh); }
    w.Bytes(rd.b.data(), rd.Size());
    QRectF bounds = ToDeviceRegion(dc, rgn).boundingRect();
    Emit(dc, emr, w.b, &bounds);
}

BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr)
{
    auto dc = GetDc(hdc);
    auto r = Get<Region>(hrgn, OBJ_REGION);
    auto b = Get<Brush>(hbr, OBJ_BRUSH);
    if (!dc || !r || !b) return FALSE;
    if (dc->rec) {
        // The record refers to the brush by its index in the recording, not by the caller's
        // handle.
        int idx = dc->rec->IndexOf(hbr, b);
        RecordRegion(*dc, EMR_FILLRGN, r->rgn, idx, 0, 0);
        return TRUE;
    }
    return FillRegionWith(*dc, r->rgn, b.get(), Rop2ToRop3(dc->st.rop2));
}

BOOL PaintRgn(HDC hdc, HRGN hrgn)
{
    auto dc = GetDc(hdc);
    auto r = Get<Region>(hrgn, OBJ_REGION);
    if (!dc || !r) return FALSE;
    if (dc->rec) {
        RecordRegion(*dc, EMR_PAINTRGN, r->rgn, -1, 0, 0);
        return TRUE;
    }
    return FillRegionWith(*dc, r->rgn, dc->st.brush.get(), Rop2ToRop3(dc->st.rop2));
}

BOOL InvertRgn(HDC hdc, HRGN hrgn)
{
    auto dc = GetDc(hdc);
    auto r = Get<Region>(hrgn, OBJ_REGION);
    if (!dc || !r) return FALSE;
    if (dc->rec) {
        RecordRegion(*dc, EMR_INVERTRGN, r->rgn, -1, 0, 0);
        return TRUE;
    }
    // Inversion looks at the destination alone, so no brush is passed.
    return FillRegionWith(*dc, r->rgn, nullptr, DSTINVERT);
}

BOOL FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h)
{
    auto dc = GetDc(hdc);
    auto r = Get<Region>(hrgn, OBJ_REGION);
    auto b = Get<Brush>(hbr, OBJ_BRUSH);
    if (!dc || !r || !b) return FALSE;
    if (dc->rec) {
        RecordRegion(*dc, EMR_FRAMERGN, r->rgn, dc->rec->IndexOf(hbr, b), w, h);
        return TRUE;
    }
    // The frame: the region less itself shrunk by the frame's width and height.
    QRegion inner = r->rgn;
    QRegion shrunk = inner;
    // Intersecting copies shifted from -w to w keeps a pixel only if its neighbours up to w away
    // in the row belong to the region too: with w = 2, a row of pixels 0 to 9 leaves 2 to 7. The
    // next loop does the same for columns.
    for (int dx = -w; dx <= w; ++dx) shrunk &= inner.translated(dx, 0);
    for (int dy = -h; dy <= h; ++dy) shrunk &= inner.translated(0, dy);
    // The frame is painted with PATCOPY, so the DC's raster operation is not applied here as it is
    // in FillRgn.
    return FillRegionWith(*dc, inner.subtracted(shrunk), b.get(), PATCOPY);
}

// ---- paths ------------------------------------------------------------------------------------
BOOL BeginPath(HDC hdc)
{
    return WithDraw(hdc, [](Dc &dc) {
        if (dc.rec) Emit(dc, EMR_BEGINPATH, {}, nullptr);
        // pathOpen means calls are adding to the path, pathReady that it is finished and may be
        // used. Beginning anew throws away whatever an earlier path had left.
        dc.pathOpen = true;
        dc.pathReady = false;
        dc.path = QPainterPath();
        return TRUE;
    });
}

BOOL EndPath(HDC hdc)
{
    return WithDraw(hdc, [](Dc &dc) {
        // Without an open path there is nothing to end, and a path already finished stays ready.
        if (!dc.pathOpen) return FALSE;
        if (dc.rec) Emit(dc, EMR_ENDPATH, {}, nullptr);
        dc.pathOpen = false;
        dc.pathReady = true;
        return TRUE;
    });
}

BOOL AbortPath(HDC hdc)
{
    return WithDraw(hdc, [](Dc &dc) {
        if (dc.rec) Emit(dc, EMR_ABORTPATH, {}, nullptr);
        // Works in any state and drops both an open and a finished path.
        dc.pathOpen = false;
        dc.pathReady = false;
        dc.path = QPainterPath();
        return TRUE;
    });
}

BOOL CloseFigure(HDC hdc)
{
    return WithDraw(hdc, [](Dc &dc) {
        if (!dc.pathOpen) return FALSE;
        if (dc.rec) Emit(dc, EMR_CLOSEFIGURE, {}, nullptr);
        // Adds the side back to the figure's start; what is drawn next belongs to a new figure.
        dc.path.closeSubpath();
        return TRUE;
    });
}

static BOOL UsePath(HDC hdc, DWORD emr, bool fill, bool stroke)
{
    return WithDraw(hdc, [&](Dc &dc) {
        if (dc.rec) {
            Writer w;
            w.Rect(RECT{0, 0, -1, -1});
            QRectF b = dc.path.boundingRect();
            Emit(dc, emr, w.b, &b);
        }
        // Only a path finished by EndPath can be used; one still open is left as it is.
        if (!dc.pathReady) return FALSE;
        QPainterPath p = dc.path;
        if (fill) {
            // Filling closes every open figure.
            QPainterPath closed;
            // toSubpathPolygons also turns curves into short lines.
            for (const QPolygonF &poly : p.toSubpathPolygons()) closed.addPolygon(poly), closed.closeSubpath();
            if (!dc.rec) FillStrokePath(dc, closed, true, false);
        }
        if (stroke && !dc.rec) FillStrokePath(dc, p, false, true);
        // Using the path consumes it, so a second call fails until another path has been built.
        // This holds for recording DCs too, though they paint nothing here.
        dc.pathReady = false;
        dc.path = QPainterPath();
        return TRUE;
    });
}

BOOL StrokePath(HDC hdc) { return UsePath(hdc, EMR_STROKEPATH, false, true); }
BOOL FillPath(HDC hdc) { return UsePath(hdc, EMR_FILLPATH, true, false); }
BOOL StrokeAndFillPath(HDC hdc) { return UsePath(hdc, EMR_STROKEANDFILLPATH, true, true); }

BOOL FlattenPath(HDC hdc)
{
    return WithDraw(hdc, [](Dc &dc) {
        if (dc.rec) Emit(dc, EMR_FLATTENPATH, {}, nullptr);
        if (!dc.pathReady) return FALSE;
        QPainterPath flat;
        // Curves become runs of short lines in a new path. The path stays ready afterwards, so it
        // can still be drawn or turned into a clip.
        for (const QPolygonF &poly : dc.path.toSubpathPolygons()) flat.addPolygon(poly);
        dc.path = flat;
        return TRUE;
    });
}

BOOL WidenPath(HDC hdc)
{
    return WithDraw(hdc, [](Dc &dc) {
        if (dc.rec) Emit(dc, EMR_WIDENPATH, {}, nullptr);
        if (!dc.pathReady) return FALSE;
        QPen qp;
        // Without a pen there is no width to widen by; the call fails and the path is kept.
        if (!MakeQPen(dc, dc.st.pen.get(), qp)) return FALSE;
        // The stroker takes width, caps, joins and dashes from the pen, and the outline of that
        // stroke replaces the path.
        QPainterPathStroker s(qp);
        dc.path = s.createStroke(dc.path);
        return TRUE;
    });
}

BOOL SelectClipPath(HDC hdc, int mode)
{
    return WithDraw(hdc, [&](Dc &dc) {
        if (dc.rec) RecordSimple(dc, EMR_SELECTCLIPPATH, {(DWORD)mode});
        if (!dc.pathReady) return FALSE;
        QPainterPath p = dc.path;
        p.setFillRule(dc.st.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        QRegion rgn = RegionFromPath(p, dc.DeviceLimit());
        // No clip means no limit, so a rectangle far larger than a device, from -2^26 and 2^27
        // wide and high, stands in for it. RGN_DIFF then gives everything except the path.
        QRegion cur = dc.st.clip ? *dc.st.clip : QRegion(QRect(-(1 << 26), -(1 << 26), 1 << 27, 1 << 27));
        switch (mode) {
        case RGN_COPY: dc.st.clip = rgn; break;
        case RGN_AND: dc.st.clip = cur.intersected(rgn); break;
        case RGN_OR: dc.st.clip = cur.united(rgn); break;
        case RGN_XOR: dc.st.clip = cur.xored(rgn); break;
        case RGN_DIFF: dc.st.clip = cur.subtracted(rgn); break;
        // An unknown mode returns before the path is dropped, so the caller can try again with the
        // same path.
        default: return FALSE;
        }
        dc.pathReady = false;
        dc.path = QPainterPath();
        return TRUE;
    });
}

HRGN PathToRegion(HDC hdc)
{
    auto dc = GetDc(hdc);
    if (!dc || !dc->pathReady) return nullptr;
    QPainterPath p = dc->path;
    p.setFillRule(dc->st.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    auto r = std::make_shared<Region>();
    // The region is made from the device path as it stands, so it is in device coordinates, and
    // DeviceLimit bounds the conversion.
    r->rgn = RegionFromPath(p, dc->DeviceLimit());
    dc->pathReady = false;
    dc->path = QPainterPath();
    return (HRGN)AddHandle(r);
}

int GetPath(HDC hdc, LPPOINT apt, LPBYTE aj, int cpt)
{
    auto dc = GetDc(hdc);
    // -1 is the error value because 0 is a valid count for an empty path. Unlike the calls that
    // draw the path, this one does not consume it.
    if (!dc || !dc->pathReady) return -1;
    const QPainterPath &p = dc->path;
    int n = p.elementCount();
    // A size of zero asks for the number of points, so the caller can allocate both arrays and
    // call again; the pointers may be null then.
    if (cpt == 0) return n;
    if (!apt || !aj || cpt < n) return -1;
    bool ok = true;
    // The path is stored in device coordinates while callers expect logical ones, so each point is
    // mapped back.
    QTransform inv = dc->LogicalToDevice().inverted(&ok);
    QPointF start;
    for (int i = 0; i < n; ++i) {
        QPainterPath::Element e = p.elementAt(i);
        QPointF l = inv.map(QPointF(e.x, e.y));
        apt[i] = POINT{DeviceInt(l.x()), DeviceInt(l.y())};
        // start stays in device coordinates because it is compared with raw path elements below;
        // comparing mapped and rounded points could find closings that are not there.
        if (e.isMoveTo()) { aj[i] = PT_MOVETO; start = QPointF(e.x, e.y); }
        else if (e.isLineTo()) aj[i] = PT_LINETO;
        else aj[i] = PT_BEZIERTO;
        // A line back to the figure's start followed by a new figure (or the end) closed it.
        if (e.isLineTo() && QPointF(e.x, e.y) == start && (i + 1 == n || p.elementAt(i + 1).isMoveTo()))
            aj[i] |= PT_CLOSEFIGURE;
    }
    return n;
}
