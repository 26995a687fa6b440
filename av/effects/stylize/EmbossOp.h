// Turns a frame into a grey relief: each colour byte becomes 128 plus the
// contrast-scaled difference of two pixels on opposite sides of it along the
// light, optionally blended back over the unchanged frame. Works in place.
#pragma once

#include "effects/EffectOp.h"

namespace QuarnAV::Effects {

class CEmbossOp : public CEffectOp
{
public:
    bool IsInPlace() const override { return true; }
    CmdResult ExecuteInPlace(EFFECTINPLACESTRUCT* job) override;

    // The shift from a pixel to its lit neighbour for an angle in degrees and a
    // depth in pixels; the unlit one lies opposite.
    static CPoint Shift(double angle, double depth);

    double m_angle { 0.0 };
    double m_depth { 1.0 };
    double m_contrast { 100.0 };
    double m_blendSource { 0.0 };

private:
    void MakeRelief(const CRect& data, const CRect& clip);
    void BlendBack(CBitmap& work, const CRect& clip, LONG keep) const;

    // The last run's bitmaps (one of them a copy of the frame), kept until the next.
    Kernel::CPtr<CBitmap> m_source;
    Kernel::CPtr<CBitmap> m_destination;
    LONG m_bytesPerPixel { 0 };
    CPoint m_shift;
    LONG m_relief[511] {};
};

} // namespace QuarnAV::Effects
