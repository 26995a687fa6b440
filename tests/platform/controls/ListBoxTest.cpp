// List boxes: sorted order, finding, errors, selection by the user
// (extended, keys), owner-draw measuring and drawing.
#include "ControlTestSupport.h"
#include <gtest/gtest.h>
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <string>

using namespace ctltest;

namespace {

// Gives "<err>" for an index the list refuses, so a bad index shows up as a failed comparison.
// LB_GETTEXTLEN leaves out the terminator that LB_GETTEXT writes, so the buffer has one extra
// character, cut off again at the end.
std::wstring ItemText(HWND list, int index)
{
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return L"<err>";
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

// Returns the index where the item landed. In a sorted list that need not be the end: adding "aaa"
// below answers 0.
LRESULT Add(HWND list, const wchar_t *text) { return SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }

TEST(ListBoxTest, SortedListOrdersWithoutCaseAndFindsByPrefixOrWhole)
{
    Parent parent;
    HWND list = parent.Make(L"ListBox", LBS_SORT | LBS_NOTIFY | WS_VSCROLL, 9, L"", 10, 10, 150, 120);
    for (const wchar_t *text : { L"pear", L"banana", L"apple pie", L"Apple", L"cherry" })
        Add(list, text);
    // Case is ignored, and a string that is the beginning of another comes first, so "Apple"
    // stands before "apple pie" although it was added later.
    const std::vector<std::wstring> expected { L"Apple", L"apple pie", L"banana", L"cherry", L"pear" };
    ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ItemText(list, i), expected[static_cast<size_t>(i)]);
    // The widget shows the same order.
    auto *widget = qobject_cast<QListWidget *>(WidgetOf(list));
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->item(1)->text(), QStringLiteral("apple pie"));

    // One search and its expected answer. The search begins at the item after start, so -1 begins
    // at the top.
    struct Case {
        UINT message;
        int start;
        const wchar_t *text;
        LRESULT found;
    };
    // The indices refer to the sorted order above. Searching "ap" after item 1 passes banana,
    // cherry and pear, then wraps to "Apple" at 0. "appl" is a beginning of two items but the
    // whole of none, so the exact search fails.
    const Case cases[] = {
        { LB_FINDSTRING, -1, L"APP", 0 },
        { LB_FINDSTRING, 0, L"app", 1 },      // starts after the item given
        { LB_FINDSTRING, 1, L"ap", 0 },       // and wraps round
        { LB_FINDSTRING, -1, L"kiwi", LB_ERR },
        { LB_FINDSTRINGEXACT, -1, L"APPLE", 0 },
        { LB_FINDSTRINGEXACT, -1, L"appl", LB_ERR },
        { LB_FINDSTRINGEXACT, 2, L"Pear", 4 },
        { LB_FINDSTRING, 99, L"b", 2 },       // a start past the end searches all
    };
    for (const Case &c : cases)
        EXPECT_EQ(SendMessageW(list, c.message, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)), c.found)
            << "start " << c.start;
    // Finds by prefix like LB_FINDSTRING and also selects what it finds, here "cherry" at 3.
    EXPECT_EQ(SendMessageW(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"ch")), 3);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 3);
    EXPECT_TRUE(widget->item(3)->isSelected());
    // An item sorted in before the selection moves it down, here and in the widget.
    EXPECT_EQ(Add(list, L"aaa"), 0);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 4);
    EXPECT_TRUE(widget->item(4)->isSelected());
    // The row that was selected before the insertion must not stay selected in the widget beside
    // the new one.
    EXPECT_EQ(widget->selectedItems().size(), 1);
    // Selecting by message is no user's change.
    EXPECT_TRUE(parent.Codes(list).empty());
}

TEST(ListBoxTest, BadIndicesAndWrongKindsAnswerErrors)
{
    Parent parent;
    HWND list = parent.Make(L"ListBox", 0, 1);
    Add(list, L"one");
    Add(list, L"two");
    EXPECT_EQ(SendMessageW(list, LB_GETTEXTLEN, 5, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 5, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_DELETESTRING, 2, 0), LB_ERR);
    // With two items, index 2 would still append; 3 leaves a gap and is refused.
    EXPECT_EQ(SendMessageW(list, LB_INSERTSTRING, 3, reinterpret_cast<LPARAM>(L"x")), LB_ERR);
    // Nothing was selected before, and the refused index must not leave a selection behind.
    EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 7, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
    // Multiple-selection calls on a single-selection list.
    EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_SETSEL, TRUE, 0), LB_ERR);
    // Item data and the count after deleting.
    SendMessageW(list, LB_SETITEMDATA, 1, 0x1234);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 1, 0), 0x1234);
    // Inserting at 0 moves "two" from index 1 to 2, and its data must move with it.
    EXPECT_EQ(SendMessageW(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(L"zero")), 0);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 2, 0), 0x1234);
    // LB_DELETESTRING answers with the number of items left, not the index removed.
    EXPECT_EQ(SendMessageW(list, LB_DELETESTRING, 0, 0), 2);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);
}

// The events go to the viewport, because that is where a Qt item view takes its mouse input, and
// the point is in viewport coordinates. On the release no button is held any more, so the buttons
// argument is NoButton while the button that changed is still the left one.
void Click(QWidget *viewport, QPoint at, Qt::KeyboardModifiers modifiers)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, modifiers);
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(viewport, &press);
    QApplication::sendEvent(viewport, &release);
}

TEST(ListBoxTest, ExtendedSelectionTakesShiftAndControlClicks)
{
    Parent parent;
    HWND list = parent.Make(L"ListBox", LBS_EXTENDEDSEL | LBS_NOTIFY | WS_VSCROLL, 2, L"", 10, 10, 150, 200);
    for (int i = 0; i < 8; ++i)
        Add(list, (L"item " + std::to_wstring(i)).c_str());
    auto *widget = qobject_cast<QListWidget *>(WidgetOf(list));
    ASSERT_TRUE(widget);
    Pump();
    // visualItemRect answers in viewport coordinates, which is what Click expects. The Pump before
    // it gives the widget a chance to lay out its rows.
    auto centre = [&](int row) { return widget->visualItemRect(widget->item(row)).center(); };
    // The plain click selects 1 and sets the anchor, the shift click extends from there to 3, and
    // the control click adds 5 without clearing the rest. That gives 1, 2, 3 and 5, with the caret
    // on 5, the last item clicked.
    Click(widget->viewport(), centre(1), Qt::NoModifier);
    Click(widget->viewport(), centre(3), Qt::ShiftModifier);
    Click(widget->viewport(), centre(5), Qt::ControlModifier);
    Pump();
    int selected[8] {};
    const LRESULT count = SendMessageW(list, LB_GETSELITEMS, 8, reinterpret_cast<LPARAM>(selected));
    ASSERT_EQ(count, 4);
    EXPECT_EQ(std::vector<int>(selected, selected + 4), (std::vector<int> { 1, 2, 3, 5 }));
    EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessageW(list, LB_GETCARETINDEX, 0, 0), 5);
    const std::vector<int> codes = parent.Codes(list);
    // Three clicks changed the selection, so at least three codes are due; further ones are
    // tolerated.
    EXPECT_GE(std::count(codes.begin(), codes.end(), LBN_SELCHANGE), 3);
    // Ranges by message.
    SendMessageW(list, LB_SELITEMRANGEEX, 6, 7);
    // Items 6 and 7 join the four already selected, which makes 6.
    EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), 6);
    // An index of -1 applies the change to all items, so this clears the whole selection.
    SendMessageW(list, LB_SETSEL, FALSE, -1);
    EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), 0);
    EXPECT_TRUE(widget->selectedItems().isEmpty());
}

TEST(ListBoxTest, KeysMoveTheSelectionAndNotify)
{
    Parent parent;
    HWND list = parent.Make(L"ListBox", LBS_NOTIFY, 4, L"", 10, 10, 150, 120);
    for (const wchar_t *text : { L"a", L"b", L"c" })
        Add(list, text);
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    SetFocus(list);
    Pump();
    // Selecting and focusing come first, and their codes are dropped here, so the comparison below
    // sees only what the key caused.
    parent.Clear();
    SendMessageW(list, WM_KEYDOWN, VK_DOWN, 1);
    // The two top bits mark a key that was down and is now being released, as in a real WM_KEYUP.
    SendMessageW(list, WM_KEYUP, VK_DOWN, 1 | (3u << 30));
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(parent.Codes(list), (std::vector<int> { LBN_SELCHANGE }));
    // A list without LBS_NOTIFY stays quiet.
    HWND quiet = parent.Make(L"ListBox", 0, 5, L"", 200, 10, 100, 100);
    Add(quiet, L"x");
    Add(quiet, L"y");
    SendMessageW(quiet, LB_SETCURSEL, 0, 0);
    SendMessageW(quiet, WM_KEYDOWN, VK_DOWN, 1);
    EXPECT_EQ(SendMessageW(quiet, LB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(parent.Codes(quiet).empty());
}

TEST(ListBoxTest, OwnerDrawVariableMeasuresEachItemAndDrawsIt)
{
    Parent parent;
    // The lambda below holds these by reference and paints with them whenever an item is drawn, so
    // they are deleted only at the end of the test.
    HBRUSH brushes[3] = { CreateSolidBrush(RGB(255, 0, 0)), CreateSolidBrush(RGB(0, 255, 0)), CreateSolidBrush(RGB(0, 0, 255)) };
    // Must be set before the list is made and filled, as the measure requests come while items are
    // added. The return value says whether the message was answered, and result carries the
    // answer.
    parent.answer = [&](UINT message, WPARAM, LPARAM lParam, LRESULT &result) {
        if (message == WM_MEASUREITEM) {
            auto *mis = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
            // The height depends on the item's data, so data of 5, 15 and 25 gives heights of 15,
            // 25 and 35. An answer applied to the wrong item would show in the checks below.
            mis->itemHeight = static_cast<UINT>(10 + mis->itemData);
            result = TRUE;
            return true;
        }
        if (message == WM_DRAWITEM) {
            const auto *dis = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
            // An owner-draw list may ask for drawing with an itemID of -1 when it has no item to
            // show. As a UINT that is huge, and this test keeps it from indexing past the three
            // brushes.
            if (dis->itemID < 3)
                FillRect(dis->hDC, &dis->rcItem, brushes[dis->itemID]);
            result = TRUE;
            return true;
        }
        return false;
    };
    HWND list = parent.Make(L"ListBox", LBS_OWNERDRAWVARIABLE | LBS_NOTIFY, 77, L"", 10, 10, 150, 150);
    // The list has no strings, so the LPARAM is stored as the item's data and is not read as a
    // pointer to text.
    for (LPARAM data : { 5, 15, 25 })
        SendMessageW(list, LB_ADDSTRING, 0, data);
    const std::vector<Note> measures = parent.Of(WM_MEASUREITEM);
    // One request per item, in the order added: with variable heights the list measures each item
    // as it comes in.
    ASSERT_EQ(measures.size(), 3u);
    for (UINT i = 0; i < 3; ++i) {
        EXPECT_EQ(measures[i].measure.CtlType, static_cast<UINT>(ODT_LISTBOX));
        EXPECT_EQ(measures[i].measure.CtlID, 77u);
        EXPECT_EQ(measures[i].measure.itemID, i);
        EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, i, 0), static_cast<LRESULT>(15 + 10 * i));
    }
    // Without LBS_HASSTRINGS the item's "text" is its data.
    EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 1, 0), 15);
    // Without strings or sorting the search compares data values, so 25 finds the third item.
    EXPECT_EQ(SendMessageW(list, LB_FINDSTRING, static_cast<WPARAM>(-1), 25), 2);

    const QImage image = Grab(list);
    ASSERT_FALSE(image.isNull());
    const std::vector<Note> draws = parent.Of(WM_DRAWITEM);
    // Painting may happen more than once, so only a lower bound is certain.
    ASSERT_GE(draws.size(), 3u);
    for (const Note &note : draws) {
        EXPECT_EQ(note.draw.CtlType, static_cast<UINT>(ODT_LISTBOX));
        EXPECT_EQ(note.draw.hwndItem, list);
        EXPECT_LT(note.draw.itemID, 3u);
    }
    // Each item's colour lands in its rectangle of the control.
    auto *widget = qobject_cast<QListWidget *>(WidgetOf(list));
    const QColor colours[3] = { Qt::red, Qt::green, Qt::blue };
    for (int i = 0; i < 3; ++i) {
        RECT rc {};
        ASSERT_TRUE(SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&rc)));
        EXPECT_EQ(rc.bottom - rc.top, 15 + 10 * i);
        // The item rectangle is relative to the viewport, while the grabbed image covers the whole
        // control. mapTo adds the viewport's offset, or the sample would be off by the frame.
        const QPoint at = widget->viewport()->mapTo(widget, QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
        EXPECT_EQ(image.pixelColor(at), colours[i]) << "item " << i;
    }
    // Item from point: inside the second item, and below the last.
    RECT second {};
    SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    // The low word is the item and the high word tells whether the point is outside. The second
    // item starts at 15, so y = 17 lies inside it.
    EXPECT_EQ(SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, second.top + 2)), MAKELONG(1, 0));
    // The items end at 15 + 25 + 35 = 75, so y = 140 is still in the control but below the last
    // item.
    EXPECT_EQ(HIWORD(SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 140))), 1);
    // Owner-draw items going away are reported.
    SendMessageW(list, LB_DELETESTRING, 0, 0);
    EXPECT_EQ(parent.Of(WM_DELETEITEM).size(), 1u);
    for (HBRUSH brush : brushes)
        DeleteObject(brush);
}

TEST(ListBoxTest, OwnerDrawFixedMeasuresOnceAtCreation)
{
    Parent parent;
    parent.answer = [](UINT message, WPARAM, LPARAM lParam, LRESULT &result) {
        if (message != WM_MEASUREITEM)
            return false;
        // One height for the whole list, as fixed owner drawing asks only once.
        reinterpret_cast<MEASUREITEMSTRUCT *>(lParam)->itemHeight = 21;
        result = TRUE;
        return true;
    };
    HWND list = parent.Make(L"ListBox", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_SORT, 8, L"", 10, 10, 150, 150);
    Add(list, L"b");
    Add(list, L"a");
    // Two items were added, yet there is a single request: it belongs to the list's creation and
    // not to its items.
    EXPECT_EQ(parent.Of(WM_MEASUREITEM).size(), 1u);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 21);
    // With strings an owner-draw list sorts and finds by them.
    EXPECT_EQ(ItemText(list, 0), L"a");
    EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"B")), 1);
    // The height is the low word of lParam. It is set through item 0 but read back from item 1,
    // which shows that all items share it. A list box item can be at most 255 high, so 300 is
    // refused.
    SendMessageW(list, LB_SETITEMHEIGHT, 0, MAKELPARAM(30, 0));
    EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 1, 0), 30);
    EXPECT_EQ(SendMessageW(list, LB_SETITEMHEIGHT, 0, MAKELPARAM(300, 0)), LB_ERR);
}

TEST(ListBoxTest, OwnerDrawSortWithoutStringsAsksTheParent)
{
    Parent parent;
    parent.answer = [](UINT message, WPARAM, LPARAM lParam, LRESULT &result) {
        if (message != WM_COMPAREITEM)
            return false;
        const auto *cis = reinterpret_cast<const COMPAREITEMSTRUCT *>(lParam);
        // Compares instead of subtracting, because the data is unsigned and a difference such as
        // 10 - 30 would wrap to a large positive value.
        result = cis->itemData1 < cis->itemData2 ? -1 : cis->itemData1 > cis->itemData2 ? 1 : 0;
        return true;
    };
    HWND list = parent.Make(L"ListBox", LBS_OWNERDRAWFIXED | LBS_SORT, 8, L"", 10, 10, 150, 150);
    for (LPARAM data : { 30, 10, 20, 40 })
        SendMessageW(list, LB_ADDSTRING, 0, data);
    // The values went in as 30, 10, 20, 40. Only the parent's answers can order them, giving 10,
    // 20, 30, 40, which is 10 * (i + 1).
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0), 10 * (i + 1));
    EXPECT_FALSE(parent.Of(WM_COMPAREITEM).empty());
}

} // namespace

namespace {

// The first column from the left edge where the row's text shows dark ink.
int FirstInkFrom(const QImage &image, int row, int from)
{
    // Columns are the outer loop, so the leftmost dark pixel in the 12-pixel band wins, whatever
    // its height. The band is clipped to the image, and -1 means no ink was found.
    for (int x = from; x < image.width(); ++x)
        for (int y = row; y < row + 12 && y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 100)
                return x;
    return -1;
}

} // namespace

TEST(ListBoxTest, TabStopsPlaceTheColumnsOfARow)
{
    Parent parent;
    HWND plain = parent.Make(L"ListBox", 0, 11, L"", 10, 10, 200, 60);
    EXPECT_FALSE(SendMessageW(plain, LB_SETTABSTOPS, 0, 0)) << "only with LBS_USETABSTOPS";
    HWND list = parent.Make(L"ListBox", LBS_USETABSTOPS, 12, L"", 10, 80, 300, 60);
    Add(list, L"W\tW\tW");
    // Stops are in dialog units counted from the start of the text, so the second and third "W"
    // should begin at 40 and 80 units.
    const int stops[] = { 40, 80 };
    ASSERT_TRUE(SendMessageW(list, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops)));
    EXPECT_EQ(ItemText(list, 0), L"W\tW\tW");
    Pump();
    const QImage image = Grab(list);
    const int first = FirstInkFrom(image, 2, 0);
    ASSERT_GE(first, 0);
    // Starts 14 pixels on to get past the rest of the previous "W". If a column is missing the
    // search gives -1, which the ordering checks below catch.
    const int second = FirstInkFrom(image, 2, first + 14);
    const int third = FirstInkFrom(image, 2, second + 14);
    ASSERT_GT(second, first);
    ASSERT_GT(third, second);
    // Each column starts at its stop: dialog units by the parent's font.
    RECT forty { 0, 0, 40, 0 };
    // A horizontal dialog unit is a quarter of the base width, so if the parent cannot map the
    // rectangle, 40 units are worked out from the system's base. A base width of 8 would give 80
    // pixels.
    if (!MapDialogRect(parent.hwnd(), &forty))
        forty.right = MulDiv(40, LOWORD(GetDialogBaseUnits()), 4);
    // Distances from the first "W" are compared, not absolute positions, so the list's border and
    // left margin cancel out. Three pixels of slack remain for rounding.
    EXPECT_NEAR(second - first, forty.right, 3);
    EXPECT_NEAR(third - first, 2 * forty.right, 3);
}
