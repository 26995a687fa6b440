#include "GeometryCheck.h"
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace geomcheck;

namespace {

std::vector<Pt> Flatten(const Q2DCurve &curve, double tolerance)
{
    Q2DArrayPoint pts;
    curve.ExpandAdaptive(pts, tolerance);
    return ToPts(pts);
}

// The curve's flattened box at the tolerance is the box of the points its
// flattening writes.
void ExpectFlattenedBoxOfPoints(const Q2DCurve &curve, double tol)
{
    Q2DArrayPoint pts;
    curve.ExpandAdaptive(pts, tol);
    CRect box(0, 0, 0, 0);
    bool any = false;
    curve.AddFlattenedBBox(tol, box, any);
    ASSERT_TRUE(any);
    ASSERT_EQ(box, pts.GetBBox());
}

struct CubicCase {
    const char *name;
    Pt p0, p1, p2, p3;
};

const CubicCase kCubics[] = {
    { "gentle arch", { 0, 0 }, { 0, 1000 }, { 1000, 1000 }, { 1000, 0 } },
    { "s-bend", { 0, 0 }, { 50000, -40000 }, { -20000, 90000 }, { 30000, 50000 } },
    { "loop", { 0, 0 }, { 300000, 300000 }, { -300000, 300000 }, { 0, 0 } },
    { "cusp", { 0, 0 }, { 72000, 72000 }, { 0, 72000 }, { 72000, 0 } },
    { "straight with uneven speed", { 0, 0 }, { 9000, 0 }, { 9001, 0 }, { 10000, 0 } },
    { "far from the origin", { 2000000000, -2000000000 }, { 2000090000, -2000000000 }, { 2000090000, -1999910000 },
      { 2000000000, -1999910000 } },
    { "tiny", { 5, 5 }, { 6, 9 }, { 9, 9 }, { 10, 5 } },
};

TEST(Q2DFlattening, CubicsStayWithinTheToleranceOfTheExactCurve)
{
    for (const auto &c : kCubics) {
        const Parametric exact = Bezier(c.p0, c.p1, c.p2, c.p3);
        for (double tol : { 1.0, 2.0, 25.0, 2880.0 }) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(tol));
            Q2DCurve curve;
            curve.StartCurve(CPoint(LONG(c.p0.x), LONG(c.p0.y)));
            curve.AddCubic(CPoint(LONG(c.p1.x), LONG(c.p1.y)), CPoint(LONG(c.p2.x), LONG(c.p2.y)),
                           CPoint(LONG(c.p3.x), LONG(c.p3.y)));
            const std::vector<Pt> line = Flatten(curve, tol);
            ASSERT_GE(line.size(), 1u);
            EXPECT_EQ(line.front().x, c.p0.x);
            EXPECT_EQ(line.back().y, c.p3.y);
            EXPECT_LE(exact.MaxPolylineToCurve(line), tol + 1e-6);
            EXPECT_LE(exact.MaxCurveToPolyline(line), tol + 1e-6);
        }
    }
}

struct ArcCase {
    const char *name;
    int rx, ry, start, sweep, cx, cy;
};

const ArcCase kArcs[] = {
    { "small circle", 100, 100, 0, 36000, 0, 0 },
    { "wide ellipse", 100000, 50000, 0, 36000, 5000, -7000 },
    { "tall, start off the axes", 30000, 90000, 4500, 36000, 0, 0 },
    { "arc clockwise", 72000, 36000, 4500, -13500, 100, 100 },
    { "negative radius", -30000, 20000, 30000, 9000, 0, 0 },
    { "both radii negative, long arc", -50000, -80000, 12345, 20000, -1000, 1000 },
    { "huge", 3000000, 2000000, 1000, 35000, 0, 0 },
};

TEST(Q2DFlattening, ArcsAndEllipsesStayWithinTheToleranceOfTheTrueEllipse)
{
    // The curve holds cubics through integer points: it lies within one unit
    // of the ellipse, and its flattening within the tolerance of the curve.
    for (const auto &c : kArcs) {
        const Parametric ellipse = EllipseArc(c.rx, c.ry, c.start, c.sweep, c.cx, c.cy);
        Q2DCurve curve;
        curve.AppendEllipse(c.rx, c.ry, c.start, c.sweep, c.cx, c.cy);
        for (double tol : { 2.0, 10.0, 250.0, 2880.0 }) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(tol));
            const std::vector<Pt> line = Flatten(curve, tol);
            EXPECT_LE(ellipse.MaxPolylineToCurve(line), tol + 1.0);
            EXPECT_LE(ellipse.MaxCurveToPolyline(line), tol + 1.0);
        }
    }
}

TEST(Q2DFlattening, EllipseCurvesKeepWithinOneUnitOfTheEllipse)
{
    std::vector<ArcCase> cases(std::begin(kArcs), std::end(kArcs));
    cases.push_back({ "as large as coordinates go", 1000000000, -700000000, 1, 35999, 100000000, 0 });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Parametric ellipse = EllipseArc(c.rx, c.ry, c.start, c.sweep, c.cx, c.cy);
        Q2DCurve curve;
        curve.AppendEllipse(c.rx, c.ry, c.start, c.sweep, c.cx, c.cy);
        double worst = 0;
        for (INT_PTR i = 0; i + 3 < curve.GetPointCount(); i += 3) {
            auto at = [&](INT_PTR k) { return Pt { double(curve.GetPoint(k).x), double(curve.GetPoint(k).y) }; };
            const Parametric piece = Bezier(at(i), at(i + 1), at(i + 2), at(i + 3));
            for (int k = 0; k <= 64; ++k) worst = std::max(worst, ellipse.DistanceTo(piece.At(k / 64.0)));
        }
        EXPECT_LE(worst, 1.0);
    }
}

TEST(Q2DFlattening, CoarserTolerancesNeverGiveMorePoints)
{
    Q2DCurve curve;
    curve.AppendEllipse(720000, 360000, 0, 36000, 0, 0);
    size_t previous = SIZE_MAX;
    for (double tol : { 1.0, 4.0, 16.0, 100.0, 2880.0, 72000.0 }) {
        const size_t n = Flatten(curve, tol).size();
        EXPECT_LE(n, previous) << tol;
        previous = n;
    }
    // A ten-inch ellipse at a twenty-fifth of an inch needs only a few dozen points.
    EXPECT_LE(Flatten(curve, 2880).size(), 64u);
}

TEST(Q2DFlattening, UnreasonableTolerancesAndCurvesStayBounded)
{
    Q2DCurve huge;
    huge.StartCurve(CPoint(INT32_MIN, INT32_MIN));
    huge.AddCubic(CPoint(INT32_MAX, INT32_MIN), CPoint(INT32_MIN, INT32_MAX), CPoint(INT32_MAX, INT32_MAX));
    for (double tol : { 0.0, -5.0, std::nan(""), 1e-300 }) {
        Q2DArrayPoint pts;
        huge.ExpandAdaptive(pts, tol);
        EXPECT_GT(pts.GetSize(), 2);
        EXPECT_LE(pts.GetSize(), (INT_PTR(1) << 18) + 1);
        EXPECT_EQ(pts[pts.GetSize() - 1], CPoint(INT32_MAX, INT32_MAX));
    }
    Q2DArrayPoint pts;
    huge.ExpandAdaptive(pts, std::numeric_limits<double>::infinity());
    EXPECT_EQ(pts.GetSize(), 2);

    // Types that make no sense are read as straight segments, never past the end.
    Q2DCurve odd;
    odd.StartCurve(CPoint(0, 0));
    odd.AddLine(CPoint(10, 0));
    odd.SetType(1, Q2DPR_LEAVE);
    Q2DArrayPoint flat;
    odd.ExpandAdaptive(flat, 1);
    EXPECT_EQ(flat.GetSize(), 2);
    EXPECT_EQ(odd.GetBBox(), CRect(0, 0, 10, 0));
}

// The box of a flattening worked out without its points is the box of the
// points themselves, added to a box already begun or starting one.
TEST(Q2DFlattening, TheFlattenedBoxIsTheBoxOfThePointsWritten)
{
    std::vector<std::pair<std::string, Q2DCurve>> curves;
    for (const auto &c : kCubics) {
        Q2DCurve curve;
        curve.StartCurve(CPoint(LONG(c.p0.x), LONG(c.p0.y)));
        curve.AddCubic(CPoint(LONG(c.p1.x), LONG(c.p1.y)), CPoint(LONG(c.p2.x), LONG(c.p2.y)),
                       CPoint(LONG(c.p3.x), LONG(c.p3.y)));
        curves.emplace_back(c.name, curve);
    }
    Q2DCurve ellipse, closed, lines, huge, point;
    ellipse.AppendEllipse(720000, 360000, 0, 36000, 5000, -7000);
    closed.StartCurve(CPoint(0, 500));
    closed.AddCubic(CPoint(0, -300), CPoint(900, -300), CPoint(900, 500));
    closed.AddLine(CPoint(450, 900));
    closed.AddClose();
    lines.AddRect(CRect(-40, 7, 3000, 51));
    huge.StartCurve(CPoint(INT32_MIN, INT32_MIN));
    huge.AddCubic(CPoint(INT32_MAX, INT32_MIN), CPoint(INT32_MIN, INT32_MAX), CPoint(INT32_MAX, INT32_MAX));
    point.StartCurve(CPoint(12, -3));
    curves.emplace_back("ellipse", ellipse);
    curves.emplace_back("closed cubic and line", closed);
    curves.emplace_back("rectangle", lines);
    curves.emplace_back("the whole coordinate range", huge);
    curves.emplace_back("one point", point);
    for (const auto &[name, curve] : curves) {
        for (double tol : { 0.0, 1.0, 25.0, 2880.0, std::numeric_limits<double>::infinity() }) {
            SCOPED_TRACE(name + " at " + std::to_string(tol));
            Q2DArrayPoint pts;
            curve.ExpandAdaptive(pts, tol);
            ASSERT_GT(pts.GetSize(), 0);
            CRect box(1, 2, 3, 4);
            bool any = false;
            curve.AddFlattenedBBox(tol, box, any);
            EXPECT_TRUE(any);
            EXPECT_EQ(box, pts.GetBBox());
            // Begun: the union with what it held.
            const CRect begun(-100000, 50, -99000, 60);
            box = begun;
            any = true;
            curve.AddFlattenedBBox(tol, box, any);
            pts.Add(begun.TopLeft());
            pts.Add(begun.BottomRight());
            EXPECT_EQ(box, pts.GetBBox());
        }
    }
    // No point: nothing begun, the box as it was.
    const Q2DCurve empty;
    CRect box(5, 6, 7, 8);
    bool any = false;
    empty.AddFlattenedBBox(1, box, any);
    EXPECT_FALSE(any);
    EXPECT_EQ(box, CRect(5, 6, 7, 8));
}

// Cubics whose control points lie within the box of the points on the curve
// on one side, both or neither, at its edge or just past it, near the
// origin and at the ends of the range: the box worked out without every
// point of a side is still the box of the points the flattening writes.
TEST(Q2DFlattening, TheFlattenedBoxSkipsNoSideThatWidensIt)
{
    std::mt19937 random(20261217);
    const LONG bases[] = { 0, -7000, 2000000000, -2147000000 };
    for (const LONG base : bases) {
        for (int i = 0; i < 400; ++i) {
            const LONG span = LONG(1 + random() % 90000);
            auto at = [&](LONG low, LONG high) { return LONG(low + LONG(random() % uint32_t(high - low + 1))); };
            // On-curve points spanning the span; controls inside it, on its
            // edge or up to a tenth past it, per side.
            const LONG left = base, right = base + span, top = base, bottom = base + span;
            auto control = [&](LONG low, LONG high) {
                switch (random() % 4) {
                case 0: return at(low, high);
                case 1: return random() % 2 ? low : high;
                case 2: return at(low - span / 10 - 1, low);
                default: return at(high, high + span / 10 + 1);
                }
            };
            Q2DCurve curve;
            curve.StartCurve(CPoint(left, at(top, bottom)));
            curve.AddCubic(CPoint(control(left, right), control(top, bottom)),
                           CPoint(control(left, right), control(top, bottom)), CPoint(right, at(top, bottom)));
            curve.AddLine(CPoint(at(left, right), top));
            curve.AddCubic(CPoint(control(left, right), control(top, bottom)),
                           CPoint(control(left, right), control(top, bottom)), CPoint(at(left, right), bottom));
            if (random() % 2) curve.AddClose();
            for (double tol : { 0.0, 1.0, 25.0 }) {
                SCOPED_TRACE("base " + std::to_string(base) + ", curve " + std::to_string(i) + " at " +
                             std::to_string(tol));
                ASSERT_NO_FATAL_FAILURE(ExpectFlattenedBoxOfPoints(curve, tol));
            }
        }
    }
}

// Cubics that turn within their span, alone on their curve so that their
// inner points make the box: turns at a flattening point or between two,
// points whose values fall on halves, a flat turn (the slope nothing without
// changing sign), an S with two turns, a turn at an end, control points all
// over a large span and nearly in line. The box is always the box of the
// points the flattening writes, however few of them it works out.
TEST(Q2DFlattening, TheFlattenedBoxOfTurningCubicsIsThatOfEveryPoint)
{
    struct Case {
        const char *name;
        POINT p0, p1, p2, p3;
    };
    const Case table[] = {
        { "arch, its top on a half", { 0, 0 }, { 100, 2 }, { 200, 2 }, { 300, 0 } },
        { "arch, its top between points", { 0, 0 }, { 1000, 7001 }, { 2000, 7001 }, { 3001, 0 } },
        { "lopsided arch", { 0, 0 }, { 10, -90000 }, { 7000, -3 }, { 7001, 5 } },
        { "flat turn", { 0, -1000 }, { 300, 1000 }, { 600, -1000 }, { 900, 1000 } },
        { "S with two turns", { 0, 0 }, { 500, 40000 }, { 1000, -40000 }, { 1500, 0 } },
        { "turn at the start", { 0, 0 }, { 0, 0 }, { 5000, 9000 }, { 100, 2 } },
        { "loop", { 0, 0 }, { 30000, 30000 }, { -30000, 30000 }, { 1, 1 } },
        { "nearly a line", { 0, 0 }, { 100000, 1 }, { -50000, 2 }, { 60000, 3 } },
        { "far from the origin", { 2000000000, -2000000000 }, { 2000009000, -2000030000 },
          { 2000018000, -2000030000 }, { 2000027000, -2000000001 } },
        { "blob", { 0, 405 }, { 0, 0 }, { 810, 0 }, { 810, 405 } },
    };
    std::vector<std::pair<std::string, Q2DCurve>> curves;
    for (const Case &c : table) {
        Q2DCurve curve;
        curve.StartCurve(c.p0);
        curve.AddCubic(c.p1, c.p2, c.p3);
        curves.emplace_back(c.name, curve);
        // Each turned a quarter, so that the same shapes make the x sides.
        Q2DCurve turned;
        turned.StartCurve(CPoint(c.p0.y, c.p0.x));
        turned.AddCubic(CPoint(c.p1.y, c.p1.x), CPoint(c.p2.y, c.p2.x), CPoint(c.p3.y, c.p3.x));
        curves.emplace_back(std::string(c.name) + ", turned", turned);
    }
    // Control points anywhere in a span ten times that of the ends, and
    // arches whose tops land on halves at every count of steps.
    std::mt19937 random(20261218);
    for (int i = 0; i < 300; ++i) {
        const LONG span = LONG(1 + random() % 50000);
        auto at = [&](LONG reach) { return LONG(LONG(random() % uint32_t(2 * reach + 1)) - reach); };
        Q2DCurve curve;
        curve.StartCurve(CPoint(at(span), at(span)));
        curve.AddCubic(CPoint(at(10 * span), at(10 * span)), CPoint(at(10 * span), at(10 * span)),
                       CPoint(at(span), at(span)));
        curves.emplace_back("random " + std::to_string(i), curve);
        const LONG height = LONG(2 * (1 + random() % 4000));
        Q2DCurve arch;
        arch.StartCurve(CPoint(0, 0));
        arch.AddCubic(CPoint(span / 3, height), CPoint(2 * span / 3, height), CPoint(span, 0));
        curves.emplace_back("arch " + std::to_string(i), arch);
    }
    for (const auto &[name, curve] : curves) {
        for (double tol : { 0.0, 0.5, 1.0, 3.0, 25.0 }) {
            SCOPED_TRACE(name + " at " + std::to_string(tol));
            ASSERT_NO_FATAL_FAILURE(ExpectFlattenedBoxOfPoints(curve, tol));
        }
    }
}

TEST(Q2DFlattening, LongCurvesFlattenAsTheirPiecesDo)
{
    // Hundreds of cubics of varied sizes, mixed with lines.
    Q2DCurve whole;
    Q2DArrayPoint pieces;
    CPoint at(0, 0);
    whole.StartCurve(at);
    pieces.Add(at);
    for (int i = 0; i < 700; ++i) {
        const int w = 100 + (i * 7919) % 50000, h = (i % 3 - 1) * (i * 104729 % 30000);
        const CPoint c1(at.x + w / 3, at.y + h), c2(at.x + 2 * w / 3, at.y - h), end(at.x + w, at.y);
        Q2DCurve piece;
        piece.StartCurve(at);
        if (i % 5 == 4) {
            whole.AddLine(end);
            piece.AddLine(end);
        } else {
            whole.AddCubic(c1, c2, end);
            piece.AddCubic(c1, c2, end);
        }
        Q2DArrayPoint flat;
        piece.ExpandAdaptive(flat, 3);
        pieces.Append(flat.GetData() + 1, flat.GetSize() - 1);
        at = end;
    }
    Q2DArrayPoint flat;
    whole.ExpandAdaptive(flat, 3);
    ASSERT_EQ(flat.GetSize(), pieces.GetSize());
    for (INT_PTR i = 0; i < flat.GetSize(); ++i) ASSERT_EQ(flat[i], pieces[i]) << i;
}

TEST(Q2DFlattening, ClosedCurvesEndOnTheirFirstPointAndRepeatsAreDropped)
{
    Q2DCurve curve;
    curve.StartCurve(CPoint(0, 0));
    curve.AddLine(CPoint(0, 0));
    curve.AddLine(CPoint(100, 0));
    curve.AddLine(CPoint(100, 100));
    curve.SetIsClosed(TRUE);  // flagged without the closing line
    Q2DArrayPoint pts;
    curve.ExpandAdaptive(pts, 1);
    ASSERT_EQ(pts.GetSize(), 4);
    EXPECT_EQ(pts[3], CPoint(0, 0));
}

}  // namespace

namespace {

// The points of the rings of polys.
std::vector<CPoint> Points(const Q2DPolyPolygon &polys)
{
    const Q2DArrayPoint &pts = const_cast<Q2DPolyPolygon &>(polys).GetPoints();
    return std::vector<CPoint>(pts.GetData(), pts.GetData() + pts.GetSize());
}

} // namespace

TEST(Q2DFlattening, DeviceFlatteningLeavesWhatIsOffTheClipAsChords)
{
    // A circle around (0, 0); the clip holds only its right part.
    Q2DPolyCurve circle;
    auto *curve = new Q2DCurve;
    curve->AppendEllipse(10000, 10000, 0, 36000, 0, 0);
    circle.Add(curve);
    Q2DPolyPolygon full, clipped, tiny;
    circle.ExpandAdaptive(full, 2.0);
    const CRect clip(9000, -20000, 20000, 20000);
    circle.ExpandToDevice(clipped, 2.0, 0.0, &clip);
    // Every point of the full flattening inside the clip is there, in order;
    // the off-clip quarters have only their ends.
    std::vector<CPoint> inside, clippedInside;
    for (const CPoint &p : Points(full))
        if (clip.PtInRect(p)) inside.push_back(p);
    for (const CPoint &p : Points(clipped))
        if (clip.PtInRect(p)) clippedInside.push_back(p);
    EXPECT_EQ(clippedInside, inside);
    EXPECT_LT(Points(clipped).size(), Points(full).size() / 2 + 4);
    // Without a clip, as adaptive flattening.
    Q2DPolyPolygon unclipped;
    circle.ExpandToDevice(unclipped, 2.0, 0.0, nullptr);
    EXPECT_EQ(Points(unclipped), Points(full));
    // Cubics smaller than the least size are chords: the circle's eight
    // cubics give their ends only.
    circle.ExpandToDevice(tiny, 2.0, 30000.0, nullptr);
    EXPECT_EQ(Points(tiny).size(), 9u);
}

TEST(Q2DFlattening, ApproximateFlatteningMapsScalesAndLimitsEachCubic)
{
    Q2DPolyCurve circle;
    auto *curve = new Q2DCurve;
    curve->AppendEllipse(10000, 10000, 0, 36000, 0, 0);
    circle.Add(curve);
    // Mapped and scaled: the same as flattening the mapped curve.
    const Q2DLtTranslate move(500, -300);
    const Q2DDblSize twice(2, 2);
    Q2DPolyPolygon mapped, expected;
    circle.ExpandApp(mapped, &move, 4, 0, 16, &twice);
    Q2DCurve copy(*curve);
    copy.Transform(move);
    copy.Transform(Q2DLtScale(2, 2));
    copy.ExpandAdaptive(expected, 4);
    EXPECT_EQ(Points(mapped), Points(expected));
    // At most 2^2 chords a cubic: eight cubics give 32 chords and the start.
    Q2DPolyPolygon capped;
    circle.ExpandApp(capped, nullptr, 1, 0, 2, nullptr);
    EXPECT_EQ(Points(capped).size(), 33u);
}
