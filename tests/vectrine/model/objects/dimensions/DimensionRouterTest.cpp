// The dimension routers: the linear layout (extension lines, the line cut
// by its text, leaders), the text anchor kept relative to the ends and
// pushed clear of the extension lines, the slanted text angle, and the
// angular router's measure, arcs and leader arcs.
#include "DimensionsTestSupport.h"

#include "model/objects/dimensions/DimensionRouterAngle.h"
#include "model/objects/dimensions/DimensionRouterDiag.h"
#include "model/objects/dimensions/DimensionRouterHoriz.h"
#include "model/objects/dimensions/DimensionRouterVert.h"
#include "model/objects/dimensions/DsBase.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace DimensionsTest;

namespace {

class DimensionRouterTest : public DimensionTest
{
};

TEST_F(DimensionRouterTest, HorizontalLayoutDrawsExtensionLinesPastTheDimensionLine)
{
    struct Case {
        CPoint anchor;
        Polyline first, second, line;
    };
    const Case cases[] = {
        // The text above the measured points: lines start 5000 from them.
        { { 50000, -20000 }, { { 0, -5000 }, { 0, -30000 } }, { { 100000, -5000 }, { 100000, -30000 } },
          { { 0, -20000 }, { 100000, -20000 } } },
        // 3000 below: they start 3000 away and run 6000 past the line.
        { { 50000, 3000 }, { { 0, 3000 }, { 0, 9000 } }, { { 100000, 3000 }, { 100000, 9000 } },
          { { 0, 3000 }, { 100000, 3000 } } },
    };
    for (const Case& c : cases) {
        auto line = Make(CDimensionRouter::KindHorizontal, { { 0, 0 }, { 100000, 0 } });
        DragText(*line, c.anchor);
        EXPECT_EQ(line->GetDimensionRouter()->GetTextAnchor(), c.anchor);
        const auto route = Route(*line);
        ASSERT_EQ(route.size(), 3u) << c.anchor;
        EXPECT_EQ(route[0], c.first) << c.anchor;
        EXPECT_EQ(route[1], c.second) << c.anchor;
        EXPECT_EQ(route[2], c.line) << c.anchor;
    }
}

TEST_F(DimensionRouterTest, TextInTheLineCutsItAndTextBesideTheSpanGetsALeader)
{
    auto line = Make(CDimensionRouter::KindHorizontal, { { 0, 0 }, { 100000, 0 } });
    CDsBase inLine;
    inLine.SetTextPosition(CDsBase::TextInLine);
    line->SetStyle(inLine, CDsBase::MaskTextPosition);
    DragText(*line, CPoint(50000, -20000));
    CRect r = TextRect(*line);
    auto route = Route(*line);
    ASSERT_EQ(route.size(), 4u);
    EXPECT_EQ(route[2], (Polyline { { 0, -20000 }, { r.left, -20000 } }));
    EXPECT_EQ(route[3], (Polyline { { r.right, -20000 }, { 100000, -20000 } }));

    // Left of both ends: a text in the line is reached at its near edge, one
    // above it is underlined in full.
    struct Case {
        int position;
        bool nearEdge;
    };
    for (const Case c : { Case { CDsBase::TextInLine, true }, Case { CDsBase::TextAbove, false } }) {
        CDsBase style;
        style.SetTextPosition(c.position);
        line->SetStyle(style, CDsBase::MaskTextPosition);
        DragText(*line, CPoint(-150000, -20000));
        r = TextRect(*line);
        route = Route(*line);
        ASSERT_EQ(route.size(), 3u) << c.position;
        EXPECT_EQ(route[0], (Polyline { { 0, -5000 }, { 0, -30000 }, { 0, -20000 }, { c.nearEdge ? r.right : r.left, -20000 } }))
            << c.position;
        EXPECT_EQ(route[2], (Polyline { { 0, -20000 }, { 100000, -20000 } })) << c.position;
    }
}

TEST_F(DimensionRouterTest, TextInTheLineReachingPastAnEndLeavesAnEmptyFirstPiece)
{
    auto line = Make(CDimensionRouter::KindHorizontal, { { 0, 0 }, { 30000, 0 } });
    CDsBase inLine;
    inLine.SetTextPosition(CDsBase::TextInLine);
    line->SetStyle(inLine, CDsBase::MaskTextPosition);
    // The automatic place is the middle, and the text is wider than the span.
    ASSERT_GT(TextRect(*line).Width(), 30000);
    const auto route = Route(*line);
    ASSERT_EQ(route.size(), 3u);
    EXPECT_TRUE(route[2].empty());
}

TEST_F(DimensionRouterTest, DraggedTextIsPushedClearOfTheExtensionLines)
{
    struct Case {
        int span;
        int dragX;
        bool inward;
    };
    for (const Case c : { Case { 1000000, 1000, true }, Case { 1000000, 999000, true }, Case { 10000, 2000, false } }) {
        auto line = Make(CDimensionRouter::KindHorizontal, { { 0, 0 }, { c.span, 0 } });
        DragText(*line, CPoint(c.dragX, -20000));
        const int half = (line->GetTextBox().Width() + 10000) / 2;
        const int nearEnd = c.dragX < c.span / 2 ? 0 : c.span;
        const int direction = (nearEnd == 0) == c.inward ? 1 : -1;
        EXPECT_EQ(line->GetDimensionRouter()->GetTextAnchor(), CPoint(nearEnd + direction * half, -20000))
            << c.span << " " << c.dragX;
    }
}

TEST_F(DimensionRouterTest, DraggedTextKeepsItsPlaceRelativeToTheEnds)
{
    struct Case {
        int kind;
        CPoint drag;
        CPoint movedEnd;
        CPoint expected;
    };
    const Case cases[] = {
        // In the middle of a horizontal span at the same offset.
        { CDimensionRouter::KindHorizontal, { 50000, -20000 }, { 200000, 0 }, { 100000, -20000 } },
        // A fixed distance beyond the second end.
        { CDimensionRouter::KindHorizontal, { 250000, -20000 }, { 200000, 0 }, { 350000, -20000 } },
        // The vertical one along y, offset across in x.
        { CDimensionRouter::KindVertical, { 20000, 50000 }, { 0, 200000 }, { 20000, 100000 } },
        // Slanted: the parameter along the line and the distance from it.
        { CDimensionRouter::KindSlanted, { 50000, -20000 }, { 200000, 0 }, { 100000, -20000 } },
    };
    for (const Case& c : cases) {
        const CPoint second = c.kind == CDimensionRouter::KindVertical ? CPoint(0, 100000) : CPoint(100000, 0);
        auto line = Make(c.kind, { { 0, 0 }, second });
        DragText(*line, c.drag);
        EXPECT_EQ(line->GetDimensionRouter()->GetTextAnchor(), c.drag) << c.kind;
        EXPECT_FALSE(line->GetDimensionRouter()->IsAutoText());
        line->SetEndPoint(1, c.movedEnd);
        line->Reroute(false);
        EXPECT_EQ(line->GetDimensionRouter()->GetTextAnchor(), c.expected) << c.kind;
        line->GetRouter()->ResetTextPosition();
        EXPECT_EQ(line->GetDimensionRouter()->GetTextAnchor(),
                  CPoint(c.movedEnd.x / 2, c.movedEnd.y / 2)) << c.kind;
    }
}

TEST_F(DimensionRouterTest, SlantedTextRunsAlongTheLineAndNeverUpsideDown)
{
    struct Case {
        CPoint end;
        int angle;
    };
    const Case cases[] = {
        { { 100000, 0 }, 0 },  { { -100, 0 }, 0 },         { { 0, 100 }, 9000 },      { { 0, -100 }, 9000 },
        { { 100, -100 }, 4500 }, { { 100, 100 }, 31500 }, { { -100, 100 }, 4500 }, { { 0, 0 }, 0 },
    };
    for (const Case& c : cases) {
        auto line = Make(CDimensionRouter::KindSlanted, { { 0, 0 }, c.end });
        EXPECT_EQ(line->GetDimensionRouter()->GetTextAngle(), c.angle) << c.end;
    }
}

TEST_F(DimensionRouterTest, SlantedTextNearAnEndMovesInwardAlongTheLineWhicheverWayItRuns)
{
    // Upward and downward vertical lines and a diagonal: a text dragged next
    // to end 0 of a long line moves along the line toward end 1.
    for (const CPoint end : { CPoint(0, -300000), CPoint(0, 300000), CPoint(300000, 300000) }) {
        auto line = Make(CDimensionRouter::KindSlanted, { { 0, 0 }, end });
        const double length = std::hypot(end.x, end.y);
        const double ux = end.x / length, uy = end.y / length;
        // 20000 across the line (to its right on the page), 1000 along it.
        DragText(*line, CPoint(static_cast<int>(std::lround(1000 * ux - 20000 * uy)),
                               static_cast<int>(std::lround(1000 * uy + 20000 * ux))));
        const CPoint anchor = line->GetDimensionRouter()->GetTextAnchor();
        const double along = anchor.x * ux + anchor.y * uy;
        const double half = (line->GetTextBox().Width() + 10000) / 2;
        EXPECT_NEAR(along, half, 2) << end;
        EXPECT_NEAR(-anchor.x * uy + anchor.y * ux, 20000, 2) << end;
    }
}

TEST_F(DimensionRouterTest, MeasuresAndLabelsInTheChosenUnit)
{
    struct Case {
        int kind;
        std::vector<CPoint> ends;
        int unit;
        int precision;
        double measure;
        const wchar_t* text;
    };
    const Case cases[] = {
        { CDimensionRouter::KindHorizontal, { { 0, 0 }, { 144000, 50000 } }, 1, 2, 144000, L"2.00in" },
        { CDimensionRouter::KindVertical, { { 0, 0 }, { 50000, 36000 } }, 1, 1, 36000, L"0.5in" },
        { CDimensionRouter::KindSlanted, { { 0, 0 }, { 30000, 40000 } }, 3, 0, 50000, L"50pt" },
        { CDimensionRouter::KindAngular, { { 100000, 0 }, { 0, -100000 }, { 0, 0 } }, 8, 1, 9000, L"90.0\u00b0" },
        { CDimensionRouter::KindAngular, { { 0, -100000 }, { 100000, 0 }, { 0, 0 } }, 8, 0, 27000, L"270\u00b0" },
    };
    for (const Case& c : cases) {
        auto line = Make(c.kind, {});
        for (size_t i = 0; i < c.ends.size(); ++i)
            line->SetEndPoint(static_cast<int>(i), c.ends[i]);
        CDsBase style;
        style.SetUnits(c.unit);
        style.SetPrecision(c.precision);
        line->SetStyle(style, CDsBase::MaskUnits | CDsBase::MaskPrecision);
        EXPECT_DOUBLE_EQ(line->GetDimensionRouter()->Measure(), c.measure) << c.kind;
        CString text = LabelText(*line);
        text.Remove(L' ');
        EXPECT_EQ(text, CString(c.text)) << c.kind;
    }
}

TEST_F(DimensionRouterTest, AngularAnchorSitsOnTheBisectorAtHalfTheShorterArm)
{
    auto line = Make(CDimensionRouter::KindAngular, { { 100000, 0 }, { 0, -100000 }, { 0, 0 } });
    EXPECT_EQ(line->GetDimensionRouter()->GetTextAnchor(), CPoint(35355, -35355));
    EXPECT_EQ(line->GetEndCount(), 3);
    Q2DArrayPoint handles;
    CArray<int> indices;
    line->GetNodeHandles(handles, &indices);
    ASSERT_EQ(indices.GetSize(), 4);
    EXPECT_EQ(indices[3], -1);
    EXPECT_EQ(handles[3], CPoint(35355, -35355));
}

TEST_F(DimensionRouterTest, AngularTextInsideCutsTheArcAndShortArmsReachIt)
{
    // The first arm is shorter than the arc's radius, the second longer.
    auto line = Make(CDimensionRouter::KindAngular, { { 30000, 0 }, { 0, -100000 }, { 0, 0 } });
    const CPoint drag = PolarPoint(CPoint(0, 0), M_PI / 4, 60000);
    DragText(*line, drag);
    // The arc's radius is the anchor's distance, rounded.
    const int r = static_cast<int>(std::floor(std::hypot(drag.x, drag.y) + 0.5));
    const auto route = Route(*line);
    ASSERT_EQ(route.size(), 4u);
    EXPECT_EQ(route[0], (Polyline { { 0, 0 }, { 30000, 0 }, { r, 0 } }));
    EXPECT_EQ(route[1], (Polyline { { 0, 0 }, { 0, -100000 } }));
    // The first piece runs from the first arm to the text box, the second
    // from the box to the second arm.
    const CRect box = TextRect(*line);
    EXPECT_EQ(route[2].front(), CPoint(r, 0));
    EXPECT_EQ(route[3].back(), CPoint(0, -r));
    for (const CPoint& cut : { route[2].back(), route[3].front() }) {
        const bool onEdge = std::abs(cut.x - box.left) <= 1 || std::abs(cut.x - box.right) <= 1 ||
                            std::abs(cut.y - box.top) <= 1 || std::abs(cut.y - box.bottom) <= 1;
        EXPECT_TRUE(onEdge) << cut;
        EXPECT_NEAR(std::hypot(cut.x, cut.y), r, 1.5) << cut;
    }
}

TEST_F(DimensionRouterTest, AngularTextOutsideGetsALeaderArcTheShorterWay)
{
    auto line = Make(CDimensionRouter::KindAngular, { { 100000, 0 }, { 0, -100000 }, { 0, 0 } });
    // 30 degrees clockwise from the first arm, outside the angle.
    DragText(*line, PolarPoint(CPoint(0, 0), -M_PI / 6, 60000));
    const auto route = Route(*line);
    ASSERT_EQ(route.size(), 3u);
    // The leader leaves the first arm at the arc's radius and turns
    // clockwise (downward on the page) to the text box's near edge.
    ASSERT_GT(route[0].size(), 3u);
    EXPECT_EQ(route[0][2], CPoint(60000, 0));
    const CRect r = TextRect(*line);
    EXPECT_NEAR(route[0].back().y, r.top, 1);
    for (size_t i = 3; i < route[0].size(); ++i)
        EXPECT_GT(route[0][i].y, 0);
    EXPECT_EQ(route[1], (Polyline { { 0, 0 }, { 0, -100000 } }));
    // The main arc still spans the whole angle.
    EXPECT_EQ(route[2].front(), CPoint(60000, 0));
    EXPECT_EQ(route[2].back(), CPoint(0, -60000));
}

TEST(DimensionArcTest, ArcsStepBothWaysAndEndExactly)
{
    struct Case {
        double start, end;
        bool ccw;
        INT_PTR points;
    };
    const Case cases[] = { { 0, 1.0, true, 16 }, { 1.0, 0, false, 16 }, { 0, 0.01, true, 1 }, { 1.0, 0.5, true, 93 } };
    for (const Case& c : cases) {
        Q2DArrayPoint points;
        CDimensionRouterAngle::AppendArcPoints(points, 1000, c.start, c.end, CPoint(0, 0), c.ccw);
        EXPECT_EQ(points.GetSize(), c.points) << c.start << " " << c.end;
        EXPECT_EQ(points[points.GetSize() - 1], PolarPoint(CPoint(0, 0), c.end, 1000));
    }
    // A radius of 0 collapses to the centre.
    Q2DArrayPoint none;
    CDimensionRouterAngle::AppendArcPoints(none, 0, 0, 1, CPoint(7, 8), true);
    ASSERT_EQ(none.GetSize(), 1);
    EXPECT_EQ(none[0], CPoint(7, 8));
}

} // namespace
