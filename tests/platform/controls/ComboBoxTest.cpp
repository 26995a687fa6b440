// Combo boxes: items and finding, selection by keys, the drop-down codes,
// the edit field, owner-draw measuring and drawing.
#include "ControlTestSupport.h"
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <string>

using namespace ctltest;

namespace {

// Only for combos that hold strings: the owner-draw test adds its items without this helper, since
// its lParam values are plain item data.
LRESULT AddItem(HWND combo, const wchar_t *text) { return SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }

std::wstring ComboText(HWND combo)
{
    // Zero-filled, so a read that yields nothing gives an empty string; text beyond 63 characters
    // would be cut.
    wchar_t buffer[64] {};
    GetWindowTextW(combo, buffer, 64);
    return buffer;
}

TEST(ComboBoxTest, SortedItemsFindAndSelect)
{
    Parent parent;
    HWND combo = parent.Make(L"ComboBox", CBS_DROPDOWNLIST | CBS_SORT, 3, L"", 10, 10, 150, 200);
    // Sorting ignores case, so the order becomes large (0), Medium (1), Small (2), and the indexes
    // below rest on it. A sort by character code would put "large" last.
    for (const wchar_t *text : { L"Medium", L"large", L"Small" })
        AddItem(combo, text);
    wchar_t buffer[16] {};
    // The result is the length without the ending zero, 5 for "large".
    EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 5);
    EXPECT_EQ(std::wstring(buffer), L"large");
    EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXTLEN, 2, 0), 5);
    // Index 3 is one past the last of three items and gives an error, not an empty length.
    EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXTLEN, 3, 0), CB_ERR);
    // Starting at -1 searches from the first item. "me" matches the beginning of "Medium" whatever
    // the case, while the exact search below needs the whole text and fails.
    EXPECT_EQ(SendMessageW(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"me")), 1);
    EXPECT_EQ(SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"me")), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    // Finds by prefix and selects in one step; the window text and the Qt widget's index must both
    // follow.
    EXPECT_EQ(SendMessageW(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"sm")), 2);
    EXPECT_EQ(ComboText(combo), L"Small");
    EXPECT_EQ(qobject_cast<QComboBox *>(WidgetOf(combo))->currentIndex(), 2);
    // A drop-down list takes only the text of one of its items.
    EXPECT_EQ(SendMessageW(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"huge")), CB_ERR);
    // The text is matched to an item without regard to case, so "LARGE" selects item 0.
    EXPECT_TRUE(SetWindowTextW(combo, L"LARGE"));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
    SendMessageW(combo, CB_SETITEMDATA, 1, 99);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 1, 0), 99);
    // Clearing the selection returns CB_ERR even though it works; the empty text below shows that
    // it did.
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
    EXPECT_EQ(ComboText(combo), L"");
    // The result is the number of items left, 3 - 1 = 2.
    EXPECT_EQ(SendMessageW(combo, CB_DELETESTRING, 0, 0), 2);
    // Messages change nothing the user did.
    EXPECT_TRUE(parent.Codes(combo).empty());
    // The window is the closed combo; the height given is the list's.
    RECT closed {}, dropped {};
    GetWindowRect(combo, &closed);
    EXPECT_LT(closed.bottom - closed.top, 60);
    SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    // The dropped rectangle spans the closed field and the list together: it begins at the same
    // top and has the full 200 given at creation.
    EXPECT_EQ(dropped.bottom - dropped.top, 200);
    EXPECT_EQ(dropped.top, closed.top);
}

TEST(ComboBoxTest, KeysOnTheClosedListChangeTheSelection)
{
    Parent parent;
    HWND combo = parent.Make(L"ComboBox", CBS_DROPDOWNLIST, 4, L"", 10, 10, 150, 200);
    for (const wchar_t *text : { L"one", L"two", L"three" })
        AddItem(combo, text);
    // Gives the keys a known start, so that one step down leads to item 1 and the next to item 2.
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    SetFocus(combo);
    Pump();
    // Taking the focus may send codes of its own, so they are dropped after Pump and only those
    // caused by the key are compared.
    parent.Clear();
    SendMessageW(combo, WM_KEYDOWN, VK_DOWN, 1);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    // A choice on the closed list is final at once: its end comes first.
    EXPECT_EQ(parent.Codes(combo), (std::vector<int> { CBN_SELENDOK, CBN_SELCHANGE }));
    EXPECT_EQ(ComboText(combo), L"two");

    // The same key pressed on the widget goes round the queue first.
    parent.Clear();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // The widget turns the key into a queued message, so the selection is read only after Pump has
    // delivered it, unlike the message sent directly above.
    QApplication::sendEvent(WidgetOf(combo), &press);
    Pump();
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(parent.Codes(combo), (std::vector<int> { CBN_SELENDOK, CBN_SELCHANGE }));
}

TEST(ComboBoxTest, DroppingDownAndClosingSendTheirCodes)
{
    Parent parent;
    HWND combo = parent.Make(L"ComboBox", CBS_DROPDOWNLIST, 5, L"", 10, 10, 150, 200);
    AddItem(combo, L"a");
    AddItem(combo, L"b");
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    Pump();
    // Closing without a choice ends the selection as cancelled, and the parent hears this before
    // the close-up.
    EXPECT_EQ(parent.Codes(combo), (std::vector<int> { CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP }));

    // Picking an item in the list ends the selection with OK.
    parent.Clear();
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    auto *widget = qobject_cast<QComboBox *>(WidgetOf(combo));
    ASSERT_TRUE(widget);
    // Sets the index on the Qt widget itself, as a pick in the open list would, and then closes
    // the popup. No CB_ message is involved, so the change has to find its way back to the control
    // and its parent.
    widget->setCurrentIndex(1);
    widget->hidePopup();
    Pump();
    const std::vector<int> codes = parent.Codes(combo);
    // The OK and the change both come before the close-up, so a parent that handles the close can
    // already rely on the new selection.
    EXPECT_EQ(codes, (std::vector<int> { CBN_DROPDOWN, CBN_SELENDOK, CBN_SELCHANGE, CBN_CLOSEUP }));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
}

TEST(ComboBoxTest, DropDownEditFieldTypingAndSelection)
{
    Parent parent;
    HWND combo = parent.Make(L"ComboBox", CBS_DROPDOWN, 6, L"start", 10, 10, 150, 200);
    AddItem(combo, L"alpha");
    EXPECT_EQ(ComboText(combo), L"start");
    auto *widget = qobject_cast<QComboBox *>(WidgetOf(combo));
    // Only the CBS_DROPDOWN style has an edit field here; lineEdit() is null on a QComboBox that
    // cannot be edited, and the test uses it below.
    ASSERT_TRUE(widget && widget->lineEdit());
    // From 0 to -1 selects the whole text. The answer gives real positions, low word start and
    // high word end: 0 and 5 for "start".
    SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    EXPECT_EQ(SendMessageW(combo, CB_GETEDITSEL, 0, 0), MAKELONG(0, 5));
    SetFocus(combo);
    Pump();
    parent.Clear();
    // The selection is still there, so the typed letter replaces "start" instead of joining it.
    SendMessageW(combo, WM_CHAR, L'z', 1);
    EXPECT_EQ(ComboText(combo), L"z");
    EXPECT_EQ(parent.Codes(combo), (std::vector<int> { CBN_EDITUPDATE, CBN_EDITCHANGE }));
    // Selecting an item copies its text into the edit field, and the widget's line edit must show
    // the same.
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(ComboText(combo), L"alpha");
    EXPECT_EQ(widget->lineEdit()->text(), QStringLiteral("alpha"));
    SetWindowTextW(combo, L"free text");
    EXPECT_EQ(ComboText(combo), L"free text");
    // QLineEdit cuts longer text when its maximum shrinks, so the limit is set only after the nine
    // characters of "free text" have been checked.
    SendMessageW(combo, CB_LIMITTEXT, 4, 0);
    EXPECT_EQ(widget->lineEdit()->maxLength(), 4);
    EXPECT_EQ(SendMessageW(combo, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL, DLGC_HASSETSEL);
}

TEST(ComboBoxTest, OwnerDrawFixedMeasuresFieldAndItemsAndDrawsTheField)
{
    Parent parent;
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    // Has to be in place before Make, because the combo asks for its sizes while it is being
    // created.
    parent.answer = [&](UINT message, WPARAM, LPARAM lParam, LRESULT &result) {
        if (message == WM_MEASUREITEM) {
            auto *mis = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
            // Item -1 stands for the closed field and the others for rows in the list. Two
            // different heights show that the combo keeps them apart.
            mis->itemHeight = mis->itemID == static_cast<UINT>(-1) ? 22 : 18;
            result = TRUE;
            return true;
        }
        if (message == WM_DRAWITEM) {
            const auto *dis = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
            FillRect(dis->hDC, &dis->rcItem, green);
            result = TRUE;
            return true;
        }
        return false;
    };
    HWND combo = parent.Make(L"ComboBox", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 12, L"", 10, 10, 150, 200);
    const std::vector<Note> measures = parent.Of(WM_MEASUREITEM);
    // A fixed-height combo asks once for the field and once for its items, before any item exists,
    // and not again for each item added.
    ASSERT_EQ(measures.size(), 2u);
    EXPECT_EQ(measures[0].measure.itemID, static_cast<UINT>(-1));
    EXPECT_EQ(measures[1].measure.itemID, 0u);
    EXPECT_EQ(measures[0].measure.CtlType, static_cast<UINT>(ODT_COMBOBOX));
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 22);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), 18);
    // Without CBS_HASSTRINGS the combo keeps the lParam itself as the item's data, so these are
    // numbers and not pointers to text.
    for (LPARAM data : { 7, 8 })
        SendMessageW(combo, CB_ADDSTRING, 0, data);
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    const QImage image = Grab(combo);
    const std::vector<Note> draws = parent.Of(WM_DRAWITEM);
    ASSERT_FALSE(draws.empty());
    // The last draw is the field's. It must carry the selected item: index 1, whose data is 8.
    const DRAWITEMSTRUCT &field = draws.back().draw;
    EXPECT_TRUE(field.itemState & ODS_COMBOBOXEDIT);
    EXPECT_EQ(field.itemID, 1u);
    EXPECT_EQ(field.itemData, 8u);
    EXPECT_EQ(field.hwndItem, combo);
    // The rectangle is in the combo's own coordinates, as is the grabbed image, so its centre can
    // be looked up there directly.
    const QPoint centre((field.rcItem.left + field.rcItem.right) / 2, (field.rcItem.top + field.rcItem.bottom) / 2);
    EXPECT_EQ(image.pixelColor(centre), QColor(Qt::green));
    DeleteObject(green);
}

} // namespace

// A combo keeps showing its items and selection when it moves to another
// parent (a pane moved into a shed of the dock), which makes its widget anew.
TEST(ComboBoxTest, MovedToAnotherParentItStillShowsTheSelection)
{
    Parent parent;
    // Created hidden and shown only after the move; the combo goes along as its child, so its own
    // parent window never changes.
    HWND first = CreateWindowExW(0, L"Static", L"", WS_CHILD, 0, 0, 300, 200, parent.hwnd(), nullptr, nullptr, nullptr);
    HWND second = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, parent.hwnd(), nullptr, nullptr, nullptr);
    HWND combo = CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 150, 200, first,
                                 reinterpret_cast<HMENU>(7), nullptr, nullptr);
    for (const wchar_t *text : { L"Wheel", L"Square", L"Sliders" })
        AddItem(combo, text);
    SendMessageW(combo, CB_SETCURSEL, 2, 0);
    SetParent(first, second);
    ShowWindow(first, SW_SHOW);
    Pump();
    // Fetched after the move, so the count and text come from the widget that now belongs to the
    // combo.
    auto *widget = qobject_cast<QComboBox *>(WidgetOf(combo));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->count(), 3);
    EXPECT_EQ(widget->currentText(), QStringLiteral("Sliders"));
    // Takes the first pane and the combo with it, since both now lie beneath this window.
    DestroyWindow(second);
}
