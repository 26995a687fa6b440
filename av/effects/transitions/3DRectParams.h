// The base of the 3-D transitions: its subclass gives the cards of the current
// progress, the camera distance and the light; the set adds the lighting and
// hands everything to the 3-D card renderer. The lighting is not stored: a loaded
// set has the defaults.
#pragma once

#include "effects/CompositorParams.h"
#include "effects/compositors/3DRectFragment.h"

namespace QuarnAV::Compositors {

class C3DRectParams : public CCompositorParams
{
public:
    static constexpr LONG s_nSchema = 10;

    ~C3DRectParams() override = default;

    void Serialize(CArchive& ar) override;
    CParamsTarget* CreateTarget() const override;
    bool SetIntoTarget(CParamsTarget* target) const override;
    bool Scale(double) override { return false; }
    // The cards are in frame units, so a stretched frame stretches them alike.
    bool Scale(double, double) override { return true; }
    bool operator==(const CCompositorParams& other) const override;
    using CCompositorParams::operator==;
    // The cards may reach anywhere in the frame.
    CRect GetAffectedRect(const CRect& first, const CRect& second) const override
    {
        return GetScaledProjectRect();
    }
    // From each source the frame pixels of the cards that show it.
    void GetRequiredRects(CRect inputs[2], const CRect& output) const override;

    void SetAmbient(double ambient) { m_ambient = ambient; }
    double GetAmbient() const { return m_ambient; }
    void SetSpecular(double specular) { m_specular = specular; }
    double GetSpecular() const { return m_specular; }
    void SetSpecularExponent(double exponent) { m_specularExponent = exponent; }
    double GetSpecularExponent() const { return m_specularExponent; }

    // Appends the cards of the current progress, in drawing order, and sets the
    // camera distance and the light, which come in as 4 and (2, 2, 0.5).
    virtual void GetFragments(C3DRectFragmentList& fragments, double& distance, Quarn3D::Vector& light) const = 0;

protected:
    C3DRectParams() = default;
    C3DRectParams(const C3DRectParams&) = default;
    C3DRectParams& operator=(const C3DRectParams&) = default;

    bool SameLighting(const C3DRectParams& other) const;
    // The lighting of a set at t between this one and other.
    void TweenLighting(C3DRectParams& result, const C3DRectParams& other, double t) const;
    // Half the frame's width over half its height: the x of the frame's right edge.
    double Aspect() const;

private:
    double m_ambient { 0.1 };
    double m_specular { 1.0 };
    double m_specularExponent { 5.0 };
};

} // namespace QuarnAV::Compositors
