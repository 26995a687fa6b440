// Rows of vertical bars in one of nine patterns (the tool's kind 24).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"
#include "Q2DLtTranslate.h"
#include <utility>
#include <vector>

using namespace Q2DQs;

namespace {

const Q2DQuickShapeHandleSpec kGrillHandles[] = {
    { 20, 9, true },
    { 8, 2 },
};

// The bars of one cell c wide, as left and right edges from its left side.
std::vector<std::pair<int, int>> GrillBars(int type, int c)
{
    switch (type) {
    case 1: return { { 0, MulDiv(c, 1, 3) } };
    case 2: return { { 0, MulDiv(c, 1, 2) } };
    case 3: return { { 0, MulDiv(c, 2, 3) } };
    case 4: return { { 0, MulDiv(c, 3, 4) } };
    case 5: {
        const int f = MulDiv(c, 2, 3);
        return { { 0, c / 2 }, { f, f + c / 6 } };
    }
    case 6: {
        const int f = MulDiv(c, 5, 9);
        return { { 0, c / 3 }, { f, f + MulDiv(c, 2, 9) } };
    }
    case 7: {
        const int f = MulDiv(c, 6, 10), g = c / 10;
        return { { 0, c / 2 }, { f, f + g }, { f + 2 * g, f + 3 * g } };
    }
    case 8: {
        const int f = MulDiv(c, 7, 15), g = MulDiv(c, 2, 15);
        return { { 0, c / 3 }, { f, f + g }, { f + 2 * g, f + 3 * g } };
    }
    default:
        // Type 0, and any type a document holds that the grill does not know.
        return { { 0, MulDiv(c, 1, 4) } };
    }
}

class GrillKind : public Q2DQuickShapeKind {
public:
    GrillKind() : Q2DQuickShapeKind(kGrillHandles, 2, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void GrillKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    const int n = hs.V(0) + 1;
    const int c = k.W / n;
    // The type only picks a pattern, so it is taken as stored.
    Q2DPolyCurve pattern;
    for (const auto& [left, right] : GrillBars(hs.GetValue(1), c))
        pattern.Add(MakeRectCurve(k.l + left, k.t, k.l + right, k.b));
    const Q2DLtTranslate next(c, 0);
    auto* pMember = new Q2DPolyCurve;
    for (int i = 0; i < n; ++i) {
        for (INT_PTR j = 0; j < pattern.GetSize(); ++j)
            pMember->Add(pattern.GetAt(j)->Clone());
        pattern.Transform(next);
    }
    out.Add(pMember);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsGrillKind()
{
    static const GrillKind kind;
    return kind;
}
