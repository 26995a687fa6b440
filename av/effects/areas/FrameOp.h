// Draws a solid border between the project frame and an inner rectangle, in
// place.
#pragma once

#include "effects/EffectOp.h"

namespace QuarnAV::Effects {

class CFrameOp : public CEffectOp
{
public:
    bool IsInPlace() const override { return true; }
    CmdResult ExecuteInPlace(EFFECTINPLACESTRUCT* job) override;

    // Logical coordinates: the border lies inside the outer and outside the inner.
    CRect m_outerRect { 0, 0, 0, 0 };
    CRect m_innerRect { 0, 0, 0, 0 };
    // 0xAARRGGBB.
    DWORD m_colour { 0 };
};

} // namespace QuarnAV::Effects
