/*
 * Passes the cards, camera distance and light of a 3-D transition to its drawing operation, and
 * works out which pixels of each source those cards need. SetIntoTarget and GetRequiredRects both
 * start from the default distance and light and call the subclass's GetFragments, so drawing and
 * source requests rest on the same cards. The lighting helpers let subclasses compare and blend
 * the private lighting fields.
 */
#include "effects/transitions/3DRectParams.h"

#include "effects/EffectRounding.h"
#include "effects/compositors/3DRectOp.h"
#include "engine/archive/PersistRef.h"

#include <afx.h>

namespace QuarnAV::Compositors {

namespace {

constexpr double kDistance = 4.0;
const Quarn3D::Vector kLight(2.0f, 2.0f, 0.5f);

} // namespace

void C3DRectParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CCompositorParams::Serialize(ar);
}

CParamsTarget* C3DRectParams::CreateTarget() const
{
    return new C3DRectOp;
}

bool C3DRectParams::SetIntoTarget(CParamsTarget* target) const
{
    auto* op = dynamic_cast<C3DRectOp*>(target);
    if (!op)
        return false;
    // Distance and light are filled in before the call because a subclass may leave either as it
    // came.
    double distance = kDistance;
    Quarn3D::Vector light = kLight;
    C3DRectFragmentList fragments;
    GetFragments(fragments, distance, light);
    op->SetFragments(std::move(fragments));
    op->SetProjectRect(GetScaledProjectRect());
    op->SetDistance(distance);
    op->SetLight(light);
    op->SetAmbient(m_ambient);
    op->SetSpecular(m_specular);
    op->SetSpecularExponent(m_specularExponent);
    return true;
}

bool C3DRectParams::operator==(const CCompositorParams& other) const
{
    // Only the lighting is compared here, so a subclass with settings of its own has to override
    // this and add them.
    const auto* same = dynamic_cast<const C3DRectParams*>(&other);
    return same && SameLighting(*same);
}

bool C3DRectParams::SameLighting(const C3DRectParams& other) const
{
    return Effects::NearlyEqual(m_ambient, other.m_ambient) && Effects::NearlyEqual(m_specular, other.m_specular) &&
           Effects::NearlyEqual(m_specularExponent, other.m_specularExponent);
}

void C3DRectParams::TweenLighting(C3DRectParams& result, const C3DRectParams& other, double t) const
{
    // The very wide limits leave ordinary lighting values unclamped.
    result.m_ambient = Effects::TweenReal(m_ambient, other.m_ambient, t, -1e100, 1e100);
    result.m_specular = Effects::TweenReal(m_specular, other.m_specular, t, -1e100, 1e100);
    result.m_specularExponent = Effects::TweenReal(m_specularExponent, other.m_specularExponent, t, -1e100, 1e100);
}

double C3DRectParams::Aspect() const
{
    const CRect frame = GetScaledProjectRect();
    // Widening to double first avoids integer division: 1920 by 1080 gives about 1.78, not 1.
    return double(frame.Width()) / frame.Height();
}

void C3DRectParams::GetRequiredRects(CRect inputs[2], const CRect&) const
{
    // A source shown by no card keeps its empty rectangle, and UnionRect ignores an empty operand,
    // so the first card's pixels are taken as they are.
    inputs[0].SetRectEmpty();
    inputs[1].SetRectEmpty();
    double distance = kDistance;
    Quarn3D::Vector light = kLight;
    C3DRectFragmentList fragments;
    GetFragments(fragments, distance, light);
    const CRect frame = GetScaledProjectRect();
    for (const C3DRectFragment& fragment : fragments) {
        Quarn3D::Vector normal, view;
        Q2DLtPlanar projection;
        CRect pixels;
        // Cards for which the transform reports failure add nothing to either source's rectangle.
        if (TransformFragment(fragment, frame, distance, distance / 4, normal, view, projection, pixels)) {
            CRect& into = inputs[fragment.fromA ? 0 : 1];
            into.UnionRect(into, pixels);
        }
    }
}

} // namespace QuarnAV::Compositors
