// A drawing context that draws nothing and measures: the union of the device
// bounding boxes of every polygon it would fill, clipped by nothing.
#pragma once

#include "effects/draw/GDIContext.h"

namespace QuarnAV {

class CBBoxContext : public CGDIContext
{
public:
    CBBoxContext() = default;

    // Empty (0, 0, 0, 0) until something is drawn.
    const CRect& GetBBox() const { return m_bbox; }

    bool RectVisible(const CRect&) const override { return true; }

protected:
    void DrawPolyPolygon(const Q2DArrayPoint& points, const CArray<int>& counts, const CRect& rect) override;
    bool ApplyClipping(CRect&) override { return true; }

private:
    CRect m_bbox { 0, 0, 0, 0 };
};

} // namespace QuarnAV
