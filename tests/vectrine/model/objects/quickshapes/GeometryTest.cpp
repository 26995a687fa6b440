// The QuickShape geometries: the kind table and factory, defaults, the
// vertices and points the kinds build, their labels and their sliders.
#include "QuickShapesTestSupport.h"

#include "model/objects/quickshapes/file/QuickShapeFile.h"

#include <Common/Angle.h>
#include <Q2DCurve.h>
#include <Q2DMath.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace QuickShapesTest;

namespace {

const Q2DCurve& FirstCurve(const Q2DPolyPolyCurve& curves)
{
    return *curves.GetAt(0)->GetAt(0);
}

Q2DPolyPolyCurve Build(const CQuickShapeInfo& geometry)
{
    Q2DPolyPolyCurve curves;
    geometry.BuildCurves(curves);
    return curves;
}

} // namespace

TEST(QuickShapeKinds, TheFactoryMakesTheTableAndNothingElse)
{
    struct Row { int kind; int handles; bool closed; bool fill; const wchar_t* name; };
    const Row rows[] = {
        { 0, 1, true, true, L"Quick Rectangle" }, { 1, 2, true, true, L"Quick Ellipse" },
        { 2, 2, true, true, L"Quick Polygon" },   { 3, 3, true, true, L"Quick Arrow" },
        { 4, 3, true, true, L"Quick Double Arrow" }, { 5, 4, true, true, L"Quick Star" },
        { 6, 2, true, true, L"Quick Spiral" },    { 7, 3, true, true, L"Quick ZigZag" },
        { 8, 3, true, true, L"Quick Wave" },      { 9, 1, true, true, L"Quick Face" },
        { 10, 3, true, true, L"Quick Donut" },    { 11, 2, true, false, L"Quick Grid" },
        { 12, 2, false, false, L"Quick Comb" },   { 13, 1, true, true, L"Quick Heart" },
        { 14, 2, true, true, L"Quick Clock" },    { 15, 1, true, true, L"Quick Cube" },
        { 16, 1, true, true, L"Quick Cylinder" }, { 17, 3, true, true, L"Quick Corner" },
        { 18, 3, true, true, L"Quick Tee" },      { 19, 3, true, true, L"Quick Cross" },
        { 20, 1, true, true, L"Quick Speech" },   { 21, 2, true, true, L"Quick Thought" },
        { 22, 2, true, true, L"Quick Thermo" },   { 23, 1, true, true, L"Quick Moon" },
        { 24, 2, true, true, L"Quick Grill" },    { 25, 3, false, false, L"Quick Web" },
        { 26, 1, true, true, L"Quick Tear" },     { 27, 1, true, true, L"Quick Cloud" },
        { 28, 2, true, true, L"Quick Chevron" },  { 29, 1, true, true, L"Quick Badge" },
        { 30, 4, true, true, L"Quick Petal" },
    };
    for (const Row& row : rows) {
        std::unique_ptr<CQuickShapeInfo> geometry(CreateShapeInfo(row.kind));
        ASSERT_TRUE(geometry) << row.kind;
        EXPECT_EQ(geometry->GetHandleCount(), row.handles) << row.kind;
        EXPECT_EQ(geometry->IsClosed(), row.closed) << row.kind;
        EXPECT_EQ(geometry->IsFillShown(), row.fill) << row.kind;
        CString name;
        GetKindName(name, row.kind);
        EXPECT_EQ(name, CString(row.name)) << row.kind;
        // A new geometry of the same kind.
        std::unique_ptr<CQuickShapeInfo> again(geometry->CreateNew());
        EXPECT_EQ(typeid(*again), typeid(*geometry)) << row.kind;
    }
    for (int kind = 31; kind <= 36; ++kind) {
        std::unique_ptr<CQuickShapeInfo> geometry(CreateShapeInfo(kind));
        auto* pFile = dynamic_cast<CQuickShapeFile*>(geometry.get());
        ASSERT_NE(pFile, nullptr) << kind;
        EXPECT_EQ(pFile->GetFileIndex(), kind - 31);
        EXPECT_EQ(pFile->GetHandleCount(), 1);
    }
    for (int kind : { -1, 37, 40 }) {
        EXPECT_EQ(CreateShapeInfo(kind), nullptr) << kind;
        CString name;
        GetKindName(name, kind);
        EXPECT_TRUE(name.IsEmpty()) << kind;
    }
    // The flyout order and its inverse.
    const int flyout[] = { 0, 1, 2, 3, 4, 5, 10, 28, 29, 13, 6, 30, 7, 8, 14, 9,
                           11, 12, 24, 22, 16, 15, 20, 21, 27, 17, 18, 19, 23, 26, 25 };
    for (int position = 0; position < 31; ++position) {
        EXPECT_EQ(GetFlyoutKind(position), flyout[position]);
        EXPECT_EQ(GetKindFlyoutPosition(flyout[position]), position);
    }
    EXPECT_EQ(GetKindFlyoutPosition(31), -1);
    EXPECT_EQ(GetFlyoutKind(31), -1);
}

TEST(QuickShapeKinds, ResetRestoresEachFamilysDefaults)
{
    struct Row { int kind; std::vector<int> defaults; std::vector<int> maxima; };
    const Row rows[] = {
        { 0, { 500 }, { 1000 } },
        { 1, { 0, 0 }, { 36000, 36000 } },
        { 2, { 10, 0 }, { 18, 36000 } },
        { 3, { 300, 250, 500 }, { 1000, 1000, 1000 } },
        { 5, { 2, 382, 526, 9000 }, { 30, 1000, 1000, 18000 } },
        { 6, { 106000, 1 }, { 106000, 4 } },
        { 7, { 3, 500, 500 }, { 30, 1000, 1000 } },
        { 8, { 3, 500, 500 }, { 20, 1000, 1000 } },
        { 9, { 1000 }, { 1000 } },
        { 10, { 9000, 333, 0 }, { 36000, 1000, 36000 } },
        { 11, { 3, 3 }, { 25, 25 } },
        { 12, { 500, 3 }, { 1000, 100 } },
        { 14, { 15, 42 }, { 60, 60 } },
        { 15, { 333 }, { 1000 } },
        { 18, { 200, 400, 400 }, { 1000, 1000, 1000 } },
        { 19, { 100, 100, 100 }, { 1000, 1000, 1000 } },
        { 20, { 450 }, { 1000 } },
        { 21, { 300, 3 }, { 1000, 10 } },
        { 22, { 300, 3 }, { 1000, 10 } },
        { 23, { 300 }, { 1000 } },
        { 24, { 9, 2 }, { 20, 8 } },
        { 25, { 10, 0, 6 }, { 18, 36000, 28 } },
        { 26, { 10 }, { 100 } },
        { 27, { 3 }, { 10 } },
        { 28, { 50, 0 }, { 50, 50 } },
        { 29, { 0 }, { 4 } },
        { 30, { 7, 300, 500, 500 }, { 30, 1000, 1000, 1000 } },
    };
    for (const Row& row : rows) {
        auto geometry = MakeGeometry(row.kind, CRect(0, 0, 10000, 10000));
        for (int i = 0; i < geometry->GetHandleCount(); ++i)
            geometry->SetHandleValue(i, 1);
        geometry->Reset(-1);
        ASSERT_EQ(static_cast<size_t>(geometry->GetHandleCount()), row.defaults.size()) << row.kind;
        for (int i = 0; i < geometry->GetHandleCount(); ++i) {
            EXPECT_EQ(geometry->GetHandle(i).value, row.defaults[i]) << row.kind << " handle " << i;
            EXPECT_EQ(geometry->GetHandle(i).maximum, row.maxima[i]) << row.kind << " handle " << i;
        }
    }
    // Resetting one handle leaves the others: the thermometer's divisions
    // come back to 7 and its temperature stays.
    auto thermo = MakeGeometry(22, CRect(0, 0, 10000, 10000));
    thermo->SetHandleValue(0, 800);
    thermo->SetHandleValue(1, 9);
    thermo->Reset(1);
    EXPECT_EQ(thermo->GetHandle(0).value, 800);
    EXPECT_EQ(thermo->GetHandle(1).value, 3);
}

TEST(QuickShapeKinds, PolygonsAndStarsPlaceTheirVertices)
{
    const CRect box(0, 0, 10000, 10000);
    // The polygon's side count over the handle's positions, its first
    // vertex at 12 o'clock.
    const std::pair<int, size_t> sides[] = { { 10, 5 }, { 18, 3 }, { 0, 30 }, { 8, 6 } };
    for (auto [value, count] : sides) {
        auto polygon = MakeGeometry(2, box);
        polygon->SetHandleValue(0, value);
        const auto vertices = Vertices(FirstCurve(Build(*polygon)));
        ASSERT_EQ(vertices.size(), count) << value;
        EXPECT_EQ(vertices[0], CPoint(5000, 0)) << value;
        EXPECT_TRUE(FirstCurve(Build(*polygon)).IsClosed());
    }
    // The pentagon's second vertex lies to the right: the vertices run
    // clockwise on the page.
    auto pentagon = MakeGeometry(2, box);
    const auto five = Vertices(FirstCurve(Build(*pentagon)));
    EXPECT_EQ(five[1], CPoint(5000 + Q2DRound(5000 * std::sin(72 * Q2D_PI / 180)),
                             5000 - Q2DRound(5000 * std::cos(72 * Q2D_PI / 180))));

    // Stars: 4n vertices, the first tip at 12 o'clock.
    for (int points : { 0, 2, 30 }) {
        auto star = MakeGeometry(5, box);
        star->SetHandleValue(0, points);
        const auto vertices = Vertices(FirstCurve(Build(*star)));
        EXPECT_EQ(vertices.size(), static_cast<size_t>(4 * (points + 3))) << points;
        EXPECT_EQ(vertices[0], CPoint(5000, 0)) << points;
    }
    // The twist at either end turns the inner points by a quarter turn: the
    // first inner point moves from between the tips onto the radius at
    // -90 or +90 degrees from its untwisted place.
    auto star = MakeGeometry(5, box);
    star->SetHandleValue(0, 0);  // three points: step 3000
    star->SetHandleValue(3, 0);
    const CPoint twisted = Vertices(FirstCurve(Build(*star)))[1];
    const double innerRadius = 5000.0 * 526 / 1000;
    // Angle 3000 - 9000 = -6000 hundredths: up and to the left.
    EXPECT_NEAR(twisted.x, 5000 + innerRadius * std::sin(-60 * Q2D_PI / 180), 2);
    EXPECT_NEAR(twisted.y, 5000 - innerRadius * std::cos(-60 * Q2D_PI / 180), 2);
}

TEST(QuickShapeKinds, TheWebRunsItsRingsOnAndEndsInSpokes)
{
    const CRect box(0, 0, 14000, 14000);
    auto web = MakeGeometry(25, box);
    web->SetHandleValue(0, 7);  // MulDiv(60, 1, 9): 7 sides
    web->SetHandleValue(2, 3);
    const Q2DPolyPolyCurve curves = Build(*web);
    ASSERT_EQ(curves.GetSize(), 1);
    const Q2DPolyCurve& member = *curves.GetAt(0);
    ASSERT_EQ(member.GetSize(), 3 + 7);
    // Each ring starts a whole turn on from the last, less the 6 hundredths
    // that 7 x 5142 falls short of 36000.
    const int spacing = 7000 / 4;
    for (int ring = 0; ring < 3; ++ring) {
        const Q2DCurve& curve = *member.GetAt(ring);
        EXPECT_FALSE(curve.IsClosed());
        const auto nodes = Nodes(curve);
        ASSERT_EQ(nodes.size(), 8u) << ring;
        EXPECT_EQ(nodes.back(), nodes.front());
        const int a = 18000 + ring * 7 * 5142;
        const int r = spacing * (ring + 1);
        const CPoint expected(7000 + Q2DRound(r * QCAngle::Sin(a)), 7000 + Q2DRound(r * QCAngle::Sin(a + 9000)));
        EXPECT_EQ(nodes.front(), expected) << ring;
    }
    // Spokes from the centre to the outermost spacing.
    const auto spoke = Nodes(*member.GetAt(3));
    ASSERT_EQ(spoke.size(), 2u);
    EXPECT_EQ(spoke[0], CPoint(7000, 7000));
    EXPECT_NEAR(std::hypot(spoke[1].x - 7000.0, spoke[1].y - 7000.0), 4 * spacing, 1.5);

    // No rings: only the spokes, reaching the outer ellipse.
    web->SetHandleValue(2, 0);
    const Q2DPolyPolyCurve spokes = Build(*web);
    ASSERT_EQ(spokes.GetAt(0)->GetSize(), 7);
    EXPECT_NEAR(std::hypot(Nodes(*spokes.GetAt(0)->GetAt(0))[1].x - 7000.0, Nodes(*spokes.GetAt(0)->GetAt(0))[1].y - 7000.0),
                7000, 1.5);
}

TEST(QuickShapeKinds, ArrowsAndChevronsPointAsTheirHandlesSay)
{
    const CRect box(0, 0, 1000, 400);
    auto chevron = MakeGeometry(28, box);
    const std::vector<CPoint> defaults = { { 500, 200 }, { 250, 0 }, { 750, 0 }, { 1000, 200 }, { 750, 400 }, { 250, 400 } };
    EXPECT_EQ(Vertices(FirstCurve(Build(*chevron))), defaults);
    chevron->SetHandleValue(0, 0);
    chevron->SetHandleValue(1, 50);
    const std::vector<CPoint> left = { { 0, 200 }, { 250, 0 }, { 750, 0 }, { 500, 200 }, { 750, 400 }, { 250, 400 } };
    EXPECT_EQ(Vertices(FirstCurve(Build(*chevron))), left);

    // The arrow at the defaults: a head 30 % of the height, a shaft half the
    // width, inner corners risen by the inset.
    const CRect tall(0, 0, 1000, 2000);
    auto arrow = MakeGeometry(3, tall);
    const std::vector<CPoint> arrowPoints = { { 500, 0 },    { 0, 600 },    { 250, 450 }, { 250, 2000 },
                                              { 750, 2000 }, { 750, 450 }, { 1000, 600 } };
    EXPECT_EQ(Vertices(FirstCurve(Build(*arrow))), arrowPoints);
    // The thickness folds about its middle.
    arrow->SetHandleValue(1, 750);
    EXPECT_EQ(Vertices(FirstCurve(Build(*arrow))), arrowPoints);
    arrow->SetHandleValue(1, 500);
    const auto line = Vertices(FirstCurve(Build(*arrow)));
    EXPECT_EQ(line[2], CPoint(500, 300));
    EXPECT_EQ(line[3], CPoint(500, 2000));
    // A flat head at the inset's maximum.
    arrow->SetHandleValue(1, 250);
    arrow->SetHandleValue(2, 1000);
    EXPECT_EQ(Vertices(FirstCurve(Build(*arrow)))[2], CPoint(250, 600));
    // The double arrow's heads meet in the middle at the height's maximum.
    auto both = MakeGeometry(4, tall);
    both->SetHandleValue(0, 1000);
    both->SetHandleValue(2, 1000);
    const auto meet = Vertices(FirstCurve(Build(*both)));
    ASSERT_EQ(meet.size(), 10u);
    EXPECT_EQ(meet[1], CPoint(0, 1000));
    EXPECT_EQ(meet[4], CPoint(0, 1000));
}

TEST(QuickShapeKinds, RectanglesAndEllipsesFollowTheirHandles)
{
    // The rectangle: four straight sides at the default, semicircular ends
    // at 0 and scoops at the maximum.
    const CRect box(0, 0, 2000, 1000);
    auto rectangle = MakeGeometry(0, box);
    EXPECT_EQ(Vertices(FirstCurve(Build(*rectangle))), (std::vector<CPoint> { { 0, 0 }, { 2000, 0 }, { 2000, 1000 }, { 0, 1000 } }));
    rectangle->SetHandleValue(0, 0);
    Q2DPolyPolyCurve rounded = Build(*rectangle);
    EXPECT_EQ(rounded.GetBBox(), CRect(0, 0, 2000, 1000));
    auto roundNodes = Nodes(FirstCurve(rounded));
    EXPECT_EQ(roundNodes.front(), CPoint(0, 500));
    EXPECT_NE(std::find(roundNodes.begin(), roundNodes.end(), CPoint(500, 0)), roundNodes.end());
    rectangle->SetHandleValue(0, 1000);
    auto scoopNodes = Nodes(FirstCurve(Build(*rectangle)));
    EXPECT_EQ(scoopNodes.front(), CPoint(0, 500));
    // A scoop bulges inward: its middle lies inside the corner square.
    EXPECT_NE(std::find(scoopNodes.begin(), scoopNodes.end(), CPoint(500, 0)), scoopNodes.end());

    // The ellipse: whole at the defaults; a three-quarter pie from 12
    // o'clock clockwise to 9 o'clock, then to the centre.
    auto ellipse = MakeGeometry(1, box);
    auto whole = Nodes(FirstCurve(Build(*ellipse)));
    EXPECT_EQ(whole.front(), CPoint(1000, 0));
    EXPECT_EQ(std::find(whole.begin(), whole.end(), CPoint(1000, 500)), whole.end());
    ellipse->SetHandleValue(0, 9000);
    auto pie = Nodes(FirstCurve(Build(*ellipse)));
    EXPECT_EQ(pie.front(), CPoint(1000, 0));
    EXPECT_NE(std::find(pie.begin(), pie.end(), CPoint(2000, 500)), pie.end());
    EXPECT_NE(std::find(pie.begin(), pie.end(), CPoint(1000, 1000)), pie.end());
    ASSERT_GE(pie.size(), 3u);
    EXPECT_EQ(pie[pie.size() - 3], CPoint(0, 500));
    EXPECT_EQ(pie[pie.size() - 2], CPoint(1000, 500));

    // The donut: a 10-degree sector with nothing left out; inner radii cut
    // by a tenth when they reach the outer ones.
    auto donut = MakeGeometry(10, CRect(0, 0, 200, 100));
    donut->SetHandleValue(0, 0);
    donut->SetHandleValue(1, 1000);
    Q2DPolyPolyCurve ring = Build(*donut);
    ASSERT_EQ(ring.GetAt(0)->GetSize(), 2);
    EXPECT_EQ(ring.GetAt(0)->GetAt(1)->GetBBox(), CRect(10, 5, 190, 95));
    donut->SetHandleValue(0, 36000);
    const Q2DPolyPolyCurve sector = Build(*donut);
    ASSERT_EQ(sector.GetAt(0)->GetSize(), 1);
    const CRect sectorBox = sector.GetBBox();
    EXPECT_LE(sectorBox.Width(), 20);  // 10 degrees from 12 o'clock
    donut->SetHandleValue(1, 0);
    donut->SetHandleValue(0, 0);
    EXPECT_EQ(CurveCount(Build(*donut)), 1);  // a single ellipse

    // The cylinder with flat ends: a rectangle and a straight rim.
    auto cylinder = MakeGeometry(16, box);
    cylinder->SetHandleValue(0, 0);
    Q2DPolyPolyCurve flat = Build(*cylinder);
    EXPECT_EQ(flat.GetAt(0)->GetBBox(), CRect(0, 0, 2000, 1000));
    EXPECT_EQ(flat.GetAt(1)->GetBBox().Height(), 0);
}

TEST(QuickShapeKinds, PatternsBalloonsAndPictogramsCountTheirParts)
{
    const CRect box(0, 0, 7200, 7200);
    // The zigzag at the defaults: 4 steps, 5 vertices along each edge.
    auto zigzag = MakeGeometry(7, box);
    EXPECT_EQ(Vertices(FirstCurve(Build(*zigzag))).size(), 10u);
    // With the heights at their ends every upper vertex lies on t and every
    // lower one on b.
    zigzag->SetHandleValue(1, 0);
    zigzag->SetHandleValue(2, 1000);
    for (const CPoint& p : Vertices(FirstCurve(Build(*zigzag))))
        EXPECT_TRUE(p.y == 0 || p.y == 7200) << p.x << "," << p.y;

    // The grid of one cell: the rectangle and an empty member of lines.
    auto grid = MakeGeometry(11, box);
    grid->SetHandleValue(0, 0);
    grid->SetHandleValue(1, 0);
    Q2DPolyPolyCurve cell = Build(*grid);
    ASSERT_EQ(cell.GetSize(), 2);
    EXPECT_EQ(cell.GetAt(1)->GetSize(), 0);
    grid->Reset(-1);
    EXPECT_EQ(Build(*grid).GetAt(1)->GetSize(), 6);

    // The comb: the back and one tooth per count.
    auto comb = MakeGeometry(12, box);
    EXPECT_EQ(CurveCount(Build(*comb)), 1 + 4);

    // A grill type it does not know draws as type 0.
    auto grill = MakeGeometry(24, box);
    grill->SetHandleValue(1, 0);
    const CRect type0 = Build(*grill).GetBBox();
    const int type0Curves = CurveCount(Build(*grill));
    grill->SetHandle(1, CQuickShapeInfo::Handle { CQuickShapeInfo::TrackBottom, 8, 9 });
    EXPECT_EQ(Build(*grill).GetBBox(), type0);
    EXPECT_EQ(CurveCount(Build(*grill)), type0Curves);

    // The spiral below three steps: each arm a rim arc closed through the centre.
    auto spiral = MakeGeometry(6, box);
    spiral->SetHandleValue(0, 1499);
    spiral->SetHandleValue(1, 2);
    Q2DPolyPolyCurve pies = Build(*spiral);
    ASSERT_EQ(CurveCount(pies), 3);
    for (INT_PTR i = 0; i < 3; ++i) {
        const auto nodes = Nodes(*pies.GetAt(0)->GetAt(i));
        EXPECT_EQ(nodes[nodes.size() - 2], CPoint(3600, 3600)) << i;
    }

    // Clouds: 15 bulges of two cubics each.
    auto cloud = MakeGeometry(27, box);
    cloud->SetHandleValue(0, 10);
    EXPECT_EQ(Nodes(FirstCurve(Build(*cloud))).size(), 1u + 2 * 15);
    // The thought balloon's tail is held a fortieth of the width inside.
    auto thought = MakeGeometry(21, box);
    for (int value : { 0, 1000 }) {
        thought->SetHandleValue(0, value);
        Q2DPolyPolyCurve curves = Build(*thought);
        ASSERT_EQ(curves.GetAt(0)->GetSize(), 4);
        const CRect tip = curves.GetAt(0)->GetAt(3)->GetBBox();
        const int x = (tip.left + tip.right) / 2;
        EXPECT_EQ(x, value == 0 ? 180 : 7200 - 180 - 1) << value;
    }
    // The speech balloon's tail at either corner.
    auto speech = MakeGeometry(20, box);
    speech->SetHandleValue(0, 0);
    EXPECT_EQ(Nodes(FirstCurve(Build(*speech))).rbegin()[1], CPoint(0, 7200));
    speech->SetHandleValue(0, 1000);
    EXPECT_EQ(Nodes(FirstCurve(Build(*speech))).rbegin()[1], CPoint(7200, 7200));

    // The face's mouth changes form at 340 and 680: arcs, a bar, arcs.
    auto face = MakeGeometry(9, box);
    const std::pair<int, bool> mouths[] = { { 339, false }, { 340, true }, { 679, true }, { 680, false } };
    for (auto [value, bar] : mouths) {
        face->SetHandleValue(0, value);
        Q2DPolyPolyCurve curves = Build(*face);
        ASSERT_EQ(curves.GetAt(0)->GetSize(), 5) << value;
        EXPECT_EQ(Vertices(*curves.GetAt(0)->GetAt(0)).size() == 4, bar) << value;
    }

    // The thermometer at full mercury and with the level held above the bulb.
    auto thermo = MakeGeometry(22, box);
    thermo->SetHandleValue(1, 3);
    EXPECT_EQ(CurveCount(Build(*thermo)), 1 + 7);
    thermo->SetHandleValue(0, 1000);
    const auto body = Vertices(FirstCurve(Build(*thermo)));
    const CPoint bulbStart = Nodes(FirstCurve(Build(*thermo))).front();
    for (const CPoint& p : body)
        EXPECT_LT(p.y, bulbStart.y + 7200);
}

TEST(QuickShapeLabels, LabelsShowWhatTheHandlesMean)
{
    const CRect box(0, 0, 7200, 7200);
    auto clock = MakeGeometry(14, box);
    CString label;
    clock->GetLabel(label, 0);
    EXPECT_EQ(label, CString(L"Time: 18 minutes to 4"));
    clock->GetLabel(label, 2);
    EXPECT_TRUE(label.IsEmpty());
    struct Time { int hour, minute; const wchar_t* text; };
    const Time times[] = {
        { 0, 0, L"Time: 12 o'clock" },        { 15, 15, L"Time : quarter past 3" },
        { 15, 30, L"Time: half past 3" },    { 15, 45, L"Time : quarter to 4" },
        { 15, 59, L"Time: 1 minute to 4" },  { 15, 1, L"Time: 1 minute past 3" },
        { 0, 10, L"Time: 10 minutes past 12" }, { 60, 10, L"Time: 10 minutes past 11" },
    };
    for (const Time& t : times) {
        clock->SetHandleValue(0, t.hour);
        clock->SetHandleValue(1, t.minute);
        clock->GetLabel(label, 1);
        EXPECT_EQ(label, CString(t.text)) << t.hour << ":" << t.minute;
    }

    auto moon = MakeGeometry(23, box);
    const std::pair<int, const wchar_t*> phases[] = { { 300, L"Quarter Moon" }, { 950, L"Full Moon" },
                                                      { 500, L"Half Moon" },   { 0, L"New Moon" },
                                                      { 700, L"Three-Quarters Moon" } };
    for (auto [value, text] : phases) {
        moon->SetHandleValue(0, value);
        moon->GetLabel(label, 0);
        EXPECT_EQ(label, CString(text)) << value;
    }
    moon->GetLabel(label, 1);
    EXPECT_TRUE(label.IsEmpty());

    auto star = MakeGeometry(5, box);
    star->GetLabel(label, 0);
    EXPECT_EQ(label, CString(L"Points: 5"));
    auto tear = MakeGeometry(26, box);
    tear->GetLabel(label, 0);
    EXPECT_EQ(label, CString(L"Tail Position:10"));
    auto petal = MakeGeometry(30, box);
    petal->GetLabel(label, 2);
    EXPECT_EQ(label, CString(L"Outer Width:"));
}

TEST(QuickShapeSliders, SlidersShowAndSetTheStoredValues)
{
    const CRect box(0, 0, 7200, 7200);
    struct Row { int kind; int handle; QCUnit shown; int stored; };
    const Row rows[] = {
        { 16, 0, QCUnit(30, QCUnit::Percent), 300 },         // a percentage of the maximum
        { 15, 0, QCUnit(40, QCUnit::Percent), 600 },         // the cube shows M - v
        { 5, 0, QCUnit(7, QCUnit::Number), 4 },              // points are v + 3
        { 5, 3, QCUnit(-4500, QCUnit::DocUnits), 4500 },     // the twist in hundredths
        { 2, 0, QCUnit(6, QCUnit::Number), 8 },              // six sides
        { 10, 0, QCUnit(27000, QCUnit::DocUnits), 9000 },    // the donut shows the angle it keeps
        { 0, 0, QCUnit(-50, QCUnit::Percent), 750 },         // scoops
        { 7, 0, QCUnit(3, QCUnit::Number), 4 },              // peaks
    };
    for (const Row& row : rows) {
        auto geometry = MakeGeometry(row.kind, box);
        geometry->SetDisplayValue(row.handle, row.shown);
        EXPECT_EQ(geometry->GetHandle(row.handle).value, row.stored) << row.kind << " handle " << row.handle;
        QCUnit shown;
        geometry->GetDisplayValue(row.handle, shown);
        EXPECT_NEAR(shown.GetValue(row.shown.GetUnit()), row.shown.GetValue(), 1e-6)
            << row.kind << " handle " << row.handle;
    }
    // The spiral's turns: 2.5 turns are 90000 hundredths of a degree.
    auto spiral = MakeGeometry(6, box);
    spiral->SetDisplayValue(0, QCUnit(2.5, QCUnit::Decimal));
    EXPECT_EQ(spiral->GetHandle(0).value, 90000);
    QCUnit minimum, maximum;
    auto star = MakeGeometry(5, box);
    star->GetRange(3, minimum, maximum);
    EXPECT_EQ(minimum.GetValue(), -9000);
    EXPECT_EQ(maximum.GetValue(), 9000);
    auto web = MakeGeometry(25, box);
    web->GetRange(0, minimum, maximum);
    EXPECT_EQ(minimum.GetValue(), 3);
    EXPECT_EQ(maximum.GetValue(), 30);
}
