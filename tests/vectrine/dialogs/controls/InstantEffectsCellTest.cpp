// The Effects pane's cells: the style's name as the tip, written under the
// preview only in a tile taller than 50 pixels, and beside it in a list row.
#include "dialogs/controls/InstantEffectsGridCell.h"
#include "model/tables/gallery/InstantEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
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

} // namespace
