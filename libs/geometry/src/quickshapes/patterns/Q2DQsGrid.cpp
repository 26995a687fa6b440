// The rectangle divided into rows and columns (the tool's kind 11).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"

using namespace Q2DQs;

namespace {

const Q2DQuickShapeHandleSpec kGridHandles[] = {
    { 25, 3, true },
    { 25, 3, true },
};

class GridKind : public Q2DQuickShapeKind {
public:
    GridKind() : Q2DQuickShapeKind(kGridHandles, 2, true, false) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void GridKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    const int rows = hs.V(0) + 1, columns = hs.V(1) + 1;
    AppendMember(out, MakeRectCurve(k.l, k.t, k.r, k.b));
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

}  // namespace

const Q2DQuickShapeKind &Q2DQsGridKind()
{
    static const GridKind kind;
    return kind;
}
