/*
 * Owns a list of heap-allocated curves and applies work on the whole list: copying, transforming,
 * bounding, flattening into polygons and archiving. New curves enter through Add, which takes
 * ownership at once, while AppendPilfer moves the pointers of another list across. DeleteAll frees
 * the curves, and both Copy and loading call it first, so they replace the contents and do not
 * extend them.
 */
#include "Q2DPolyCurve.h"
#include "Q2DInternal.h"
#include "Q2DDblSize.h"
#include "Q2DLtBase.h"
#include "Q2DLtScale.h"
#include "Q2DPolyPolygon.h"
#include <memory>

IMPLEMENT_SERIAL(Q2DPolyCurve, CObject, 1)

Q2DPolyCurve &Q2DPolyCurve::operator=(const Q2DPolyCurve &o)
{
    Copy(o);
    return *this;
}

void Q2DPolyCurve::Copy(const Q2DPolyCurve &o)
{
    // Without this test a self-copy would delete its own curves before cloning them.
    if (this == &o) return;
    DeleteAll();
    AddCurves(o);
}

void Q2DPolyCurve::Add(Q2DCurve *pCurve)
{
    if (!pCurve) return;
    // Ours from here on, even when the array cannot grow.
    try {
        m_curves.Add(pCurve);
    } catch (...) {
        delete pCurve;
        throw;
    }
}

void Q2DPolyCurve::AddCurves(const Q2DPolyCurve &src)
{
    // Counted first: adding our own curves must not chase the ones it adds.
    const INT_PTR n = src.GetSize();
    for (INT_PTR i = 0; i < n; ++i) Add(src.GetAt(i)->Clone());
}

void Q2DPolyCurve::AddCurves(const Q2DPolyPolygon &polys, BOOL bClose)
{
    // The polygons lie end to end in one point array, so pts advances by each size: with sizes 4
    // and 3 the second polygon starts at index 4.
    const CPoint *pts = polys.GetPoints().GetData();
    for (INT_PTR i = 0; i < polys.GetPolygonCount(); ++i) {
        const int count = polys.GetPolygonSize(i);
        // The unique_ptr frees the curve if adding points throws; after release, Add is
        // responsible for it.
        auto curve = std::make_unique<Q2DCurve>();
        curve->AddPolyline(pts, count);
        if (bClose) curve->AddClose();
        Add(curve.release());
        pts += count;
    }
}

void Q2DPolyCurve::AddRect(const RECT &rect)
{
    auto curve = std::make_unique<Q2DCurve>();
    curve->AddRect(rect);
    Add(curve.release());
}

void Q2DPolyCurve::AppendPilfer(Q2DPolyCurve &src)
{
    if (&src == this) return;
    // Appended before the source is emptied, so if the array cannot grow, src still owns its
    // curves. Clearing src afterwards leaves each curve with a single owner.
    m_curves.Append(src.m_curves);
    src.m_curves.RemoveAll();
}

void Q2DPolyCurve::RemoveAt(INT_PTR i)
{
    Q2DCurve *pCurve = m_curves[i];
    m_curves.RemoveAt(i);
    delete pCurve;
}

void Q2DPolyCurve::DeleteAll()
{
    for (INT_PTR i = 0; i < m_curves.GetSize(); ++i) delete m_curves[i];
    m_curves.RemoveAll();
}

// Points are rounded back to integers in place, so repeated calls accumulate rounding; combine
// transforms first where precision matters.
void Q2DPolyCurve::Transform(const Q2DLtBase &t)
{
    // One look at the transform for all the curves.
    const Q2DDetail::Mapper map(t.GetMatrix());
    for (INT_PTR i = 0; i < m_curves.GetSize(); ++i) {
        Q2DArrayPoint &pts = m_curves[i]->GetPoints();
        map.MapPoints(pts.GetData(), pts.GetSize());
    }
}

CRect Q2DPolyCurve::GetBBox(const Q2DLtBase *pTransform, int /*nFlags*/) const
{
    Q2DDetail::Bounds b;
    for (INT_PTR i = 0; i < m_curves.GetSize(); ++i) {
        const Q2DCurve *pCurve = m_curves[i];
        // An empty curve is skipped so that its box cannot stretch the union.
        if (pCurve->IsEmpty()) continue;
        const CRect r = pCurve->GetBBox(pTransform);
        b.Add(r.left, r.top);
        b.Add(r.right, r.bottom);
    }
    return b.ToRect();
}

void Q2DPolyCurve::ExpandAdaptive(Q2DPolyPolygon &polys, double tolerance) const
{
    for (INT_PTR i = 0; i < m_curves.GetSize(); ++i) m_curves[i]->ExpandAdaptive(polys, tolerance);
}

void Q2DPolyCurve::ExpandToDevice(Q2DPolyPolygon &polys, double flatness, double minSize, const CRect *pClip) const
{
    for (INT_PTR i = 0; i < m_curves.GetSize(); ++i) m_curves[i]->ExpandToDevice(polys, flatness, minSize, pClip);
}

void Q2DPolyCurve::ExpandApp(Q2DPolyPolygon &polys, const Q2DLtBase *pTransform, int flatness, int minSize,
                             int maxDepth, const Q2DDblSize *pScale) const
{
    // A depth becomes a step limit by doubling: 5 gives 32. Depths of 0 or less, or from 30 up,
    // pass 0 instead, which also keeps the shift in range.
    const INT_PTR maxSteps = maxDepth > 0 && maxDepth < 30 ? INT_PTR(1) << maxDepth : 0;
    for (INT_PTR i = 0; i < m_curves.GetSize(); ++i) {
        if (!pTransform && !pScale) {
            m_curves[i]->ExpandApproximately(polys, flatness, minSize, maxSteps);
            continue;
        }
        // The mapping is done on a copy because the method is const and the stored curves must
        // keep their own coordinates. The order matters: pTransform first, then pScale, so a
        // translation in the transform is scaled as well.
        Q2DCurve mapped(*m_curves[i]);
        if (pTransform) mapped.Transform(*pTransform);
        if (pScale) mapped.Transform(Q2DLtScale(pScale->cx, pScale->cy));
        mapped.ExpandApproximately(polys, flatness, minSize, maxSteps);
    }
}

void Q2DPolyCurve::Serialize(CArchive &ar)
{
    Q2DDetail::SerializeSchema(ar, 1);
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD_PTR>(m_curves.GetSize()));
        for (INT_PTR i = 0; i < m_curves.GetSize(); ++i) m_curves[i]->Serialize(ar);
    } else {
        DeleteAll();
        // Never more curves than bytes left; each is owned before it is read.
        const DWORD_PTR n = ar.ReadCount();
        for (DWORD_PTR i = 0; i < n; ++i) {
            Q2DCurve *pCurve = new Q2DCurve;
            // Once added, the curve belongs to the list, so an exception while it is being read
            // does not leak it; the curves loaded so far stay in the list.
            Add(pCurve);
            pCurve->Serialize(ar);
        }
    }
}
