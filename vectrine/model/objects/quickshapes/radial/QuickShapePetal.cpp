/*
 * Declares the flower's four handles and labels the petal count and the radius with values, the
 * remaining two by name alone.
 */
#include "model/objects/quickshapes/radial/QuickShapePetal.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kPetalHandles[] = {
    { IDS_QS_PETAL_PETALS, CQuickShapeInfo::TrackTop, QCUnit::Number, CQuickShapeInfo::Slider::Offset, 2 },
    { IDS_QS_PETAL_RADIUS, CQuickShapeInfo::TrackLeft, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
    { IDS_QS_PETAL_OUTER, CQuickShapeInfo::TrackRight, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
    { IDS_QS_PETAL_INNER, CQuickShapeInfo::TrackBottom, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
};

} // namespace

CQuickShapePetal::CQuickShapePetal() : CQuickShapeInfo(30, kPetalHandles, IDS_QS_KIND_PETAL) {}

void CQuickShapePetal::GetLabel(CString& out, int n) const
{
    // The count adds the table's offset, so a stored 0 means two petals. The radius is a part of
    // half the width: width 3000 with V(1) = 400 and M(1) = 1000 gives 600.
    if (n == 0)
        Label(out, n, qsb::Format(L" %d", V(0) + 2));
    else if (n == 1)
        Label(out, n, qsb::Format(L" %h", MulDiv(m_width / 2, V(1), M(1))));
    else
        GetHandleName(out, n);
}
