// CTransparencyFourPoint: four opacity levels blended over a
// parallelogram, as CFillFourColour; new ones 255, 170, 85 and 0, tiled.
#pragma once
#include <QuarnGDI/fills/FillFourColour.h>

namespace QuarnGDI {

class CTransparencyFourPoint : public CFillFourColour {
    DECLARE_SERIAL(CTransparencyFourPoint)
public:
    CTransparencyFourPoint();
    CTransparencyFourPoint(const CTransparencyFourPoint &other) : CFillFourColour(other) {}

    CFill *Clone() const override { return new CTransparencyFourPoint(*this); }
    bool IsTransparency() const override { return true; }
    void Serialize(CArchive &ar) override;
};

}  // namespace QuarnGDI
