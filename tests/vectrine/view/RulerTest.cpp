// The rulers' ticks: the step chosen for a unit and a zoom, the lengths of
// the ticks across one step, a painted ruler of each direction (the origin's
// highlighted tick, the tick lengths in pixels, the edge lines, the shaded
// page, the pointer's mark), the windows of the corner box and the rulers,
// and the origin dragged out of the corner box.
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

// Paints one ruler into a bitmap of its window's size: layout 0 at pixel 100
// along it, one inch (72000) 96 pixels, a page of two inches from 0.
class RulerPainting : public ::testing::TestWithParam<bool>
{
protected:
    static constexpr int kLength = 400;

    void Paint(RulerMan& rulers, bool horizontal)
    {
        width = horizontal ? kLength : RulerMan::kThickness;
        height = horizontal ? RulerMan::kThickness : kLength;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        ASSERT_TRUE(bitmap.CreateBitmap(width, height, 1, 32, nullptr));
        pOld = dc.SelectObject(&bitmap);
        rulers.PaintRuler(dc, CRect(0, 0, width, height), horizontal);
    }
    void TearDown() override
    {
        if (pOld != nullptr)
            dc.SelectObject(pOld);
    }
    // The pixel at a place along the ruler and a depth across it.
    COLORREF At(int along, int across) const
    {
        return GetParam() ? dc.GetPixel(along, across) : dc.GetPixel(across, along);
    }
    // How far the ink reaches into the band from its edge at a place along.
    int TickLength(int along) const
    {
        int length = 0;
        while (length < RulerMan::kBand && At(along, RulerMan::kBand - 1 - length) == ::GetSysColor(COLOR_BTNTEXT))
            ++length;
        return length;
    }

    CDC dc;
    CBitmap bitmap;
    CBitmap* pOld { nullptr };
    int width { 0 }, height { 0 };
};

// The origin's tick is highlighted, every tick has its length up from the
// band's edge at 20, the edge lines lie at 19 and 20, the page is shaded
// and the pointer's mark is inverted over the band.
TEST_P(RulerPainting, TicksEdgesPageAndMarkLieWhereTheRulerPutsThem)
{
    const bool horizontal = GetParam();
    RulerMan rulers(0);
    rulers.SetUnit(72000.0, kInches);
    rulers.SetTransforms(Q2DLtGeneral(96.0 / 72000.0, 0, 100, 0, 96.0 / 72000.0, 100));
    rulers.SetPageExtent(0, 0, 144000, 144000);
    rulers.SetCursorPosition(CPoint(350, 350));
    Paint(rulers, horizontal);

    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(At(100, RulerMan::kBand - 1), ::GetSysColor(COLOR_ACTIVECAPTION)) << "the origin";
    const struct {
        int along;
        int length;
    } ticks[] = {
        { 196, 9 },  // 1
        { 148, 8 },  // a half
        { 124, 7 },  // a quarter
        { 112, 5 },  // an eighth
        { 106, 3 },  // a sixteenth
        { 4, 9 },    // -1, left of (above) the origin
    };
    for (const auto& t : ticks)
        EXPECT_EQ(TickLength(t.along), t.length) << t.along;
    // Between ticks, outside the page: the edge lines, and the face past them.
    EXPECT_EQ(At(301, RulerMan::kBand - 1), ::GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(At(301, RulerMan::kBand), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(At(301, RulerMan::kBand + 2), face);
    EXPECT_EQ(At(301, RulerMan::kThickness - 1), face);
    // Inside the page (0 to 2 inches) the band is lighter than the face.
    const COLORREF band = At(170, 12), outside = At(320, 12);
    EXPECT_EQ(outside, face);
    EXPECT_NE(band, face);
    EXPECT_GE(GetRValue(band) + GetGValue(band) + GetBValue(band), GetRValue(face) + GetGValue(face) + GetBValue(face));
    // The mark: from 2 down to the band's edge at the pointer, nowhere else.
    const COLORREF highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF inverted = RGB(GetRValue(face) ^ GetRValue(highlight), GetGValue(face) ^ GetGValue(highlight),
                                  GetBValue(face) ^ GetBValue(highlight));
    EXPECT_EQ(At(350, 12), inverted);
    EXPECT_EQ(At(350, 1), face);
    EXPECT_EQ(At(351, 12), face);
}

INSTANTIATE_TEST_SUITE_P(BothRulers, RulerPainting, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Horizontal" : "Vertical";
                         });

// The corner box and the rulers as windows of a parent: the box at home
// hides its outer edge, the rulers run the parent's whole width and height
// under it, and a moved box takes them along, kept inside the parent.
TEST(RulerLayout, TheRulersFollowTheCornerBoxAndItStaysInsideTheWindow)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr,
                                0));
    RulerMan rulers(0);
    ASSERT_TRUE(rulers.Create(&parent, 100, nullptr));
    const auto rect = [&](UINT id) {
        CRect r;
        parent.GetDlgItem(id)->GetWindowRect(&r);
        parent.ScreenToClient(&r);
        return r;
    };
    const struct {
        CSize move;
        CPoint corner;
    } cases[] = {
        { CSize(0, 0), CPoint(-1, -1) },       // a layout at home keeps it there
        { CSize(101, 61), CPoint(100, 60) },
        { CSize(0, 0), CPoint(100, 60) },      // and nowhere else either
        { CSize(1000, 1000), CPoint(274, 174) },  // the box's right and bottom stay inside
        { CSize(-1000, -5), CPoint(-1, 169) },
    };
    for (const auto& c : cases) {
        rulers.MoveCorner(c.move.cx, c.move.cy);
        rulers.Layout();
        const CPoint at = c.corner;
        EXPECT_EQ(rulers.GetCornerPosition(), at);
        EXPECT_EQ(rulers.GetCornerCentre(), at + CSize(6, 6));
        EXPECT_EQ(rect(100), CRect(at, CSize(25, 25))) << "the corner box";
        EXPECT_EQ(rect(101), CRect(0, at.y, 300, at.y + 26)) << "the horizontal ruler";
        EXPECT_EQ(rect(102), CRect(at.x, 0, at.x + 26, 200)) << "the vertical ruler";
    }
    // A double-click on the box takes it home and the origin back to 0.
    rulers.InvalidateRulers(5000, 7000);
    parent.GetDlgItem(100)->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(rulers.GetCornerPosition(), CPoint(-1, -1));
    EXPECT_EQ(rulers.GetOrigin(), CPoint(0, 0));
    EXPECT_EQ(rect(101), CRect(0, -1, 300, 25));
    parent.DestroyWindow();
}

// Dragging the origin out of the corner box draws a cross-hair across the
// measured window that follows the pointer and goes when the button is let
// go, where the origin then lies; the rulers paint through their back
// buffers.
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
    rulers.SetTransforms(Q2DLtGeneral(0.01, 0, 0, 0, 0.01, 0));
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
    // The box's pixel (150, 60) is the parent's (149, 59).
    EXPECT_EQ(rulers.GetOrigin(), CPoint(14900, 5900));
    EXPECT_EQ(rulers.GetCornerPosition(), CPoint(-1, -1)) << "the box stays where it was";
    // Painting through the back buffer.
    CWnd* pRuler = parent.GetDlgItem(101);
    ASSERT_NE(pRuler, nullptr);
    pRuler->Invalidate(FALSE);
    pRuler->UpdateWindow();
    {
        CClientDC dc(pRuler);
        EXPECT_EQ(dc.GetPixel(200, 2), ::GetSysColor(COLOR_BTNFACE));
    }
    parent.DestroyWindow();
}
