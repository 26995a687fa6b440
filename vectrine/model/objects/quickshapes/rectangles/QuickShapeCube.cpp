/*
 * Labels the single slider of kind 15 with what is left of the height once the handle's share of
 * the shorter side is taken off: at a quarter, a 200 by 100 box reads 75.
 */
#include "model/objects/quickshapes/rectangles/QuickShapeCube.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

#include <algorithm>

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kCubeHandles[] = {
    { IDS_QS_CUBE_HEIGHT, CQuickShapeInfo::TrackLeft, QCUnit::Percent,
      CQuickShapeInfo::Slider::PercentInverseExact },
};

} // namespace

CQuickShapeCube::CQuickShapeCube() : CQuickShapeInfo(15, kCubeHandles, IDS_QS_KIND_CUBE) {}

void CQuickShapeCube::GetLabel(CString& out, int n) const
{
    Label(out, n, qsb::Format(L" %1.3h", m_height - MulDiv(std::min(m_width, m_height), V(0), M(0))));
}
