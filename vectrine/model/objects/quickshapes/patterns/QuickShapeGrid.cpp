#include "model/objects/quickshapes/patterns/QuickShapeGrid.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kGridHandles[] = {
    { IDS_QS_GRID_ROWS, CQuickShapeInfo::TrackLeft, 25, 3, QCUnit::Number, CQuickShapeInfo::Slider::Offset, 1, true },
    { IDS_QS_GRID_COLUMNS, CQuickShapeInfo::TrackTop, 25, 3, QCUnit::Number, CQuickShapeInfo::Slider::Offset, 1, true },
};

} // namespace

CQuickShapeGrid::CQuickShapeGrid() : CQuickShapeInfo(kGridHandles, 2, true, false, IDS_QS_KIND_GRID) {}

void CQuickShapeGrid::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Box k(m_designRect);
    const int rows = V(0) + 1, columns = V(1) + 1;
    qsb::AppendMember(out, MakeRectCurve(k.l, k.t, k.r, k.b));
    // The inner lines, in a member of their own (empty for a single cell).
    auto* pLines = new Q2DPolyCurve;
    for (int i = 1; i < columns; ++i) {
        const int x = k.l + MulDiv(i, k.W, columns);
        pLines->Add(MakeLineCurve(CPoint(x, k.t), CPoint(x, k.b)));
    }
    for (int i = 1; i < rows; ++i) {
        const int y = k.t + MulDiv(i, k.H, rows);
        pLines->Add(MakeLineCurve(CPoint(k.l, y), CPoint(k.r, y)));
    }
    out.Add(pLines);
}

void CQuickShapeGrid::GetLabel(CString& out, int n) const
{
    Label(out, n, qsb::Format(L" %d", V(n == 0 ? 0 : 1) + 1));
}
