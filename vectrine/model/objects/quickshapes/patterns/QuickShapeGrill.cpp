#include "model/objects/quickshapes/patterns/QuickShapeGrill.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

#include <Q2DLtTranslate.h>

#include <utility>
#include <vector>

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kGrillHandles[] = {
    { IDS_QS_GRILL_REPETITIONS, CQuickShapeInfo::TrackTop, 20, 9, QCUnit::Number, CQuickShapeInfo::Slider::Offset, 1, true },
    { IDS_QS_GRILL_TYPE, CQuickShapeInfo::TrackBottom, 8, 2, QCUnit::Number, CQuickShapeInfo::Slider::Plain },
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

} // namespace

CQuickShapeGrill::CQuickShapeGrill() : CQuickShapeInfo(kGrillHandles, 2, true, true, IDS_QS_KIND_GRILL) {}

void CQuickShapeGrill::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Box k(m_designRect);
    const int n = V(0) + 1;
    const int c = k.W / n;
    // The type only picks a pattern, so it is taken as stored.
    Q2DPolyCurve pattern;
    for (const auto& [left, right] : GrillBars(GetHandle(1).value, c))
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

void CQuickShapeGrill::GetLabel(CString& out, int n) const
{
    Label(out, n, qsb::Format(L" %d", n == 0 ? V(0) + 1 : GetHandle(1).value + 1));
}
