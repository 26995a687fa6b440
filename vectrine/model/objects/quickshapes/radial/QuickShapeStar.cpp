/*
 * Declares the star's four handles and labels them as a count, two radii and a signed twist.
 */
#include "model/objects/quickshapes/radial/QuickShapeStar.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

// The two radii must stay at indices 1 and 2, because GetLabel passes n straight to V and M for
// them.
const CQuickShapeInfo::HandleSpec kStarHandles[] = {
    { IDS_QS_STAR_POINTS, CQuickShapeInfo::TrackTop, QCUnit::Number, CQuickShapeInfo::Slider::Offset, 3 },
    { IDS_QS_STAR_MINOR, CQuickShapeInfo::TrackRight, QCUnit::Percent, CQuickShapeInfo::Slider::PercentRounded },
    { IDS_QS_STAR_INNER, CQuickShapeInfo::TrackLeft, QCUnit::Percent, CQuickShapeInfo::Slider::PercentRounded },
    { IDS_QS_STAR_TWIST, CQuickShapeInfo::TrackBottom, QCUnit::Degrees, CQuickShapeInfo::Slider::Twist },
};

} // namespace

CQuickShapeStar::CQuickShapeStar() : CQuickShapeInfo(5, kStarHandles, IDS_QS_KIND_STAR) {}

void CQuickShapeStar::GetLabel(CString& out, int n) const
{
    // The points add the table's offset of 3. A stored twist of 9000 is shown as zero and lower
    // values as negative. Width 2000 with V(1) = 500 and M(1) = 1000 gives a radius of 500.
    if (n == 0)
        Label(out, n, qsb::Format(L" %d", V(0) + 3));
    else if (n == 3)
        Label(out, n, qsb::Format(L" %u", kUnitDegrees, V(3) - 9000));
    else
        Label(out, n, qsb::Format(L" %h", MulDiv(m_width / 2, V(n), M(n))));
}
