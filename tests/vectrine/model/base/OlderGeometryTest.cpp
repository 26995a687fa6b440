// The older base library's geometry: special transforms and their
// composition, the three-point map, point lists, flattening, curves and the
// envelope record of older documents.
#include "ArrayTestSupport.h"

#include "model/base/Angles.h"
#include "model/base/Curve.h"
#include "model/base/CurveFlatten.h"
#include "model/base/KAssertException.h"
#include "model/base/LtGeneral.h"
#include "model/base/LtBasic.h"
#include "model/base/PolyPoint.h"
#include "model/base/ThreePointMap.h"
#include "model/bitmaps/LockedBitmap.h"
#include "model/draw/Region.h"
#include "model/objects/OldEnvelope.h"

#include <afxwin.h>

#include <Q2DLtGeneral.h>

#include <stdexcept>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

namespace {

// The two pointers span GetSize() elements, so an empty array gives an empty vector. A vector can
// be compared whole in one EXPECT_EQ, which is why the tests go through this copy.
std::vector<CPoint> PointsOf(const CArrayPoint& array)
{
    return std::vector<CPoint>(array.GetData(), array.GetData() + array.GetSize());
}

// Runs f and answers the place of the CKAssertException it raised; line 0 for none.
std::pair<std::string, int> AssertionOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (CException* e) {
        // MFC throws its exceptions as pointers, so the type is found by dynamic_cast on the
        // caught pointer.
        if (auto* assertion = dynamic_cast<CKAssertException*>(e))
            return { assertion->m_lpszSourceName, assertion->m_nLine };
        // An exception of another type is deleted here and reported with line -1, which keeps it
        // apart from the 0 that means nothing was raised.
        e->Delete();
        return { "another exception", -1 };
    }
    return { "", 0 };
}

bool SameCoefficients(const CLtBase& a, const CLtBase& b, double tolerance = 1e-6)
{
    const double av[] = { a.GetXX(), a.GetXY(), a.GetXOffset(), a.GetYX(), a.GetYY(), a.GetYOffset() };
    const double bv[] = { b.GetXX(), b.GetXY(), b.GetXOffset(), b.GetYX(), b.GetYY(), b.GetYOffset() };
    // The tolerance is absolute for coefficients up to 1 and relative to a's value above that: an
    // offset of 200 at 1e-6 may differ by 2e-4. A tolerance of 0 asks for equal values.
    for (int i = 0; i < 6; ++i)
        if (std::abs(av[i] - bv[i]) > tolerance * std::max(1.0, std::abs(av[i])))
            return false;
    return true;
}

} // namespace

TEST(SpecialTransformTest, CoefficientsInversesAndArchiveSizes)
{
    // The table below holds references to these five objects, so they are declared before it and
    // must outlive it.
    const CLtScale scale(2, 0.5f);
    const CLtTranslate move(10.25, -3);
    const CLtRotate turn(9000);
    const CLtShearX shearX(0.5f);
    const CLtShearY shearY(-0.25f);
    const struct {
        const char* what;
        const CLtBase& transform;
        double coefficients[6];
        size_t archiveBytes;
    } cases[] = {
        { "scale", scale, { 2, 0, 0, 0, 0.5, 0 }, 8 },
        { "translation", move, { 1, 0, 10.25, 0, 1, -3 }, 16 },
        { "quarter turn", turn, { 0, 1, 0, -1, 0, 0 }, 2 },
        { "horizontal shear", shearX, { 1, 0.5, 0, 0, 1, 0 }, 4 },
        { "vertical shear", shearY, { 1, 0, 0, -0.25, 1, 0 }, 4 },
    };
    for (const auto& c : cases) {
        const CLtBase& t = c.transform;
        // The order is that of the two equations x' = XX x + XY y + XOffset and y' = YX x + YY y +
        // YOffset. The quarter turn { 0, 1, 0, -1, 0, 0 } therefore takes (100, 0) to (0, -100).
        const double got[] = { t.GetXX(), t.GetXY(), t.GetXOffset(), t.GetYX(), t.GetYY(), t.GetYOffset() };
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(got[i], c.coefficients[i], 1e-6) << c.what << " coefficient " << i;
        EXPECT_FALSE(t.IsIdentity()) << c.what;
        // The inverse undoes the transform.
        CLtGeneral inverse;
        t.GetInverse(inverse);
        // The transform followed by its inverse must come out as the default CLtGeneral, the
        // identity. The tolerance is wider than the default one because rounding in the inverse
        // and in the product adds up.
        CLtGeneral both(t);
        both.Append(inverse);
        EXPECT_TRUE(SameCoefficients(both, CLtGeneral(), 1e-4)) << c.what;
        // Each archive holds only what the transform keeps.
        EXPECT_EQ(StoreArchive(const_cast<CLtBase&>(t)).size(), c.archiveBytes) << c.what;
    }

    CLtScale scaleBack;
    LoadArchive(StoreArchive(const_cast<CLtScale&>(scale)), scaleBack);
    EXPECT_EQ(scaleBack.GetScaleY(), 0.5f);
    CLtRotate turnBack;
    LoadArchive(StoreArchive(const_cast<CLtRotate&>(turn)), turnBack);
    EXPECT_EQ(turnBack.GetAngle(), 9000);
}

TEST(SpecialTransformTest, ThePartsEdgeCases)
{
    EXPECT_EQ(CLtRotate(9000).TransformPoint(100, 0), CPoint(0, -100));
    CLtGeneral inverse;
    // Turning back by 9000 is the same as turning on by 36000 - 9000 = 27000. For the angle 0 that
    // sum would give 36000, which is outside the valid range, so the inverse of no turn is tested
    // by itself.
    CLtRotate(9000).GetInverse(inverse);
    EXPECT_TRUE(SameCoefficients(inverse, CLtGeneral(CLtRotate(27000))));
    CLtRotate(0).GetInverse(inverse);
    EXPECT_TRUE(inverse.IsIdentity());
    EXPECT_TRUE(CLtRotate(0).IsIdentity());

    // Angles count hundredths of a degree and the sine is scaled to 32767. At 4500 this is 32767 *
    // 0.70711 = 23169.8, rounded to 23170, and the values past 18000 are negative.
    const struct {
        int angle;
        int sine;
    } sines[] = { { 9000, 32767 }, { 27000, -32767 }, { 18000, 0 }, { 4500, 23170 }, { 13500, 23170 }, { 31500, -23170 } };
    for (const auto& s : sines)
        EXPECT_EQ(SinFixed(s.angle), s.sine) << s.angle;

    POINT points[] = { { 3, -3 }, { -7, 8 } };
    CLtTranslate(0.4, -0.4).TransformPoints(points, points, 2);
    EXPECT_EQ(CPoint(points[0]), CPoint(3, -3));
    // Source and destination are the same array, so these points carry over from the call before.
    // The expected values fit an offset rounded to whole units first: 0.4 becomes 0 and 0.5
    // becomes 1, so (-7, 8) goes to (-6, 7). Rounding the sums -6.5 and 7.5 away from zero would
    // leave (-7, 8).
    CLtTranslate(0.5, -0.5).TransformPoints(points, points, 2);
    EXPECT_EQ(CPoint(points[1]), CPoint(-6, 7));

    POINT scaled[] = { { 3, -3 }, { 5, 5 } };
    // Here the products are rounded, halves away from zero: 1.5 gives 2 and -1.5 gives -2.
    CLtScale(0.5f, 0.5f).TransformPoints(scaled, scaled, 2);
    EXPECT_EQ(CPoint(scaled[0]), CPoint(2, -2));
    // A scale of zero may be applied, and it puts every point on the origin; only asking for its
    // inverse raises the assertion. The source name and line carried by the exception are part of
    // the expected result.
    CLtScale(0, 0).TransformPoints(scaled, scaled, 2);
    EXPECT_EQ(CPoint(scaled[1]), CPoint(0, 0));
    EXPECT_EQ(AssertionOf([] { CLtGeneral i; CLtScale(0, 0).GetInverse(i); }), std::make_pair(std::string(".\\Ltscale.cpp"), 77));

    // A rotation outside its range fails its own check.
    CLtRotate bad;
    // The angle is stored as two bytes, low byte first: 0x8CA0 is 36000, too large for a signed
    // 16-bit value. Loading accepts it without a check, and AssertValid is what refuses it.
    LoadArchive(std::vector<BYTE> { 0xA0, 0x8C }, bad);  // 36000
    EXPECT_EQ(AssertionOf([&] { bad.AssertValid(); }), std::make_pair(std::string(".\\Ltrotate.cpp"), 78));
}

TEST(SpecialTransformTest, CompositionMatchesAppendingTheGeneralForm)
{
    // The six coefficients are all different and none is zero, so a swapped term or a composition
    // in the wrong order changes the result.
    const CLtGeneral start(1.5f, 0.25f, 7, -0.5f, 2, -11);
    const struct {
        const char* what;
        std::function<void(CLtGeneral&)> compose;
        CLtGeneral as;
    } cases[] = {
        { "translate", [](CLtGeneral& t) { t.Translate(CLtTranslate(10, -20)); }, CLtGeneral(CLtTranslate(10, -20)) },
        { "scale", [](CLtGeneral& t) { t.Scale(CLtScale(2, -3)); }, CLtGeneral(CLtScale(2, -3)) },
        { "shear x", [](CLtGeneral& t) { t.ShearX(CLtShearX(0.75f)); }, CLtGeneral(CLtShearX(0.75f)) },
        { "shear y", [](CLtGeneral& t) { t.ShearY(CLtShearY(-1.5f)); }, CLtGeneral(CLtShearY(-1.5f)) },
        { "rotate", [](CLtGeneral& t) { t.Rotate(CLtRotate(3333)); }, CLtGeneral(CLtRotate(3333)) },
    };
    for (const auto& c : cases) {
        CLtGeneral composed(start);
        c.compose(composed);
        CLtGeneral appended(start);
        // Appending the general form is the reference; the specialised method must reach the same
        // six numbers by its own shorter way.
        appended.Append(c.as);
        EXPECT_TRUE(SameCoefficients(composed, appended)) << c.what;
    }
    // An identity argument leaves the transform alone; a translation by nothing too.
    CLtGeneral same(start);
    same.Scale(CLtScale());
    same.Rotate(CLtRotate());
    same.Translate(CLtTranslate());
    // With tolerance 0 the identity arguments may not disturb even the last bit of a coefficient.
    EXPECT_TRUE(SameCoefficients(same, start, 0));

    // Sizes, lengths and the geometry library's form.
    const CLtScale twice(2, 2);
    EXPECT_EQ(twice.TransformSize(10, -4), CSize(20, -8));
    EXPECT_EQ(twice.TransformLength(7), 14);
    EXPECT_EQ(CLtRotate(4500).TransformLength(100), 100);
    // M13 is the x offset and M21 is YX, so these two checks would notice a matrix handed over
    // transposed.
    const Q2DLtGeneral geometry = start.ToGeometry();
    EXPECT_EQ(geometry.GetM13(), 7);
    EXPECT_EQ(geometry.GetM21(), -0.5);
}

TEST(ThreePointMapTest, FromRectMapInvertAndRounding)
{
    CThreePointMap map;
    // The three target points are where the top left, top right and bottom left corners go. Here
    // the width of 10 stretches to 20 and the height stays 10, so x doubles and (5, 5) maps to
    // (10, 5).
    EXPECT_TRUE(CThreePointMap::FromRect(map, 0, 0, 10, 10, 0, 0, 20, 0, 0, 10));
    POINT p { 5, 5 };
    map.MapPoint(p);
    EXPECT_EQ(CPoint(p), CPoint(10, 5));
    const CThreePointMap before = map;
    // A rectangle without width has no such map. The call answers false and leaves the target
    // untouched, which the inversion further down relies on.
    EXPECT_FALSE(CThreePointMap::FromRect(map, 0, 0, 0, 10, 1, 2, 3, 4, 5, 6));
    EXPECT_EQ(map.XX, before.XX);

    // Halves go to even.
    CThreePointMap half;
    // For (1, 0) both sums are 2.5 and go to 2; for (2, 1) both are 3.5 and go to 4. CLtScale
    // differs from this, as it takes halves away from zero.
    half.Set(1, 0, 1.5f, 0, 1, 2.5f);
    POINT q { 1, 0 };
    half.MapPoint(q);
    EXPECT_EQ(CPoint(q), CPoint(2, 2));
    POINT r { 2, 1 };
    half.MapPoint(r);
    EXPECT_EQ(CPoint(r), CPoint(4, 4));

    CThreePointMap inverse;
    EXPECT_TRUE(CThreePointMap::Invert(inverse, map));
    POINT back { 10, 5 };
    inverse.MapPoint(back);
    EXPECT_EQ(CPoint(back), CPoint(5, 5));
    CThreePointMap flat;
    // The determinant is 1 * 1 - 1 * 1 = 0: the map squeezes the plane onto a line and cannot be
    // undone.
    flat.Set(1, 1, 0, 1, 1, 0);
    EXPECT_FALSE(CThreePointMap::Invert(inverse, flat));

    RECT box;
    CThreePointMap turn;
    // This map is x' = -y and y' = x. The corners of the 10 by 20 rectangle then span x from -20
    // to 0 and y from 0 to 10, and MapRect has to put the edges back in ascending order.
    turn.Set(0, -1, 0, 1, 0, 0);
    turn.MapRect(box, CRect(0, 0, 10, 20));
    EXPECT_EQ(CRect(box), CRect(-20, 0, 0, 10));
    double m[3][3];
    // XY, the second argument of Set, lands in row 1, column 0: the matrix is laid out for row
    // vectors, transposed against the order of Set.
    turn.ToMatrix(m);
    EXPECT_EQ(m[1][0], -1);
    EXPECT_EQ(m[2][2], 1);
}

TEST(PointListTest, BoundsClosingRepeatsAndPolygonRecords)
{
    CArrayPoint one;
    one.Add(CPoint(5, 7));
    // The right and bottom edges lie one past the largest coordinate, so a single point has a box
    // of 1 by 1, while a list without points gives the empty rectangle.
    EXPECT_EQ(one.GetBoundingRect(), CRect(5, 7, 6, 8));
    EXPECT_EQ(CArrayPoint().GetBoundingRect(), CRect(0, 0, 0, 0));
    one.Add(CPoint(9, 1));
    one.CloseFrom(0);
    // The second call finds the last point equal to the first and adds nothing.
    one.CloseFrom(0);
    EXPECT_EQ(PointsOf(one), (std::vector<CPoint> { { 5, 7 }, { 9, 1 }, { 5, 7 } }));
    // The closing point equals the first one but does not follow it directly, so it is no repeat.
    // The two (0, 0) in a row further down are one.
    EXPECT_FALSE(HasRepeatedPoint(one.GetData(), one.GetSize()));

    CArrayPolyPoint polygons;
    EXPECT_FALSE(polygons.IsClosed());
    polygons.AddPolygon(one);
    CArrayPoint open;
    open.Add(CPoint(0, 0));
    open.Add(CPoint(0, 0));
    open.Add(CPoint(3, 3));
    // The answer is taken before the open outline is added, because one open polygon is enough to
    // make the whole set not closed.
    EXPECT_TRUE(polygons.IsClosed());
    polygons.AddPolygon(open);
    EXPECT_FALSE(polygons.IsClosed());
    EXPECT_TRUE(HasRepeatedPoint(polygons));
    // An empty polygon still gets its entry in the counts, with 0 points, so polygon indexes stay
    // in step with the order of adding.
    polygons.AddPolygon(CArrayPoint());
    EXPECT_EQ(polygons.m_counts.GetSize(), 3);
    EXPECT_EQ(polygons.m_counts[2], 0);

    CPolyPointList list;
    list.Add(new CArrayPolyPoint(polygons), 7);
    // Growing the list adds entries without polygons. Their flag reads 0, and the bounding box and
    // the transform below must pass over them.
    list.SetSize(3);
    // The flag was given as 7 and reads back as 1: it is kept as a yes or no.
    EXPECT_EQ(list.GetFlag(0), 1);
    EXPECT_EQ(list.GetFlag(2), 0);
    EXPECT_EQ(list.GetBoundingRect(), CRect(0, 0, 10, 8));
    CPolyPointList moved;
    CLtTranslate(100, 0).TransformArray(moved, list);
    EXPECT_EQ(moved.GetSize(), 3);
    EXPECT_EQ(moved.GetFlag(0), 1);
    EXPECT_EQ(moved.GetBoundingRect(), CRect(100, 0, 110, 8));
    list.RemoveAt(0, 2);
    EXPECT_EQ(list.GetSize(), 1);
}

TEST(PointListTest, PolygonOutputThinsLongOutlinesAndRefusesTooManyPolygons)
{
    HDC hdc = ::CreateCompatibleDC(nullptr);
    BITMAPINFO bmi {};
    // The negative height makes the bitmap top-down, so the pixel at (x, y) is bits[y * 64 + x].
    bmi.bmiHeader = { sizeof(BITMAPINFOHEADER), 64, -64, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(hdc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(hdc, bitmap);
    ::SelectObject(hdc, ::GetStockObject(BLACK_BRUSH));
    CDC dc;
    dc.Attach(hdc);
    // White in all three colour bytes. The checks below mask out the fourth byte, which carries no
    // colour in this format.
    std::fill_n(static_cast<uint32_t*>(bits), 64 * 64, 0xFFFFFFu);

    // No polygon draws nothing.
    DrawPolyPolygon(&dc, CArrayPoint(), CArrayLong());

    // A square outline of 20,000 points goes through the thinning path and is still filled.
    CArrayPoint square;
    // Each side puts 5000 points on 48 units, so about 104 points in a row share one position.
    // That gives the thinning plenty to drop without changing the shape.
    for (int i = 0; i < 5000; ++i)
        square.Add(CPoint(8 + i * 48 / 5000, 8));
    for (int i = 0; i < 5000; ++i)
        square.Add(CPoint(56, 8 + i * 48 / 5000));
    for (int i = 0; i < 5000; ++i)
        square.Add(CPoint(56 - i * 48 / 5000, 56));
    for (int i = 0; i < 5000; ++i)
        square.Add(CPoint(8, 56 - i * 48 / 5000));
    DrawPolygon(&dc, square);
    // The pixel (32, 32) lies in the middle of the square and must be black; (2, 2) lies outside
    // it and must stay white.
    EXPECT_EQ(static_cast<uint32_t*>(bits)[32 * 64 + 32] & 0xFFFFFF, 0u);
    EXPECT_EQ(static_cast<uint32_t*>(bits)[2 * 64 + 2] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(square.GetSize(), 20000);  // the caller's points stay as they were

    CArrayPoint many;
    CArrayLong counts;
    // 4096 outlines of 4 points make 16,384 points, fewer than the square had, and still the call
    // raises the assertion.
    for (int i = 0; i < 4096; ++i) {
        for (int k = 0; k < 4; ++k)
            many.Add(CPoint(k, i));
        counts.Add(4);
    }
    EXPECT_EQ(AssertionOf([&] { DrawPolyPolygon(&dc, many, counts); }), std::make_pair(std::string(".\\Arrypont.cpp"), 85));

    // The handle must leave the CDC before DeleteDC, or the CDC's destructor would delete it a
    // second time.
    dc.Detach();
    ::SelectObject(hdc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(hdc);
}

TEST(FlatteningTest, DepthBeziersArcsAndLines)
{
    CArrayPoint output;
    output.Add(CPoint(0, 0));
    // The curve starts at the last point of output. When all four points coincide the legs have no
    // length, and the depth is at its least value, 4.
    EXPECT_EQ(ChooseBezierDepth(output, CPoint(0, 0), CPoint(0, 0), CPoint(0, 0), 1000), 4);
    // d = MulDiv(legs, numerator, 16000): 1 gives 5, 3 gives 6, 32 and more 10.
    const struct {
        int legLength;
        int depth;
    } depths[] = { { 16, 5 }, { 48, 6 }, { 512, 10 }, { 1 << 20, 10 } };
    // The three control points coincide, so only the leg from (0, 0) has any length and legs is
    // legLength. For 48 this is 48 * 1000 / 16000 = 3, which gives depth 6.
    for (const auto& d : depths)
        EXPECT_EQ(ChooseBezierDepth(output, CPoint(d.legLength, 0), CPoint(d.legLength, 0), CPoint(d.legLength, 0), 1000), d.depth)
            << d.legLength;

    CArrayPoint bezier;
    bezier.Add(CPoint(0, 0));
    // A depth of d means 2^d steps. Depth 0 is a single step, so only the end point is added,
    // wherever the control points are.
    AppendBezier(bezier, CPoint(50, 50), CPoint(60, 60), CPoint(100, 100), 0);
    EXPECT_EQ(PointsOf(bezier), (std::vector<CPoint> { { 0, 0 }, { 100, 100 } }));
    bezier.SetSize(1);
    AppendBezier(bezier, CPoint(0, 0), CPoint(100, 100), CPoint(100, 100), 2);
    EXPECT_LE(bezier.GetSize(), 5);
    EXPECT_EQ(bezier[bezier.GetSize() - 1], CPoint(100, 100));
    bezier.SetSize(1);
    // Depth 6 makes 64 steps, 65 points with the start. Point 32 is the middle of the curve: x =
    // (3 * 1000 + 1000) / 8 = 500 and y = (3 * 1000 + 3 * 1000) / 8 = 750.
    AppendBezier(bezier, CPoint(0, 1000), CPoint(1000, 1000), CPoint(1000, 0), 6);
    EXPECT_EQ(bezier.GetSize(), 65);
    EXPECT_EQ(bezier[32], CPoint(500, 750));

    CArrayPoint circle;
    // A full turn is divided into steps of 200, two degrees each, which gives 180 points. The
    // second radius of -1 takes the value of the first. At two degrees x is 100 * 0.0349 = 3.49,
    // rounded to 3.
    AppendArc(circle, 100, -1, 0, 36000, -1, 0, 0);
    ASSERT_EQ(circle.GetSize(), 180);
    EXPECT_EQ(circle[0], CPoint(0, -100));
    EXPECT_EQ(circle[1], CPoint(3, -100));
    EXPECT_EQ(circle[2], CPoint(7, -100));
    // The end of a full turn falls on its start, and that point may not be written twice.
    EXPECT_EQ(std::count(circle.GetData(), circle.GetData() + 180, CPoint(0, -100)), 1);
    CArrayPoint quarter;
    AppendArc(quarter, 100, 100, 0, 9000, -1, 0, 0);
    EXPECT_EQ(quarter.GetSize(), 45);
    // An arc shorter than a full turn does end on its end angle. The angle 0 is at the top and
    // 9000 at the right, so with y growing downwards the arc runs clockwise.
    EXPECT_EQ(quarter[44], CPoint(100, 0));

    CArrayPoint line;
    line.Add(CPoint(0, 0));
    AppendLine(line, 10, 0, 0);
    EXPECT_EQ(line.GetSize(), 2);
    line.SetSize(1);
    // The number of pieces is length * density / 1000, here 10, which makes 11 points with the
    // start. Density 0 above adds the end point alone.
    AppendLine(line, 10, 0, 1000);
    EXPECT_EQ(line.GetSize(), 11);
    EXPECT_EQ(line[10], CPoint(10, 0));
    // A line across the coordinate range is divided a bounded number of times and still ends in place.
    line.SetSize(1);
    AppendLine(line, INT32_MAX, 0, 1000);
    // The density asks for about two thousand million pieces; the limit is 65536, and the start
    // point makes one more.
    EXPECT_EQ(line.GetSize(), 65537);
    EXPECT_EQ(line[65536], CPoint(INT32_MAX, 0));

    CArrayPolyPoint rects;
    AppendRectPolygon(rects, CRect(1, 2, 3, 4));
    EXPECT_TRUE(rects.IsClosed());
    EXPECT_EQ(rects.m_counts[0], 5);
}

TEST(FlatteningTest, BeziersFarApartMatchAWideReference)
{
    // Control points 10^9 apart at depth 4: 32-bit differences would overflow.
    const POINT p[4] = { { -1000000000, -1000000000 }, { 1000000000, -1000000000 }, { 1000000000, 1000000000 }, { -1000000000, 1000000000 } };
    CArrayPoint got;
    got.Add(p[0]);
    AppendBezier(got, p[1], p[2], p[3], 4);
    std::vector<CPoint> expected { p[0] };
    const __int128 n = 16;
    for (__int128 u = 1; u < n; ++u) {
        const auto at = [&](auto pick) {
            const __int128 p0 = pick(p[0]), p1 = pick(p[1]), p2 = pick(p[2]), p3 = pick(p[3]);
            // This is the cubic in powers of t = u / 16, multiplied through by 16^3 = 4096 so that
            // it stays in whole numbers. The shift by 12 divides that out again and rounds towards
            // minus infinity, also for negative values.
            const __int128 v = (3 * (p1 - p0) * n * n + (3 * (p0 - 2 * p1 + p2) * n + (p3 - 3 * p2 + 3 * p1 - p0) * u) * u) * u;
            return static_cast<int>(p0 + (v >> 12));
        };
        const CPoint q(at([](const POINT& a) { return a.x; }), at([](const POINT& a) { return a.y; }));
        // Equal neighbours are left out, as AppendBezier leaves them out; otherwise the two lists
        // could differ in length.
        if (q != expected.back())
            expected.push_back(q);
    }
    // The end point is taken as given and not computed, which is why the loop stops at u = 15.
    if (expected.back() != CPoint(p[3]))
        expected.push_back(p[3]);
    EXPECT_EQ(PointsOf(got), expected);
}

TEST(FlatteningTest, SimplifyingKeepsCornersAndDropsRunsOnALine)
{
    // A point goes only when it lies nearer to the line than the tolerance: (5, 1) is exactly 1
    // away and stays. (15, 0) is on the line but beyond its end, so dropping it would shorten the
    // outline. A negative tolerance removes repeats only, and 0 changes nothing.
    const struct {
        const char* what;
        std::vector<CPoint> in;
        int tolerance;
        std::vector<CPoint> out;
    } cases[] = {
        { "on the line", { { 0, 0 }, { 5, 0 }, { 10, 0 } }, 1, { { 0, 0 }, { 10, 0 } } },
        { "off the line", { { 0, 0 }, { 5, 1 }, { 10, 0 } }, 1, { { 0, 0 }, { 5, 1 }, { 10, 0 } } },
        { "past the end", { { 0, 0 }, { 15, 0 }, { 10, 0 } }, 1, { { 0, 0 }, { 15, 0 }, { 10, 0 } } },
        { "repeats only", { { 1, 1 }, { 1, 1 }, { 2, 2 } }, -1, { { 1, 1 }, { 2, 2 } } },
        { "tolerance 0 keeps all", { { 0, 0 }, { 5, 0 }, { 10, 0 } }, 0, { { 0, 0 }, { 5, 0 }, { 10, 0 } } },
        { "last equals the last kept", { { 0, 0 }, { 4, 4 }, { 4, 4 }, { 4, 4 } }, 1, { { 0, 0 }, { 4, 4 } } },
    };
    for (const auto& c : cases) {
        CArrayPoint points;
        for (const CPoint& p : c.in)
            points.Add(p);
        SimplifyArray(points, c.tolerance);
        EXPECT_EQ(PointsOf(points), c.out) << c.what;
    }

    // A polygon reduced to one point keeps it twice; the runs close up.
    CArrayPoint points;
    CArrayLong counts;
    for (const CPoint& p : { CPoint(1, 1), CPoint(1, 1), CPoint(1, 1), CPoint(0, 0), CPoint(5, 0), CPoint(10, 0) })
        points.Add(p);
    counts.Add(3);
    counts.Add(3);
    // The first polygon shrinks from 3 points to 2, so the second must move forward by one place
    // and the counts must change along with the points. The second keeps its middle point because
    // -1 removes nothing but repeats.
    SimplifyPolygons(points, counts, -1);
    EXPECT_EQ(PointsOf(points), (std::vector<CPoint> { { 1, 1 }, { 1, 1 }, { 0, 0 }, { 5, 0 }, { 10, 0 } }));
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[1], 3);
}

TEST(CurveTest, NodeTypesAndMovesKeepTheirConstraints)
{
    CCurve curve;
    curve.MoveTo(0, 0);
    curve.LineTo(100, 0);
    curve.LineTo(100, 100);
    CCurve corner(curve);
    // Both lines at the node become Beziers with two controls each. Two of these go in before the
    // node, so its index moves from 1 to 3, and that new index is the answer. The controls sit at
    // 30 and 60 of each line's 100 units.
    EXPECT_EQ(corner.SetNodeType(1, 0), 3);
    EXPECT_EQ(PointsOf(corner), (std::vector<CPoint> { { 0, 0 }, { 30, 0 }, { 60, 0 }, { 100, 0 }, { 100, 30 }, { 100, 60 }, { 100, 100 } }));
    EXPECT_EQ(corner.GetFlag(1), 0x21);
    EXPECT_EQ(corner.GetFlag(2), 0x30);
    EXPECT_EQ(corner.GetFlag(4), 0x20);
    EXPECT_EQ(corner.GetFlag(5), 0x31);
    CCurve smooth(curve);
    EXPECT_EQ(smooth.SetNodeType(1, kCurveSmooth), 3);
    // The control after the node keeps its length of 30 but turns into the direction of the
    // incoming one, from (60, 0) through (100, 0), and so lands on (130, 0).
    EXPECT_EQ(smooth[4], CPoint(130, 0));

    // Moving a node takes its controls along; a symmetric control mirrors the other.
    smooth.MovePoint(3, 110, 10);
    EXPECT_EQ(smooth[2], CPoint(70, 10));
    EXPECT_EQ(smooth[4], CPoint(140, 10));
    CCurve symmetric(curve);
    symmetric.SetNodeType(1, kCurveSymmetric);
    // The other control is the mirror image through the node (100, 0): 2 * 100 - 80 = 120 and 2 *
    // 0 - 20 = -20.
    symmetric.MovePoint(2, 80, 20);
    EXPECT_EQ(symmetric[4], CPoint(120, -20));

    // Closing adds the first point only when it is missing.
    CCurve closed(curve);
    closed.Close();
    EXPECT_EQ(closed.GetSize(), 4);
    closed.Close();
    EXPECT_EQ(closed.GetSize(), 4);
    EXPECT_TRUE(closed.IsClosed());

    // On a closed curve the first and last point are one node.
    closed.MovePoint(0, 5, 5);
    EXPECT_EQ(closed[3], CPoint(5, 5));
    // The node lies on the first and on the last line, and each of them gains two controls: 4 + 4
    // = 8 points. Nothing is inserted before index 0, so the index stays. Its neighbouring
    // controls are points 1 and 6.
    EXPECT_EQ(closed.SetNodeType(0, kCurveSymmetric), 0);
    EXPECT_EQ(closed.GetSize(), 8);
    EXPECT_EQ(closed.GetFlag(1) & kCurveTypeMask, kCurveSymmetric);
    EXPECT_EQ(closed.GetFlag(6) & kCurveTypeMask, kCurveSymmetric);
}

TEST(CurveTest, FlatteningAndArchive)
{
    CCurveList list;
    auto* curve = new CCurve;
    curve->MoveTo(0, 0);
    curve->CurveTo(CPoint(0, 1000), CPoint(1000, 1000), CPoint(1000, 0), 1, 1);
    curve->Close();
    list.Add(curve);
    auto* line = new CCurve;
    line->MoveTo(0, 0);
    line->LineTo(100, 0);
    list.Add(line);

    CArrayPolyPoint flat;
    // No transform is given here. Depth 6 divides the Bezier into 64 steps, and with density 0 a
    // line keeps just its two ends.
    list.Flatten(flat, nullptr, 6, 0, 0);
    ASSERT_EQ(flat.m_counts.GetSize(), 2);
    EXPECT_EQ(flat.m_counts[0], 66);  // the Bezier's 65 points and the closing one
    EXPECT_EQ(flat.m_counts[1], 2);
    CArrayPolyPoint moved;
    const CLtTranslate by(10, 10);
    list.Flatten(moved, &by, 6, 0, 0);
    EXPECT_EQ(moved.m_points[0], CPoint(10, 10));
    CArrayPolyPoint lines;
    // The line of 100 units at density 100 is cut into 100 * 100 / 1000 = 10 pieces, hence 11
    // points.
    list.Flatten(lines, nullptr, -1, -1, 100);
    EXPECT_EQ(lines.m_counts[1], 11);  // a line divided by the density

    CCurveList copy(list);
    // The copy has its own curves: scaling it leaves the bounds of the first list as they were.
    copy.Transform(CLtScale(2, 2));
    // The box takes in the control points, not just the drawn curve. The Bezier itself reaches y =
    // 750, while its controls lie at 1000, doubled here to 2000 and one more for the exclusive
    // edge.
    EXPECT_EQ(copy.GetBoundingRect(), CRect(0, 0, 2001, 2001));
    EXPECT_EQ(list.GetBoundingRect(), CRect(0, 0, 1001, 1001));

    const std::vector<BYTE> bytes = StoreArchive([&](CArchive& ar) { list.Serialize(ar); });
    CCurveList back;
    LoadArchive(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(PointsOf(*back.GetAt(0)), PointsOf(*list.GetAt(0)));
    EXPECT_TRUE(back.GetAt(0)->IsClosed());
    EXPECT_FALSE(back.GetAt(1)->IsClosed());

    // Damage: flags that disagree with the points, a count past the bytes.
    std::vector<BYTE> mismatched = bytes;
    mismatched[4] = 3;  // the first curve claims 3 points of its 4
    CCurveList refused;
    // Any cause will do here; what matters is that the load is refused.
    EXPECT_NE(TestSupport::ArchiveCause([&] { LoadArchive(mismatched, [&](CArchive& ar) { refused.Serialize(ar); }); }), -1);
    std::vector<BYTE> huge = bytes;
    // This raises the leading count far beyond what the archive holds, so reading must run out of
    // bytes and say so.
    huge[3] = 0x7F;
    EXPECT_EQ(TestSupport::ArchiveCause([&] { LoadArchive(huge, [&](CArchive& ar) { refused.Serialize(ar); }); }),
              CArchiveException::endOfFile);
}

TEST(OldEnvelopeTest, DefaultBoundsAndTheOlderLayout)
{
    CEnvelope envelope;
    const CCurve& curve = *envelope.GetCurves().GetAt(0);
    // Four edges share their corners: 4 * 3 + 1 = 13 points, with the corners at 0, 3, 6, 9 and
    // 12. The controls lie at thirds of 16384, rounded: 5461 and 10923.
    ASSERT_EQ(curve.GetSize(), 13);
    const std::vector<CPoint> start(curve.GetData(), curve.GetData() + 7);
    EXPECT_EQ(start, (std::vector<CPoint> { { 0, 0 }, { 5461, 0 }, { 10923, 0 }, { 16384, 0 }, { 16384, 5461 }, { 16384, 10923 }, { 16384, 16384 } }));
    // The edge keeps its cubic's coefficients, and cx is 3 (p1 - p0). From the rounded control
    // this is 16383, not 16384.
    EXPECT_EQ(envelope.GetTopEdge().cx, 3 * 5461);
    // The edges run round the outline, so the left one starts at the bottom corner and goes up.
    EXPECT_EQ(envelope.GetLeftEdge().points[0].y, 16384);

    envelope.SetBounds(CRect(0, 0, 100, 200));
    EXPECT_EQ(envelope.GetCurves().GetAt(0)->GetAt(3), CPoint(100, 0));
    EXPECT_EQ(envelope.GetCurves().GetAt(0)->GetAt(9), CPoint(0, 200));
    // New bounds must reach the edges as well as the curve, since both describe the same outline.
    EXPECT_EQ(envelope.GetBottomEdge().points[3].y, 200);

    CEnvelope copy;
    copy = envelope;
    EXPECT_EQ(copy.GetBounds(), CRect(0, 0, 100, 200));
    const std::vector<BYTE> bytes = StoreArchive(envelope);
    CEnvelope back;
    LoadArchive(bytes, back);
    EXPECT_EQ(PointsOf(*back.GetCurves().GetAt(0)), PointsOf(*envelope.GetCurves().GetAt(0)));

    // An older envelope kept each edge's midpoint: 25 points read as 13, controls' flags exchanged.
    CCurve older;
    older.MoveTo(0, 0);
    // Coordinates and flag are all set to the point's own index, so each value left after the
    // conversion tells where it came from. Every second point is kept: new point 1 is old 2, with
    // the flag of old 4, and new point 2 is old 4, with the flag of old 2.
    for (int i = 1; i < 25; ++i) {
        older.LineTo(i, i);
        older.SetFlag(i, static_cast<short>(i));
    }
    CEnvelope::ConvertFrom25Points(older);
    ASSERT_EQ(older.GetSize(), 13);
    EXPECT_EQ(older[1], CPoint(2, 2));
    EXPECT_EQ(older.GetFlag(1), 4);
    EXPECT_EQ(older.GetFlag(2), 2);
    EXPECT_EQ(older[12], CPoint(24, 24));

    // No curve to build edges from: damage.
    std::vector<BYTE> empty(16, 0);
    // The archive is long enough, with zero bounds and then a curve count of 0, so the cause is
    // genericException and not the end of the file.
    empty.insert(empty.end(), { 0, 0, 0, 0 });
    CEnvelope none;
    EXPECT_EQ(TestSupport::ArchiveCause([&] { LoadArchive(empty, none); }), CArchiveException::genericException);
}

TEST(RegionTest, MaskPlacementValuesAndOffsets)
{
    CRegion region;
    // A region without a mask has empty bounds but counts as unbounded, and each point answers
    // with the outside value.
    EXPECT_EQ(region.GetTransformedBounds(), CRect(0, 0, 0, 0));
    EXPECT_TRUE(region.IsUnbounded());
    EXPECT_EQ(region.GetValueAt(CPoint(5, 5)), 0);

    region.SetOutsideValue(7);
    ASSERT_TRUE(region.CreateMask(CRect(10, 20, 110, 70), 255));
    EXPECT_EQ(region.GetTransformedBounds(), CRect(10, 20, 110, 70));
    EXPECT_FALSE(region.IsUnbounded());
    EXPECT_EQ(region.GetValueAt(CPoint(10, 20)), 255);
    // The right and bottom edges are exclusive: x = 110 is already outside and gives 7, while
    // (109, 69) is the last point of the mask.
    EXPECT_EQ(region.GetValueAt(CPoint(110, 20)), 7);
    EXPECT_TRUE(region.Contains(CPoint(109, 69)));
    EXPECT_FALSE(region.Contains(CPoint(9, 20)));
    region.Offset(CSize(0, 0));
    region.Offset(CSize(5, 0));
    EXPECT_EQ(region.GetTransformedBounds(), CRect(15, 20, 115, 70));

    CRegion copy;
    copy.Assign(region);
    EXPECT_EQ(copy.GetTransformedBounds(), CRect(15, 20, 115, 70));
    EXPECT_EQ(copy.GetOutsideValue(), 7);
    // The copy holds a mask of its own, so the transforms that follow cannot reach it.
    EXPECT_NE(copy.GetMask(), region.GetMask());

    // A quarter turn resamples the mask about the region's place: 100 x 50 becomes 50 x 100.
    region.Transform(Q2DLtGeneral(0, -1, 0, 1, 0, 0), false);
    const CRect turned = region.GetTransformedBounds();
    EXPECT_EQ(turned.Size(), CSize(50, 100));
    EXPECT_EQ(turned.TopLeft(), CPoint(-70, 15));
    EXPECT_EQ(region.GetValueAt(turned.CenterPoint()), 255);
    // A pure move only offsets.
    const LockedBitmap* mask = region.GetMask();
    region.Transform(Q2DLtGeneral(1, 0, 10, 0, 1, -10), false);
    EXPECT_EQ(region.GetMask(), mask);
    EXPECT_EQ(region.GetTransformedBounds(), CRect(-60, 5, -10, 105));

    // The point lists check their bounds.
    CRegionPointList points(4);
    points.SetPoint(3, 1, 2);
    EXPECT_EQ(points.GetLastIndex(), 3);
    // The exception arrives as an MFC pointer that must be deleted, so it is turned into a
    // standard one that EXPECT_THROW can match by type.
    EXPECT_THROW(
        {
            try {
                points.SetPoint(4, 0, 0);
            } catch (CException* e) {
                e->Delete();
                throw std::runtime_error("invalid argument");
            }
        },
        std::runtime_error);
}

TEST(RegionTest, ArchiveFormsOfEachSchema)
{
    CRegion region;
    region.SetOutsideValue(3);
    // The stored rectangle differs from the mask's, so the test would notice if one were read back
    // in place of the other.
    region.SetStoredRect(CRect(1, 2, 3, 4));
    ASSERT_TRUE(region.CreateMask(CRect(4, 6, 9, 8), 200));
    const std::vector<BYTE> bytes = StoreArchive(region);
    CRegion back;
    LoadArchive(bytes, back);
    EXPECT_EQ(back.GetTransformedBounds(), CRect(4, 6, 9, 8));
    EXPECT_EQ(back.GetValueAt(CPoint(4, 6)), 200);
    EXPECT_EQ(back.GetOutsideValue(), 3);
    EXPECT_EQ(back.GetStoredRect(), CRect(1, 2, 3, 4));

    // Schema 10: the older rectangle, the stored one, a byte count and the mask bytes.
    const auto older = [](LONG count, const std::vector<BYTE>& pixels) {
        return StoreArchive([&](CArchive& ar) {
            ar << LONG(10) << LONG(20) << LONG(30) << LONG(23) << LONG(32);
            ar << LONG(0) << LONG(0) << LONG(0) << LONG(0);
            ar << count;
            if (!pixels.empty())
                ar.Write(pixels.data(), static_cast<UINT>(pixels.size()));
        });
    };
    CRegion ten;
    LoadArchive(older(0, {}), [&](CArchive& ar) { ten.Serialize(ar); });
    EXPECT_EQ(ten.GetMask(), nullptr);
    // With a count of 0 there is no mask, but the position from the older rectangle is still taken
    // over.
    EXPECT_EQ(ten.GetOrigin(), CPoint(20, 30));
    std::vector<BYTE> pixels(6, 9);
    // The last byte belongs to the last pixel: (31 - 30) * 3 + (22 - 20) = 5. The different value
    // there shows that rows are read in order and without gaps.
    pixels[5] = 1;
    LoadArchive(older(6, pixels), [&](CArchive& ar) { ten.Serialize(ar); });
    EXPECT_EQ(ten.GetTransformedBounds(), CRect(20, 30, 23, 32));
    EXPECT_EQ(ten.GetValueAt(CPoint(22, 31)), 1);
    // A count that is not the rectangle's mask is damage.
    CRegion damaged;
    // All 5 announced bytes are present, so the load does not run short; it fails because 5 is not
    // 3 * 2.
    EXPECT_EQ(TestSupport::ArchiveCause([&] { LoadArchive(older(5, std::vector<BYTE>(5, 1)), [&](CArchive& ar) { damaged.Serialize(ar); }); }),
              CArchiveException::genericException);
}
