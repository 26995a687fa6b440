/*
 * Sets up the double arrow on the handle table it shares with the single arrow and labels its
 * handles with lengths.
 */
#include "model/objects/quickshapes/arrows/QuickShapeDoubleArrow.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

#include <Q2DQuickShapeMeasures.h>
#include "model/objects/quickshapes/arrows/ArrowMeasure.h"

namespace qsb = QuickShapeBuild;

CQuickShapeDoubleArrow::CQuickShapeDoubleArrow()
    : CQuickShapeInfo(4, qsb::kArrowHandles, IDS_QS_KIND_DOUBLE_ARROW)
{
}

void CQuickShapeDoubleArrow::GetLabel(CString& out, int n) const
{
    // Each half holds one head, so half the height is measured. Height 1000, head 300 and inset
    // 100 leave 600 between the shoulders.
    const Q2DQsArrowMeasure m(GetHandles(), m_width, m_height / 2);
    if (n == 0)
        Label(out, n, qsb::Format(L" %v", m_height - 2 * (m.head - m.inset)));
    else if (n == 1)
        Label(out, n, qsb::Format(L" %h", m_width - 2 * m.a));
    else
        Label(out, n, qsb::Format(L" %v", m.inset));
}
