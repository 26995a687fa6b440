/*
 * Owns a list of polygons together with a parallel list of closed flags, matched by index. Add
 * takes ownership of the pointer whether it succeeds or throws, and undoes the first array's
 * growth if the second fails. AddRect and Append build new polygons and pass them through Add.
 */
#include "Q2DOutline.h"
#include "Q2DInternal.h"

void Q2DOutline::Add(Q2DPolyPolygon *pPoly, BOOL bClosed)
{
    if (!pPoly) return;
    // Ours from here on, even when the arrays cannot grow; they stay in step.
    try {
        m_polys.Add(pPoly);
    } catch (...) {
        delete pPoly;
        throw;
    }
    try {
        m_closed.Add(bClosed ? TRUE : FALSE);
    } catch (...) {
        m_polys.RemoveAt(m_polys.GetSize() - 1);
        delete pPoly;
        throw;
    }
}

void Q2DOutline::AddRect(const RECT &rect)
{
    Q2DArrayPoint ring(rect);
    ring.AddClose();
    Add(new Q2DPolyPolygon(ring), TRUE);
}

void Q2DOutline::Append(const Q2DOutline &src)
{
    // Appending an outline to itself would never finish, as the loop rereads a size that each Add
    // raises.
    if (&src == this) return;
    for (INT_PTR i = 0; i < src.GetSize(); ++i) Add(new Q2DPolyPolygon(*src.GetAt(i)), src.IsClosed(i));
}

CRect Q2DOutline::GetBBox() const
{
    Q2DDetail::Bounds b;
    for (INT_PTR i = 0; i < m_polys.GetSize(); ++i) {
        const Q2DArrayPoint &pts = m_polys[i]->GetPoints();
        if (pts.IsEmpty()) continue;
        const CRect r = pts.GetBBox();
        b.Add(r.left, r.top);
        b.Add(r.right, r.bottom);
    }
    return b.ToRect();
}

void Q2DOutline::DeleteAll()
{
    for (INT_PTR i = 0; i < m_polys.GetSize(); ++i) delete m_polys[i];
    m_polys.RemoveAll();
    m_closed.RemoveAll();
}
