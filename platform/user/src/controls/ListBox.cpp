// The "ListBox" class over a QListWidget. The record holds the items (text,
// data, selection, height) and answers every LB_ message; the widget shows
// them and hands the user's selection back. Owner-draw list boxes measure
// their items by WM_MEASUREITEM and draw them by WM_DRAWITEM through the
// item delegate (Controls.cpp).
#include "Controls.h"
#include <QListWidget>
#include <QScrollBar>
#include <new>

namespace vn::user::ctl {

// Named rather than anonymous: the controls share one unity source.
namespace lbx {

struct ListState {
    std::vector<Item> items;
    int caret { -1 };
    int anchor { -1 };
    int top { 0 };
    UINT itemHeight { 16 };
    int columnWidth { 0 };
    int horizontalExtent { 0 };
    int syncing { 0 };
};

ListState *State(HWND hwnd) { return RecordOf<ListState>(hwnd); }

bool OwnerDraw(DWORD style) { return (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
bool HasStrings(DWORD style) { return !OwnerDraw(style) || (style & LBS_HASSTRINGS); }
bool MultiSel(DWORD style) { return (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool Valid(const ListState &state, WPARAM index) { return static_cast<size_t>(index) < state.items.size(); }

int RowHeight(const ListState &state, DWORD style, int row)
{
    if ((style & LBS_OWNERDRAWVARIABLE) && row >= 0 && static_cast<size_t>(row) < state.items.size())
        return static_cast<int>(state.items[static_cast<size_t>(row)].height);
    return static_cast<int>(state.itemHeight);
}

QListWidget *ListOf(HWND hwnd) { return qobject_cast<QListWidget *>(LiveWidget(hwnd)); }

// The record's selection and caret shown by the widget.
void PushSelection(HWND hwnd)
{
    ListState *state = State(hwnd);
    QListWidget *list = ListOf(hwnd);
    if (!state || !list)
        return;
    ++state->syncing;
    QSignalBlocker block(list);
    QSignalBlocker blockModel(list->selectionModel());
    for (int i = 0; i < list->count() && static_cast<size_t>(i) < state->items.size(); ++i)
        list->item(i)->setSelected(state->items[static_cast<size_t>(i)].selected);
    if (state->caret >= 0 && state->caret < list->count())
        list->setCurrentRow(state->caret, QItemSelectionModel::NoUpdate);
    list->viewport()->update();
    --state->syncing;
}

void Relayout(HWND hwnd)
{
    if (QListWidget *list = ListOf(hwnd)) {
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
    for (int i = 0; i < list->count() && static_cast<size_t>(i) < state->items.size(); ++i)
        state->items[static_cast<size_t>(i)].selected = list->item(i)->isSelected();
    state->caret = list->currentRow();
    if (!MultiSel(StyleOf(hwnd)))
        state->anchor = state->caret;
    SelChange(hwnd);
}

void SelectOnly(ListState &state, int index)
{
    for (size_t i = 0; i < state.items.size(); ++i)
        state.items[i].selected = static_cast<int>(i) == index;
    state.caret = index;
    state.anchor = index;
}

void ScrollTo(HWND hwnd, int index, bool atTop)
{
    ListState *state = State(hwnd);
    QListWidget *list = ListOf(hwnd);
    if (!state || index < 0 || static_cast<size_t>(index) >= state->items.size())
        return;
    if (atTop)
        state->top = index;
    if (list && index < list->count())
        list->scrollToItem(list->item(index), atTop ? QAbstractItemView::PositionAtTop : QAbstractItemView::EnsureVisible);
}

LRESULT Insert(HWND hwnd, int index, LPARAM lParam, bool sorted)
{
    ListState *state = State(hwnd);
    const DWORD style = StyleOf(hwnd);
    try {
        Item item;
        if (HasStrings(style))
            item.text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        else
            item.data = static_cast<ULONG_PTR>(lParam);
        if (sorted)
            index = SortedPosition(hwnd, ODT_LISTBOX, state->items, item, HasStrings(style));
        else if (index < 0 || static_cast<size_t>(index) > state->items.size())
            index = static_cast<int>(state->items.size());
        item.height = state->itemHeight;
        if (style & LBS_OWNERDRAWVARIABLE)
            item.height = MeasureItem(hwnd, ODT_LISTBOX, static_cast<UINT>(index), item.data, state->itemHeight);
        state->items.insert(state->items.begin() + index, item);
    } catch (const std::bad_alloc &) {
        Notify(hwnd, LBN_ERRSPACE);
        return LB_ERRSPACE;
    }
    for (int *mark : { &state->caret, &state->anchor })
        if (*mark >= index)
            ++*mark;
    if (QListWidget *list = ListOf(hwnd)) {
        ++state->syncing;
        QSignalBlocker block(list);
        auto *qitem = new QListWidgetItem(ToQ(state->items[static_cast<size_t>(index)].text));
        if (state->columnWidth > 0)
            qitem->setSizeHint(QSize(state->columnWidth, RowHeight(*state, style, index)));
        // Qt moves its selection along with the rows, as the record does.
        list->insertItem(index, qitem);
        --state->syncing;
    }
    return index;
}

void Delete(HWND hwnd, int index)
{
    ListState *state = State(hwnd);
    const DWORD style = StyleOf(hwnd);
    const Item item = state->items[static_cast<size_t>(index)];
    state->items.erase(state->items.begin() + index);
    for (int *mark : { &state->caret, &state->anchor })
        if (*mark > index || *mark >= static_cast<int>(state->items.size()))
            --*mark;
    if (QListWidget *list = ListOf(hwnd)) {
        ++state->syncing;
        QSignalBlocker block(list);
        delete list->takeItem(index);
        --state->syncing;
        PushSelection(hwnd);
    }
    if (OwnerDraw(style))
        DeleteItemNotice(hwnd, ODT_LISTBOX, static_cast<UINT>(index), item.data);
}

void Reset(HWND hwnd)
{
    ListState *state = State(hwnd);
    const DWORD style = StyleOf(hwnd);
    std::vector<Item> old;
    old.swap(state->items);
    state->caret = state->anchor = -1;
    state->top = 0;
    if (QListWidget *list = ListOf(hwnd)) {
        ++state->syncing;
        QSignalBlocker block(list);
        list->clear();
        --state->syncing;
    }
    if (OwnerDraw(style))
        for (size_t i = 0; i < old.size(); ++i)
            DeleteItemNotice(hwnd, ODT_LISTBOX, static_cast<UINT>(i), old[i].data);
}

RECT ItemRect(HWND hwnd, const ListState &state, int index)
{
    if (QListWidget *list = ListOf(hwnd); list && index < list->count()) {
        const QRect r = list->visualItemRect(list->item(index));
        return { r.left(), r.top(), r.right() + 1, r.bottom() + 1 };
    }
    // Without a widget: one column from the top index down.
    RECT client {};
    GetClientRect(hwnd, &client);
    const DWORD style = StyleOf(hwnd);
    int y = 0;
    if (index >= state.top)
        for (int i = state.top; i < index; ++i)
            y += RowHeight(state, style, i);
    else
        for (int i = index; i < state.top; ++i)
            y -= RowHeight(state, style, i);
    return { 0, y, client.right, y + RowHeight(state, style, index) };
}

const Item *ItemAt(HWND hwnd, int row)
{
    ListState *state = State(hwnd);
    return state && row >= 0 && static_cast<size_t>(row) < state->items.size() ? &state->items[static_cast<size_t>(row)] : nullptr;
}

int HeightAt(HWND hwnd, int row)
{
    ListState *state = State(hwnd);
    return state ? RowHeight(*state, StyleOf(hwnd), row) : 16;
}

bool IsOwnerDraw(HWND hwnd) { return OwnerDraw(StyleOf(hwnd)); }

QWidget *MakeListWidget(Window &window, QWidget *parent)
{
    const HWND hwnd = window.handle;
    const DWORD style = window.style;
    auto *list = new QListWidget(parent);
    list->setSelectionMode((style & LBS_NOSEL)           ? QAbstractItemView::NoSelection
                           : (style & LBS_EXTENDEDSEL)   ? QAbstractItemView::ExtendedSelection
                           : (style & LBS_MULTIPLESEL)   ? QAbstractItemView::MultiSelection
                                                         : QAbstractItemView::SingleSelection);
    list->setVerticalScrollBarPolicy(!(style & WS_VSCROLL)          ? Qt::ScrollBarAlwaysOff
                                     : (style & LBS_DISABLENOSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                     : Qt::ScrollBarAsNeeded);
    list->setHorizontalScrollBarPolicy((style & (WS_HSCROLL | LBS_MULTICOLUMN)) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (style & LBS_MULTICOLUMN) {
        list->setFlow(QListView::TopToBottom);
        list->setWrapping(true);
        list->setResizeMode(QListView::Adjust);
    }
    if (!(style & WS_BORDER) && !(window.exStyle & WS_EX_CLIENTEDGE))
        list->setFrameStyle(QFrame::NoFrame);
    list->setUniformItemSizes(!(style & LBS_OWNERDRAWVARIABLE));
    list->setItemDelegate(static_cast<QAbstractItemDelegate *>(
        MakeItemDelegate(hwnd, ODT_LISTBOX, ItemView { &ItemAt, &HeightAt, &IsOwnerDraw }, list)));
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [hwnd] { PullSelection(hwnd); });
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

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ListState *state = State(hwnd);
    const DWORD style = StyleOf(hwnd);
    switch (message) {
    case WM_NCCREATE: {
        auto *created = new ListState;
        created->itemHeight = static_cast<UINT>(DefaultItemHeight());
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(created));
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_CREATE:
        // A fixed owner-draw list measures its one item height now.
        if (state && (style & LBS_OWNERDRAWFIXED))
            state->itemHeight = MeasureItem(hwnd, ODT_LISTBOX, 0, 0, state->itemHeight);
        Relayout(hwnd);
        return 0;
    case WM_DESTROY:
        if (state && OwnerDraw(style))
            Reset(hwnd);
        return 0;
    case WM_NCDESTROY:
        delete state;
        SetWindowLongPtrW(hwnd, 0, 0);
        return 0;
    default:
        break;
    }
    if (!state)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    const bool multi = MultiSel(style);
    const int count = static_cast<int>(state->items.size());
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (style & LBS_NOTIFY)
            Notify(hwnd, message == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        DeliverKey(LiveWidget(hwnd), message, wParam, lParam, false);
        return 0;
    case LB_ADDSTRING:
        return Insert(hwnd, -1, lParam, (style & LBS_SORT) != 0);
    case LB_INSERTSTRING:
        if (static_cast<int>(wParam) != -1 && static_cast<int>(wParam) > count)
            return LB_ERR;
        return Insert(hwnd, static_cast<int>(wParam), lParam, false);
    case LB_DELETESTRING:
        if (!Valid(*state, wParam))
            return LB_ERR;
        Delete(hwnd, static_cast<int>(wParam));
        return static_cast<LRESULT>(state->items.size());
    case LB_RESETCONTENT:
        Reset(hwnd);
        return 0;
    case LB_GETCOUNT:
        return count;
    case LB_INITSTORAGE:
        try {
            state->items.reserve(state->items.size() + wParam);
        } catch (const std::exception &) {
            return LB_ERRSPACE;
        }
        return static_cast<LRESULT>(state->items.capacity());
    case LB_GETTEXT: {
        if (!Valid(*state, wParam))
            return LB_ERR;
        const Item &item = state->items[wParam];
        if (!HasStrings(style)) {
            // Without strings the "text" is the item data.
            if (lParam)
                memcpy(reinterpret_cast<void *>(lParam), &item.data, sizeof(item.data));
            return sizeof(item.data);
        }
        if (lParam) {
            wmemcpy(reinterpret_cast<LPWSTR>(lParam), item.text.data(), item.text.size());
            reinterpret_cast<LPWSTR>(lParam)[item.text.size()] = 0;
        }
        return static_cast<LRESULT>(item.text.size());
    }
    case LB_GETTEXTLEN:
        if (!Valid(*state, wParam))
            return LB_ERR;
        return HasStrings(style) ? static_cast<LRESULT>(state->items[wParam].text.size()) : sizeof(ULONG_PTR);
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
        const bool strings = HasStrings(style);
        const int found = FindItem(state->items, static_cast<int>(wParam), strings && lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"",
                                   message == LB_FINDSTRINGEXACT, strings, static_cast<ULONG_PTR>(lParam));
        return found < 0 ? LB_ERR : found;
    }
    case LB_SELECTSTRING: {
        const bool strings = HasStrings(style);
        const int found = FindItem(state->items, static_cast<int>(wParam), strings && lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"",
                                   false, strings, static_cast<ULONG_PTR>(lParam));
        if (found < 0)
            return LB_ERR;
        if (multi) {
            state->items[static_cast<size_t>(found)].selected = true;
            state->caret = found;
        } else {
            SelectOnly(*state, found);
        }
        PushSelection(hwnd);
        ScrollTo(hwnd, found, false);
        return found;
    }
    case LB_GETCURSEL:
        if (multi)
            return state->caret;
        for (int i = 0; i < count; ++i)
            if (state->items[static_cast<size_t>(i)].selected)
                return i;
        return LB_ERR;
    case LB_SETCURSEL: {
        if (multi)
            return LB_ERR;
        const int index = static_cast<int>(wParam);
        SelectOnly(*state, Valid(*state, wParam) ? index : -1);
        PushSelection(hwnd);
        if (!Valid(*state, wParam))
            return LB_ERR;
        ScrollTo(hwnd, index, false);
        return index;
    }
    case LB_GETSEL:
        if (!Valid(*state, wParam))
            return LB_ERR;
        return state->items[wParam].selected ? 1 : 0;
    case LB_SETSEL: {
        if (!multi)
            return LB_ERR;
        const int index = static_cast<int>(lParam);
        if (index == -1) {
            for (Item &item : state->items)
                item.selected = wParam != 0;
        } else if (Valid(*state, static_cast<WPARAM>(index))) {
            state->items[static_cast<size_t>(index)].selected = wParam != 0;
            state->caret = index;
        } else {
            return LB_ERR;
        }
        PushSelection(hwnd);
        return 0;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
        if (!multi)
            return LB_ERR;
        int first = message == LB_SELITEMRANGE ? LOWORD(lParam) : static_cast<int>(wParam);
        int last = message == LB_SELITEMRANGE ? HIWORD(lParam) : static_cast<int>(lParam);
        bool select = message == LB_SELITEMRANGE ? wParam != 0 : first <= last;
        if (first > last)
            std::swap(first, last);
        for (int i = std::max(first, 0); i <= last && i < count; ++i)
            state->items[static_cast<size_t>(i)].selected = select;
        PushSelection(hwnd);
        return 0;
    }
    case LB_GETSELCOUNT: {
        if (!multi)
            return LB_ERR;
        return std::count_if(state->items.begin(), state->items.end(), [](const Item &item) { return item.selected; });
    }
    case LB_GETSELITEMS: {
        if (!multi)
            return LB_ERR;
        auto *out = reinterpret_cast<int *>(lParam);
        int n = 0;
        for (int i = 0; i < count && n < static_cast<int>(wParam) && out; ++i)
            if (state->items[static_cast<size_t>(i)].selected)
                out[n++] = i;
        return n;
    }
    case LB_SETITEMDATA:
        if (static_cast<int>(wParam) == -1) {
            for (Item &item : state->items)
                item.data = static_cast<ULONG_PTR>(lParam);
            return TRUE;
        }
        if (!Valid(*state, wParam))
            return LB_ERR;
        state->items[wParam].data = static_cast<ULONG_PTR>(lParam);
        return TRUE;
    case LB_GETITEMDATA:
        if (!Valid(*state, wParam))
            return LB_ERR;
        return static_cast<LRESULT>(state->items[wParam].data);
    case LB_SETITEMHEIGHT: {
        const UINT height = LOWORD(lParam);
        if (height == 0 || height > 255)
            return LB_ERR;
        if (style & LBS_OWNERDRAWVARIABLE) {
            if (!Valid(*state, wParam))
                return LB_ERR;
            state->items[wParam].height = height;
        } else {
            state->itemHeight = height;
        }
        Relayout(hwnd);
        return 0;
    }
    case LB_GETITEMHEIGHT:
        if ((style & LBS_OWNERDRAWVARIABLE) && count > 0) {
            if (!Valid(*state, wParam))
                return LB_ERR;
            return state->items[wParam].height;
        }
        return state->itemHeight;
    case LB_GETTOPINDEX:
        if (QListWidget *list = ListOf(hwnd)) {
            const QModelIndex index = list->indexAt(QPoint(2, 2));
            return index.isValid() ? index.row() : 0;
        }
        return state->top;
    case LB_SETTOPINDEX:
        if (!Valid(*state, wParam) && !(wParam == 0 && count == 0))
            return LB_ERR;
        ScrollTo(hwnd, static_cast<int>(wParam), true);
        return 0;
    case LB_GETITEMRECT:
        if (!Valid(*state, wParam) || !lParam)
            return LB_ERR;
        *reinterpret_cast<RECT *>(lParam) = ItemRect(hwnd, *state, static_cast<int>(wParam));
        return TRUE;
    case LB_ITEMFROMPOINT: {
        const QPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (count == 0)
            return MAKELONG(0, 1);
        for (int i = 0; i < count; ++i) {
            const RECT r = ItemRect(hwnd, *state, i);
            if (pt.x() >= r.left && pt.x() < r.right && pt.y() >= r.top && pt.y() < r.bottom)
                return MAKELONG(i, 0);
        }
        // Outside every item: the nearest one, flagged as outside.
        int nearest = 0;
        long best = LONG_MAX;
        for (int i = 0; i < count; ++i) {
            const RECT r = ItemRect(hwnd, *state, i);
            const long d = std::labs(pt.y() - (r.top + r.bottom) / 2) + std::labs(pt.x() - (r.left + r.right) / 2);
            if (d < best) {
                best = d;
                nearest = i;
            }
        }
        return MAKELONG(nearest, 1);
    }
    case LB_SETCARETINDEX:
        if (!Valid(*state, wParam))
            return LB_ERR;
        state->caret = static_cast<int>(wParam);
        if (!multi)
            SelectOnly(*state, state->caret);
        PushSelection(hwnd);
        ScrollTo(hwnd, state->caret, false);
        return 0;
    case LB_GETCARETINDEX:
        return state->caret;
    case LB_SETANCHORINDEX:
        if (!Valid(*state, wParam))
            return LB_ERR;
        state->anchor = static_cast<int>(wParam);
        return 0;
    case LB_GETANCHORINDEX:
        return state->anchor;
    case LB_SETCOLUMNWIDTH:
        state->columnWidth = static_cast<int>(wParam);
        if (QListWidget *list = ListOf(hwnd))
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setSizeHint(QSize(state->columnWidth, RowHeight(*state, style, i)));
        Relayout(hwnd);
        return 0;
    case LB_SETHORIZONTALEXTENT:
        state->horizontalExtent = static_cast<int>(wParam);
        return 0;
    case LB_GETHORIZONTALEXTENT:
        return state->horizontalExtent;
    case LB_SETTABSTOPS:
        return TRUE;
    case LB_SETCOUNT:
    case LB_DIR:
    case LB_ADDFILE:
        return LB_ERR;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace lbx

using namespace lbx;

void RegisterListBoxClass()
{
    RegisterSystemClass(L"ListBox", &ListBoxProc, CS_DBLCLKS | CS_PARENTDC, sizeof(LONG_PTR),
                        LoadCursorW(nullptr, IDC_ARROW), nullptr, &MakeListWidget);
}

} // namespace vn::user::ctl
