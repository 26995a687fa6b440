/*
 * Keeps polygons as one run of points plus a count for each polygon, and lists of such records
 * with a flag for each. A polygon's start is the sum of the counts before it, so points and counts
 * must change together. The list owns its records, and its records and flags stay parallel.
 */
#include "model/base/PolyPoint.h"

#include <algorithm>

void CArrayPolyPoint::RemoveAll()
{
    m_points.RemoveAll();
    m_counts.RemoveAll();
}

void CArrayPolyPoint::AddPolygon(const CArrayPoint& points)
{
    // Appended at the end, in step with the count, so the starts of earlier polygons do not move.
    m_points.InsertArrayAt(m_points.GetSize(), points);
    m_counts.Add(points.GetSize());
}

void CArrayPolyPoint::Draw(CDC* dc) const
{
    DrawPolyPolygon(dc, m_points, m_counts);
}

bool CArrayPolyPoint::IsClosed() const
{
    if (m_counts.GetSize() == 0)
        return false;
    int start = 0;
    for (int i = 0; i < m_counts.GetSize(); ++i) {
        // With counts 4 and 4, points 0 and 3 are compared, then 4 and 7. A single point counts as
        // closed.
        const int count = m_counts[i];
        // Tested before indexing, since the counts may not fit the points held.
        if (count <= 0 || start + count > m_points.GetSize())
            return false;
        if (m_points[start] != m_points[start + count - 1])
            return false;
        start += count;
    }
    return true;
}

void CPolyPointList::Add(CArrayPolyPoint* record, int flag)
{
    // The list takes ownership: RemoveAt deletes the record.
    m_records.Add(record);
    m_flags.Add(static_cast<short>(flag != 0));
}

void CPolyPointList::SetFlag(int index, int flag)
{
    m_flags[index] = static_cast<short>(flag != 0);
}

void CPolyPointList::SetSize(int n)
{
    n = std::max(n, 0);
    const int size = GetSize();
    if (n < size) {
        RemoveAt(n, size - n);
        return;
    }
    // Growing adds empty records with flag 0; existing ones stay.
    for (int i = size; i < n; ++i)
        Add(new CArrayPolyPoint, 0);
}

void CPolyPointList::RemoveAt(int index, int n)
{
    if (index < 0 || n <= 0 || index + n > GetSize())
        return;
    // Records are deleted while their pointers are still in the array.
    for (int i = index + n - 1; i >= index; --i)
        delete GetAt(i);
    m_records.RemoveAt(index, n);
    m_flags.RemoveAt(index, n);
}

void CPolyPointList::RemoveAll()
{
    RemoveAt(0, GetSize());
}

CRect CPolyPointList::GetBoundingRect() const
{
    CRect bounds(0, 0, 0, 0);
    bool any = false;
    for (int i = 0; i < GetSize(); ++i) {
        // Skipped so that an empty record does not affect the bounds; if all are empty, the result
        // is (0, 0, 0, 0).
        if (GetAt(i)->m_points.GetSize() == 0)
            continue;
        const CRect r = GetAt(i)->m_points.GetBoundingRect();
        if (!any)
            bounds = r;
        else
            bounds.UnionRect(bounds, r);
        any = true;
    }
    return bounds;
}
