// The 3-D card renderer: projects each card of its list onto the frame, lights
// its pixels with one point light and draws it over the cards before it, into a
// cleared output bitmap. Pixels no card covers stay (0, 0, 0, 0).
#pragma once

#include "effects/CompositorOp.h"
#include "effects/compositors/3DRectFragment.h"

namespace QuarnAV::Compositors {

class C3DRectOp : public CCompositorOp
{
public:
    CmdResult ComposeInto(COMPOSITORCOPYSTRUCT* job) override;
    bool IsInPlace() const override { return false; }

    void SetFragments(C3DRectFragmentList fragments) { m_fragments = std::move(fragments); }
    const C3DRectFragmentList& GetFragments() const { return m_fragments; }
    void SetProjectRect(const CRect& rect) { m_projectRect = rect; }
    const CRect& GetProjectRect() const { return m_projectRect; }
    void SetDistance(double distance) { m_distance = distance; }
    double GetDistance() const { return m_distance; }
    void SetLight(const Quarn3D::Vector& light) { m_light = light; }
    const Quarn3D::Vector& GetLight() const { return m_light; }
    void SetAmbient(double ambient) { m_ambient = ambient; }
    double GetAmbient() const { return m_ambient; }
    void SetSpecular(double specular) { m_specular = specular; }
    double GetSpecular() const { return m_specular; }
    void SetSpecularExponent(double exponent) { m_specularExponent = exponent; }
    double GetSpecularExponent() const { return m_specularExponent; }

private:
    // The lit copy of the part of the source a card shows.
    void Shade(const C3DRectFragment& fragment, const CBitmap& source, const CRect& shown, CBitmap& lit,
               Quarn3D::Vector normal, const Quarn3D::Vector& view) const;
    // c to the specular exponent.
    double Power(double c) const;

    C3DRectFragmentList m_fragments;
    CRect m_projectRect { 0, 0, 0, 0 };
    double m_distance { 4.0 };
    double m_ambient { 0.1 };
    Quarn3D::Vector m_light { 2.0f, 2.0f, 0.5f };
    double m_specular { 1.0 };
    double m_specularExponent { 5.0 };
};

} // namespace QuarnAV::Compositors
