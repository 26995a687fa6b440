#include "model/objects/quickshapes/radial/QuickShapeStar.h"

#include "model/base/Angles.h"
#include "model/objects/quickshapes/QuickShapeBuild.h"

#include <cmath>
#include <numbers>

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kStarHandles[] = {
    { IDS_QS_STAR_POINTS, CQuickShapeInfo::TrackTop, 30, 2, QCUnit::Number, CQuickShapeInfo::Slider::Offset, 3, true },
    { IDS_QS_STAR_MINOR, CQuickShapeInfo::TrackRight, 1000, 382, QCUnit::Percent, CQuickShapeInfo::Slider::PercentRounded },
    { IDS_QS_STAR_INNER, CQuickShapeInfo::TrackLeft, 1000, 526, QCUnit::Percent, CQuickShapeInfo::Slider::PercentRounded },
    { IDS_QS_STAR_TWIST, CQuickShapeInfo::TrackBottom, 18000, 9000, QCUnit::Degrees, CQuickShapeInfo::Slider::Twist, 0, true },
};

double CosDegrees(double degrees)
{
    return std::cos(degrees * std::numbers::pi / 180);
}

} // namespace

CQuickShapeStar::CQuickShapeStar() : CQuickShapeInfo(kStarHandles, 4, true, true, IDS_QS_KIND_STAR) {}

int CQuickShapeStar::GetDefault(int n) const
{
    // With five points these radii make the regular pentagram: the minor
    // tips on its inner corners, the inner points on its straight edges.
    if (n == 1)
        return static_cast<int>(std::floor(M(1) * CosDegrees(72) / CosDegrees(36) + 0.5));
    if (n == 2)
        return static_cast<int>(std::floor(M(2) * CosDegrees(72) / CosDegrees(54) + 0.5));
    return CQuickShapeInfo::GetDefault(n);
}

void CQuickShapeStar::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Box k(m_designRect);
    const int n = V(0) + 3;
    const int rx = k.W / 2, ry = k.H / 2;
    const CSize outer(rx, ry);
    const CSize minor(MulDiv(rx, V(1), M(1)), MulDiv(ry, V(1), M(1)));
    const CSize inner(MulDiv(rx, V(2), M(2)), MulDiv(ry, V(2), M(2)));
    auto* pCurve = new Q2DCurve;
    auto point = [&](float angle, const CSize& radii) {
        const int a = NormaliseAngle(static_cast<int>(std::nearbyint(angle)));
        pCurve->AddLine(CPoint(k.cx() + MulSin(a, radii.cx), k.cy() - MulCos(a, radii.cy)));
    };
    const float step = 36000.0f / static_cast<float>(4 * n);
    float u = 0;                                  // the tips
    float z = static_cast<float>(V(3) - 9000);    // the inner points, twisted
    for (int i = 0; i < n; ++i) {
        point(u, outer);
        z += step;
        point(z, inner);
        u += 2 * step;
        point(u, minor);
        z += 2 * step;
        point(z, inner);
        u += 2 * step;
        z += step;
    }
    pCurve->AddClose();
    qsb::AppendMember(out, pCurve);
}

void CQuickShapeStar::GetLabel(CString& out, int n) const
{
    if (n == 0)
        Label(out, n, qsb::Format(L" %d", V(0) + 3));
    else if (n == 3)
        Label(out, n, qsb::Format(L" %u", kUnitDegrees, V(3) - 9000));
    else
        Label(out, n, qsb::Format(L" %h", MulDiv(m_width / 2, V(n), M(n))));
}
