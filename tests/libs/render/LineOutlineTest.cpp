// Line styles' outlines as the Qt-free core makes them (Clipper's offsets):
// what a line, its caps and a closed path cover, and a line of very many
// overlapping dashes, each stroked on its own; how a line's sizes follow a
// transform of its object.
#include <QuarnGDI/lines/Chain.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <QuarnGDI/lines/LineStyleCalligraphic.h>
#include <QuarnGDI/lines/LineStyleChain.h>
#include <QuarnGDI/lines/LineStyleDashed.h>

#include <Q2DLtGeneral.h>
#include <Q2DLtRotate.h>
#include <Q2DLtScale.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>

namespace {

struct CBoxSink : QuarnGDI::CStrokeSink
{
    void AddRing(const double *xy, int n) override
    {
        ++rings;
        for (int i = 0; i < n; ++i) {
            left = std::min(left, xy[2 * i]);
            right = std::max(right, xy[2 * i]);
            top = std::min(top, xy[2 * i + 1]);
            bottom = std::max(bottom, xy[2 * i + 1]);
        }
    }
    int rings = 0;
    double left = DBL_MAX, right = -DBL_MAX, top = DBL_MAX, bottom = -DBL_MAX;
};

} // namespace

TEST(LineOutline, CapsAndWidthBoundTheOutline)
{
    struct Case {
        int cap;
        double reach;  // beyond the ends
        double within; // round caps keep within the tolerance asked (0.25)
    };
    for (const Case c : { Case { QuarnGDI::CLineStyle::CapFlat, 0, 0.05 },
                          Case { QuarnGDI::CLineStyle::CapRound, 5, 0.25 },
                          Case { QuarnGDI::CLineStyle::CapSquare, 5, 0.05 } }) {
        QuarnGDI::CLineStyle style(10);
        style.SetCap(c.cap);
        const double line[] = { 0, 0, 100, 0 };
        CBoxSink sink;
        style.Stroke(line, 2, false, Q2DLtGeneral(), sink, 0.25);
        ASSERT_EQ(sink.rings, 1) << c.cap;
        EXPECT_NEAR(sink.left, -c.reach, c.within) << c.cap;
        EXPECT_NEAR(sink.right, 100 + c.reach, c.within) << c.cap;
        EXPECT_NEAR(sink.top, -5, 0.05) << c.cap;
        EXPECT_NEAR(sink.bottom, 5, 0.05) << c.cap;
    }
}

TEST(LineOutline, ClosedPathHasAnOuterAndAnInnerRing)
{
    QuarnGDI::CLineStyle style(4);
    style.SetJoin(QuarnGDI::CLineStyle::JoinMiter);
    const double square[] = { 0, 0, 50, 0, 50, 50, 0, 50 };
    CBoxSink sink;
    style.Stroke(square, 4, true, Q2DLtGeneral(), sink, 0.25);
    EXPECT_EQ(sink.rings, 2);
    EXPECT_NEAR(sink.left, -2, 0.05);
    EXPECT_NEAR(sink.bottom, 52, 0.05);
}

TEST(LineOutline, ManyOverlappingDashesStrokeEachOnItsOwn)
{
    // Dashes far shorter than the line is wide overlap their neighbours; they
    // are not merged (the piece fills them together), so the work grows only
    // with their number.
    QuarnGDI::CLineStyleDashed style(1000);
    style.SetCap(QuarnGDI::CLineStyle::CapFlat);
    const int dots[] = { 2, 2 };
    style.SetSegmentSpacing(dots, 2);
    const double line[] = { 0, 0, 80000, 0 };
    CBoxSink sink;
    style.Stroke(line, 2, false, Q2DLtGeneral(), sink, 0.25);
    EXPECT_EQ(sink.rings, 20000);
    EXPECT_NEAR(sink.left, 0, 0.05);
    EXPECT_NEAR(sink.right, 79998, 0.05);
}

TEST(LineOutline, ScalingAnObjectScalesItsLineOnlyWhenTheLineScalesWithIt)
{
    using namespace QuarnGDI;
    // Twice the size and a quarter turn.
    const Q2DLtGeneral t = Q2DLtGeneral(Q2DLtScale(2)) + Q2DLtRotate(9000);
    for (const bool scale : { true, false }) {
        SCOPED_TRACE(scale ? "scales with the object" : "keeps its size");
        const double k = scale ? 2 : 1;

        CLineStyle solid(500);
        solid.SetScaleWithObject(scale);
        solid.Transform(t);
        EXPECT_DOUBLE_EQ(solid.GetWidth(), 500 * k);
        EXPECT_EQ(solid.IsScaleWithObject(), scale);

        CLineStyleDashed dashed(200);
        dashed.SetSegmentSpacing({ 120, 240 });
        dashed.SetScaleWithObject(scale);
        dashed.Transform(t);
        EXPECT_DOUBLE_EQ(dashed.GetWidth(), 200 * k);
        ASSERT_EQ(dashed.GetSegmentSpacing().size(), 2u);
        EXPECT_DOUBLE_EQ(dashed.GetSegmentSpacing()[0], 120 * k);
        EXPECT_DOUBLE_EQ(dashed.GetSegmentSpacing()[1], 240 * k);

        // The nib turns with the object either way.
        CLineStyleCalligraphic nib(350);
        nib.SetNibAngle(0);
        nib.SetScaleWithObject(scale);
        nib.Transform(t);
        EXPECT_NEAR(nib.GetWidth(), 350 * k, 1e-9);
        EXPECT_EQ(nib.GetNibAngle(), 9000);

        CChain chain(36000);
        CLineStyleChain chained(chain);
        chained.SetWidth(15000);
        chained.SetScaleWithObject(scale);
        const double spacing = chained.GetChain()->GetSpacing();
        chained.Transform(t);
        EXPECT_DOUBLE_EQ(chained.GetWidth(), 15000 * k);
        EXPECT_DOUBLE_EQ(chained.GetChain()->GetSpacing(), spacing * k);
    }
}
