// The QuickShape source: where the shape lies in the frame, what it draws
// through a transform, its kinds, tweens and comparisons, its archive form,
// and pictures of every kind.
#include "ClipReaders.h"

#include "effects/sources/QuickShapeParams.h"
#include "effects/sources/QuickShapeSourceOp.h"
#include "engine/archive/PersistRef.h"

#include <Kernel/PtrMapsSession.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <TestSupport/ArchiveBytes.h>

#include <Q2DLtTranslate.h>
#include <Q2DQuickShape.h>
#include <Q2DQuickShapesLibrary.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

using namespace QuarnAV;
using namespace QuarnAV::Sources;
using namespace TestSupport;

namespace QuickShapeTest {

using Bgra = std::array<int, 4>;

// Runs a set the way a render does: the set makes its own target, copies its values into it, and
// the target executes over the asked area. The checks are EXPECT because gtest's ASSERT returns
// without a value, which this function can't do, so callers assert on the frame before using it.
Kernel::CPtr<CVideoFrame> DrawShape(const CQuickShapeParams& set, const CRect& area)
{
    Kernel::CPtr<CParamsTarget> target(set.CreateTarget());
    auto* op = dynamic_cast<CQuickShapeSourceOp*>(target.Get());
    EXPECT_TRUE(op);
    EXPECT_TRUE(set.SetIntoTarget(op));
    CBitmapAllocator allocator;
    Kernel::CPtr<CVideoFrame> frame;
    // The format passed here is a default one; the shape's place comes from the size ShapeSized
    // put into the set.
    EXPECT_EQ(op->Execute(frame, &allocator, CDIBFormat(), area), CmdResult_Done);
    return frame;
}

// Takes x and y in the same coordinates as the asked area, not in bitmap coordinates. For a
// logical rectangle of (10, 0, 30, 20) in an area starting at (0, 0), pixel (20, 10) is (10, 10)
// into the drawn part, and adding the valid rectangle's corner (10, 0) gives bitmap pixel (20,
// 10). Nothing checks the range, so the point must lie inside the logical rectangle.
Bgra ShapePixel(const CVideoFrame& frame, LONG x, LONG y)
{
    const BYTE* p = frame.GetBitmap()->GetBits(CPoint(x, y) - frame.GetLogicalRect().TopLeft()
                                               + frame.GetValidRect().TopLeft());
    return { p[0], p[1], p[2], p[3] };
}

CQuickShapeParams ShapeSized(LONG width, LONG height, int kind = 0)
{
    CQuickShapeParams set;
    set.SetDIBFormat(CDIBFormat(CSize(width, height)));
    set.SetType(kind);
    return set;
}

} // namespace QuickShapeTest

using namespace QuickShapeTest;

TEST(QuickShapeSource, ShapeRectangleIsACentredSquareOrTheWholeFrame)
{
    struct Case {
        LONG width, height;
        bool whole;
        CRect expected;
    };
    // The square's side is the shorter dimension and the rest is split evenly: 768 - 576 leaves
    // 192, so left is 96. With 101 x 100 the odd pixel gives 0.5, which rounds up to 1. The tall
    // frame centres along y instead.
    const Case cases[] = {
        { 768, 576, false, CRect(96, 0, 672, 576) },
        { 768, 576, true, CRect(0, 0, 768, 576) },
        { 101, 100, false, CRect(1, 0, 101, 100) },
        { 100, 300, false, CRect(0, 100, 100, 200) },
    };
    for (const Case& c : cases) {
        CQuickShapeParams set = ShapeSized(c.width, c.height);
        set.SetProjectAspect(c.whole);
        EXPECT_EQ(set.GetQSRect(), c.expected) << c.width << "x" << c.height;
        // With no transform applied, the source rectangle equals the shape's own;
        // DrawsTheShapeThroughItsTransform covers the case where they part.
        EXPECT_EQ(set.GetSourceRect(), c.expected);
    }
}

TEST(QuickShapeSource, SetTypeKeepsTheCurrentKindsParameters)
{
    CQuickShapeParams set;
    ASSERT_NE(set.GetQuickShape(), nullptr);
    EXPECT_EQ(set.GetQuickShape()->GetKind(), 0);
    set.GetQuickShape()->GetParam(0).SetValue(40);
    const int count = Q2DQuickShapesLibrary::Instance().GetNumQuickShapes();
    // One below the range, one past its end, and the kind already set: each must leave both the
    // kind and the edited 40 alone.
    for (const int ignored : { -1, count, 0 }) {
        set.SetType(ignored);
        EXPECT_EQ(set.GetQuickShape()->GetKind(), 0) << ignored;
        EXPECT_EQ(set.GetQuickShape()->GetParam(0).GetValue(), 40) << ignored;
    }
    set.SetType(1);
    EXPECT_EQ(set.GetQuickShape()->GetKind(), 1);
    // Going away and back is a real change of kind, so the parameter is the library's 0 again and
    // the earlier 40 is gone.
    set.SetType(0);
    EXPECT_EQ(set.GetQuickShape()->GetParam(0).GetValue(), 0);
}

TEST(QuickShapeSource, TweensRoundParameterStepsHalfUp)
{
    struct Case {
        int from, to;
        int expected;
    };
    // The signed step is rounded, not its size: 10 to 13 is a step of 1.5, rounded to 2, giving
    // 12; 10 to 7 is -1.5, rounded to -1, giving 9. Rounding away from zero would give 8 there.
    for (const Case c : { Case { 10, 13, 12 }, Case { 10, 7, 9 }, Case { 0, 100, 50 } }) {
        CQuickShapeParams a, b;
        a.GetQuickShape()->GetParam(0).SetValue(c.from);
        b.GetQuickShape()->GetParam(0).SetValue(c.to);
        // Scales are blended without rounding: halfway from 1 to 3 is 2, and from 2 to -2 is 0.
        a.SetScaleXY(1, 2);
        b.SetScaleXY(3, -2);
        std::unique_ptr<CParams> made(a.TweenParams(0.5, &b));
        auto* tween = dynamic_cast<CQuickShapeParams*>(made.get());
        ASSERT_TRUE(tween);
        EXPECT_EQ(tween->GetQuickShape()->GetParam(0).GetValue(), c.expected) << c.from << " to " << c.to;
        EXPECT_DOUBLE_EQ(tween->GetScaleX(), 2);
        EXPECT_DOUBLE_EQ(tween->GetScaleY(), 0);
    }
    // Kinds that differ: this set's kind with the library's parameters.
    CQuickShapeParams rounded, ellipse;
    // This 30 must not survive the tween: with unlike kinds there is no matching parameter to
    // blend with, so the result holds 0.
    rounded.GetQuickShape()->GetParam(0).SetValue(30);
    ellipse.SetType(1);
    std::unique_ptr<CParams> made(rounded.TweenParams(0.5, &ellipse));
    auto* tween = dynamic_cast<CQuickShapeParams*>(made.get());
    ASSERT_TRUE(tween);
    EXPECT_EQ(tween->GetQuickShape()->GetKind(), 0);
    EXPECT_EQ(tween->GetQuickShape()->GetParam(0).GetValue(), 0);
}

TEST(QuickShapeSource, ToolKindsTweenAndRoundTripWithAllTheirParameters)
{
    // The tool's star (library index 7): four parameters.
    const int star = Q2DQuickShapesLibrary::FirstToolKind + 5;
    CQuickShapeParams a = ShapeSized(64, 64, star), b = ShapeSized(64, 64, star);
    ASSERT_EQ(a.GetQuickShape()->GetKind(), star);
    ASSERT_EQ(a.GetQuickShape()->GetParamCount(), 4);
    // Only the last parameter differs, so a tween that stopped after the first would miss it: 1000
    // plus 1.5 rounded up is 1002. Parameter 1 is untouched in both sets and must come through as
    // it was.
    a.GetQuickShape()->GetParam(3).SetValue(1000);
    b.GetQuickShape()->GetParam(3).SetValue(1003);
    std::unique_ptr<CParams> made(a.TweenParams(0.5, &b));
    auto* tween = dynamic_cast<CQuickShapeParams*>(made.get());
    ASSERT_TRUE(tween);
    EXPECT_EQ(tween->GetQuickShape()->GetKind(), star);
    EXPECT_EQ(tween->GetQuickShape()->GetParam(3).GetValue(), 1002);
    EXPECT_EQ(tween->GetQuickShape()->GetParam(1).GetValue(), 382);

    const Bytes stored = StoreArchive([&](CArchive& ar) { a.Serialize(ar); });
    // Starts as kind 0, so the star and its four values can come only from the stored bytes.
    CQuickShapeParams loaded;
    LoadArchive(stored, [&](CArchive& ar) { loaded.Serialize(ar); });
    EXPECT_TRUE(loaded == a);
    EXPECT_FALSE(loaded == b);
}

TEST(QuickShapeSource, DrawsTheShapeThroughItsTransform)
{
    CQuickShapeParams set = ShapeSized(40, 20, 1);
    auto frame = DrawShape(set, CRect(0, 0, 40, 20));
    ASSERT_TRUE(frame);
    // The ellipse fills the centred square (10, 0, 30, 20): its middle, not the square's corner.
    EXPECT_EQ(frame->GetLogicalRect(), CRect(10, 0, 30, 20));
    EXPECT_EQ(ShapePixel(*frame, 20, 10), (Bgra { 255, 255, 255, 255 }));
    // The corner lies inside the frame's logical rectangle but outside the ellipse, so the pixel
    // can be read and is transparent.
    EXPECT_EQ(ShapePixel(*frame, 10, 0)[3], 0);

    // Moved by 5 pixels along x.
    Q2DLtPlanar taken;
    ASSERT_TRUE(set.DoTransform(Q2DLtPlanar(Q2DLtTranslate(5, 0)), taken));
    EXPECT_EQ(set.GetSourceRect(), CRect(15, 0, 35, 20));
    frame = DrawShape(set, CRect(0, 0, 40, 20));
    EXPECT_EQ(frame->GetLogicalRect(), CRect(15, 0, 35, 20));
    EXPECT_EQ(ShapePixel(*frame, 25, 10), (Bgra { 255, 255, 255, 255 }));

    // Moved out of the asked rectangle: nothing drawn, an empty logical rectangle.
    ASSERT_TRUE(set.DoTransform(Q2DLtPlanar(Q2DLtTranslate(500, 0)), taken));
    // The square now starts beyond x = 500, while the area ends at 40. Execute still reports
    // success and gives a frame, so a caller must look at the logical rectangle, not for a null
    // frame.
    frame = DrawShape(set, CRect(0, 0, 40, 20));
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->GetLogicalRect().IsRectEmpty());
}

TEST(QuickShapeSource, AbsentFillDrawsNothingOverTheShapesBounds)
{
    CQuickShapeParams set = ShapeSized(20, 20);
    // Unlike a shape outside the area, a shape without a fill keeps its bounds; just its pixels
    // stay zero.
    set.SetFill(nullptr);
    auto frame = DrawShape(set, CRect(0, 0, 20, 20));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetLogicalRect(), CRect(0, 0, 20, 20));
    EXPECT_EQ(ShapePixel(*frame, 10, 10), (Bgra { 0, 0, 0, 0 }));
}

TEST(QuickShapeSource, Equality)
{
    CQuickShapeParams a, b;
    EXPECT_TRUE(a == b);
    b.GetQuickShape()->GetParam(0).SetValue(1);
    EXPECT_FALSE(a == b);
    b = a;
    EXPECT_TRUE(a == b);
    // A difference of 1e-7 in scale is within the comparison's tolerance; an exact comparison of
    // doubles would fail here.
    b.SetScaleXY(1 + 1e-7, 1);
    EXPECT_TRUE(a == b);
    b.SetProjectAspect(true);
    EXPECT_FALSE(a == b);
    b = a;
    // A new set has a transparency of its own, otherwise removing it would make no difference.
    b.SetTrans(nullptr);
    EXPECT_FALSE(a == b);
    b = a;
    b.SetProgress(0.5);
    EXPECT_FALSE(a == b);
}

TEST(QuickShapeSource, PointerOperatorsRoundTripAndBothNamesMakeIt)
{
    Kernel::CPtr<CSourceParams> set(new CQuickShapeParams);
    auto* shape = static_cast<CQuickShapeParams*>(set.Get());
    shape->GetQuickShape()->GetParam(0).SetValue(25);
    QuarnGDI::CFillLinear linear;
    linear.SetDefaultControls(QuarnGDI::CFill::GetDefaultControlRect());
    shape->SetFill(&linear);
    shape->SetScaleXY(0.5, 2);
    shape->SetProjectAspect(true);
    // Captures the pointer by reference, so the same lambda later stores whatever the set then
    // points to. The one object is written twice within one session, which lets loading restore a
    // single shared object.
    const auto write = [&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        ar << static_cast<const CSourceParams*>(set.Get()) << static_cast<const CSourceParams*>(set.Get());
    };
    const Bytes stored = StoreArchive(write);
    Kernel::CPtr<CSourceParams> first, second;
    LoadArchive(stored, [&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        ar >> first >> second;
    });
    ASSERT_TRUE(first);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_TRUE(*first == *set);
    // From here the lambda stores the loaded object, and its bytes must match the first archive.
    // The raw shape pointer still refers to the earlier object, so don't use it below.
    set = first;
    EXPECT_EQ(Hex(StoreArchive(write)), Hex(stored));

    for (const char* name : { "class QuarnAV::Sources::CQuickShapeParams", "CQuickShapeParams" }) {
        std::unique_ptr<CSourceParams> made(CreateObject<CSourceParams>(name));
        EXPECT_TRUE(dynamic_cast<CQuickShapeParams*>(made.get())) << name;
    }
}

TEST(QuickShapeSource, NewerSchemaAndDamagedBytesRaiseTheArchiveException)
{
    CQuickShapeParams set;
    const Bytes stored = StoreArchive([&](CArchive& ar) { set.Serialize(ar); });
    Bytes newer = stored;
    // The schema comes first, low byte first, so changing this byte is enough to make it 11.
    newer[0] = 11;
    CQuickShapeParams loaded;
    EXPECT_EQ(ArchiveCause([&] { LoadArchive(newer, [&](CArchive& ar) { loaded.Serialize(ar); }); }),
              CArchiveException::badSchema);
    for (size_t cut = 0; cut < stored.size(); cut += 5) {
        // A fresh set for each cut, so a partly loaded one can't affect the next. The cause may
        // vary with where the bytes end, so each value from 0 up is accepted.
        CQuickShapeParams truncated;
        EXPECT_GE(ArchiveCause([&] {
            LoadArchive(Bytes(stored.begin(), stored.begin() + cut), [&](CArchive& ar) { truncated.Serialize(ar); });
        }),
                  0)
            << cut;
    }
}

TEST(QuickShapeSource, PicturesOfEveryKind)
{
    // For people to look at: each kind of the library (the rectangle, the
    // ellipse, then the QuickShape tool's kinds) in the centred square and
    // over the whole frame, a black-to-white gradient at half opacity.
    QuarnGDI::CFillLinear linear;
    linear.SetDefaultControls(QuarnGDI::CFill::GetDefaultControlRect());
    QuarnGDI::CTransparencyFlat half(128);
    const int count = Q2DQuickShapesLibrary::Instance().GetNumQuickShapes();
    for (int kind = 0; kind < count; ++kind) {
        for (const bool whole : { false, true }) {
            // Kind 0 then gets a first parameter of 30 in place of the library's 0; the other
            // kinds are drawn with the library's values.
            CQuickShapeParams set = ShapeSized(320, 180, kind);
            if (kind == 0)
                set.GetQuickShape()->GetParam(0).SetValue(30);
            set.SetFill(&linear);
            set.SetTrans(&half);
            set.SetProjectAspect(whole);
            auto frame = DrawShape(set, CRect(0, 0, 320, 180));
            ASSERT_TRUE(frame);
            // Every kind covers some of the frame at the half opacity (not
            // all at its middle: the donut and the web have holes there).
            const CRect drawn = frame->GetLogicalRect();
            // Counts exact matches, so partly covered edge pixels with a lower alpha add nothing.
            int half = 0;
            for (LONG y = drawn.top; y < drawn.bottom; ++y)
                for (LONG x = drawn.left; x < drawn.right; ++x)
                    half += ShapePixel(*frame, x, y)[3] == 128;
            // The bound is a fiftieth of the drawn rectangle: 648 pixels for a full 180 x 180
            // square. An empty rectangle fails too, since 0 is not greater than 0.
            EXPECT_GT(half, drawn.Width() * drawn.Height() / 50) << kind;
            ClipTest::WritePicture(*frame, "quickshape_" + std::to_string(kind) + (whole ? "_project" : "_square")
                                               + ".png");
        }
    }
}
