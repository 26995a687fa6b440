// The rulers' ticks: the step chosen for a unit and a zoom, the lengths of
// the ticks across one step, a painted ruler of each direction (the origin's
// highlighted tick, the tick lengths in pixels, the edge lines, the shaded
// page, the pointer's mark), the windows of the corner box and the rulers,
// and the origin dragged out of the corner box.
#include "view/RulerMan.h"

#include <afxdc.h>

#include <gtest/gtest.h>

#include <string>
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

namespace {

// Every pixel of a device over a rectangle, row by row.
std::vector<COLORREF> Pixels(CDC& dc, const CRect& rect)
{
    std::vector<COLORREF> pixels;
    pixels.reserve(static_cast<size_t>(rect.Width() * rect.Height()));
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            pixels.push_back(dc.GetPixel(x, y));
    return pixels;
}

// Where the pixels of two pictures of one rectangle first differ, or "".
std::string FirstDifference(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b, const CRect& rect)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            return "at (" + std::to_string(rect.left + static_cast<int>(i) % rect.Width()) + ", " +
                   std::to_string(rect.top + static_cast<int>(i) / rect.Width()) + ")";
    return a.size() == b.size() ? "" : "sizes differ";
}

// A ruler painted whole into a bitmap of its size, or only over a clip
// rectangle into one first filled with a colour no ruler paints.
struct RulerPicture {
    CDC dc;
    CBitmap bitmap;
    CBitmap* pOld { nullptr };
    CRect client;

    RulerPicture(const RulerMan& rulers, const CRect& rect, bool horizontal, const CRect* pClip = nullptr)
        : client(rect)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(rect.Width(), rect.Height(), 1, 32, nullptr);
        pOld = dc.SelectObject(&bitmap);
        if (pClip == nullptr) {
            rulers.PaintRuler(dc, client, horizontal);
            return;
        }
        dc.FillSolidRect(&client, RGB(255, 0, 255));
        CRgn clip;
        clip.CreateRectRgnIndirect(pClip);
        dc.SelectClipRgn(&clip);
        rulers.PaintRuler(dc, client, horizontal);
        dc.SelectClipRgn(nullptr);
    }
    ~RulerPicture() { dc.SelectObject(pOld); }
};

// Layout 0 at (100, 100) less a scroll that is no whole pixel.
Q2DLtGeneral Scrolled(double pixelsPerInch, double dx, double dy)
{
    const double scale = pixelsPerInch / 72000.0;
    return Q2DLtGeneral(scale, 0, 100 - dx, 0, scale, 100 - dy);
}

} // namespace

// A ruler painted over part of itself (the mouse mark's pixels, a stretch
// across labels, its far side, where no tick reaches) gives there the pixels
// of a whole paint: at three zooms, scrolled, with the origin moved, both
// rulers.
TEST(RulerClip, APaintOverAClipBoxGivesThereThePixelsOfAWholePaint)
{
    constexpr int kLength = 400;
    for (const double perInch : { 12.0, 96.0, 768.0 }) {
        for (const bool horizontal : { true, false }) {
            RulerMan rulers(0);
            rulers.SetUnit(72000.0, kInches);
            rulers.SetTransforms(Scrolled(perInch, 1234.6, 777.3));
            rulers.SetPageExtent(-36000, -18000, 612000, 792000);
            rulers.InvalidateRulers(5000, -3000);
            rulers.SetCursorPosition(CPoint(203, 211));
            const CRect client = horizontal ? CRect(0, 0, kLength, RulerMan::kThickness)
                                            : CRect(0, 0, RulerMan::kThickness, kLength);
            RulerPicture whole(rulers, client, horizontal);
            const auto along = [&](int from, int to, int acrossFrom, int acrossTo) {
                return horizontal ? CRect(from, acrossFrom, to, acrossTo) : CRect(acrossFrom, from, acrossTo, to);
            };
            std::vector<CRect> clips;
            for (int at : { 0, 37, 99, 150, 203, 204, 311, 399 }) {
                CRect mark = RulerMan::MarkRect(horizontal, at);
                mark.right += 2;  // as the back buffer widens a paint's clip box
                mark.bottom += 2;
                clips.push_back(mark);
            }
            clips.push_back(along(88, 131, 0, RulerMan::kThickness));
            clips.push_back(along(1, 9, 3, 12));
            clips.push_back(along(0, kLength, RulerMan::kTicklessDepth, RulerMan::kThickness));
            clips.push_back(along(0, kLength, 0, RulerMan::kThickness));
            for (const CRect& clip : clips) {
                RulerPicture part(rulers, client, horizontal, &clip);
                CRect inside;
                inside.IntersectRect(&clip, &client);
                EXPECT_EQ(FirstDifference(Pixels(part.dc, inside), Pixels(whole.dc, inside), inside), "")
                    << (horizontal ? "horizontal" : "vertical") << " at " << perInch << " pixels per inch, clip "
                    << clip.left << "," << clip.top << "," << clip.right << "," << clip.bottom;
            }
        }
    }
}

// The mouse mark: a move invalidates the old and the new mark's pixels
// only, a transform passed again unchanged none, and after the mark has run
// back and forth over both rulers (painted after each move, after several
// at once and across a scroll) each ruler's pixels are those of a fresh
// paint with the mark at its last place: no mark is left behind.
TEST(RulerMark, TheMarkRepaintsItsOwnPixelsAndLeavesNoGhost)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 420, 300), nullptr,
                                0));
    RulerMan rulers(0);
    ASSERT_TRUE(rulers.Create(&parent, 100, nullptr));
    rulers.SetUnit(72000.0, kInches);
    rulers.SetPageExtent(0, 0, 612000, 792000);
    const Q2DLtGeneral view = Scrolled(96.0, 57.5, 31.25);
    rulers.SetTransforms(view);
    CWnd* pRulers[] = { parent.GetDlgItem(101), parent.GetDlgItem(102) };
    ASSERT_NE(pRulers[0], nullptr);
    ASSERT_NE(pRulers[1], nullptr);
    const auto paint = [&] {
        for (CWnd* pRuler : pRulers)
            pRuler->UpdateWindow();
    };
    paint();
    // The pixels waiting to be painted, as "left,top,right,bottom".
    const auto pending = [&](int which) {
        CRect update(0, 0, 0, 0);
        pRulers[which]->GetUpdateRect(&update);
        return std::to_string(update.left) + "," + std::to_string(update.top) + "," + std::to_string(update.right) +
               "," + std::to_string(update.bottom);
    };
    rulers.SetTransforms(view);
    EXPECT_EQ(pending(0), "0,0,0,0") << "the same transform again";
    EXPECT_EQ(pending(1), "0,0,0,0");
    rulers.SetCursorPosition(CPoint(150, 120));
    paint();
    rulers.SetCursorPosition(CPoint(153, 119));
    EXPECT_EQ(pending(0), "150,1,154,20") << "the old and the new mark";
    EXPECT_EQ(pending(1), "1,119,20,121");
    paint();
    rulers.SetCursorPosition(CPoint(153, 140));
    EXPECT_EQ(pending(0), "0,0,0,0") << "unmoved along the horizontal ruler";

    const struct {
        CPoint at;
        bool paint;  // painted before the next move
    } moves[] = {
        { CPoint(10, 30), true },   { CPoint(11, 31), true },  { CPoint(300, 250), true }, { CPoint(299, 249), false },
        { CPoint(40, 60), false },  { CPoint(41, 61), true },  { CPoint(205, 180), true }, { CPoint(206, 181), true },
        { CPoint(120, 90), false }, { CPoint(121, 90), true }, { CPoint(380, 270), true },
    };
    for (const auto& m : moves) {
        rulers.SetCursorPosition(m.at);
        if (m.paint)
            paint();
    }
    // Scrolled on: the rulers draw again whole, the mark where it was.
    rulers.SetTransforms(Scrolled(96.0, 64.5, 38.25));
    paint();
    for (const CPoint at : { CPoint(382, 268), CPoint(90, 75), CPoint(91, 76), CPoint(233, 97) }) {
        rulers.SetCursorPosition(at);
        paint();
    }
    for (int which = 0; which < 2; ++which) {
        const bool horizontal = which == 0;
        CRect client;
        pRulers[which]->GetClientRect(&client);
        RulerPicture fresh(rulers, client, horizontal);
        CClientDC shown(pRulers[which]);
        EXPECT_EQ(FirstDifference(Pixels(shown, client), Pixels(fresh.dc, client), client), "")
            << (horizontal ? "the horizontal ruler" : "the vertical ruler");
        // The mark is there, at the last place: the same ruler without a
        // mark differs along it and nowhere else.
        rulers.SetCursorPosition(CPoint(-1, -1));
        RulerPicture unmarked(rulers, client, horizontal);
        const CRect mark = RulerMan::MarkRect(horizontal, horizontal ? 233 : 97);
        const std::vector<COLORREF> with = Pixels(shown, mark), without = Pixels(unmarked.dc, mark);
        for (size_t i = 1; i < with.size(); ++i)
            EXPECT_NE(with[i], without[i]) << i;
        rulers.SetCursorPosition(CPoint(233, 97));
    }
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
