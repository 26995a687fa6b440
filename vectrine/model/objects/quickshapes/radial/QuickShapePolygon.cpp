/*
 * Declares the polygon's sides and start angle handles and labels them, deriving the number of
 * sides from a reciprocal.
 */
#include "model/objects/quickshapes/radial/QuickShapePolygon.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kPolygonHandles[] = {
    { IDS_QS_POLYGON_SIDES, CQuickShapeInfo::TrackTop, QCUnit::Number, CQuickShapeInfo::Slider::Sides },
    { IDS_QS_POLYGON_START, CQuickShapeInfo::TrackRight, QCUnit::Degrees, CQuickShapeInfo::Slider::Angle },
};

} // namespace

CQuickShapePolygon::CQuickShapePolygon() : CQuickShapeInfo(2, kPolygonHandles, IDS_QS_KIND_POLYGON) {}

void CQuickShapePolygon::GetLabel(CString& out, int n) const
{
    // Sides are 60 / (V(0) + 2), rounded: 0 gives 30, 10 gives 5 and 18 gives 3. Neighbouring
    // values can share a count, as 11 also gives 5.
    if (n == 0)
        Label(out, n, qsb::Format(L" %d", MulDiv(60, 1, V(0) + 2)));
    else
        Label(out, n, qsb::Format(L" %u", kUnitDegrees, V(1)));
}
