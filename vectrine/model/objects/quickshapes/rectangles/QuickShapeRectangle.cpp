/*
 * Labels the single corner slider of kind 0, which runs backwards.
 */
#include "model/objects/quickshapes/rectangles/QuickShapeRectangle.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

#include <algorithm>

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kRectangleHandles[] = {
    { IDS_QS_RECT_RADIUS, CQuickShapeInfo::TrackLeft, QCUnit::Percent, CQuickShapeInfo::Slider::CornerRadius },
};

} // namespace

CQuickShapeRectangle::CQuickShapeRectangle() : CQuickShapeInfo(0, kRectangleHandles, IDS_QS_KIND_RECTANGLE) {}

void CQuickShapeRectangle::GetLabel(CString& out, int n) const
{
    const int m = M(0);
    // The label falls as V(0) rises: with m 100 and a shorter side of 200, 20 reads 60 and 50
    // reads 0.
    Label(out, n, qsb::Format(L" %1.3h", MulDiv(std::min(m_width, m_height), m / 2 - V(0), m)));
}
