// Moves each pixel towards its luminance by a blend factor: 0 leaves it, 1 makes
// it grey.
#pragma once

#include "effects/EffectOp.h"
#include "effects/EffectParams.h"

namespace QuarnAV::Effects {

// Writes to a separate output bitmap, leaving the input as it was. It keeps nothing between runs
// but the blend.
class CGreyscaleOp : public CEffectOp
{
public:
    CmdResult ExecuteBitmaps(CBitmap* output, const CBitmap* input, CBitmapAllocator* allocator,
                             const CRect& outputRect, const CRect& inputRect) override;

    // Filled by CGreyscaleParams::SetIntoTarget; at the initial 0 a run copies the colours.
    double m_blend { 0.0 };
};

// The editable side of the effect: CreateTarget makes the operation and SetIntoTarget loads it.
class CGreyscaleParams : public CEffectParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CGreyscaleParams() = default;
    CGreyscaleParams(const CGreyscaleParams& other) = default;
    CGreyscaleParams& operator=(const CGreyscaleParams& other) = default;
    ~CGreyscaleParams() override = default;

    double GetBlend() const { return m_blend; }
    // Takes values outside 0 to 1 as they are; the operation limits the resulting bytes instead.
    void SetBlend(double blend) { m_blend = blend; }

    void Serialize(CArchive& ar) override;
    CGreyscaleParams* Clone() const override { return new CGreyscaleParams(*this); }
    CEffectParams* TweenParams(double t, const CParams* other) const override;
    // The new operation still has blend 0, so SetIntoTarget must follow before it shows this set's
    // effect.
    CEffectOp* CreateTarget() const override { return new CGreyscaleOp; }
    bool SetIntoTarget(CParamsTarget* target) const override;
    bool Transform(const Q2DLtPlanar& t, Q2DLtPlanar& taken) override;
    // Identity while the blend is less than half a step of 1/256.
    bool IsIdentity() const override;
    CEffectParams* Mix(double amount) const override;
    // No pixel's result draws on the rows above or below it.
    bool UsesVerticalCoherence() const override { return false; }
    bool operator==(const CEffectParams& other) const override;
    bool operator==(const CGreyscaleParams& other) const;
    using CEffectParams::operator==;

private:
    double m_blend { 0.0 };
};

} // namespace QuarnAV::Effects
