// The star of outer and minor tips with inner points
// between (the tool's kind 5).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"
#include "Q2DFixedAngle.h"
#include <cmath>
#include <numbers>

using namespace Q2DQs;

namespace {

// Draws a star as one closed curve with four points per arm: an outer tip, an inner point, a minor
// tip and another inner point. BuildCurves keeps one running angle for the tips and another for
// the inner points, so the last handle can twist the inner points without moving the tips.
// GetDefault works out the defaults of the two radius handles from their maxima.
const Q2DQuickShapeHandleSpec kStarHandles[] = {
    { 30, 2, true },
    { 1000, 382 },
    { 1000, 526 },
    { 18000, 9000, true },
};

double CosDegrees(double degrees)
{
    return std::cos(degrees * std::numbers::pi / 180);
}

class StarKind : public Q2DQuickShapeKind {
public:
    StarKind() : Q2DQuickShapeKind(kStarHandles, 4, true, true) {}

    int GetDefault(int n, const Q2DQuickShapeHandles &hs) const override;
    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

// Here n is a handle index, not a number of points. With maxima of 1000 the results are 382 and
// 526, as in kStarHandles; other maxima scale them.
int StarKind::GetDefault(int n, const Q2DQuickShapeHandles &hs) const
{
    // With five points these radii make the regular pentagram: the minor
    // tips on its inner corners, the inner points on its straight edges.
    if (n == 1)
        return static_cast<int>(std::floor(hs.M(1) * CosDegrees(72) / CosDegrees(36) + 0.5));
    if (n == 2)
        return static_cast<int>(std::floor(hs.M(2) * CosDegrees(72) / CosDegrees(54) + 0.5));
    return Q2DQuickShapeKind::GetDefault(n, hs);
}

void StarKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    const int n = hs.V(0) + 3;
    const int rx = k.W / 2, ry = k.H / 2;
    const CSize outer(rx, ry);
    const CSize minor(MulDiv(rx, hs.V(1), hs.M(1)), MulDiv(ry, hs.V(1), hs.M(1)));
    const CSize inner(MulDiv(rx, hs.V(2), hs.M(2)), MulDiv(ry, hs.V(2), hs.M(2)));
    auto* pCurve = new Q2DCurve;
    auto point = [&](float angle, const CSize& radii) {
        const int a = Q2DNormaliseAngle(static_cast<int>(std::nearbyint(angle)));
        pCurve->AddLine(CPoint(k.cx() + Q2DMulSin(a, radii.cx), k.cy() - Q2DMulCos(a, radii.cy)));
    };
    // Kept as a float because 4 * n need not divide 36000: seven points give 1285.71, and a
    // whole-number step would fall 20 short after a full turn.
    const float step = 36000.0f / static_cast<float>(4 * n);
    float u = 0;                                  // the tips
    // The default 9000 means no twist; 0 starts a quarter turn back at -9000, hence the
    // normalising in point.
    float z = static_cast<float>(hs.V(3) - 9000);    // the inner points, twisted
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
    AppendMember(out, pCurve);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsStarKind()
{
    static const StarKind kind;
    return kind;
}
