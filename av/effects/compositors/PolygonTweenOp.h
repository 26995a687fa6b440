// The wipe by polygons: B shows inside the polygons, mapped to logical pixels by
// the transform, over A; their edges softened by the feather.
#pragma once

#include "effects/CompositorOp.h"

#include <Q2DLtGeneral.h>
#include <Q2DPolyPolygon.h>

namespace QuarnAV::Compositors {

class CPolygonTweenOp : public CCompositorOp
{
public:
    CmdResult ComposeInPlace(COMPOSITORINPLACESTRUCT* job) override;

    // Keeps the sigma and the radius it reaches.
    void SetFeather(double feather);
    double GetFeather() const { return m_feather; }
    int GetFeatherRadius() const { return m_featherRadius; }
    void SetPolygons(const Q2DPolyPolygon& polygons) { m_polygons = polygons; }
    const Q2DPolyPolygon& GetPolygons() const { return m_polygons; }
    void SetTransform(const Q2DLtGeneral& transform) { m_transform = transform; }
    const Q2DLtGeneral& GetTransform() const { return m_transform; }
    void SetProjectRect(const CRect& rect) { m_projectRect = rect; }
    const CRect& GetProjectRect() const { return m_projectRect; }

private:
    Q2DPolyPolygon m_polygons;
    Q2DLtGeneral m_transform;
    double m_feather { 0 };
    int m_featherRadius { 0 };
    CRect m_projectRect { 0, 0, 0, 0 };
};

} // namespace QuarnAV::Compositors
