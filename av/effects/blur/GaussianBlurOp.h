// Blurs the required rectangle within the project frame, in place.
#pragma once

#include "effects/EffectOp.h"

namespace QuarnAV::Effects {

class CGaussianBlurOp : public CEffectOp
{
public:
    CmdResult Execute(CVideoFrame* output, const CVideoFrame* input, CBitmapAllocator* allocator,
                      const CRect& required) override;

    double m_blur { 0.0 };
    // The project frame in logical coordinates; nothing outside it is written.
    CRect m_frameRect;
};

} // namespace QuarnAV::Effects
