/*
 * Places two full-frame cards that swing apart, tilt and return while their depths are exchanged.
 * The set has no settings beyond the base class's lighting, so storing, blending and comparing
 * only pass through to that, and GetFragments depends on progress and the frame's shape alone.
 */
#include "effects/transitions/3DSwapParams.h"

#include "engine/archive/PersistRef.h"

#include <afx.h>

#include <numbers>

DECLARE_PERSIST_TYPENAME(QuarnAV::Compositors::C3DSwapParams, "class QuarnAV::Compositors::C3DSwapParams")

namespace QuarnAV::Compositors {

void C3DSwapParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    C3DRectParams::Serialize(ar);
}

CParams* C3DSwapParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const C3DSwapParams*>(other);
    if (!to)
        return nullptr;
    // The result is a new object handed over as a plain pointer, so the caller has to delete it.
    auto* result = new C3DSwapParams;
    TweenLighting(*result, *to, t);
    return result;
}

bool C3DSwapParams::operator==(const CCompositorParams& other) const
{
    const auto* same = dynamic_cast<const C3DSwapParams*>(&other);
    return same && SameLighting(*same);
}

void C3DSwapParams::GetFragments(C3DRectFragmentList& fragments, double& distance, Quarn3D::Vector& light) const
{
    constexpr double pi = std::numbers::pi;
    const double t = GetProgress(), a = Aspect();
    // 0 at both ends, 1 at half time.
    const double q = 2 * (t < 0.5 ? t : 1 - t);
    C3DRectFragment first, second;
    first.left = second.left = -a;
    first.right = second.right = a;
    first.bottom = second.bottom = -1;
    first.top = second.top = 1;
    first.fromA = true;
    // Sideways movement follows q and returns to zero, while depth follows t and does not. At t =
    // 0.25, q is 0.5: the first card is at (a / 2, 0.2, 0.25) and the second at (-a / 2, -0.2,
    // 0.75).
    first.matrix.MakeTranslation(a * q, 0.4 * q, t);
    second.matrix.MakeTranslation(-a * q, -0.4 * q, 1 - t);
    for (C3DRectFragment* card : { &first, &second }) {
        // Both cards tilt alike, by up to -36 degrees about z and 54 degrees about x at half time,
        // and lie flat again at the end.
        card->matrix.RotateZ(-0.2 * pi * q);
        card->matrix.RotateX(0.3 * pi * q);
    }
    // The nearer picture is drawn last.
    if (t < 0.5) {
        fragments.push_back(second);
        fragments.push_back(first);
    } else {
        fragments.push_back(first);
        fragments.push_back(second);
    }
    distance = 4.0;
    light = Quarn3D::Vector(0.5f, 2.0f, 0.5f);
}

namespace {

struct C3DSwapRegistration
{
    C3DSwapRegistration()
    {
        RegisterFactoryByTypeName<C3DSwapParams>();
        RegisterFactory<C3DSwapParams>("C3DSwapParams");
    }
};

const C3DSwapRegistration registration3DSwap;

} // namespace

} // namespace QuarnAV::Compositors
