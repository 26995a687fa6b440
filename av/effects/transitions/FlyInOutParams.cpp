/*
 * Builds a flat background card and a flying card whose depth, sideways shift, turns and opacity
 * all follow from one factor f, derived from the progress and the direction. At f = 0 the flying
 * card lies exactly over the background. The other methods store, blend and compare the settings
 * that GetFragments reads.
 */
#include "effects/transitions/FlyInOutParams.h"

#include "effects/EffectRounding.h"
#include "engine/archive/PersistRef.h"

#include <afx.h>

#include <numbers>

DECLARE_PERSIST_TYPENAME(QuarnAV::Compositors::CFlyInOutParams, "class QuarnAV::Compositors::CFlyInOutParams")

namespace QuarnAV::Compositors {

void CFlyInOutParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    C3DRectParams::Serialize(ar);
    // The order of this list is the archive layout, and the same loop serves loading and storing,
    // so reordering it would misread existing data.
    for (double* value : { &m_positionX, &m_positionY, &m_positionZ, &m_rotationsX, &m_rotationsY, &m_rotationsZ })
        SerializeDouble(ar, *value);
    if (ar.IsStoring())
        ar << m_direction;
    else
        ar >> m_direction;
}

CParams* CFlyInOutParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CFlyInOutParams*>(other);
    if (!to)
        return nullptr;
    auto* result = new CFlyInOutParams;
    TweenLighting(*result, *to, t);
    // The limits are so wide that they do not restrict ordinary values.
    const auto tween = [t](double a, double b) { return Effects::TweenReal(a, b, t, -1e100, 1e100); };
    result->m_positionX = tween(m_positionX, to->m_positionX);
    result->m_positionY = tween(m_positionY, to->m_positionY);
    result->m_positionZ = tween(m_positionZ, to->m_positionZ);
    result->m_rotationsX = tween(m_rotationsX, to->m_rotationsX);
    result->m_rotationsY = tween(m_rotationsY, to->m_rotationsY);
    result->m_rotationsZ = tween(m_rotationsZ, to->m_rotationsZ);
    // A direction has no halfway value, so it switches over; t = 0.5 already takes the other one.
    result->m_direction = t < 0.5 ? m_direction : to->m_direction;
    return result;
}

bool CFlyInOutParams::operator==(const CCompositorParams& other) const
{
    const auto* same = dynamic_cast<const CFlyInOutParams*>(&other);
    // The real fields may differ by a rounding error, but the direction must match exactly.
    return same && SameLighting(*same) && Effects::NearlyEqual(m_positionX, same->m_positionX) &&
           Effects::NearlyEqual(m_positionY, same->m_positionY) &&
           Effects::NearlyEqual(m_positionZ, same->m_positionZ) &&
           Effects::NearlyEqual(m_rotationsX, same->m_rotationsX) &&
           Effects::NearlyEqual(m_rotationsY, same->m_rotationsY) &&
           Effects::NearlyEqual(m_rotationsZ, same->m_rotationsZ) && m_direction == same->m_direction;
}

void CFlyInOutParams::GetFragments(C3DRectFragmentList& fragments, double& distance, Quarn3D::Vector& light) const
{
    constexpr double pi = std::numbers::pi;
    const double d = 4.0, a = Aspect();
    distance = d;
    light = Quarn3D::Vector(float((d + 0.5) / d * a * 0.5), float((d + 0.5) / d * 1.2), 0.5f);
    const bool out = m_direction == 1;
    // 0 when the flying card is in place, growing with its distance.
    const double f = out ? GetProgress() : 1 - GetProgress();

    C3DRectFragment background;
    background.left = -a, background.right = a, background.bottom = -1, background.top = 1;
    background.fromA = !out;
    C3DRectFragment flying = background;
    flying.fromA = out;
    flying.cull = false;
    // Full opacity up to f = 0.75, then a linear fall: f = 0.9 gives 0.4 and f = 1 gives 0.
    flying.opacity = float(f > 0.75 ? 4 * (1 - f) : 1.0);
    // With the default PositionZ of 0.2, f = 1 gives z = 20 and b = 5. The sideways shift thus
    // grows in step with the depth and vanishes at f = 0.
    const double z = f * m_positionZ * 100, b = z / d;
    flying.matrix.MakeTranslation(b * m_positionX * a, b * m_positionY, z);
    // Each angle is scaled by f, so even a fractional number of turns ends square with the frame.
    flying.matrix.RotateZ(2 * pi * f * m_rotationsZ);
    flying.matrix.RotateY(2 * pi * f * m_rotationsY);
    flying.matrix.RotateX(2 * pi * f * m_rotationsX);
    fragments.push_back(background);
    fragments.push_back(flying);
}

namespace {

struct CFlyInOutRegistration
{
    CFlyInOutRegistration()
    {
        RegisterFactoryByTypeName<CFlyInOutParams>();
        RegisterFactory<CFlyInOutParams>("CFlyInOutParams");
    }
};

const CFlyInOutRegistration registrationFlyInOut;

} // namespace

} // namespace QuarnAV::Compositors
