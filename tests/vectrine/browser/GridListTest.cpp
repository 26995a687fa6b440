// The picture grid lists draw each cell's picture once into a bitmap of its
// own and copy it on later paints, until the cell is dropped or the list is
// emptied.
#include "dialogs/controls/McListBox.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <afxdc.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

class CCountingList : public CMcListBox
{
public:
    std::vector<int> drawn;

protected:
    void DrawItemImage(CDC& dc, const CRect& rect, int row) override
    {
        if (row >= static_cast<int>(drawn.size()))
            drawn.resize(static_cast<size_t>(row) + 1);
        ++drawn[static_cast<size_t>(row)];
        dc.FillSolidRect(rect, RGB(200, 0, 0));
    }
};

QImage Grab(HWND window)
{
    MSG msg;
    QApplication::processEvents();
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    const auto wanted = QVariant::fromValue(reinterpret_cast<quintptr>(window));
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->property("vn_hwnd") == wanted)
            return widget->grab().toImage();
    return QImage();
}

TEST(GridList, EachCellIsDrawnOnceUntilItIsDropped)
{
    CWnd parent;
    parent.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 320, 220), nullptr, 0);
    CCountingList list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_MULTICOLUMN | WS_HSCROLL, CRect(0, 0, 300, 200), &parent, 300));
    for (int i = 0; i < 3; ++i)
        list.AddString(L"");
    list.LayoutGrid(2, 0);
    QImage picture = Grab(list.GetSafeHwnd());
    ASSERT_FALSE(picture.isNull());
    ASSERT_EQ(list.drawn.size(), 3u);
    for (int count : list.drawn)
        EXPECT_EQ(count, 1);
    // The copy shows the picture.
    const CSize cell = list.GetCellSize();
    EXPECT_EQ(picture.pixel(cell.cx / 2, cell.cy / 2), qRgb(200, 0, 0));
    list.Invalidate();
    picture = Grab(list.GetSafeHwnd());
    EXPECT_EQ(picture.pixel(cell.cx / 2, cell.cy / 2), qRgb(200, 0, 0));
    EXPECT_EQ(list.drawn, std::vector<int>({ 1, 1, 1 }));
    // A dropped cell is drawn again; emptying drops them all.
    list.DeleteCachedPicture(1);
    list.Invalidate();
    Grab(list.GetSafeHwnd());
    EXPECT_EQ(list.drawn, std::vector<int>({ 1, 2, 1 }));
    list.ResetList();
    list.AddString(L"");
    list.drawn.clear();
    Grab(list.GetSafeHwnd());
    EXPECT_EQ(list.drawn, std::vector<int>({ 1 }));
    parent.DestroyWindow();
}

} // namespace
