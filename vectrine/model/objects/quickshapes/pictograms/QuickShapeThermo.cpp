#include "model/objects/quickshapes/pictograms/QuickShapeThermo.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"
#include "model/base/ClampIndex.h"

#include <algorithm>

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kThermoHandles[] = {
    { IDS_QS_THERMO_TEMPERATURE, CQuickShapeInfo::TrackLeft, 1000, 300, QCUnit::Percent, CQuickShapeInfo::Slider::PercentInverse },
    { IDS_QS_THERMO_DIVISIONS, CQuickShapeInfo::TrackRight, 10, 3, QCUnit::Number, CQuickShapeInfo::Slider::Offset, 4, true },
};

} // namespace

CQuickShapeThermo::CQuickShapeThermo() : CQuickShapeInfo(kThermoHandles, 2, true, true, IDS_QS_KIND_THERMO) {}

void CQuickShapeThermo::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Box k(m_designRect);
    const int divisions = V(1) + 4;
    const int bulb = std::min(k.W, k.H / 2) / 2;  // the bulb's vertical radius
    auto* pMember = new Q2DPolyCurve;
    auto* pBody = new Q2DCurve;
    // The bulb, open at the top between 11 and 1 o'clock.
    AppendClockArc(*pBody, k.W / 2, bulb, 33000, -30000, k.cx(), k.b - bulb);
    const CPoint first = pBody->GetPoint(0);
    const CPoint last = pBody->GetPoint(pBody->GetPointCount() - 1);
    const int tw = last.x - first.x;
    const int e = MulDiv(tw, 7, 20);  // half the bore
    // The bore above the level is cut out, so the fill shows the mercury.
    const int level = ClampIndex(0, MulDiv(k.H, V(0), M(0)), first.y - k.t);
    const CPoint body[] = { { last.x, k.t }, { k.cx() + e, k.t }, { k.cx() + e, k.t + level },
                            { k.cx() - e, k.t + level }, { k.cx() - e, k.t }, { first.x, k.t } };
    pBody->AddPolyline(body, 6);
    pBody->AddClose();
    pMember->Add(pBody);
    // The scale: its rectangles keep their edges as computed.
    const int s = last.y - k.t;
    const int d = s / divisions;
    const int mark = MulDiv(s, 1, 70);
    const int y1 = last.y - mark;
    for (int j = 0; j < divisions; ++j)
        pMember->Add(MakeRectCurve(last.x + MulDiv(tw, 1, 2), y1 - j * d, last.x + MulDiv(tw, 2, 10), y1 - j * d - mark));
    out.Add(pMember);
}

void CQuickShapeThermo::GetLabel(CString& out, int n) const
{
    if (n == 0)
        Label(out, n, qsb::Format(L" %d", 100 - MulDiv(100, V(0), M(0))));
    else
        Label(out, n, qsb::Format(L" %d", V(1) + 4));
}
