/*
 * Declares the grid's row and column handles and labels each with its count.
 */
#include "model/objects/quickshapes/patterns/QuickShapeGrid.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kGridHandles[] = {
    { IDS_QS_GRID_ROWS, CQuickShapeInfo::TrackLeft, QCUnit::Number, CQuickShapeInfo::Slider::Offset, 1 },
    { IDS_QS_GRID_COLUMNS, CQuickShapeInfo::TrackTop, QCUnit::Number, CQuickShapeInfo::Slider::Offset, 1 },
};

} // namespace

CQuickShapeGrid::CQuickShapeGrid() : CQuickShapeInfo(11, kGridHandles, IDS_QS_KIND_GRID) {}

void CQuickShapeGrid::GetLabel(CString& out, int n) const
{
    // A stored 0 means one row or column, matching the offset of 1 in both table rows. An n other
    // than 0 reads the column handle.
    Label(out, n, qsb::Format(L" %d", V(n == 0 ? 0 : 1) + 1));
}
