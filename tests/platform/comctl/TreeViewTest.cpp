// The tree view: navigation, expansion and selection notifications, sorted
// insertion and state-image check boxes toggled by the mouse.
#include "ComctlTestSupport.h"
#include <vngdi.h>
#include <gtest/gtest.h>
#include <functional>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeView>

using namespace comctltest;

namespace {

// Drives a tree-view control through window messages and checks both what it answers and what its
// parent gets told. The fixture gives each test a fresh parent window; tests create trees on it,
// fill them with Insert and read them back with Next and Text. Notifications land in the shared
// Recorded() object, which keeps notes for later queries and lets a test reply as the parent
// through its answer callback. That object outlives a single test, so SetUp and TearDown reset the
// callback, and tests clear the log again where earlier notes would spoil a count. Pump runs
// before item rectangles are read.
class TreeViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Recorded().Clear();
        Recorded().answer = nullptr;
        m_parent = MakeParent();
        // A fatal failure here keeps the test body from running, so the tests can use m_parent
        // unchecked.
        ASSERT_TRUE(m_parent);
    }
    void TearDown() override
    {
        // Some callbacks capture a test's locals by reference, and those are gone by now. The
        // callback must be dropped before DestroyWindow, which may cause further notifications.
        Recorded().answer = nullptr;
        DestroyWindow(m_parent);
        Pump();
    }
    // Reports a failed creation with EXPECT rather than ASSERT, because ASSERT returns without a
    // value and so cannot be used in a function that returns a handle.
    HWND Tree(DWORD style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT)
    {
        HWND tree = MakeControl(m_parent, WC_TREEVIEWW, style, 0, 0, 300, 250);
        EXPECT_TRUE(tree);
        return tree;
    }
    // The defaults append a top-level item. Returns null if the control refuses the insertion; the
    // data value comes back as an argument of the sort callback.
    static HTREEITEM Insert(HWND tree, LPCWSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST,
                            LPARAM data = 0)
    {
        TVINSERTSTRUCTW insert {};
        insert.hParent = parent;
        insert.hInsertAfter = after;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM;
        // The item structure also serves for reading text, so its pointer is writable; insertion
        // only reads from it, which makes the cast harmless for literals.
        insert.item.pszText = const_cast<LPWSTR>(text);
        insert.item.lParam = data;
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    }
    // The item is the starting point for relative codes such as TVGN_NEXT. Codes such as TVGN_ROOT
    // and TVGN_CARET need none, hence the null default.
    static HTREEITEM Next(HWND tree, UINT code, HTREEITEM item = nullptr)
    {
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    }
    // Returns at most 63 characters plus the terminator. The buffer starts zeroed, so a lookup
    // that writes nothing yields an empty string.
    static std::wstring Text(HWND tree, HTREEITEM item)
    {
        wchar_t buffer[64] {};
        TVITEMW get {};
        get.mask = TVIF_TEXT;
        get.hItem = item;
        get.pszText = buffer;
        get.cchTextMax = 64;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get));
        return buffer;
    }
    HWND m_parent {};
};

TEST_F(TreeViewTest, NavigationCodesWalkTheTreeAsExpanded)
{
    HWND tree = Tree();
    HTREEITEM a = Insert(tree, L"A");
    HTREEITEM b = Insert(tree, L"B");
    HTREEITEM a1 = Insert(tree, L"A1", a);
    HTREEITEM a2 = Insert(tree, L"A2", a);
    // Inserted last but placed first, so A's children stand in the order A0, A1, A2. This tells
    // insertion order apart from sibling order.
    HTREEITEM first = Insert(tree, L"A0", a, TVI_FIRST);
    ASSERT_TRUE(a && b && a1 && a2 && first);
    // Children of a collapsed item count too: two top-level items plus three children.
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 5);

    // One query and its answer; a null expected value means that there is no such item.
    struct Case {
        UINT code;
        HTREEITEM from;
        HTREEITEM expected;
    };
    // Collapsed: the visible order skips A's children.
    const Case collapsed[] = {
        { TVGN_ROOT, nullptr, a },         { TVGN_NEXT, a, b },
        { TVGN_PREVIOUS, b, a },           { TVGN_NEXT, b, nullptr },
        { TVGN_CHILD, a, first },          { TVGN_PARENT, a1, a },
        { TVGN_PARENT, a, nullptr },       { TVGN_NEXT, first, a1 },
        { TVGN_NEXTVISIBLE, a, b },        { TVGN_PREVIOUSVISIBLE, b, a },
        { TVGN_LASTVISIBLE, nullptr, b },  { TVGN_CARET, nullptr, nullptr },
        { TVGN_NEXTVISIBLE, a1, nullptr },
    };
    // The sibling, child and parent codes ignore expansion, while the visible codes do not: from A
    // the next visible item is B, and from A1, hidden under the collapsed A, there is none.
    for (const Case &c : collapsed)
        EXPECT_EQ(Next(tree, c.code, c.from), c.expected) << "code " << c.code;

    // The visible order is now A, A0, A1, A2, B, so A2 is followed by B and B is preceded by A2.
    ASSERT_TRUE(SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(a)));
    const Case expanded[] = {
        { TVGN_NEXTVISIBLE, a, first },     { TVGN_NEXTVISIBLE, a2, b },      { TVGN_PREVIOUSVISIBLE, b, a2 },
        { TVGN_PREVIOUSVISIBLE, first, a }, { TVGN_LASTVISIBLE, nullptr, b }, { TVGN_FIRSTVISIBLE, nullptr, a },
    };
    for (const Case &c : expanded)
        EXPECT_EQ(Next(tree, c.code, c.from), c.expected) << "code " << c.code;
    // A handle that is no item answers nothing rather than crashing.
    EXPECT_EQ(Next(tree, TVGN_NEXT, reinterpret_cast<HTREEITEM>(0x1234)), nullptr);
    // The text pointer stays null, so the message has to fail on the handle before it copies
    // anything.
    TVITEMW bad {};
    bad.mask = TVIF_TEXT;
    bad.hItem = reinterpret_cast<HTREEITEM>(0x1234);
    EXPECT_FALSE(SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&bad)));
}

TEST_F(TreeViewTest, SortedInsertAndSortChildrenOrderByText)
{
    HWND tree = Tree();
    // Each insertion finds its own place among the siblings present: Apple goes before pear, fig
    // between them, then banana between Apple and fig.
    for (LPCWSTR text : { L"pear", L"Apple", L"fig", L"banana" })
        Insert(tree, text, TVI_ROOT, TVI_SORT);
    std::vector<std::wstring> order;
    // Follows the sibling links from the first top-level item until null marks the end.
    for (HTREEITEM item = Next(tree, TVGN_ROOT); item; item = Next(tree, TVGN_NEXT, item))
        order.push_back(Text(tree, item));
    EXPECT_EQ(order, (std::vector<std::wstring> { L"Apple", L"banana", L"fig", L"pear" }));

    // Goes in with TVI_LAST, and its children are added out of order on purpose. Their data values
    // 3, 1 and 2 match the alphabetical rank, so the two sorts below must give opposite results.
    HTREEITEM parent = Insert(tree, L"z");
    Insert(tree, L"c", parent, TVI_LAST, 3);
    Insert(tree, L"a", parent, TVI_LAST, 1);
    Insert(tree, L"b", parent, TVI_LAST, 2);
    ASSERT_TRUE(SendMessageW(tree, TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(parent)));
    EXPECT_EQ(Text(tree, Next(tree, TVGN_CHILD, parent)), L"a");
    // By callback: the highest data first.
    TVSORTCB sort { parent, [](LPARAM a, LPARAM b, LPARAM) -> int { return static_cast<int>(b - a); }, 0 };
    ASSERT_TRUE(SendMessageW(tree, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)));
    EXPECT_EQ(Text(tree, Next(tree, TVGN_CHILD, parent)), L"c");
}

TEST_F(TreeViewTest, ExpandTellsTheParentAndHonoursItsRefusal)
{
    HWND tree = Tree();
    HTREEITEM a = Insert(tree, L"A");
    HTREEITEM a1 = Insert(tree, L"A1", a);
    Insert(tree, L"Leaf");
    // An item without children does not expand.
    EXPECT_FALSE(SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(a1)));

    // TRUE in reply to TVN_ITEMEXPANDINGW forbids the expansion. Returning false for other codes
    // leaves them unanswered.
    Recorded().answer = [](NMHDR *header, LRESULT &result) {
        if (header->code != TVN_ITEMEXPANDINGW)
            return false;
        result = TRUE;
        return true;
    };
    EXPECT_FALSE(SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(a)));
    // The refusal must leave the state untouched, not just make the message return zero.
    EXPECT_EQ(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(a), TVIS_EXPANDED), 0);
    Recorded().answer = nullptr;
    // The refused attempt also left a TVN_ITEMEXPANDINGW note, which would otherwise come first in
    // the list compared below.
    Recorded().Clear();
    ASSERT_TRUE(SendMessageW(tree, TVM_EXPAND, TVE_TOGGLE, reinterpret_cast<LPARAM>(a)));
    EXPECT_EQ(Recorded().Codes({ TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW }),
              (std::vector<UINT> { TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW }));
    // The note names the action carried out: a toggle on a collapsed item is reported as
    // TVE_EXPAND, not as TVE_TOGGLE.
    EXPECT_EQ(Recorded().Of(WM_NOTIFY, TVN_ITEMEXPANDEDW).at(0).item, TVE_EXPAND);
    EXPECT_EQ(Recorded().Of(WM_NOTIFY, TVN_ITEMEXPANDEDW).at(0).treeItem, a);

    // Collapsing the parent of the selection moves the selection to it.
    ASSERT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a1)));
    SendMessageW(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(a));
    EXPECT_EQ(Next(tree, TVGN_CARET), a);

    // A click on the button expands it again, telling the parent every time.
    Pump();
    // TVM_GETITEMRECT takes the item handle in the first bytes of the very rectangle it then
    // fills, so the handle must be written in before each call. TRUE as wParam asks for the label
    // alone instead of the whole row.
    RECT label {};
    *reinterpret_cast<HTREEITEM *>(&label) = a;
    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
    TVHITTESTINFO hit {};
    // With neither check boxes nor images in this tree, the button sits directly left of the
    // label, so 8 pixels before the label hits it.
    hit.pt = { label.left - 8, (label.top + label.bottom) / 2 };
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), a);
    EXPECT_EQ(hit.flags, static_cast<UINT>(TVHT_ONITEMBUTTON));
    Recorded().Clear();
    Click(tree, hit.pt.x, hit.pt.y);
    EXPECT_TRUE(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(a), TVIS_EXPANDED));
    // Exactly one notification before and one after; a click handled twice would collapse the item
    // again and give four.
    EXPECT_EQ(Recorded().Codes({ TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW }).size(), 2u);
}

TEST_F(TreeViewTest, SelectionChangesAreToldAndMayBeRefused)
{
    HWND tree = Tree();
    HTREEITEM a = Insert(tree, L"A");
    HTREEITEM b = Insert(tree, L"B");
    ASSERT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a)));
    auto changed = Recorded().Of(WM_NOTIFY, TVN_SELCHANGEDW);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].treeItem, a);
    // Nothing was selected before, so the note has no old item.
    EXPECT_EQ(changed[0].treeOld, nullptr);

    // Only TVN_SELCHANGINGW is answered, and its nonzero result vetoes the change. For every other
    // code the result is zero and the callback returns false.
    Recorded().answer = [](NMHDR *header, LRESULT &result) {
        result = header->code == TVN_SELCHANGINGW;
        return header->code == TVN_SELCHANGINGW;
    };
    Key(tree, VK_DOWN);
    // B is the next item down, so without the veto the key would have moved the selection there.
    EXPECT_EQ(Next(tree, TVGN_CARET), a);
    Recorded().answer = nullptr;
    Recorded().Clear();
    Key(tree, VK_DOWN);
    EXPECT_EQ(Next(tree, TVGN_CARET), b);
    changed = Recorded().Of(WM_NOTIFY, TVN_SELCHANGEDW);
    ASSERT_EQ(changed.size(), 1u);
    // For selection changes this field carries the cause, here the keyboard.
    EXPECT_EQ(changed[0].item, TVC_BYKEYBOARD);
    EXPECT_EQ(changed[0].treeOld, a);
    EXPECT_TRUE(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(b), TVIS_SELECTED));
    EXPECT_FALSE(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(a), TVIS_SELECTED));

    // Dragging an item tells the parent which one.
    Pump();
    // B is selected at this point, while the drag starts on A, so a note that merely named the
    // selected item would be caught.
    RECT label {};
    *reinterpret_cast<HTREEITEM *>(&label) = a;
    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
    Recorded().Clear();
    // The press lands inside the label, and the move goes 37 pixels further both ways with the
    // button still held, well past the distance that separates a drag from a click.
    SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(label.left + 3, label.top + 3));
    SendMessageW(tree, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(label.left + 40, label.top + 40));
    SendMessageW(tree, WM_LBUTTONUP, 0, MAKELPARAM(label.left + 40, label.top + 40));
    ASSERT_EQ(Recorded().Of(WM_NOTIFY, TVN_BEGINDRAGW).size(), 1u);
    EXPECT_EQ(Recorded().Of(WM_NOTIFY, TVN_BEGINDRAGW)[0].treeItem, a);
    // The selection was on B before, so pressing on A has also selected it.
    EXPECT_EQ(Next(tree, TVGN_CARET), a);

    // Deleting the selected item moves the selection and tells of the deletion.
    ASSERT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(b)));
    Recorded().Clear();
    ASSERT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(b)));
    // B was the last item and has no next sibling, so the selection falls back to the one before
    // it.
    EXPECT_EQ(Next(tree, TVGN_CARET), a);
    ASSERT_EQ(Recorded().Of(WM_NOTIFY, TVN_DELETEITEMW).size(), 1u);
    // A deletion reports its item in the old-item half of the notification; there is no new one.
    EXPECT_EQ(Recorded().Of(WM_NOTIFY, TVN_DELETEITEMW)[0].treeOld, b);
}

TEST_F(TreeViewTest, ClickOnCheckBoxTogglesItAndTellsTheParent)
{
    // Check boxes are state images: index 1 is unchecked and 2 is checked. INDEXTOSTATEIMAGEMASK
    // shifts the index into bits 12 to 15 of the item state, giving 0x1000 and 0x2000.
    HWND tree = Tree(TVS_CHECKBOXES | TVS_HASBUTTONS | TVS_LINESATROOT);
    HTREEITEM a = Insert(tree, L"Layer one");
    Insert(tree, L"Layer two");
    // New items start unchecked.
    EXPECT_EQ(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(a), TVIS_STATEIMAGEMASK),
              INDEXTOSTATEIMAGEMASK(1));
    Pump();
    RECT label {};
    *reinterpret_cast<HTREEITEM *>(&label) = a;
    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
    // The same 8 pixel offset that hits the button in a plain tree hits the check box here,
    // because the box stands between button and label.
    const POINT box { label.left - 8, (label.top + label.bottom) / 2 };
    TVHITTESTINFO hit {};
    hit.pt = box;
    SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    EXPECT_EQ(hit.hItem, a);
    EXPECT_EQ(hit.flags, static_cast<UINT>(TVHT_ONITEMSTATEICON));

    // Through Qt, as a person clicks: the press and release reach the window procedure.
    auto *view = qobject_cast<QTreeView *>(WidgetOf(tree));
    ASSERT_TRUE(view);
    // A Qt scroll area receives mouse input on its viewport, not on the view itself, so the events
    // must be sent there.
    QWidget *viewport = view->viewport();
    // Converts from view to viewport coordinates by taking off the viewport's offset; with an
    // offset of (1, 1), the point (20, 10) would become (19, 9).
    const QPoint at = viewport->mapFrom(view, QPoint(box.x, box.y));
    const QPoint global = viewport->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The last button argument lists what is still held after the event, so the release names the
    // left button as its cause but none as held.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QApplication::sendEvent(viewport, &release);
    // Waits for the notification instead of reading the state at once, since the toggle need not
    // be finished when sendEvent returns.
    ASSERT_TRUE(PumpUntil([&] { return !Recorded().Of(WM_NOTIFY, TVN_ITEMCHANGEDW).empty(); }));
    EXPECT_EQ(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(a), TVIS_STATEIMAGEMASK),
              INDEXTOSTATEIMAGEMASK(2));
    // The click is told first, then the change.
    EXPECT_EQ(Recorded().Codes({ NM_CLICK, TVN_ITEMCHANGINGW, TVN_ITEMCHANGEDW }),
              (std::vector<UINT> { NM_CLICK, TVN_ITEMCHANGINGW, TVN_ITEMCHANGEDW }));
    const Note note = Recorded().Of(WM_NOTIFY, TVN_ITEMCHANGEDW).at(0);
    EXPECT_EQ(note.treeItem, a);
    // The notes carry the whole item state, so the mask removes bits such as selection before the
    // image index is compared.
    EXPECT_EQ(static_cast<UINT>(note.old) & TVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1));
    EXPECT_EQ(static_cast<UINT>(note.value) & TVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));

    // A second click unchecks; a refused change stays as it was.
    Click(tree, box.x, box.y);
    EXPECT_EQ(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(a), TVIS_STATEIMAGEMASK),
              INDEXTOSTATEIMAGEMASK(1));
    // The item is unchecked again at this point, so an accepted third click would give index 2.
    // The veto on TVN_ITEMCHANGINGW has to hold it at 1.
    Recorded().answer = [](NMHDR *header, LRESULT &result) {
        result = header->code == TVN_ITEMCHANGINGW;
        return header->code == TVN_ITEMCHANGINGW;
    };
    Click(tree, box.x, box.y);
    EXPECT_EQ(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(a), TVIS_STATEIMAGEMASK),
              INDEXTOSTATEIMAGEMASK(1));
}

// The text being edited, in the edit window or the line edit standing in for it.
void SetEditText(HWND tree, const wchar_t *text)
{
    // Prefers a real edit window and returns early, so the Qt line edit is looked for only when
    // the control reports no window.
    if (HWND edit = reinterpret_cast<HWND>(SendMessageW(tree, TVM_GETEDITCONTROL, 0, 0))) {
        SetWindowTextW(edit, text);
        return;
    }
    auto *line = WidgetOf(tree)->findChild<QLineEdit *>();
    // Fails when no editor is open. ASSERT leaves only this function, so the calling test still
    // runs on.
    ASSERT_TRUE(line);
    line->setText(QString::fromWCharArray(text));
}

TEST_F(TreeViewTest, TextCallbackAndLabelEditAskTheParent)
{
    HWND tree = Tree(TVS_EDITLABELS | TVS_HASBUTTONS);
    TVINSERTSTRUCTW insert {};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    // The control stores no text for this item and asks its parent with TVN_GETDISPINFOW when the
    // text is needed.
    insert.item.pszText = LPSTR_TEXTCALLBACKW;
    auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    HTREEITEM plain = Insert(tree, L"Old name");
    // Written by the callback below through its reference capture, so the test can see what text
    // the parent was offered.
    std::wstring edited;
    Recorded().answer = [&](NMHDR *header, LRESULT &result) {
        if (header->code == TVN_GETDISPINFOW) {
            auto *info = reinterpret_cast<NMTVDISPINFOW *>(header);
            // A request may be for other item data only, in which case the text pointer is not
            // there to be filled.
            if (info->item.mask & TVIF_TEXT)
                wcsncpy(info->item.pszText, L"From parent", static_cast<size_t>(info->item.cchTextMax));
            return true;
        }
        if (header->code == TVN_ENDLABELEDITW) {
            auto *info = reinterpret_cast<NMTVDISPINFOW *>(header);
            // A null pointer is how the control reports a cancelled edit, as distinct from an
            // empty new name.
            edited = info->item.pszText ? info->item.pszText : L"(cancelled)";
            result = TRUE; // accept the new text
            return true;
        }
        return false;
    };
    // Reading the text makes the control send the request, and the callback fills the buffer
    // before the message returns.
    EXPECT_EQ(Text(tree, item), L"From parent");

    // A click on the selected item's label starts editing once no double click came.
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(plain));
    Pump();
    RECT label {};
    *reinterpret_cast<HTREEITEM *>(&label) = plain;
    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
    // The item has to be selected beforehand, because a click on an unselected label only selects
    // it.
    Click(tree, label.left + 4, label.top + 4);
    ASSERT_TRUE(PumpUntil([&] { return !Recorded().Of(WM_NOTIFY, TVN_BEGINLABELEDITW).empty(); }));
    SetEditText(tree, L"New name");
    // FALSE means the edit is kept. The control sends TVN_ENDLABELEDITW from inside this call, so
    // the callback has set the captured text and accepted it by the next line.
    ASSERT_TRUE(SendMessageW(tree, TVM_ENDEDITLABELNOW, FALSE, 0));
    EXPECT_EQ(edited, L"New name");
    EXPECT_EQ(Text(tree, plain), L"New name");
    // In the edit window, Enter ends the editing as accepted.
    SendMessageW(tree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(plain));
    HWND edit = reinterpret_cast<HWND>(SendMessageW(tree, TVM_GETEDITCONTROL, 0, 0));
    // A real window is required here, since the key press below is sent to it; the line edit
    // fallback of SetEditText would not do.
    ASSERT_TRUE(edit);
    SetWindowTextW(edit, L"Entered");
    SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
    // Ending the edit destroys its window, so the handle must not be used after this.
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(Text(tree, plain), L"Entered");
    // Cancelled: the parent hears of no text, and the item keeps its own.
    SendMessageW(tree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(plain));
    SetEditText(tree, L"Thrown away");
    // Read while the editor is open with other text in it: the item still holds the last accepted
    // name.
    const std::wstring before = Text(tree, plain);
    ASSERT_TRUE(SendMessageW(tree, TVM_ENDEDITLABELNOW, TRUE, 0));
    EXPECT_EQ(edited, L"(cancelled)");
    // The callback answers TRUE for a cancelled edit as well, yet the name stays, because there is
    // no new text to accept.
    EXPECT_EQ(Text(tree, plain), before);
    EXPECT_FALSE(SendMessageW(tree, TVM_ENDEDITLABELNOW, FALSE, 0)); // nothing is being edited
}

TEST_F(TreeViewTest, TypingSelectsTheNextItemStartingSo)
{
    HWND tree = Tree();
    // Both banana and blue start with b, and banana comes first, so the first letter alone cannot
    // reach blue.
    for (LPCWSTR text : { L"apple", L"banana", L"cherry", L"blue" })
        Insert(tree, text);
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(Next(tree, TVGN_ROOT)));
    // An upper-case letter against lower-case items shows that the search ignores case.
    SendMessageW(tree, WM_CHAR, L'B', 1);
    EXPECT_EQ(Text(tree, Next(tree, TVGN_CARET)), L"banana");
    // Typed straight after the first letter, this extends the search to "bl". Taken alone, "l"
    // would match no item and leave the selection on banana.
    SendMessageW(tree, WM_CHAR, L'l', 1);
    EXPECT_EQ(Text(tree, Next(tree, TVGN_CARET)), L"blue");
}

TEST_F(TreeViewTest, ParentMayDestroyTheControlWhileBeingTold)
{
    // Each case destroys the tree from inside one notification of an action.
    struct Case {
        // The notification during which the tree is destroyed.
        UINT code;
        // The action that provokes it, given the tree and its item A.
        std::function<void(HWND, HTREEITEM)> act;
    };
    // In turn: Down moves the selection from A to B, A with its child expands, and TVI_ROOT
    // deletes all items. In each case the control must cope with its window vanishing before the
    // message it is handling returns.
    const Case cases[] = {
        { TVN_SELCHANGEDW, [](HWND tree, HTREEITEM) { Key(tree, VK_DOWN); } },
        { TVN_ITEMEXPANDINGW,
          [](HWND tree, HTREEITEM a) { SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(a)); } },
        { TVN_DELETEITEMW,
          [](HWND tree, HTREEITEM) { SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)); } },
    };
    for (const Case &c : cases) {
        HWND tree = Tree();
        HTREEITEM a = Insert(tree, L"A");
        Insert(tree, L"A1", a);
        Insert(tree, L"B");
        // Selected before the callback is installed; otherwise the TVN_SELCHANGEDW case would
        // destroy the tree during its own preparation.
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a));
        const UINT code = c.code;
        Recorded().answer = [code](NMHDR *header, LRESULT &) {
            // Destroying the tree can itself send more notifications with the same code, such as
            // one per deleted item. The window check keeps those from starting the destruction
            // again.
            if (header->code == code && IsWindow(header->hwndFrom))
                DestroyWindow(header->hwndFrom);
            return false;
        };
        c.act(tree, a);
        EXPECT_FALSE(IsWindow(tree)) << code;
        // Must be reset before the next round, whose first selection would otherwise meet the old
        // callback and lose its new tree.
        Recorded().answer = nullptr;
        Pump();
    }
}

TEST_F(TreeViewTest, CustomDrawShowsWhatTheParentPaintsAndItsColours)
{
    HWND tree = Tree(TVS_HASBUTTONS);
    HTREEITEM painted = Insert(tree, L"painted by the parent");
    HTREEITEM coloured = Insert(tree, L"coloured");
    HTREEITEM plain = Insert(tree, L"plain");
    Recorded().answer = [&](NMHDR *header, LRESULT &result) {
        if (header->code != NM_CUSTOMDRAW)
            return false;
        auto *draw = reinterpret_cast<NMTVCUSTOMDRAW *>(header);
        result = CDRF_DODEFAULT;
        // Custom draw is asked for in stages. Without CDRF_NOTIFYITEMDRAW in reply to the first
        // one, the control would send no notifications for single items.
        if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
            result = CDRF_NOTIFYITEMDRAW;
        } else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT
                   && draw->nmcd.dwItemSpec == reinterpret_cast<DWORD_PTR>(painted)) {
            // The brush belongs to this callback and is deleted as soon as the fill is done;
            // painting repeats, so a kept brush would leak each time.
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            FillRect(draw->nmcd.hdc, &draw->nmcd.rc, red);
            DeleteObject(red);
            // Tells the control to leave out its own drawing of this item, which would otherwise
            // cover the fill.
            result = CDRF_SKIPDEFAULT;
        } else if (draw->nmcd.dwItemSpec == reinterpret_cast<DWORD_PTR>(coloured)) {
            // Only the colour is changed and the result stays CDRF_DODEFAULT, so the control still
            // draws the item itself, using the new background.
            draw->clrTextBk = RGB(0, 0, 255);
        }
        return true;
    };
    Pump();
    auto rectOf = [&](HTREEITEM item) {
        RECT r {};
        *reinterpret_cast<HTREEITEM *>(&r) = item;
        SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
        return r;
    };
    // Grabbing renders the widget, which runs the callback, so the callback must still be
    // installed here.
    const QImage image = WidgetOf(tree)->grab().toImage();
    // The check at x = 250 lies near the right edge of the 300 pixel wide control, so it tests the
    // row rectangle given to the parent, not just the label.
    const RECT first = rectOf(painted), second = rectOf(coloured), third = rectOf(plain);
    // The parent's fill covers its whole row, the control drew nothing over it.
    EXPECT_EQ(image.pixelColor(250, (first.top + first.bottom) / 2), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(first.left + 1, first.top + 1), QColor(255, 0, 0));
    // One pixel inside the label's corner is background rather than a letter, so the colour can be
    // compared exactly.
    EXPECT_EQ(image.pixelColor(second.left + 1, second.top + 1), QColor(0, 0, 255));
    // The plain row comes after both others and must show neither colour, which proves that one
    // item's settings do not carry over to the next.
    EXPECT_NE(image.pixelColor(third.left + 1, third.top + 1), QColor(0, 0, 255));
    EXPECT_NE(image.pixelColor(third.left + 1, third.top + 1), QColor(255, 0, 0));
}

} // namespace
