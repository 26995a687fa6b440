/*
 * Stores many rings as one flat run of points plus a list of ring sizes, so points appended
 * without a matching EndRing would shift the start of every ring added after them.
 */
#include "Q2DPolyPolygon.h"

void Q2DPolyPolygon::Copy(const Q2DPolyPolygon &o)
{
    if (this == &o) return;
    m_points.Copy(o.m_points);
    m_counts.Copy(o.m_counts);
}

void Q2DPolyPolygon::Add(const Q2DArrayPoint &pts) { AddPolygon(pts.GetData(), pts.GetSize()); }

void Q2DPolyPolygon::AddPolygon(const POINT *pts, INT_PTR count)
{
    if (!pts || count <= 0) return;
    // A ring that is one of our own would move while we grow.
    const POINT *own = m_points.GetData();
    if (own && pts >= own && pts < own + m_points.GetSize()) {
        const Q2DArrayPoint copy(m_points);
        // The ring has the same offset in the copy, and the copy lies outside our array, so this
        // call goes straight to the append.
        AddPolygon(copy.GetData() + (pts - own), count);
        return;
    }
    m_points.Append(pts, count);
    EndRing(count);
}

void Q2DPolyPolygon::RemoveAll()
{
    m_points.RemoveAll();
    m_counts.RemoveAll();
}

INT_PTR Q2DPolyPolygon::GetPolygonStart(INT_PTR i) const
{
    INT_PTR start = 0;
    // With sizes 4, 3 and 5, ring 2 starts at 4 + 3 = 7.
    for (INT_PTR k = 0; k < i && k < m_counts.GetSize(); ++k) start += m_counts[k];
    return start;
}

void Q2DPolyPolygon::GetPolygon(INT_PTR i, Q2DArrayPoint &pts) const
{
    const INT_PTR start = GetPolygonStart(i);
    pts.RemoveAll();
    pts.Append(m_points.GetData() + start, m_counts[i]);
}

void Q2DPolyPolygon::EndRing(INT_PTR pointsWritten)
{
    if (pointsWritten > 0) m_counts.Add(static_cast<int>(pointsWritten));
}
