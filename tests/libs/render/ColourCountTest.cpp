// The colour-counting draw mode of the bitmap context: which colours a
// drawing lists, and what it flags.
#include <vngdi.h>
#include <QuarnGDI/QuarnGDI.h>
#include <gtest/gtest.h>

using namespace QuarnGDI;

namespace {

struct Counted {
    std::vector<COLORREF> colours;
    std::vector<CString> names;
    BYTE flags { 0 };
};

// Draws a red square, a blue one, a red one again (under another name), a
// black-to-white gradient, a half transparency over green, and with
// `picture` a small bitmap, through the counting mode.
Counted CountScene(bool findDarkest, bool picture)
{
    CBitmapRC rc;
    EXPECT_TRUE(rc.Create(40, 10));
    CRenderContextStack stack(&rc);
    CDrawModeColourCount mode(findDarkest);
    rc.PushDrawMode(&mode);
    const CFillSolid red(RGB(255, 0, 0), _T("Red"));
    const CFillSolid blue(RGB(0, 0, 255), _T("Blue"));
    const CFillSolid red2(RGB(255, 0, 0), _T("Scarlet"));
    const CFillLinear ramp;
    const CFillSolid green(RGB(0, 160, 0));
    const CTransparencyFlat half(128);
    const std::pair<const CFill *, const CFill *> fills[] = {
        { &red, nullptr }, { &blue, nullptr }, { &red2, nullptr }, { &ramp, nullptr }, { &green, &half }
    };
    int x = 0;
    for (const auto &[fill, transparency] : fills) {
        CBrushSession brush(&stack, fill, transparency);
        CPenSession pen(&stack, nullptr, nullptr, nullptr);
        stack.DrawRectangle(CRect(x, 0, x + 6, 10));
        x += 7;
    }
    if (picture) {
        Kernel::CPtr<CLtBitmap> bits(new CLtBitmap(2, 2, 24));
        stack.DrawBitmap(*bits, CRect(36, 0, 40, 4));
    }
    rc.PopDrawMode();
    // The drawing itself still happened.
    EXPECT_EQ(rc.GetPixel(3, 5) & 0xFFFFFF, 0xFF0000u);
    Counted out;
    out.flags = mode.GetFlags();
    for (CColour *p : mode.TakeUsedColours()) {
        out.colours.push_back(p->GetRGB());
        out.names.push_back(p->GetName());
        delete p;
    }
    EXPECT_EQ(mode.GetUsedCount(), 0);
    return out;
}

}  // namespace

TEST(QuarnGDIColourCount, ListsEachColourValueOnceInTheOrderMet)
{
    const Counted c = CountScene(false, false);
    // The transparency lists nothing; the second red is the first one.
    const std::vector<COLORREF> expected = { RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 0, 0), RGB(255, 255, 255),
                                             RGB(0, 160, 0) };
    EXPECT_EQ(c.colours, expected);
    EXPECT_EQ(c.names[0], CString(_T("Red")));
    EXPECT_EQ(c.flags, 0);
}

TEST(QuarnGDIColourCount, DarkestLeadsWhenAskedAndPicturesAreFlagged)
{
    const Counted c = CountScene(true, true);
    ASSERT_EQ(c.colours.size(), 5u);
    EXPECT_EQ(c.colours[0], RGB(0, 0, 0));
    EXPECT_EQ(c.colours[1], RGB(255, 0, 0));
    EXPECT_EQ(c.colours[2], RGB(0, 0, 255));
    EXPECT_EQ(c.flags, CDrawModeColourCount::Flag_Pictures);
}

TEST(QuarnGDIColourCount, NothingIsCountedOncePopped)
{
    CBitmapRC rc;
    ASSERT_TRUE(rc.Create(10, 10));
    CRenderContextStack stack(&rc);
    CDrawModeColourCount mode;
    rc.PushDrawMode(&mode);
    rc.PopDrawMode();
    const CFillSolid red(RGB(255, 0, 0));
    CBrushSession brush(&stack, &red, nullptr);
    stack.DrawRectangle(CRect(0, 0, 10, 10));
    EXPECT_EQ(mode.GetUsedCount(), 0);
}
