/*
 * Handles a dimension along the y axis by laying it out as a horizontal one in a turned frame.
 * Route and GetTextOutline both take that frame from LayoutFrame, which keeps the text box in line
 * with the drawn dimension. Measuring and placing work on the untransformed ends instead, with
 * true selecting the vertical axis.
 */
#include "model/objects/dimensions/DimensionRouterVert.h"

#include <Q2DLtRotate.h>
#include <Q2DLtTranslate.h>

#include <cstdlib>

IMPLEMENT_SERIAL(CDimensionRouterVert, CDimensionRouter, VERSIONABLE_SCHEMA | 10)

CObjectWa* CDimensionRouterVert::CopyFrom(const CObjectWa* pOther)
{
    CDimensionRouter::CopyFrom(pOther);
    if (const auto* pRouter = dynamic_cast<const CDimensionRouterVert*>(pOther))
        m_placement = pRouter->m_placement;
    return this;
}

Q2DLtGeneral CDimensionRouterVert::LayoutFrame() const
{
    const CPoint origin = GetEnd(0);
    Q2DLtGeneral frame;
    // End 0 has to reach the origin before the turn, since a turn made first would swing it away.
    // The cast precedes the minus because the smallest LONG has no positive counterpart.
    frame += Q2DLtTranslate(-static_cast<double>(origin.x), -static_cast<double>(origin.y));
    // Angles are in hundredths of a degree, so 9000 is 90 degrees, the same value GetTextAngle
    // answers.
    frame += Q2DLtRotate(9000);
    return frame;
}

void CDimensionRouterVert::Route(Q2DOutline& outline, bool rebuildGraph)
{
    const Q2DLtGeneral frame = LayoutFrame();
    LayoutLinear(outline, rebuildGraph, &frame);
}

void CDimensionRouterVert::GetTextOutline(Q2DOutline& outline)
{
    AddTextBox(outline, LayoutFrame());
}

double CDimensionRouterVert::Measure() const
{
    return static_cast<double>(std::llabs(static_cast<long long>(GetEnd(0).y) - GetEnd(1).y));
}

CPoint CDimensionRouterVert::GetTextAnchor() const
{
    if (IsAutoText())
        return GetEndsCentre();
    double width = 0, half = 0;
    GetClearance(width, half);
    return m_placement.Anchor(GetEnd(0), GetEnd(1), true, width, half);
}

void CDimensionRouterVert::SetOffsetPoint(const CPoint& point)
{
    m_placement.SetOffsetPoint(point, GetEnd(0), GetEnd(1), true);
}

void CDimensionRouterVert::SerializeData(CArchive& ar, int schema)
{
    m_placement.Serialize(ar, schema, m_placement.offset, m_placement.position);
}
