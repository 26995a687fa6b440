/*
 * Holds the drawing attributes in force as separate stacks and passes drawing calls to the current
 * context. Each draw call gathers the tops into a CDrawState and hands it over with the shape, so
 * a change of attribute affects later calls and not earlier ones. Shapes reach the context as
 * curves, polygons or bitmaps; the simpler calls build one of these first. Without a context,
 * drawing does nothing.
 */
#include <QuarnGDI/RenderContext.h>
#include <QuarnGDI/RenderContextStack.h>
#include <Q2DArrayPoint.h>
#include <Q2DPolyCurve.h>
#include <Q2DPolyPolyCurve.h>
#include <Q2DPolyPolygon.h>

namespace QuarnGDI {

// Every stack keeps one bottom entry, so that reading a top is always safe
// and a pop without a push changes nothing.
CRenderContextStack::CRenderContextStack(CRenderContext *pContext)
    : m_transforms(1), m_brushes(1), m_pens(1), m_fillModes(1, PolyFill_Alternate), m_qualities(1, DrawQuality_High),
      m_shades(1, 0)
{
    // Unlike the attribute stacks, the contexts have no bottom entry and may be empty, so users of
    // GetContext test for null.
    if (pContext) m_contexts.push_back(pContext);
}

CRenderContextStack::~CRenderContextStack() = default;

void CRenderContextStack::PushContext(CRenderContext *pContext)
{
    // A null context is not pushed, so such a call must not be matched by PopContext, which would
    // remove an earlier one.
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

// Each entry holds the full product: t first, then the transforms already in force. PopTransform
// can therefore restore the outer state by dropping one entry, with no inverse needed.
void CRenderContextStack::PushTransform(const Q2DLtBase &t)
{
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
    // The view transform is added at each request and not stored, so a change of view or context
    // takes effect without new pushes.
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
    // One entry means no quality has been pushed, so the context's own setting wins over the
    // bottom value.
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

// The rectangle is turned into device coordinates at once, so later transforms do not move it.
// Meeting it with the current clip means nested clips can only shrink the area.
void CRenderContextStack::PushClip(const CRect &worldRect)
{
    CRect r = worldRect;
    GetDeviceTransform().ApplyToMaxRect(r);
    CRect clip;
    const CRect current = GetDeviceClip();
    if (!clip.IntersectRect(&r, &current)) clip.SetRectEmpty();
    m_clips.push_back(clip);
}

void CRenderContextStack::PopClip()
{
    if (!m_clips.empty()) m_clips.pop_back();
}

CRect CRenderContextStack::GetDeviceClip() const
{
    CRect clip = GetContext() ? GetContext()->GetClipRect() : CRect();
    // The last clip already includes those below it. It is met again with the context's rectangle,
    // which may have changed since the push.
    if (!m_clips.empty()) {
        CRect r;
        if (!r.IntersectRect(&clip, &m_clips.back())) r.SetRectEmpty();
        clip = r;
    }
    return clip;
}

CRect CRenderContextStack::GetVisibleRect() const
{
    const Q2DLtGeneral t = GetDeviceTransform();
    // A transform that flattens the plane cannot be undone, so nothing counts as visible.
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
    // Without this the intersection would be empty: a vertical line from (10,20) to (10,80) is
    // tested as 10 to 11 across.
    if (r.bottom == r.top) ++r.bottom;
    GetDeviceTransform().ApplyToMaxRect(r);
    CRect meet;
    const CRect clip = GetDeviceClip();
    return meet.IntersectRect(&r, &clip) != FALSE;
}

CDrawState CRenderContextStack::GetDrawState() const
{
    CDrawState s;
    s.toDevice = GetDeviceTransform();
    s.brush = m_brushes.back();
    s.pen = m_pens.back();
    s.fillMode = m_fillModes.back();
    s.quality = GetDrawQuality();
    s.shade = m_shades.back();
    s.clip = GetDeviceClip();
    // The state carries a non-const pointer to this stack, so it must not be used after the stack
    // is gone.
    s.pStack = const_cast<CRenderContextStack *>(this);
    return s;
}

void CRenderContextStack::DrawPolyCurve(const Q2DPolyCurve &curves)
{
    if (CRenderContext *rc = GetContext()) rc->DrawCurves(curves, GetDrawState());
}

void CRenderContextStack::DrawPolyPolyCurve(const Q2DPolyPolyCurve &curves)
{
    // Each member is drawn by itself with its own state, and null entries are skipped.
    for (INT_PTR i = 0; i < curves.GetSize(); ++i)
        if (curves.GetAt(i)) DrawPolyCurve(*curves.GetAt(i));
}

void CRenderContextStack::DrawCurve(const Q2DCurve &curve)
{
    Q2DPolyCurve one;
    // A clone goes into the temporary set, leaving the caller's curve untouched.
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
    // A line whose ends coincide draws nothing.
    if (a.x == b.x && a.y == b.y) return;
    Q2DArrayPoint pts;
    pts.Add(a.x, a.y);
    pts.Add(b.x, b.y);
    DrawPolyline(pts);
}

void CRenderContextStack::DrawBitmap(const CLtBitmap &bitmap, const CRect &worldRect)
{
    if (CRenderContext *rc = GetContext()) rc->DrawBitmap(bitmap, worldRect, GetDrawState());
}

}  // namespace QuarnGDI
