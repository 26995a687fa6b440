/*
 * Outlines an arrow pointing up and words the labels of its three handles, giving lengths where
 * the sliders show percentages.
 */
#include "model/objects/quickshapes/arrows/QuickShapeArrow.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"
#include "model/objects/quickshapes/arrows/ArrowMeasure.h"

namespace qsb = QuickShapeBuild;

CQuickShapeArrow::CQuickShapeArrow() : CQuickShapeInfo(qsb::kArrowHandles, 3, true, true, IDS_QS_KIND_ARROW) {}

void CQuickShapeArrow::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Box k(m_designRect);
    const qsb::ArrowMeasure m(*this, k.W, k.H);
    const int shoulder = k.t + m.head - m.inset;
    auto* pCurve = new Q2DCurve;
    pCurve->StartCurve(CPoint(k.l + k.W / 2, k.t));
    const CPoint rest[] = { { k.l, k.t + m.head }, { k.l + m.a, shoulder }, { k.l + m.a, k.b },
                            { k.r - m.a, k.b }, { k.r - m.a, shoulder }, { k.r, k.t + m.head } };
    pCurve->AddPolyline(rest, 6);
    pCurve->AddClose();
    qsb::AppendMember(out, pCurve);
}

// Measures from the object's width and height rather than the design rectangle. With height 1000,
// head 400 and inset 100, handle 0 reads 700, the shaft's length from the shoulder down; width 600
// with a side margin of 150 gives a thickness of 300.
void CQuickShapeArrow::GetLabel(CString& out, int n) const
{
    const qsb::ArrowMeasure m(*this, m_width, m_height);
    if (n == 0)
        Label(out, n, qsb::Format(L" %v", m_height - m.head + m.inset));
    else if (n == 1)
        Label(out, n, qsb::Format(L" %h", m_width - 2 * m.a));
    else
        Label(out, n, qsb::Format(L" %v", m.inset));
}
