/*
 * Lays two cards back to back and turns them together with the progress, one carrying A and the
 * other B. Registration during static initialization lets the type be created by name.
 */
#include "effects/transitions/FlipParams.h"

#include "engine/archive/PersistRef.h"

#include <afx.h>

#include <numbers>

DECLARE_PERSIST_TYPENAME(QuarnAV::Compositors::CFlipParams, "class QuarnAV::Compositors::CFlipParams")

namespace QuarnAV::Compositors {

void CFlipParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    C3DRectParams::Serialize(ar);
}

CParams* CFlipParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CFlipParams*>(other);
    if (!to)
        return nullptr;
    // The class adds no fields of its own, so lighting is all there is to blend. The caller owns
    // the result.
    auto* result = new CFlipParams;
    TweenLighting(*result, *to, t);
    return result;
}

bool CFlipParams::operator==(const CCompositorParams& other) const
{
    const auto* same = dynamic_cast<const CFlipParams*>(&other);
    return same && SameLighting(*same);
}

void CFlipParams::GetFragments(C3DRectFragmentList& fragments, double& distance, Quarn3D::Vector& light) const
{
    constexpr double pi = std::numbers::pi;
    const double p = GetProgress(), a = Aspect();
    // Rises to the middle and falls again: p = 0.25 gives z = 1, p = 0.5 gives z = 2, p = 1 gives
    // 0.
    const double away = p < 0.5 ? p : 1 - p;
    C3DRectFragment card;
    card.left = -a, card.right = a, card.bottom = -1, card.top = 1;
    card.fromA = true;
    card.matrix.MakeTranslation(0, 0, 4 * away);
    card.matrix.RotateX(-pi * p);
    card.matrix.RotateZ(-pi * p);
    fragments.push_back(card);
    // Comes on top of the turns already in the matrix. At p = 1 the half turns about X, Z and Y
    // cancel out, so B ends upright.
    card.matrix.RotateY(pi);
    card.fromA = false;
    fragments.push_back(card);
    distance = 4.0;
    light = Quarn3D::Vector(0.5f, 2.0f, 0.5f);
}

namespace {

struct CFlipRegistration
{
    CFlipRegistration()
    {
        RegisterFactoryByTypeName<CFlipParams>();
        RegisterFactory<CFlipParams>("CFlipParams");
    }
};

const CFlipRegistration registrationFlip;

} // namespace

} // namespace QuarnAV::Compositors
