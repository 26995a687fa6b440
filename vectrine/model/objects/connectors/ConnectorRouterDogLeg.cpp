/*
 * Draws the connector as a vertical and then a horizontal leg between its first and last ends,
 * passing over those in between. GetPoints computes the corners on each call for the route and the
 * handles; below two ends the straight router's results apply.
 */
#include "model/objects/connectors/ConnectorRouterDogLeg.h"

#include "model/objects/connectors/ConnectorDo.h"

#include <Q2DOutline.h>

IMPLEMENT_SERIAL(CConnectorRouterDogLeg, CConnectorRouter, VERSIONABLE_SCHEMA | 10)

void CConnectorRouterDogLeg::GetPoints(Q2DArrayPoint& points) const
{
    Q2DArrayPoint ends;
    GetEnds(ends);
    points.RemoveAll();
    if (ends.GetSize() < 2) {
        points.Append(ends);
        return;
    }
    const CPoint first = ends[0];
    const CPoint last = ends[ends.GetSize() - 1];
    points.Add(first);
    // Ends (10,10) and (50,90) put the bend at (10,90), and the segment handles at (10,50) and
    // (30,90).
    points.Add(first.x, last.y);
    points.Add(last);
}

int CConnectorRouterDogLeg::GetSegmentHandles(Q2DArrayPoint& points) const
{
    Q2DArrayPoint p;
    GetPoints(p);
    if (p.GetSize() < 3)
        return CConnectorRouter::GetSegmentHandles(points);
    const CPoint middle((p[0].x + p[2].x) / 2, (p[0].y + p[2].y) / 2);
    points.Add(p[0].x, middle.y);
    points.Add(middle.x, p[2].y);
    return 2;
}

void CConnectorRouterDogLeg::GetNodeHandles(Q2DArrayPoint& points, CArray<int>* pIndices) const
{
    Q2DArrayPoint p;
    GetPoints(p);
    if (p.GetSize() < 3) {
        CConnectorRouter::GetNodeHandles(points, pIndices);
        return;
    }
    points.Append(p);
    if (pIndices != nullptr) {
        pIndices->Add(0);
        // The bend belongs to no end, hence -1.
        pIndices->Add(-1);
        pIndices->Add(m_pConnector->GetEndCount() - 1);
    }
}

void CConnectorRouterDogLeg::Route(Q2DOutline& outline, bool)
{
    Q2DArrayPoint p;
    GetPoints(p);
    AddPolyline(outline, p);
}
