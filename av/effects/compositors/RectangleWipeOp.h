// The wipe by rectangles: B shows inside the listed rectangles over A, their
// edges softened by the feather.
#pragma once

#include "effects/CompositorOp.h"

#include <vector>

namespace QuarnAV::Compositors {

class CRectangleWipeOp : public CCompositorOp
{
public:
    CmdResult ComposeInPlace(COMPOSITORINPLACESTRUCT* job) override;

    // Keeps the sigma and the radius it reaches.
    void SetFeather(double feather);
    double GetFeather() const { return m_feather; }
    int GetFeatherRadius() const { return m_featherRadius; }
    void SetRects(std::vector<CRect> rects) { m_rects = std::move(rects); }
    const std::vector<CRect>& GetRects() const { return m_rects; }
    void SetProjectRect(const CRect& rect) { m_projectRect = rect; }
    const CRect& GetProjectRect() const { return m_projectRect; }

private:
    std::vector<CRect> m_rects;
    double m_feather { 0 };
    int m_featherRadius { 0 };
    CRect m_projectRect { 0, 0, 0, 0 };
};

} // namespace QuarnAV::Compositors
