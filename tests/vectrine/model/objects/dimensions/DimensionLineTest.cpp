// The dimension line object: its styles, the arrowheads of its polylines,
// when it reroutes, its curves, and the style an angular router brings.
#include "DimensionsTestSupport.h"

#include "model/objects/PolyCurveDo.h"
#include "model/objects/dimensions/DsAngular.h"
#include "model/objects/dimensions/DsBase.h"
#include "model/objects/dimensions/DsLinear.h"

#include <QuarnGDI/lines/LineStyle.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace DimensionsTest;

namespace {

// Counts the reroutes the object makes of itself.
class CCountingDimensionLine : public CDimensionLineDo
{
public:
    // Counts the call and then passes it on, so the line still gets a real route while it is being
    // counted.
    void Reroute(bool rebuildGraph) override
    {
        ++reroutes;
        CDimensionLineDo::Reroute(rebuildGraph);
    }
    int reroutes { 0 };
};

class DimensionLineTest : public DimensionTest
{
protected:
    // Takes a separate number for each end, so that a test can tell which end of the line a given
    // arrowhead landed on.
    static QuarnGDI::CLineStyle Arrowed(int start, int finish)
    {
        QuarnGDI::CLineStyle style(1000);
        style.SetStartLineEnd(start);
        style.SetFinishLineEnd(finish);
        return style;
    }
};

// A setter given a value its class does not take leaves the old value in place and reports
// nothing. The plain style takes units 8, the linear one refuses 8 and 21 but takes 2, and the
// angular one refuses -2 but takes 9 and holds its text position at 1.
TEST(DimensionStyleTest, EachStyleKeepsToItsOwnUnitsAndPositions)
{
    struct Case {
        CRuntimeClass* pClass;
        int defaultUnits, defaultPosition;
        int units;
        bool takesUnits;
        bool takesPosition;
    };
    const Case cases[] = {
        { RUNTIME_CLASS(CDsBase), -2, 0, 8, true, true },
        { RUNTIME_CLASS(CDsLinear), -2, 0, 8, false, true },
        { RUNTIME_CLASS(CDsLinear), -2, 0, 21, false, true },
        { RUNTIME_CLASS(CDsLinear), -2, 0, 2, true, true },
        { RUNTIME_CLASS(CDsAngular), 8, 1, -2, false, false },
        { RUNTIME_CLASS(CDsAngular), 8, 1, 9, true, false },
    };
    for (const Case& c : cases) {
        // CreateObject returns a new object that belongs to the caller, so the unique_ptr deletes
        // it at the end of each pass.
        std::unique_ptr<CDsBase> style(static_cast<CDsBase*>(c.pClass->CreateObject()));
        EXPECT_EQ(style->GetPrecision(), 2);
        EXPECT_EQ(style->GetUnits(), c.defaultUnits);
        EXPECT_EQ(style->GetTextPosition(), c.defaultPosition);
        style->SetUnits(c.units);
        // Position 2 is no class's default, so an ignored call can be told from an accepted one.
        style->SetTextPosition(2);
        EXPECT_EQ(style->GetUnits(), c.takesUnits ? c.units : c.defaultUnits) << c.pClass->m_lpszClassName;
        EXPECT_EQ(style->GetTextPosition(), c.takesPosition ? 2 : c.defaultPosition) << c.pClass->m_lpszClassName;
    }
}

TEST(DimensionStyleTest, MasksSelectTheFieldsCopiedComparedAndAssigned)
{
    // Each field is set away from its default (precision 2, units -2, position 0), so every mask
    // finds a difference before the copy.
    CDsBase other;
    other.SetPrecision(4);
    other.SetUnits(2);
    other.SetTextPosition(1);
    struct Case {
        int mask;
        int precision, units, position;
    };
    const Case cases[] = { { CDsBase::MaskPrecision, 4, -2, 0 },
                           { CDsBase::MaskUnits, 2, -2, 0 },
                           { CDsBase::MaskTextPosition, 2, -2, 1 },
                           { CDsBase::MaskAll, 4, 2, 1 } };
    for (const Case& c : cases) {
        CDsLinear style;
        // Equals looks at the masked fields alone: after a copy with MaskUnits it returns true
        // although the precisions are still 2 and 4.
        EXPECT_EQ(style.Equals(other, c.mask), false);
        style.CopyFrom(other, c.mask);
        EXPECT_TRUE(style.Equals(other, c.mask));
        EXPECT_EQ(style.GetPrecision(), c.mask == CDsBase::MaskUnits ? 2 : c.precision);
    }
    CDsLinear copy;
    // Masks combine as bits. The position is left out here and so stays at 0, although the other
    // style has 1.
    copy.CopyFrom(other, CDsBase::MaskPrecision | CDsBase::MaskUnits);
    EXPECT_EQ(copy.GetPrecision(), 4);
    EXPECT_EQ(copy.GetUnits(), 2);
    EXPECT_EQ(copy.GetTextPosition(), 0);

    // Bit 1 replaces the style by a clone of the other's class; without it
    // the current one takes the masked fields.
    CDsBase* pCurrent = new CDsLinear;
    CDsAngular angular;
    CDsBase* pKept = AssignDimensionStyle(pCurrent, angular, CDsBase::MaskPrecision);
    EXPECT_EQ(pKept, pCurrent);
    // The plain mask above kept the object and its class. This one yields an angular style, which
    // brings its own units, 8, instead of the linear -2.
    CDsBase* pReplaced = AssignDimensionStyle(pKept, angular, CDsBase::MaskReplace);
    EXPECT_TRUE(pReplaced->IsKindOf(RUNTIME_CLASS(CDsAngular)));
    EXPECT_EQ(pReplaced->GetUnits(), 8);
    delete pReplaced;
}

TEST_F(DimensionLineTest, ANewLineMeasuresWithTheLinearStyleAboveTheLine)
{
    // Neither a router nor end points are set, so these are the values the constructor alone
    // provides.
    Kernel::CPtr<CDimensionLineDo> line = new CDimensionLineDo;
    EXPECT_TRUE(line->GetStyle().IsKindOf(RUNTIME_CLASS(CDsLinear)));
    EXPECT_EQ(line->GetStyle().GetPrecision(), 2);
    EXPECT_EQ(line->GetStyle().GetUnits(), -2);
    EXPECT_EQ(line->GetTextPosition(), CDsBase::TextAbove);
    ASSERT_NE(line->GetTextAtt(), nullptr);
    EXPECT_FALSE(line->GetTextAtt()->GetSettings().scaleWithFrame);
    EXPECT_TRUE(line->UsesAllConnectionPoints());
    EXPECT_TRUE(line->IsText());
    EXPECT_EQ(line->GetTypeName(), CString(L"Dimension Line"));
}

TEST_F(DimensionLineTest, ArrowheadsSitOnTheDimensionLineOrItsHalvesAndNeverOnExtensionLines)
{
    // The first two polylines of the route are the extension lines and the dimension line comes
    // after them. Text above leaves it whole, three polylines in all; text in the line splits it
    // into two halves, four in all.
    auto line = Make(CDimensionRouter::KindHorizontal, { { 0, 0 }, { 100000, 0 } });
    line->SetLineStyle(Arrowed(1, 2), QuarnGDI::CLineStyle::MaskAll);
    struct Case {
        int position;
        std::vector<std::pair<int, int>> ends;
    };
    // Each pair is the start and finish end of one polyline. For a split line the first half keeps
    // the start arrowhead, { 1, 0 }, and the second the finish, { 0, 2 }, so no arrowhead appears
    // at the gap around the text.
    const Case cases[] = {
        { CDsBase::TextAbove, { { 0, 0 }, { 0, 0 }, { 1, 2 } } },
        { CDsBase::TextInLine, { { 0, 0 }, { 0, 0 }, { 1, 0 }, { 0, 2 } } },
    };
    for (const Case& c : cases) {
        CDsBase style;
        style.SetTextPosition(c.position);
        // The mask limits the change to the position, so the line ends set above stay. The size
        // check that follows relies on the line having rerouted by itself.
        line->SetStyle(style, CDsBase::MaskTextPosition);
        ASSERT_EQ(static_cast<size_t>(line->GetRoute().GetSize()), c.ends.size());
        for (size_t i = 0; i < c.ends.size(); ++i) {
            // MakePolylineStyle returns a new style for one polyline, and the caller has to delete
            // it.
            std::unique_ptr<QuarnGDI::CLineStyle> s(line->MakePolylineStyle(static_cast<INT_PTR>(i)));
            EXPECT_EQ(s->GetStartLineEnd(), c.ends[i].first) << c.position << " " << i;
            EXPECT_EQ(s->GetFinishLineEnd(), c.ends[i].second) << c.position << " " << i;
        }
        // Converted to curves: one curve per line with its own ends, then
        // the text's glyphs, and no text frame anywhere.
        CBaseDoVector curves;
        line->ConvertToCurves(curves);
        // Strictly more, because the glyph curves follow the curves of the lines.
        ASSERT_GT(curves.size(), c.ends.size());
        for (size_t i = 0; i < curves.size(); ++i) {
            auto* pCurve = dynamic_cast<CPolyCurveDo*>(curves[i].Get());
            ASSERT_NE(pCurve, nullptr);
            EXPECT_EQ(pCurve->GetTextAtt(), nullptr);
            if (i < c.ends.size()) {
                EXPECT_EQ(pCurve->GetLineStyle()->GetStartLineEnd(), c.ends[i].first);
                EXPECT_EQ(pCurve->GetLineStyle()->GetFinishLineEnd(), c.ends[i].second);
            }
        }
    }
}

TEST_F(DimensionLineTest, RoutesAgainOnlyWhenSomethingChanged)
{
    Kernel::CPtr<CCountingDimensionLine> line = new CCountingDimensionLine;
    line->SetDocumentRoot(&m_root);
    std::unique_ptr<CConnectorRouter> router(CConnectorRouter::Create(CDimensionRouter::KindHorizontal, line.Get()));
    line->SetRouter(router.get(), false);
    line->SetEndPoint(1, CPoint(100000, 0));
    // Sets the line ends that the first step sets again, so that step really changes nothing.
    line->SetLineStyle(Arrowed(1, 1), QuarnGDI::CLineStyle::MaskAll);

    struct Step {
        const char* what;
        std::function<void()> change;
        int reroutes;
    };
    // The steps run in order on the same line, each starting from the state the last one left. The
    // final step replaces the style by a new linear one and still counts as a change, so it costs
    // one reroute.
    const Step steps[] = {
        { "the same line style", [&] { line->SetLineStyle(Arrowed(1, 1), QuarnGDI::CLineStyle::MaskAll); }, 0 },
        { "other line ends", [&] { line->SetLineStyle(Arrowed(2, 3), QuarnGDI::CLineStyle::MaskAll); }, 1 },
        // The text's own notices while it is placed do not reroute again.
        { "a font size", [&] { SetFace(*line->GetTextAtt(), L"DejaVu Sans", 30000); line->Relayout(); }, 1 },
        { "a style", [&] { line->SetStyle(CDsLinear(), CDsBase::MaskReplace); }, 1 },
    };
    for (const Step& step : steps) {
        // The set-up and the earlier steps reroute as well, so the count starts afresh for each
        // step.
        line->reroutes = 0;
        step.change();
        EXPECT_EQ(line->reroutes, step.reroutes) << step.what;
    }
}

TEST_F(DimensionLineTest, TheAngularRouterBringsAnAngularStyleWithTheOldPrecision)
{
    struct Case {
        int units;
        int expected;
    };
    // The angular style keeps units it accepts, so 9 stays 9; -2 and 2 are not among them and give
    // way to its default of 8.
    for (const Case c : { Case { -2, 8 }, Case { 2, 8 }, Case { 9, 9 } }) {
        auto line = Make(CDimensionRouter::KindHorizontal, { { 0, 0 }, { 100000, 0 } });
        CDsBase style;
        // Not the default of 2, so finding 3 later shows that the precision was carried over into
        // the new style.
        style.SetPrecision(3);
        style.SetUnits(c.units);
        line->SetStyle(style, CDsBase::MaskReplace);
        std::unique_ptr<CConnectorRouter> angular(CConnectorRouter::Create(CDimensionRouter::KindAngular, line.Get()));
        line->SetRouter(angular.get(), false);
        ASSERT_TRUE(line->GetStyle().IsKindOf(RUNTIME_CLASS(CDsAngular)));
        EXPECT_EQ(line->GetStyle().GetPrecision(), 3);
        EXPECT_EQ(line->GetStyle().GetUnits(), c.expected);
        EXPECT_EQ(line->GetTextPosition(), CDsBase::TextInLine);
        // An angular dimension has a third end, the vertex, besides the ends of its two arms.
        EXPECT_EQ(line->GetEndCount(), 3);
    }
}

TEST_F(DimensionLineTest, TheTextSitsAboveOnOrBelowItsAnchorAndBoundsHoldIt)
{
    auto line = Make(CDimensionRouter::KindHorizontal, { { 0, 0 }, { 200000, 0 } });
    // Pins the anchor at a known point, so that the three positions can be compared against the
    // same place.
    DragText(*line, CPoint(100000, -40000));
    for (int position : { 0, 1, 2 }) {
        CDsBase style;
        style.SetTextPosition(position);
        line->SetStyle(style, CDsBase::MaskTextPosition);
        // Horizontal text is not turned: the frame's box is where it shows.
        const CRect box = line->GetTextBox();
        // y grows downwards, so position 0 lifts the middle of the box by half its height, 1
        // centres it on the anchor and 2 lowers it. With a box 20000 high the middle would lie at
        // -50000, -40000 and -30000.
        EXPECT_NEAR((box.top + box.bottom) / 2, -40000 + (position - 1) * (box.Height() / 2), 1) << position;
        EXPECT_NEAR((box.left + box.right) / 2, 100000, 1) << position;
        const CRect glyphs = line->GetTextAtt()->GetBBox();
        CRect both;
        both.UnionRect(line->GetBoundsRect(1), glyphs);
        // The union equals the bounds exactly when the glyphs lie inside them.
        EXPECT_EQ(both, line->GetBoundsRect(1)) << position;
    }
}

} // namespace
