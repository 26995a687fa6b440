// The plotter render context: the pen chosen for a colour and width, the
// moves of polygons and polylines in plotter units for both origins,
// flattened curves, text as outlines with its underline, and bitmaps and
// one-point shapes leaving no trace.
#include "HPGLTestSupport.h"

#include <QuarnHPGL/HPGLFile.h>
#include <QuarnHPGL/HPGLRenderContext.h>

#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/contexts/BrushSession.h>
#include <QuarnGDI/contexts/FontSession.h>
#include <QuarnGDI/contexts/PenSession.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleSolid.h>

#include <Q2DArrayPoint.h>
#include <Q2DCurve.h>
#include <Q2DPolyCurve.h>

#include <afxwin.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <cmath>
#include <cstdio>
#include <functional>

using namespace QuarnHPGL;
using namespace QuarnGDI;
using namespace HPGLTest;

namespace {

class HPGLRenderContextTest : public PluginTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the default pens then give each test a known start,
        // which some of them alter before drawing.
        PluginTest::SetUp();
        UseDefaultPens(m_settings);
    }

    // The lines the drawing adds after the header, the trailer left off.
    std::vector<std::string> Plot(const std::function<void(CRenderContextStack&)>& draw,
                                  const CSize& page = CSize(2 * kInch, 2 * kInch))
    {
        // Draws into a new file and hands back what the drawing wrote. WriteHeader is not called,
        // so the file holds IN;, the drawing and the closing SP0;. A new file has no current pen,
        // so a shape that finds a pen begins with its SP line.
        const auto path = m_plots / "plot.plt";
        {
            CHPGLFile file;
            EXPECT_TRUE(file.Open(Win(path), nullptr));
            CHPGLRenderContext context(&m_settings, page);
            context.SetFile(&file);
            CRenderContextStack stack(&context);
            draw(stack);
            // The file gets its name on closing, so this has to come before ReadText below.
            file.Close();
        }
        std::vector<std::string> lines = Lines(ReadText(path));
        // Both ends are cut off below, which takes at least two lines.
        EXPECT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.front(), "IN;");
        EXPECT_EQ(lines.back(), "SP0;");
        return std::vector<std::string>(lines.begin() + 1, lines.end() - 1);
    }

    static Q2DArrayPoint Points(std::initializer_list<CPoint> points)
    {
        Q2DArrayPoint array;
        for (const CPoint& p : points)
            array.Add(p);
        return array;
    }

    CHPGLSettings m_settings;
};

using Lines_ = std::vector<std::string>;

TEST_F(HPGLRenderContextTest, ThePenIsTheNearestColourThenTheNearestWidthThenTheLowestNumber)
{
    CHPGLRenderContext context(&m_settings, CSize(kInch, kInch));
    EXPECT_EQ(context.FindBestPen(RGB(255, 0, 0), 0), 3);
    // The match need not be exact: (250, 10, 5) lies closest to pure red, which is pen 3.
    EXPECT_EQ(context.FindBestPen(RGB(250, 10, 5), 0), 3);
    EXPECT_EQ(context.FindBestPen(RGB(150, 100, 50), 0), 8);  // brown
    EXPECT_EQ(context.FindBestPen(RGB(20, 20, 20), 0), 1);

    struct Case {
        const char* what;
        COLORREF colour;
        double width;
        int expected;
    };
    // Pens 1 and 2 "Dark" (0, 0, 0) at widths 35 and 70, pen 3 "Rust" (100, 0, 0).
    CHPGLSettings settings;
    // Starting from unused pens leaves just the four set below as candidates, and pen 4 drops out
    // because the colour table has no "Unknown".
    settings.pens = CHPGLPenLibrary().pens;
    settings.colours[L"Dark"] = RGB(0, 0, 0);
    settings.colours[L"Rust"] = RGB(100, 0, 0);
    settings.pens[0] = { L"Dark", 35, 32 };
    settings.pens[1] = { L"Dark", 70, 32 };
    settings.pens[2] = { L"Rust", 35, 32 };
    settings.pens[3] = { L"Unknown", 35, 32 };
    // Colour is compared first and width decides between equals. (50, 0, 0) is 50 away from both
    // Dark and Rust, so pen 1 wins. Width 60 is 25 from pen 1 and 10 from pen 2; 52.5 is 17.5 from
    // both and stays with pen 1. (90, 0, 0) takes Rust although pen 2 has the exact width of 70.
    const Case cases[] = {
        { "half-way between two colours: the lower number", RGB(50, 0, 0), 35, 1 },
        { "nearer the second width", RGB(0, 0, 0), 60, 2 },
        { "exactly between the widths: the first stays", RGB(0, 0, 0), 52.5, 1 },
        { "no line", RGB(0, 0, 0), 0, 1 },
        { "a wide line", RGB(0, 0, 0), 992, 2 },
        { "the colour wins over the width", RGB(90, 0, 0), 70, 3 },
    };
    CHPGLRenderContext custom(&settings, CSize(kInch, kInch));
    for (const Case& c : cases)
        EXPECT_EQ(custom.FindBestPen(c.colour, c.width), c.expected) << c.what;

    // Pens whose names the table lacks are never chosen: with none left, pen 0.
    settings.pens[0].colourName = settings.pens[1].colourName = settings.pens[2].colourName = L"(Unused)";
    // The context reads the settings through its pointer on every search, so the renamed pens
    // count without building a new context.
    EXPECT_EQ(custom.FindBestPen(RGB(0, 0, 0), 0), 0);
}

TEST_F(HPGLRenderContextTest, ShapesBecomeMovesWithTheirPen)
{
    const CFillSolid red(RGB(255, 0, 0));
    const CFillSolid blue(RGB(0, 0, 255));
    const CLineStyleSolid line(992);
    // A 2-inch page, Bottom Left: document (x, y) plots at (x, 2 inches - y).
    struct Case {
        const char* what;
        std::function<void(CRenderContextStack&)> draw;
        Lines_ expected;
    };
    const Case cases[] = {
        { "a red polyline: pen 3, up to its start, down along it",
          [&](CRenderContextStack& s) {
              CPenSession pen(&s, &red, nullptr, &line);
              // Traced for the first point: x is half an inch, 508 units; y is 2 inches less 1
              // inch, 1016 units. The last point has document y 0 and so plots at the top, 2032.
              s.DrawPolyline(Points({ { kInch / 2, kInch }, { kInch, kInch }, { kInch, 0 } }));
          },
          { "SP3;", "PU508,1016;", "PD1016,1016;", "PD1016,2032;" } },
        { "a closed triangle is closed once",
          [&](CRenderContextStack& s) {
              CPenSession pen(&s, &red, nullptr, &line);
              // The list already ends on its first point; a second closing PD0,0 would be one move
              // too many.
              s.DrawPolygon(Points({ { 0, 2 * kInch }, { kInch, 2 * kInch }, { 0, kInch }, { 0, 2 * kInch } }));
          },
          { "SP3;", "PU0,0;", "PD1016,0;", "PD0,1016;", "PD0,0;" } },
        { "a triangle without its repeated point is closed by the context",
          [&](CRenderContextStack& s) {
              CPenSession pen(&s, &red, nullptr, &line);
              // The same triangle with three points has to give the same four moves, the last one
              // added by the context.
              s.DrawPolygon(Points({ { 0, 2 * kInch }, { kInch, 2 * kInch }, { 0, kInch } }));
          },
          { "SP3;", "PU0,0;", "PD1016,0;", "PD0,1016;", "PD0,0;" } },
        { "one-point shapes write nothing, not even a pen",
          [&](CRenderContextStack& s) {
              CPenSession pen(&s, &red, nullptr, &line);
              // The pen is chosen when there is something to draw, so even with a red pen session
              // open no SP3 appears.
              s.DrawPolyline(Points({ { 10, 10 } }));
              s.DrawPolygon(Points({ { 10, 10 } }));
          },
          {} },
        { "a second colour selects its pen; the same colour again does not",
          [&](CRenderContextStack& s) {
              {
                  // The inner scope ends the red session before the blue one begins, so the second
                  // polyline sees blue alone.
                  CPenSession pen(&s, &red, nullptr, &line);
                  s.DrawPolyline(Points({ { 0, 0 }, { kInch, 0 } }));
              }
              CPenSession pen(&s, &blue, nullptr, &line);
              s.DrawPolyline(Points({ { 0, 0 }, { kInch, 0 } }));
              // Blue is already the current pen, so this line starts with its PU and no second
              // SP2.
              s.DrawPolyline(Points({ { 0, kInch }, { kInch, kInch } }));
          },
          { "SP3;", "PU0,2032;", "PD1016,2032;", "SP2;", "PU0,2032;", "PD1016,2032;", "PU0,1016;",
            "PD1016,1016;" } },
        { "a shape without a line is plotted in its fill's colour",
          [&](CRenderContextStack& s) {
              CBrushSession brush(&s, &blue, nullptr);
              // The pen session names red but has no line style, so the blue of the brush decides
              // and pen 2 is selected.
              CPenSession pen(&s, &red, nullptr, nullptr);
              s.DrawPolygon(Points({ { 0, 2 * kInch }, { kInch, 2 * kInch }, { 0, kInch } }));
          },
          { "SP2;", "PU0,0;", "PD1016,0;", "PD0,1016;", "PD0,0;" } },
        { "a bitmap leaves no trace",
          [&](CRenderContextStack& s) {
              CPenSession pen(&s, &red, nullptr, &line);
              // A bitmap has no strokes to offer, and the expected list is empty: the red pen is
              // not selected either.
              CLtBitmap bitmap(8, 8, 24);
              s.DrawBitmap(bitmap, CRect(0, 0, kInch, kInch));
          },
          {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Plot(c.draw), c.expected) << c.what;
}

TEST_F(HPGLRenderContextTest, APrimitiveWithoutAPenPutsThePenAwayOnlyAfterOneWasCurrent)
{
    const CFillSolid red(RGB(255, 0, 0));
    const CLineStyleSolid line(720);
    // Pens other than red are marked unused, and below red is taken out of the colour table, so
    // the search ends with pen 0.
    for (CHPGLPen& pen : m_settings.pens)
        if (pen.colourName != L"Red")
            pen.colourName = L"(Unused)";
    m_settings.colours.erase(L"Red");
    const Lines_ lines = Plot([&](CRenderContextStack& s) {
        CPenSession pen(&s, &red, nullptr, &line);
        s.DrawPolyline(Points({ { 0, 0 }, { kInch, 0 } }));
    });
    // The moves are still written without a pen. No SP line precedes them, since pen 0 is what a
    // new file already has.
    EXPECT_EQ(lines, (Lines_ { "PU0,2032;", "PD1016,2032;" }));

    // The second half needs a pen that can be found first and lost later, so the names and colours
    // are put back.
    UseDefaultPens(m_settings);
    CHPGLFile file;
    ASSERT_TRUE(file.Open(Win(m_plots / "two.plt"), nullptr));
    CHPGLRenderContext context(&m_settings, CSize(kInch, kInch));
    context.SetFile(&file);
    CRenderContextStack stack(&context);
    {
        CPenSession pen(&stack, &red, nullptr, &line);
        stack.DrawPolyline(Points({ { 0, 0 }, { kInch, 0 } }));
    }
    // The settings change in the middle of the drawing: the next search finds no pen while pen 3
    // is current, and SP0 has to put it away before the moves.
    m_settings.pens[2].colourName = L"(Unused)";
    m_settings.colours.clear();
    CPenSession pen(&stack, &red, nullptr, &line);
    stack.DrawPolyline(Points({ { 0, 0 }, { kInch, 0 } }));
    file.Close();
    const Lines_ all = Lines(ReadText(m_plots / "two.plt"));
    // Here the trailer is kept. The first SP0 comes from the lost pen, the last from Close, which
    // writes it even though no pen is held any more.
    EXPECT_EQ(Lines_(all.begin() + 1, all.end()),
              (Lines_ { "SP3;", "PU0,1016;", "PD1016,1016;", "SP0;", "PU0,1016;", "PD1016,1016;", "SP0;" }));
}

TEST_F(HPGLRenderContextTest, TheOriginIsTheBottomLeftCornerOrThePageCentre)
{
    // A 2 x 1 inch page.
    const CSize page(2 * kInch, kInch);
    // No file is attached: ToPlotter just converts a point to inches. It reads the origin at the
    // time of the call, so the loop can change the setting under the same context.
    CHPGLRenderContext context(&m_settings, page);
    struct Case {
        int origin;
        CPoint point;
        double x, y;
    };
    // The plotter's y axis points up. From the bottom left a point is (x, 1 - y) inches on this
    // page, so (2, 0) gives (2, 1); from the centre it is (x - 1, 0.5 - y), so (2, 0) gives (1,
    // 0.5) and (0, 1) gives (-1, -0.5).
    const Case cases[] = {
        { OriginBottomLeft, { 0, kInch }, 0, 0 },
        { OriginBottomLeft, { 2 * kInch, 0 }, 2, 1 },
        { OriginBottomLeft, { kInch / 2, 0 }, 0.5, 1 },
        { OriginPageCentre, { kInch, kInch / 2 }, 0, 0 },
        { OriginPageCentre, { 0, kInch }, -1, -0.5 },
        { OriginPageCentre, { 2 * kInch, 0 }, 1, 0.5 },
    };
    for (const Case& c : cases) {
        m_settings.origin = c.origin;
        const Q2DDblPoint at = context.ToPlotter(c.point);
        EXPECT_DOUBLE_EQ(at.x, c.x) << c.origin << " " << c.point.x << "," << c.point.y;
        EXPECT_DOUBLE_EQ(at.y, c.y) << c.origin << " " << c.point.x << "," << c.point.y;
    }
    m_settings.origin = OriginPageCentre;
    const CFillSolid black(RGB(0, 0, 0));
    const Lines_ lines = Plot(
        [&](CRenderContextStack& s) {
            CPenSession pen(&s, &black, nullptr, nullptr);
            s.DrawPolyline(Points({ { 0, kInch }, { kInch, kInch / 2 } }));
        },
        page);
    // The same conversion seen in the file: (-1, -0.5) inch at 1016 units is -1016,-508, and the
    // page centre is 0,0.
    EXPECT_EQ(lines, (Lines_ { "SP1;", "PU-1016,-508;", "PD0,0;" }));
}

TEST_F(HPGLRenderContextTest, CurvesAreFlattenedWithinTheCurveResolution)
{
    const CFillSolid black(RGB(0, 0, 0));
    // A circle of one inch radius about (1, 1) inch.
    Q2DPolyCurve circle;
    auto* pCircle = new Q2DCurve;
    pCircle->AppendEllipse(kInch, kInch, 0, 36000, kInch, kInch);
    pCircle->SetIsClosed(TRUE);
    circle.Add(pCircle);
    // Plots the circle at the given resolution, returns the number of lines written and stores in
    // worst the greatest distance, in plotter units, between a chord's middle and the circle.
    auto count = [&](float resolution, double* worst) {
        m_settings.curveResolution = resolution;
        const Lines_ lines = Plot([&](CRenderContextStack& s) {
            CPenSession pen(&s, &black, nullptr, nullptr);
            s.DrawPolyCurve(circle);
        });
        // Every point lies on the circle, and the chords' middles stay within the resolution.
        *worst = 0;
        double px = 0, py = 0;
        for (size_t i = 1; i < lines.size(); ++i) {
            int x = 0, y = 0;
            // Skips the two letters of PU or PD to reach the numbers.
            EXPECT_EQ(std::sscanf(lines[i].c_str() + 2, "%d,%d", &x, &y), 2) << lines[i];
            // The circle's centre plots at (1016, 1016) with a radius of 1016; the tolerance of 2
            // leaves room for coordinates rounded to whole units.
            EXPECT_NEAR(std::hypot(x - 1016.0, y - 1016.0), 1016.0, 2.0);
            if (i > 1) {
                // A chord's middle lies inside the circle, so the radius less its distance from
                // the centre is the error of that chord. The first point has no predecessor and is
                // left out.
                const double mid = std::hypot((x + px) / 2 - 1016.0, (y + py) / 2 - 1016.0);
                *worst = std::max(*worst, 1016.0 - mid);
            }
            px = x;
            py = y;
        }
        EXPECT_EQ(lines.front(), "SP1;");
        // Closed: it ends where it began.
        EXPECT_EQ(lines.back().substr(2), lines[1].substr(2));
        return lines.size();
    };
    double fineWorst = 0, coarseWorst = 0;
    const size_t fine = count(0.004f, &fineWorst);
    const size_t coarse = count(0.1f, &coarseWorst);
    EXPECT_GT(fine, coarse);
    // 0.004 inch is 4.06 units, and 1.5 more allows for rounding: at most about 5.6. The coarse
    // limit is 101.6 and 1.5, about 103.1.
    EXPECT_LE(fineWorst, 0.004 * 1016 + 1.5);
    EXPECT_LE(coarseWorst, 0.1 * 1016 + 1.5);
    // A lower bound of 25.4 units: a context that ignored the setting and flattened finely every
    // time would pass the upper limits but fail here.
    EXPECT_GT(coarseWorst, 0.1 * 1016 / 4);
}

TEST_F(HPGLRenderContextTest, TextIsPlottedAsItsOutlinesWithItsUnderline)
{
    const CFillSolid red(RGB(255, 0, 0));
    LOGFONTW font {};
    // A negative height asks for the character height without internal leading, here half an inch.
    font.lfHeight = -kInch / 2;
    // The copy stops one short of the array, whose last element is still zero from the
    // initialisation, so the name is terminated.
    std::wcsncpy(font.lfFaceName, L"DejaVu Sans", LF_FACESIZE - 1);
    auto rings = [&](bool underline) {
        font.lfUnderline = underline ? 1 : 0;
        const Lines_ lines = Plot([&](CRenderContextStack& s) {
            CBrushSession brush(&s, &red, nullptr);
            CFontSession session(&s, font);
            // Both runs ask for decorations, so lfUnderline alone makes the difference between
            // them.
            s.TextOutW(kInch / 4, kInch, L"Io", 2, nullptr, nullptr, TextRun_Decorations);
        });
        EXPECT_FALSE(lines.empty());
        // An empty result is reported above but does not end the test, and front() needs a line.
        if (!lines.empty()) {
            EXPECT_EQ(lines.front(), "SP3;") << "text draws in its brush's colour";
        }
        // Each outline ring begins with one pen-up move, so counting the lines that start with PU
        // counts the rings.
        return std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("PU", 0) == 0; });
    };
    // "I" has one ring and "o" two; the underline adds its own.
    EXPECT_EQ(rings(false), 3);
    // How many rings the underline takes is left open; it has to add at least one.
    EXPECT_GT(rings(true), 3);
}

} // namespace
