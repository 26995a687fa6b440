// The "ListBox" class over a QListWidget. The record holds the items (text,
// data, selection, height; the store it shares with combo boxes) and
// answers every LB_ message; the widget shows them and hands the user's
// selection back. Owner-draw list boxes measure their items by
// WM_MEASUREITEM and draw them by WM_DRAWITEM through the item delegate
// (Controls.cpp).
#include "Controls.h"
#include "ItemStore.h"
#include <QListWidget>
#include <QScrollBar>

namespace vn::user::ctl {

// Named rather than anonymous: the controls share one unity source.
namespace lbx {

// Answers list box messages from a record kept for each window and mirrors that record in a
// QListWidget when there is one. Handlers change the record first and then push it to the widget;
// what the user does comes back through the widget's signals, and the syncing count with the
// signal blockers keeps the two directions from feeding each other. Row i of the widget stands for
// item i of the store, so insertions and deletions are made in both. Without a widget the record
// still answers, working out positions from its own top index and row heights.
struct ListState : ControlRecord {
    ItemStore items { ODT_LISTBOX };
    // Row of the caret, -1 for none. Insert and Delete shift it so that it stays with its item; in
    // a multiple-selection list it is also the answer to LB_GETCURSEL.
    int caret { -1 };
    // Follows the caret when a single-selection list changes; in a multiple-selection list user
    // changes leave it alone.
    int anchor { -1 };
    // First visible row as last set by message. Geometry uses it when the widget cannot answer.
    int top { 0 };
    // Zero leaves new rows without a size hint of their own.
    int columnWidth { 0 };
    int horizontalExtent { 0 };
    // Above zero while the record is being written to the widget; the signal handlers then do
    // nothing.
    int syncing { 0 };
    // LB_SETTABSTOPS, in dialog units; none: a stop every 32.
    std::vector<int> tabStops;
};

ListState *State(HWND hwnd) { return RecordOf<ListState>(hwnd); }
const ItemStore *StoreOf(HWND hwnd)
{
    const ListState *state = State(hwnd);
    return state ? &state->items : nullptr;
}

// The tab stops in pixels of a list box with LBS_USETABSTOPS, dialog units
// measured by its dialog's font.
bool TabStopsOf(HWND hwnd, std::vector<int> &stops)
{
    const ListState *state = State(hwnd);
    if (!state || !(StyleOf(hwnd) & LBS_USETABSTOPS))
        return false;
    std::vector<int> units = state->tabStops;
    // No stops becomes the single stop 32, which the next step then repeats at its multiples: 32,
    // 64 and so on to 512, sixteen in all. Two or more stops are taken as they are.
    if (units.empty())
        units.push_back(32);
    if (units.size() == 1)
        for (int i = 2; i <= 16; ++i)
            units.push_back(units.front() * i);
    stops.clear();
    const HWND parent = GetParent(hwnd);
    const LONG base = GetDialogBaseUnits();
    for (int dlu : units) {
        RECT rect { 0, 0, dlu, 0 };
        // MapDialogRect works only on dialog windows, so any other parent falls back to the system
        // base units. A horizontal unit is a quarter of the base width: with a base of 8, 32 units
        // make 64 pixels.
        if (!parent || !MapDialogRect(parent, &rect))
            rect.right = MulDiv(dlu, LOWORD(base), 4);
        stops.push_back(rect.right);
    }
    return true;
}

bool MultiSel(DWORD style) { return (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

// Null when the window has no live widget or one of another class, so callers must test the
// result.
QListWidget *ListOf(HWND hwnd) { return qobject_cast<QListWidget *>(LiveWidget(hwnd)); }

// The record's selection and caret shown by the widget.
void PushSelection(HWND hwnd)
{
    ListState *state = State(hwnd);
    QListWidget *list = ListOf(hwnd);
    if (!state || !list)
        return;
    // Without this guard a selection set by the program would come back as the user's and send the
    // parent LBN_SELCHANGE.
    ++state->syncing;
    QSignalBlocker block(list);
    QSignalBlocker blockModel(list->selectionModel());
    // Both counts bound the loop, so a widget that is briefly out of step with the store is not
    // read past its end.
    for (int i = 0; i < list->count() && i < state->items.Count(); ++i)
        list->item(i)->setSelected(state->items[static_cast<size_t>(i)].selected);
    // NoUpdate moves the current row alone; a plain setCurrentRow would also change the selection
    // just written.
    if (state->caret >= 0 && state->caret < list->count())
        list->setCurrentRow(state->caret, QItemSelectionModel::NoUpdate);
    // With the selection model's signals blocked the view does not hear of the change, so the
    // repaint has to be asked for.
    list->viewport()->update();
    --state->syncing;
}

void Relayout(HWND hwnd)
{
    if (QListWidget *list = ListOf(hwnd)) {
        // Qt keeps the row positions it has worked out, so a new height or width shows only after
        // a fresh layout.
        list->doItemsLayout();
        list->viewport()->update();
    }
}

void SelChange(HWND hwnd)
{
    if (StyleOf(hwnd) & LBS_NOTIFY)
        Notify(hwnd, LBN_SELCHANGE);
}

// The user changed the widget's selection.
void PullSelection(HWND hwnd)
{
    ListState *state = State(hwnd);
    QListWidget *list = ListOf(hwnd);
    if (!state || !list || state->syncing)
        return;
    for (int i = 0; i < list->count() && i < state->items.Count(); ++i)
        state->items[static_cast<size_t>(i)].selected = list->item(i)->isSelected();
    // No current row gives -1, which is also the record's value for no caret.
    state->caret = list->currentRow();
    if (!MultiSel(StyleOf(hwnd)))
        state->anchor = state->caret;
    // Sent last, so a parent that asks for the selection from its handler already gets the new
    // one.
    SelChange(hwnd);
}

// Changes the record only; callers follow it with PushSelection. An index of -1 clears the
// selection, caret and anchor.
void SelectOnly(ListState &state, int index)
{
    state.items.SelectOnly(index);
    state.caret = index;
    state.anchor = index;
}

void ScrollTo(HWND hwnd, int index, bool atTop)
{
    ListState *state = State(hwnd);
    QListWidget *list = ListOf(hwnd);
    // An index with no item does nothing, which covers setting top index 0 on an empty list.
    if (!state || !state->items.At(index))
        return;
    // Recorded even when there is no widget to scroll, so that LB_GETTOPINDEX and ItemRect can use
    // it.
    if (atTop)
        state->top = index;
    if (list && index < list->count())
        list->scrollToItem(list->item(index), atTop ? QAbstractItemView::PositionAtTop : QAbstractItemView::EnsureVisible);
}

LRESULT Insert(HWND hwnd, ListState &state, int index, LPARAM lParam, bool sorted)
{
    // The store may choose another index than the one asked for, so everything below uses its
    // answer. A negative answer is an error code and leaves the widget untouched.
    const LRESULT at = state.items.Insert(hwnd, index, lParam, sorted);
    if (at < 0)
        return at;
    index = static_cast<int>(at);
    // Keeps caret and anchor on the same items: inserting at 1 moves a caret at 2 to 3. A mark of
    // -1 is below any index and stays.
    for (int *mark : { &state.caret, &state.anchor })
        if (*mark >= index)
            ++*mark;
    if (QListWidget *list = ListOf(hwnd)) {
        ++state.syncing;
        QSignalBlocker block(list);
        auto *qitem = new QListWidgetItem(ToQ(state.items[static_cast<size_t>(index)].text));
        if (state.columnWidth > 0)
            qitem->setSizeHint(QSize(state.columnWidth, state.items.RowHeight(StyleOf(hwnd), index)));
        // Qt moves its selection along with the rows, as the record does.
        list->insertItem(index, qitem);
        --state.syncing;
    }
    return index;
}

void Delete(HWND hwnd, ListState &state, int index)
{
    // The item is kept until the end of the method because the parent's notice needs its data.
    const Item item = state.items.Remove(index);
    // A mark behind the removed row moves down with its item; one on a removed last row steps
    // back. Of three rows, deleting row 2 takes a caret from 2 to 1; deleting a sole row takes it
    // from 0 to -1.
    for (int *mark : { &state.caret, &state.anchor })
        if (*mark > index || *mark >= state.items.Count())
            --*mark;
    if (QListWidget *list = ListOf(hwnd)) {
        ++state.syncing;
        QSignalBlocker block(list);
        // takeItem gives up ownership of the row, so it must be deleted here.
        delete list->takeItem(index);
        --state.syncing;
        // Qt may pick another current row when one goes, so the record's caret and selection are
        // written back.
        PushSelection(hwnd);
    }
    // Told last, when record and widget both no longer have the row; the index is the one it had
    // before.
    state.items.Deleted(hwnd, index, item);
}

void Reset(HWND hwnd, ListState &state)
{
    // The old rows outlive the clearing so that the parent can be told of them at the end, as in
    // Delete.
    const std::vector<Item> old = state.items.RemoveAll();
    state.caret = state.anchor = -1;
    state.top = 0;
    if (QListWidget *list = ListOf(hwnd)) {
        ++state.syncing;
        QSignalBlocker block(list);
        list->clear();
        --state.syncing;
    }
    state.items.Deleted(hwnd, old);
}

RECT ItemRect(HWND hwnd, const ListState &state, int index)
{
    if (QListWidget *list = ListOf(hwnd); list && index < list->count()) {
        const QRect r = list->visualItemRect(list->item(index));
        // QRect's right and bottom lie inside the rectangle while RECT's lie just outside: a row
        // from 0 that is 100 wide has right() 99 and gives 100.
        return { r.left(), r.top(), r.right() + 1, r.bottom() + 1 };
    }
    // Without a widget: one column from the top index down.
    RECT client {};
    GetClientRect(hwnd, &client);
    const DWORD style = StyleOf(hwnd);
    // Rows above the top get negative positions. With top 2 and rows 16 high, index 4 starts at 32
    // and index 0 at -32.
    int y = 0;
    if (index >= state.top)
        for (int i = state.top; i < index; ++i)
            y += state.items.RowHeight(style, i);
    else
        for (int i = index; i < state.top; ++i)
            y -= state.items.RowHeight(style, i);
    return { 0, y, client.right, y + state.items.RowHeight(style, index) };
}

QWidget *MakeListWidget(Window &window, QWidget *parent)
{
    const HWND hwnd = window.handle;
    const DWORD style = window.style;
    auto *list = new QListWidget(parent);
    // The order of the tests matters when styles are combined: no selection beats extended, and
    // extended beats multiple.
    list->setSelectionMode((style & LBS_NOSEL)           ? QAbstractItemView::NoSelection
                           : (style & LBS_EXTENDEDSEL)   ? QAbstractItemView::ExtendedSelection
                           : (style & LBS_MULTIPLESEL)   ? QAbstractItemView::MultiSelection
                                                         : QAbstractItemView::SingleSelection);
    list->setVerticalScrollBarPolicy(!(style & WS_VSCROLL)          ? Qt::ScrollBarAlwaysOff
                                     : (style & LBS_DISABLENOSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                     : Qt::ScrollBarAsNeeded);
    list->setHorizontalScrollBarPolicy((style & (WS_HSCROLL | LBS_MULTICOLUMN)) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Rows fill a column downwards and wrap into the next; Adjust lays them out again when the
    // widget is resized.
    if (style & LBS_MULTICOLUMN) {
        list->setFlow(QListView::TopToBottom);
        list->setWrapping(true);
        list->setResizeMode(QListView::Adjust);
    }
    if (!(style & WS_BORDER) && !(window.exStyle & WS_EX_CLIENTEDGE))
        list->setFrameStyle(QFrame::NoFrame);
    // Uniform sizes let Qt measure one row and use it for the rest, which would be wrong where
    // each item has its own height.
    list->setUniformItemSizes(!(style & LBS_OWNERDRAWVARIABLE));
    list->setItemDelegate(static_cast<QAbstractItemDelegate *>(MakeItemDelegate(hwnd, &StoreOf, list, &TabStopsOf)));
    // The handlers capture the window handle rather than the record and look the record up when a
    // signal arrives, so a record already gone is simply ignored.
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [hwnd] { PullSelection(hwnd); });
    // The current row can move without the selection changing, so the caret is followed
    // separately. The anchor and the parent are not involved.
    QObject::connect(list, &QListWidget::currentRowChanged, list, [hwnd](int row) {
        ListState *state = State(hwnd);
        if (state && !state->syncing)
            state->caret = row;
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [hwnd] {
        if (StyleOf(hwnd) & LBS_NOTIFY)
            Notify(hwnd, LBN_DBLCLK);
    });
    RouteKeys(hwnd, list);
    return list;
}

using Control = ControlWindow<ListState>;
using Msg = Control::Msg;
using Items = ItemMessages<ListState>;

LRESULT OnNcCreate(const Msg &m)
{
    // Must come before WM_CREATE, where a fixed owner-draw list offers this height to its parent
    // as the starting value.
    m.state.items.SetItemHeight(static_cast<UINT>(DefaultItemHeight()));
    return m.Default();
}

LRESULT OnCreate(const Msg &m)
{
    // A fixed owner-draw list measures its one item height now.
    ItemStore &items = m.state.items;
    if (m.Style() & LBS_OWNERDRAWFIXED)
        items.SetItemHeight(MeasureItem(m.hwnd, ODT_LISTBOX, 0, 0, items.ItemHeight()));
    Relayout(m.hwnd);
    return 0;
}

LRESULT OnDestroy(const Msg &m)
{
    // Only owner-draw lists have to tell the parent of the items they still hold; the others need
    // no emptying here.
    if (m.state.items.KindOf(m.Style()).ownerDraw)
        Reset(m.hwnd, m.state);
    return 0;
}

LRESULT OnFocus(const Msg &m)
{
    if (m.Style() & LBS_NOTIFY)
        Notify(m.hwnd, m.message == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
    return 0;
}

LRESULT OnKey(const Msg &m)
{
    DeliverKey(LiveWidget(m.hwnd), m.message, m.wParam, m.lParam, false);
    return 0;
}

// The -1 appends, unless the sort style makes the store choose the place.
LRESULT OnAddString(const Msg &m) { return Insert(m.hwnd, m.state, -1, m.lParam, (m.Style() & LBS_SORT) != 0); }

LRESULT OnInsertString(const Msg &m)
{
    // An index equal to the count is allowed and appends: with three items 3 is accepted and 4
    // refused. The sort style is ignored for this message.
    if (static_cast<int>(m.wParam) != -1 && static_cast<int>(m.wParam) > m.state.items.Count())
        return LB_ERR;
    return Insert(m.hwnd, m.state, static_cast<int>(m.wParam), m.lParam, false);
}

LRESULT OnDeleteString(const Msg &m)
{
    if (!m.state.items.Valid(m.wParam))
        return LB_ERR;
    Delete(m.hwnd, m.state, static_cast<int>(m.wParam));
    return m.state.items.Count();
}

LRESULT OnResetContent(const Msg &m)
{
    Reset(m.hwnd, m.state);
    return 0;
}

LRESULT OnFindString(const Msg &m)
{
    // Serves both find messages; wParam is the row before the first one looked at, so -1 searches
    // from the top.
    const int found = m.state.items.Find(m.hwnd, static_cast<int>(m.wParam), m.lParam, m.message == LB_FINDSTRINGEXACT);
    return found < 0 ? LB_ERR : found;
}

LRESULT OnSelectString(const Msg &m)
{
    ListState &state = m.state;
    const int found = state.items.Find(m.hwnd, static_cast<int>(m.wParam), m.lParam, false);
    if (found < 0)
        return LB_ERR;
    // A multiple-selection list adds the match to what is already selected; a single-selection
    // list replaces its selection. In neither case is the parent notified.
    if (MultiSel(m.Style())) {
        state.items[static_cast<size_t>(found)].selected = true;
        state.caret = found;
    } else {
        SelectOnly(state, found);
    }
    PushSelection(m.hwnd);
    ScrollTo(m.hwnd, found, false);
    return found;
}

LRESULT OnGetCurSel(const Msg &m)
{
    // The caret row is returned whether or not it is selected.
    if (MultiSel(m.Style()))
        return m.state.caret;
    const int first = m.state.items.FirstSelected();
    return first < 0 ? LB_ERR : first;
}

LRESULT OnSetCurSel(const Msg &m)
{
    if (MultiSel(m.Style()))
        return LB_ERR;
    const bool valid = m.state.items.Valid(m.wParam);
    const int index = static_cast<int>(m.wParam);
    // An invalid index, -1 included, clears the selection and still returns LB_ERR, so after
    // passing -1 that answer does not mean failure.
    SelectOnly(m.state, valid ? index : -1);
    PushSelection(m.hwnd);
    if (!valid)
        return LB_ERR;
    ScrollTo(m.hwnd, index, false);
    return index;
}

LRESULT OnGetSel(const Msg &m)
{
    if (!m.state.items.Valid(m.wParam))
        return LB_ERR;
    return m.state.items[m.wParam].selected ? 1 : 0;
}

LRESULT OnSetSel(const Msg &m)
{
    ListState &state = m.state;
    if (!MultiSel(m.Style()))
        return LB_ERR;
    const int index = static_cast<int>(m.lParam);
    // A row of -1 means the whole list, and the caret stays where it was. For one row the caret
    // moves there, even when it is being deselected.
    if (index == -1) {
        for (Item &item : state.items)
            item.selected = m.wParam != 0;
    } else if (state.items.Valid(static_cast<WPARAM>(index))) {
        state.items[static_cast<size_t>(index)].selected = m.wParam != 0;
        state.caret = index;
    } else {
        return LB_ERR;
    }
    PushSelection(m.hwnd);
    return 0;
}

LRESULT OnSelItemRange(const Msg &m)
{
    if (!MultiSel(m.Style()))
        return LB_ERR;
    // The plain message packs two 16-bit rows in lParam and the on/off flag in wParam. The EX form
    // passes a full row in each and tells the flag by their order: 2 to 5 selects, 5 to 2
    // deselects the same rows.
    const bool ex = m.message == LB_SELITEMRANGEEX;
    int first = ex ? static_cast<int>(m.wParam) : LOWORD(m.lParam);
    int last = ex ? static_cast<int>(m.lParam) : HIWORD(m.lParam);
    const bool select = ex ? first <= last : m.wParam != 0;
    // The swap must follow the flag above, which is read from the original order.
    if (first > last)
        std::swap(first, last);
    // The range is clipped to the list: -3 to 10 on five rows touches 0 to 4.
    for (int i = std::max(first, 0); i <= last && i < m.state.items.Count(); ++i)
        m.state.items[static_cast<size_t>(i)].selected = select;
    PushSelection(m.hwnd);
    return 0;
}

LRESULT OnGetSelCount(const Msg &m) { return MultiSel(m.Style()) ? m.state.items.SelectedCount() : LB_ERR; }

LRESULT OnGetSelItems(const Msg &m)
{
    if (!MultiSel(m.Style()))
        return LB_ERR;
    auto *out = m.Pointer<int>();
    int n = 0;
    // Writes selected rows in ascending order until wParam entries are filled and returns how many
    // were written; a null buffer gives 0.
    for (int i = 0; i < m.state.items.Count() && n < static_cast<int>(m.wParam) && out; ++i)
        if (m.state.items[static_cast<size_t>(i)].selected)
            out[n++] = i;
    return n;
}

LRESULT OnSetItemData(const Msg &m)
{
    ItemStore &items = m.state.items;
    // Tested before the range check, which would refuse -1; it sets the data of the whole list.
    if (static_cast<int>(m.wParam) == -1) {
        for (Item &item : items)
            item.data = static_cast<ULONG_PTR>(m.lParam);
        return TRUE;
    }
    if (!items.Valid(m.wParam))
        return LB_ERR;
    items[m.wParam].data = static_cast<ULONG_PTR>(m.lParam);
    return TRUE;
}

LRESULT OnSetItemHeight(const Msg &m)
{
    ItemStore &items = m.state.items;
    const UINT height = LOWORD(m.lParam);
    // Heights from 1 to 255 are accepted.
    if (height == 0 || height > 255)
        return LB_ERR;
    // With variable heights wParam names the row to change; otherwise it is ignored and the common
    // height changes.
    if (m.Style() & LBS_OWNERDRAWVARIABLE) {
        if (!items.Valid(m.wParam))
            return LB_ERR;
        items[m.wParam].height = height;
    } else {
        items.SetItemHeight(height);
    }
    Relayout(m.hwnd);
    return 0;
}

LRESULT OnGetItemHeight(const Msg &m)
{
    const ItemStore &items = m.state.items;
    // A variable-height list with no items answers with the common height rather than an error.
    if ((m.Style() & LBS_OWNERDRAWVARIABLE) && items.Count() > 0) {
        if (!items.Valid(m.wParam))
            return LB_ERR;
        return items[m.wParam].height;
    }
    return items.ItemHeight();
}

LRESULT OnGetTopIndex(const Msg &m)
{
    if (QListWidget *list = ListOf(m.hwnd)) {
        // The user can scroll the widget without the record hearing of it, so the row is found by
        // a point just inside the top left corner. Nothing there counts as row 0.
        const QModelIndex index = list->indexAt(QPoint(2, 2));
        return index.isValid() ? index.row() : 0;
    }
    return m.state.top;
}

LRESULT OnSetTopIndex(const Msg &m)
{
    // Index 0 is accepted on an empty list although no such item exists.
    if (!m.state.items.Valid(m.wParam) && !(m.wParam == 0 && m.state.items.Count() == 0))
        return LB_ERR;
    ScrollTo(m.hwnd, static_cast<int>(m.wParam), true);
    return 0;
}

LRESULT OnGetItemRect(const Msg &m)
{
    if (!m.state.items.Valid(m.wParam) || !m.lParam)
        return LB_ERR;
    *m.Pointer<RECT>() = ItemRect(m.hwnd, m.state, static_cast<int>(m.wParam));
    return TRUE;
}

LRESULT OnItemFromPoint(const Msg &m)
{
    const int count = m.state.items.Count();
    const QPoint pt(GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam));
    if (count == 0)
        return MAKELONG(0, 1);
    for (int i = 0; i < count; ++i) {
        const RECT r = ItemRect(m.hwnd, m.state, i);
        // Right and bottom edges are excluded, so neighbours do not both claim a point: with rows
        // 0 to 16 and 16 to 32, y 16 belongs to the second.
        if (pt.x() >= r.left && pt.x() < r.right && pt.y() >= r.top && pt.y() < r.bottom)
            return MAKELONG(i, 0);
    }
    // Outside every item: the nearest one, flagged as outside.
    int nearest = 0;
    long best = LONG_MAX;
    for (int i = 0; i < count; ++i) {
        const RECT r = ItemRect(m.hwnd, m.state, i);
        // Distance is the sum of the horizontal and vertical gaps to a row's centre. For two rows
        // 16 high and 100 wide, the point (50, 40) is 32 from the first and 16 from the second, so
        // the answer is row 1 with the outside flag. On a tie the lower row stays.
        const long d = std::labs(pt.y() - (r.top + r.bottom) / 2) + std::labs(pt.x() - (r.left + r.right) / 2);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    return MAKELONG(nearest, 1);
}

LRESULT OnSetCaretIndex(const Msg &m)
{
    ListState &state = m.state;
    if (!state.items.Valid(m.wParam))
        return LB_ERR;
    state.caret = static_cast<int>(m.wParam);
    // In a single-selection list the caret and the selection go together, so moving one selects
    // the row and moves the anchor too.
    if (!MultiSel(m.Style()))
        SelectOnly(state, state.caret);
    PushSelection(m.hwnd);
    ScrollTo(m.hwnd, state.caret, false);
    return 0;
}

LRESULT OnSetAnchorIndex(const Msg &m)
{
    if (!m.state.items.Valid(m.wParam))
        return LB_ERR;
    m.state.anchor = static_cast<int>(m.wParam);
    return 0;
}

LRESULT OnSetTabStops(const Msg &m)
{
    if (!(m.Style() & LBS_USETABSTOPS))
        return FALSE;
    std::vector<int> stops;
    const auto *values = reinterpret_cast<const int *>(m.lParam);
    // At most 1024 stops are read. A null pointer or a count of zero leaves the list empty, which
    // brings back the default stops.
    for (WPARAM i = 0; values && i < m.wParam && i < 1024; ++i)
        stops.push_back(values[i]);
    // Stops run left to right; one that does not is the end of the list.
    for (size_t i = 1; i < stops.size(); ++i)
        if (stops[i] <= stops[i - 1]) {
            // Stops 20, 40, 30, 60 are cut to 20, 40, because 30 does not lie beyond 40.
            stops.resize(i);
            break;
        }
    m.state.tabStops = std::move(stops);
    if (QListWidget *list = ListOf(m.hwnd))
        list->viewport()->update();
    return TRUE;
}

LRESULT OnSetColumnWidth(const Msg &m)
{
    ListState &state = m.state;
    // Kept in the record as well, so that Insert can give rows added later the same width.
    state.columnWidth = static_cast<int>(m.wParam);
    if (QListWidget *list = ListOf(m.hwnd))
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSizeHint(QSize(state.columnWidth, state.items.RowHeight(m.Style(), i)));
    Relayout(m.hwnd);
    return 0;
}

LRESULT OnSetHorizontalExtent(const Msg &m)
{
    m.state.horizontalExtent = static_cast<int>(m.wParam);
    return 0;
}

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Built once and shared by every list box, so handlers take their window and record from the
    // Msg and keep nothing between calls.
    static const Control control {
        { WM_NCCREATE, &OnNcCreate },
        { WM_CREATE, &OnCreate },
        { WM_DESTROY, &OnDestroy },
        { WM_GETDLGCODE, [](const Msg &) -> LRESULT { return DLGC_WANTARROWS | DLGC_WANTCHARS; } },
        { WM_SETFOCUS, &OnFocus },
        { WM_KILLFOCUS, &OnFocus },
        { WM_KEYDOWN, &OnKey },
        { WM_KEYUP, &OnKey },
        { WM_CHAR, &OnKey },
        { LB_ADDSTRING, &OnAddString },
        { LB_INSERTSTRING, &OnInsertString },
        { LB_DELETESTRING, &OnDeleteString },
        { LB_RESETCONTENT, &OnResetContent },
        { LB_GETCOUNT, &Items::Count },
        { LB_INITSTORAGE, &Items::Reserve },
        { LB_GETTEXT, &Items::Text },
        { LB_GETTEXTLEN, &Items::TextLength },
        { LB_FINDSTRING, &OnFindString },
        { LB_FINDSTRINGEXACT, &OnFindString },
        { LB_SELECTSTRING, &OnSelectString },
        { LB_GETCURSEL, &OnGetCurSel },
        { LB_SETCURSEL, &OnSetCurSel },
        { LB_GETSEL, &OnGetSel },
        { LB_SETSEL, &OnSetSel },
        { LB_SELITEMRANGE, &OnSelItemRange },
        { LB_SELITEMRANGEEX, &OnSelItemRange },
        { LB_GETSELCOUNT, &OnGetSelCount },
        { LB_GETSELITEMS, &OnGetSelItems },
        { LB_SETITEMDATA, &OnSetItemData },
        { LB_GETITEMDATA, &Items::Data },
        { LB_SETITEMHEIGHT, &OnSetItemHeight },
        { LB_GETITEMHEIGHT, &OnGetItemHeight },
        { LB_GETTOPINDEX, &OnGetTopIndex },
        { LB_SETTOPINDEX, &OnSetTopIndex },
        { LB_GETITEMRECT, &OnGetItemRect },
        { LB_ITEMFROMPOINT, &OnItemFromPoint },
        { LB_SETCARETINDEX, &OnSetCaretIndex },
        { LB_GETCARETINDEX, [](const Msg &m) -> LRESULT { return m.state.caret; } },
        { LB_SETANCHORINDEX, &OnSetAnchorIndex },
        { LB_GETANCHORINDEX, [](const Msg &m) -> LRESULT { return m.state.anchor; } },
        { LB_SETCOLUMNWIDTH, &OnSetColumnWidth },
        { LB_SETHORIZONTALEXTENT, &OnSetHorizontalExtent },
        { LB_GETHORIZONTALEXTENT, [](const Msg &m) -> LRESULT { return m.state.horizontalExtent; } },
        { LB_SETTABSTOPS, &OnSetTabStops },
        { LB_SETCOUNT, [](const Msg &) -> LRESULT { return LB_ERR; } },
        { LB_DIR, [](const Msg &) -> LRESULT { return LB_ERR; } },
        { LB_ADDFILE, [](const Msg &) -> LRESULT { return LB_ERR; } },
    };
    return control.Dispatch(hwnd, message, wParam, lParam);
}

} // namespace lbx

using namespace lbx;

void RegisterListBoxClass()
{
    // Ties the window procedure and the widget factory to one class name, so each list box window
    // gets its messages and its QListWidget from this pair.
    RegisterSystemClass(L"ListBox", &ListBoxProc, CS_DBLCLKS | CS_PARENTDC, sizeof(LONG_PTR),
                        LoadCursorW(nullptr, IDC_ARROW), nullptr, &MakeListWidget);
}

} // namespace vn::user::ctl
