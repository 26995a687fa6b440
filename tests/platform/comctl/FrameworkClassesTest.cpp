// The framework's control classes over the controls: the calls that do more
// than pass one message on.
#include "ComctlTestSupport.h"
#include <afxcmn.h>
#include <gtest/gtest.h>
#include <memory>
#include <QImage>
#include <QWidget>

using namespace comctltest;

namespace {

// Gives each test a fresh parent window and an empty record. The window is owned through m_hwnd;
// m_parent is only the framework's wrapper for that handle, there because the Create calls take a
// CWnd.
class FrameworkClassesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Recorded().Clear();
        // A callback left by an earlier test could refer to that test's dead locals. It is removed
        // before MakeParent, whose window can already receive messages while it is created.
        Recorded().answer = nullptr;
        m_hwnd = MakeParent();
        ASSERT_TRUE(m_hwnd);
        m_parent = CWnd::FromHandle(m_hwnd);
    }
    void TearDown() override
    {
        // The control objects are locals of the test body, so they and their windows are gone
        // before the parent is destroyed here.
        DestroyWindow(m_hwnd);
        Pump();
        AfxUnlockTempMaps();
    }
    HWND m_hwnd {};
    CWnd *m_parent {};
};

TEST_F(FrameworkClassesTest, ListCtrlItemsSubitemsSelectionAndChecks)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), m_parent, 10));
    list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    EXPECT_EQ(list.InsertColumn(0, L"Name", LVCFMT_LEFT, 120), 0);
    EXPECT_EQ(list.InsertColumn(1, L"Value", LVCFMT_RIGHT, 80), 1);
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 2);
    for (int i = 0; i < 4; ++i) {
        CString name;
        name.Format(L"item %d", i);
        ASSERT_EQ(list.InsertItem(i, name), i);
        list.SetItemText(i, 1, L"x");
        list.SetItemData(i, static_cast<DWORD_PTR>(100 + i));
    }
    EXPECT_EQ(list.GetItemText(2, 0), CString(L"item 2"));
    EXPECT_EQ(list.GetItemText(2, 1), CString(L"x"));
    EXPECT_EQ(list.GetItemData(3), 103u);
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    std::vector<int> selected;
    // GetNextSelectedItem returns the item at pos and moves pos on, to null after the last one, so
    // the loop needs no step of its own.
    for (POSITION pos = list.GetFirstSelectedItemPosition(); pos;)
        selected.push_back(list.GetNextSelectedItem(pos));
    EXPECT_EQ(selected, (std::vector<int> { 1, 3 }));
    EXPECT_FALSE(list.GetCheck(0));
    list.SetCheck(0);
    EXPECT_TRUE(list.GetCheck(0));
    // A long text comes back whole.
    const CString longText(L'w', 700);
    list.SetItemText(0, 1, longText);
    // The control copies no more than the buffer it is handed can hold, so the wrapper has to
    // enlarge its buffer until the text fits. A wrapper that stopped at a first, smaller buffer
    // would give a length below 700.
    EXPECT_EQ(list.GetItemText(0, 1).GetLength(), 700);
}

TEST_F(FrameworkClassesTest, TreeCtrlBuildsAndReadsItsItems)
{
    CTreeCtrl tree;
    ASSERT_TRUE(
        tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_CHECKBOXES, CRect(0, 0, 200, 200), m_parent, 11));
    HTREEITEM root = tree.InsertItem(L"Layers");
    HTREEITEM child = tree.InsertItem(L"Background", root);
    tree.SetItemData(child, 42);
    EXPECT_TRUE(tree.ItemHasChildren(root));
    EXPECT_FALSE(tree.ItemHasChildren(child));
    EXPECT_EQ(tree.GetChildItem(root), child);
    EXPECT_EQ(tree.GetParentItem(child), root);
    EXPECT_EQ(tree.GetItemText(child), CString(L"Background"));
    EXPECT_EQ(tree.GetItemData(child), 42u);
    EXPECT_FALSE(tree.GetCheck(child));
    tree.SetCheck(child, TRUE);
    EXPECT_TRUE(tree.GetCheck(child));
    EXPECT_TRUE(tree.Expand(root, TVE_EXPAND));
    EXPECT_TRUE(tree.SelectItem(child));
    EXPECT_EQ(tree.GetSelectedItem(), child);
    EXPECT_EQ(tree.GetCount(), 2u);
    // Dragging the item: its picture follows the mouse over the parent.
    std::unique_ptr<CImageList> drag(tree.CreateDragImage(child));
    // The caller owns the list that CreateDragImage returns; the unique_ptr keeps it alive until
    // after EndDrag.
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->GetImageCount(), 1);
    int cx = 0, cy = 0;
    drag->GetIconSize(&cx, &cy);
    // No image list was set on the tree, so a picture wider than 20 pixels points to the item's
    // text being drawn in it.
    EXPECT_GT(cx, 20);
    // The drag is state of the whole process, not of one list, which is why the later calls are
    // static. BeginDrag picks the image and hotspot, DragEnter ties it to a window, and DragLeave
    // and EndDrag undo the two in reverse order.
    ASSERT_TRUE(drag->BeginDrag(0, CPoint(4, 4)));
    ASSERT_TRUE(CImageList::DragEnter(m_parent, CPoint(30, 40)));
    ASSERT_TRUE(CImageList::DragMove(CPoint(50, 60)));
    CPoint at, hotspot;
    EXPECT_TRUE(CImageList::GetDragImage(&at, &hotspot));
    // The position is the one from DragMove, not the (30, 40) given to DragEnter; the hotspot is
    // still that of BeginDrag.
    EXPECT_EQ(at, CPoint(50, 60));
    EXPECT_EQ(hotspot, CPoint(4, 4));
    CImageList::DragLeave(m_parent);
    CImageList::EndDrag();
    EXPECT_FALSE(CImageList::GetDragImage(nullptr, nullptr));
    EXPECT_FALSE(CImageList::DragMove(CPoint(1, 1)));
    tree.DeleteAllItems();
    EXPECT_EQ(tree.GetCount(), 0u);
}

TEST_F(FrameworkClassesTest, RangesOfSpinSliderAndProgress)
{
    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 16, 22), m_parent, 12));
    // This range travels as two 16-bit halves of one parameter, so the lower end must be widened
    // with its sign: -5 is sent as 0xFFFB and would otherwise come back as 65531.
    spin.SetRange(-5, 25);
    int lower = 0, upper = 0;
    spin.GetRange(lower, upper);
    EXPECT_EQ(lower, -5);
    EXPECT_EQ(upper, 25);
    // 30 lies above the range and is held at 25. The high word of the answer is an error flag, so
    // only the low word is compared.
    spin.SetPos(30);
    EXPECT_EQ(LOWORD(spin.GetPos()), 25);

    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE, CRect(0, 30, 200, 60), m_parent, 13));
    // Past sixteen bits, as the frame rates and lengths of the program need.
    slider.SetRange(-10, 100000, TRUE);
    int low = 0, high = 0;
    slider.GetRange(low, high);
    EXPECT_EQ(low, -10);
    EXPECT_EQ(high, 100000);
    // Cut to sixteen bits, 70000 would read back as 4464.
    slider.SetPos(70000);
    EXPECT_EQ(slider.GetPos(), 70000);

    CProgressCtrl progress;
    ASSERT_TRUE(progress.Create(WS_CHILD | WS_VISIBLE, CRect(0, 70, 200, 90), m_parent, 14));
    progress.SetRange32(0, 1000);
    progress.SetStep(250);
    progress.StepIt();
    EXPECT_EQ(progress.GetPos(), 250);
    progress.GetRange(low, high);
    EXPECT_EQ(high, 1000);

    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 100, 200, 200), m_parent, 15));
    tabs.InsertItem(0, L"One");
    tabs.InsertItem(1, L"Two");
    EXPECT_EQ(tabs.GetItemCount(), 2);
    // SetCurSel returns the previous selection, which is 0 because the first tab inserted became
    // the current one.
    EXPECT_EQ(tabs.SetCurSel(1), 0);
    EXPECT_EQ(tabs.GetCurSel(), 1);
}

// A list whose rows its object draws: red for the second, green for the rest.
class PaintedList : public CListCtrl {
public:
    void DrawItem(LPDRAWITEMSTRUCT draw) override
    {
        ++drawn;
        CDC *dc = CDC::FromHandle(draw->hDC);
        dc->FillSolidRect(&draw->rcItem, draw->itemID == 1 ? RGB(255, 0, 0) : RGB(0, 255, 0));
    }
    int drawn { 0 };
};

TEST_F(FrameworkClassesTest, OwnerDrawnListRowsAreDrawnByTheListsObject)
{
    // The list asks its parent to draw the rows, and a framework parent hands that request back to
    // the list's object. The fixture's parent has a plain window procedure that would pass it to
    // DefWindowProc, so DrawItem would not run.
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 240,
                               nullptr, nullptr));
    PaintedList list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_NOCOLUMNHEADER,
                            CRect(0, 0, 300, 200), &frame, 20));
    list.InsertColumn(0, L"Name", LVCFMT_LEFT, 120);
    list.InsertColumn(1, L"Value", LVCFMT_LEFT, 80);
    for (int i = 0; i < 3; ++i)
        list.InsertItem(i, L"row");
    Pump();
    const QImage image = WidgetOf(list.m_hWnd)->grab().toImage();
    // A lower bound, since a row may be painted both by Pump and by the grab.
    EXPECT_GE(list.drawn, 3);
    CRect second;
    ASSERT_TRUE(list.GetItemRect(1, &second, LVIR_BOUNDS));
    // The whole row, across both columns, is the object's drawing.
    EXPECT_EQ(image.pixelColor(second.left + 2, second.CenterPoint().y), QColor(255, 0, 0));
    // The first column is 120 wide and the second 80, so x = 150 falls in the second.
    EXPECT_EQ(image.pixelColor(150, second.CenterPoint().y), QColor(255, 0, 0));
    // Three pixels above the second row is still the first row, whose green must not be painted
    // over.
    EXPECT_EQ(image.pixelColor(150, second.top - 3), QColor(0, 255, 0));
    frame.DestroyWindow();
}

} // namespace
