// Q3dApplet::Effects: one outline extruded along the parameters' direction.
// The front face is the outline with its own fill and transparency; each
// side facing the viewer is the front's mean colour lit by the light from
// its direction (ambient + (1 - ambient) x max(0, n . L)), with the same
// transparency; the sides are drawn back to front beneath the front face.
#pragma once

#include "BaseEffects.h"

#include <Q2DPolyPolyCurve.h>

#include <memory>

namespace Q3dApplet {

class Effects : public BaseEffects
{
public:
    Effects();
    ~Effects() override;

    // The outline (document units) and the rectangle its fill is laid out over.
    void SetOutline(const Q2DPolyPolyCurve& outline, const CRect& rect);
    void SetFill(const QuarnGDI::CFill& fill);
    // Null: none.
    void SetTransparency(const QuarnGDI::CFill* transparency);

    CRect GetBBox() const override;
    Kernel::CPtr<QuarnGDI::CLtBitmap> Draw(int dpi) override;

protected:
    void Changed() override;

private:
    Q2DPolyPolyCurve m_outline;
    CRect m_rect { 0, 0, 0, 0 };
    std::unique_ptr<QuarnGDI::CFill> m_fill;
    std::unique_ptr<QuarnGDI::CFill> m_transparency;
    // The last drawing and the resolution it was made at.
    Kernel::CPtr<QuarnGDI::CLtBitmap> m_drawn;
    int m_drawnDpi { 0 };
};

} // namespace Q3dApplet
