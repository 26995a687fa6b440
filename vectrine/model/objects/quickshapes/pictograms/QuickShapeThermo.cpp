/*
 * Declares the thermometer's temperature and divisions handles and labels them as a percentage and
 * a count.
 */
#include "model/objects/quickshapes/pictograms/QuickShapeThermo.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kThermoHandles[] = {
    { IDS_QS_THERMO_TEMPERATURE, CQuickShapeInfo::TrackLeft, QCUnit::Percent, CQuickShapeInfo::Slider::PercentInverse },
    { IDS_QS_THERMO_DIVISIONS, CQuickShapeInfo::TrackRight, QCUnit::Number, CQuickShapeInfo::Slider::Offset, 4 },
};

} // namespace

CQuickShapeThermo::CQuickShapeThermo() : CQuickShapeInfo(22, kThermoHandles, IDS_QS_KIND_THERMO) {}

void CQuickShapeThermo::GetLabel(CString& out, int n) const
{
    // The temperature falls as the stored value grows: V(0) = 250 with M(0) = 1000 gives 100 - 25
    // = 75. Divisions start at 4, the offset in the table.
    if (n == 0)
        Label(out, n, qsb::Format(L" %d", 100 - MulDiv(100, V(0), M(0))));
    else
        Label(out, n, qsb::Format(L" %d", V(1) + 4));
}
