// Chroma key: a key colour (a blue screen by default) made transparent.
#pragma once

#include "effects/EffectParams.h"
#include "effects/keys/ChromaKeyOp.h"

namespace QuarnAV::Effects {

class CChromaKeyParams : public CEffectParams
{
public:
    static constexpr LONG s_nSchema = 13;

    CChromaKeyParams() = default;
    // The copy starts from a default video part.
    CChromaKeyParams(const CChromaKeyParams& other);
    CChromaKeyParams& operator=(const CChromaKeyParams& other) = default;
    ~CChromaKeyParams() override = default;

    // The distance from the key, in fractions of 255, up to which a pixel goes.
    double GetLow() const { return m_low; }
    void SetLow(double low);
    // The distance from which a pixel stays whole.
    double GetHigh() const { return m_high; }
    void SetHigh(double high);
    // The blur of the mask.
    double GetFeather() const { return m_feather; }
    void SetFeather(double feather) { m_feather = feather; }
    COLORREF GetSeed() const { return m_seed; }
    void SetSeed(COLORREF seed) { m_seed = seed; }
    // Shows the mask in place of the keyed picture.
    bool IsMask() const { return m_mask; }
    void SetMask(bool mask) { m_mask = mask; }
    // Drains the key colour's spill from the pixels that stay.
    bool IsDrainSeed() const { return m_drainSeed; }
    void SetDrainSeed(bool drain) { m_drainSeed = drain; }

    // Schema 13; 12 had no drain flag, 11 and 10 older fields after the mask.
    void Serialize(CArchive& ar) override;
    CChromaKeyParams* Clone() const override { return new CChromaKeyParams(*this); }
    CEffectParams* TweenParams(double t, const CParams* other) const override;
    CEffectOp* CreateTarget() const override { return new CChromaKeyOp; }
    bool SetIntoTarget(CParamsTarget* target) const override;
    bool Scale(double s) override;
    // Only a mask without feather has nothing to scale.
    bool Scale(double sx, double sy) override;
    bool UsesVerticalCoherence() const override;
    bool operator==(const CEffectParams& other) const override;
    bool operator==(const CChromaKeyParams& other) const;
    using CEffectParams::operator==;

private:
    double m_low { 0.0 };
    double m_high { 1.0 };
    double m_feather { 0.0 };
    bool m_drainSeed { true };
    COLORREF m_seed { 15812376 };
    bool m_mask { false };
};

} // namespace QuarnAV::Effects
