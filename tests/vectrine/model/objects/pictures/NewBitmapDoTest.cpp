// The picture object: it draws its bitmap into its rectangle under its
// transform, keeps scaling in the rectangle, goes through an archive, and
// shows its adjustments, which arrive from a worker thread through the main
// window's message, and asks again when its request was refused.
#include "PicturesTestSupport.h"

#include "model/objects/pictures/NewBitmapDo.h"

#include <Common/FF.h>
#include <Q2DLtRotate.h>
#include <Q2DLtScale.h>
#include <Q2DLtTranslate.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/transparency/TransparencyAttributes.h>
#include <Raster/BrightnessContrastParams.h>
#include <Raster/CompositeFilterParams.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace PicturesTest;

namespace {

// None of the test pictures has this colour, so a pixel equal to it was not painted.
constexpr COLORREF kPaper = RGB(250, 250, 250);

// A 200 x 200 pixel sheet of 200000 x 200000 units.
struct Sheet {
    Sheet()
    {
        // The layout puts 1000 units on a pixel, so a picture at 40000 to 120000 covers pixels 40
        // to 120.
        const CRect layout(0, 0, 200000, 200000);
        target.Create(200, 200, &layout);
        target.Clear(kPaper);
    }
    COLORREF At(int x, int y) const
    {
        // The bitmap gives 0xAARRGGBB while a COLORREF keeps red in the low byte, so the channels
        // are taken apart and put together again. Alpha is dropped.
        const DWORD argb = target.GetPixel(x, y);
        return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    }
    QuarnGDI::CBitmapRC target;
};

// The picture fills an 80 x 80 pixel square in the middle of a Sheet. With quarters on, the base
// colour passed here is overwritten everywhere. With quarters off the square is uniform, which
// lets a test sample any pixel after an adjustment.
Kernel::CPtr<CNewBitmapDo> MakePicture(bool quarters = true)
{
    Kernel::CPtr<CNewBitmapDo> picture = new CNewBitmapDo(MakeResource(20, 20, 0xFF6496C8, quarters).Get());
    picture->SetBounds(CRect(40000, 40000, 120000, 120000));
    return picture;
}

}  // namespace

TEST(NewBitmapDo, ANewPictureTakesItsBitmapsSize)
{
    Kernel::CPtr<CNewBitmapDo> picture = new CNewBitmapDo(MakeResource(30, 12, 0xFF000000).Get());
    EXPECT_EQ(picture->GetRect(), CRect(0, 0, 30, 12));
    EXPECT_EQ(picture->GetTypeName(), CString(L"Bitmap"));
    EXPECT_EQ(picture->GetContextId(), 33069);
    // A new picture counts as changed until it is rendered, as the drawing test below confirms.
    EXPECT_TRUE(picture->IsChanged());
    EXPECT_FALSE(picture->IsAdjusted());
    EXPECT_TRUE(picture->GetFill(false, false).IsNone());
    EXPECT_TRUE(picture->IsCurveClosed());
}

// Each case starts from a 20 x 20 rectangle. A scale is moved out of the transform into the
// rectangle, so 3 by 2 gives 60 x 40. A mirror contributes its size but not its sign, so -2 by 1
// gives a 40 x 20 rectangle with positive sides. A move changes the transform and leaves the
// rectangle alone.
TEST(NewBitmapDo, ScalingGrowsTheRectangleAndRotationStaysInTheTransform)
{
    struct Case {
        const char* name;
        Q2DLtGeneral t;
        CRect rect;
        bool rotated;
    } cases[] = {
        { "scale", Q2DLtGeneral(Q2DLtScale(3, 2)), CRect(0, 0, 60, 40), false },
        { "mirror", Q2DLtGeneral(Q2DLtScale(-2, 1)), CRect(0, 0, 40, 20), false },
        { "move", Q2DLtGeneral(Q2DLtTranslate(500, 700)), CRect(0, 0, 20, 20), false },
        { "scale then rotate", [] {
              // Order matters here: the scale comes first and the rotation is appended. Angles are
              // in hundredths of a degree, so 3000 is 30 degrees and 20 x 4 = 80 is the side
              // expected.
              Q2DLtGeneral t(Q2DLtScale(4, 4));
              t += Q2DLtRotate(3000);
              return t;
          }(), CRect(0, 0, 80, 80), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kernel::CPtr<CNewBitmapDo> picture = new CNewBitmapDo(MakeResource(20, 20, 0xFF000000).Get());
        // Read before Transform, because the expected box is computed from the untransformed
        // place.
        const CRect before = picture->GetBoundsRect(0);
        picture->Transform(c.t);
        EXPECT_EQ(picture->GetRect(), c.rect);
        EXPECT_EQ(picture->GetTransform().IsRotateOrShear() != FALSE, c.rotated);
        // The object lands where the transform sends it either way.
        CRect expected = before;
        // A rotated rectangle is compared by its enclosing box. The tolerance of 2 units leaves
        // room for corners rounded to whole units.
        c.t.ApplyToMaxRect(expected);
        const CRect box = picture->GetBoundsRect(0);
        EXPECT_NEAR(box.left, expected.left, 2);
        EXPECT_NEAR(box.right, expected.right, 2);
        EXPECT_NEAR(box.bottom, expected.bottom, 2);
        if (!c.rotated) {
            // No scale is left in the transform.
            const Q2DLtScale s = picture->GetTransform().GetScale();
            // The absolute value lets the mirror case pass with a factor of -1.
            EXPECT_NEAR(std::fabs(s.GetScaleX()), 1.0, 1e-9);
            EXPECT_NEAR(std::fabs(s.GetScaleY()), 1.0, 1e-9);
        }
    }
    // Rotating a scaled picture keeps the whole scale in the rectangle.
    Kernel::CPtr<CNewBitmapDo> picture = new CNewBitmapDo(MakeResource(20, 20, 0xFF000000).Get());
    // The side grows to 20 x 5 = 100, and the 45 degree turn that follows adds no scale. The sine
    // and cosine leave small errors, hence the wider tolerance at the end.
    picture->Transform(Q2DLtGeneral(Q2DLtScale(5, 5)));
    picture->Transform(Q2DLtGeneral(Q2DLtRotate(4500)));
    EXPECT_EQ(picture->GetRect(), CRect(0, 0, 100, 100));
    EXPECT_NEAR(picture->GetTransform().GetScale().GetScaleX(), 1.0, 1e-6);
}

TEST(NewBitmapDo, DrawsItsBitmapIntoItsRectangleUnderItsTransform)
{
    Sheet sheet;
    QuarnGDI::CRenderContextStack stack(&sheet.target);
    Kernel::CPtr<CNewBitmapDo> picture = MakePicture();
    picture->Render(&stack);
    // Drawing clears the changed flag that the constructor left set.
    EXPECT_FALSE(picture->IsChanged());
    // Quarters of the 80 x 80 pixel square: red, green, blue, yellow.
    EXPECT_EQ(sheet.At(60, 60), RGB(0xD0, 0x30, 0x30));
    // The square spans pixels 40 to 120 and its quarters meet at 80. Samples at 60 and 100
    // therefore fall in the middle of a quarter, away from edges where colours could blend, and
    // (30, 30) lies outside.
    EXPECT_EQ(sheet.At(100, 60), RGB(0x30, 0xA0, 0x30));
    EXPECT_EQ(sheet.At(60, 100), RGB(0x30, 0x50, 0xD0));
    EXPECT_EQ(sheet.At(100, 100), RGB(0xE0, 0xC0, 0x20));
    EXPECT_EQ(sheet.At(30, 30), kPaper);

    // Turned by 90 degrees about its centre: the red quarter moves to the
    // top right.
    Sheet turned;
    QuarnGDI::CRenderContextStack turnedStack(&turned.target);
    // The pivot is the centre of the 40000 to 120000 square, so the turned picture covers the same
    // pixels and the same sample points can be used.
    picture->Transform(Q2DLtGeneral(CPoint(80000, 80000), Q2DLtRotate(9000)));
    picture->Render(&turnedStack);
    // The rectangle starts at 0, 0 although the picture was placed at 40000, so its position is
    // held by the transform.
    EXPECT_EQ(picture->GetRect(), CRect(0, 0, 80000, 80000));
    const COLORREF red = RGB(0xD0, 0x30, 0x30);
    // Either neighbouring quarter is accepted, so the check does not depend on the direction of
    // positive angles. No turn or a half turn would still fail.
    EXPECT_TRUE(turned.At(100, 60) == red || turned.At(60, 100) == red);
    EXPECT_NE(turned.At(60, 60), red);
}

TEST(NewBitmapDo, ItsAdjustmentArrivesThroughTheMainWindowsMessage)
{
    // The receiver comes first so that a window is registered before SetAdjustments can start a
    // thread. Being declared before the picture, it is also destroyed after it.
    CReceiver receiver;
    Kernel::CPtr<CNewBitmapDo> picture = MakePicture(false);
    CCompositeFilterParams list;
    list.Add(new CBrightnessContrastParams(20, 0));
    picture->SetAdjustments(&list);
    EXPECT_TRUE(picture->IsAdjusted());
    int brightness = 0, contrast = 0;
    ASSERT_TRUE(picture->GetBrightnessContrast(brightness, contrast));
    EXPECT_EQ(brightness, 20);
    // The result arrives as a posted message, which is handled while this thread pumps. Without
    // pumping the adjusted bitmap would stay null.
    ASSERT_TRUE(CReceiver::PumpUntil([&] { return picture->GetAdjustedBitmap() != nullptr; }));
    // Brightness 20 adds 20 percent of 255, which is 51: 100 becomes 151 (0x97), 150 becomes 201
    // (0xC9) and 200 becomes 251 (0xFB).
    EXPECT_FALSE(picture->IsAdjustmentPending());
    // 0x64, 0x96, 0xC8 each raised by 51.
    EXPECT_EQ(picture->GetAdjustedBitmap()->GetPixel(3, 3) & 0xFFFFFF, 0x97C9FBu);

    Sheet sheet;
    QuarnGDI::CRenderContextStack stack(&sheet.target);
    picture->Render(&stack);
    EXPECT_EQ(sheet.At(80, 80), RGB(0x97, 0xC9, 0xFB));

    // No list: drawn from the resource again.
    picture->SetAdjustments(nullptr);
    // No pumping is needed here: clearing the list drops the adjusted bitmap at once.
    EXPECT_EQ(picture->GetAdjustedBitmap(), nullptr);
    EXPECT_FALSE(picture->GetBrightnessContrast(brightness, contrast));
    Sheet plain;
    QuarnGDI::CRenderContextStack plainStack(&plain.target);
    picture->Render(&plainStack);
    EXPECT_EQ(plain.At(80, 80), RGB(0x64, 0x96, 0xC8));
}

// Two gated requests fill the manager, a third is turned away, and opening the gate lets it
// through. The test makes no second call for the third picture, so the retry has to come from the
// handling of a finished thread.
TEST(NewBitmapDo, ARefusedRequestIsMadeAgainWhenAThreadFinishes)
{
    CReceiver receiver;
    AdjustImageThreadManager& manager = AdjustImageThreadManager::Instance();
    Kernel::CPtr<CNewBitmapDo> busyA = MakePicture(), busyB = MakePicture();
    CGatedParams gated;
    busyA->SetAdjustments(&gated);
    busyB->SetAdjustments(&gated);
    // Both filters are held at the gate, so the count cannot fall before the third request is
    // made.
    ASSERT_EQ(manager.GetThreadCount(), 2);

    Kernel::CPtr<CNewBitmapDo> picture = MakePicture(false);
    const CBrightnessContrastParams brighter(20, 0);
    picture->SetAdjustments(&brighter);
    // Still 2: the request got no thread, yet the picture keeps reporting it as pending.
    EXPECT_EQ(manager.GetThreadCount(), 2);
    EXPECT_TRUE(picture->IsAdjustmentPending());

    // Opening the gate ends both busy filters. Their finish messages are then dispatched by the
    // pump, which gives the waiting picture its turn.
    Gate() = true;
    ASSERT_TRUE(CReceiver::PumpUntil([&] { return picture->GetAdjustedBitmap() != nullptr; }));
    EXPECT_EQ(picture->GetAdjustedBitmap()->GetPixel(0, 0) & 0xFFFFFF, 0x97C9FBu);
    EXPECT_FALSE(picture->IsAdjustmentPending());
}

TEST(NewBitmapDo, APictureDestroyedDuringItsAdjustmentGetsNothing)
{
    CReceiver receiver;
    AdjustImageThreadManager& manager = AdjustImageThreadManager::Instance();
    Kernel::CPtr<CNewBitmapDo> picture = MakePicture();
    CGatedParams gated;
    picture->SetAdjustments(&gated);
    ASSERT_EQ(manager.GetThreadCount(), 1);
    // This drops the handle the test holds while the filter is still at the gate. The gate stays
    // closed, so the filter can end only by being cancelled, and a count of 0 shows that it was.
    picture = nullptr;
    // The aborted thread still posts; collecting it delivers nothing.
    ASSERT_TRUE(CReceiver::PumpUntil([&] { return manager.GetThreadCount() == 0; }));
}

TEST(NewBitmapDo, GoesThroughAnArchive)
{
    Kernel::CPtr<CNewBitmapDo> picture = MakePicture();
    picture->SetLineStyle(QuarnGDI::CLineStyleSolid(900), QuarnGDI::CLineStyle::MaskAll);
    picture->SetLineFill(QuarnGDI::CFillSolid(RGB(10, 20, 30)));
    picture->Transform(Q2DLtGeneral(Q2DLtRotate(1500)));
    {
        // The receiver lives just for this block. Its destructor stops the adjustment thread and
        // collects its message, so no work is running when the picture is stored, while the list
        // itself stays set.
        CReceiver receiver;
        CCompositeFilterParams list;
        list.Add(new CBrightnessContrastParams(-10, 25));
        picture->SetAdjustments(&list);
    }
    const TestSupport::Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) { picture->Serialize(ar); });

    Kernel::CPtr<CNewBitmapDo> loaded = new CNewBitmapDo;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) { loaded->Serialize(ar); });
    EXPECT_EQ(loaded->GetRect(), picture->GetRect());
    EXPECT_EQ(loaded->GetBoundsRect(0), picture->GetBoundsRect(0));
    ASSERT_NE(loaded->GetBitmapResource(), nullptr);
    // The loaded picture has its own resource, so the bitmaps are compared by content and not by
    // pointer.
    EXPECT_TRUE(*loaded->GetBitmapResource()->GetBitmap() == *picture->GetBitmapResource()->GetBitmap());
    ASSERT_NE(loaded->GetAdjustments(), nullptr);
    EXPECT_TRUE(loaded->GetAdjustments()->IsEqual(*picture->GetAdjustments()));
    EXPECT_TRUE(loaded->IsAdjusted());
    EXPECT_EQ(loaded->GetAdjustedBitmap(), nullptr);  // not saved
    EXPECT_EQ(loaded->GetLineStyle()->GetWidth(), 900);

    // Schema 1 ends before the transparency attributes.
    TestSupport::Bytes older = bytes;
    // Confirms that the first byte holds the current schema before it is patched. If the schema is
    // raised, this stops the test before it cuts the wrong bytes.
    ASSERT_EQ(older[0], 2);
    older[0] = 1;
    // This picture has no transparency attributes, and an empty object reference takes a two-byte
    // tag in an archive. Dropping two bytes therefore removes the whole part that schema 1 lacks.
    // With attributes set, more would have to go.
    older.resize(older.size() - 2);
    Kernel::CPtr<CNewBitmapDo> old = new CNewBitmapDo;
    TestSupport::LoadArchive(older, [&](CArchive& ar) { old->Serialize(ar); });
    EXPECT_EQ(old->GetRect(), picture->GetRect());
    // A newer schema is refused.
    TestSupport::Bytes newer = bytes;
    newer[0] = 3;
    EXPECT_EQ(TestSupport::LoadCause(newer, [](CArchive& ar) {
                  Kernel::CPtr<CNewBitmapDo> p = new CNewBitmapDo;
                  p->Serialize(ar);
              }),
              CArchiveException::badSchema);
}

TEST(NewBitmapDo, ItsTransparencyAttributesLeaveOutTheirColourThroughCopiesAndArchives)
{
    Kernel::CPtr<CNewBitmapDo> picture = MakePicture();
    QuarnGDI::CTransparencyAttributes red;
    // Exactly the colour of the top left quarter that MakeBitmap paints.
    red.SetTransparentRGB(RGB(0xD0, 0x30, 0x30));
    picture->SetTransparencyAttributes(&red);
    ASSERT_NE(picture->GetTransparencyAttributes(), nullptr);

    const TestSupport::Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) { picture->Serialize(ar); });
    Kernel::CPtr<CNewBitmapDo> loaded = new CNewBitmapDo;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) { loaded->Serialize(ar); });
    Kernel::CPtr<CNewBitmapDo> copy = static_cast<CNewBitmapDo*>(picture->Clone());
    // The original, the loaded and the cloned picture must behave alike. Each gets a new sheet, so
    // paper at (60, 60) cannot be left over from an earlier pass.
    for (CNewBitmapDo* p : { picture.Get(), loaded.Get(), copy.Get() }) {
        ASSERT_NE(p->GetTransparencyAttributes(), nullptr);
        EXPECT_TRUE(*p->GetTransparencyAttributes() == red);
        Sheet sheet;
        QuarnGDI::CRenderContextStack stack(&sheet.target);
        p->Render(&stack);
        // The red quarter is left out; the others show.
        EXPECT_EQ(sheet.At(60, 60), kPaper);
        EXPECT_EQ(sheet.At(100, 60), RGB(0x30, 0xA0, 0x30));
        // Rendering must put the stack back as it was, or the next object drawn on it would lose
        // this colour too.
        EXPECT_EQ(stack.GetTransparencyAttributes(), nullptr);
        if (p == loaded.Get()) {
            std::filesystem::create_directories(VN_TEST_OUTPUT);
            sheet.target.GetBitmap()->Save(CString((std::filesystem::path(VN_TEST_OUTPUT) / "picture-red-left-out.png").c_str()));
        }
    }
    // Cleared: the whole picture again.
    picture->SetTransparencyAttributes(nullptr);
    Sheet sheet;
    QuarnGDI::CRenderContextStack stack(&sheet.target);
    picture->Render(&stack);
    // The red quarter is back, so leaving it out did not alter the bitmap itself.
    EXPECT_EQ(sheet.At(60, 60), RGB(0xD0, 0x30, 0x30));
}

TEST(NewBitmapDo, AReplacementShowsTheOtherImageInThisPicturesPlace)
{
    // The replacement asks for its own adjustment: nothing stays listed afterwards.
    CReceiver receiver;
    Kernel::CPtr<CNewBitmapDo> picture = MakePicture();
    picture->SetLineStyle(QuarnGDI::CLineStyleSolid(900), QuarnGDI::CLineStyle::MaskAll);
    QuarnGDI::CTransparencyAttributes white;
    white.SetTransparentRGB(RGB(255, 255, 255));
    picture->SetTransparencyAttributes(&white);
    {
        // The list dies with this block, while the checks at the end still read the adjustments
        // through the picture.
        CCompositeFilterParams list;
        list.Add(new CBrightnessContrastParams(-10, 25));
        picture->SetAdjustments(&list);
    }
    // The other image differs in pixel size and proportions, 10 x 30 against 20 x 20, so matching
    // bounds below cannot come about by chance.
    Kernel::CPtr<CNewBitmapDo> other = new CNewBitmapDo(MakeResource(10, 30, 0xFF204060).Get());
    other->SetBounds(CRect(0, 0, 5000, 15000));

    Kernel::CPtr<CNewBitmapDo> replacement;
    replacement = picture->MakeReplacement(*other);
    ASSERT_TRUE(replacement);
    // Pointer equality: the replacement shares the other picture's resource and does not duplicate
    // the pixels. Place, line, adjustments and transparency come from this picture.
    EXPECT_EQ(replacement->GetBitmapResource(), other->GetBitmapResource());
    EXPECT_EQ(replacement->GetBoundsRect(0), picture->GetBoundsRect(0));
    ASSERT_NE(replacement->GetLineStyle(), nullptr);
    EXPECT_EQ(replacement->GetLineStyle()->GetWidth(), 900);
    ASSERT_NE(replacement->GetAdjustments(), nullptr);
    EXPECT_TRUE(replacement->GetAdjustments()->IsEqual(*picture->GetAdjustments()));
    ASSERT_NE(replacement->GetTransparencyAttributes(), nullptr);
    EXPECT_TRUE(*replacement->GetTransparencyAttributes() == white);
    // The other picture is left as it was.
    EXPECT_EQ(other->GetBoundsRect(0), CRect(0, 0, 5000, 15000));
    EXPECT_EQ(other->GetTransparencyAttributes(), nullptr);
}
