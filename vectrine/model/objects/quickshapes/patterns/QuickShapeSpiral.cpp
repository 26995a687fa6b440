/*
 * Declares the spiral's turns and arms handles and labels them as a decimal number and a whole
 * count.
 */
#include "model/objects/quickshapes/patterns/QuickShapeSpiral.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kSpiralHandles[] = {
    { IDS_QS_SPIRAL_TURNS, CQuickShapeInfo::TrackBottom, QCUnit::Decimal, CQuickShapeInfo::Slider::Turns },
    { IDS_QS_SPIRAL_ARMS, CQuickShapeInfo::TrackTop, QCUnit::Number, CQuickShapeInfo::Slider::Offset, 1 },
};

} // namespace

CQuickShapeSpiral::CQuickShapeSpiral() : CQuickShapeInfo(6, kSpiralHandles, IDS_QS_KIND_SPIRAL) {}

void CQuickShapeSpiral::GetLabel(CString& out, int n) const
{
    // One turn is 36000 stored units, so 90000 is shown as 2.50. The arms are stored one lower
    // than shown, as the table's offset of 1 says.
    if (n == 0)
        Label(out, n, qsb::Format(L" %1.2f", static_cast<double>(V(0) * (1.0f / 36000.0f))));
    else
        Label(out, n, qsb::Format(L" %d", V(1) + 1));
}
