// The mask effect's settings: an input range, an output range, an invert flag
// and the channel read.
#pragma once

#include "effects/EffectParams.h"
#include "effects/keys/MaskOp.h"

namespace QuarnAV::Effects {

class CMaskParams : public CEffectParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CMaskParams() = default;
    CMaskParams(const CMaskParams& other) = default;
    CMaskParams& operator=(const CMaskParams& other) = default;
    ~CMaskParams() override = default;

    // Each range stays ordered: setting one end moves the other when it must.
    double GetLowIn() const { return m_lowIn; }
    void SetLowIn(double value);
    double GetHighIn() const { return m_highIn; }
    void SetHighIn(double value);
    double GetLowOut() const { return m_lowOut; }
    void SetLowOut(double value);
    double GetHighOut() const { return m_highOut; }
    void SetHighOut(double value);
    bool GetInvert() const { return m_invert; }
    void SetInvert(bool invert) { m_invert = invert; }
    Channel GetChannel() const { return m_channel; }
    void SetChannel(Channel channel) { m_channel = channel; }

    void Serialize(CArchive& ar) override;
    CMaskParams* Clone() const override { return new CMaskParams(*this); }
    CEffectParams* TweenParams(double t, const CParams* other) const override;
    CEffectOp* CreateTarget() const override { return new CMaskOp; }
    bool SetIntoTarget(CParamsTarget* target) const override;
    // A matte is made pixel by pixel: any transform is taken as it is.
    bool Transform(const Q2DLtPlanar& t, Q2DLtPlanar& taken) override;
    bool UsesVerticalCoherence() const override { return false; }
    bool operator==(const CEffectParams& other) const override;
    bool operator==(const CMaskParams& other) const;
    using CEffectParams::operator==;

private:
    double m_lowIn { 0.0 };
    double m_lowOut { 0.0 };
    double m_highOut { 1.0 };
    double m_highIn { 1.0 };
    bool m_invert { false };
    Channel m_channel { Channel_Luminance };
};

} // namespace QuarnAV::Effects
