/*
 * Slides both pictures by the same amount along one axis, keeping them edge to edge. The direction
 * picks the axis and sign in both offset methods, whose cases must stay in step.
 */
#include "effects/transitions/PushParams.h"

#include "engine/archive/PersistRef.h"

#include <afx.h>

DECLARE_PERSIST_TYPENAME(QuarnAV::Compositors::CPushParams, "class QuarnAV::Compositors::CPushParams")

namespace QuarnAV::Compositors {

void CPushParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CMoveParams::Serialize(ar);
    if (ar.IsStoring())
        ar << m_direction;
    else
        ar >> m_direction;
}

CParams* CPushParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CPushParams*>(other);
    if (!to)
        return nullptr;
    auto* result = new CPushParams;
    // Directions do not blend; the second one takes over from t = 0.5.
    result->m_direction = t < 0.5 ? m_direction : to->m_direction;
    return result;
}

bool CPushParams::operator==(const CCompositorParams& other) const
{
    const auto* same = dynamic_cast<const CPushParams*>(&other);
    return same && m_direction == same->m_direction;
}

Q2DDblSize CPushParams::GetOffsetA() const
{
    const double p = GetProgress(), w = GetProjectWidth(), h = GetProjectHeight();
    switch (m_direction) {
    case 0: return { 0, -h * p };
    case 1: return { 0, h * p };
    case 2: return { -w * p, 0 };
    case 3: return { w * p, 0 };
    default: return { 0, 0 };
    }
}

// B stays exactly one frame away from A. For direction 3, width 1920 and p = 0.25, A is at 480 and
// B at -1440, so B's right edge meets A's left at 480. An unknown direction leaves both at zero,
// with B over A throughout.
Q2DDblSize CPushParams::GetOffsetB() const
{
    const double p = GetProgress(), w = GetProjectWidth(), h = GetProjectHeight();
    switch (m_direction) {
    case 0: return { 0, (1 - p) * h };
    case 1: return { 0, (p - 1) * h };
    case 2: return { (1 - p) * w, 0 };
    case 3: return { (p - 1) * w, 0 };
    default: return { 0, 0 };
    }
}

namespace {

struct CPushRegistration
{
    CPushRegistration()
    {
        RegisterFactoryByTypeName<CPushParams>();
        RegisterFactory<CPushParams>("CPushParams");
    }
};

const CPushRegistration registrationPush;

} // namespace

} // namespace QuarnAV::Compositors
