#include "effects/draw/BBoxContext.h"

namespace QuarnAV {

void CBBoxContext::DrawPolyPolygon(const Q2DArrayPoint& points, const CArray<int>&, const CRect&)
{
    // The points' box under the world transform: device coordinates.
    CRect box = points.GetBBox();
    GetWorldTransform().ApplyToMaxRect(box);
    if (box.IsRectEmpty())
        return;
    if (m_bbox.IsRectEmpty())
        m_bbox = box;
    else
        m_bbox.UnionRect(m_bbox, box);
}

} // namespace QuarnAV
