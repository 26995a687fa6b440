/*
 * Pins down the arithmetic that places a picture on screen and picks the source frames behind an
 * output frame. The first group gives rectangles, aspect ratios, interlace codes and key curves to
 * free functions and compares the numbers that come back. The second group drives CResampleTaps,
 * whose Build turns a position, two frame periods and a kernel into a list of weighted frames;
 * AddTap then extends that list and Normalize rescales it. Build also sets the range of allowed
 * frames, so it has to come before any AddTap that should land on a real frame. The two small
 * kernels below give weights that can be worked out by hand.
 */
#include "engine/time/KeyInterpolation.h"
#include "engine/geometry/PictureGeometry.h"
#include "engine/audio/ResampleKernel.h"
#include "engine/audio/ResampleTaps.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace QuarnAV;

namespace {

// Linear interpolation between the two nearest source frames.
class TriangleKernel : public CResampleKernel
{
public:
    // The support reaches further than the nonzero part of GetValue, which ends at distance 1.
    // Frames between 1 and 2 away therefore weigh 0 and must not show up as taps.
    double GetSupport() const override { return 2.0; }
    double GetValue(double x) const override { return std::fabs(x) < 1.0 ? 1.0 - std::fabs(x) : 0.0; }
};

// A wide kernel with small tails, to see tiny weights dropped.
class WideKernel : public CResampleKernel
{
public:
    double GetSupport() const override { return 5.0; }
    // Falls off fast inside a broad support: distance 1 gives exp(-4), about 0.018, while distance
    // 2 gives exp(-16), about 0.0000001.
    double GetValue(double x) const override { return std::exp(-4.0 * x * x); }
};

} // namespace

TEST(PictureGeometry, MovieRectCentresThePicture)
{
    CRect out;
    // The height limits here: 360 * 4/3 = 480 wide, which leaves 160 spare, 80 on each side.
    ASSERT_TRUE(GetMovieRect(4.0 / 3.0, CRect(0, 0, 640, 360), &out));
    EXPECT_EQ(out.left, 80);
    EXPECT_EQ(out.right, 560);
    EXPECT_EQ(out.top, 0);
    EXPECT_EQ(out.bottom, 360);

    // Now the width limits: 640 / (16/9) = 360 high, and the 120 spare rows split into 60 above
    // and 60 below.
    ASSERT_TRUE(GetMovieRect(16.0 / 9.0, CRect(0, 0, 640, 480), &out));
    EXPECT_EQ(out.top, 60);
    EXPECT_EQ(out.bottom, 420);
    EXPECT_EQ(out.left, 0);
    EXPECT_EQ(out.right, 640);

    CRect bounds(10, 20, 30, 40);
    // An aspect of zero is refused, yet the output is still written: it receives the bounds, so a
    // caller that ignores the result has a usable rectangle.
    EXPECT_FALSE(GetMovieRect(0.0, bounds, &out));
    EXPECT_EQ(out.left, 10);
    EXPECT_EQ(out.bottom, 40);
    EXPECT_FALSE(GetMovieRect(1.0, bounds, nullptr));

    // An odd spare width halves toward minus infinity.
    ASSERT_TRUE(GetMovieRect(1.0, CRect(-5, 0, 0, 2), &out));
    // The picture is 2 wide in a space of 5, so 3 are spare. One goes to the left, -5 + 1 = -4,
    // and two stay on the right.
    EXPECT_EQ(out.left, -4);
    EXPECT_EQ(out.right, -2);

    ASSERT_TRUE(GetMovieRectForSize(CSize(720, 576), 1.4567901234567902, CRect(0, 0, 1024, 1024), &out));
    EXPECT_EQ(out.right - out.left, 1024);
    EXPECT_EQ(out.bottom - out.top, 562); // 1024 / (720 * 1.4568 / 576)
    // A size without height has no aspect to compute; as above, the result is false and the output
    // becomes the bounds.
    EXPECT_FALSE(GetMovieRectForSize(CSize(720, 0), 1.0, bounds, &out));
    EXPECT_EQ(out.right, 30);
}

TEST(PictureGeometry, SizeModesFitOrCrop)
{
    // b is 100 x 100; a's shape sets m / t.
    struct Case {
        // b is square, so aWidth / 100 is also the ratio of the two shapes, and the table can be
        // read as percentages.
        double aWidth;
        SizeMode mode;
        bool cropsB;
    };
    // Auto crops for a ratio of 0.98 but not for 0.96 or 1.02: a slightly narrow destination costs
    // b a thin strip, and other shapes are fitted. Fit and Crop ignore how close the shapes are.
    const Case cases[] = {
        { 98.0, SizeMode_Auto, true },
        { 96.0, SizeMode_Auto, false },
        { 102.0, SizeMode_Auto, false },
        { 98.0, SizeMode_Fit, false },
        { 50.0, SizeMode_Crop, true },
    };
    for (const Case& c : cases) {
        DblRect a { 0, 0, c.aWidth, 100 };
        DblRect b { 0, 0, 100, 100 };
        AdjustRectsForSizeMode(a, b, c.mode);
        SCOPED_TRACE(testing::Message() << c.aWidth << " mode " << c.mode);
        if (c.cropsB) {
            // Cropping leaves the destination alone and trims the source to its shape: for 98, b
            // becomes 1 to 99, whose ends still add up to 100.
            EXPECT_DOUBLE_EQ(a.x1 - a.x0, c.aWidth);
            EXPECT_DOUBLE_EQ(b.x1 - b.x0, c.aWidth);
            EXPECT_DOUBLE_EQ(b.x0 + b.x1, 100.0); // centred
        } else {
            // Fitting leaves the source whole and shrinks the destination about its own centre: 96
            // x 100 becomes 96 x 96, and 102 x 100 becomes 100 x 100 centred on 51.
            EXPECT_DOUBLE_EQ(b.x1 - b.x0, 100.0);
            EXPECT_DOUBLE_EQ((a.x1 - a.x0) / (a.y1 - a.y0), 1.0);
            EXPECT_DOUBLE_EQ((a.x0 + a.x1) * 0.5, c.aWidth * 0.5);
        }
    }
    DblRect a { 0, 0, 50, 100 }, b { 0, 0, 100, 100 };
    // A mode value outside the three named ones leaves both rectangles as they were.
    AdjustRectsForSizeMode(a, b, SizeMode(1));
    EXPECT_DOUBLE_EQ(a.x1, 50.0);
    EXPECT_DOUBLE_EQ(b.x1, 100.0);

    // A flipped destination keeps its direction.
    DblRect flippedA { 0, 100, 200, 0 }, flippedB { 0, 0, 100, 100 };
    // The height runs from 100 down to 0. The fit has to work with the size of each side and put
    // the sign back, giving 100 by -100 instead of an upright picture.
    AdjustRectsForSizeMode(flippedA, flippedB, SizeMode_Fit);
    EXPECT_DOUBLE_EQ(flippedA.x1 - flippedA.x0, 100.0);
    EXPECT_DOUBLE_EQ(flippedA.y1 - flippedA.y0, -100.0);

    // Rectangles without area change nothing and do not fault.
    DblRect emptyA { 0, 0, 0, 0 }, emptyB { 0, 0, 0, 0 };
    AdjustRectsForSizeMode(emptyA, emptyB, SizeMode_Auto);
}

TEST(PictureGeometry, PixelAspectRatios)
{
    // Exact comparison is intended: the function has to return these very doubles, since the
    // snapping below yields the same constants.
    EXPECT_EQ(GetDVPixelAspectRatio(true, true), 1.4567901234567902);
    EXPECT_EQ(GetDVPixelAspectRatio(true, false), 1.0925925925925926);
    EXPECT_EQ(GetDVPixelAspectRatio(false, true), 1.2121212121212122);
    EXPECT_EQ(GetDVPixelAspectRatio(false, false), 0.9090909090909091);
    // Snapping replaces a ratio that lies close to a known one: 1.0930 is about 0.0004 off and
    // moves, whereas 1.05 is more than 0.04 from its nearest neighbour here and passes through
    // unchanged.
    EXPECT_EQ(SnapPixelAspectRatio(1.0930), 1.0925925925925926);
    EXPECT_EQ(SnapPixelAspectRatio(1.05), 1.05);
    EXPECT_EQ(SnapPixelAspectRatio(3.0), 3.0);
    EXPECT_EQ(SnapPixelAspectRatio(2.1855), 2.185185185185185);
    EXPECT_EQ(SnapPixelAspectRatio(0.9085), 0.9090909090909091);
}

TEST(PictureGeometry, FieldTransformsAndCodes)
{
    struct Case {
        LONG from, to;
        double scale, shift;
    };
    // Going from a single field (3 or 4) to code 2 doubles the line scale, with a half-line shift
    // whose sign depends on the field. Going between the two fields keeps the scale and shifts
    // half a line one way or the other.
    const Case cases[] = { { 3, 2, 2.0, -0.5 }, { 4, 2, 2.0, 0.5 }, { 3, 4, 1.0, 0.5 }, { 4, 3, 1.0, -0.5 } };
    for (const Case& c : cases) {
        double scale = 0, shift = 0;
        ASSERT_TRUE(GetFieldTransform(c.from, c.to, scale, shift));
        EXPECT_EQ(scale, c.scale);
        EXPECT_EQ(shift, c.shift);
    }
    double scale = 9, shift = 9;
    // The reverse direction, from code 2 to a field, is refused, and a refusal must not touch the
    // outputs; the 9 put in beforehand would reveal a write.
    EXPECT_FALSE(GetFieldTransform(2, 3, scale, shift));
    EXPECT_EQ(scale, 9.0);

    EXPECT_EQ(FieldIndexFromInterlaceType(3), 0);
    EXPECT_EQ(FieldIndexFromInterlaceType(4), 1);
    EXPECT_EQ(FieldIndexFromInterlaceType(2), 2);
    EXPECT_EQ(InterlaceTypeFromFieldIndex(0), 3);
    EXPECT_EQ(InterlaceTypeFromFieldIndex(1), 4);
    // The two index functions are not full inverses: type 2 gives index 2, but index 2 gives -1.
    EXPECT_EQ(InterlaceTypeFromFieldIndex(2), -1);
    for (LONG code = 0; code < 3; ++code) {
        LONG mapped = -1;
        // Codes 0 to 2 must survive a round trip, whatever the mapped values are. Starting from -1
        // keeps a call that wrote nothing from passing by luck.
        ASSERT_TRUE(MapInterlaceCode(code, mapped));
        EXPECT_EQ(UnmapInterlaceCode(mapped), code);
    }
    LONG out = 42;
    EXPECT_FALSE(MapInterlaceCode(3, out));
    EXPECT_EQ(out, 42);
    EXPECT_EQ(UnmapInterlaceCode(7), -1);
}

TEST(PictureGeometry, CubicCoefficientsShapeEachKeyKind)
{
    for (LONG kind = 0; kind < 8; ++kind) {
        double c[4];
        // The coefficients come highest power first, so the nested form below evaluates c[0]x^3 +
        // c[1]x^2 + c[2]x + c[3].
        GetCubicCoeffs(KeyInterpolation(kind), c);
        for (double x : { 0.0, 0.25, 0.5, 1.0 }) {
            double shaped = ((c[0] * x + c[1]) * x + c[2]) * x + c[3];
            // Kinds 0 and 1 are constants and 2 is linear; 3 starts flat and 4 ends flat. Kind 5
            // is flat at both ends, 0.15625 at x = 0.25, while 6 is flat in the middle, 0.4375 at
            // the same x. Kind 7 yields 0.
            double want = kind == 0 ? 1.0
                : kind == 1 ? 0.0
                : kind == 2 ? x
                : kind == 3 ? x * x
                : kind == 4 ? x * (2 - x)
                : kind == 5 ? x * x * (3 - 2 * x)
                : kind == 6 ? x * (4 * x * x - 6 * x + 3)
                : 0.0;
            EXPECT_DOUBLE_EQ(shaped, want) << "kind " << kind << " x " << x;
        }
    }
}

TEST(ResampleTaps, NearestFrameWithoutAKernel)
{
    CResampleTaps taps;
    // Arguments are position, output period, kernel, lowest and highest frame, input period.
    // Without a kernel the frame that contains the position is taken, so 2.6 gives 2 and not 3.
    taps.Build(2.6, 0.4, nullptr, 0, 100, 1.0);
    ASSERT_EQ(taps.GetTaps().size(), 1u);
    EXPECT_EQ(taps.GetTaps()[0].position, 2);
    EXPECT_EQ(taps.GetTaps()[0].weight, 1.0);

    // Output frames no shorter than input frames take one frame too, on the grid.
    TriangleKernel triangle;
    // Tap positions are multiples of the input period, not frame numbers: 7.9 / 2 lies in frame 3,
    // which starts at 6.
    taps.Build(7.9, 4.0, &triangle, 0, 100, 2.0);
    ASSERT_EQ(taps.GetTaps().size(), 1u);
    EXPECT_EQ(taps.GetTaps()[0].position, 6);

    // Positions stay within the allowed frames.
    taps.Build(250.0, 1.0, nullptr, 0, 99, 1.0);
    EXPECT_EQ(taps.GetTaps()[0].position, 99);
    taps.Build(5.0, 0.5, nullptr, 0, 99, 0.0); // no input period: the position itself
    EXPECT_EQ(taps.GetTaps()[0].position, 5);
}

TEST(ResampleTaps, KernelTapsAroundThePosition)
{
    TriangleKernel triangle;
    CResampleTaps taps;
    // x = 2.75: a quarter past the centre of frame 2, so frames 2 and 3 share it.
    taps.Build(2.75, 0.5, &triangle, 0, 100, 1.0);
    // Frame centres sit at n + 0.5. Frame 2 is 0.25 away and weighs 0.75, frame 3 is 0.75 away and
    // weighs 0.25; frame 1 is 1.25 away and gets no tap.
    ASSERT_EQ(taps.GetTaps().size(), 2u);
    EXPECT_EQ(taps.GetTaps()[0].position, 2);
    EXPECT_DOUBLE_EQ(taps.GetTaps()[0].weight, 0.75);
    EXPECT_EQ(taps.GetTaps()[1].position, 3);
    EXPECT_DOUBLE_EQ(taps.GetTaps()[1].weight, 0.25);

    // Before the centre the earlier neighbour shares it.
    taps.Build(2.25, 0.5, &triangle, 0, 100, 1.0);
    ASSERT_EQ(taps.GetTaps().size(), 2u);
    EXPECT_EQ(taps.GetTaps()[0].position, 1);
    EXPECT_DOUBLE_EQ(taps.GetTaps()[0].weight, 0.25);

    // Taps clamped onto one frame add their weights.
    taps.Build(0.25, 0.5, &triangle, 0, 100, 1.0);
    // Frame 0 weighs 0.75 and frame -1 weighs 0.25. The second is clamped to 0 and merged, so the
    // edge frame keeps the full weight of 1 and the picture does not darken there.
    ASSERT_EQ(taps.GetTaps().size(), 1u);
    EXPECT_EQ(taps.GetTaps()[0].position, 0);
    EXPECT_DOUBLE_EQ(taps.GetTaps()[0].weight, 1.0);

    WideKernel wide;
    taps.Build(10.5, 0.25, &wide, 0, 100, 1.0);
    // The raw weights add up to about 1.037, so a sum of exactly 1 shows that Build normalises
    // what it keeps.
    EXPECT_DOUBLE_EQ(taps.GetWeightSum(), 1.0);
    for (const auto& tap : taps.GetTaps())
        EXPECT_GE(std::fabs(tap.weight), 0.002 / 1.0);
    EXPECT_EQ(taps.GetTaps().size(), 3u); // exp(-16) and exp(-64) tails are dropped
}

TEST(ResampleTaps, AddTapAndNormalize)
{
    CResampleTaps taps;
    taps.AddTap(3, 0.5); // an empty interval [0, -1] puts every tap on the highest
    EXPECT_EQ(taps.GetTaps()[0].position, -1);

    // Sets the allowed range to 0 through 10 and leaves one tap at 0 with weight 1, the starting
    // point for the steps below.
    taps.Build(0.0, 1.0, nullptr, 0, 10, 1.0);
    // A weight this small is dropped on entry, so no tap appears at 4.
    taps.AddTap(4, 0.001);
    EXPECT_EQ(taps.GetTaps().size(), 1u);
    // A second tap at position 0 joins the first instead of taking a new entry: 1 + 1 = 2.
    taps.AddTap(0, 1.0);
    EXPECT_EQ(taps.GetTaps().size(), 1u);
    EXPECT_EQ(taps.GetWeightSum(), 2.0);
    taps.Normalize();
    EXPECT_EQ(taps.GetWeightSum(), 1.0);

    CResampleTaps cancelling;
    cancelling.Build(0.0, 1.0, nullptr, 0, 10, 1.0);
    cancelling.AddTap(5, -1.0);
    // The weights 1 and -1 cancel, and dividing by their sum would give infinities.
    cancelling.Normalize(); // sums to nothing: left alone
    EXPECT_EQ(cancelling.GetTaps()[1].weight, -1.0);
}
