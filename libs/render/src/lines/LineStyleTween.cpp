// Line styles tween here, beside the line styles, rather than with the fills.
#include <Common/Interpolater.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <QuarnGDI/lines/LineStyleCalligraphic.h>
#include <QuarnGDI/lines/LineStyleDashed.h>
#include "GDIInternal.h"
#include <cmath>
#include <vector>

namespace QuarnGDI {

using namespace Detail;

CLineStyle *CLineStyle::MakeTween(const CLineStyle *pOther, const QCInterpolater *pInterpolater) const
{
    if (!pOther) return Clone();
    const double t = FractionOf(pInterpolater);
    const CLineStyle &nearer = t <= 0.5 ? *this : *pOther;
    CLineStyle *out = nearer.Clone();
    // A line that appears or disappears does so at the half-way step.
    if (IsNone() || pOther->IsNone()) return out;
    out->SetWidth(Lerp(m_width, pOther->m_width, t));
    out->SetMiterLimit(Lerp(m_miterLimit, pOther->m_miterLimit, t));
    if (GetRuntimeClass() == pOther->GetRuntimeClass()) out->TweenKindSettings(*this, *pOther, t);
    return out;
}

void CLineStyleDashed::TweenKindSettings(const CLineStyle &from, const CLineStyle &to, double t)
{
    const auto &a = static_cast<const CLineStyleDashed &>(from).m_segments;
    const auto &b = static_cast<const CLineStyleDashed &>(to).m_segments;
    if (a.size() != b.size()) return;
    std::vector<double> mixed(a.size());
    for (size_t i = 0; i < a.size(); ++i) mixed[i] = Lerp(a[i], b[i], t);
    SetSegmentSpacing(mixed);
}

void CLineStyleCalligraphic::TweenKindSettings(const CLineStyle &from, const CLineStyle &to, double t)
{
    // The nib turns the shorter way round; a nib is the same turned half round.
    const int a = static_cast<const CLineStyleCalligraphic &>(from).m_angle;
    int d = static_cast<const CLineStyleCalligraphic &>(to).m_angle - a;
    d = ((d % 18000) + 18000) % 18000;
    if (d > 9000) d -= 18000;
    SetNibAngle(a + int(std::lround(d * t)));
}

}  // namespace QuarnGDI
