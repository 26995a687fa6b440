// Regions and clipping. Regions are kept as Qt's y-x banded rectangle lists;
// curved and polygonal ones are rasterised with the same pixel rule as fills.
#include "GdiInternal.h"

#include <QPainter>

#include <cmath>

namespace VnGdi {
void RecordSimple(Dc &dc, DWORD type, std::initializer_list<DWORD> values);
void RecordClipRgn(Dc &dc, const QRegion *deviceRgn, int mode);

// The pixels whose centres lie inside the path, as a region.
QRegion RegionFromPath(const QPainterPath &path, const QRect &limit)
{
    // Clips the outline's box to the supported coordinates, and to limit if one is given, before
    // an image is allocated for it.
    QRectF bf = path.boundingRect().intersected(QRectF(-kCoordLimit, -kCoordLimit, 2.0 * kCoordLimit, 2.0 * kCoordLimit));
    if (limit.isValid()) bf = bf.intersected(QRectF(limit));
    if (bf.isEmpty()) return QRegion();
    // Rounded outwards with a spare pixel on each side, so rounding can't cut off the edge of the
    // shape.
    QRect b = bf.toAlignedRect().adjusted(-1, -1, 1, 1);
    // Past this size the outline's box stands in: nothing draws that much.
    if ((int64_t)b.width() * b.height() > 4096LL * 4096LL) return QRegion(b);
    QImage img(b.size(), QImage::Format_Alpha8);
    img.fill(0);
    {
        QPainter p(&img);
        // Without smoothing a pixel is either fully set or clear, so the scan below just tests for
        // nonzero.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.translate(-b.topLeft());
        p.fillPath(path, QColor(0, 0, 0, 255));
    }
    // Each row becomes runs of set pixels. For a row of clear, set, set, clear with the box
    // starting at 10, the run starts at 1 and ends before 3, giving a rectangle at 11 that is 2
    // wide.
    std::vector<QRect> rects;
    for (int y = 0; y < img.height(); ++y) {
        const uchar *row = img.constScanLine(y);
        int x = 0;
        while (x < img.width()) {
            while (x < img.width() && !row[x]) ++x;
            int start = x;
            while (x < img.width() && row[x]) ++x;
            if (x > start) rects.emplace_back(b.left() + start, b.top() + y, x - start, 1);
        }
    }
    QRegion r;
    // setRects expects rectangles sorted by row and column that neither overlap nor touch
    // sideways. Scanning rows from top to bottom and left to right produces that order.
    r.setRects(rects.data(), (int)rects.size());
    return r;
}

// A region given in logical units, on the device.
QRegion ToDeviceRegion(const Dc &dc, const QRegion &rgn)
{
    QTransform t = dc.LogicalToDevice();
    if (t.isIdentity()) return rgn;
    // Scaling and shifting keep rectangles rectangular, so they are mapped directly. Anything with
    // rotation or shear goes through a path and is rasterised.
    if (t.type() <= QTransform::TxScale) {
        std::vector<QRect> rects;
        for (const QRect &r : rgn) {
            QPointF a = t.map(QPointF(r.left(), r.top()));
            // QRect's right and bottom are inclusive, so 1 is added to map the true edge. A
            // rectangle 10 wide at scale 2 ends at 20, and neighbours still share an edge. Taking
            // minimum and maximum handles mirrored axes.
            QPointF b = t.map(QPointF(r.right() + 1, r.bottom() + 1));
            int x0 = DeviceInt(std::min(a.x(), b.x())), x1 = DeviceInt(std::max(a.x(), b.x()));
            int y0 = DeviceInt(std::min(a.y(), b.y())), y1 = DeviceInt(std::max(a.y(), b.y()));
            // Rectangles that shrink to nothing on the device are dropped.
            if (x1 > x0 && y1 > y0) rects.emplace_back(x0, y0, x1 - x0, y1 - y0);
        }
        QRegion out;
        for (const QRect &r : rects) out += r;
        return out;
    }
    QPainterPath p;
    for (const QRect &r : rgn) p.addRect(QRectF(r.left(), r.top(), r.width(), r.height()));
    return RegionFromPath(t.map(p), dc.DeviceLimit());
}

// A logical rectangle on the device, normalised.
QRegion DeviceRectRegion(const Dc &dc, int l, int t, int r, int b)
{
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    // A rectangle without width or height gives an empty region, which as a clip hides everything.
    if (l == r || t == b) return QRegion();
    // Limiting the edges keeps the subtractions below from overflowing.
    l = std::clamp(l, -kCoordLimit, kCoordLimit);
    r = std::clamp(r, -kCoordLimit, kCoordLimit);
    t = std::clamp(t, -kCoordLimit, kCoordLimit);
    b = std::clamp(b, -kCoordLimit, kCoordLimit);
    return ToDeviceRegion(dc, QRegion(l, t, r - l, b - t));
}

static int Complexity(const QRegion &r)
{
    if (r.isEmpty()) return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// No clip at all counts as a simple region, since the whole surface is a single rectangle.
int ClipComplexity(Dc &dc)
{
    std::optional<QRegion> c = dc.DeviceClip();
    if (!c) return SIMPLEREGION;
    return Complexity(*c);
}

}  // namespace VnGdi

using namespace VnGdi;

static HRGN NewRegion(const QRegion &r)
{
    auto o = std::make_shared<Region>();
    o->rgn = r;
    return (HRGN)AddHandle(o);
}

// Limits the corners to the supported range and puts them in order; right and bottom are
// exclusive. Corners 10 and 5 give a region from 5 that is 5 wide. Equal edges give an empty
// region.
static QRegion NormRect(int x1, int y1, int x2, int y2)
{
    x1 = std::clamp(x1, -kCoordLimit, kCoordLimit);
    x2 = std::clamp(x2, -kCoordLimit, kCoordLimit);
    y1 = std::clamp(y1, -kCoordLimit, kCoordLimit);
    y2 = std::clamp(y2, -kCoordLimit, kCoordLimit);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x1 == x2 || y1 == y2) return QRegion();
    return QRegion(x1, y1, x2 - x1, y2 - y1);
}

HRGN CreateRectRgn(int x1, int y1, int x2, int y2) { return NewRegion(NormRect(x1, y1, x2, y2)); }

HRGN CreateRectRgnIndirect(const RECT *r)
{
    if (!r) return nullptr;
    return CreateRectRgn(r->left, r->top, r->right, r->bottom);
}

HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2)
{
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    QPainterPath p;
    p.addEllipse(QRectF(x1, y1, x2 - x1, y2 - y1));
    return NewRegion(RegionFromPath(p));
}

HRGN CreateEllipticRgnIndirect(const RECT *r)
{
    if (!r) return nullptr;
    return CreateEllipticRgn(r->left, r->top, r->right, r->bottom);
}

HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h)
{
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    QPainterPath p;
    // The caller gives the full width and height of the corner ellipse, Qt wants radii, hence the
    // halves.
    p.addRoundedRect(QRectF(x1, y1, x2 - x1, y2 - y1), std::abs(w) / 2.0, std::abs(h) / 2.0);
    return NewRegion(RegionFromPath(p));
}

// Builds one path from all polygons and rasterises it once, so the fill mode also governs where
// they overlap. Under the alternate mode, a polygon inside another cuts a hole.
HRGN CreatePolyPolygonRgn(const POINT *pts, const INT *counts, int nPolys, int mode)
{
    if (!pts || !counts || nPolys <= 0) {
        SetBadParam();
        return nullptr;
    }
    QPainterPath p;
    p.setFillRule(mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    size_t at = 0;
    for (int i = 0; i < nPolys; ++i) {
        if (counts[i] < 0) return nullptr;
        // A polygon with fewer than two points adds nothing, but its points are still stepped over
        // below so that the next one starts at the right place.
        if (counts[i] >= 2) {
            QPolygonF poly;
            for (int k = 0; k < counts[i]; ++k) poly << QPointF(pts[at + k].x, pts[at + k].y);
            p.addPolygon(poly);
            p.closeSubpath();
        }
        at += (size_t)counts[i];
    }
    return NewRegion(RegionFromPath(p));
}

HRGN CreatePolygonRgn(const POINT *pts, int n, int mode)
{
    // The single count stands in for the array of counts.
    INT c = n;
    return CreatePolyPolygonRgn(pts, &c, 1, mode);
}

HRGN ExtCreateRegion(const XFORM *x, DWORD nCount, const RGNDATA *data)
{
    if (!data || nCount < sizeof(RGNDATAHEADER)) {
        SetBadParam();
        return nullptr;
    }
    const RGNDATAHEADER &h = data->rdh;
    if (h.dwSize < sizeof(RGNDATAHEADER) || h.iType != RDH_RECTANGLES ||
        (uint64_t)h.nCount * sizeof(RECT) > nCount - h.dwSize) {
        SetBadParam();
        return nullptr;
    }
    // The rectangles start after the header's own stated size, so a longer header is skipped
    // correctly.
    const BYTE *p = reinterpret_cast<const BYTE *>(data) + h.dwSize;
    QRegion r;
    std::vector<QRect> rects;
    // Each rectangle is four little-endian 32-bit values: left, top, right and bottom. Empty or
    // reversed ones are left out.
    for (DWORD i = 0; i < h.nCount; ++i, p += 16) {
        LONG l = (LONG)Le32(p), t = (LONG)Le32(p + 4), rr = (LONG)Le32(p + 8), b = (LONG)Le32(p + 12);
        if (rr > l && b > t) rects.emplace_back(l, t, rr - l, b - t);
    }
    for (const QRect &q : rects) r += q;
    if (x) {
        QTransform t(x->eM11, x->eM12, x->eM21, x->eM22, x->eDx, x->eDy);
        if (t.type() <= QTransform::TxScale) {
            QRegion m;
            // Under scaling each rectangle grows to the whole pixels that enclose it. Rotated ones
            // go through RegionFromPath instead, where pixel centres decide.
            for (const QRect &q : r) m += t.mapRect(QRectF(q)).toAlignedRect();
            r = m;
        } else {
            QPainterPath path;
            for (const QRect &q : r) path.addRect(q);
            r = RegionFromPath(t.map(path));
        }
    }
    return NewRegion(r);
}

// Stores the result in dst, which must be an existing region. dst may also be one of the sources,
// because the result is computed in full before it is assigned.
int CombineRgn(HRGN dst, HRGN s1, HRGN s2, int mode)
{
    auto d = Get<Region>(dst, OBJ_REGION);
    auto a = Get<Region>(s1, OBJ_REGION);
    if (!d || !a) {
        SetBadHandle();
        return ERROR;
    }
    // A copy uses the first source alone, so s2 is looked up only after this and may be null here.
    if (mode == RGN_COPY) {
        d->rgn = a->rgn;
        return Complexity(d->rgn);
    }
    auto b = Get<Region>(s2, OBJ_REGION);
    if (!b) {
        SetBadHandle();
        return ERROR;
    }
    switch (mode) {
    case RGN_AND: d->rgn = a->rgn.intersected(b->rgn); break;
    case RGN_OR: d->rgn = a->rgn.united(b->rgn); break;
    case RGN_XOR: d->rgn = a->rgn.xored(b->rgn); break;
    case RGN_DIFF: d->rgn = a->rgn.subtracted(b->rgn); break;
    default: return ERROR;
    }
    return Complexity(d->rgn);
}

int OffsetRgn(HRGN h, int x, int y)
{
    auto r = Get<Region>(h, OBJ_REGION);
    if (!r) return ERROR;
    r->rgn.translate(x, y);
    return Complexity(r->rgn);
}

BOOL SetRectRgn(HRGN h, int l, int t, int r, int b)
{
    auto o = Get<Region>(h, OBJ_REGION);
    if (!o) return FALSE;
    o->rgn = NormRect(l, t, r, b);
    return TRUE;
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    auto x = Get<Region>(a, OBJ_REGION), y = Get<Region>(b, OBJ_REGION);
    // ERROR is 0, so a bad handle reads as FALSE to the caller.
    if (!x || !y) return ERROR;
    return x->rgn == y->rgn;
}

BOOL PtInRegion(HRGN h, int x, int y)
{
    auto r = Get<Region>(h, OBJ_REGION);
    return r && r->rgn.contains(QPoint(x, y));
}

BOOL RectInRegion(HRGN h, const RECT *rc)
{
    auto r = Get<Region>(h, OBJ_REGION);
    if (!r || !rc) return FALSE;
    QRegion q = NormRect(rc->left, rc->top, rc->right, rc->bottom);
    return !q.isEmpty() && r->rgn.intersects(q);
}

// Turns Qt's inclusive right and bottom back into exclusive ones by adding 1. An empty region
// gives an all-zero rectangle and NULLREGION.
int GetRgnBox(HRGN h, LPRECT rc)
{
    auto r = Get<Region>(h, OBJ_REGION);
    if (!r || !rc) return ERROR;
    QRect b = r->rgn.boundingRect();
    if (r->rgn.isEmpty()) *rc = RECT{0, 0, 0, 0};
    else *rc = RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return Complexity(r->rgn);
}

DWORD GetRegionData(HRGN h, DWORD nCount, LPRGNDATA data)
{
    auto r = Get<Region>(h, OBJ_REGION);
    if (!r) return 0;
    DWORD n = (DWORD)r->rgn.rectCount();
    DWORD size = (DWORD)sizeof(RGNDATAHEADER) + n * (DWORD)sizeof(RECT);
    // Called without a buffer, it reports the size needed: a 32-byte header plus 16 bytes per
    // rectangle, so 80 for three. A buffer that is too small gives 0 and isn't written to.
    if (!data) return size;
    if (nCount < size) return 0;
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = n;
    data->rdh.nRgnSize = n * (DWORD)sizeof(RECT);
    QRect b = r->rgn.boundingRect();
    data->rdh.rcBound = r->rgn.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    RECT *out = reinterpret_cast<RECT *>(data->Buffer);
    DWORD i = 0;
    for (const QRect &q : r->rgn) out[i++] = RECT{q.left(), q.top(), q.right() + 1, q.bottom() + 1};
    return size;
}

// ---- clipping ---------------------------------------------------------------------------
int ExtSelectClipRgn(HDC hdc, HRGN h, int mode)
{
    auto dc = GetDc(hdc);
    if (!dc) return ERROR;
    if (!h) {
        // Without a region, just RGN_COPY makes sense: it removes the clip entirely, which differs
        // from an empty clip that hides everything.
        if (mode != RGN_COPY) return ERROR;
        dc->st.clip.reset();
        RecordClipRgn(*dc, nullptr, RGN_COPY);
        return ClipComplexity(*dc);
    }
    auto r = Get<Region>(h, OBJ_REGION);
    if (!r) return ERROR;
    // The region is in device units, relative to the DC's origin.
    QRegion rgn = dc->base.isIdentity() ? r->rgn : RegionFromPath([&] {
        QPainterPath p;
        for (const QRect &q : r->rgn) p.addRect(q);
        return dc->base.map(p);
    }(), dc->DeviceLimit());
    // The metafile gets the caller's own region, before the base transform, since a player applies
    // its own.
    RecordClipRgn(*dc, &r->rgn, mode);
    // No clip means no limit, but set operations need a real region. This square, from -2^26 to
    // 2^26 on both axes, stands in for it.
    QRegion cur = dc->st.clip ? *dc->st.clip : QRegion(QRect(-(1 << 26), -(1 << 26), 1 << 27, 1 << 27));
    switch (mode) {
    case RGN_COPY: dc->st.clip = rgn; break;
    case RGN_AND: dc->st.clip = cur.intersected(rgn); break;
    case RGN_OR: dc->st.clip = dc->st.clip ? cur.united(rgn) : cur; break;
    case RGN_XOR: dc->st.clip = cur.xored(rgn); break;
    case RGN_DIFF: dc->st.clip = cur.subtracted(rgn); break;
    default: return ERROR;
    }
    return ClipComplexity(*dc);
}

int SelectClipRgn(HDC hdc, HRGN h) { return ExtSelectClipRgn(hdc, h, RGN_COPY); }

int IntersectClipRect(HDC hdc, int l, int t, int r, int b)
{
    auto dc = GetDc(hdc);
    if (!dc) return ERROR;
    // Recorded in logical units, before the conversion to device pixels.
    RecordSimple(*dc, EMR_INTERSECTCLIPRECT, {(DWORD)l, (DWORD)t, (DWORD)r, (DWORD)b});
    QRegion q = DeviceRectRegion(*dc, l, t, r, b);
    // Without a clip the rectangle becomes the clip. If it is empty, the clip is set but empty,
    // and nothing shows.
    dc->st.clip = dc->st.clip ? dc->st.clip->intersected(q) : q;
    return ClipComplexity(*dc);
}

int ExcludeClipRect(HDC hdc, int l, int t, int r, int b)
{
    auto dc = GetDc(hdc);
    if (!dc) return ERROR;
    RecordSimple(*dc, EMR_EXCLUDECLIPRECT, {(DWORD)l, (DWORD)t, (DWORD)r, (DWORD)b});
    QRegion q = DeviceRectRegion(*dc, l, t, r, b);
    // Something finite is needed to cut from, so a missing clip is replaced by the target's
    // rectangle, moved into coordinates relative to the DC's origin.
    QRegion cur = dc->st.clip ? *dc->st.clip : QRegion(dc->TargetRect().translated(-dc->org.x, -dc->org.y));
    dc->st.clip = cur.subtracted(q);
    return ClipComplexity(*dc);
}

int OffsetClipRgn(HDC hdc, int x, int y)
{
    auto dc = GetDc(hdc);
    if (!dc) return ERROR;
    RecordSimple(*dc, EMR_OFFSETCLIPRGN, {(DWORD)x, (DWORD)y});
    if (dc->st.clip) {
        QTransform t = dc->LogicalToDevice();
        // Subtracting the mapped origin leaves the scale and removes the shift. With scale 2 and
        // shift 100, an offset of 5 maps to 110 - 100 = 10.
        QPointF d = t.map(QPointF(x, y)) - t.map(QPointF(0, 0));
        dc->st.clip->translate(DeviceInt(d.x()), DeviceInt(d.y()));
    }
    return ClipComplexity(*dc);
}

// Returns the visible area's bounding box in logical units, with the complexity of the clip. An
// empty area gives a zero rectangle and NULLREGION.
int GetClipBox(HDC hdc, LPRECT rc)
{
    auto dc = GetDc(hdc);
    if (!dc || !rc) return ERROR;
    std::optional<QRegion> c = dc->DeviceClip();
    QRect dev;
    QRect target = dc->TargetRect().translated(-dc->org.x, -dc->org.y);
    // A metafile has no surface to bound the answer, so a large square takes its place.
    if (dc->kind == DcKind::WinMeta || dc->kind == DcKind::EnhMeta) target = QRect(-(1 << 20), -(1 << 20), 1 << 21, 1 << 21);
    if (c) dev = (dc->kind == DcKind::WinMeta || dc->kind == DcKind::EnhMeta) ? c->boundingRect()
                                                                                : c->intersected(target).boundingRect();
    else dev = target;
    int kind = c ? Complexity(c->intersected(target)) : SIMPLEREGION;
    if (dev.isEmpty()) {
        *rc = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    bool ok = true;
    QTransform inv = dc->LogicalToDevice().inverted(&ok);
    // A QRectF's right and bottom are true edges, so unlike the QRect cases no 1 is added.
    QRectF l = inv.mapRect(QRectF(dev.left(), dev.top(), dev.width(), dev.height()));
    *rc = RECT{DeviceInt(l.left()), DeviceInt(l.top()), DeviceInt(l.right()),
               DeviceInt(l.bottom())};
    return kind;
}

// Copies the clip set by the program into h, which must already exist. Returns 1 if there is one,
// 0 if none is set, leaving h unchanged, and -1 for a bad handle. The meta region isn't included;
// GetMetaRgn returns that.
int GetClipRgn(HDC hdc, HRGN h)
{
    auto dc = GetDc(hdc);
    auto r = Get<Region>(h, OBJ_REGION);
    if (!dc || !r) return -1;
    if (!dc->st.clip) return 0;
    r->rgn = *dc->st.clip;
    return 1;
}

BOOL PtVisible(HDC hdc, int x, int y)
{
    auto dc = GetDc(hdc);
    if (!dc) return -1;
    QPoint p = dc->ToDevicePt(x, y);
    std::optional<QRegion> c = dc->DeviceClip();
    QRect target = dc->TargetRect().translated(-dc->org.x, -dc->org.y);
    // Only raster targets are limited by their surface; for others the clip alone decides.
    if (!target.contains(p) && dc->IsRaster()) return FALSE;
    return !c || c->contains(p);
}

BOOL RectVisible(HDC hdc, const RECT *rc)
{
    auto dc = GetDc(hdc);
    if (!dc || !rc) return FALSE;
    // The rectangle is converted as a region, so it is tested correctly even under a rotated
    // transform.
    QRegion q = DeviceRectRegion(*dc, rc->left, rc->top, rc->right, rc->bottom);
    if (dc->IsRaster()) q = q.intersected(dc->TargetRect().translated(-dc->org.x, -dc->org.y));
    std::optional<QRegion> c = dc->DeviceClip();
    return c ? c->intersects(q) : !q.isEmpty();
}

// Moves the current clip into the meta region and clears it. Repeated calls intersect, so the meta
// region can shrink but not grow here. Without a clip nothing changes.
int SetMetaRgn(HDC hdc)
{
    auto dc = GetDc(hdc);
    if (!dc) return ERROR;
    RecordSimple(*dc, EMR_SETMETARGN, {});
    if (dc->st.clip) {
        dc->st.metaRgn = dc->st.metaRgn ? dc->st.metaRgn->intersected(*dc->st.clip) : *dc->st.clip;
        dc->st.clip.reset();
    }
    return ClipComplexity(*dc);
}

int GetMetaRgn(HDC hdc, HRGN h)
{
    auto dc = GetDc(hdc);
    auto r = Get<Region>(h, OBJ_REGION);
    if (!dc || !r) return 0;
    // The result is 0 both for a bad handle and when no meta region is set; h is unchanged in
    // either case.
    if (!dc->st.metaRgn) return 0;
    r->rgn = *dc->st.metaRgn;
    return 1;
}
