// CTransparencyThreePoint: three opacity levels blended over a triangle, as
// CFillThreeColour; new ones 0, 0 and 255 at the corners, tiled.
#pragma once
#include <QuarnGDI/fills/FillThreeColour.h>

namespace QuarnGDI {

class CTransparencyThreePoint : public CFillThreeColour {
    DECLARE_SERIAL(CTransparencyThreePoint)
public:
    CTransparencyThreePoint();
    CTransparencyThreePoint(const CTransparencyThreePoint &other) : CFillThreeColour(other) {}

    CFill *Clone() const override { return new CTransparencyThreePoint(*this); }
    bool IsTransparency() const override { return true; }
    void Serialize(CArchive &ar) override;
};

}  // namespace QuarnGDI
