/*
 * Answers for a dimension along the x axis by handing the shared work to the base router and to
 * m_placement. The false passed to Anchor and SetOffsetPoint picks the horizontal axis, so both
 * calls must agree on it.
 */
#include "model/objects/dimensions/DimensionRouterHoriz.h"

#include <cstdlib>

IMPLEMENT_SERIAL(CDimensionRouterHoriz, CDimensionRouter, VERSIONABLE_SCHEMA | 10)

CObjectWa* CDimensionRouterHoriz::CopyFrom(const CObjectWa* pOther)
{
    // The base part is copied from whatever router comes in; the placement is taken only from
    // another horizontal one and otherwise stays as it was.
    CDimensionRouter::CopyFrom(pOther);
    if (const auto* pRouter = dynamic_cast<const CDimensionRouterHoriz*>(pOther))
        m_placement = pRouter->m_placement;
    return this;
}

void CDimensionRouterHoriz::Route(Q2DOutline& outline, bool rebuildGraph)
{
    LayoutLinear(outline, rebuildGraph, nullptr);
}

double CDimensionRouterHoriz::Measure() const
{
    // Widened before the subtraction: ends at 2000000000 and -2000000000 lie 4000000000 apart,
    // more than a LONG holds.
    return static_cast<double>(std::llabs(static_cast<long long>(GetEnd(0).x) - GetEnd(1).x));
}

CPoint CDimensionRouterHoriz::GetTextAnchor() const
{
    if (IsAutoText())
        return GetEndsCentre();
    double width = 0, half = 0;
    GetClearance(width, half);
    return m_placement.Anchor(GetEnd(0), GetEnd(1), false, width, half);
}

void CDimensionRouterHoriz::SetOffsetPoint(const CPoint& point)
{
    m_placement.SetOffsetPoint(point, GetEnd(0), GetEnd(1), false);
}

void CDimensionRouterHoriz::SerializeData(CArchive& ar, int schema)
{
    // The fields go in as position, offset; the vertical router passes them the other way round,
    // so the two calls are not interchangeable.
    m_placement.Serialize(ar, schema, m_placement.position, m_placement.offset);
}
