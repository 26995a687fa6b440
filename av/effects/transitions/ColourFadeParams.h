// Fades through a solid colour: A to the colour by the middle, the colour to B
// by the end. At the middle neither picture is needed.
#pragma once

#include "effects/CompositorParams.h"

namespace QuarnAV::Compositors {

class CColourFadeParams : public CCompositorParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CColourFadeParams() = default;
    CColourFadeParams(const CColourFadeParams&) = default;
    CColourFadeParams& operator=(const CColourFadeParams&) = default;
    ~CColourFadeParams() override = default;

    void Serialize(CArchive& ar) override;
    CColourFadeParams* Clone() const override { return new CColourFadeParams(*this); }
    // Each of the four bytes tweened on its own.
    CParams* TweenParams(double t, const CParams* other) const override;
    CParamsTarget* CreateTarget() const override;
    bool SetIntoTarget(CParamsTarget* target) const override;
    bool operator==(const CCompositorParams& other) const override;
    using CCompositorParams::operator==;
    // Nothing of the set is measured in pixels.
    bool Scale(double, double) override { return true; }
    using CCompositorParams::Scale;
    // The colour covers the whole project.
    CRect GetAffectedRect(const CRect& first, const CRect& second) const override;
    // A before the middle, B after it, neither at it.
    void GetRequiredRects(CRect inputs[2], const CRect& output) const override;

    // Alpha in the top byte, then red, green and blue.
    void SetColour(DWORD colour) { m_colour = colour; }
    DWORD GetColour() const { return m_colour; }

private:
    DWORD m_colour { 0xFF000000 };
};

} // namespace QuarnAV::Compositors
