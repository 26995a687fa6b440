// Replaces each pixel by the colour a gradient holds at its luminance.
#pragma once

#include "effects/colourmaps/LumTableParams.h"

#include <Kernel/Gradient.h>
#include <Kernel/Ptr.h>

namespace QuarnAV::Effects {

class CGradientMapParams : public CLumTableParams
{
public:
    static constexpr LONG s_nSchema = 10;

    // Black to white.
    CGradientMapParams();
    // Copies share the gradient object: a held gradient is never changed.
    CGradientMapParams(const CGradientMapParams& other) = default;
    CGradientMapParams& operator=(const CGradientMapParams& other) = default;
    ~CGradientMapParams() override = default;

    // May be null: then the map is the grey ramp.
    const Kernel::CGradient* GetGradient() const { return m_gradient.Get(); }
    // Holds a clone of the gradient given (null for null).
    void SetGradient(const Kernel::CGradient* gradient);

    void Serialize(CArchive& ar) override;
    CGradientMapParams* Clone() const override { return new CGradientMapParams(*this); }
    // Between two gradient maps: a two-colour gradient between their tweened end colours.
    CEffectParams* TweenParams(double t, const CParams* other) const override;
    bool operator==(const CEffectParams& other) const override;
    bool operator==(const CGradientMapParams& other) const;
    using CEffectParams::operator==;

protected:
    void MakeLumTable(DWORD* table) const override;

private:
    Kernel::CPtr<Kernel::CGradient> m_gradient;
};

} // namespace QuarnAV::Effects
