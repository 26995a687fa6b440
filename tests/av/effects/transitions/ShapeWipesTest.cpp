// The clock wipe, the linear wipe and the iris: their polygons at a progress and
// what the polygon wipe then shows.
#include "effects/compositors/PolygonTweenOp.h"
#include "effects/transitions/ClockWipeParams.h"
#include "effects/transitions/IrisParams.h"
#include "effects/transitions/LinearWipeParams.h"

#include "TransitionTestFrames.h"

#include <Q2DLtGeneral.h>
#include <Q2DPolyPolygon.h>

#include <gtest/gtest.h>

#include <memory>
#include <numbers>

using namespace QuarnAV;
using namespace QuarnAV::Compositors;
using namespace TransitionTest;

namespace ShapeTest {

template <class T>
Kernel::CPtr<T> Shaped(double progress)
{
    Kernel::CPtr<T> set(new T);
    set->SetDIBFormat(CDIBFormat(CSize(768, 576)));
    set->SetProgress(progress);
    return set;
}

// The polygons' box in pixels.
template <class T>
CRect PixelBox(const T& set)
{
    // GetShape gives the polygons in the set's own units, with the transform that takes them to
    // pixels. Boxing first and mapping after is exact only while the transform keeps level and
    // upright edges that way; the tests below box no slanted shape.
    Q2DPolyPolygon polygons;
    Q2DLtGeneral transform;
    set.GetShape(polygons, transform);
    CRect box = polygons.GetBBox();
    transform.ApplyTo(box);
    return box;
}

// The first ring's points in pixels.
template <class T>
std::vector<CPoint> Ring(const T& set)
{
    Q2DPolyPolygon polygons;
    Q2DLtGeneral transform;
    set.GetShape(polygons, transform);
    Q2DArrayPoint ring;
    if (polygons.GetPolygonCount() > 0)
        polygons.GetPolygon(0, ring);
    std::vector<CPoint> points;
    for (INT_PTR i = 0; i < ring.GetSize(); ++i) {
        CPoint p = ring[i];
        transform.ApplyTo(p);
        // Mapping to whole pixels can make neighbours fall together, and only such repeats in a
        // row are dropped. The closing point stays, so a ring ends with its first point again.
        // Without polygons the result is empty.
        if (points.empty() || points.back() != p)
            points.push_back(p);
    }
    return points;
}

// The share of a small frame's pixels that show B after the wipe.
double ShareOfB(const CCompositorParams& set)
{
    // A is black and B white, so one channel over 255 is B's cover of that pixel, and a
    // half-covered edge pixel counts as half. The frame has to match the 48 x 36 that Small gives
    // the set.
    const CRect frame(0, 0, 48, 36);
    Kernel::CPtr<CParamsTarget> target(set.CreateTarget());
    auto* op = dynamic_cast<CPolygonTweenOp*>(target.Get());
    EXPECT_TRUE(op && set.SetIntoTarget(op));
    auto a = Solid(frame, { 0, 0, 0, 255 });
    auto b = Solid(frame, { 255, 255, 255, 255 });
    CBitmapAllocator allocator;
    Kernel::CPtr<CVideoFrame> out;
    EXPECT_EQ(op->ProcessFrames(out, a, b, &allocator, &frame), CmdResult_Done);
    double sum = 0;
    for (LONG y = 0; y < frame.bottom; ++y)
        for (LONG x = 0; x < frame.right; ++x)
            sum += At(*out, x, y)[0] / 255.0;
    return sum / (frame.Width() * frame.Height());
}

template <class T>
Kernel::CPtr<T> Small(double progress)
{
    Kernel::CPtr<T> set(new T);
    set->SetDIBFormat(CDIBFormat(CSize(48, 36)));
    set->SetProgress(progress);
    return set;
}

} // namespace ShapeTest

using namespace ShapeTest;

TEST(ShapeWipes, ClockQuartersAndLinearBands)
{
    auto anticlockwise = Shaped<CClockWipeParams>(0.25);
    // Anticlockwise from twelve o'clock, the first quarter is the top left one: centre, nine
    // o'clock, corner, twelve o'clock and back.
    EXPECT_EQ(Ring(*anticlockwise),
              (std::vector<CPoint> { { 384, 288 }, { 0, 288 }, { 0, 0 }, { 384, 0 }, { 384, 288 } }));
    auto clockwise = Shaped<CClockWipeParams>(0.25);
    clockwise->SetClockwise(true);
    EXPECT_EQ(PixelBox(*clockwise), CRect(384, 0, 768, 288));
    EXPECT_EQ(Ring(*clockwise),
              (std::vector<CPoint> { { 384, 0 }, { 768, 0 }, { 768, 288 }, { 384, 288 }, { 384, 0 } }));

    auto down = Shaped<CLinearWipeParams>(0.5);
    EXPECT_EQ(PixelBox(*down), CRect(0, 0, 768, 288));
    auto right = Shaped<CLinearWipeParams>(0.25);
    // Angle 0 runs down, pi / 2 to the right and pi up: a quarter is 192 of 768 columns here, and
    // the rows from 576 - 144 = 432 below.
    right->SetAngle(std::numbers::pi / 2);
    EXPECT_EQ(PixelBox(*right), CRect(0, 0, 192, 576));
    auto up = Shaped<CLinearWipeParams>(0.25);
    up->SetAngle(std::numbers::pi);
    EXPECT_EQ(PixelBox(*up), CRect(0, 432, 768, 576));
}

TEST(ShapeWipes, IrisBoxesAndCircle)
{
    auto box = Shaped<CIrisParams>(0.5);
    EXPECT_EQ(PixelBox(*box), CRect(192, 144, 576, 432));
    // There are 12288 / 768 = 16 units to a pixel. The centred half of 12288 x 9216 is 6144 x
    // 4608, so it starts at (3072, 2304).
    EXPECT_EQ(box->GetLogShapeBox(CRect(0, 0, 12288, 9216)), CRect(3072, 2304, 9216, 6912));

    auto circle = Shaped<CIrisParams>(1);
    circle->SetShape(CIrisParams::Shape_Ellipse);
    circle->SetConstrain(true);
    // The circle has to reach the corners, so its width is the diagonal: the root of 12288 squared
    // plus 9216 squared is 15360, or 960 pixels. With 480 either side of the centre, its box goes
    // beyond the frame.
    EXPECT_EQ(circle->GetMaxShapeSize(CSize(12288, 9216)), CSize(15360, 15360));
    EXPECT_EQ(PixelBox(*circle), CRect(384 - 480, 288 - 480, 384 + 480, 288 + 480));
    // The shorter side grows to the longer one about the same centre: 4 high about y = 2 becomes
    // 10 high, from -3 to 7.
    EXPECT_EQ(circle->GetConstrainedBox(CRect(0, 0, 10, 4)), CRect(0, -3, 10, 7));

    // 3 x 2 cells: six rectangles.
    auto grid = Shaped<CIrisParams>(0.5);
    grid->SetRepeatX(3);
    grid->SetRepeatY(2);
    Q2DPolyPolygon polygons;
    Q2DLtGeneral transform;
    grid->GetShape(polygons, transform);
    EXPECT_EQ(polygons.GetPolygonCount(), 6);

    // Grids of no cells, or too many, show nothing.
    // (3 x 1536 came from fuzzing: thousands of ellipses, cells under a pixel tall.)
    for (const auto& [x, y] : { std::pair { 0L, 3L }, std::pair { -2L, 1L }, std::pair { 100000L, 100000L },
                                std::pair { 3L, 1536L }, std::pair { 80L, 80L } }) {
        grid->SetRepeatX(x);
        grid->SetRepeatY(y);
        // On the first pass polygons still holds the six cells from above, so a count of 0 also
        // shows that GetShape empties its output.
        grid->GetShape(polygons, transform);
        EXPECT_EQ(polygons.GetPolygonCount(), 0) << x << " x " << y;
    }
}

TEST(ShapeWipes, ShowAAtTheStartAndBAtTheEnd)
{
    struct Case { const char* name; Kernel::CPtr<CCompositorParams> set; double share; };
    auto iris = Small<CIrisParams>(1);
    iris->SetShape(CIrisParams::Shape_Ellipse);
    iris->SetRepeatX(3);
    iris->SetRepeatY(2);
    auto linear = Small<CLinearWipeParams>(1);
    // At 2 radians the edge is slanted, and at progress 1 it must have passed the last corner too.
    linear->SetAngle(2.0);
    const Case cases[] = {
        { "clock 1", Small<CClockWipeParams>(0.999999), 1.0 },
        { "clock 0.5", Small<CClockWipeParams>(0.5), 0.5 },
        { "linear 1", linear, 1.0 },
        { "linear 0", Small<CLinearWipeParams>(0), 0.0 },
        { "linear a millionth in", Small<CLinearWipeParams>(1e-6), 0.0 },
        { "clock 0", Small<CClockWipeParams>(0), 0.0 },
        { "clock 1 exactly", Small<CClockWipeParams>(1), 1.0 },
        { "iris 0", Small<CIrisParams>(0), 0.0 },
        { "iris of ellipses 1", iris, 1.0 },
        { "iris 1", Small<CIrisParams>(1), 1.0 },
    };
    // 1e-3 of 48 x 36 = 1728 pixels allows an error of less than two pixels.
    for (const Case& c : cases)
        EXPECT_NEAR(ShareOfB(*c.set), c.share, 1e-3) << c.name;
}

TEST(ShapeWipes, CopiesTweensAndScales)
{
    auto clock = Shaped<CClockWipeParams>(0.3);
    std::unique_ptr<CClockWipeParams> clockCopy(clock->Clone());
    EXPECT_EQ(clockCopy->GetProgress(), -1.0);
    EXPECT_EQ(clockCopy->GetProjectWidth(), 768);
    auto iris = Shaped<CIrisParams>(0.3);
    std::unique_ptr<CIrisParams> irisCopy(iris->Clone());
    EXPECT_EQ(irisCopy->GetProgress(), 0.3);

    auto to = Shaped<CIrisParams>(0);
    to->SetRepeatX(4);
    to->SetShape(1);
    std::unique_ptr<CParams> half(iris->TweenParams(0.5, to));
    auto* tweened = dynamic_cast<CIrisParams*>(half.get());
    ASSERT_TRUE(tweened);
    // One column tweened half way to 4 is 2.5, which rounds to 3.
    EXPECT_EQ(tweened->GetRepeatX(), 3);
    EXPECT_EQ(tweened->GetShape(), 1);
    EXPECT_EQ(iris->TweenParams(0.5, clock), nullptr);

    auto linear = Shaped<CLinearWipeParams>(0);
    linear->SetFeather(10);
    auto linearTo = Shaped<CLinearWipeParams>(0);
    linearTo->SetFeather(2000);
    std::unique_ptr<CParams> end(linear->TweenParams(1, linearTo));
    // The tween ends at 2000, but the feather is held to 1000.
    EXPECT_EQ(static_cast<CLinearWipeParams*>(end.get())->GetFeather(), 1000.0);
    // A feathered wipe refuses a scale that differs by axis and is left unchanged: the next call
    // takes the feather from 10 to 20.
    EXPECT_FALSE(linear->Scale(2, 1));
    EXPECT_TRUE(linear->Scale(2));
    EXPECT_EQ(linear->GetFeather(), 20.0);
    EXPECT_TRUE(clock->Scale(2, 1));
}
