// The list view control over Qt item views: a tree view without branches
// for the report view, a list view for the icon, small icon and list views.
// Items, subitems and columns live in the control's record; a Qt model shows
// them (asking the parent for text given as callbacks, and for everything
// under LVS_OWNERDATA). Mouse and keys reach the window procedure as
// messages, which select, toggle check boxes and notify the parent.
#include "CommonControls.h"
#include <QEvent>
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <functional>
#include <map>

namespace vn::user {

namespace listview {

// Runs the list view: ListProc maps window and LVM_ messages to handlers that work on the window's
// LvState, and the Qt widget shows what that record holds. A change goes into the record, from
// there to the model or view, and to the parent as a notification. Notifications run the parent's
// code, which may delete items, so several methods check their index against Count again
// afterwards. Under LVS_OWNERDATA the record keeps only a count and state bits, and AskDisplay
// fetches the rest. A paint pass runs PrePaint, LvDelegate::paint for the cells, then PostPaint.
struct LvItem {
    std::wstring text;
    // Set when the program gave LPSTR_TEXTCALLBACKW; ItemText then asks the parent each time and
    // does not read text.
    bool textCallback { false };
    // I_IMAGECALLBACK here makes ItemImage ask the parent.
    int image { 0 };
    LPARAM lParam { 0 };
    // LVIS_ bits. Bits 12 to 15 hold the number of the state image, where 0 means none; a check
    // box is 1 when empty and 2 when ticked.
    UINT state { 0 };
    int indent { 0 };
    std::map<int, std::wstring> subitems; // by subitem number
    std::map<int, bool> subCallbacks;
};

struct LvColumn {
    std::wstring text;
    int fmt { LVCFMT_LEFT };
    int cx { 60 };
    // The subitem this column shows, which need not be its position; LvModel::SubItemOf translates
    // from one to the other.
    int subItem { 0 };
    int image { -1 };
};

class LvWidget;

// The parent's custom draw answer for a row or a cell. A colour that is not valid means the parent
// set none, and the control's own is used.
struct RowDraw {
    QColor text, back;
    // The parent wants to be asked again for each cell of the row.
    bool subitems { false };
    bool skip { false };
};

struct LvState : ControlRecord {
    std::vector<LvItem> items;
    std::map<int, UINT> ownerStates; // LVS_OWNERDATA: the states the control keeps, by item, none kept when 0
    int ownerCount { 0 };
    std::vector<LvColumn> columns;
    // Indexed by LVSIL_NORMAL, LVSIL_SMALL and LVSIL_STATE. A null entry means no such images, and
    // Layout then leaves no room for them.
    HIMAGELIST lists[3] {};
    // True while the state list is the one made for LVS_EX_CHECKBOXES. The control destroys that
    // one itself, even under LVS_SHAREIMAGELISTS.
    bool ownStateList { false };
    DWORD exStyle { 0 };
    // CLR_NONE means not set: the palette or system colours are used, and textBk then fills
    // nothing behind the text.
    COLORREF bk { CLR_NONE }, text { CLR_NONE }, textBk { CLR_NONE };
    // The fixed end of a Shift selection, -1 for none. For items the control holds, inserting,
    // deleting and sorting move it along with its item.
    int selectionMark { -1 };
    HWND header { nullptr };
    // Null until MakeListWidget has run and again once Qt has deleted the widget, so each use
    // tests it; the record works without one.
    QPointer<LvWidget> widget;
    // True only during a paint pass in which the parent asked for item notifications.
    bool itemDraw { false };
    CustomDrawSurface surface;
    std::map<int, RowDraw> rowDraw; // this paint pass's answers by row
    LabelEditor editor;
    // The item whose label is being edited, -1 for none. The editor's callback finds its item
    // through this.
    int editing { -1 };
    int downItem { -1 };
    UINT downFlags { 0 };
    // Where the button went down. OnMouseMove measures the drag distance from here, and OnButtonUp
    // looks up the clicked item here.
    POINT downPoint {};
    // Cleared when a drag begins, so that the release which follows is not taken for a click.
    bool buttonDown { false };
    int ownerDrawHeight { 0 }; // LVS_OWNERDRAWFIXED: the row height the parent measured
    int editCandidate { -1 };  // a click on the selected item's label edits it, unless a double click follows
    std::wstring search;       // typed so far to find an item
    DWORD searchTime { 0 };
};

LvState *State(HWND hwnd) { return RecordOf<LvState>(hwnd); }
constexpr UINT_PTR kEditTimer = 1;
constexpr WPARAM kMaxOwnerItems = 10000000;
bool OwnerData(HWND hwnd) { return (ControlStyle(hwnd) & LVS_OWNERDATA) != 0; }
int ViewType(HWND hwnd) { return static_cast<int>(ControlStyle(hwnd) & LVS_TYPEMASK); }

// Tells the number of items for both kinds of list; indexes are checked against this and not
// against items.size(), which stays 0 under LVS_OWNERDATA.
int Count(HWND hwnd, const LvState &state)
{
    return OwnerData(hwnd) ? state.ownerCount : static_cast<int>(state.items.size());
}

// Does not check i, which must be below Count for a list that holds its items. Under owner data a
// row without an entry has state 0.
UINT StateOf(HWND hwnd, const LvState &state, int i)
{
    if (!OwnerData(hwnd))
        return state.items[static_cast<size_t>(i)].state;
    auto found = state.ownerStates.find(i);
    return found != state.ownerStates.end() ? found->second : 0;
}

// Writes the bits without telling anyone; ChangeOne is the way that notifies. A state of 0 is
// erased under owner data, so the map grows only with the rows that have a bit set.
void SetStateOf(HWND hwnd, LvState &state, int i, UINT value)
{
    if (!OwnerData(hwnd))
        state.items[static_cast<size_t>(i)].state = value;
    else if (value)
        state.ownerStates[i] = value;
    else
        state.ownerStates.erase(i);
}

// What the parent says of an item given as a callback (or owned by it).
bool AskDisplay(HWND hwnd, LvState &state, int i, int sub, UINT mask, LVITEMW &out, wchar_t *buffer, int cch)
{
    NMLVDISPINFOW info {};
    info.item.mask = mask;
    info.item.iItem = i;
    info.item.iSubItem = sub;
    info.item.pszText = buffer;
    info.item.cchTextMax = cch;
    // Gives the parent the value it attached to the item. Rows under owner data have none, so
    // lParam stays 0.
    if (!OwnerData(hwnd) && i >= 0 && i < static_cast<int>(state.items.size()))
        info.item.lParam = state.items[static_cast<size_t>(i)].lParam;
    // The parent may fill this buffer, point pszText at a string of its own or do nothing; the
    // terminator turns the last case into an empty text.
    buffer[0] = 0;
    SendNotify(hwnd, LVN_GETDISPINFOW, &info.hdr);
    out = info.item;
    return true;
}

// Returns the stored text or asks the parent for it. An index out of range gives an empty string,
// as does a subitem that was never set.
std::wstring ItemText(HWND hwnd, LvState &state, int i, int sub)
{
    if (i < 0 || i >= Count(hwnd, state))
        return {};
    bool callback = OwnerData(hwnd);
    const std::wstring *stored = nullptr;
    if (!callback) {
        LvItem &item = state.items[static_cast<size_t>(i)];
        if (sub == 0) {
            callback = item.textCallback;
            stored = &item.text;
        } else {
            auto found = item.subitems.find(sub);
            callback = item.subCallbacks.count(sub) && item.subCallbacks[sub];
            stored = found != item.subitems.end() ? &found->second : nullptr;
        }
    }
    if (!callback)
        return stored ? *stored : std::wstring();
    wchar_t buffer[1024];
    LVITEMW out {};
    AskDisplay(hwnd, state, i, sub, LVIF_TEXT, out, buffer, 1024);
    // The callback marker is no pointer that can be read, so a parent that leaves it in pszText
    // gets its buffer read instead.
    const wchar_t *text = out.pszText && out.pszText != LPSTR_TEXTCALLBACKW ? out.pszText : buffer;
    // The length stops at 1024, the size of the buffer, so an answer without a terminator is not
    // read beyond that.
    return std::wstring(text, wcsnlen(text, 1024));
}

// Returns the image index, asking the parent for callback items and under owner data; -1 for an
// index out of range.
int ItemImage(HWND hwnd, LvState &state, int i)
{
    if (i < 0 || i >= Count(hwnd, state))
        return -1;
    if (!OwnerData(hwnd) && state.items[static_cast<size_t>(i)].image != I_IMAGECALLBACK)
        return state.items[static_cast<size_t>(i)].image;
    // No text is wanted here, but AskDisplay writes a terminator into the buffer it is given.
    wchar_t buffer[4];
    LVITEMW out {};
    AskDisplay(hwnd, state, i, 0, LVIF_IMAGE, out, buffer, 4);
    return out.iImage;
}

// --- Qt side -----------------------------------------------------------------

class LvModel final : public QAbstractTableModel {
public:
    // The model holds no data and reads LvState on each call. The views learn of a change only
    // through the calls below, so each change to items or columns has to be announced.
    LvModel(HWND hwnd, LvState *state, QObject *parent) : QAbstractTableModel(parent), m_hwnd(hwnd), m_state(state) {}
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : Count(m_hwnd, *m_state); }
    int columnCount(const QModelIndex &parent) const override
    {
        // A list without columns still has one, so that the icon and list views can show the
        // items' text.
        return parent.isValid() ? 0 : std::max<int>(1, static_cast<int>(m_state->columns.size()));
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only text is served here; the delegate takes colours, images and state from the record.
        if (role != Qt::DisplayRole || !index.isValid())
            return QVariant();
        return ToQString(ItemText(m_hwnd, *m_state, index.row(), SubItemOf(index.column())));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(m_state->columns.size()))
            return QVariant();
        const LvColumn &column = m_state->columns[static_cast<size_t>(section)];
        if (role == Qt::DisplayRole)
            return ToQString(column.text);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(
                (column.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT    ? Qt::AlignRight | Qt::AlignVCenter
                : (column.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER ? Qt::AlignCenter
                                                                     : Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant();
    }
    // A column that does not exist maps to its own number, so column 0 of a list without columns
    // shows subitem 0.
    int SubItemOf(int column) const
    {
        return column >= 0 && column < static_cast<int>(m_state->columns.size())
                   ? m_state->columns[static_cast<size_t>(column)].subItem
                   : column;
    }
    // Nothing happens between the two calls because the record has changed already; the views drop
    // what they know and read it again.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
    // Must come before the record gains the row, with EndInsert after it: Qt expects rowCount to
    // change between the two, and rowCount reads the record directly. The same goes for
    // BeginRemove and EndRemove.
    void BeginInsert(int row) { beginInsertRows(QModelIndex(), row, row); }
    void EndInsert() { endInsertRows(); }
    void BeginRemove(int first, int last) { beginRemoveRows(QModelIndex(), first, last); }
    void EndRemove() { endRemoveRows(); }
    void ChangedRow(int row)
    {
        if (row >= 0 && row < rowCount(QModelIndex()))
            emit dataChanged(index(row, 0), index(row, columnCount(QModelIndex()) - 1));
    }
    void HeaderChanged() { emit headerDataChanged(Qt::Horizontal, 0, columnCount(QModelIndex()) - 1); }

private:
    HWND m_hwnd;
    LvState *m_state;
};

// Where the pieces of an item's first cell lie, in the coordinates of the rectangle given to
// Layout. An empty rectangle means that the piece is absent.
struct Parts {
    QRect state, icon, label;
};

// Puts a tree view for the report and a list view for the other modes over one model; a stacked
// layout shows the one the window style asks for, which Current names.
class LvWidget final : public QWidget {
public:
    LvWidget(HWND hwnd, LvState *state, QWidget *parent);
    LvModel *Model() const { return m_model; }
    QAbstractItemView *View() const
    {
        return m_report->isVisible() || !m_list->isVisible() ? static_cast<QAbstractItemView *>(m_report) : m_list;
    }
    QAbstractItemView *Current() const { return m_current; }
    QTreeView *Report() const { return m_report; }
    void SyncMode();
    void SyncColumns();
    // The columns changed: the views start over from the record.
    void ResetColumns()
    {
        // While this is set, a sectionResized sent by the header does not write its width into the
        // record.
        m_syncing = true;
        m_model->Reset();
        m_syncing = false;
        SyncColumns();
    }
    Parts Layout(int row, const QRect &rect) const;
    HWND Hwnd() const { return m_hwnd; }
    LvState *StateRecord() const { return m_state; }
    void PrePaint();
    void PostPaint();
    // Without a grid the size hint of the first item stands for the spacing.
    QSize IconGrid() const
    {
        return m_list->gridSize().isValid() ? m_list->gridSize() : m_list->sizeHintForIndex(m_model->index(0, 0));
    }
    void SetIconGrid(const QSize &grid)
    {
        m_list->setGridSize(grid);
        m_list->doItemsLayout();
    }
    // Without a model the views ask for nothing more, so a late paint cannot reach the LvState
    // that the window is about to lose.
    void Detach()
    {
        m_report->setModel(nullptr);
        m_list->setModel(nullptr);
    }

private:
    HWND m_hwnd;
    LvState *m_state;
    LvModel *m_model;
    QTreeView *m_report;
    QListView *m_list;
    QAbstractItemView *m_current;
    QStackedLayout *m_stack;
    // The parent's answer to CDDS_PREPAINT, kept so that PostPaint knows whether a closing
    // notification was asked for.
    LRESULT m_answer { 0 };
    // Set while the code itself changes header widths, to tell these from a user's dragging.
    bool m_syncing { false };
    // The column resized since the last button release, -1 for none.
    int m_tracked { -1 };
};

// Runs a function when the mouse button goes up over a widget.
class ReleaseWatcher final : public QObject {
public:
    ReleaseWatcher(QObject *parent, std::function<void()> released) : QObject(parent), m_released(std::move(released))
    {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A filter sees the event before the widget does; queuing the call lets the header finish
        // its own handling of the release first.
        if (event->type() == QEvent::MouseButtonRelease)
            QMetaObject::invokeMethod(this, m_released, Qt::QueuedConnection);
        // False passes the event on to the widget; the watcher only listens.
        return false;
    }

private:
    std::function<void()> m_released;
};

void SyncHeaderItem(HWND hwnd, LvState &state, int column, bool insert);

// Puts the custom draw steps around a view's own painting; as a template it does so for the tree
// view and the list view alike.
template <typename Base> class PaintingView final : public Base {
public:
    PaintingView(LvWidget *owner) : Base(owner), m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // PrePaint opens the surface whose device context the parent draws on and PostPaint closes
        // it, so the cells must be painted between the two.
        m_owner->PrePaint();
        Base::paintEvent(event);
        m_owner->PostPaint();
    }

private:
    LvWidget *m_owner;
};

LPARAM ParamOf(HWND hwnd, LvState &state, int i);

class LvDelegate final : public QStyledItemDelegate {
public:
    explicit LvDelegate(LvWidget *owner) : QStyledItemDelegate(owner), m_owner(owner) {}

    // Gives the room a cell wants, measured with the same Layout that paint uses. For subitems and
    // callback items this can send a question to the parent, because the text comes through
    // ItemText.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        LvState *state = m_owner->StateRecord();
        const QString text = index.data().toString();
        const int textWidth = option.fontMetrics.horizontalAdvance(text) + 8;
        if (ViewType(m_owner->Hwnd()) == LVS_ICON) {
            const QSize icon = state->lists[LVSIL_NORMAL] ? ImageListSize(state->lists[LVSIL_NORMAL]) : QSize(32, 32);
            // In the icon view text asks for at most 96 pixels and wraps beyond that: with a 32
            // pixel icon, a 200 pixel label gives a width of max(48, 96) = 96.
            return QSize(std::max(icon.width() + 16, std::min(textWidth, 96)),
                         icon.height() + option.fontMetrics.height() + 8);
        }
        // Laying out an empty rectangle at 0 tells how far the images push the label to the right:
        // state and small images 16 wide give 18 + 18 = 36. Other columns pass -1 and reserve
        // nothing.
        const Parts parts = m_owner->Layout(index.column() == 0 ? index.row() : -1, QRect(0, 0, 0, 0));
        int height = std::max(option.fontMetrics.height() + 3, 16);
        if (state->lists[LVSIL_SMALL])
            height = std::max(height, ImageListSize(state->lists[LVSIL_SMALL]).height() + 1);
        // The height the parent measured replaces the computed one, and counts only in the report
        // view.
        if (state->ownerDrawHeight > 0 && ViewType(m_owner->Hwnd()) == LVS_REPORT
            && (ControlStyle(m_owner->Hwnd()) & LVS_OWNERDRAWFIXED))
            height = state->ownerDrawHeight;
        return QSize(parts.label.left() + textWidth, height);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const HWND hwnd = m_owner->Hwnd();
        LvState *state = m_owner->StateRecord();
        const int row = index.row();
        // The lookups below index the items without a check of their own.
        if (row >= Count(hwnd, *state))
            return;
        const int column = index.column();
        const int sub = m_owner->Model()->SubItemOf(column);
        const UINT itemState = StateOf(hwnd, *state, row);
        const bool focused = GetFocus() == hwnd;
        // The selection shows while the control has the focus, or at all times with
        // LVS_SHOWSELALWAYS. A drop target is shown as selected in either case.
        const bool selected = (itemState & (LVIS_SELECTED | LVIS_DROPHILITED))
                              && (focused || (ControlStyle(hwnd) & LVS_SHOWSELALWAYS) || (itemState & LVIS_DROPHILITED));
        if ((ControlStyle(hwnd) & LVS_OWNERDRAWFIXED) && ViewType(hwnd) == LVS_REPORT) {
            // The parent draws the whole row, once, when its first cell comes up.
            if (column == 0)
                OwnerDraw(painter, hwnd, *state, row, itemState, focused, option.rect);
            return;
        }
        const bool fullRow = (state->exStyle & LVS_EX_FULLROWSELECT) != 0;
        QColor textColour = state->text == CLR_NONE ? option.palette.color(QPalette::Text) : FromColorRef(state->text);
        QColor backColour;
        if (state->textBk != CLR_NONE)
            backColour = FromColorRef(state->textBk);
        // The parent is asked once for the row, and the answer is kept for the row's other cells.
        // If it wants subitems, each cell asks again and the cell's own answer replaces the row's.
        if (state->itemDraw) {
            auto found = state->rowDraw.find(row);
            if (found == state->rowDraw.end())
                found = state->rowDraw
                            .emplace(row, Ask(painter, hwnd, *state, row, -1, itemState, selected, option.rect,
                                              textColour, backColour))
                            .first;
            RowDraw draw = found->second;
            if (draw.subitems)
                draw = Ask(painter, hwnd, *state, row, sub, itemState, selected, option.rect, textColour, backColour);
            // What the parent drew itself has already been put on the view by Ask, so leaving here
            // keeps it.
            if (draw.skip)
                return;
            if (draw.text.isValid())
                textColour = draw.text;
            if (draw.back.isValid())
                backColour = draw.back;
        }
        // Set last, so that the selection's colours win over those of the parent. Without
        // LVS_EX_FULLROWSELECT only the first cell is highlighted.
        if (selected && (column == 0 || fullRow)) {
            textColour = option.palette.color(QPalette::HighlightedText);
            backColour = option.palette.color(QPalette::Highlight);
        }
        const bool icons = ViewType(hwnd) == LVS_ICON;
        const Parts parts = m_owner->Layout(column == 0 ? row : -1, option.rect);
        if (column == 0) {
            const int stateIndex = static_cast<int>((itemState & LVIS_STATEIMAGEMASK) >> 12);
            if (!parts.state.isEmpty() && stateIndex > 0)
                painter->drawImage(parts.state.topLeft(), ImageListImage(state->lists[LVSIL_STATE], stateIndex));
            if (!parts.icon.isEmpty()) {
                // The overlay number occupies the same bits, 8 to 11, in the item state and in the
                // drawing style, so it is passed on without shifting.
                const QImage image
                    = ImageListImage(state->lists[icons ? LVSIL_NORMAL : LVSIL_SMALL], ItemImage(hwnd, *state, row),
                                     ILD_TRANSPARENT | ((itemState & LVIS_OVERLAYMASK)));
                if (!image.isNull())
                    painter->drawImage(parts.icon.left() + (parts.icon.width() - image.width()) / 2,
                                       parts.icon.top() + (parts.icon.height() - image.height()) / 2, image);
            }
        }
        QRect label = column == 0 ? parts.label : option.rect;
        const QString text = index.data().toString();
        // The highlight then covers the text only: its width plus the 4 pixels that drawText below
        // leaves on each side.
        if (column == 0 && !fullRow && !icons)
            label.setWidth(std::min(label.width(), option.fontMetrics.horizontalAdvance(text) + 8));
        if (backColour.isValid())
            painter->fillRect(fullRow && selected && column == 0
                                  ? label.united(QRect(label.topLeft(), option.rect.bottomRight()))
                                  : label,
                              backColour);
        painter->setPen(textColour);
        int align = Qt::AlignVCenter;
        if (icons) {
            align = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
        } else if (column > 0 && column < static_cast<int>(state->columns.size())) {
            // Column 0 does not come here and so stays left-aligned whatever its format says.
            const int fmt = state->columns[static_cast<size_t>(column)].fmt & LVCFMT_JUSTIFYMASK;
            align |= fmt == LVCFMT_RIGHT ? Qt::AlignRight : fmt == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
        }
        painter->drawText(label.adjusted(4, 0, -4, 0), align, text);
        if ((state->exStyle & LVS_EX_GRIDLINES) && ViewType(hwnd) == LVS_REPORT) {
            painter->setPen(option.palette.color(QPalette::Mid));
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
            painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        }
        if (column == 0 && (itemState & LVIS_FOCUSED) && focused) {
            painter->setPen(QPen(option.palette.color(QPalette::Text), 1, Qt::DotLine));
            // The outline of drawRect reaches one pixel beyond the rectangle's width and height,
            // so one is taken off to keep it inside the cell.
            painter->drawRect((fullRow ? option.rect : label).adjusted(0, 0, -1, -1));
        }
    }

private:
    // Has the parent draw a row through WM_DRAWITEM onto the control's surface, then copies that
    // area into the view. The parent works in client coordinates and the painter in those of the
    // viewport; offset leads from the first to the second.
    void OwnerDraw(QPainter *painter, HWND hwnd, LvState &state, int row, UINT itemState, bool focused,
                   const QRect &rect) const
    {
        QAbstractItemView *view = m_owner->Current();
        const POINT tl = WidgetToClient(hwnd, m_owner, view->viewport(), rect.topLeft());
        const QPoint offset = rect.topLeft() - QPoint(tl.x, tl.y);
        int width = 0;
        for (const LvColumn &column : state.columns)
            width += column.cx;
        // The area covers all columns and not only the first cell: columns of 60 and 100 give 160,
        // or the cell's width if that is more.
        const QRect area(tl.x, tl.y, std::max(width, rect.width()), rect.height());
        DRAWITEMSTRUCT draw {};
        draw.CtlType = ODT_LISTVIEW;
        draw.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        draw.itemID = static_cast<UINT>(row);
        draw.itemAction = ODA_DRAWENTIRE;
        draw.itemState = ((itemState & LVIS_SELECTED) ? ODS_SELECTED : 0u)
                         | ((itemState & LVIS_FOCUSED) && focused ? ODS_FOCUS : 0u);
        draw.hwndItem = hwnd;
        draw.hDC = state.surface.Dc();
        draw.rcItem = { area.left(), area.top(), area.left() + area.width(), area.top() + area.height() };
        draw.itemData = static_cast<ULONG_PTR>(ParamOf(hwnd, state, row));
        // The surface serves all rows of the pass, so the area is cleared before the parent draws
        // on it.
        state.surface.Clear(area);
        if (HWND parent = GetParent(hwnd))
            SendMessageW(parent, WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
        state.surface.Composite(painter, area, offset);
    }

    // Asks the parent about a row (sub below 0) or one cell and turns the answer into a RowDraw.
    // The colours go out as proposals that the parent may overwrite in the structure.
    RowDraw Ask(QPainter *painter, HWND hwnd, LvState &state, int row, int sub, UINT itemState, bool selected,
                const QRect &rect, const QColor &text, const QColor &back) const
    {
        NMLVCUSTOMDRAW draw {};
        draw.nmcd.dwDrawStage = sub < 0 ? CDDS_ITEMPREPAINT : (CDDS_ITEMPREPAINT | CDDS_SUBITEM);
        draw.nmcd.hdc = state.surface.Dc();
        QWidget *viewport = m_owner->Current()->viewport();
        const POINT tl = WidgetToClient(hwnd, m_owner, viewport, rect.topLeft());
        const QPoint offset = rect.topLeft() - QPoint(tl.x, tl.y);
        // An item's rectangle spans the row; a subitem's is its cell.
        const QRect area = sub < 0 && ViewType(hwnd) == LVS_REPORT
                               ? QRect(-offset.x(), tl.y, viewport->width(), rect.height())
                               : QRect(tl.x, tl.y, rect.width(), rect.height());
        draw.nmcd.rc = { area.left(), area.top(), area.left() + area.width(), area.top() + area.height() };
        draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
        draw.nmcd.uItemState = (selected ? CDIS_SELECTED : 0) | ((itemState & LVIS_FOCUSED) ? CDIS_FOCUS : 0);
        draw.nmcd.lItemlParam = OwnerData(hwnd) ? 0 : state.items[static_cast<size_t>(row)].lParam;
        draw.clrText = RGB(text.red(), text.green(), text.blue());
        // Without a background CLR_DEFAULT goes out; if the parent leaves it, result.back stays
        // invalid and nothing is filled.
        draw.clrTextBk = back.isValid() ? RGB(back.red(), back.green(), back.blue()) : CLR_DEFAULT;
        draw.iSubItem = std::max(sub, 0);
        state.surface.Clear(area);
        const LRESULT answer = SendNotify(hwnd, NM_CUSTOMDRAW, &draw.nmcd.hdr);
        // What the parent drew lies under the control's own painting.
        state.surface.Composite(painter, area, offset);
        RowDraw result;
        result.skip = (answer & CDRF_SKIPDEFAULT) != 0;
        // Only the question about the row can lead to questions about its cells; for a cell this
        // stays false.
        result.subitems = sub < 0 && (answer & CDRF_NOTIFYSUBITEMDRAW) != 0;
        if (draw.clrText != CLR_DEFAULT && draw.clrText != CLR_NONE)
            result.text = FromColorRef(draw.clrText);
        if (draw.clrTextBk != CLR_DEFAULT && draw.clrTextBk != CLR_NONE)
            result.back = FromColorRef(draw.clrTextBk);
        return result;
    }

    LvWidget *m_owner;
};

// Builds both views over the one model and delegate, routes their input to the window and connects
// the header; SyncMode then picks the view and SyncColumns sets the widths from the record.
LvWidget::LvWidget(HWND hwnd, LvState *state, QWidget *parent)
    : QWidget(parent), m_hwnd(hwnd), m_state(state), m_model(new LvModel(hwnd, state, this))
{
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_report = new PaintingView<QTreeView>(this);
    m_report->setRootIsDecorated(false);
    // The tree then measures one row for all. Otherwise it would ask for the size of each row, and
    // with it the text, which may have to come from the parent.
    m_report->setUniformRowHeights(true);
    m_report->setItemsExpandable(false);
    m_report->setAllColumnsShowFocus(true);
    m_list = new PaintingView<QListView>(this);
    m_list->setUniformItemSizes(true);
    m_list->setMovement(QListView::Static);
    m_list->setResizeMode(QListView::Adjust);
    auto *delegate = new LvDelegate(this);
    for (QAbstractItemView *view :
         { static_cast<QAbstractItemView *>(m_report), static_cast<QAbstractItemView *>(m_list) }) {
        view->setModel(m_model);
        view->setItemDelegate(delegate);
        // Qt must keep no selection of its own: the LVIS_ bits in the record are what counts, and
        // the delegate paints from them.
        view->setSelectionMode(QAbstractItemView::NoSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setMouseTracking(true);
        view->setFocusPolicy(Qt::StrongFocus);
        // LVM_SCROLL adds pixels to the scroll bar values, which fits only when the bars count in
        // pixels.
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        RouteInput(hwnd, this, view);
        RouteInput(hwnd, this, view->viewport());
        m_stack->addWidget(view);
    }
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE));
    // The views draw a frame only when the window's styles ask for a border or a sunken edge.
    if (!(ControlStyle(hwnd) & WS_BORDER) && !(exStyle & WS_EX_CLIENTEDGE)) {
        m_report->setFrameShape(QFrame::NoFrame);
        m_list->setFrameShape(QFrame::NoFrame);
    }
    QHeaderView *header = m_report->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    // The list's header speaks to the list's parent, as the header of a list always has.
    auto tellHeader = [this](UINT code, int section) -> LRESULT {
        // The notification names the header window as its sender, so without one there is nothing
        // to send.
        if (!m_state->header || section < 0 || section >= static_cast<int>(m_state->columns.size()))
            return 0;
        NMHEADERW nm {};
        HDITEMW item {};
        item.mask = HDI_WIDTH;
        item.cxy = m_state->columns[static_cast<size_t>(section)].cx;
        nm.iItem = section;
        nm.pitem = &item;
        return SendNotify(m_state->header, code, &nm.hdr, GetParent(m_hwnd));
    };
    // A click gives two notifications: HDN_ITEMCLICKW with the position of the column, then
    // LVN_COLUMNCLICK with the subitem it shows. In the second iItem is -1, since no item is
    // meant.
    QObject::connect(header, &QHeaderView::sectionClicked, this, [this, tellHeader](int section) {
        if (ControlStyle(m_hwnd) & LVS_NOSORTHEADER)
            return;
        tellHeader(HDN_ITEMCLICKW, section);
        NMLISTVIEW nm {};
        nm.iItem = -1;
        nm.iSubItem = m_model->SubItemOf(section);
        SendNotify(m_hwnd, LVN_COLUMNCLICK, &nm.hdr);
    });
    QObject::connect(header, &QHeaderView::sectionResized, this, [this, tellHeader](int section, int, int size) {
        // SyncColumns sets widths with m_syncing on; without this test each of them would be
        // reported to the parent as a change made by the user.
        if (m_syncing || section < 0 || section >= static_cast<int>(m_state->columns.size()))
            return;
        m_state->columns[static_cast<size_t>(section)].cx = size;
        SyncHeaderItem(m_hwnd, *m_state, section, false);
        m_tracked = section;
        tellHeader(HDN_ITEMCHANGEDW, section);
    });
    // Widths change many times during one drag, and only the release of the button tells that it
    // is over. A release without a resize before it finds m_tracked at -1 and sends nothing.
    header->viewport()->installEventFilter(new ReleaseWatcher(header, [this, tellHeader] {
        if (m_tracked >= 0)
            tellHeader(HDN_ENDTRACKW, m_tracked);
        m_tracked = -1;
    }));
    m_current = m_report;
    SyncMode();
    SyncColumns();
}

// Brings the views in line with the window style. It runs at creation and on each WM_STYLECHANGED,
// so a program can change the view type at any time.
void LvWidget::SyncMode()
{
    const int type = ViewType(m_hwnd);
    m_current = type == LVS_REPORT ? static_cast<QAbstractItemView *>(m_report) : m_list;
    m_stack->setCurrentWidget(m_current);
    // The window's focus is the shown view's.
    setFocusProxy(m_current);
    m_report->setHeaderHidden((ControlStyle(m_hwnd) & LVS_NOCOLUMNHEADER) != 0);
    m_report->header()->setSectionsClickable(!(ControlStyle(m_hwnd) & LVS_NOSORTHEADER));
    if (type == LVS_ICON) {
        m_list->setViewMode(QListView::IconMode);
        m_list->setFlow(QListView::LeftToRight);
        m_list->setWrapping(true);
    } else {
        m_list->setViewMode(QListView::ListMode);
        // LVS_LIST fills a column from top to bottom before it starts the next; small icons fill
        // rows from left to right.
        m_list->setFlow(type == LVS_LIST ? QListView::TopToBottom : QListView::LeftToRight);
        m_list->setWrapping(true);
    }
    m_list->doItemsLayout();
}

// The record is the source of the widths, and the header follows it.
void LvWidget::SyncColumns()
{
    QHeaderView *header = m_report->header();
    m_syncing = true;
    for (size_t i = 0; i < m_state->columns.size(); ++i)
        header->resizeSection(static_cast<int>(i), m_state->columns[i].cx);
    m_syncing = false;
}

// Painting, size hints, hit tests and CellRect all use this, so what is drawn and what is clicked
// agree. In the views other than the icon view row serves only to tell a first cell (0 or more)
// from another (-1), which gets no images.
Parts LvWidget::Layout(int row, const QRect &rect) const
{
    Parts parts;
    const int type = ViewType(m_hwnd);
    if (type == LVS_ICON) {
        const QSize size = m_state->lists[LVSIL_NORMAL] ? ImageListSize(m_state->lists[LVSIL_NORMAL]) : QSize(32, 32);
        parts.icon
            = QRect(rect.left() + (rect.width() - size.width()) / 2, rect.top() + 2, size.width(), size.height());
        // The bottom of a QRect is its last line of pixels, so a label that starts at icon.bottom
        // + 3 with this height ends exactly at the cell's bottom.
        parts.label = QRect(rect.left(), parts.icon.bottom() + 3, rect.width(),
                            std::max(0, rect.bottom() - parts.icon.bottom() - 2));
        return parts;
    }
    int x = rect.left();
    if (row >= 0 && m_state->lists[LVSIL_STATE]) {
        const QSize size = ImageListSize(m_state->lists[LVSIL_STATE]);
        parts.state = QRect(x + 1, rect.top() + (rect.height() - size.height()) / 2, size.width(), size.height());
        x += size.width() + 2;
    }
    if (row >= 0 && m_state->lists[LVSIL_SMALL]) {
        const QSize size = ImageListSize(m_state->lists[LVSIL_SMALL]);
        // The icon's rectangle takes the full row height, so a click just above or below a low
        // icon still hits it; paint centres the image in it.
        parts.icon = QRect(x, rect.top(), size.width(), rect.height());
        x += size.width() + 2;
    }
    // right() is the last column inside the rectangle, hence the + 1: a cell 100 wide with the
    // label starting at 36 leaves 64.
    parts.label = QRect(x, rect.top(), std::max(0, rect.right() + 1 - x), rect.height());
    return parts;
}

// Opens a paint pass: starts the surface, asks the parent whether it wants to hear of items, hints
// at the rows to come and fills the background.
void LvWidget::PrePaint()
{
    NMLVCUSTOMDRAW draw {};
    draw.nmcd.dwDrawStage = CDDS_PREPAINT;
    GetClientRect(m_hwnd, &draw.nmcd.rc);
    m_state->surface.Begin(m_hwnd, QSize(draw.nmcd.rc.right, draw.nmcd.rc.bottom));
    draw.nmcd.hdc = m_state->surface.Dc();
    m_answer = SendNotify(m_hwnd, NM_CUSTOMDRAW, &draw.nmcd.hdr);
    m_state->itemDraw = (m_answer & CDRF_NOTIFYITEMDRAW) != 0;
    // Answers from the pass before may no longer fit the items or their state.
    m_state->rowDraw.clear();
    if ((ControlStyle(m_hwnd) & LVS_OWNERDATA) && m_state->ownerCount > 0) {
        // The parent may gather the rows about to be shown in one go.
        QWidget *viewport = m_current->viewport();
        const QModelIndex first = m_current->indexAt(QPoint(1, 1));
        const int rowHeight = std::max(1, m_current->sizeHintForRow(0));
        // Reckons one row more than fits, for one that is partly visible: a height of 200 with
        // rows of 20 gives 11. From row 30 of 35 the hint below then runs to 34, the last item.
        const int perColumn = viewport->height() / rowHeight + 1;
        const int columns = ViewType(m_hwnd) == LVS_REPORT
                                ? 1
                                : std::max(1, viewport->width() / std::max(1, m_current->sizeHintForColumn(0))) + 1;
        NMLVCACHEHINT hint {};
        hint.iFrom = first.isValid() ? first.row() : 0;
        hint.iTo = static_cast<int>(
            std::min<long long>(m_state->ownerCount - 1, static_cast<long long>(hint.iFrom) + perColumn * columns));
        if (hint.iTo >= hint.iFrom)
            SendNotify(m_hwnd, LVN_ODCACHEHINT, &hint.hdr);
    }
    if (m_state->bk != CLR_NONE) {
        // This painter ends with the block, before the view opens its own on the same viewport.
        QPainter painter(m_current->viewport());
        painter.fillRect(m_current->viewport()->rect(), FromColorRef(m_state->bk));
    }
}

void LvWidget::PostPaint()
{
    // The closing notification goes out only if the parent asked for it at CDDS_PREPAINT.
    if (m_answer & CDRF_NOTIFYPOSTPAINT) {
        NMLVCUSTOMDRAW draw {};
        draw.nmcd.dwDrawStage = CDDS_POSTPAINT;
        draw.nmcd.hdc = m_state->surface.Dc();
        SendNotify(m_hwnd, NM_CUSTOMDRAW, &draw.nmcd.hdr);
    }
    // The surface closes below, and paint must not ask the parent to draw once it has; it asks
    // only while this is true.
    m_state->itemDraw = false;
    m_state->rowDraw.clear();
    m_state->surface.End();
}

// Called to make the Qt side of a window of this class. It needs the LvState to exist already, and
// without one it makes no widget.
QWidget *MakeListWidget(Window &window, QWidget *parent)
{
    LvState *state = State(window.handle);
    if (!state)
        return nullptr;
    auto *widget = new LvWidget(window.handle, state, parent);
    state->widget = widget;
    return widget;
}

// update() only marks the viewport, and Qt paints it later, so a run of changes can end in a
// single paint.
void Refresh(LvState &state)
{
    if (state.widget)
        state.widget->Current()->viewport()->update();
}

// Null without a widget, in which case there are no views to tell.
LvModel *Model(LvState &state) { return state.widget ? state.widget->Model() : nullptr; }

// --- Items -------------------------------------------------------------------

LRESULT NotifyList(HWND hwnd, UINT code, int item, int sub, UINT newState, UINT oldState, UINT changed, LPARAM lParam,
                   POINT pt = {})
{
    NMLISTVIEW nm {};
    nm.iItem = item;
    nm.iSubItem = sub;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = changed;
    nm.lParam = lParam;
    nm.ptAction = pt;
    // The answer counts for LVN_ITEMCHANGING, where nonzero refuses the change, and for
    // LVN_DELETEALLITEMS, where it saves the notifications per item.
    return SendNotify(hwnd, code, &nm.hdr);
}

// The items with any of these state bits: only those the control keeps a
// state for are looked at, which under owner data is few of many.
std::vector<int> ItemsWith(HWND hwnd, const LvState &state, UINT bits)
{
    // The result is a copy in rising order. Callers change states while they walk it, which under
    // owner data erases entries from the map, and they check each index again since the parent may
    // delete items meanwhile.
    std::vector<int> found;
    if (OwnerData(hwnd)) {
        for (const auto &[index, value] : state.ownerStates)
            if (value & bits)
                found.push_back(index);
    } else {
        for (size_t j = 0; j < state.items.size(); ++j)
            if (state.items[j].state & bits)
                found.push_back(static_cast<int>(j));
    }
    return found;
}

// Gives 0 for rows under owner data and for an index out of range, so it can be called after a
// notification without another check.
LPARAM ParamOf(HWND hwnd, LvState &state, int i)
{
    return !OwnerData(hwnd) && i >= 0 && i < static_cast<int>(state.items.size())
               ? state.items[static_cast<size_t>(i)].lParam
               : 0;
}

// Changes an item's state bits, telling the parent before and after.
bool ChangeState(HWND hwnd, LvState &state, int i, UINT value, UINT mask);

bool ChangeOne(HWND hwnd, LvState &state, int i, UINT value, UINT mask)
{
    const UINT old = StateOf(hwnd, state, i);
    // Only the bits in mask change: with old 3 (focused and selected), value 0 and mask 1, the
    // result is 2, still selected.
    const UINT next = (old & ~mask) | (value & mask);
    // Setting what is already set succeeds without a notification.
    if (next == old)
        return true;
    // A nonzero answer refuses the change. The question is left out under owner data.
    if (!OwnerData(hwnd) && NotifyList(hwnd, LVN_ITEMCHANGING, i, 0, next, old, LVIF_STATE, ParamOf(hwnd, state, i)))
        return false;
    // The parent may have deleted items while it handled the notification.
    if (i >= Count(hwnd, state))
        return false;
    // One item has the focus; a single-selection list has one selected item.
    if ((next & LVIS_FOCUSED) && !(old & LVIS_FOCUSED))
        for (int j : ItemsWith(hwnd, state, LVIS_FOCUSED))
            if (j != i && j < Count(hwnd, state))
                ChangeOne(hwnd, state, j, 0, LVIS_FOCUSED);
    // The items that lose the bit go through ChangeOne as well, so the parent hears of each. Those
    // calls only clear, and so start no further round.
    if ((next & LVIS_SELECTED) && !(old & LVIS_SELECTED) && (ControlStyle(hwnd) & LVS_SINGLESEL))
        for (int j : ItemsWith(hwnd, state, LVIS_SELECTED))
            if (j != i && j < Count(hwnd, state))
                ChangeOne(hwnd, state, j, 0, LVIS_SELECTED);
    if (i >= Count(hwnd, state))
        return false;
    // Read again, because the notifications above may have changed other bits of this item; old is
    // kept only to be reported.
    const UINT current = StateOf(hwnd, state, i);
    SetStateOf(hwnd, state, i, (current & ~mask) | (value & mask));
    if (auto *model = Model(state))
        model->ChangedRow(i);
    Refresh(state);
    NotifyList(hwnd, LVN_ITEMCHANGED, i, 0, StateOf(hwnd, state, i), old, LVIF_STATE, ParamOf(hwnd, state, i));
    return true;
}

bool ChangeState(HWND hwnd, LvState &state, int i, UINT value, UINT mask)
{
    // Clearing visits just the rows that have one of the bits, while setting has to visit each
    // row. The parent gets one notification with item -1 that stands for all of them.
    if (i == -1 && OwnerData(hwnd)) {
        // Every item of a list the parent owns: one change, told once.
        if ((value & mask) == 0) {
            for (int j : ItemsWith(hwnd, state, mask))
                SetStateOf(hwnd, state, j, StateOf(hwnd, state, j) & ~mask);
        } else {
            for (int j = 0; j < Count(hwnd, state); ++j)
                SetStateOf(hwnd, state, j, (StateOf(hwnd, state, j) & ~mask) | (value & mask));
        }
        if (auto *model = Model(state))
            model->Reset();
        NotifyList(hwnd, LVN_ITEMCHANGED, -1, 0, value & mask, 0, LVIF_STATE, 0);
        return true;
    }
    if (i == -1) {
        // ChangeOne stands before ok in the expression, so it runs for the remaining items even
        // after one has refused.
        bool ok = true;
        for (int j = 0; j < Count(hwnd, state); ++j)
            ok = ChangeOne(hwnd, state, j, value, mask) && ok;
        return ok;
    }
    if (i < 0 || i >= Count(hwnd, state))
        return false;
    return ChangeOne(hwnd, state, i, value, mask);
}

// Negative, 0 or positive as a sorts before, with or after b, ignoring case: CompareStringW
// returns 1, 2 or 3, and CSTR_EQUAL is 2.
int CompareText(const std::wstring &a, const std::wstring &b)
{
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()), b.c_str(),
                          static_cast<int>(b.size()))
           - CSTR_EQUAL;
}

// Returns where the item ended up, which under a sort style need not be in.iItem, or -1 for a
// subitem and for a list whose items the parent owns.
int InsertItem(HWND hwnd, LvState &state, const LVITEMW &in)
{
    if (OwnerData(hwnd) || in.iSubItem != 0)
        return -1;
    LvItem item;
    if (in.mask & LVIF_TEXT) {
        item.textCallback = in.pszText == LPSTR_TEXTCALLBACKW;
        item.text = TextFrom(in.pszText);
    }
    if (in.mask & LVIF_IMAGE)
        item.image = in.iImage;
    if (in.mask & LVIF_PARAM)
        item.lParam = in.lParam;
    if (in.mask & LVIF_INDENT)
        item.indent = in.iIndent;
    if (in.mask & LVIF_STATE)
        item.state = in.state & in.stateMask;
    // State image 1 is the empty box. ToggleCheck passes over items with 0, so without this the
    // new item could not be ticked. An item that brings its own state image keeps it.
    if ((state.exStyle & LVS_EX_CHECKBOXES) && !(item.state & LVIS_STATEIMAGEMASK))
        item.state |= INDEXTOSTATEIMAGEMASK(1);
    // A position beyond the end appends and a negative one goes to the front.
    int at = std::clamp(in.iItem, 0, static_cast<int>(state.items.size()));
    const DWORD style = ControlStyle(hwnd);
    if (style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
        const bool descending = (style & LVS_SORTDESCENDING) != 0;
        at = 0;
        while (at < static_cast<int>(state.items.size())) {
            // Stops at the first item that sorts strictly after the new one, so equal texts stay
            // in the order they came: a second "b" put into a, b, c goes to position 2.
            const int c = CompareText(state.items[static_cast<size_t>(at)].text, item.text);
            if (descending ? c < 0 : c > 0)
                break;
            ++at;
        }
    }
    LvModel *model = Model(state);
    if (model)
        model->BeginInsert(at);
    state.items.insert(state.items.begin() + at, item);
    if (model)
        model->EndInsert();
    // The mark stays with its item: with the mark at 3, an insertion at 1 makes it 4.
    if (state.selectionMark >= at)
        ++state.selectionMark;
    NotifyList(hwnd, LVN_INSERTITEM, at, 0, 0, 0, 0, item.lParam);
    return at;
}

// The parent is told first, while the item is still there, so that it can free what lParam refers
// to. Only then does the row leave the record, between the model's two calls.
bool DeleteItem(HWND hwnd, LvState &state, int i)
{
    if (i < 0 || i >= Count(hwnd, state))
        return false;
    if (OwnerData(hwnd)) {
        // The parent owns the items; the control forgets one row.
        NotifyList(hwnd, LVN_DELETEITEM, i, 0, 0, 0, 0, 0);
        if (auto *model = Model(state))
            model->BeginRemove(i, i);
        // States are kept by row number, so those above the removed row move down: states at 2, 5
        // and 7 become 2 and 6 when row 5 goes.
        std::map<int, UINT> shifted;
        for (const auto &[index, bits] : state.ownerStates)
            if (index != i)
                shifted.emplace(index > i ? index - 1 : index, bits);
        state.ownerStates = std::move(shifted);
        --state.ownerCount;
        if (auto *model = Model(state))
            model->EndRemove();
        return true;
    }
    NotifyList(hwnd, LVN_DELETEITEM, i, 0, 0, 0, 0, state.items[static_cast<size_t>(i)].lParam);
    // The parent's handler may itself have deleted items.
    if (i >= static_cast<int>(state.items.size()))
        return false;
    // The edit ends before its item goes, since the editor's callback finds the item by its index.
    if (state.editing == i)
        state.editor.End(false);
    if (auto *model = Model(state))
        model->BeginRemove(i, i);
    state.items.erase(state.items.begin() + i);
    if (auto *model = Model(state))
        model->EndRemove();
    // If the marked item goes, so does the mark; if an earlier one goes, the mark moves down with
    // its item.
    if (state.selectionMark == i)
        state.selectionMark = -1;
    else if (state.selectionMark > i)
        --state.selectionMark;
    return true;
}

// Tells the parent while all the items are still there, then empties the record and resets the
// model. The edit is cancelled first, as it refers to an item.
void DeleteAll(HWND hwnd, LvState &state)
{
    state.editor.End(false);
    // A nonzero answer to the first notification spares the one per item.
    const bool quiet = NotifyList(hwnd, LVN_DELETEALLITEMS, -1, 0, 0, 0, 0, 0) != 0;
    // Under owner data the control has no items to report one by one. The size is read on each
    // turn, as the parent's handler may delete some.
    if (!quiet && !OwnerData(hwnd))
        for (int i = 0; i < static_cast<int>(state.items.size()); ++i)
            NotifyList(hwnd, LVN_DELETEITEM, i, 0, 0, 0, 0, state.items[static_cast<size_t>(i)].lParam);
    state.items.clear();
    state.ownerStates.clear();
    state.ownerCount = 0;
    state.selectionMark = -1;
    if (auto *model = Model(state))
        model->Reset();
}

// Changes the fields named in the mask. State goes first through ChangeState, with its own
// notifications, and if the parent refuses it the other fields stay as they are.
bool SetItem(HWND hwnd, LvState &state, const LVITEMW &in)
{
    const int i = in.iItem;
    if (i < 0 || i >= Count(hwnd, state))
        return false;
    if (in.mask & LVIF_STATE)
        if (!ChangeState(hwnd, state, i, in.state, in.stateMask))
            return false;
    // The other fields belong to the parent; there is nothing to store, and the call still
    // succeeds.
    if (OwnerData(hwnd))
        return true;
    const UINT changed = in.mask & (LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT);
    if (!changed)
        return true;
    LvItem &item = state.items[static_cast<size_t>(i)];
    // Only a change to the item itself is announced; a subitem's text changes without
    // LVN_ITEMCHANGING or LVN_ITEMCHANGED.
    if (in.iSubItem == 0 && NotifyList(hwnd, LVN_ITEMCHANGING, i, 0, item.state, item.state, changed, item.lParam))
        return false;
    if (i >= static_cast<int>(state.items.size()))
        return false;
    // Looked up again instead of using item: if the parent inserted or deleted items in its
    // handler, the old reference may point at another item or at freed storage.
    LvItem &target = state.items[static_cast<size_t>(i)];
    if (in.mask & LVIF_TEXT) {
        if (in.iSubItem == 0) {
            target.textCallback = in.pszText == LPSTR_TEXTCALLBACKW;
            target.text = TextFrom(in.pszText);
        } else {
            target.subCallbacks[in.iSubItem] = in.pszText == LPSTR_TEXTCALLBACKW;
            target.subitems[in.iSubItem] = TextFrom(in.pszText);
        }
    }
    if (in.iSubItem == 0) {
        if (in.mask & LVIF_IMAGE)
            target.image = in.iImage;
        if (in.mask & LVIF_PARAM)
            target.lParam = in.lParam;
        if (in.mask & LVIF_INDENT)
            target.indent = in.iIndent;
    }
    if (auto *model = Model(state))
        model->ChangedRow(i);
    if (in.iSubItem == 0)
        NotifyList(hwnd, LVN_ITEMCHANGED, i, 0, target.state, target.state, changed, target.lParam);
    return true;
}

// Fills only the fields that out.mask names and leaves the rest as the caller set them.
bool GetItem(HWND hwnd, LvState &state, LVITEMW &out)
{
    const int i = out.iItem;
    if (i < 0 || i >= Count(hwnd, state))
        return false;
    if (out.mask & LVIF_TEXT)
        CopyText(ItemText(hwnd, state, i, out.iSubItem), out.pszText, out.cchTextMax);
    if (out.mask & LVIF_STATE)
        out.state = StateOf(hwnd, state, i) & out.stateMask;
    if (OwnerData(hwnd)) {
        // One question covers all the fields wanted, so the parent gets a single notification
        // here, besides the one ItemText sends for the text.
        if (out.mask & (LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT)) {
            wchar_t buffer[4];
            LVITEMW asked {};
            AskDisplay(hwnd, state, i, out.iSubItem, out.mask & (LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT), asked, buffer,
                       4);
            if (out.mask & LVIF_IMAGE)
                out.iImage = asked.iImage;
            if (out.mask & LVIF_PARAM)
                out.lParam = asked.lParam;
            if (out.mask & LVIF_INDENT)
                out.iIndent = asked.iIndent;
        }
        return true;
    }
    const LvItem &item = state.items[static_cast<size_t>(i)];
    if (out.mask & LVIF_IMAGE)
        out.iImage = item.image;
    if (out.mask & LVIF_PARAM)
        out.lParam = item.lParam;
    if (out.mask & LVIF_INDENT)
        out.iIndent = item.indent;
    return true;
}

// --- Geometry ------------------------------------------------------------------

bool CellRect(HWND hwnd, LvState &state, int i, int column, int code, RECT &out)
{
    // A column of -1 means the item as a whole, and code is one of the LVIR_ values. The result is
    // in client coordinates. It fails without a widget, for an index out of range and when the
    // view has no rectangle for the cell.
    if (!state.widget || i < 0 || i >= Count(hwnd, state))
        return false;
    LvWidget *widget = state.widget;
    QAbstractItemView *view = widget->Current();
    const bool report = ViewType(hwnd) == LVS_REPORT;
    QRect rect = view->visualRect(widget->Model()->index(i, column < 0 ? 0 : column));
    if (!rect.isValid())
        return false;
    // In the report an item's bounds reach from its first cell to its last. A column above 0 takes
    // neither branch and gives the bare cell.
    if (report && column < 0 && code == LVIR_BOUNDS) {
        const QRect last = view->visualRect(widget->Model()->index(i, widget->Model()->columnCount(QModelIndex()) - 1));
        rect = rect.united(last);
    } else if (column <= 0) {
        const Parts parts = widget->Layout(i, rect);
        // Without an icon the answer is a rectangle of width 0 where the label starts.
        if (code == LVIR_ICON)
            rect = parts.icon.isEmpty() ? QRect(parts.label.topLeft(), QSize(0, rect.height())) : parts.icon;
        else if (code == LVIR_LABEL)
            rect = parts.label;
        else if (code == LVIR_SELECTBOUNDS)
            rect = parts.icon.isEmpty() ? parts.label : parts.icon.united(parts.label);
    }
    // The view reckons in viewport coordinates, the program in client coordinates of the window.
    const POINT tl = WidgetToClient(hwnd, widget, view->viewport(), rect.topLeft());
    out = { tl.x, tl.y, tl.x + rect.width(), tl.y + rect.height() };
    return true;
}

// Returns the row or -1, with the part that was hit in flags. sub receives the subitem's number
// and not the column's position, and may be null. Outside the client area the flags name the sides
// and can be combined, as above and to the left for a corner.
int HitTest(HWND hwnd, LvState &state, POINT pt, UINT &flags, int *sub)
{
    flags = 0;
    if (sub)
        *sub = -1;
    RECT client;
    GetClientRect(hwnd, &client);
    if (pt.x < client.left)
        flags |= LVHT_TOLEFT;
    if (pt.x >= client.right)
        flags |= LVHT_TORIGHT;
    if (pt.y < client.top)
        flags |= LVHT_ABOVE;
    if (pt.y >= client.bottom)
        flags |= LVHT_BELOW;
    if (flags)
        return -1;
    if (!state.widget) {
        flags = LVHT_NOWHERE;
        return -1;
    }
    LvWidget *widget = state.widget;
    QAbstractItemView *view = widget->Current();
    const QPoint p = ClientToWidget(hwnd, widget, view->viewport(), pt);
    const QModelIndex index = view->indexAt(p);
    if (!index.isValid() || index.row() >= Count(hwnd, state)) {
        flags = LVHT_NOWHERE;
        return -1;
    }
    if (sub)
        *sub = widget->Model()->SubItemOf(index.column());
    // The parts are worked out from the first cell, whichever column was hit. The state image is
    // then tested by its horizontal place alone, so a click above or below a check box in the same
    // row still counts as on it.
    const Parts parts = widget->Layout(index.row(), view->visualRect(widget->Model()->index(index.row(), 0)));
    if (index.column() > 0)
        flags = LVHT_ONITEMLABEL;
    else if (!parts.state.isEmpty() && parts.state.contains(QPoint(p.x(), parts.state.center().y())))
        flags = LVHT_ONITEMSTATEICON;
    else if (!parts.icon.isEmpty() && parts.icon.contains(p))
        flags = LVHT_ONITEMICON;
    else
        flags = LVHT_ONITEMLABEL;
    return index.row();
}

void EnsureVisible(LvState &state, int i)
{
    if (state.widget && i >= 0)
        state.widget->Current()->scrollTo(state.widget->Model()->index(i, 0));
}

// --- Label editing -------------------------------------------------------------

HWND BeginEdit(HWND hwnd, LvState &state, int i)
{
    if (i < 0 || i >= Count(hwnd, state))
        return nullptr;
    // The record has room for one edit, so a running one is accepted before the next begins.
    if (state.editor.Active())
        state.editor.End(true);
    std::wstring text = ItemText(hwnd, state, i, 0);
    NMLVDISPINFOW info {};
    info.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    info.item.iItem = i;
    info.item.pszText = text.data();
    info.item.lParam = ParamOf(hwnd, state, i);
    // The parent can refuse with a nonzero answer, and may also have deleted the item while it was
    // asked.
    if (SendNotify(hwnd, LVN_BEGINLABELEDITW, &info.hdr) || i >= Count(hwnd, state))
        return nullptr;
    RECT r {};
    QRect where;
    if (CellRect(hwnd, state, i, 0, LVIR_LABEL, r) && state.widget) {
        // At least 80 pixels wide, so that a short label leaves room to type.
        const QPoint tl = ClientToWidget(hwnd, state.widget, state.widget->Current()->viewport(), { r.left, r.top });
        where = QRect(tl, QSize(std::max<int>(r.right - r.left, 80), r.bottom - r.top));
    }
    // Set before the editor starts, since the callback below does nothing while this is -1.
    state.editing = i;
    state.editor.Begin(hwnd, state.widget ? state.widget->Current()->viewport() : nullptr, where, text,
                       [hwnd](bool accepted, const std::wstring &edited) {
                           // The callback holds only the window handle and looks the record up
                           // again, as the window may have lost it by the time the edit ends.
                           LvState *s = State(hwnd);
                           if (!s || s->editing < 0 || s->editing >= Count(hwnd, *s))
                               return;
                           const int item = s->editing;
                           // Cleared before the parent is told, so that another run of this
                           // callback during the notification returns at the test above.
                           s->editing = -1;
                           NMLVDISPINFOW end {};
                           std::wstring copy = edited;
                           end.item.mask = LVIF_TEXT | LVIF_PARAM;
                           end.item.iItem = item;
                           // A null text tells the parent that the edit was cancelled.
                           end.item.pszText = accepted ? copy.data() : nullptr;
                           end.item.cchTextMax = static_cast<int>(copy.size() + 1);
                           end.item.lParam = ParamOf(hwnd, *s, item);
                           // The new text is stored only if the parent answers nonzero. Under
                           // owner data the parent has to store it itself.
                           if (SendNotify(hwnd, LVN_ENDLABELEDITW, &end.hdr) && accepted && !OwnerData(hwnd)
                               && item < static_cast<int>(s->items.size())) {
                               LVITEMW set {};
                               set.mask = LVIF_TEXT;
                               set.iItem = item;
                               set.pszText = copy.data();
                               SetItem(hwnd, *s, set);
                           }
                           Refresh(*s);
                       });
    return state.editor.EditWindow();
}

// --- Input ---------------------------------------------------------------------

void SelectOnly(HWND hwnd, LvState &state, int i)
{
    // The others are cleared before i is selected, each change with its own notifications. An
    // index of -1 only clears.
    for (int j : ItemsWith(hwnd, state, LVIS_SELECTED))
        if (j != i && j < Count(hwnd, state))
            ChangeOne(hwnd, state, j, 0, LVIS_SELECTED);
    if (i >= 0 && i < Count(hwnd, state))
        ChangeOne(hwnd, state, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Applies the rules of selection: a plain click selects one item, Ctrl toggles it and Shift
// selects from the mark to it. With LVS_SINGLESEL an item is selected alone whatever keys are
// held. KeyDown and OnChar use it too, so keyboard and mouse select alike.
void ClickSelect(HWND hwnd, LvState &state, int i, WPARAM keys)
{
    const bool single = (ControlStyle(hwnd) & LVS_SINGLESEL) != 0;
    if (i < 0) {
        // A click beside the items clears the selection, but not while Ctrl or Shift is held.
        if (!(keys & (MK_CONTROL | MK_SHIFT)))
            SelectOnly(hwnd, state, -1);
        return;
    }
    if (!single && (keys & MK_CONTROL)) {
        const bool on = (StateOf(hwnd, state, i) & LVIS_SELECTED) != 0;
        ChangeOne(hwnd, state, i, (on ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        state.selectionMark = i;
    } else if (!single && (keys & MK_SHIFT) && state.selectionMark >= 0) {
        // The mark does not move during Shift selection: with the mark at 2, item 5 selects 2 to 5
        // and then item 0 selects 0 to 2. The upper end is cut to the last item, since the mark
        // may date from a longer list.
        const int a = std::min(state.selectionMark, i),
                  b = std::min(std::max(state.selectionMark, i), Count(hwnd, state) - 1);
        for (int j : ItemsWith(hwnd, state, LVIS_SELECTED))
            if ((j < a || j > b) && j < Count(hwnd, state))
                ChangeOne(hwnd, state, j, 0, LVIS_SELECTED);
        for (int j = a; j <= b; ++j)
            ChangeOne(hwnd, state, j, LVIS_SELECTED, LVIS_SELECTED);
        ChangeOne(hwnd, state, i, LVIS_FOCUSED, LVIS_FOCUSED);
    } else {
        SelectOnly(hwnd, state, i);
        state.selectionMark = i;
    }
    EnsureVisible(state, i);
}

// Moves to the next state image and from the last back to 1, not to 0, which means none. With the
// built-in list of three images 1 becomes 2, and 3 would be past the end, so 2 becomes 1.
void ToggleCheck(HWND hwnd, LvState &state, int i)
{
    const UINT index = (StateOf(hwnd, state, i) & LVIS_STATEIMAGEMASK) >> 12;
    const int count = state.lists[LVSIL_STATE] ? ImageListCount(state.lists[LVSIL_STATE]) : 0;
    if (index == 0 || count < 2)
        return;
    UINT next = index + 1;
    // Check boxes use images 1 and 2 only, even if the program's own state list has more.
    if (next >= static_cast<UINT>(count) || ((state.exStyle & LVS_EX_CHECKBOXES) && next > 2))
        next = 1;
    ChangeOne(hwnd, state, i, INDEXTOSTATEIMAGEMASK(next), LVIS_STATEIMAGEMASK);
}

LRESULT NotifyActivate(HWND hwnd, UINT code, int item, int sub, POINT pt, WPARAM keys)
{
    NMITEMACTIVATE nm {};
    nm.iItem = item;
    nm.iSubItem = sub;
    nm.ptAction = pt;
    nm.uKeyFlags = static_cast<UINT>(keys);
    return SendNotify(hwnd, code, &nm.hdr);
}

// ChangeOne leaves the focus on one item at most, so the first found is the one; -1 when none has
// it.
int FocusedItem(HWND hwnd, LvState &state)
{
    const std::vector<int> focused = ItemsWith(hwnd, state, LVIS_FOCUSED);
    return focused.empty() ? -1 : focused.front();
}

void KeyDown(HWND hwnd, LvState &state, WPARAM vk)
{
    NMLVKEYDOWN key {};
    key.wVKey = static_cast<WORD>(vk);
    // Sent before count and focus are read, since the parent may change the list in its handler.
    SendNotify(hwnd, LVN_KEYDOWN, &key.hdr);
    const int count = Count(hwnd, state);
    const int focus = FocusedItem(hwnd, state);
    int target = -1;
    int page = 10;
    if (state.widget) {
        // At least 1, as the height is divided by it below. Without a widget a page stays at 10
        // items.
        const int row = std::max(1, state.widget->Current()->sizeHintForRow(0));
        page = std::max(1, state.widget->Current()->viewport()->height() / row);
    }
    // In LVS_LIST the items run down one column and on into the next, so left and right move by as
    // many as fit in a column.
    const bool columnsFlow = ViewType(hwnd) == LVS_LIST;
    // Space, F2, Return and A act and return at once. The movement keys only choose a target,
    // which the code after the switch selects.
    switch (vk) {
    case VK_UP:
        target = columnsFlow || ViewType(hwnd) == LVS_REPORT ? focus - 1 : focus - 1;
        break;
    case VK_DOWN:
        target = focus + 1;
        break;
    case VK_LEFT:
        if (ViewType(hwnd) != LVS_REPORT)
            target = focus - (columnsFlow ? page : 1);
        break;
    case VK_RIGHT:
        if (ViewType(hwnd) != LVS_REPORT)
            target = focus + (columnsFlow ? page : 1);
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = count - 1;
        break;
    case VK_PRIOR:
        target = std::max(0, focus - page);
        break;
    case VK_NEXT:
        target = std::min(count - 1, focus + page);
        break;
    case VK_SPACE:
        if (focus >= 0 && (state.exStyle & LVS_EX_CHECKBOXES))
            ToggleCheck(hwnd, state, focus);
        return;
    case VK_F2:
        if (focus >= 0 && (ControlStyle(hwnd) & LVS_EDITLABELS))
            BeginEdit(hwnd, state, focus);
        return;
    case VK_RETURN:
        SendSimpleNotify(hwnd, NM_RETURN);
        if (focus >= 0)
            NotifyActivate(hwnd, LVN_ITEMACTIVATE, focus, 0, {}, 0);
        return;
    case 'A':
        if ((GetKeyState(VK_CONTROL) & 0x8000) && !(ControlStyle(hwnd) & LVS_SINGLESEL))
            ChangeState(hwnd, state, -1, LVIS_SELECTED, LVIS_SELECTED);
        return;
    default:
        return;
    }
    if (count == 0)
        return;
    target = std::clamp(target, 0, count - 1);
    if (focus < 0 && (vk == VK_UP || vk == VK_DOWN))
        target = 0;
    const WPARAM keys = (GetKeyState(VK_SHIFT) & 0x8000)     ? MK_SHIFT
                        : (GetKeyState(VK_CONTROL) & 0x8000) ? MK_CONTROL
                                                             : 0;
    // With Ctrl only the focus moves and the selection stays as it is; the other cases select as a
    // click would.
    if (keys == MK_CONTROL)
        ChangeOne(hwnd, state, target, LVIS_FOCUSED, LVIS_FOCUSED);
    else
        ClickSelect(hwnd, state, target, keys);
    EnsureVisible(state, target);
}

// Copies one column from the record into the header window, either as a new header item or over
// the existing one. The column must already be in state.columns.
void SyncHeaderItem(HWND hwnd, LvState &state, int column, bool insert)
{
    if (!state.header)
        return;
    const LvColumn &c = state.columns[static_cast<size_t>(column)];
    HDITEMW item {};
    item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT | HDI_LPARAM;
    // pszText is not const, so the header is given the buffer of a copy and not the record's own
    // text.
    std::wstring text = c.text;
    item.pszText = text.data();
    item.cxy = c.cx;
    item.fmt = (c.fmt & LVCFMT_JUSTIFYMASK) | HDF_STRING;
    item.lParam = c.subItem;
    SendMessageW(state.header, insert ? HDM_INSERTITEMW : HDM_SETITEMW, static_cast<WPARAM>(column),
                 reinterpret_cast<LPARAM>(&item));
    (void)hwnd;
}

void ColumnsChanged(LvState &state)
{
    if (state.widget)
        state.widget->ResetColumns();
}

using Control = ControlWindow<LvState>;
using Msg = Control::Msg;

// Makes the header window and, for LVS_OWNERDRAWFIXED, learns the row height, which the delegate's
// sizeHint then uses.
LRESULT OnCreate(const Msg &m)
{
    LvState &state = m.state;
    // The header the program reaches with LVM_GETHEADER: it follows the
    // columns; the report view shows its own.
    state.header = CreateWindowExW(0, WC_HEADERW, nullptr, WS_CHILD | HDS_BUTTONS, 0, 0, 0, 0, m.hwnd, nullptr,
                                    nullptr, nullptr);
    if (m.Style() & LVS_OWNERDRAWFIXED) {
        // The parent says how tall its rows are.
        MEASUREITEMSTRUCT measure {};
        measure.CtlType = ODT_LISTVIEW;
        measure.CtlID = static_cast<UINT>(GetDlgCtrlID(m.hwnd));
        // A proposal that the parent may overwrite; if it does not answer, this height stays.
        measure.itemHeight = static_cast<UINT>(state.widget ? state.widget->fontMetrics().height() + 3 : 17);
        if (HWND parent = GetParent(m.hwnd))
            SendMessageW(parent, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
        // At least 1, because sizeHint takes 0 to mean that no height was measured.
        state.ownerDrawHeight = static_cast<int>(std::clamp<UINT>(measure.itemHeight, 1, 1024));
    }
    return 0;
}

// Runs while the window still exists, so the parent receives LVN_DELETEITEM for its items and can
// free its data. The edit is dropped first, without being accepted.
LRESULT OnDestroy(const Msg &m)
{
    m.state.editor.End(false);
    DeleteAll(m.hwnd, m.state);
    return 0;
}

LRESULT OnNcDestroy(const Msg &m)
{
    LvState &state = m.state;
    // The views may outlive the record a little; they show nothing of it from now on.
    if (state.widget)
        state.widget->Detach();
    // The built-in check box list belongs to the control under any style. The loop below passes
    // over it, so it is destroyed once.
    if (state.ownStateList)
        ImageList_Destroy(state.lists[LVSIL_STATE]);
    // Without LVS_SHAREIMAGELISTS the control owns its lists.
    if (!(m.Style() & LVS_SHAREIMAGELISTS))
        for (int i = 0; i < 3; ++i)
            if (!(i == LVSIL_STATE && state.ownStateList))
                ImageList_Destroy(state.lists[i]);
    for (HIMAGELIST &list : state.lists)
        list = nullptr;
    return 0;
}

// Selection and focus rectangle are painted according to the focus, so gaining or losing it needs
// a repaint.
LRESULT OnFocus(const Msg &m)
{
    Refresh(m.state);
    SendSimpleNotify(m.hwnd, m.message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
    return 0;
}

LRESULT OnStyleChanged(const Msg &m)
{
    if (m.state.widget)
        m.state.widget->SyncMode();
    return 0;
}

// Remembers the press for OnMouseMove and OnButtonUp, which decide between drag and click, and
// selects at once. The right button comes here too.
LRESULT OnButtonDown(const Msg &m)
{
    LvState &state = m.state;
    SetFocus(m.hwnd);
    // A click elsewhere accepts a running edit, before the item under the pointer is looked up.
    if (state.editor.Active())
        state.editor.End(true);
    const POINT pt { GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam) };
    UINT flags = 0;
    const int item = HitTest(m.hwnd, state, pt, flags, nullptr);
    state.downItem = item;
    state.downFlags = flags;
    state.downPoint = pt;
    state.buttonDown = true;
    // A click on a check box ticks or clears it and leaves the selection alone.
    if (item >= 0 && (flags & LVHT_ONITEMSTATEICON) && m.message == WM_LBUTTONDOWN
        && (state.exStyle & LVS_EX_CHECKBOXES)) {
        ToggleCheck(m.hwnd, state, item);
        return 0;
    }
    // A right click on a selected item keeps the selection, so that a context menu can apply to
    // all the selected items.
    if (m.message == WM_RBUTTONDOWN && item >= 0 && (StateOf(m.hwnd, state, item) & LVIS_SELECTED))
        return 0;
    // Worked out before ClickSelect, which makes the clicked item selected and focused; only an
    // item that was both already may go on to a label edit.
    state.editCandidate = m.message == WM_LBUTTONDOWN && item >= 0 && (flags & LVHT_ONITEMLABEL)
                                  && (m.Style() & LVS_EDITLABELS) && !(m.wParam & (MK_CONTROL | MK_SHIFT))
                                  && (StateOf(m.hwnd, state, item) & (LVIS_SELECTED | LVIS_FOCUSED))
                                         == (LVIS_SELECTED | LVIS_FOCUSED)
                              ? item
                              : -1;
    const bool onRow = item >= 0
                       && (ViewType(m.hwnd) != LVS_REPORT || (state.exStyle & LVS_EX_FULLROWSELECT)
                           || (flags & (LVHT_ONITEMICON | LVHT_ONITEMSTATEICON)) || (flags & LVHT_ONITEMLABEL));
    ClickSelect(m.hwnd, state, onRow ? item : -1, m.wParam);
    return 0;
}

// Turns a press into a drag notification once the pointer has moved far enough with a button held.
LRESULT OnMouseMove(const Msg &m)
{
    LvState &state = m.state;
    const int item = state.downItem;
    if (!state.buttonDown || item < 0 || item >= Count(m.hwnd, state) || !(m.wParam & (MK_LBUTTON | MK_RBUTTON)))
        return 0;
    const POINT pt { GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam) };
    // One direction reaching the system's drag distance is enough; below it in both, the press may
    // still be a click.
    if (std::abs(pt.x - state.downPoint.x) < GetSystemMetrics(SM_CXDRAG)
        && std::abs(pt.y - state.downPoint.y) < GetSystemMetrics(SM_CYDRAG))
        return 0;
    // With these cleared the release that follows sends no click and starts no label edit.
    state.buttonDown = false;
    state.downItem = -1;
    state.editCandidate = -1;
    NotifyList(m.hwnd, (m.wParam & MK_LBUTTON) ? LVN_BEGINDRAG : LVN_BEGINRDRAG, item, 0, 0, 0, 0,
               ParamOf(m.hwnd, state, item), state.downPoint);
    return 0;
}

LRESULT OnButtonUp(const Msg &m)
{
    LvState &state = m.state;
    // Either the press did not come here or it has become a drag.
    if (!state.buttonDown)
        return 0;
    state.buttonDown = false;
    const POINT pt { GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam) };
    UINT flags = 0;
    int sub = 0;
    // Looked up where the button went down, so a small movement before the release still counts
    // for the item that was pressed. The notification itself carries the point of release.
    const int item = HitTest(m.hwnd, state, state.downPoint, flags, &sub);
    if (m.message == WM_RBUTTONUP) {
        // An answer of 0 leaves the click to the control, which then asks for a context menu, with
        // the position in screen coordinates.
        if (!NotifyActivate(m.hwnd, NM_RCLICK, item, sub, pt, m.wParam)) {
            POINT screen = pt;
            ClientToScreen(m.hwnd, &screen);
            SendMessageW(m.hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m.hwnd), MAKELPARAM(screen.x, screen.y));
        }
        return 0;
    }
    NotifyActivate(m.hwnd, NM_CLICK, item, sub, pt, m.wParam);
    // The edit waits for the double-click time, so that a second click can still cancel it in
    // OnDoubleClick.
    if (item >= 0 && item == state.editCandidate)
        SetTimer(m.hwnd, kEditTimer, GetDoubleClickTime(), nullptr);
    return 0;
}

LRESULT OnTimer(const Msg &m)
{
    LvState &state = m.state;
    if (m.wParam != kEditTimer)
        return m.Default();
    // A timer repeats until it is killed, and the edit is to start once.
    KillTimer(m.hwnd, kEditTimer);
    // While the timer ran the item may have been deleted or may have lost the focus.
    if (state.editCandidate >= 0 && state.editCandidate < Count(m.hwnd, state)
        && (StateOf(m.hwnd, state, state.editCandidate) & LVIS_FOCUSED))
        BeginEdit(m.hwnd, state, state.editCandidate);
    state.editCandidate = -1;
    return 0;
}

LRESULT OnChar(const Msg &m)
{
    LvState &state = m.state;
    const int count = Count(m.hwnd, state);
    // Codes below 32 are control characters such as Return and Escape, not text to search for.
    if (m.wParam < 32 || count == 0)
        return 0;
    // Typing finds the next item that starts with what was typed.
    const DWORD now = GetTickCount();
    // After a second's pause a new search begins. The difference of two DWORDs is also right when
    // the tick count has wrapped around to 0.
    if (now - state.searchTime > 1000)
        state.search.clear();
    state.searchTime = now;
    state.search += static_cast<wchar_t>(m.wParam);
    const int focus = std::max(FocusedItem(m.hwnd, state), 0);
    // A first letter looks beyond the focused item, so typing it again after a pause goes on to
    // the next match. Further letters begin at the focused item, which may still fit: once "B" has
    // found "Bar", "Ba" stays there.
    const int start = state.search.size() == 1 ? focus + 1 : focus;
    if (OwnerData(m.hwnd)) {
        // The parent knows its items: it is asked to find one.
        NMLVFINDITEMW find {};
        find.iStart = start % count;
        find.lvfi.flags = LVFI_STRING | LVFI_PARTIAL | LVFI_WRAP;
        find.lvfi.psz = state.search.c_str();
        const int found = static_cast<int>(SendNotify(m.hwnd, LVN_ODFINDITEMW, &find.hdr));
        if (found >= 0 && found < Count(m.hwnd, state))
            ClickSelect(m.hwnd, state, found, 0);
        return 0;
    }
    // Visits each item at most once, going round past the end, and gives up after 100000 of them.
    for (int n = 0; n < count && n < 100000; ++n) {
        const int i = (start + n) % count;
        const std::wstring text = ItemText(m.hwnd, state, i, 0);
        if (text.size() >= state.search.size()
            && CompareText(text.substr(0, state.search.size()), state.search) == 0) {
            ClickSelect(m.hwnd, state, i, 0);
            break;
        }
    }
    return 0;
}

// Cancels the label edit that the first click may have set going. NM_DBLCLK is sent even beside
// the items, LVN_ITEMACTIVATE only on one.
LRESULT OnDoubleClick(const Msg &m)
{
    KillTimer(m.hwnd, kEditTimer);
    m.state.editCandidate = -1;
    const POINT pt { GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam) };
    UINT flags = 0;
    int sub = 0;
    const int item = HitTest(m.hwnd, m.state, pt, flags, &sub);
    NotifyActivate(m.hwnd, NM_DBLCLK, item, sub, pt, m.wParam);
    if (item >= 0)
        NotifyActivate(m.hwnd, LVN_ITEMACTIVATE, item, sub, pt, m.wParam);
    return 0;
}

LRESULT OnRightDoubleClick(const Msg &m)
{
    SendSimpleNotify(m.hwnd, NM_RDBLCLK);
    return 0;
}

LRESULT OnKeyDown(const Msg &m)
{
    KeyDown(m.hwnd, m.state, m.wParam);
    return 0;
}

LRESULT OnSetItemCount(const Msg &m)
{
    LvState &state = m.state;
    if (OwnerData(m.hwnd)) {
        // The views lay out every row: beyond this many they would take too much.
        if (m.wParam > kMaxOwnerItems)
            return FALSE;
        state.ownerCount = static_cast<int>(m.wParam);
        // States beyond the new end are dropped, or they would come back on new rows when the
        // count grows again. The map is ordered by row, so one range covers them.
        state.ownerStates.erase(state.ownerStates.lower_bound(state.ownerCount), state.ownerStates.end());
        if (auto *model = Model(state))
            model->Reset();
    } else {
        // When the control holds the items the count is only a hint, and just reserves room.
        state.items.reserve(std::min<size_t>(m.wParam, 100000));
    }
    return TRUE;
}

LRESULT OnInsertItem(const Msg &m)
{
    return m.lParam ? InsertItem(m.hwnd, m.state, *m.Pointer<const LVITEMW>()) : -1;
}

LRESULT OnDeleteItem(const Msg &m)
{
    return DeleteItem(m.hwnd, m.state, static_cast<int>(m.wParam));
}

LRESULT OnDeleteAllItems(const Msg &m)
{
    DeleteAll(m.hwnd, m.state);
    return TRUE;
}

LRESULT OnSetItem(const Msg &m)
{
    return m.lParam && SetItem(m.hwnd, m.state, *m.Pointer<const LVITEMW>());
}

LRESULT OnGetItem(const Msg &m)
{
    return m.lParam && GetItem(m.hwnd, m.state, *m.Pointer<LVITEMW>());
}

// The item number comes in wParam here, so the structure is copied and its number and mask
// replaced; what the caller had in them does not count.
LRESULT OnSetItemText(const Msg &m)
{
    auto *in = m.Pointer<LVITEMW>();
    if (!in)
        return FALSE;
    LVITEMW set = *in;
    set.mask = LVIF_TEXT;
    set.iItem = static_cast<int>(m.wParam);
    return SetItem(m.hwnd, m.state, set);
}

LRESULT OnGetItemText(const Msg &m)
{
    auto *out = m.Pointer<LVITEMW>();
    if (!out || static_cast<int>(m.wParam) < 0 || static_cast<int>(m.wParam) >= Count(m.hwnd, m.state))
        return 0;
    const std::wstring text = ItemText(m.hwnd, m.state, static_cast<int>(m.wParam), out->iSubItem);
    CopyText(text, out->pszText, out->cchTextMax);
    // The length is counted in the caller's buffer, so it is that of the text which arrived there.
    return out->pszText && out->cchTextMax > 0 ? static_cast<LRESULT>(wcslen(out->pszText)) : 0;
}

// An item of -1 changes all items, by way of ChangeState.
LRESULT OnSetItemState(const Msg &m)
{
    auto *in = m.Pointer<const LVITEMW>();
    return in && ChangeState(m.hwnd, m.state, static_cast<int>(m.wParam), in->state, in->stateMask);
}

LRESULT OnGetItemState(const Msg &m)
{
    const int i = static_cast<int>(m.wParam);
    return i >= 0 && i < Count(m.hwnd, m.state) ? (StateOf(m.hwnd, m.state, i) & static_cast<UINT>(m.lParam)) : 0;
}

LRESULT OnGetSelectedCount(const Msg &m)
{
    return static_cast<LRESULT>(ItemsWith(m.hwnd, m.state, LVIS_SELECTED).size());
}

LRESULT OnGetNextItem(const Msg &m)
{
    LvState &state = m.state;
    const int start = static_cast<int>(m.wParam);
    const UINT flags = LOWORD(m.lParam);
    // An item must have all the bits asked for. With none asked for, want is 0 and the very next
    // item matches.
    const UINT want = (flags & LVNI_FOCUSED ? LVIS_FOCUSED : 0) | (flags & LVNI_SELECTED ? LVIS_SELECTED : 0)
                      | (flags & LVNI_CUT ? LVIS_CUT : 0) | (flags & LVNI_DROPHILITED ? LVIS_DROPHILITED : 0);
    const int count = Count(m.hwnd, state);
    // Above and to the left both mean a lower index and everything else a higher one, whatever the
    // view's layout.
    const bool up = (flags & (LVNI_ABOVE | LVNI_TOLEFT)) != 0;
    if (want && OwnerData(m.hwnd)) {
        // Only items with a kept state can match.
        const std::vector<int> candidates = ItemsWith(m.hwnd, state, want);
        if (up) {
            // ItemsWith finds items with any of the bits, in rising order. Walking backwards
            // therefore meets the nearest lower one first, and the full set of bits is tested
            // here.
            for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
                if (*it < start && *it < count && (StateOf(m.hwnd, state, *it) & want) == want)
                    return *it;
        } else {
            for (int j : candidates)
                if (j > start && j < count && (StateOf(m.hwnd, state, j) & want) == want)
                    return j;
        }
        return -1;
    }
    // Nothing lies past either end (and the next index would not be a number).
    if (up ? start <= 0 : start >= count)
        return -1;
    // A start of -1 begins at item 0, so a program can walk all the selected items by passing each
    // result back as the next start.
    for (int j = up ? start - 1 : std::max(start + 1, 0); j >= 0 && j < count; j += up ? -1 : 1)
        if ((StateOf(m.hwnd, state, j) & want) == want)
            return j;
    return -1;
}

LRESULT OnFindItem(const Msg &m)
{
    LvState &state = m.state;
    const auto *find = m.Pointer<const LVFINDINFOW>();
    if (!find)
        return -1;
    const int count = Count(m.hwnd, state);
    // The search starts after the given item; -1 makes it start at the first.
    const int start = static_cast<int>(m.wParam) + 1;
    const std::wstring wanted = (find->flags & (LVFI_STRING | LVFI_PARTIAL)) ? TextFrom(find->psz) : std::wstring();
    if (OwnerData(m.hwnd)) {
        NMLVFINDITEMW nm {};
        nm.iStart = std::max(start, 0);
        nm.lvfi = *find;
        // The control has no items to search under owner data, so the parent's answer is passed on
        // as it is.
        return SendNotify(m.hwnd, LVN_ODFINDITEMW, &nm.hdr);
    }
    for (int n = 0; n < count; ++n) {
        // n counts the items looked at, so a search that wraps ends after one round: with 5 items
        // and a start of 3 it goes 3, 4, 0, 1, 2.
        const int j = std::max(start, 0) + n;
        if (j >= count && !(find->flags & LVFI_WRAP))
            break;
        const int i = j % count;
        const LvItem &item = state.items[static_cast<size_t>(i)];
        if ((find->flags & LVFI_PARAM) && item.lParam == find->lParam)
            return i;
        if (find->flags & (LVFI_STRING | LVFI_PARTIAL)) {
            const std::wstring text = ItemText(m.hwnd, state, i, 0);
            // For a partial match the item's text is cut to the wanted length, so "ap" finds
            // "Apple".
            const std::wstring head = (find->flags & LVFI_PARTIAL) ? text.substr(0, wanted.size()) : text;
            if (CompareText(head, wanted) == 0)
                return i;
        }
    }
    return -1;
}

LRESULT OnEnsureVisible(const Msg &m)
{
    EnsureVisible(m.state, static_cast<int>(m.wParam));
    return static_cast<int>(m.wParam) >= 0 && static_cast<int>(m.wParam) < Count(m.hwnd, m.state);
}

LRESULT OnGetItemRect(const Msg &m)
{
    auto *rect = m.Pointer<RECT>();
    // On entry rect->left holds the LVIR_ code. It is passed by value, so CellRect can write its
    // result into the same structure.
    return rect && CellRect(m.hwnd, m.state, static_cast<int>(m.wParam), -1, rect->left, *rect);
}

LRESULT OnGetSubItemRect(const Msg &m)
{
    LvState &state = m.state;
    auto *rect = m.Pointer<RECT>();
    if (!rect)
        return FALSE;
    // On entry rect->top holds the subitem's number, and the column showing it is looked up, as
    // position and subitem may differ. If several columns show it, the last one counts.
    int column = -1;
    for (size_t c = 0; c < state.columns.size(); ++c)
        if (state.columns[c].subItem == rect->top)
            column = static_cast<int>(c);
    // Subitem 0 stands for the item itself, so LVIR_BOUNDS gives the whole row and not just the
    // first cell.
    if (rect->top == 0)
        return CellRect(m.hwnd, state, static_cast<int>(m.wParam), -1, rect->left, *rect);
    return column >= 0 && CellRect(m.hwnd, state, static_cast<int>(m.wParam), column, LVIR_BOUNDS, *rect);
}

LRESULT OnHitTest(const Msg &m)
{
    auto *info = m.Pointer<LVHITTESTINFO>();
    if (!info)
        return -1;
    int sub = 0;
    info->iItem = HitTest(m.hwnd, m.state, info->pt, info->flags, &sub);
    // LVM_HITTEST shares this handler and leaves iSubItem untouched.
    if (m.message == LVM_SUBITEMHITTEST)
        info->iSubItem = info->iItem >= 0 ? sub : -1;
    return info->iItem;
}

LRESULT OnSortItems(const Msg &m)
{
    LvState &state = m.state;
    const auto compare = reinterpret_cast<PFNLVCOMPARE>(m.lParam);
    if (!compare || OwnerData(m.hwnd))
        return FALSE;
    const LPARAM sortParam = static_cast<LPARAM>(m.wParam);
    // Sorting by index asks about positions as they were before the sort.
    std::vector<size_t> order(state.items.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Only the numbers are sorted; the items stay where they are until the end, so the program's
    // function can still ask the control about them by their old positions.
    SafeStableSort(order, [&](size_t a, size_t b) {
        // LVM_SORTITEMSEX hands the function two positions, LVM_SORTITEMS the two lParams.
        if (m.message == LVM_SORTITEMSEX)
            return compare(static_cast<LPARAM>(a), static_cast<LPARAM>(b), sortParam) < 0;
        return compare(state.items[a].lParam, state.items[b].lParam, sortParam) < 0;
    });
    std::vector<LvItem> sorted;
    sorted.reserve(order.size());
    // The mark follows its item: with order 2, 0, 1 and the mark on item 0, it becomes 1. A mark
    // of -1 matches no item and stays -1.
    int mark = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        if (static_cast<int>(order[i]) == state.selectionMark)
            mark = static_cast<int>(i);
        sorted.push_back(std::move(state.items[order[i]]));
    }
    state.items = std::move(sorted);
    state.selectionMark = mark;
    if (auto *model = Model(state))
        model->Reset();
    return TRUE;
}

// Changes the extended style and returns the old one. Turning check boxes on for the first time
// also supplies their images and gives the existing items an empty box.
LRESULT OnSetExtendedListViewStyle(const Msg &m)
{
    LvState &state = m.state;
    const DWORD old = state.exStyle;
    // A mask of 0 means all bits. Otherwise those outside it survive: old 0x21 with mask and value
    // 0x4 gives 0x25.
    const DWORD mask = m.wParam ? static_cast<DWORD>(m.wParam) : 0xFFFFFFFFu;
    state.exStyle = (old & ~mask) | (static_cast<DWORD>(m.lParam) & mask);
    if ((state.exStyle & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES)) {
        // State images the program has set are kept; the built-in ones only fill a gap.
        if (!state.lists[LVSIL_STATE]) {
            state.lists[LVSIL_STATE] = MakeCheckBoxImageList();
            state.ownStateList = true;
        }
        // ToggleCheck passes over items without a state image, so these get number 1. The bits are
        // written directly, without notifying the parent.
        for (int j = 0; j < (OwnerData(m.hwnd) ? 0 : Count(m.hwnd, state)); ++j)
            if (!(StateOf(m.hwnd, state, j) & LVIS_STATEIMAGEMASK))
                SetStateOf(m.hwnd, state, j, StateOf(m.hwnd, state, j) | INDEXTOSTATEIMAGEMASK(1));
    }
    // The state images take room in front of the label, so the items have to be laid out anew.
    if (state.widget)
        state.widget->Current()->doItemsLayout();
    Refresh(state);
    return old;
}

LRESULT OnGetImageList(const Msg &m)
{
    return m.wParam <= LVSIL_STATE ? reinterpret_cast<LRESULT>(m.state.lists[m.wParam]) : 0;
}

LRESULT OnSetImageList(const Msg &m)
{
    LvState &state = m.state;
    if (m.wParam > LVSIL_STATE)
        return 0;
    HIMAGELIST old = state.lists[m.wParam];
    // The built-in check box list was made by the control, so it is destroyed here and 0 returned
    // in its place.
    if (m.wParam == LVSIL_STATE && state.ownStateList) {
        ImageList_Destroy(old);
        state.ownStateList = false;
        old = nullptr;
    }
    state.lists[m.wParam] = reinterpret_cast<HIMAGELIST>(m.lParam);
    if (state.widget)
        state.widget->Current()->doItemsLayout();
    Refresh(state);
    // The control lets go of the old list, so it falls to the program to destroy it.
    return reinterpret_cast<LRESULT>(old);
}

// Adds the column to the record, then to the header window, then resets the views, and returns the
// position it got after clamping.
LRESULT OnInsertColumn(const Msg &m)
{
    LvState &state = m.state;
    const auto *in = m.Pointer<const LVCOLUMNW>();
    if (!in)
        return -1;
    LvColumn column;
    const int at = std::clamp<int>(static_cast<int>(m.wParam), 0, static_cast<int>(state.columns.size()));
    if (in->mask & LVCF_TEXT)
        column.text = TextFrom(in->pszText);
    if (in->mask & LVCF_FMT)
        column.fmt = at == 0 ? (in->fmt & ~LVCFMT_JUSTIFYMASK) : in->fmt; // the first column is always left-aligned
    if (in->mask & LVCF_WIDTH)
        column.cx = std::max(in->cx, 0);
    // Unless told otherwise, a column shows the subitem with the number of its position.
    column.subItem = (in->mask & LVCF_SUBITEM) ? in->iSubItem : at;
    if (in->mask & LVCF_IMAGE)
        column.image = in->iImage;
    state.columns.insert(state.columns.begin() + at, column);
    // Comes after the insertion, since SyncHeaderItem reads the column from the record.
    SyncHeaderItem(m.hwnd, state, at, true);
    ColumnsChanged(state);
    return at;
}

// The column LVM_GETCOLUMN and LVM_SETCOLUMN name, null when there is none.
LvColumn *ColumnOf(const Msg &m, const LVCOLUMNW *in)
{
    const int at = static_cast<int>(m.wParam);
    return in && at >= 0 && at < static_cast<int>(m.state.columns.size()) ? &m.state.columns[static_cast<size_t>(at)]
                                                                            : nullptr;
}

LRESULT OnGetColumn(const Msg &m)
{
    auto *in = m.Pointer<LVCOLUMNW>();
    const LvColumn *column = ColumnOf(m, in);
    if (!column)
        return FALSE;
    if (in->mask & LVCF_TEXT)
        CopyText(column->text, in->pszText, in->cchTextMax);
    if (in->mask & LVCF_FMT)
        in->fmt = column->fmt;
    if (in->mask & LVCF_WIDTH)
        in->cx = column->cx;
    if (in->mask & LVCF_SUBITEM)
        in->iSubItem = column->subItem;
    if (in->mask & LVCF_IMAGE)
        in->iImage = column->image;
    if (in->mask & LVCF_ORDER)
        in->iOrder = static_cast<int>(m.wParam);
    return TRUE;
}

// Changes the fields named in the mask and passes the column on to the header window and the
// views. No reset is needed, as the number of columns stays the same.
LRESULT OnSetColumn(const Msg &m)
{
    const auto *in = m.Pointer<const LVCOLUMNW>();
    LvColumn *column = ColumnOf(m, in);
    if (!column)
        return FALSE;
    if (in->mask & LVCF_TEXT)
        column->text = TextFrom(in->pszText);
    if (in->mask & LVCF_FMT)
        column->fmt = in->fmt;
    if (in->mask & LVCF_WIDTH)
        column->cx = std::max(in->cx, 0);
    if (in->mask & LVCF_SUBITEM)
        column->subItem = in->iSubItem;
    if (in->mask & LVCF_IMAGE)
        column->image = in->iImage;
    SyncHeaderItem(m.hwnd, m.state, static_cast<int>(m.wParam), false);
    // The model comes from the widget, so when there is one the widget is there too.
    if (auto *model = Model(m.state)) {
        model->HeaderChanged();
        m.state.widget->SyncColumns();
    }
    return TRUE;
}

LRESULT OnDeleteColumn(const Msg &m)
{
    LvState &state = m.state;
    const int at = static_cast<int>(m.wParam);
    if (at < 0 || at >= static_cast<int>(state.columns.size()))
        return FALSE;
    // The items keep their texts for the subitem the column showed; these are stored by subitem
    // number and appear again if a column for it is added.
    state.columns.erase(state.columns.begin() + at);
    if (state.header)
        SendMessageW(state.header, HDM_DELETEITEM, static_cast<WPARAM>(at), 0);
    ColumnsChanged(state);
    return TRUE;
}

LRESULT OnGetColumnWidth(const Msg &m)
{
    LvState &state = m.state;
    const int at = static_cast<int>(m.wParam);
    // LVS_LIST arranges items in columns of equal width, so the answer is the width of an item, or
    // 100 without a widget.
    if (ViewType(m.hwnd) == LVS_LIST)
        return state.widget ? state.widget->Current()->sizeHintForColumn(0) : 100;
    return at >= 0 && at < static_cast<int>(state.columns.size()) ? state.columns[static_cast<size_t>(at)].cx : 0;
}

LRESULT OnSetColumnWidth(const Msg &m)
{
    LvState &state = m.state;
    const int at = static_cast<int>(m.wParam);
    if (at < 0 || at >= static_cast<int>(state.columns.size()))
        return ViewType(m.hwnd) == LVS_LIST;
    // The low word is read as signed because the automatic widths are negative: 0xFFFF is -1,
    // LVSCW_AUTOSIZE, and 0xFFFE is -2, LVSCW_AUTOSIZE_USEHEADER.
    int width = static_cast<short>(LOWORD(m.lParam));
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
        int best = 0;
        QFontMetrics metrics(state.widget ? state.widget->font() : QFont());
        // A list the parent owns is measured by its first rows only.
        const int measured = OwnerData(m.hwnd) ? std::min(Count(m.hwnd, state), 10000) : Count(m.hwnd, state);
        const LvColumn &column = state.columns[static_cast<size_t>(at)];
        for (int j = 0; j < measured; ++j)
            best = std::max(best, metrics.horizontalAdvance(ToQString(ItemText(m.hwnd, state, j, column.subItem))));
        if (width == LVSCW_AUTOSIZE_USEHEADER)
            best = std::max(best, metrics.horizontalAdvance(ToQString(column.text)) + 8);
        // The first column also holds the images: a longest text of 80 with small icons 16 wide
        // gives 80 + 18 + 12 = 110.
        if (at == 0 && state.lists[LVSIL_SMALL])
            best += ImageListSize(state.lists[LVSIL_SMALL]).width() + 2;
        if (at == 0 && state.lists[LVSIL_STATE])
            best += ImageListSize(state.lists[LVSIL_STATE]).width() + 2;
        width = best + 12;
    }
    state.columns[static_cast<size_t>(at)].cx = std::max(width, 0);
    SyncHeaderItem(m.hwnd, state, at, false);
    if (state.widget)
        state.widget->SyncColumns();
    return TRUE;
}

// Reads or sets the order in which the columns are shown. order[0] is the column shown first, and
// the array must have one entry for each column.
LRESULT OnColumnOrderArray(const Msg &m)
{
    LvState &state = m.state;
    auto *order = m.Pointer<int>();
    if (!order || m.wParam != state.columns.size())
        return FALSE;
    if (m.message == LVM_GETCOLUMNORDERARRAY)
        for (size_t c = 0; c < m.wParam; ++c)
            order[c] = state.widget ? state.widget->Report()->header()->logicalIndex(static_cast<int>(c))
                                    : static_cast<int>(c);
    else if (state.widget)
        for (size_t c = 0; c < m.wParam; ++c) {
            // Places are filled from the left, so a move does not disturb those already settled:
            // for the order 2, 0, 1, column 2 moves to the front and 0 and 1 are then right as
            // well.
            QHeaderView *header = state.widget->Report()->header();
            header->moveSection(header->visualIndex(order[c]), static_cast<int>(c));
        }
    return TRUE;
}

LRESULT OnGetItemPosition(const Msg &m)
{
    RECT bounds {};
    bounds.left = LVIR_BOUNDS;
    auto *point = m.Pointer<POINT>();
    if (!point || !CellRect(m.hwnd, m.state, static_cast<int>(m.wParam), -1, LVIR_BOUNDS, bounds))
        return FALSE;
    *point = { bounds.left, bounds.top };
    return TRUE;
}

LRESULT OnIconSpacing(const Msg &m)
{
    LvState &state = m.state;
    // Read before any change, as the spacing from before is what both messages return.
    const QSize old = state.widget ? state.widget->IconGrid() : QSize();
    if (m.message == LVM_SETICONSPACING && state.widget) {
        const int cx = static_cast<short>(LOWORD(m.lParam)), cy = static_cast<short>(HIWORD(m.lParam));
        // Unless both values are above 0 the grid is dropped, and the size of the items decides
        // again.
        state.widget->SetIconGrid(cx > 0 && cy > 0 ? QSize(cx, cy) : QSize());
    }
    return MAKELONG(std::max(old.width(), 0), std::max(old.height(), 0));
}

LRESULT OnSetSelectionMark(const Msg &m)
{
    const LRESULT old = m.state.selectionMark;
    m.state.selectionMark = static_cast<int>(m.lParam);
    return old;
}

LRESULT OnGetTopIndex(const Msg &m)
{
    if (!m.state.widget)
        return 0;
    const QModelIndex top = m.state.widget->Current()->indexAt(QPoint(2, 2));
    return top.isValid() ? top.row() : 0;
}

// Counts the rows that fit in full: a height of 210 with rows of 20 gives 10. The result is at
// least 1, so a program can divide by it or page with it.
LRESULT OnGetCountPerPage(const Msg &m)
{
    LvState &state = m.state;
    if (!state.widget)
        return Count(m.hwnd, state);
    QAbstractItemView *view = state.widget->Current();
    const int row = std::max(1, view->sizeHintForRow(0));
    return std::max(1, view->viewport()->height() / row);
}

LRESULT OnRedrawItems(const Msg &m)
{
    Refresh(m.state);
    return TRUE;
}

LRESULT OnArrange(const Msg &m)
{
    if (m.state.widget)
        m.state.widget->Current()->doItemsLayout();
    return TRUE;
}

// wParam and lParam are distances in pixels, negative for left and up. QScrollBar keeps the values
// within its range.
LRESULT OnScroll(const Msg &m)
{
    if (m.state.widget) {
        QAbstractItemView *view = m.state.widget->Current();
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + static_cast<int>(m.wParam));
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + static_cast<int>(m.lParam));
    }
    return TRUE;
}

LRESULT OnSetColour(const Msg &m)
{
    LvState &state = m.state;
    // A reference, so the one assignment below serves all three colour messages.
    COLORREF &slot = m.message == LVM_SETBKCOLOR     ? state.bk
                     : m.message == LVM_SETTEXTCOLOR ? state.text
                                                     : state.textBk;
    slot = static_cast<COLORREF>(m.lParam);
    Refresh(state);
    return TRUE;
}

// A colour that was never set is reported as the system's window colour, while the record keeps
// CLR_NONE so that the views go on using the palette.
LRESULT OnGetBkColor(const Msg &m)
{
    return m.state.bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : m.state.bk;
}

LRESULT OnGetTextColor(const Msg &m)
{
    return m.state.text == CLR_NONE ? GetSysColor(COLOR_WINDOWTEXT) : m.state.text;
}

LRESULT OnGetStringWidth(const Msg &m)
{
    const auto *text = reinterpret_cast<LPCWSTR>(m.lParam);
    if (!text)
        return 0;
    QFontMetrics metrics(m.state.widget ? m.state.widget->font() : QFont());
    return metrics.horizontalAdvance(QString::fromWCharArray(text));
}

LRESULT OnEditLabel(const Msg &m)
{
    // An item of -1 ends the running edit and keeps what was typed.
    if (static_cast<int>(m.wParam) == -1) {
        m.state.editor.End(true);
        return 0;
    }
    return reinterpret_cast<LRESULT>(BeginEdit(m.hwnd, m.state, static_cast<int>(m.wParam)));
}

LRESULT OnCreateDragImage(const Msg &m)
{
    LvState &state = m.state;
    const int i = static_cast<int>(m.wParam);
    if (i < 0 || i >= Count(m.hwnd, state))
        return 0;
    const bool icons = ViewType(m.hwnd) == LVS_ICON;
    const HIMAGELIST images = state.lists[icons ? LVSIL_NORMAL : LVSIL_SMALL];
    const QImage icon = images ? ImageListImage(images, ItemImage(m.hwnd, state, i)) : QImage();
    RECT bounds {};
    bounds.left = LVIR_BOUNDS;
    // lParam may be null; otherwise the program learns where the item lies, so that it can place
    // the picture over it.
    if (m.lParam && CellRect(m.hwnd, state, i, -1, LVIR_SELECTBOUNDS, bounds))
        *m.Pointer<POINT>() = { bounds.left, bounds.top };
    const QFont font = state.widget ? state.widget->font() : QFont();
    // If the item was not measured above, bounds has no height and 18 is used; MakeItemDragImage
    // makes it larger if icon or font need more.
    const int height = bounds.bottom > bounds.top ? bounds.bottom - bounds.top : 18;
    // The control keeps no handle to the new list, so the program has to destroy it.
    return reinterpret_cast<LRESULT>(MakeItemDragImage(icon, ToQString(ItemText(m.hwnd, state, i, 0)), font, height));
}

LRESULT OnGetEditControl(const Msg &m)
{
    return reinterpret_cast<LRESULT>(m.state.editor.EditWindow());
}

LRESULT OnGetViewRect(const Msg &m)
{
    auto *rect = m.Pointer<RECT>();
    if (!rect)
        return FALSE;
    GetClientRect(m.hwnd, rect);
    return TRUE;
}

LRESULT CALLBACK ListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Built once, when the first message arrives, and shared by all list views; it holds nothing
    // of a single window, whose handle and record come with each Msg.
    static const Control control {
        { WM_CREATE, &OnCreate },
        { WM_DESTROY, &OnDestroy },
        { WM_NCDESTROY, &OnNcDestroy },
        { WM_PAINT, &Control::PaintedByWidget },
        { WM_GETDLGCODE, [](const Msg &) -> LRESULT { return DLGC_WANTARROWS | DLGC_WANTCHARS; } },
        { WM_SETFOCUS, &OnFocus },
        { WM_KILLFOCUS, &OnFocus },
        { WM_STYLECHANGED, &OnStyleChanged },
        { WM_LBUTTONDOWN, &OnButtonDown },
        { WM_RBUTTONDOWN, &OnButtonDown },
        { WM_MOUSEMOVE, &OnMouseMove },
        { WM_LBUTTONUP, &OnButtonUp },
        { WM_RBUTTONUP, &OnButtonUp },
        { WM_TIMER, &OnTimer },
        { WM_CHAR, &OnChar },
        { WM_LBUTTONDBLCLK, &OnDoubleClick },
        { WM_RBUTTONDBLCLK, &OnRightDoubleClick },
        { WM_KEYDOWN, &OnKeyDown },
        { LVM_GETITEMCOUNT, [](const Msg &m) -> LRESULT { return Count(m.hwnd, m.state); } },
        { LVM_SETITEMCOUNT, &OnSetItemCount },
        { LVM_INSERTITEMW, &OnInsertItem },
        { LVM_DELETEITEM, &OnDeleteItem },
        { LVM_DELETEALLITEMS, &OnDeleteAllItems },
        { LVM_SETITEMW, &OnSetItem },
        { LVM_GETITEMW, &OnGetItem },
        { LVM_SETITEMTEXTW, &OnSetItemText },
        { LVM_GETITEMTEXTW, &OnGetItemText },
        { LVM_SETITEMSTATE, &OnSetItemState },
        { LVM_GETITEMSTATE, &OnGetItemState },
        { LVM_GETSELECTEDCOUNT, &OnGetSelectedCount },
        { LVM_GETNEXTITEM, &OnGetNextItem },
        { LVM_FINDITEMW, &OnFindItem },
        { LVM_ENSUREVISIBLE, &OnEnsureVisible },
        { LVM_GETITEMRECT, &OnGetItemRect },
        { LVM_GETSUBITEMRECT, &OnGetSubItemRect },
        { LVM_HITTEST, &OnHitTest },
        { LVM_SUBITEMHITTEST, &OnHitTest },
        { LVM_SORTITEMS, &OnSortItems },
        { LVM_SORTITEMSEX, &OnSortItems },
        { LVM_SETEXTENDEDLISTVIEWSTYLE, &OnSetExtendedListViewStyle },
        { LVM_GETEXTENDEDLISTVIEWSTYLE, [](const Msg &m) -> LRESULT { return m.state.exStyle; } },
        { LVM_SETIMAGELIST, &OnSetImageList },
        { LVM_GETIMAGELIST, &OnGetImageList },
        { LVM_INSERTCOLUMNW, &OnInsertColumn },
        { LVM_SETCOLUMNW, &OnSetColumn },
        { LVM_GETCOLUMNW, &OnGetColumn },
        { LVM_DELETECOLUMN, &OnDeleteColumn },
        { LVM_GETCOLUMNWIDTH, &OnGetColumnWidth },
        { LVM_SETCOLUMNWIDTH, &OnSetColumnWidth },
        { LVM_GETHEADER, [](const Msg &m) -> LRESULT { return reinterpret_cast<LRESULT>(m.state.header); } },
        { LVM_SETCOLUMNORDERARRAY, &OnColumnOrderArray },
        { LVM_GETCOLUMNORDERARRAY, &OnColumnOrderArray },
        { LVM_GETITEMPOSITION, &OnGetItemPosition },
        // Items keep the places the layout gives them.
        { LVM_SETITEMPOSITION, [](const Msg &) -> LRESULT { return FALSE; } },
        { LVM_SETICONSPACING, &OnIconSpacing },
        { LVM_GETITEMSPACING, &OnIconSpacing },
        { LVM_GETSELECTIONMARK, [](const Msg &m) -> LRESULT { return m.state.selectionMark; } },
        { LVM_SETSELECTIONMARK, &OnSetSelectionMark },
        { LVM_GETTOPINDEX, &OnGetTopIndex },
        { LVM_GETCOUNTPERPAGE, &OnGetCountPerPage },
        { LVM_REDRAWITEMS, &OnRedrawItems },
        { LVM_UPDATE, &OnRedrawItems },
        { LVM_ARRANGE, &OnArrange },
        { LVM_SCROLL, &OnScroll },
        { LVM_SETBKCOLOR, &OnSetColour },
        { LVM_SETTEXTCOLOR, &OnSetColour },
        { LVM_SETTEXTBKCOLOR, &OnSetColour },
        { LVM_GETBKCOLOR, &OnGetBkColor },
        { LVM_GETTEXTCOLOR, &OnGetTextColor },
        { LVM_GETTEXTBKCOLOR, [](const Msg &m) -> LRESULT { return m.state.textBk; } },
        { LVM_GETSTRINGWIDTHW, &OnGetStringWidth },
        { LVM_EDITLABELW, &OnEditLabel },
        { LVM_CREATEDRAGIMAGE, &OnCreateDragImage },
        { LVM_GETEDITCONTROL, &OnGetEditControl },
        { LVM_GETVIEWRECT, &OnGetViewRect },
        { LVM_GETCALLBACKMASK, [](const Msg &) -> LRESULT { return 0; } },
        { LVM_SETCALLBACKMASK, [](const Msg &) -> LRESULT { return TRUE; } },
    };
    return control.Dispatch(hwnd, message, wParam, lParam);
}

} // namespace listview

void RegisterListViewClass()
{
    // Without CS_DBLCLKS a window gets a second button-down message in place of WM_LBUTTONDBLCLK,
    // and OnDoubleClick would not run.
    RegisterSystemClass(WC_LISTVIEWW, &listview::ListProc, CS_DBLCLKS, sizeof(LONG_PTR),
                        LoadCursorW(nullptr, IDC_ARROW), nullptr, &listview::MakeListWidget);
}

} // namespace vn::user
