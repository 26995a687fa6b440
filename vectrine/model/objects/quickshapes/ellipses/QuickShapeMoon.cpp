/*
 * Defines the moon's one handle and labels it with a named phase from the string table instead of
 * a number.
 */
#include "model/objects/quickshapes/ellipses/QuickShapeMoon.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kMoonHandles[] = {
    { IDS_QS_MOON_PHASE, CQuickShapeInfo::TrackBottom, QCUnit::Number, CQuickShapeInfo::Slider::Plain },
};

} // namespace

CQuickShapeMoon::CQuickShapeMoon() : CQuickShapeInfo(23, kMoonHandles, IDS_QS_KIND_MOON) {}

void CQuickShapeMoon::GetLabel(CString& out, int n) const
{
    // Clearing first means that an n other than 0 yields an empty label, not the caller's old
    // text.
    out.Empty();
    if (n != 0)
        return;
    const int d = M(0) - V(0);
    // Each limit belongs to the next phase: d = 99 is full, d = 100 three quarters. With M(0) =
    // 1000, V(0) = 300 gives d = 700, a quarter.
    const UINT id = d < 100 ? IDS_QS_MOON_FULL
                  : d < 400 ? IDS_QS_MOON_THREE_QUARTERS
                  : d < 600 ? IDS_QS_MOON_HALF
                  : d < 900 ? IDS_QS_MOON_QUARTER
                            : IDS_QS_MOON_NEW;
    out.LoadString(id);
}
