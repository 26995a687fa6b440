// The swatch window: cells in rows by the spacing and cell size, a click
// selecting and telling the parent, a drag asking for its cursor and a drop
// outside told; scrolling down by rows.
#include <QUI/SwatchWnd.h>

#include <afxwin.h>

#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

// A parent that notes the swatch's notifications.
class SwatchHost : public CWnd
{
public:
    std::vector<WORD> codes;
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        if (LOWORD(wParam) == 77)
            codes.push_back(HIWORD(wParam));
        return TRUE;
    }
};

class Swatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"Swatch host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                  nullptr));
        QUISwatchWnd::tagCreateAppearance appearance;
        appearance.spacingX = 3;
        appearance.spacingY = 5;
        appearance.cellWidth = 40;
        appearance.cellHeight = 20;
        ASSERT_TRUE(swatch.Create(&host, CRect(0, 0, 10, 10), appearance, 77));
        for (int i = 0; i < 20; ++i)
            swatch.AddCell(new QUISwatchCell);
        // A client area 140 pixels across: three columns of 40 with spacing 3.
        CRect window, client;
        swatch.GetWindowRect(&window);
        swatch.GetClientRect(&client);
        swatch.SetWindowPos(nullptr, 0, 0, 140 + window.Width() - client.Width(), 100 + window.Height() - client.Height(),
                            SWP_NOZORDER | SWP_NOMOVE);
    }
    void TearDown() override { host.DestroyWindow(); }

    static LPARAM At(CPoint point) { return MAKELPARAM(point.x, point.y); }

    SwatchHost host;
    QUISwatchWnd swatch;
};

TEST_F(Swatch, CellsLieInRowsByTheirSizeAndSpacing)
{
    EXPECT_EQ(swatch.GetColumns(), 3);
    EXPECT_EQ(swatch.GetCellDim(), CSize(40, 20));
    EXPECT_EQ(swatch.GetCellRect(0), CRect(3, 5, 43, 25));
    EXPECT_EQ(swatch.GetCellRect(4), CRect(46, 30, 86, 50));
    EXPECT_EQ(swatch.CellAt(CPoint(50, 35)), 4);
    EXPECT_EQ(swatch.CellAt(CPoint(44, 35)), -1) << "the spacing belongs to no cell";
    // Seven rows of 25 in 100 pixels: scrolled down a row, the cells move up by one.
    swatch.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(swatch.GetCellRect(4), CRect(46, 5, 86, 25));
    swatch.SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(swatch.GetCellRect(19).bottom, 100 - 5);
    swatch.DeleteAll();
    EXPECT_EQ(swatch.GetCount(), 0);
    EXPECT_EQ(swatch.GetCurSel(), -1);
}

TEST_F(Swatch, AClickSelectsADragAsksForItsCursorADropOutsideIsTold)
{
    const CPoint cell = swatch.GetCellRect(4).CenterPoint();
    swatch.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(cell));
    swatch.SendMessage(WM_LBUTTONUP, 0, At(cell));
    EXPECT_EQ(swatch.GetCurSel(), 4);
    EXPECT_EQ(host.codes, std::vector<WORD>{ QUISwatchWnd::NotifyClicked });

    // Dragged a little and let go inside: no drop is told.
    host.codes.clear();
    swatch.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(cell));
    swatch.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(cell + CPoint(10, 0)));
    swatch.SendMessage(WM_LBUTTONUP, 0, At(cell + CPoint(10, 0)));
    EXPECT_EQ(host.codes, (std::vector<WORD>{ QUISwatchWnd::NotifyClicked, QUISwatchWnd::NotifyDragStart }));

    // Let go outside the window: the drop is told.
    host.codes.clear();
    swatch.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(cell));
    swatch.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(CPoint(300, 40)));
    swatch.SendMessage(WM_LBUTTONUP, 0, At(CPoint(300, 40)));
    EXPECT_EQ(host.codes, (std::vector<WORD>{ QUISwatchWnd::NotifyClicked, QUISwatchWnd::NotifyDragStart,
                                              QUISwatchWnd::NotifyDroppedOutside }));
    swatch.SelectCell(-1, true);
    EXPECT_EQ(swatch.GetCurSel(), -1);
}
