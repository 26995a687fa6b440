#include "model/objects/quickshapes/patterns/QuickShapeSpiral.h"

#include "model/base/Angles.h"
#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kSpiralHandles[] = {
    { IDS_QS_SPIRAL_TURNS, CQuickShapeInfo::TrackBottom, 106000, 106000, QCUnit::Decimal, CQuickShapeInfo::Slider::Turns, 0, true },
    { IDS_QS_SPIRAL_ARMS, CQuickShapeInfo::TrackTop, 4, 1, QCUnit::Number, CQuickShapeInfo::Slider::Offset, 1, true },
};

constexpr int kSpiralStep = 500;  // five degrees a step along the spiral edges

} // namespace

CQuickShapeSpiral::CQuickShapeSpiral() : CQuickShapeInfo(kSpiralHandles, 2, true, true, IDS_QS_KIND_SPIRAL) {}

void CQuickShapeSpiral::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Box k(m_designRect);
    const int rx = k.W / 2, ry = k.H / 2;
    const CPoint c(k.cx(), k.cy());
    const int total = V(0);
    const int steps = total / kSpiralStep;
    const int arms = V(1) + 1;
    const int e = 18000 / arms;
    int a = 0;
    auto* pMember = new Q2DPolyCurve;
    for (int arm = 0; arm < arms; ++arm) {
        auto* pCurve = new Q2DCurve;
        AppendClockArc(*pCurve, rx, ry, a, e, c.x, c.y);
        auto add = [&](int angle, int px, int py) {
            const int g = NormaliseAngle(angle);
            const CPoint p(c.x + MulSin(g, px), c.y - MulCos(g, py));
            if (p != pCurve->GetPoint(pCurve->GetPointCount() - 1))
                pCurve->AddLine(p);
        };
        if (total == 0 || steps < 3) {
            pCurve->AddLine(c);
        } else {
            for (int i = 0; i < steps; ++i)
                add(a + e + kSpiralStep * i, MulDiv(rx, total - kSpiralStep * i, total), MulDiv(ry, total - kSpiralStep * i, total));
            for (int i = 0; i < steps; ++i)
                add(a + total - kSpiralStep * i, MulDiv(rx, kSpiralStep * i, total), MulDiv(ry, kSpiralStep * i, total));
        }
        pCurve->AddClose();
        pMember->Add(pCurve);
        a += 2 * e;
    }
    out.Add(pMember);
}

void CQuickShapeSpiral::GetLabel(CString& out, int n) const
{
    if (n == 0)
        Label(out, n, qsb::Format(L" %1.2f", static_cast<double>(V(0) * (1.0f / 36000.0f))));
    else
        Label(out, n, qsb::Format(L" %d", V(1) + 1));
}
