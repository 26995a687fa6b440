// Shifts each pixel's hue and adds to its saturation and lightness.
#pragma once

#include "effects/EffectOp.h"
#include "effects/EffectParams.h"

#include <Kernel/HSL.h>

#include <optional>

namespace QuarnAV::Effects {

class CHSLOp : public CEffectOp
{
public:
    CmdResult ExecuteBitmaps(CBitmap* output, const CBitmap* input, CBitmapAllocator* allocator,
                             const CRect& outputRect, const CRect& inputRect) override;

    double m_hue { 0.0 };
    double m_saturation { 0.0 };
    double m_lightness { 0.0 };

private:
    // The shift of the last frame, kept for the next while the steps it was
    // made for hold (making its table costs about a twentieth of a frame). A
    // frame is made afresh each time, so the fast shift (each byte within 1 of
    // the exact one) serves.
    std::optional<Kernel::CFastHSLShift> m_shift;
};

class CHSLParams : public CEffectParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CHSLParams() = default;
    CHSLParams(const CHSLParams& other) = default;
    CHSLParams& operator=(const CHSLParams& other) = default;
    ~CHSLParams() override = default;

    // Half turns: 1.0 turns the hue by 180 degrees.
    double GetHue() const { return m_hue; }
    void SetHue(double hue) { m_hue = hue; }
    // 1.0 adds the whole range.
    double GetSaturation() const { return m_saturation; }
    void SetSaturation(double saturation) { m_saturation = saturation; }
    double GetLightness() const { return m_lightness; }
    void SetLightness(double lightness) { m_lightness = lightness; }

    void Serialize(CArchive& ar) override;
    CHSLParams* Clone() const override { return new CHSLParams(*this); }
    CEffectParams* TweenParams(double t, const CParams* other) const override;
    CEffectOp* CreateTarget() const override { return new CHSLOp; }
    bool SetIntoTarget(CParamsTarget* target) const override;
    bool Transform(const Q2DLtPlanar& t, Q2DLtPlanar& taken) override;
    // Identity while every offset rounds to nothing.
    bool IsIdentity() const override;
    CEffectParams* Mix(double amount) const override;
    bool UsesVerticalCoherence() const override { return false; }
    bool operator==(const CEffectParams& other) const override;
    bool operator==(const CHSLParams& other) const;
    using CEffectParams::operator==;

private:
    double m_hue { 0.0 };
    double m_saturation { 0.0 };
    double m_lightness { 0.0 };
};

} // namespace QuarnAV::Effects
