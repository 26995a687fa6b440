// The list view: report columns, items and subitems, sorting by callback,
// selection notifications, check boxes, owner data and custom draw.
#include "ComctlTestSupport.h"
#include <gtest/gtest.h>
#include <QImage>
#include <QWidget>

using namespace comctltest;

namespace {

// Drives a list view control through window messages and checks what comes back: return values,
// item text, rectangles, painted pixels and the notifications its parent receives. The fixture
// makes a fresh parent window for each test, and Report, Add and Text build a three-column list,
// fill it and read it. Notifications land in the shared object behind Recorded(), where a test may
// also set an answer callback that replies to the control. Tests therefore clear the recorder just
// before the action whose notes they count, and pump messages before they rely on layout or
// pixels.
class ListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recorder outlives a single test, so notes and a callback left by an earlier one
        // would otherwise be counted or run here.
        Recorded().Clear();
        Recorded().answer = nullptr;
        m_parent = MakeParent(420, 320);
        ASSERT_TRUE(m_parent);
    }
    void TearDown() override
    {
        // The callback goes first, so that notifications sent while the windows are being
        // destroyed no longer run a test's answer.
        Recorded().answer = nullptr;
        DestroyWindow(m_parent);
        Pump();
    }
    // Makes a report list with three columns, each 100 wide, and adds the caller's style bits to
    // the common ones. Failures in here are only EXPECTs, because ASSERT needs a function
    // returning void, so the handle is returned in any case.
    HWND Report(DWORD style = 0)
    {
        HWND list = MakeControl(m_parent, WC_LISTVIEWW, LVS_REPORT | LVS_SHOWSELALWAYS | style, 0, 0, 400, 280);
        EXPECT_TRUE(list);
        const wchar_t *titles[] = { L"Name", L"Size", L"Kind" };
        for (int i = 0; i < 3; ++i) {
            LVCOLUMNW column {};
            column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
            column.pszText = const_cast<LPWSTR>(titles[i]);
            column.cx = 100;
            // Only column 1, the sizes, is right aligned, which lets the column test tell a format
            // that was kept from the default one.
            column.fmt = i == 1 ? LVCFMT_RIGHT : LVCFMT_LEFT;
            EXPECT_EQ(SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column)),
                      i);
        }
        return list;
    }
    // Inserts an item with its name and data value, then sets the text of subitem 1 in a second
    // message, since an insertion can only fill the item itself. The index returned is where the
    // item really landed, which may differ from the one asked for.
    static int Add(HWND list, int at, LPCWSTR name, LPCWSTR size, LPARAM data)
    {
        LVITEMW item {};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = at;
        item.pszText = const_cast<LPWSTR>(name);
        item.lParam = data;
        const int index = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        LVITEMW sub {};
        sub.iSubItem = 1;
        sub.pszText = const_cast<LPWSTR>(size);
        // Uses the index the control gave back, not the one requested: asking for 5 in a list of
        // one item yields 1, and the size text must go to row 1.
        SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&sub));
        return index;
    }
    // Reads the text of one cell through the control. The buffer starts zeroed, so a request that
    // writes nothing comes back as an empty string, and text beyond 63 characters is cut to leave
    // room for the terminator.
    static std::wstring Text(HWND list, int item, int sub)
    {
        wchar_t buffer[64] {};
        LVITEMW get {};
        get.iSubItem = sub;
        get.pszText = buffer;
        get.cchTextMax = 64;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&get));
        return buffer;
    }
    HWND m_parent {};
};

TEST_F(ListViewTest, ReportKeepsColumnsItemsAndSubitems)
{
    HWND list = Report();
    EXPECT_EQ(Add(list, 0, L"circle", L"12", 1), 0);
    EXPECT_EQ(Add(list, 5, L"square", L"7", 2), 1); // past the end: appended
    // Inserting at 0 pushes the others down, so the rows are now arc, circle, square, and circle
    // is read from row 1 below.
    EXPECT_EQ(Add(list, 0, L"arc", L"3", 3), 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(Text(list, 1, 0), L"circle");
    EXPECT_EQ(Text(list, 1, 1), L"12");
    // Add fills only the item and subitem 1, so the third column exists but has no text.
    EXPECT_EQ(Text(list, 1, 2), L"");
    EXPECT_EQ(Text(list, 9, 0), L""); // no such item

    LVCOLUMNW column {};
    wchar_t title[16] {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.pszText = title;
    column.cchTextMax = 16;
    ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column)));
    EXPECT_STREQ(title, L"Size");
    // The format field can carry other flags beside the alignment, so only the justify bits are
    // compared.
    EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);
    ASSERT_TRUE(SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(60, 0)));
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), 60);
    // The header the program reaches follows the columns.
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    ASSERT_TRUE(header);
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 3);
    ASSERT_TRUE(SendMessageW(list, LVM_DELETECOLUMN, 2, 0));
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 2);

    LVFINDINFOW find {};
    find.flags = LVFI_STRING;
    find.psz = L"SQUARE";
    // A start index of -1 searches from the first item. The string match ignores case, so SQUARE
    // finds square in row 2.
    EXPECT_EQ(SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 2);
    find.flags = LVFI_PARAM;
    find.lParam = 1;
    // Searches by the data value given to Add: circle was inserted with 1 and now stands in row 1,
    // so index and value agree here only by chance of the order.
    EXPECT_EQ(SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 1);

    Recorded().Clear();
    ASSERT_TRUE(SendMessageW(list, LVM_DELETEITEM, 0, 0));
    ASSERT_EQ(Recorded().Of(WM_NOTIFY, LVN_DELETEITEM).size(), 1u);
    EXPECT_EQ(Recorded().Of(WM_NOTIFY, LVN_DELETEITEM)[0].item, 0);
    // Only two rows are left, so index 7 names nothing and the deletion fails. Row 0 is then
    // circle, moved up from row 1 when arc was deleted.
    EXPECT_FALSE(SendMessageW(list, LVM_DELETEITEM, 7, 0));
    EXPECT_EQ(Text(list, 0, 0), L"circle");
}

TEST_F(ListViewTest, SortItemsOrdersByTheCallback)
{
    HWND list = Report();
    // The data values carry the sort order, because the callback is handed the items' lParam
    // values and never sees their text.
    Add(list, 0, L"b", L"2", 20);
    Add(list, 1, L"c", L"3", 30);
    Add(list, 2, L"a", L"1", 10);
    LVITEMW select {};
    select.state = select.stateMask = LVIS_SELECTED;
    // Selects c while it stands in row 1, so that the check after sorting can tell whether the
    // selection followed the item or stayed with the row.
    SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&select));
    struct Case {
        LPARAM direction;
        std::vector<std::wstring> expected;
    };
    const Case cases[] = { { 1, { L"a", L"b", L"c" } }, { -1, { L"c", L"b", L"a" } } };
    for (const Case &c : cases) {
        ASSERT_TRUE(SendMessageW(list, LVM_SORTITEMS, static_cast<WPARAM>(c.direction),
                                 reinterpret_cast<LPARAM>(+[](LPARAM a, LPARAM b, LPARAM direction) -> int {
                                     // A negative result puts a first. With a = 10 and b = 20,
                                     // direction 1 gives -10 and ascending order, while direction
                                     // -1 gives 10 and turns the order round. The direction is the
                                     // wParam of the sort message, passed through to each call.
                                     return static_cast<int>((a - b) * direction);
                                 })));
        std::vector<std::wstring> order;
        for (int i = 0; i < 3; ++i)
            order.push_back(Text(list, i, 0));
        EXPECT_EQ(order, c.expected);
    }
    // Subitems and states travel with their items.
    EXPECT_EQ(Text(list, 0, 1), L"3");
    // The last sort was descending, so c, selected before the sorting, is now in row 0 with its
    // size 3.
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);
    // A comparison that is no ordering gives some order of the same items.
    for (int i = 3; i < 40; ++i)
        Add(list, i, L"more", L"", i);
    // The callback claims that the first item always belongs after the second, whichever way round
    // they are passed. The sort must still end, keep all 40 items (3 plus the 37 just added) and
    // leave a findable.
    ASSERT_TRUE(SendMessageW(list, LVM_SORTITEMS, 0,
                             reinterpret_cast<LPARAM>(+[](LPARAM, LPARAM, LPARAM) -> int { return 1; })));
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 40);
    LVFINDINFOW find {};
    find.flags = LVFI_STRING;
    find.psz = L"a";
    EXPECT_GE(SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 0);
}

TEST_F(ListViewTest, ClickSelectsAndTellsTheParentOfEachChange)
{
    HWND list = Report(LVS_SINGLESEL);
    for (int i = 0; i < 3; ++i)
        Add(list, i, L"item", L"0", i);
    Pump();
    RECT second {};
    // The left field is read by the control as the code for which part of the item to measure,
    // before the rectangle overwrites it. It has to be set again for every request.
    second.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second)));
    LVHITTESTINFO hit {};
    hit.pt = { second.left + 10, (second.top + second.bottom) / 2 };
    EXPECT_EQ(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    EXPECT_TRUE(hit.flags & LVHT_ONITEM);

    Recorded().Clear();
    Click(list, hit.pt.x, hit.pt.y);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 1, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
    auto changed = Recorded().Of(WM_NOTIFY, LVN_ITEMCHANGED);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].item, 1);
    EXPECT_EQ(changed[0].changed, static_cast<UINT>(LVIF_STATE));
    EXPECT_EQ(static_cast<UINT>(changed[0].value) & LVIS_SELECTED, static_cast<UINT>(LVIS_SELECTED));
    EXPECT_EQ(static_cast<UINT>(changed[0].old) & LVIS_SELECTED, 0u);
    // Checks the order of the three codes: the parent is asked first, then told of the change, and
    // hears of the click last.
    EXPECT_EQ(Recorded().Codes({ LVN_ITEMCHANGING, LVN_ITEMCHANGED, NM_CLICK }),
              (std::vector<UINT> { LVN_ITEMCHANGING, LVN_ITEMCHANGED, NM_CLICK }));

    // Down to the next item: the old one is deselected, a refusal keeps things as they are.
    Recorded().Clear();
    Key(list, VK_DOWN);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    Recorded().answer = [](NMHDR *header, LRESULT &result) {
        // A nonzero result to LVN_ITEMCHANGING forbids the change. Other notifications get neither
        // a result nor a claim of having been answered.
        result = header->code == LVN_ITEMCHANGING;
        return header->code == LVN_ITEMCHANGING;
    };
    Click(list, hit.pt.x, hit.pt.y);
    // The click went to row 1, but the selection stays on row 2, where the down key had put it.
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
}

TEST_F(ListViewTest, ParentMayDestroyTheControlWhileBeingTold)
{
    HWND list = Report();
    for (int i = 0; i < 3; ++i)
        Add(list, i, L"item", L"", i);
    Pump();
    RECT row {};
    row.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
    Recorded().answer = [](NMHDR *header, LRESULT &) {
        // The window test keeps a further change notification from destroying the same control
        // twice. The click below must survive the list vanishing in the middle of its own
        // notification.
        if (header->code == LVN_ITEMCHANGED && IsWindow(header->hwndFrom))
            DestroyWindow(header->hwndFrom);
        return false;
    };
    Click(list, row.left + 5, (row.top + row.bottom) / 2);
    EXPECT_FALSE(IsWindow(list));
}

TEST_F(ListViewTest, CheckBoxesToggleOnTheStateImage)
{
    HWND list = Report();
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT,
                 LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    Add(list, 0, L"one", L"1", 0);
    // State images count from 1 and sit in bits 12 to 15 of the state: index 1 is the empty box
    // (0x1000) and index 2 the checked one (0x2000). With the check box style on, a new item
    // starts at index 1.
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
    Pump();
    RECT icon {};
    icon.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&icon)));
    LVHITTESTINFO hit {};
    hit.pt = { icon.left + 8, (icon.top + icon.bottom) / 2 };
    SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    // The flags are compared whole rather than masked, so the point must hit the check box and not
    // the label or the icon.
    EXPECT_EQ(hit.flags, static_cast<UINT>(LVHT_ONITEMSTATEICON));
    Click(list, hit.pt.x, hit.pt.y);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
    const auto changed = Recorded().Of(WM_NOTIFY, LVN_ITEMCHANGED);
    // The recorder was not cleared before the click, so earlier notes may be present and the last
    // one is examined.
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(static_cast<UINT>(changed.back().value) & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
    // The space bar toggles the focused item.
    LVITEMW focus {};
    focus.state = focus.stateMask = LVIS_FOCUSED;
    // Space acts on the focused item, so the focus is set explicitly instead of relying on what
    // the click left behind. The box was checked, and the key takes it back to index 1.
    SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&focus));
    Key(list, VK_SPACE);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
}

TEST_F(ListViewTest, OwnerDataAsksTheParentForWhatItShows)
{
    HWND list = Report(LVS_OWNERDATA);
    // Plays the owner of the data: the control holds no text and asks for each cell as it needs
    // it. The text is written into the buffer the control supplies, within the length given in
    // cchTextMax, and only when the mask asks for text.
    Recorded().answer = [](NMHDR *header, LRESULT &) {
        if (header->code != LVN_GETDISPINFOW)
            return false;
        auto *info = reinterpret_cast<NMLVDISPINFOW *>(header);
        if (info->item.mask & LVIF_TEXT)
            swprintf(info->item.pszText, static_cast<size_t>(info->item.cchTextMax), L"row %d col %d", info->item.iItem,
                     info->item.iSubItem);
        return true;
    };
    ASSERT_TRUE(SendMessageW(list, LVM_SETITEMCOUNT, 100000, 0));
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 100000);
    // More than the control can show is refused, the count stays.
    EXPECT_FALSE(SendMessageW(list, LVM_SETITEMCOUNT, 0x7FFFFFFF, 0));
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 100000);
    // The text passes from the callback through the control into the buffer of Text, so even the
    // last row can be read without any item ever having been added.
    EXPECT_EQ(Text(list, 99999, 1), L"row 99999 col 1");
    // Inserting is the parent's business under owner data.
    LVITEMW item {};
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<LPWSTR>(L"x");
    EXPECT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), -1);
    // The control still keeps the selection.
    LVITEMW select {};
    select.state = select.stateMask = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, 4242, reinterpret_cast<LPARAM>(&select));
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 4242);
    // Selecting every item is one change for the parent to hear of.
    Recorded().Clear();
    LVITEMW all {};
    all.state = all.stateMask = LVIS_SELECTED;
    // An index of -1 addresses all items at once. The single notification carries -1 as its item
    // too, so a parent must not take that field for a row number without checking.
    ASSERT_TRUE(SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&all)));
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 100000);
    ASSERT_EQ(Recorded().Of(WM_NOTIFY, LVN_ITEMCHANGED).size(), 1u);
    EXPECT_EQ(Recorded().Of(WM_NOTIFY, LVN_ITEMCHANGED)[0].item, -1);
    all.state = 0;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&all));
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
    // Painting asks only for what shows.
    Recorded().Clear();
    WidgetOf(list)->grab();
    const auto asked = Recorded().Of(WM_NOTIFY, LVN_GETDISPINFOW);
    EXPECT_FALSE(asked.empty());
    // The list has 100000 rows of three columns, so a bound of 200 requests shows that the cost of
    // painting follows the visible area and not the item count.
    EXPECT_LT(asked.size(), 200u);
    // Told first which rows are coming.
    const auto hint = Recorded().Of(WM_NOTIFY, LVN_ODCACHEHINT);
    ASSERT_FALSE(hint.empty());
    EXPECT_EQ(hint[0].item, 0);
    EXPECT_GT(hint[0].value, 3);
    EXPECT_LT(hint[0].value, 100);
}

TEST_F(ListViewTest, IconAndListViewsLayOutHitTestAndDrag)
{
    HWND list = MakeControl(m_parent, WC_LISTVIEWW, LVS_ICON, 0, 0, 400, 280);
    for (int i = 0; i < 3; ++i)
        Add(list, i, L"shape", L"", i);
    for (DWORD type : { DWORD(LVS_ICON), DWORD(LVS_SMALLICON), DWORD(LVS_LIST), DWORD(LVS_REPORT) }) {
        // The view type is a number inside the style and not a set of flags, so the old value is
        // cleared first. Going from list (3) to report (1) by OR alone would give 3 again and
        // leave the view as it was.
        SetWindowLongW(list, GWL_STYLE, static_cast<LONG>((GetWindowLongW(list, GWL_STYLE) & ~LVS_TYPEMASK) | type));
        Pump();
        RECT first {}, second {};
        first.left = second.left = LVIR_BOUNDS;
        ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first))) << type;
        ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second))) << type;
        // Comparing two truth values for inequality demands that exactly one holds: neighbours
        // share either a left edge or a top edge, never both and never neither.
        EXPECT_NE(first.left == second.left, first.top == second.top)
            << type << ": side by side or one under the other";
        LVHITTESTINFO hit {};
        hit.pt = { second.left + 4, (second.top + second.bottom) / 2 };
        EXPECT_EQ(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1) << type;
    }
    // Icons on a grid the program sets.
    SetWindowLongW(list, GWL_STYLE, static_cast<LONG>((GetWindowLongW(list, GWL_STYLE) & ~LVS_TYPEMASK) | LVS_ICON));
    SendMessageW(list, LVM_SETICONSPACING, 0, MAKELPARAM(100, 90));
    Pump();
    POINT first {}, second {};
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMPOSITION, 0, reinterpret_cast<LPARAM>(&first)));
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMPOSITION, 1, reinterpret_cast<LPARAM>(&second)));
    EXPECT_EQ(second.x - first.x, 100);
    // FALSE asks for the spacing of the large icon view, with the horizontal distance in the low
    // word and the vertical one in the high word.
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSPACING, FALSE, 0), MAKELONG(100, 90));
    SetWindowLongW(list, GWL_STYLE, static_cast<LONG>((GetWindowLongW(list, GWL_STYLE) & ~LVS_TYPEMASK) | LVS_REPORT));
    Pump();

    // Dragging an item past the drag distance tells the parent once.
    RECT item {};
    item.left = LVIR_LABEL;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item)));
    Recorded().Clear();
    const int x = item.left + 4, y = (item.top + item.bottom) / 2;
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    // One pixel is within the drag distance, so nothing may start yet. The move by 30 crosses it
    // and starts the drag, and the move by 40 must not report it a second time.
    SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 1, y));
    EXPECT_TRUE(Recorded().Of(WM_NOTIFY, LVN_BEGINDRAG).empty());
    SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 30, y + 30));
    SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 40, y + 40));
    SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(x + 40, y + 40));
    const auto drag = Recorded().Of(WM_NOTIFY, LVN_BEGINDRAG);
    ASSERT_EQ(drag.size(), 1u);
    EXPECT_EQ(drag[0].item, 2);
    // A press that became a drag does not also count as a click when the button is released.
    EXPECT_TRUE(Recorded().Of(WM_NOTIFY, NM_CLICK).empty());
}

TEST_F(ListViewTest, TypingAndClickingTheSelectedLabelFindAndEdit)
{
    HWND list = Report(LVS_EDITLABELS | LVS_SINGLESEL);
    int at = 0;
    for (LPCWSTR text : { L"apple", L"banana", L"cherry", L"blue" })
        Add(list, at++, text, L"", 0);
    SendMessageW(list, WM_CHAR, L'b', 1);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    // The characters build up one prefix and case is ignored: b alone finds banana in row 1, then
    // bL finds blue in row 3. Taken by itself, the L would match nothing.
    SendMessageW(list, WM_CHAR, L'L', 1);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 3);

    Pump();
    RECT label {};
    label.left = LVIR_LABEL;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&label)));
    Click(list, label.left + 4, label.top + 3);
    // Row 3 is already selected by the typing, so a click on its label asks for editing. The
    // request need not come at once, hence the wait.
    ASSERT_TRUE(PumpUntil([&] { return !Recorded().Of(WM_NOTIFY, LVN_BEGINLABELEDITW).empty(); }));
    // A double click does not edit.
    Recorded().Clear();
    // An index of -1 cancels the edit in progress, so the next click starts from a list that is
    // not editing.
    SendMessageW(list, LVM_EDITLABELW, static_cast<WPARAM>(-1), 0);
    Click(list, label.left + 4, label.top + 3);
    SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(label.left + 4, label.top + 3));
    // The condition never holds, so the full time passes. Waiting longer than the double click
    // time gives a wrongly pending edit the chance to show itself before the check that none came.
    PumpUntil([] { return false; }, GetDoubleClickTime() + 100);
    EXPECT_TRUE(Recorded().Of(WM_NOTIFY, LVN_BEGINLABELEDITW).empty());
    EXPECT_EQ(Recorded().Of(WM_NOTIFY, NM_DBLCLK).size(), 1u);
}

TEST_F(ListViewTest, CustomDrawColoursAreHonoured)
{
    HWND list = Report(LVS_NOCOLUMNHEADER);
    Add(list, 0, L"plain", L"", 0);
    Add(list, 1, L"red", L"", 0);
    Recorded().answer = [](NMHDR *header, LRESULT &result) {
        if (header->code != NM_CUSTOMDRAW)
            return false;
        auto *draw = reinterpret_cast<NMLVCUSTOMDRAW *>(header);
        // Item stages are sent only if the answer to the first stage asks for them, so without
        // this result the colour below would never be set.
        if (draw->nmcd.dwDrawStage == CDDS_PREPAINT)
            result = CDRF_NOTIFYITEMDRAW;
        else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && draw->nmcd.dwItemSpec == 1) {
            // The control reads the colour back from the structure after the callback returns. The
            // item number is tested first, so row 0 keeps its usual background.
            draw->clrTextBk = RGB(255, 0, 0);
            result = CDRF_DODEFAULT;
        }
        return true;
    };
    Pump();
    RECT row {};
    row.left = LVIR_LABEL;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row)));
    const QImage image = WidgetOf(list)->grab().toImage();
    // Samples close to the top left corner of the label, where background rather than lettering is
    // expected. The same spot in row 0 serves as the counter-check.
    EXPECT_EQ(image.pixelColor(row.left + 2, row.top + 1), QColor(255, 0, 0));
    RECT first {};
    first.left = LVIR_LABEL;
    SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    EXPECT_NE(image.pixelColor(first.left + 2, first.top + 1), QColor(255, 0, 0));
}

} // namespace
