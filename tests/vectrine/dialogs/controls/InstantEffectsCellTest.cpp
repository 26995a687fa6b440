// The Effects pane's cells: the style's name as the tip, written under the
// preview only in a tile taller than 50 pixels, and beside it in a list row.
#include "dialogs/controls/InstantEffectsGridCell.h"
#include "model/tables/gallery/InstantEffect.h"

#include <QuarnUiGdi/GridCtrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <climits>

namespace {

// Where the cell wrote text (window-text pixels) in a window-coloured field.
struct CaptionInk {
    bool any { false };
    CRect box { INT_MAX, INT_MAX, INT_MIN, INT_MIN };
};

CaptionInk DrawCell(const CInstantEffectsGridCell& cell, CSize size, bool list)
{
    CClientDC screen(static_cast<CWnd*>(nullptr));
    CDC dc;
    CBitmap bitmap;
    dc.CreateCompatibleDC(&screen);
    bitmap.CreateCompatibleBitmap(&screen, size.cx, size.cy);
    CBitmap* pOld = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, size.cx, size.cy, ::GetSysColor(COLOR_WINDOW));
    cell.Draw(dc, CRect(CPoint(0, 0), size), list);
    CaptionInk ink;
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            if (dc.GetPixel(x, y) == ::GetSysColor(COLOR_WINDOWTEXT)) {
                ink.any = true;
                ink.box.left = std::min<int>(ink.box.left, x);
                ink.box.top = std::min<int>(ink.box.top, y);
                ink.box.right = std::max<int>(ink.box.right, x + 1);
                ink.box.bottom = std::max<int>(ink.box.bottom, y + 1);
            }
    dc.SelectObject(pOld);
    return ink;
}

TEST(InstantEffectsCell, TheNameShowsUnderTallTilesAndBesideListRows)
{
    CInstantEffect effect(L"Soft Shadow", nullptr, false);
    const CInstantEffectsGridCell cell(&effect);
    EXPECT_EQ(cell.GetToolTip(), L"Soft Shadow");

    struct Case {
        CSize size;
        bool list;
        bool named;
    };
    const Case cases[] = {
        { { 80, 80 }, false, true },
        { { 51, 51 }, false, true },
        { { 50, 50 }, false, false },
        { { 200, 30 }, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.cx);
        const CaptionInk ink = DrawCell(cell, c.size, c.list);
        EXPECT_EQ(ink.any, c.named);
        if (!ink.any)
            continue;
        if (c.list) {
            EXPECT_GE(ink.box.left, c.size.cy + 3) << "right of the preview's column";
        } else {
            EXPECT_GT(ink.box.top, c.size.cy / 2) << "under the preview";
            EXPECT_GE(ink.box.left, 4);
            EXPECT_LE(ink.box.right, c.size.cx - 4);
        }
    }

    // A cell of no style draws nothing and has no tip.
    const CInstantEffectsGridCell none(nullptr);
    EXPECT_TRUE(none.GetToolTip().IsEmpty());
    EXPECT_FALSE(DrawCell(none, { 80, 80 }, false).any);
}

LPARAM At(CPoint point) { return MAKELPARAM(point.x, point.y); }

COLORREF PixelOf(CWnd& window, CPoint point)
{
    window.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    CClientDC dc(&window);
    return dc.GetPixel(point) & 0xFFFFFF;
}

// The grid of the Effects pane: with its hover highlight on, the tile under
// the pointer lies on the gradient in the grid's order, the selected one on
// it the other way round, both inside a highlight border; leaving the grid
// clears the hover. A list row is framed instead.
TEST(InstantEffectsCell, SelectedAndHoveredTilesLieOnTheGridsGradient)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    QuarnUiGdi::CGridCtrl grid;
    ASSERT_TRUE(grid.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 160, 48), &parent, 1));
    CInstantEffect first(L"First", nullptr, false), second(L"Second", nullptr, false);
    grid.AddCell(new CInstantEffectsGridCell(&first));
    grid.AddCell(new CInstantEffectsGridCell(&second));
    grid.SetCellSize(40);
    const COLORREF top = RGB(250, 240, 200), bottom = RGB(40, 60, 160);
    grid.SetGradientColours(top, bottom);
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT) & 0xFFFFFF, window = ::GetSysColor(COLOR_WINDOW) & 0xFFFFFF;
    const CRect cell0 = grid.GetItemRect(0), cell1 = grid.GetItemRect(1);
    const auto topOf = [](const CRect& r) { return CPoint(r.left + r.Width() / 2, r.top + 1); };
    const auto bottomOf = [](const CRect& r) { return CPoint(r.left + r.Width() / 2, r.bottom - 2); };
    const auto alike = [](COLORREF a, COLORREF b) {
        return std::abs(GetRValue(a) - GetRValue(b)) <= 12 && std::abs(GetGValue(a) - GetGValue(b)) <= 12 &&
               std::abs(GetBValue(a) - GetBValue(b)) <= 12;
    };

    // Without the highlight a pointer over a tile marks nothing.
    grid.SendMessage(WM_MOUSEMOVE, 0, At(cell0.CenterPoint()));
    EXPECT_EQ(grid.GetHoverItem(), -1);
    EXPECT_EQ(PixelOf(grid, topOf(cell0)), window);

    grid.EnableHoverHighlight(true);
    grid.SendMessage(WM_MOUSEMOVE, 0, At(cell0.CenterPoint()));
    EXPECT_EQ(grid.GetHoverItem(), 0);
    EXPECT_EQ(PixelOf(grid, cell0.TopLeft()), highlight) << "the border";
    EXPECT_TRUE(alike(PixelOf(grid, topOf(cell0)), top));
    EXPECT_TRUE(alike(PixelOf(grid, bottomOf(cell0)), bottom));
    EXPECT_EQ(PixelOf(grid, topOf(cell1)), window) << "the other tile is plain";

    grid.SetCurSel(1);
    EXPECT_TRUE(alike(PixelOf(grid, topOf(cell1)), bottom)) << "selected: the other way round";
    EXPECT_TRUE(alike(PixelOf(grid, bottomOf(cell1)), top));

    grid.SendMessage(WM_MOUSEMOVE, 0, At(cell1.CenterPoint()));
    EXPECT_EQ(grid.GetHoverItem(), 1);
    EXPECT_EQ(PixelOf(grid, topOf(cell0)), window) << "the pointer went on";
    grid.SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(grid.GetHoverItem(), -1);
    EXPECT_TRUE(alike(PixelOf(grid, topOf(cell1)), bottom)) << "the selection stays marked";

    // A list row: framed in the highlight colour, no gradient.
    grid.ModifyGridStyle(0, QuarnUiGdi::CGridCtrl::ListStyle);
    grid.SetCellSize(20);
    const CRect row1 = grid.GetItemRect(1);
    EXPECT_EQ(PixelOf(grid, CPoint(row1.right - 2, row1.top)), highlight);
    EXPECT_EQ(PixelOf(grid, CPoint(row1.right - 2, row1.top + row1.Height() / 2)), window);
    parent.DestroyWindow();
}

} // namespace
