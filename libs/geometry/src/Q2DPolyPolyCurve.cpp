/*
 * Keeps an owning list of curve groups: a pointer taken in is held until DeleteAll frees it or
 * AppendPilfer moves it to another list. AddRect and both forms of AddCurves build or clone a
 * group on the heap and hand it to Add. Copying clones as well, so the copy shares no member with
 * its source. Transform changes the members in place, while the box and the expansion only read
 * them and pass over empty curves.
 */
#include "Q2DPolyPolyCurve.h"
#include "Q2DInternal.h"
#include "Q2DLtBase.h"
#include "Q2DOutline.h"
#include <memory>

Q2DPolyPolyCurve &Q2DPolyPolyCurve::operator=(const Q2DPolyPolyCurve &o)
{
    Copy(o);
    return *this;
}

void Q2DPolyPolyCurve::Copy(const Q2DPolyPolyCurve &o)
{
    // Without this test a self-assignment would delete the very members it is about to clone.
    if (this == &o) return;
    DeleteAll();
    for (INT_PTR i = 0; i < o.GetSize(); ++i) Add(o.GetAt(i)->Clone());
}

void Q2DPolyPolyCurve::Add(Q2DPolyCurve *pCurves)
{
    if (!pCurves) return;
    // Ours from here on, even when the array cannot grow.
    try {
        m_members.Add(pCurves);
    } catch (...) {
        delete pCurves;
        throw;
    }
}

void Q2DPolyPolyCurve::AddRect(const RECT &rect)
{
    auto curves = std::make_unique<Q2DPolyCurve>();
    curves->AddRect(rect);
    Add(curves.release());
}

void Q2DPolyPolyCurve::AddCurves(const Q2DPolyCurve &curves) { Add(curves.Clone()); }

void Q2DPolyPolyCurve::AddCurves(const Q2DPolyPolygon &polys, BOOL bClose)
{
    auto curves = std::make_unique<Q2DPolyCurve>();
    curves->AddCurves(polys, bClose);
    Add(curves.release());
}

void Q2DPolyPolyCurve::AppendPilfer(Q2DPolyPolyCurve &src)
{
    if (&src == this) return;
    m_members.Append(src.m_members);
    // Only the pointers are dropped here: the groups belong to this list now, and deleting them
    // would leave it dangling.
    src.m_members.RemoveAll();
}

void Q2DPolyPolyCurve::DeleteAll()
{
    for (INT_PTR i = 0; i < m_members.GetSize(); ++i) delete m_members[i];
    m_members.RemoveAll();
}

void Q2DPolyPolyCurve::Transform(const Q2DLtBase &t)
{
    for (INT_PTR i = 0; i < m_members.GetSize(); ++i) m_members[i]->Transform(t);
}

CRect Q2DPolyPolyCurve::GetBBox(const Q2DLtBase *pTransform, int nFlags) const
{
    Q2DDetail::Bounds b;
    for (INT_PTR i = 0; i < m_members.GetSize(); ++i) {
        const Q2DPolyCurve *pCurves = m_members[i];
        bool any = false;
        // A group counts only if at least one of its curves holds something, so the box of an
        // empty group cannot stretch the union.
        for (INT_PTR k = 0; k < pCurves->GetSize() && !any; ++k) any = !pCurves->GetAt(k)->IsEmpty();
        if (!any) continue;
        const CRect r = pCurves->GetBBox(pTransform, nFlags);
        b.Add(r.left, r.top);
        b.Add(r.right, r.bottom);
    }
    return b.ToRect();
}

void Q2DPolyPolyCurve::ExpandAdaptive(Q2DOutline &outline, double tolerance) const
{
    for (INT_PTR i = 0; i < m_members.GetSize(); ++i) {
        const Q2DPolyCurve &curves = *m_members[i];
        // Closed and open curves of one member are gathered apart, since the outline takes the
        // close flag per set. A set is made only when a curve needs it, so an empty member adds
        // none.
        std::unique_ptr<Q2DPolyPolygon> closed, open;
        for (INT_PTR k = 0; k < curves.GetSize(); ++k) {
            const Q2DCurve &curve = *curves.GetAt(k);
            if (curve.IsEmpty()) continue;
            auto &target = curve.IsClosed() ? closed : open;
            if (!target) target = std::make_unique<Q2DPolyPolygon>();
            curve.ExpandAdaptive(*target, tolerance);
        }
        if (closed) outline.Add(closed.release(), TRUE);
        if (open) outline.Add(open.release(), FALSE);
    }
}
