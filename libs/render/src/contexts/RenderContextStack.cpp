/*
 * Holds the drawing state in force as a set of stacks (contexts, transforms, brushes, pens, clips,
 * fonts and others) and sends draw calls to the context on top. A draw call gathers the tops into
 * one CDrawState through GetDrawState and passes it along with the shape, so the context need not
 * read the stacks itself. Clips are kept in device pixels as a rectangle plus an optional coverage
 * mask, and nested clips only ever narrow what shows. Pushes and pops must pair in last-in,
 * first-out order, because a clip entry may borrow the mask of one beneath it. Visibility tests,
 * curve caching and the settling calls build on the same device transform and device clip.
 */
#include <vngdi.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/transparency/TransparencyAttributes.h>
#include <Kernel/Ptr.h>
#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/contexts/RenderContext.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <Q2DArrayPoint.h>
#include <Q2DPolyCurve.h>
#include <Q2DPolyPolyCurve.h>
#include <Q2DPolyPolygon.h>
#include <QuarnGDI/contexts/CurveCache.h>
#include "CachedCurves.h"
#include "ClipMask.h"
#include "GDIInternal.h"
#include "bitmaps/ScanConverter.h"
#include "text/TextOutline.h"
#include <algorithm>
#include <cmath>

namespace QuarnGDI {

// One pushed clip: the device rectangle in force, the coverage in force (its
// own mask for an area, else the one beneath), and the context told of an area.
struct CRenderContextStack::CClipEntry {
    CRect rect;
    // Borrowed: points at this entry's own mask or at one owned by a lower entry. The masks live
    // on the heap, so the pointer stays good when the entries are moved.
    const CClipMask *mask = nullptr;
    std::unique_ptr<CClipMask> own;
    // Set only for areas pushed as curves or polygons, so that PopClip knows whether an
    // EndClipArea is owed and to whom.
    CRenderContext *areaContext = nullptr;
};

// Every stack keeps one bottom entry, so that reading a top is always safe
// and a pop without a push changes nothing.
CRenderContextStack::CRenderContextStack(CRenderContext *pContext)
    : m_transforms(1), m_brushes(1), m_pens(1), m_fillModes(1, PolyFill_Alternate), m_qualities(1, DrawQuality_High),
      m_shades(1, 0), m_recolours(1)
{
    // Unlike the state stacks, the context stack has no bottom entry: a null context is not
    // pushed, and the stack can be empty.
    if (pContext) m_contexts.push_back(pContext);
}

// Defined here because CClipEntry is a complete type only in this file, and destroying the clip
// entries needs that.
CRenderContextStack::~CRenderContextStack() = default;

void CRenderContextStack::PushContext(CRenderContext *pContext)
{
    if (pContext) m_contexts.push_back(pContext);
}

void CRenderContextStack::PopContext()
{
    if (!m_contexts.empty()) m_contexts.pop_back();
}

int CRenderContextStack::GetDrawMode() const
{
    return GetContext() ? GetContext()->GetDrawMode() : 0;
}

void CRenderContextStack::PushTransform(const Q2DLtBase &t)
{
    // Every entry holds the new transform already combined with all those beneath, so a pop just
    // drops the top and needs no inverse.
    Q2DLtGeneral top(t);
    top += m_transforms.back();
    m_transforms.push_back(top);
}

void CRenderContextStack::PopTransform()
{
    if (m_transforms.size() > 1) m_transforms.pop_back();
}

Q2DLtGeneral CRenderContextStack::GetDeviceTransform() const
{
    Q2DLtGeneral t = m_transforms.back();
    // The view transform is joined on reading and never stored, so a change of context or of its
    // view also reaches transforms pushed earlier.
    if (GetContext()) t += GetContext()->GetViewTransform();
    return t;
}

void CRenderContextStack::PushBrush(const CFill *pFill, const CFill *pTransparency)
{
    m_brushes.emplace_back(pFill, pTransparency);
}

void CRenderContextStack::PopBrush()
{
    if (m_brushes.size() > 1) m_brushes.pop_back();
}

void CRenderContextStack::PushPen(const CFill *pFill, const CFill *pTransparency, const CLineStyle *pStyle)
{
    m_pens.emplace_back(pFill, pTransparency, pStyle);
}

void CRenderContextStack::PopPen()
{
    if (m_pens.size() > 1) m_pens.pop_back();
}

void CRenderContextStack::PushFillMode(TagPolyFillMode mode)
{
    m_fillModes.push_back(mode);
}

void CRenderContextStack::PopFillMode()
{
    if (m_fillModes.size() > 1) m_fillModes.pop_back();
}

void CRenderContextStack::PushDrawQuality(TagDrawQuality quality)
{
    m_qualities.push_back(quality);
}

void CRenderContextStack::PopDrawQuality()
{
    if (m_qualities.size() > 1) m_qualities.pop_back();
}

TagDrawQuality CRenderContextStack::GetDrawQuality() const
{
    // While nothing is pushed the context's own quality counts. The bottom entry,
    // DrawQuality_High, serves only when there is no context.
    if (m_qualities.size() == 1 && GetContext()) return GetContext()->GetDrawQuality();
    return m_qualities.back();
}

void CRenderContextStack::PushShade(int shade)
{
    m_shades.push_back(shade);
}

void CRenderContextStack::PopShade()
{
    if (m_shades.size() > 1) m_shades.pop_back();
}

void CRenderContextStack::PushRecolour(const CColour *pColour)
{
    // A null colour pushes an entry that is off, which suspends a recolour beneath it until the
    // pop.
    m_recolours.push_back({ pColour != nullptr, pColour ? pColour->GetRGB() : 0 });
}

void CRenderContextStack::PushRecolour(COLORREF colour)
{
    // Only the three colour bytes are kept: 0x02FF8040 is stored as 0xFF8040.
    m_recolours.push_back({ true, colour & 0xFFFFFF });
}

void CRenderContextStack::PopRecolour()
{
    if (m_recolours.size() > 1) m_recolours.pop_back();
}

bool CRenderContextStack::GetRecolour(COLORREF &colour) const
{
    // The colour is written even when recolouring is off, so callers must go by the return value.
    colour = m_recolours.back().colour;
    return m_recolours.back().on;
}

void CRenderContextStack::PushClip(const CRect &worldRect)
{
    CRect r = worldRect;
    // The clip is fixed in device pixels at the time of the push; transforms pushed later do not
    // move it.
    GetDeviceTransform().ApplyToMaxRect(r);
    CClipEntry e;
    // The current clip already includes the context's and the entry beneath, so looking at the top
    // entry alone is enough later. A clip that misses it is still pushed, as an empty one, to keep
    // pushes and pops paired.
    const CRect current = GetDeviceClip();
    if (!e.rect.IntersectRect(&r, &current)) e.rect.SetRectEmpty();
    // A rectangle has no coverage of its own, so an area beneath goes on masking inside it.
    e.mask = m_clips.empty() ? nullptr : m_clips.back().mask;
    m_clips.push_back(std::move(e));
}

void CRenderContextStack::PushClipArea(const Q2DPolyPolygon &polygons)
{
    PushClipArea(polygons, GetFillMode());
}

void CRenderContextStack::PushClipArea(const Q2DPolyPolygon &polygons, TagPolyFillMode mode)
{
    Q2DPolyCurve curves;
    // Polygons are turned into curves so that both kinds of area share one path to the mask and to
    // the context.
    curves.AddCurves(polygons, TRUE);
    PushClipCurveArea(curves, mode);
}

void CRenderContextStack::PushClipCurveArea(const Q2DPolyCurve &curves)
{
    PushClipCurveArea(curves, GetFillMode());
}

// Flattens the curves into device-space rings, has PushAreaMask turn them into a coverage mask,
// and then tells the context about the area with the original curves and the transform.
void CRenderContextStack::PushClipCurveArea(const Q2DPolyCurve &curves, TagPolyFillMode mode)
{
    const Q2DLtGeneral toDevice = GetDeviceTransform();
    // Flattened to a quarter of a device pixel, straight into device pixels.
    const double scale = std::sqrt(std::abs(toDevice.GetDeterminant()));
    // The scale is the square root of the area factor. A map that enlarges four times has
    // determinant 16 and scale 4, so the tolerance is 0.0625 world units, a quarter of a pixel. A
    // map that is singular or not finite falls back to 1 and avoids the division.
    const double tolerance = scale > 0 && std::isfinite(scale) ? 0.25 / scale : 1;
    std::vector<double> rings;
    std::vector<int> counts;
    Q2DArrayPoint pts;
    const double a = toDevice.GetM11(), b = toDevice.GetM12(), c = toDevice.GetM13();
    const double d = toDevice.GetM21(), e = toDevice.GetM22(), f = toDevice.GetM23();
    for (INT_PTR i = 0; i < curves.GetSize(); ++i) {
        const Q2DCurve *curve = curves[i];
        if (!curve || curve->IsEmpty()) continue;
        pts.RemoveAll();
        curve->ExpandAdaptive(pts, tolerance);
        // Fewer than three points enclose no area.
        if (pts.GetSize() < 3) continue;
        for (INT_PTR k = 0; k < pts.GetSize(); ++k) {
            // Coordinates go in as x, y pairs, while counts holds points: a ring of 5 points takes
            // 10 doubles, which is the step PushAreaMask moves by.
            rings.push_back(a * pts[k].x + b * pts[k].y + c);
            rings.push_back(d * pts[k].x + e * pts[k].y + f);
        }
        counts.push_back(int(pts.GetSize()));
    }
    PushAreaMask(rings, counts, mode == PolyFill_Alternate);
    // PushAreaMask pushes exactly one entry on every path, even for an empty area, so the top is
    // the entry for this call.
    CClipEntry &top = m_clips.back();
    // The context is remembered because another may be on top when the clip is popped, and
    // EndClipArea must reach the one that was told. That context must therefore live until the
    // pop.
    if ((top.areaContext = GetContext())) top.areaContext->BeginClipArea(curves, mode, toDevice);
}

// Renders the rings into a mask limited to the current clip, multiplies in the coverage beneath,
// and pushes the result. The rings must already be in device pixels.
void CRenderContextStack::PushAreaMask(const std::vector<double> &rings, const std::vector<int> &counts,
                                       bool evenOdd)
{
    CClipEntry entry;
    entry.mask = m_clips.empty() ? nullptr : m_clips.back().mask;
    const CRect current = GetDeviceClip();
    Detail::CScanConverter &sc = Detail::ThreadConverter();
    // The converter is shared between calls, so rings left from an earlier shape must go first.
    sc.Reset();
    const double *p = rings.data();
    for (int n : counts) {
        sc.AddRing(p, n);
        p += 2 * n;
    }
    double l, t, r, b;
    CRect box;
    // Without rings there are no bounds, the box stays empty and the early exit below is taken.
    if (sc.GetBounds(l, t, r, b)) {
        const double lim = 1e9;
        // Rounded outward with a pixel to spare at the right and bottom: 2.3 to 5.2 becomes 2 to
        // 7.
        box.SetRect(LONG(std::floor(std::max(l, -lim))), LONG(std::floor(std::max(t, -lim))),
                    LONG(std::ceil(std::min(r, lim))) + 1, LONG(std::ceil(std::min(b, lim))) + 1);
    }
    // Cutting the box to the current clip keeps the mask no larger than what can show.
    if (!box.IntersectRect(&box, &current)) {
        // Nothing of the area shows: nothing draws until it is popped.
        m_clips.push_back(std::move(entry));
        return;
    }
    std::unique_ptr<CClipMask> mask;
    // PopClip parks used masks here, so repeated clipping does not allocate a new one each time.
    if (!m_spareMasks.empty()) {
        mask = std::move(m_spareMasks.back());
        m_spareMasks.pop_back();
    } else {
        mask = std::make_unique<CClipMask>();
    }
    // A spare mask still has the box of its last use, so it is set to this one before its data is
    // written.
    mask->Reset(box);
    const CRect touched = sc.Render(mask->Data(), box.Width(), box, evenOdd, SubScanlinesOf(GetDrawQuality()));
    // Within the areas beneath: their coverage times this one's.
    if (entry.mask) entry.mask->Apply(mask->Data(), box.Width(), box);
    // The clip rectangle becomes what Render reports as touched rather than the whole box.
    entry.rect = touched;
    entry.own = std::move(mask);
    // Switched over only now: until the coverages are multiplied, entry.mask has to point at the
    // mask beneath.
    entry.mask = entry.own.get();
    m_clips.push_back(std::move(entry));
}

// Clips to the union of rectangles given in device pixels, with no transform applied. A null or
// empty list gives a clip in which nothing shows. The context is not told of an area, so none is
// ended on the pop.
void CRenderContextStack::PushDeviceClipRects(const CRect *pRects, int count)
{
    std::vector<double> rings;
    std::vector<int> counts;
    for (int i = 0; pRects && i < count; ++i) {
        const CRect &r = pRects[i];
        if (r.IsRectEmpty()) continue;
        // All rings run the same way round. Under the non-zero rule asked for below, a pixel in
        // two overlapping rectangles is therefore still covered; under even-odd the two would
        // cancel.
        const double ring[8] = { double(r.left), double(r.top), double(r.right), double(r.top),
                                 double(r.right), double(r.bottom), double(r.left), double(r.bottom) };
        rings.insert(rings.end(), ring, ring + 8);
        counts.push_back(4);
    }
    // Whole-pixel edges: every quality gives exact coverage.
    PushAreaMask(rings, counts, false);
}

void CRenderContextStack::PopClip()
{
    if (m_clips.empty()) return;
    CClipEntry &top = m_clips.back();
    if (top.areaContext) top.areaContext->EndClipArea();
    // Entries that borrowed this mask lay above and are already popped, so it can be handed on for
    // reuse.
    if (top.own) m_spareMasks.push_back(std::move(top.own));
    m_clips.pop_back();
}

CRect CRenderContextStack::GetDeviceClip() const
{
    // Without a context the clip is empty, whatever has been pushed. The result is only the
    // rectangle; coverage from a mask has to be read separately.
    CRect clip = GetContext() ? GetContext()->GetClipRect() : CRect();
    if (!m_clips.empty()) {
        CRect r;
        // The context's clip is met again here, since it may have been changed after the entry was
        // pushed.
        if (!r.IntersectRect(&clip, &m_clips.back().rect)) r.SetRectEmpty();
        clip = r;
    }
    return clip;
}

CRect CRenderContextStack::GetVisibleRect() const
{
    const Q2DLtGeneral t = GetDeviceTransform();
    // A map that flattens the plane cannot be taken back to world units, so nothing is reported
    // visible.
    if (!t.HasInverse()) return CRect();
    CRect r = GetDeviceClip();
    if (r.IsRectEmpty()) return CRect();
    t.GetInverse().ApplyToMaxRect(r);
    return r;
}

bool CRenderContextStack::IsVisible(const CRect &worldRect) const
{
    CRect r = worldRect;
    r.NormalizeRect();
    // A line or a point still shows: give it a unit of size.
    if (r.right == r.left) ++r.right;
    if (r.bottom == r.top) ++r.bottom;
    const Q2DLtGeneral t = GetDeviceTransform();
    const CRect clip = GetDeviceClip();
    if (clip.IsRectEmpty()) return false;
    // Under an upright map a box two pixels or more inside the clip's edges
    // shows and one two pixels or more outside them does not, whatever the
    // rounding: those are told in world units, the rest mapped.
    const double a = t.GetM11(), c = t.GetM13(), e = t.GetM22(), f = t.GetM23();
    if (t.GetM12() == 0 && t.GetM21() == 0) {
        // This const method writes the cached bands, so one stack must not be used by two threads
        // at once.
        CVisibleBands &v = m_visible;
        // The bands depend only on these four map values and the clip, so runs of tests under one
        // transform reuse them.
        if (a != v.map[0] || c != v.map[1] || e != v.map[2] || f != v.map[3] || clip != v.clip) {
            v.map[0] = a;
            v.map[1] = c;
            v.map[2] = e;
            v.map[3] = f;
            v.clip = clip;
            const double lim = 1e7;
            // Extreme scales, shifts or clip edges make the divided bands too coarse to rely on;
            // such maps go to the exact test below.
            v.usable = std::abs(c) < 1e9 && std::abs(f) < 1e9 && std::abs(a) >= 1e-6 && std::abs(e) >= 1e-6 &&
                       std::abs(a) <= 1e6 && std::abs(e) <= 1e6 && std::abs(double(clip.left)) < lim &&
                       std::abs(double(clip.right)) < lim && std::abs(double(clip.top)) < lim &&
                       std::abs(double(clip.bottom)) < lim;
            // The world band between two device lines, lowest first.
            const auto band = [](double p, double q, double scale, double shift, double *low, double *high) {
                // With scale 2 and shift 10, a clip from 0 to 100 gives an inner band of (2 - 10)
                // / 2 = -4 to (98 - 10) / 2 = 44 and an outer one of -6 to 46. A negative scale
                // swaps the ends, hence the min and max.
                const double u = (p - shift) / scale, w = (q - shift) / scale;
                *low = std::min(u, w);
                *high = std::max(u, w);
            };
            // Slots 0 and 2 hold the horizontal limits, 1 and 3 the vertical ones.
            band(clip.left + 2.0, clip.right - 2.0, a, c, &v.inner[0], &v.inner[2]);
            band(clip.top + 2.0, clip.bottom - 2.0, e, f, &v.inner[1], &v.inner[3]);
            band(clip.left - 2.0, clip.right + 2.0, a, c, &v.outer[0], &v.outer[2]);
            band(clip.top - 2.0, clip.bottom + 2.0, e, f, &v.outer[1], &v.outer[3]);
            // A clip of four pixels or less has no inside band.
            if (clip.Width() <= 4 || clip.Height() <= 4) v.inner[0] = v.inner[1] = 1, v.inner[2] = v.inner[3] = -1;
        }
        if (v.usable) {
            // In the example above, a box ending at 44 is inside and one starting at 47 is
            // outside. One ending at 45 passes neither test and is mapped.
            if (r.left >= v.inner[0] && r.right <= v.inner[2] && r.top >= v.inner[1] && r.bottom <= v.inner[3])
                return true;
            if (r.right < v.outer[0] || r.left > v.outer[2] || r.bottom < v.outer[1] || r.top > v.outer[3])
                return false;
        }
    }
    t.ApplyToMaxRect(r);
    CRect meet;
    return meet.IntersectRect(&r, &clip) != FALSE;
}

// Starts a settling round on the current context. The calls that follow go to that context even if
// another is pushed meanwhile; when this returns false none is remembered and they do nothing.
bool CRenderContextStack::BeginSettling()
{
    // An earlier round is dropped first, since its context would otherwise be forgotten without
    // being told.
    DropSettled();
    CRenderContext *context = GetContext();
    const CRect clip = GetDeviceClip();
    if (!context || clip.IsRectEmpty() || !context->BeginSettling(clip)) return false;
    const Q2DLtGeneral t = GetDeviceTransform();
    // The transform is copied, so IsSettled maps boxes as they stood at the start of the round,
    // whatever is pushed later.
    m_settle = { context, { t.GetM11(), t.GetM12(), t.GetM13(), t.GetM21(), t.GetM22(), t.GetM23() } };
    return true;
}

void CRenderContextStack::BeginSettlingObject()
{
    if (m_settle.context) m_settle.context->BeginSettlingObject();
}

int CRenderContextStack::EndSettlingObject()
{
    // Without a round in progress the answer is -1.
    return m_settle.context ? m_settle.context->EndSettlingObject() : -1;
}

void CRenderContextStack::EndSettling()
{
    // The context stays remembered, so DrawSettled and IsSettled go on reaching it until
    // DropSettled.
    if (m_settle.context) m_settle.context->EndSettling();
}

void CRenderContextStack::DrawSettled(int record)
{
    if (m_settle.context) m_settle.context->DrawSettled(record);
}

void CRenderContextStack::DropSettled()
{
    if (m_settle.context) m_settle.context->DropSettled();
    m_settle.context = nullptr;
}

bool CRenderContextStack::IsSettled(const CRect &worldRect) const
{
    if (!m_settle.context) return false;
    CRect r = worldRect;
    r.NormalizeRect();
    // A line or a point still shows, as IsVisible takes it.
    if (r.right == r.left) ++r.right;
    if (r.bottom == r.top) ++r.bottom;
    const double *m = m_settle.m;
    const double xs[2] = { double(r.left), double(r.right) }, ys[2] = { double(r.top), double(r.bottom) };
    // All four corners are mapped, because under a rotation or a mirror any of them can be the
    // outermost.
    double l = HUGE_VAL, t = HUGE_VAL, rt = -HUGE_VAL, b = -HUGE_VAL;
    for (double x : xs)
        for (double y : ys) {
            const double dx = m[0] * x + m[1] * y + m[2], dy = m[3] * x + m[4] * y + m[5];
            l = std::min(l, dx);
            rt = std::max(rt, dx);
            t = std::min(t, dy);
            b = std::max(b, dy);
        }
    // A pixel more on each side: rounding may reach past the box's own.
    const double lim = 1e9;
    // A box reaching a billion pixels out is reported as not settled, since its edges could
    // overflow LONG below.
    if (!(l > -lim && t > -lim && rt < lim && b < lim)) return false;
    // An extent of 3.2 to 7.5 becomes 2 to 9.
    const CRect device(LONG(std::floor(l)) - 1, LONG(std::floor(t)) - 1, LONG(std::ceil(rt)) + 1, LONG(std::ceil(b)) + 1);
    return m_settle.context->IsSettled(device);
}

void CRenderContextStack::PushFont(const LOGFONTW *pFont)
{
    // The font is copied, so the caller's may go. A null pushes an empty entry that hides the font
    // beneath, and text calls then fail until it is popped.
    m_fonts.push_back(pFont ? std::make_unique<LOGFONTW>(*pFont) : nullptr);
}

void CRenderContextStack::PopFont()
{
    if (!m_fonts.empty()) m_fonts.pop_back();
}

const LOGFONTW *CRenderContextStack::GetFont() const
{
    // The pointer stays good until its entry is popped; further pushes do not move the font.
    return m_fonts.empty() ? nullptr : m_fonts.back().get();
}

BOOL CRenderContextStack::TextOutW(int x, int y, LPCWSTR lpszString, int nCount, const int *pAdvances,
                                   const CRect *pRunBox, UINT nOptions, BOOL bKindFlag)
{
    if (!lpszString || nCount <= 0) return FALSE;
    std::vector<double> advances;
    // pAdvances must hold nCount values. They are widened into a local vector that lives just long
    // enough for the call at the end.
    if (pAdvances) advances.assign(pAdvances, pAdvances + nCount);
    CTextRun run;
    run.x = x;
    run.y = y;
    run.text = lpszString;
    run.count = nCount;
    run.advances = pAdvances ? advances.data() : nullptr;
    if (pRunBox) run.box = *pRunBox;
    // The flag is added here so that callers passing advances need not set it themselves.
    run.options = nOptions | (pAdvances ? UINT(TextRun_Advances) : 0u);
    run.kindFlag = bKindFlag != FALSE;
    return TextOutW(run);
}

BOOL CRenderContextStack::TextOutW(const CTextRun &run)
{
    CRenderContext *rc = GetContext();
    if (!rc || !GetFont()) return FALSE;
    return rc->DrawTextRun(run, GetDrawState()) ? TRUE : FALSE;
}

BOOL CRenderContextStack::GetTextExtent(LPCWSTR lpszString, int nCount, double &width, double *pAdvances) const
{
    const LOGFONTW *font = GetFont();
    width = 0;
    // An empty run may have a null string. The width is already zero by now, so a refused call
    // leaves no stale value.
    if (!font || nCount < 0 || (nCount > 0 && !lpszString)) return FALSE;
    return Detail::MeasureRun(*font, lpszString, nCount, width, pAdvances) ? TRUE : FALSE;
}

BOOL CRenderContextStack::GetTextExtent(LPCWSTR lpszString, int nCount, SIZE *pSize) const
{
    double width = 0, ascent = 0, descent = 0;
    if (!pSize || !GetTextExtent(lpszString, nCount, width) || !GetFontMetrics(ascent, descent)) return FALSE;
    pSize->cx = LONG(std::lround(width));
    // Rounded after adding: 9.4 and 3.4 give 13, where rounding each first would give 12.
    pSize->cy = LONG(std::lround(ascent + descent));
    return TRUE;
}

BOOL CRenderContextStack::GetFontMetrics(double &ascent, double &descent) const
{
    ascent = descent = 0;
    const LOGFONTW *font = GetFont();
    return font && Detail::FontMetrics(*font, ascent, descent) ? TRUE : FALSE;
}

HDC CRenderContextStack::GetDeviceDC() const
{
    return GetContext() ? GetContext()->GetDeviceDC() : nullptr;
}

BOOL CRenderContextStack::LPtoDP(POINT *pPoints, int nCount) const
{
    const CRenderContext *rc = GetContext();
    // A null array is accepted when there are no points to convert.
    if (!rc || (!pPoints && nCount > 0)) return FALSE;
    const Q2DLtGeneral t = GetDeviceTransform();
    const CPoint origin = rc->GetDeviceOrigin();
    // Holding results to 2^30 keeps the cast in range and leaves room to add the origin
    // afterwards.
    const double lim = 1 << 30;
    for (int i = 0; i < nCount; ++i) {
        // Both coordinates are worked out before either is stored, since the points are converted
        // in place.
        const double x = t.GetM11() * pPoints[i].x + t.GetM12() * pPoints[i].y + t.GetM13();
        const double y = t.GetM21() * pPoints[i].x + t.GetM22() * pPoints[i].y + t.GetM23();
        // Halves round upward for both signs: 2.5 becomes 3 and -2.5 becomes -2.
        pPoints[i].x = LONG(std::floor(Detail::ClampDbl(x, -lim, lim) + 0.5)) + origin.x;
        pPoints[i].y = LONG(std::floor(Detail::ClampDbl(y, -lim, lim) + 0.5)) + origin.y;
    }
    return TRUE;
}

BOOL CRenderContextStack::DPtoLP(POINT *pPoints, int nCount) const
{
    const CRenderContext *rc = GetContext();
    if (!rc || (!pPoints && nCount > 0)) return FALSE;
    const Q2DLtGeneral t = GetDeviceTransform();
    // Checked before the loop, so a failed call leaves the points untouched.
    if (!t.HasInverse()) return FALSE;
    const Q2DLtGeneral back = t.GetInverse();
    const CPoint origin = rc->GetDeviceOrigin();
    const double lim = 2147483000.0;
    for (int i = 0; i < nCount; ++i) {
        // LPtoDP adds the origin last, so it comes off first here, in doubles to avoid integer
        // overflow.
        const double dx = double(pPoints[i].x) - origin.x, dy = double(pPoints[i].y) - origin.y;
        const double x = back.GetM11() * dx + back.GetM12() * dy + back.GetM13();
        const double y = back.GetM21() * dx + back.GetM22() * dy + back.GetM23();
        pPoints[i].x = LONG(std::floor(Detail::ClampDbl(x, -lim, lim) + 0.5));
        pPoints[i].y = LONG(std::floor(Detail::ClampDbl(y, -lim, lim) + 0.5));
    }
    return TRUE;
}

// Takes a snapshot of everything a draw needs. The mask and font in it are pointers into this
// stack, so the state must not be kept past the pop of the clip or font it was taken under.
CDrawState CRenderContextStack::GetDrawState() const
{
    CDrawState s;
    s.toDevice = GetDeviceTransform();
    s.brush = m_brushes.back();
    s.pen = m_pens.back();
    s.fillMode = m_fillModes.back();
    s.quality = GetDrawQuality();
    s.shade = m_shades.back();
    s.recolour = m_recolours.back().on;
    s.recolourRGB = m_recolours.back().colour;
    s.clip = GetDeviceClip();
    s.pClipMask = m_clips.empty() ? nullptr : m_clips.back().mask;
    s.pStack = const_cast<CRenderContextStack *>(this);
    s.pFont = GetFont();
    if (const CRenderContext *rc = GetContext()) {
        // A context that only fills gets a default pen, and one that only draws lines a default
        // brush; the stacks themselves are unchanged.
        if (rc->GetFlags() & RCFlag_FillOnly) s.pen = CGDIPen();
        if (rc->GetFlags() & RCFlag_LineOnly) s.brush = CGDIBrush();
    }
    return s;
}

void CRenderContextStack::DrawPolyCurve(const Q2DPolyCurve &curves)
{
    if (CRenderContext *rc = GetContext()) rc->DrawCurves(curves, GetDrawState());
}

void CRenderContextStack::DrawPolyPolyCurve(const Q2DPolyPolyCurve &curves)
{
    for (INT_PTR i = 0; i < curves.GetSize(); ++i)
        if (curves.GetAt(i)) DrawPolyCurve(*curves.GetAt(i));
}

// Draws from the cache only if it holds drawable outlines made for a matching state. On false
// nothing was drawn, and the caller must draw the shape another way.
bool CRenderContextStack::DrawCachedCurves(const CCurveCache &cache)
{
    CRenderContext *rc = GetContext();
    if (!rc || !rc->CachesCurves()) return false;
    const CCachedCurves *kept = cache.Get();
    if (!kept || !kept->drawable) return false;
    const CDrawState state = GetDrawState();
    if (!kept->Matches(state)) return false;
    rc->DrawCachedCurves(*kept, state);
    return true;
}

bool CRenderContextStack::DrawTinyShape(const CRect &box, double share)
{
    CRenderContext *rc = GetContext();
    return rc && rc->CachesCurves() && rc->DrawTinyShape(box, share, GetDrawState());
}

// Draws through the cache and fills it when it is empty or was made for another state. Contexts
// that do not cache take the plain route.
void CRenderContextStack::DrawPolyPolyCurve(const Q2DPolyPolyCurve &curves, CCurveCache &cache)
{
    CRenderContext *rc = GetContext();
    if (!rc || !rc->CachesCurves()) {
        DrawPolyPolyCurve(curves);
        return;
    }
    const CDrawState state = GetDrawState();
    const CCachedCurves *seen = cache.Get();
    // Holds the new outlines for the length of this draw, even when the cache does not keep them.
    Kernel::CPtr<const CCachedCurves> made;
    const CCachedCurves *kept = seen;
    if (!seen || !seen->Matches(state)) {
        made = rc->MakeCachedCurves(curves, state);
        // Past the budget the outlines serve this draw only.
        if (CCurveCache::GetTotalBytes() <= CCurveCache::GetBudget()) cache.Keep(made.Get(), seen);
        kept = made.Get();
    }
    // Outlines found not drawable may be cached too, which spares making them again while the
    // state matches; the curves are then drawn directly.
    if (kept->drawable)
        rc->DrawCachedCurves(*kept, state);
    else
        DrawPolyPolyCurve(curves);
}

void CRenderContextStack::DrawCurve(const Q2DCurve &curve)
{
    Q2DPolyCurve one;
    one.Add(curve.Clone());
    DrawPolyCurve(one);
}

void CRenderContextStack::DrawPolyPolygon(const Q2DPolyPolygon &polygons, bool closed)
{
    if (CRenderContext *rc = GetContext()) rc->DrawPolygons(polygons, closed, GetDrawState());
}

void CRenderContextStack::DrawPolygon(const Q2DArrayPoint &points)
{
    DrawPolyPolygon(Q2DPolyPolygon(points), true);
}

void CRenderContextStack::DrawPolyline(const Q2DArrayPoint &points)
{
    DrawPolyPolygon(Q2DPolyPolygon(points), false);
}

void CRenderContextStack::DrawRectangle(const CRect &rect)
{
    DrawPolygon(Q2DArrayPoint(rect));
}

void CRenderContextStack::DrawLine(const POINT &a, const POINT &b)
{
    // A line of no length draws nothing.
    if (a.x == b.x && a.y == b.y) return;
    Q2DArrayPoint pts;
    pts.Add(a.x, a.y);
    pts.Add(b.x, b.y);
    DrawPolyline(pts);
}

void CRenderContextStack::PushTransparencyAttributes(const CTransparencyAttributes *pAttributes)
{
    // Only the pointer is stored, so the attributes must live until they are popped.
    m_transparencyAttributes.push_back(pAttributes);
}

void CRenderContextStack::PopTransparencyAttributes()
{
    if (m_transparencyAttributes.size() > 1) m_transparencyAttributes.pop_back();
}

void CRenderContextStack::DrawBitmap(const CLtBitmap &bitmap, const CRect &worldRect)
{
    CRenderContext *rc = GetContext();
    if (rc == nullptr) return;
    if (const CTransparencyAttributes *pAttributes = GetTransparencyAttributes()) {
        Kernel::CPtr<CLtBitmap> masked;
        masked.Attach(pAttributes->Apply(bitmap));
        // If Apply gives no bitmap, the plain one is drawn below instead.
        if (masked) {
            rc->DrawBitmap(*masked, worldRect, GetDrawState());
            return;
        }
    }
    rc->DrawBitmap(bitmap, worldRect, GetDrawState());
}

bool CRenderContextStack::DrawPictureReference(const CString &fileName, const CLtBitmap &bitmap,
                                               const CRect &worldRect)
{
    CRenderContext *rc = GetContext();
    // Transparency attributes take effect by way of a masked bitmap in DrawBitmap, which a file
    // reference would bypass, so it is refused while they are in force. False tells the caller
    // that the reference was not drawn.
    if (rc == nullptr || fileName.IsEmpty() || GetTransparencyAttributes() != nullptr) return false;
    return rc->DrawPictureReference(fileName, bitmap, worldRect, GetDrawState());
}

}  // namespace QuarnGDI
