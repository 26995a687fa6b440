// Buttons: check states by type, radio groups, clicks by every path, dialog
// codes, owner drawing into the button's image.
#include "ControlTestSupport.h"
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>

using namespace ctltest;

namespace {

// Reads the check state by message instead of from the Qt widget, so a test can compare the
// control's own record with what the widget shows.
UINT Check(HWND button) { return static_cast<UINT>(SendMessageW(button, BM_GETCHECK, 0, 0)); }

// WS_GROUP on a1 and on b1 starts a group, so the groups are a1 to a3 and b1 to b2. Parent::Make
// puts each new control at the bottom of the z-order, which keeps creation order and group order
// the same.
TEST(ButtonTest, AutoRadioChecksItselfAndUnchecksOnlyItsGroup)
{
    Parent parent;
    HWND a1 = parent.Make(L"Button", BS_AUTORADIOBUTTON | WS_GROUP, 11);
    HWND a2 = parent.Make(L"Button", BS_AUTORADIOBUTTON, 12);
    HWND a3 = parent.Make(L"Button", BS_AUTORADIOBUTTON, 13);
    HWND b1 = parent.Make(L"Button", BS_AUTORADIOBUTTON | WS_GROUP, 21);
    HWND b2 = parent.Make(L"Button", BS_AUTORADIOBUTTON, 22);
    // Both groups need a choice before the click; otherwise an unchecked button afterwards would
    // prove nothing about the click clearing it.
    SendMessageW(a1, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(b1, BM_SETCHECK, BST_CHECKED, 0);
    // Make was given no WS_TABSTOP for a1, so the bit can only have come from checking the button.
    EXPECT_TRUE(GetWindowLongW(a1, GWL_STYLE) & WS_TABSTOP);

    // The choice goes from the first to the last of the group, so a1 has to be cleared across a2,
    // which was never checked.
    SendMessageW(a3, BM_CLICK, 0, 0);
    EXPECT_EQ(Check(a1), BST_UNCHECKED);
    EXPECT_EQ(Check(a2), BST_UNCHECKED);
    EXPECT_EQ(Check(a3), BST_CHECKED);
    // The next group keeps its choice.
    EXPECT_EQ(Check(b1), BST_CHECKED);
    EXPECT_EQ(Check(b2), BST_UNCHECKED);
    // Comparing the whole list proves that one click sends exactly one BN_CLICKED, not merely at
    // least one.
    EXPECT_EQ(parent.Codes(a3), (std::vector<int> { BN_CLICKED }));
    // The tab stop follows the checked button.
    EXPECT_FALSE(GetWindowLongW(a1, GWL_STYLE) & WS_TABSTOP);
    EXPECT_TRUE(GetWindowLongW(a3, GWL_STYLE) & WS_TABSTOP);
    // The widget shows the record.
    auto *shown = qobject_cast<QAbstractButton *>(WidgetOf(a3));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isChecked());
    EXPECT_FALSE(qobject_cast<QAbstractButton *>(WidgetOf(a1))->isChecked());
}

TEST(ButtonTest, ClicksStepTheStateByType)
{
    // The list gives the expected state after each click, so its length is also the number of
    // clicks: BS_AUTO3STATE is clicked three times and passes through checked, indeterminate and
    // unchecked.
    struct Case {
        DWORD type;
        std::vector<UINT> afterClicks;
    };
    // The AUTO types change their own state. BS_CHECKBOX and BS_3STATE leave that to the parent,
    // which does nothing here, so they stay unchecked however often they are clicked.
    const Case cases[] = {
        { BS_AUTOCHECKBOX, { BST_CHECKED, BST_UNCHECKED, BST_CHECKED } },
        { BS_AUTO3STATE, { BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED } },
        { BS_CHECKBOX, { BST_UNCHECKED, BST_UNCHECKED } },
        { BS_3STATE, { BST_UNCHECKED } },
        { BS_PUSHBUTTON, { BST_UNCHECKED } },
    };
    for (const Case &c : cases) {
        // A new parent for each case starts with empty notes, so the count of codes below belongs
        // to this case alone.
        Parent parent;
        HWND button = parent.Make(L"Button", c.type, 5);
        for (UINT expected : c.afterClicks) {
            SendMessageW(button, BM_CLICK, 0, 0);
            EXPECT_EQ(Check(button), expected) << "type " << c.type;
        }
        // A click is reported even when the state stays put: BS_CHECKBOX gets two clicks, remains
        // unchecked and still sends two codes.
        EXPECT_EQ(parent.Codes(button).size(), c.afterClicks.size()) << "type " << c.type;
    }
}

TEST(ButtonTest, SetCheckKeepsIndeterminateForThreeStateOnly)
{
    Parent parent;
    HWND three = parent.Make(L"Button", BS_3STATE, 1);
    HWND two = parent.Make(L"Button", BS_CHECKBOX, 2);
    HWND push = parent.Make(L"Button", BS_PUSHBUTTON, 3);
    // One message meets three types: the three-state button keeps the indeterminate value, the
    // two-state one turns it into checked, and the push button has no check state and ignores
    // BM_SETCHECK.
    SendMessageW(three, BM_SETCHECK, BST_INDETERMINATE, 0);
    SendMessageW(two, BM_SETCHECK, BST_INDETERMINATE, 0);
    SendMessageW(push, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(Check(three), BST_INDETERMINATE);
    EXPECT_EQ(Check(two), BST_CHECKED);
    EXPECT_EQ(Check(push), BST_UNCHECKED);
    // Setting the check is no click.
    EXPECT_TRUE(parent.Codes(three).empty());
    SendMessageW(two, BM_SETSTATE, TRUE, 0);
    // The pushed state and the check are separate bits of one result, so pushing must not lose the
    // check set above. The mask leaves out other bits, such as focus.
    EXPECT_EQ(SendMessageW(two, BM_GETSTATE, 0, 0) & (BST_PUSHED | BST_CHECKED), BST_PUSHED | BST_CHECKED);
}

TEST(ButtonTest, MouseClicksOnTheWidgetAndByMessagesSendClicked)
{
    Parent parent;
    HWND check = parent.Make(L"Button", BS_AUTOCHECKBOX, 7, L"Check");
    QWidget *widget = WidgetOf(check);
    ASSERT_TRUE(widget);
    // A point near the left edge at half height, in the widget's coordinates; mapToGlobal gives
    // the matching screen position that QMouseEvent takes as well.
    const QPointF at(8, widget->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The buttons argument is the state after the event, so the press names the left button as
    // held and the release names none.
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
    // Lets Qt events and queued messages run, so that anything the widget has passed on through
    // the queue is handled before the results are read.
    Pump();
    EXPECT_EQ(parent.Codes(check), (std::vector<int> { BN_CLICKED }));
    EXPECT_EQ(Check(check), BST_CHECKED);

    // Button messages: down and up inside clicks, up outside does not.
    HWND push = parent.Make(L"Button", BS_PUSHBUTTON, 8, L"Push");
    // These messages are sent, not posted, so each one is finished when the call returns and the
    // state can be read without Pump.
    SendMessageW(push, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_TRUE(SendMessageW(push, BM_GETSTATE, 0, 0) & BST_PUSHED);
    SendMessageW(push, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    SendMessageW(push, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // The button is 120 wide by Make's default, so x = 500 lies far outside it while the left
    // button is still held.
    SendMessageW(push, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(500, 5));
    SendMessageW(push, WM_LBUTTONUP, 0, MAKELPARAM(500, 5));
    // Two presses but one code: the first release at (5, 5) clicks, the second at (500, 5) does
    // not, and it also leaves the button no longer pushed.
    EXPECT_EQ(parent.Codes(push), (std::vector<int> { BN_CLICKED }));
    EXPECT_FALSE(SendMessageW(push, BM_GETSTATE, 0, 0) & BST_PUSHED);

    // A disabled button is not clicked.
    EnableWindow(push, FALSE);
    SendMessageW(push, BM_CLICK, 0, 0);
    // The one code is still that of the earlier mouse click; BM_CLICK on the disabled button has
    // added none.
    EXPECT_EQ(parent.Codes(push).size(), 1u);
}

TEST(ButtonTest, DoubleClicksReachTheParentOnlyForRadioOwnerDrawAndNotify)
{
    Parent parent;
    HWND radio = parent.Make(L"Button", BS_RADIOBUTTON, 1);
    HWND notify = parent.Make(L"Button", BS_PUSHBUTTON | BS_NOTIFY, 2);
    HWND plain = parent.Make(L"Button", BS_PUSHBUTTON, 3);
    // The double click is sent alone, without the down and up that surround a real one, so no
    // BN_CLICKED gets into the lists compared below.
    for (HWND button : { radio, notify, plain })
        SendMessageW(button, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
    EXPECT_EQ(parent.Codes(radio), (std::vector<int> { BN_DOUBLECLICKED }));
    EXPECT_EQ(parent.Codes(notify), (std::vector<int> { BN_DOUBLECLICKED }));
    EXPECT_TRUE(parent.Codes(plain).empty());
}

TEST(ButtonTest, DialogCodesSayWhatKindOfButtonItIs)
{
    struct Case {
        DWORD style;
        LRESULT code;
    };
    // The dialog manager uses these codes to choose the default button and to find radio buttons.
    // A group box answers as static, since it takes no input.
    const Case cases[] = {
        { BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON },
        { BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON },
        { BS_AUTOCHECKBOX, DLGC_BUTTON },
        { BS_3STATE, DLGC_BUTTON },
        { BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON },
        { BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON },
        { BS_GROUPBOX, DLGC_STATIC },
        { BS_OWNERDRAW, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON },
    };
    Parent parent;
    // Counts up before each use, so the cases get ids 101 to 108, clear of the 200 used below.
    int id = 100;
    for (const Case &c : cases) {
        HWND button = parent.Make(L"Button", c.style, ++id);
        EXPECT_EQ(SendMessageW(button, WM_GETDLGCODE, 0, 0), c.code) << "style " << c.style;
    }
    // BM_SETSTYLE turns a push button into the default one and back.
    HWND push = parent.Make(L"Button", BS_PUSHBUTTON, 200);
    // The last argument asks for a redraw. The dialog code must follow the new style at once,
    // because the manager moves the default mark this way.
    SendMessageW(push, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(SendMessageW(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    SendMessageW(push, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    EXPECT_EQ(SendMessageW(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
}

TEST(ButtonTest, OwnerDrawButtonDrawsWithADcOnItsImage)
{
    Parent parent;
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    // The lambda refers to the brushes, which are declared after the parent and so go out of scope
    // before it. Parent's destructor empties answer before it destroys the window, so no late
    // message can use them.
    parent.answer = [&](UINT message, WPARAM, LPARAM lParam, LRESULT &result) {
        if (message != WM_DRAWITEM)
            return false;
        const auto *dis = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
        FillRect(dis->hDC, &dis->rcItem, (dis->itemState & ODS_SELECTED) ? blue : red);
        result = TRUE;
        return true;
    };
    HWND button = parent.Make(L"Button", BS_OWNERDRAW, 42, L"", 10, 10, 60, 30);
    // (30, 15) is the middle of the 60 x 30 button, so the pixel shows the brush that the handler
    // chose.
    EXPECT_EQ(VnGetWindowPixel(button, 30, 15), RGB(255, 0, 0));
    const std::vector<Note> draws = parent.Of(WM_DRAWITEM);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back().draw.CtlType, static_cast<UINT>(ODT_BUTTON));
    EXPECT_EQ(draws.back().draw.CtlID, 42u);
    EXPECT_EQ(draws.back().draw.hwndItem, button);
    // The rectangle handed to the parent is the whole button measured from its own corner, not
    // from its place at (10, 10) in the parent.
    EXPECT_EQ(draws.back().draw.rcItem.right, 60);
    EXPECT_EQ(draws.back().draw.rcItem.bottom, 30);

    // Pushed, it draws selected.
    SendMessageW(button, BM_SETSTATE, TRUE, 0);
    EXPECT_EQ(VnGetWindowPixel(button, 30, 15), RGB(0, 0, 255));
    SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // One code for the down and up; BM_SETSTATE before them changed the look without counting as a
    // click.
    EXPECT_EQ(parent.Codes(button), (std::vector<int> { BN_CLICKED }));
    DeleteObject(red);
    DeleteObject(blue);
}

TEST(ButtonTest, SetImageGivesBackTheImageBefore)
{
    Parent parent;
    HWND button = parent.Make(L"Button", BS_PUSHBUTTON | BS_BITMAP, 1);
    HBITMAP first = CreateBitmap(8, 8, 1, 32, nullptr);
    HBITMAP second = CreateBitmap(8, 8, 1, 32, nullptr);
    // The return value is the image held before, hence 0 the first time. The button does not own
    // the bitmaps, so the test deletes both at the end.
    EXPECT_EQ(SendMessageW(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(first)), 0);
    EXPECT_EQ(SendMessageW(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(second)), reinterpret_cast<LRESULT>(first));
    EXPECT_EQ(SendMessageW(button, BM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(second));
    // The kind asked for matters: the button holds a bitmap, so asking for its icon gives 0.
    EXPECT_EQ(SendMessageW(button, BM_GETIMAGE, IMAGE_ICON, 0), 0);
    auto *shown = qobject_cast<QAbstractButton *>(WidgetOf(button));
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->icon().isNull());
    DeleteObject(first);
    DeleteObject(second);
}

// An icon button shows the icon's picture, see-through where its mask is
// set, in place of its text; the text stays the window's (access keys).
TEST(ButtonTest, AnIconButtonShowsTheIconInPlaceOfItsText)
{
    Parent parent;
    HWND button = parent.Make(L"Button", BS_PUSHBUTTON | BS_ICON, 1, L"&1");
    // 8 x 8: red, the left column masked out.
    std::vector<DWORD> red(64, 0x00FF0000);
    // Mask rows have one bit a pixel and are padded to 16 bits, so 8 rows take 16 bytes. 0x80 sets
    // the leftmost pixel of a row, and a set bit is see-through.
    const BYTE maskRows[16] = { 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0 };
    ICONINFO info {};
    info.fIcon = TRUE;
    info.hbmColor = CreateBitmap(8, 8, 1, 32, red.data());
    info.hbmMask = CreateBitmap(8, 8, 1, 1, maskRows);
    // CreateIconIndirect copies the bitmaps, so both remain the test's and are deleted at the end,
    // apart from the icon.
    HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);
    SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
    auto *shown = qobject_cast<QAbstractButton *>(WidgetOf(button));
    ASSERT_TRUE(shown);
    ASSERT_FALSE(shown->icon().isNull());
    EXPECT_TRUE(shown->text().isEmpty());
    const QImage picture = shown->icon().pixmap(8, 8).toImage();
    // Column 0 is masked out, so its alpha is 0; column 4 is not and keeps its red. The colour
    // check drops the alpha byte.
    EXPECT_EQ(qAlpha(picture.pixel(0, 3)), 0);
    EXPECT_EQ(picture.pixel(4, 3) & 0xFFFFFFu, 0xFF0000u);
    wchar_t text[8] {};
    GetWindowTextW(button, text, 8);
    EXPECT_STREQ(text, L"&1");
    // Its widget made anew (another parent), it still shows the picture alone.
    Parent other;
    // Creating the second Parent also made it the one whose messages are recorded, so no codes of
    // the first are read from here on.
    SetParent(button, other.hwnd());
    // Looked up again because the earlier pointer belongs to the widget from before the move.
    auto *again = qobject_cast<QAbstractButton *>(WidgetOf(button));
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->icon().isNull());
    EXPECT_TRUE(again->text().isEmpty());
    // The second parent leaves scope first and its window takes its children along, so the button
    // goes back before that happens.
    SetParent(button, parent.hwnd());
    DestroyIcon(icon);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}

} // namespace
