// "BitmapPane" windows of a dialog template: the text names the bitmap, the
// frame and the grid; the window takes one frame's size (and the edge's);
// the frame drawn is the grid cell, and a missing bitmap leaves the size.
#include "data/ControlsTestRes.h"
#include "dialogs/BitmapPane.h"

#include <gtest/gtest.h>

namespace {

COLORREF PixelOf(CWnd* window, CPoint at)
{
    CRect client;
    window->GetClientRect(&client);
    CClientDC screen(window);
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, client.Width(), client.Height());
    CBitmap* old = memory.SelectObject(&bitmap);
    static_cast<CCheckPane*>(window)->DrawAll(&memory);
    const COLORREF colour = memory.GetPixel(at);
    memory.SelectObject(old);
    return colour;
}

TEST(BitmapPane, TextPicksBitmapFrameAndGrid)
{
    ASSERT_TRUE(RegisterBitmapPaneClass());
    CDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_PANES));
    auto* one = dynamic_cast<CBitmapPane*>(CWnd::FromHandlePermanent(dialog.GetDlgItem(IDC_PANE_ONE)->m_hWnd));
    auto* two = dynamic_cast<CBitmapPane*>(CWnd::FromHandlePermanent(dialog.GetDlgItem(IDC_PANE_TWO)->m_hWnd));
    auto* three = dynamic_cast<CBitmapPane*>(CWnd::FromHandlePermanent(dialog.GetDlgItem(IDC_PANE_THREE)->m_hWnd));
    ASSERT_TRUE(one && two && three);

    // An id alone: frame 0 of a 1 x 1 grid, the window one frame in size.
    EXPECT_EQ(one->GetBitmap(), IDB_STRIP);
    EXPECT_EQ(one->GetFrame(), 0);
    EXPECT_EQ(one->GetGrid(), CSize(1, 1));
    CRect rect;
    one->GetWindowRect(&rect);
    EXPECT_EQ(rect.Size(), CSize(8, 4));

    // Frame 1 of two columns: the right half, and 2 pixels more with the edge.
    EXPECT_EQ(two->GetFrame(), 1);
    EXPECT_EQ(two->GetGrid(), CSize(2, 1));
    EXPECT_EQ(two->GetFrameSize(), CSize(4, 4));
    two->GetWindowRect(&rect);
    EXPECT_EQ(rect.Size(), CSize(6, 6));
    EXPECT_EQ(PixelOf(two, CPoint(2, 2)), RGB(0, 0, 255));
    two->SetCheck(0);
    EXPECT_EQ(two->GetFrame(), 0);
    EXPECT_EQ(PixelOf(two, CPoint(2, 2)), RGB(255, 0, 0));

    // A missing bitmap leaves the size and draws the shadow box.
    three->GetWindowRect(&rect);
    CRect before = rect;
    EXPECT_GT(before.Width(), 8);
    EXPECT_EQ(PixelOf(three, CPoint(rect.Width() - 1, rect.Height() - 1)), ::GetSysColor(COLOR_BTNSHADOW));
    // A new text measures again.
    three->SetWindowText(L"#200");
    three->GetWindowRect(&rect);
    EXPECT_EQ(rect.Size(), CSize(8, 4));
    dialog.DestroyWindow();
}

}  // namespace
