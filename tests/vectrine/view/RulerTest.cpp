// The rulers' ticks: the step chosen for a unit and a zoom, the lengths of
// the ticks across one step, and a painted ruler: the origin's highlighted
// tick, the tick lengths in pixels and the shaded page.
#include "view/RulerMan.h"

#include <afxdc.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kInches = 1, kMillimetres = 2;

} // namespace

TEST(RulerTicks, StepsComeFromTheUnitsTableThenDoubleAndFivefold)
{
    struct Case { int unit; double pixelsPerUnit; int digits; RulerMan::Ticks ticks; };
    const Case cases[] = {
        { kInches, 96.0, 1, { 1, 2, 3 } },                 // 48 -> 24 -> 12 -> 6 pixels
        { kInches, 24.0, 1, { 1, 2, 1 } },
        { kInches, 4.0, 2, { 20, 2, 3 } },                 // the table's last pair
        { kInches, 0.1, 3, { 2000, 2, 4 } },               // 20 x 2 x 5 x 2 x 5
        { kMillimetres, 96.0 / 25.4, 1, { 10, 5, 1 } },
        { kMillimetres, 96.0 / 25.4 / 8, 2, { 100, 5, 1 } },
        { 99, 1.0, 1, { 100, 5, 2 } },                     // a unit without a row counts like pixels
    };
    for (const Case& c : cases) {
        const RulerMan::Ticks ticks = RulerMan::ComputeTicks(c.unit, c.pixelsPerUnit, c.digits);
        EXPECT_EQ(ticks.major, c.ticks.major) << c.unit << " at " << c.pixelsPerUnit;
        EXPECT_EQ(ticks.divisions, c.ticks.divisions) << c.unit << " at " << c.pixelsPerUnit;
        EXPECT_EQ(ticks.levels, c.ticks.levels) << c.unit << " at " << c.pixelsPerUnit;
    }
}

TEST(RulerTicks, AnInchAtNinetySixPixelsHasHalvesQuartersEighthsAndSixteenths)
{
    EXPECT_EQ(RulerMan::StepTicks({ 1, 2, 3 }),
              (std::vector<int> { 9, 3, 5, 3, 7, 3, 5, 3, 8, 3, 5, 3, 7, 3, 5, 3 }));
    // Past four levels the coarser ones take the first drawn level's length.
    const std::vector<int> deep = RulerMan::StepTicks({ 1, 1, 5 });
    ASSERT_EQ(deep.size(), 32u);
    EXPECT_EQ(deep[16], 8);
    EXPECT_EQ(deep[8], 8);
    EXPECT_EQ(deep[1], 3);
}

TEST(RulerPainting, OriginTickIsHighlightedTicksHaveTheirLengthsAndThePageIsShaded)
{
    // One inch of layout (72000) is 96 pixels; layout 0 lies at window
    // pixel 118, which is ruler pixel 100 (the ruler starts after the corner).
    RulerMan rulers(0);
    rulers.SetUnit(72000.0, kInches);
    rulers.SetTransforms(Q2DLtGeneral(96.0 / 72000.0, 0, 118, 0, 96.0 / 72000.0, 118));
    rulers.SetPageExtent(0, 0, 144000, 144000);
    const int width = 400, height = RulerMan::kThickness;
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(width, height, 1, 32, nullptr));
    CBitmap* pOld = dc.SelectObject(&bitmap);
    rulers.PaintRuler(dc, CRect(0, 0, width, height), true);

    const COLORREF face = ::GetSysColor(COLOR_BTNFACE), ink = ::GetSysColor(COLOR_BTNTEXT);
    const COLORREF zero = ::GetSysColor(COLOR_ACTIVECAPTION);
    const auto tickLength = [&](int x) {
        int length = 0;
        while (length < height && dc.GetPixel(x, height - 1 - length) == ink)
            ++length;
        return length;
    };
    EXPECT_EQ(dc.GetPixel(100, height - 1), zero);
    EXPECT_EQ(tickLength(196), 9);   // 1
    EXPECT_EQ(tickLength(148), 8);   // a half
    EXPECT_EQ(tickLength(124), 7);   // a quarter
    EXPECT_EQ(tickLength(112), 5);   // an eighth
    EXPECT_EQ(tickLength(106), 3);   // a sixteenth
    EXPECT_EQ(tickLength(4), 9);     // -1, left of the origin
    // Inside the page (0 to 2 inches) the band is lighter than the face.
    const COLORREF band = dc.GetPixel(170, 4), outside = dc.GetPixel(320, 4);
    EXPECT_EQ(outside, face);
    EXPECT_NE(band, face);
    EXPECT_GE(GetRValue(band) + GetGValue(band) + GetBValue(band), GetRValue(face) + GetGValue(face) + GetBValue(face));
    dc.SelectObject(pOld);
}

// Dragging the origin out of the corner box draws a cross-hair across the
// measured window that follows the pointer and goes when the button is let
// go; the rulers paint through their back buffers.
TEST(RulerCrossHair, FollowsTheOriginDragAndGoesAtTheDrop)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr,
                                0));
    {
        CClientDC dc(&parent);
        dc.FillSolidRect(0, 0, 300, 200, RGB(255, 255, 255));
    }
    RulerMan rulers(0);
    ASSERT_TRUE(rulers.Create(&parent, 100, nullptr));
    CWnd* pCorner = parent.GetDlgItem(100);
    ASSERT_NE(pCorner, nullptr);
    CRect corner;
    pCorner->GetClientRect(&corner);
    const CPoint handle = RulerMan::CornerHandle(corner).CenterPoint();
    const auto pixel = [&](int x, int y) {
        CClientDC dc(&parent);
        return dc.GetPixel(x, y);
    };
    pCorner->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(handle.x, handle.y));
    const struct {
        CPoint at;  // corner box pixels
    } moves[] = { { CPoint(120, 90) }, { CPoint(150, 60) } };
    CPoint previous(-1, -1);
    for (const auto& m : moves) {
        pCorner->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(m.at.x, m.at.y));
        CPoint at = m.at;
        pCorner->MapWindowPoints(&parent, &at, 1);
        EXPECT_EQ(rulers.GetCrossHair(), at);
        EXPECT_EQ(pixel(at.x, 190), RGB(66, 0, 0)) << "the vertical line";
        EXPECT_EQ(pixel(290, at.y), RGB(66, 0, 0)) << "the horizontal line";
        if (previous.x >= 0) {
            EXPECT_EQ(pixel(previous.x, 190), RGB(255, 255, 255)) << "the last line went";
        }
        previous = at;
    }
    pCorner->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(150, 60));
    EXPECT_EQ(rulers.GetCrossHair(), CPoint(-1, -1));
    EXPECT_EQ(pixel(previous.x, 190), RGB(255, 255, 255));
    // Painting through the back buffer.
    CWnd* pRuler = parent.GetDlgItem(101);
    ASSERT_NE(pRuler, nullptr);
    pRuler->Invalidate(FALSE);
    pRuler->UpdateWindow();
    {
        CClientDC dc(pRuler);
        EXPECT_EQ(dc.GetPixel(2, 2), ::GetSysColor(COLOR_BTNFACE));
    }
    parent.DestroyWindow();
}
