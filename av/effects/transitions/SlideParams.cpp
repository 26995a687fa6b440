/*
 * Shifts B along an angle towards its resting place while A stands still. The angle is the one
 * field this class adds to the archive. GetOffsetB works the shift out afresh from the angle, the
 * progress and the frame size.
 */
#include "effects/transitions/SlideParams.h"

#include "effects/EffectRounding.h"
#include "engine/archive/PersistRef.h"

#include <afx.h>

#include <algorithm>
#include <cmath>

DECLARE_PERSIST_TYPENAME(QuarnAV::Compositors::CSlideParams, "class QuarnAV::Compositors::CSlideParams")

namespace QuarnAV::Compositors {

void CSlideParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CMoveParams::Serialize(ar);
    SerializeDouble(ar, m_angle);
}

CParams* CSlideParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CSlideParams*>(other);
    if (!to)
        return nullptr;
    auto* result = new CSlideParams;
    result->m_angle = Effects::TweenReal(m_angle, to->m_angle, t, -1e100, 1e100);
    return result;
}

bool CSlideParams::operator==(const CCompositorParams& other) const
{
    const auto* same = dynamic_cast<const CSlideParams*>(&other);
    return same && std::fabs(m_angle - same->m_angle) <= 1e-6;
}

Q2DDblSize CSlideParams::GetOffsetB() const
{
    const double p = GetProgress(), w = GetProjectWidth(), h = GetProjectHeight();
    const double t = std::tan(m_angle);
    // Each axis is capped at the frame's size, and at progress 0 at least one of them reaches it,
    // which puts B outside. With w 1920, h 1080 and a tangent of 2, x is 960 and y is 1080. A
    // tangent near zero takes w directly and avoids the division.
    const double x = std::fabs(t) <= 1e-6 ? w : std::min(w, std::fabs(w / t));
    const double y = std::min(h, std::fabs(h * t));
    const double sx = std::cos(m_angle) < 0 ? -1 : 1, sy = std::sin(m_angle) < 0 ? -1 : 1;
    return { (1 - p) * sx * x, (1 - p) * sy * y };
}

namespace {

struct CSlideRegistration
{
    CSlideRegistration()
    {
        RegisterFactoryByTypeName<CSlideParams>();
        RegisterFactory<CSlideParams>("CSlideParams");
    }
};

const CSlideRegistration registrationSlide;

} // namespace

} // namespace QuarnAV::Compositors
