// The framework's control classes: owner drawing reflected to the control's
// object (after the parent's own map), the wrappers over the messages, and
// bitmap buttons from resource bitmaps.
#include <afxwin.h>
#include "ControlTestSupport.h"
#include <gtest/gtest.h>

namespace {

// A parent that counts the WM_DRAWITEM messages it gets and either hands them to the base class,
// which reflects them to the control's own object, or keeps them. The tests use it to show that
// the parent's message map comes before the control's DrawItem.
class CTestParent : public CWnd {
public:
    BOOL Make()
    {
        return CreateEx(0, AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)), L"Parent",
                        WS_POPUP | WS_VISIBLE, 30, 30, 400, 300, nullptr, nullptr);
    }
    int m_drawsSeen { 0 };
    // Holds the ID of each click reported through the message map, in order.
    std::vector<int> m_clicked;
    // While true, a draw stops at the parent and the control's DrawItem is not reached.
    bool m_takeDraws { false };

    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
    {
        // Counted before the choice below, so that kept draws are in the number too.
        ++m_drawsSeen;
        if (!m_takeDraws)
            CWnd::OnDrawItem(nIDCtl, lpDrawItemStruct);
    }
    afx_msg void OnCheck() { m_clicked.push_back(101); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestParent, CWnd)
    ON_WM_DRAWITEM()
    ON_BN_CLICKED(101, &CTestParent::OnCheck)
END_MESSAGE_MAP()

class CSwatchButton : public CButton {
public:
    // One entry per draw with its ODS_ flags; the last entry is the newest state painted.
    std::vector<UINT> m_states;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override
    {
        m_states.push_back(lpDrawItemStruct->itemState);
        // FromHandle may give a temporary wrapper, so the pointer is used at once and not kept.
        CDC *pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
        pDC->FillSolidRect(&lpDrawItemStruct->rcItem, RGB(200, 100, 0));
    }
};

// Items are colours kept in the item data, sorted by their value.
class CSwatchList : public CListBox {
public:
    std::vector<UINT> m_measured;
    std::vector<UINT> m_drawn;
    int m_compared { 0 };
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override
    {
        m_measured.push_back(lpMeasureItemStruct->itemID);
        // Only the height is filled in. It is the same for each item, so GetItemHeight can be
        // checked without regard to the sorting.
        lpMeasureItemStruct->itemHeight = 20;
    }
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override
    {
        m_drawn.push_back(lpDrawItemStruct->itemID);
        CDC::FromHandle(lpDrawItemStruct->hDC)->FillSolidRect(&lpDrawItemStruct->rcItem,
                                                              static_cast<COLORREF>(lpDrawItemStruct->itemData));
    }
    // Orders by the raw data value. The operands are unsigned, so they are compared and not
    // subtracted, which could wrap.
    int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct) override
    {
        ++m_compared;
        const ULONG_PTR a = lpCompareItemStruct->itemData1, b = lpCompareItemStruct->itemData2;
        return a < b ? -1 : a > b ? 1 : 0;
    }
};

class MfcControlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // AfxWinInit takes a pointer to writable characters, which a string literal does not give;
        // being static, the array also outlives this call. The call runs once, before the first
        // test creates a window.
        static wchar_t commandLine[] = L"";
        AfxWinInit(nullptr, nullptr, commandLine, SW_SHOW);
    }
    void SetUp() override { ASSERT_TRUE(m_parent.Make()); }
    void TearDown() override
    {
        // The window goes before m_parent is destructed, and the pump then clears what is still
        // queued, so the next test starts without leftovers.
        m_parent.DestroyWindow();
        ctltest::Pump();
    }
    CTestParent m_parent;
};

TEST_F(MfcControlsTest, OwnerDrawListGetsItsMeasureCompareAndDrawBack)
{
    CSwatchList list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_SORT, CRect(10, 10, 160, 150), &m_parent, 50));
    // A COLORREF keeps red in its lowest byte, then green, then blue. So red is 200, green 51200
    // and blue 13107200, and blue, added first, must end up last.
    for (COLORREF colour : { RGB(0, 0, 200), RGB(200, 0, 0), RGB(0, 200, 0) })
        list.SendMessage(LB_ADDSTRING, 0, static_cast<LPARAM>(colour));
    EXPECT_EQ(list.m_measured.size(), 3u);
    // How many comparisons are made depends on the way the list sorts, so it is enough that some
    // reached the object.
    EXPECT_GT(list.m_compared, 0);
    ASSERT_EQ(list.GetCount(), 3);
    // Sorted by the colour value: red, green, blue.
    EXPECT_EQ(list.GetItemData(0), RGB(200, 0, 0));
    EXPECT_EQ(list.GetItemData(2), RGB(0, 0, 200));
    EXPECT_EQ(list.GetItemHeight(1), 20);

    const QImage image = ctltest::Grab(list.m_hWnd);
    EXPECT_GE(list.m_drawn.size(), 3u);
    // The parent saw the draws first and passed them on.
    EXPECT_EQ(m_parent.m_drawsSeen, static_cast<int>(list.m_drawn.size()));
    CRect item;
    ASSERT_NE(list.GetItemRect(1, &item), LB_ERR);
    QWidget *widget = ctltest::WidgetOf(list.m_hWnd);
    ASSERT_TRUE(widget);
    // qt_scrollarea_viewport is the object name Qt gives to a scroll area's viewport. The item's
    // rectangle is relative to it, so its centre is mapped to the whole widget before the image is
    // sampled.
    const QPoint centre = widget->findChild<QWidget *>(QStringLiteral("qt_scrollarea_viewport"))->mapTo(widget, QPoint(item.CenterPoint().x, item.CenterPoint().y));
    EXPECT_EQ(image.pixelColor(centre), QColor(0, 200, 0));
    list.DestroyWindow();
}

TEST_F(MfcControlsTest, ParentThatTakesTheDrawKeepsItFromTheButton)
{
    CSwatchButton button;
    ASSERT_TRUE(button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 70, 40), &m_parent, 60));
    ctltest::Pump();
    EXPECT_EQ(VnGetWindowPixel(button.m_hWnd, 20, 10), RGB(200, 100, 0));
    ASSERT_FALSE(button.m_states.empty());
    button.SetState(TRUE);
    ctltest::Pump();
    EXPECT_TRUE(button.m_states.back() & ODS_SELECTED);
    // Noted while the parent still passes draws on. After the switch the button is released and
    // has to repaint, but its DrawItem must not run, so the number stays the same.
    const size_t before = button.m_states.size();
    m_parent.m_takeDraws = true;
    button.SetState(FALSE);
    ctltest::Pump();
    EXPECT_EQ(button.m_states.size(), before);
    button.DestroyWindow();
}

TEST_F(MfcControlsTest, WrappersSpeakTheControlsMessages)
{
    CButton check;
    ASSERT_TRUE(check.Create(L"Check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 10, 100, 30), &m_parent, 101));
    // Click acts as a user's click would: the automatic check box flips its own state and the
    // parent gets BN_CLICKED. The ID 101 matches the entry in the parent's map.
    check.Click();
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    EXPECT_EQ(m_parent.m_clicked, (std::vector<int> { 101 }));
    EXPECT_EQ(check.GetButtonStyle(), static_cast<UINT>(BS_AUTOCHECKBOX));

    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(10, 40, 200, 100), &m_parent, 102));
    edit.SetWindowText(L"first\r\nsecond");
    edit.SetSel(0, 5);
    // "first" (0 to 5) becomes "1st", so the caret stands at 3. With the "\r\n" after it the
    // second line now starts at 3 + 2 = 5, which LineIndex confirms.
    edit.ReplaceSel(L"1st", TRUE);
    int start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 3);
    wchar_t line[16] {};
    // The last argument is the room in the buffer, which the wrapper passes on in the buffer's
    // first word. The text gets no terminator, hence the explicit length of 6 below.
    EXPECT_EQ(edit.GetLine(1, line, 16), 6);
    EXPECT_EQ(std::wstring(line, 6), L"second");
    EXPECT_EQ(edit.LineIndex(1), 5);
    EXPECT_TRUE(edit.CanUndo());

    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, CRect(10, 110, 200, 250), &m_parent, 103));
    combo.AddString(L"beta");
    combo.AddString(L"alpha");
    CString text;
    // CBS_SORT puts "alpha" first although it was added second, so "beta" is at 1.
    combo.GetLBText(1, text);
    EXPECT_EQ(text, CString(L"beta"));
    EXPECT_EQ(combo.SelectString(-1, L"al"), 0);

    CListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_MULTIPLESEL, CRect(210, 10, 380, 120), &m_parent, 104));
    list.AddString(L"x");
    list.AddString(L"y");
    list.SelItemRange(TRUE, 0, 1);
    EXPECT_EQ(list.GetSelCount(), 2);
    list.GetText(1, text);
    EXPECT_EQ(text, CString(L"y"));
    BOOL outside = FALSE;
    list.ItemFromPoint(CPoint(5, 1000), outside);
    EXPECT_TRUE(outside);

    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(210, 130, 380, 146), &m_parent, 105));
    // The range is 0 to 50 with a page of 11, so the last reachable position is 50 - 11 + 1 = 40.
    // Setting 45 is therefore pulled back to 40.
    SCROLLINFO info { sizeof(info), SIF_RANGE | SIF_PAGE, 0, 50, 11, 0, 0 };
    bar.SetScrollInfo(&info);
    EXPECT_EQ(bar.GetScrollLimit(), 40);
    bar.SetScrollPos(45);
    EXPECT_EQ(bar.GetScrollPos(), 40);
}

TEST_F(MfcControlsTest, BitmapButtonLoadsItsBitmapsByCaptionAndDrawsByState)
{
    // Made without a wrapper object because AutoLoad attaches one itself: it finds the child by
    // its ID, 200, and builds the bitmap names from the caption.
    HWND hButton = ::CreateWindowExW(0, L"Button", L"PLAY", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 80, 40,
                                     m_parent.m_hWnd, reinterpret_cast<HMENU>(200), nullptr, nullptr);
    ASSERT_TRUE(hButton);
    CBitmapButton button;
    ASSERT_TRUE(button.AutoLoad(200, &m_parent));
    CRect rect;
    button.GetClientRect(&rect);
    // AutoLoad also resizes the button to its bitmap, so the 80 by 40 it was created with shrinks
    // to 24 by 16.
    EXPECT_EQ(rect.Width(), 24);
    EXPECT_EQ(rect.Height(), 16);
    // The raised bitmap is red at this point and the pressed one blue, so a single pixel tells
    // which of them was drawn.
    EXPECT_EQ(VnGetWindowPixel(hButton, 5, 5), RGB(255, 0, 0));
    button.SetState(TRUE);
    EXPECT_EQ(VnGetWindowPixel(hButton, 5, 5), RGB(0, 0, 255));
    button.SetState(FALSE);
    EXPECT_FALSE(button.LoadBitmaps(L"NOSUCHBITMAP"));
    button.DestroyWindow();
}

} // namespace
