#include "model/objects/quickshapes/arrows/QuickShapeDoubleArrow.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"
#include "model/objects/quickshapes/arrows/ArrowMeasure.h"

namespace qsb = QuickShapeBuild;

CQuickShapeDoubleArrow::CQuickShapeDoubleArrow()
    : CQuickShapeInfo(qsb::kArrowHandles, 3, true, true, IDS_QS_KIND_DOUBLE_ARROW)
{
}

void CQuickShapeDoubleArrow::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Box k(m_designRect);
    const qsb::ArrowMeasure m(*this, k.W, k.H / 2);
    const int upper = k.t + m.head - m.inset, lower = k.b + m.inset - m.head;
    const CPoint points[] = { { k.l + k.W / 2, k.t }, { k.l, k.t + m.head }, { k.l + m.a, upper },
                              { k.l + m.a, lower }, { k.l, k.b - m.head }, { k.l + k.W / 2, k.b },
                              { k.r, k.b - m.head }, { k.r - m.a, lower }, { k.r - m.a, upper },
                              { k.r, k.t + m.head } };
    auto* pCurve = new Q2DCurve;
    pCurve->AddPolyline(points, 10);
    pCurve->AddClose();
    qsb::AppendMember(out, pCurve);
}

void CQuickShapeDoubleArrow::GetLabel(CString& out, int n) const
{
    const qsb::ArrowMeasure m(*this, m_width, m_height / 2);
    if (n == 0)
        Label(out, n, qsb::Format(L" %v", m_height - 2 * (m.head - m.inset)));
    else if (n == 1)
        Label(out, n, qsb::Format(L" %h", m_width - 2 * m.a));
    else
        Label(out, n, qsb::Format(L" %v", m.inset));
}
