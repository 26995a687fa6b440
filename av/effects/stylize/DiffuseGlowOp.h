// Lays a glow colour over the bright parts of a frame: the luminance is blurred,
// the part above the threshold amplified into a strength, and each pixel moved
// towards the glow colour by it. Works on the frame in place, within the
// project frame, and narrows the output to what it wrote.
#pragma once

#include "effects/EffectOp.h"

namespace QuarnAV::Effects {

class CDiffuseGlowOp : public CEffectOp
{
public:
    CDiffuseGlowOp();

    CmdResult Execute(CVideoFrame* output, const CVideoFrame* input, CBitmapAllocator* allocator,
                      const CRect& required) override;

    // The radius follows the blur.
    void SetBlur(double blur);
    double GetBlur() const { return m_blur; }
    int GetRadius() const { return m_radius; }

    double m_intensity { 1.0 };
    double m_opacity { 1.0 };
    BYTE m_threshold { 128 };
    COLORREF m_colour { 0x00FFFFFF };
    // The project frame in logical coordinates; nothing outside it glows.
    CRect m_frameRect;

private:
    double m_blur { 5.0 };
    int m_radius { 0 };
};

} // namespace QuarnAV::Effects
