// The tree view control over a Qt tree view. The items live in the control's
// record (extra bytes) and a Qt model shows them; the Qt view only lays out
// and paints. Mouse and keys reach the window procedure as messages, which
// select, expand, toggle check boxes and notify the parent as the program
// expects.
#include "CommonControls.h"
#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <unordered_set>

// One node of the tree, which the program holds by address as an HTREEITEM. Nodes link both ways,
// up through parent and down through kids. The hidden root in TreeState is the one node whose
// parent stays null, so loops that climb the tree use a null parent to tell that they have reached
// it.
struct _TREEITEM {
    _TREEITEM *parent { nullptr };
    std::vector<_TREEITEM *> kids;
    // Position in parent->kids. Model indexes and sibling steps are built from it, so Renumber
    // must run after kids gains, loses or reorders entries.
    int row { 0 };
    std::wstring text;
    // When set, text is ignored and DisplayText asks the parent window for the label each time it
    // is needed.
    bool textCallback { false };
    int image { 0 };
    int selectedImage { 0 };
    int children { 0 }; // cChildren as given: 0, 1 or I_CHILDRENCALLBACK
    UINT state { 0 };
    LPARAM lParam { 0 };
};

namespace vn::user {

namespace treeview {

using Item = _TREEITEM;

class TreeModel;
class TreeWidget;

// Everything one control knows. The Item pointers here are plain pointers into the set of live
// items, so code that deletes an item or notifies the parent window has to clear them or check
// them again before use.
struct TreeState : ControlRecord {
    // Hidden node above the top-level items. It is part of the record and is not in live, so it is
    // never resolved from a handle or deleted.
    Item root;
    // The items that exist now. A handle counts as valid only if it is found here, and the same
    // lookup tells after a notification whether the parent window deleted an item in the meantime.
    // Its size is also the answer to TVM_GETCOUNT.
    std::unordered_set<Item *> live;
    Item *caret { nullptr };
    Item *drop { nullptr };
    HIMAGELIST normal { nullptr };
    HIMAGELIST states { nullptr };
    // True while states is a list this control made itself and must destroy. A list set by the
    // program is left to the program.
    bool ownStates { false };
    int indent { 19 };
    // Row height set by the program, or -1 to let the delegate work it out from the font and the
    // image list.
    int itemHeight { -1 };
    COLORREF bk { CLR_NONE };
    COLORREF text { CLR_NONE };
    // Goes null by itself when Qt destroys the view, so code tests it before use and the items
    // keep working without a view.
    QPointer<TreeWidget> widget;
    CustomDrawPass pass;
    CustomDrawSurface surface;
    LabelEditor editor;
    Item *editing { nullptr };
    Item *downItem { nullptr };
    UINT downFlags { 0 };
    POINT downPoint {};
    bool buttonDown { false };
    Item *editCandidate { nullptr }; // a click on the selected item's label edits it, unless a double click follows
    std::wstring search;             // typed so far to find an item
    DWORD searchTime { 0 };
};

TreeState *State(HWND hwnd) { return RecordOf<TreeState>(hwnd); }
constexpr UINT_PTR kEditTimer = 1;

// Turns a handle from a message into an item. Only the pointer value is looked up and nothing is
// read through it, so a null, stale or made-up handle gives null.
Item *Resolve(TreeState &state, HTREEITEM h) { return h && state.live.count(h) ? h : nullptr; }

// Returns the label, asking the parent window with TVN_GETDISPINFO if the item was set up with a
// text callback. The answer is not stored, so a callback item is asked about again on each paint,
// measurement, search or sort comparison.
std::wstring DisplayText(HWND hwnd, Item *item)
{
    if (!item->textCallback)
        return item->text;
    wchar_t buffer[1024] {};
    NMTVDISPINFOW info {};
    info.item.mask = TVIF_TEXT;
    info.item.hItem = item;
    info.item.state = item->state;
    info.item.lParam = item->lParam;
    info.item.pszText = buffer;
    info.item.cchTextMax = 1024;
    SendNotify(hwnd, TVN_GETDISPINFOW, &info.hdr);
    // The parent may write into the buffer it was given or point pszText at a string of its own;
    // both are accepted. If pszText comes back null or still as the callback marker, the buffer is
    // used. At most 1024 characters are read, so an unterminated answer cannot run on.
    const wchar_t *text = info.item.pszText && info.item.pszText != LPSTR_TEXTCALLBACKW ? info.item.pszText : buffer;
    return std::wstring(text, wcsnlen(text, 1024));
}

// Picks the image for the selected or the normal look. An I_IMAGECALLBACK value is resolved by
// asking the parent window, and as with text the answer is not kept.
int DisplayImage(HWND hwnd, Item *item, bool selected)
{
    const int image = selected ? item->selectedImage : item->image;
    if (image != I_IMAGECALLBACK)
        return image;
    NMTVDISPINFOW info {};
    info.item.mask = selected ? TVIF_SELECTEDIMAGE : TVIF_IMAGE;
    info.item.hItem = item;
    info.item.state = item->state;
    info.item.lParam = item->lParam;
    SendNotify(hwnd, TVN_GETDISPINFOW, &info.hdr);
    return selected ? info.item.iSelectedImage : info.item.iImage;
}

// Tells whether the item should get an expand button. Real kids or a stored count of 1 answer at
// once; only I_CHILDRENCALLBACK asks the parent window. An item can thus be expandable while kids
// is still empty, which lets a program add children when the expansion is announced.
bool MayHaveChildren(HWND hwnd, Item *item)
{
    if (!item->kids.empty() || item->children == 1)
        return true;
    if (item->children != I_CHILDRENCALLBACK)
        return false;
    NMTVDISPINFOW info {};
    info.item.mask = TVIF_CHILDREN;
    info.item.hItem = item;
    info.item.lParam = item->lParam;
    SendNotify(hwnd, TVN_GETDISPINFOW, &info.hdr);
    return info.item.cChildren != 0;
}

// Counts the ancestors below the hidden root. A top-level item gives 0, since its parent is the
// root and has no parent itself; its child gives 1.
int Level(Item *item)
{
    int level = 0;
    for (Item *p = item->parent; p && p->parent; p = p->parent)
        ++level;
    return level;
}

// Restores row for the kids at index from and after. Callers pass the first changed position:
// after removing row 3, the old row 4 sits at index 3 and gets row 3, while rows 0 to 2 need no
// work.
void Renumber(Item *parent, size_t from = 0)
{
    for (size_t i = from; i < parent->kids.size(); ++i)
        parent->kids[i]->row = static_cast<int>(i);
}

// --- Qt side -----------------------------------------------------------------

class TreeModel final : public QAbstractItemModel {
public:
    TreeModel(HWND hwnd, TreeState *state, QObject *parent) : QAbstractItemModel(parent), m_hwnd(hwnd), m_state(state)
    {}

    // Makes the Qt index that carries the item's address. The hidden root and null map to the
    // invalid index, which is how Qt names the top of a model. It relies on item->row being up to
    // date.
    QModelIndex IndexOf(Item *item) const
    {
        return item && item->parent ? createIndex(item->row, 0, item) : QModelIndex();
    }
    // Reverse of IndexOf: an invalid index stands for the hidden root, so the callers below treat
    // top-level rows like any others. The pointer inside a valid index is used unchecked, so the
    // model must be told before items go away.
    Item *ItemOf(const QModelIndex &index) const
    {
        return index.isValid() ? static_cast<Item *>(index.internalPointer()) : &m_state->root;
    }
    QModelIndex index(int row, int column, const QModelIndex &parent) const override
    {
        Item *p = ItemOf(parent);
        if (column != 0 || row < 0 || row >= static_cast<int>(p->kids.size()))
            return QModelIndex();
        return createIndex(row, 0, p->kids[static_cast<size_t>(row)]);
    }
    QModelIndex parent(const QModelIndex &child) const override
    {
        return child.isValid() ? IndexOf(ItemOf(child)->parent) : QModelIndex();
    }
    int rowCount(const QModelIndex &parent) const override
    {
        return parent.column() > 0 ? 0 : static_cast<int>(ItemOf(parent)->kids.size());
    }
    int columnCount(const QModelIndex &) const override { return 1; }
    // Lets the view draw a button for an item whose kids have not been inserted yet. The root is
    // answered from kids alone, because the parent window has no handle for it and cannot be
    // asked.
    bool hasChildren(const QModelIndex &parent) const override
    {
        Item *item = ItemOf(parent);
        return item == &m_state->root ? !item->kids.empty() : MayHaveChildren(m_hwnd, item);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && index.isValid())
            return ToQString(DisplayText(m_hwnd, ItemOf(index)));
        return QVariant();
    }
    // Begin and End must enclose the change to kids. Qt expects the begin call while the old rows
    // are still in place and the end call once kids and the row numbers agree again.
    void BeginInsert(Item *parent, int row) { beginInsertRows(IndexOf(parent), row, row); }
    void EndInsert() { endInsertRows(); }
    void BeginRemove(Item *parent, int row) { beginRemoveRows(IndexOf(parent), row, row); }
    void EndRemove() { endRemoveRows(); }
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    void Changed(Item *item)
    {
        const QModelIndex index = IndexOf(item);
        if (index.isValid())
            emit dataChanged(index, index);
    }

private:
    HWND m_hwnd;
    TreeState *m_state;
};

// Rectangles of one row's pieces from left to right. state and icon stay empty when the row has no
// such image, and painting and hit testing skip an empty one.
struct Parts {
    QRect state, icon, label;
};

class TreeWidget final : public QTreeView {
public:
    TreeWidget(HWND hwnd, TreeState *state, QWidget *parent);
    TreeModel *Model() const { return m_model; }
    Parts Layout(Item *item, const QRect &rect) const;
    HWND Hwnd() const { return m_hwnd; }
    TreeState *StateRecord() const { return m_state; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HWND m_hwnd;
    TreeState *m_state;
    TreeModel *m_model;
};

class TreeDelegate final : public QStyledItemDelegate {
public:
    explicit TreeDelegate(TreeWidget *view) : QStyledItemDelegate(view), m_view(view) {}

    // Lays the row out from x 0, so parts.label.left() is the width taken by the images. With a 16
    // pixel icon and no state image the label starts at 18, and a 40 pixel text gives a width of
    // 18 + 40 + 6 = 64. A height set by the program overrides the one derived from font and icon.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        TreeState *state = m_view->StateRecord();
        Item *item = m_view->Model()->ItemOf(index);
        const Parts parts = m_view->Layout(item, QRect(0, 0, 0, 0));
        const int textWidth = option.fontMetrics.horizontalAdvance(index.data().toString());
        int height = std::max(option.fontMetrics.height() + 2, 16);
        if (state->normal)
            height = std::max(height, ImageListSize(state->normal).height());
        if (state->itemHeight > 0)
            height = state->itemHeight;
        return QSize(parts.label.left() + textWidth + 6, height);
    }

    // Paints one row, with the parent window's custom draw around it when the prepaint answer
    // asked for item notifications. The parent sees the chosen colours first, may change them or
    // skip the default painting, and may ask for a second call once the row is painted.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const HWND hwnd = m_view->Hwnd();
        TreeState *state = m_view->StateRecord();
        Item *item = m_view->Model()->ItemOf(index);
        const DWORD style = ControlStyle(hwnd);
        const bool focused = GetFocus() == hwnd;
        // A drop target is drawn as selected, and while one is set the real selection is not
        // highlighted. Without focus the selection shows only under TVS_SHOWSELALWAYS.
        const bool selected
            = (item->state & TVIS_DROPHILITED)
              || ((item->state & TVIS_SELECTED) && (focused || (style & TVS_SHOWSELALWAYS)) && !state->drop);
        QColor textColour = state->text == CLR_NONE ? option.palette.color(QPalette::Text) : FromColorRef(state->text);
        QColor backColour;
        if (selected) {
            textColour = option.palette.color(QPalette::HighlightedText);
            backColour = option.palette.color(QPalette::Highlight);
        }
        const Parts parts = m_view->Layout(item, option.rect);
        NMTVCUSTOMDRAW draw {};
        LRESULT answer = CDRF_DODEFAULT;
        QRect rowClient;
        QPoint offset;
        if (state->pass.itemDraw) {
            const POINT tl = WidgetToClient(hwnd, m_view, m_view->viewport(), option.rect.topLeft());
            // The offset leads from client to viewport coordinates. If the row starts at (38, 40)
            // in the viewport and (40, 42) in the client area, the offset is (-2, -2), and the
            // viewport's left edge, x 0, lies at client x 2, which is where rowClient begins.
            offset = option.rect.topLeft() - QPoint(tl.x, tl.y);
            rowClient = QRect(-offset.x(), tl.y, m_view->viewport()->width(), option.rect.height());
            draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
            draw.nmcd.hdc = state->surface.Dc();
            draw.nmcd.rc = { rowClient.left(), rowClient.top(), rowClient.left() + rowClient.width(),
                             rowClient.top() + rowClient.height() };
            draw.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(item);
            draw.nmcd.uItemState = (selected ? CDIS_SELECTED : 0) | (focused && item == state->caret ? CDIS_FOCUS : 0);
            draw.nmcd.lItemlParam = item->lParam;
            draw.clrText = RGB(textColour.red(), textColour.green(), textColour.blue());
            // An invalid backColour means the row has no background of its own. It travels to the
            // parent as CLR_NONE, and the check after the call leaves backColour invalid if it
            // comes back that way.
            draw.clrTextBk
                = backColour.isValid() ? RGB(backColour.red(), backColour.green(), backColour.blue()) : CLR_NONE;
            draw.iLevel = Level(item);
            state->surface.Clear(rowClient);
            answer = SendNotify(hwnd, NM_CUSTOMDRAW, &draw.nmcd.hdr);
            // What the parent drew lies under the control's own painting.
            state->surface.Composite(painter, rowClient, offset);
            if (answer & CDRF_SKIPDEFAULT)
                return;
            textColour = FromColorRef(draw.clrText);
            if (draw.clrTextBk != CLR_NONE && draw.clrTextBk != CLR_DEFAULT)
                backColour = FromColorRef(draw.clrTextBk);
        }
        PaintItem(painter, option, index, item, parts, textColour, backColour, focused);
        if (answer & CDRF_NOTIFYPOSTPAINT) {
            draw.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
            state->surface.Clear(rowClient);
            SendNotify(hwnd, NM_CUSTOMDRAW, &draw.nmcd.hdr);
            state->surface.Composite(painter, rowClient, offset);
        }
    }

private:
    void PaintItem(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index, Item *item,
                   const Parts &parts, QColor textColour, QColor backColour, bool focused) const
    {
        const HWND hwnd = m_view->Hwnd();
        TreeState *state = m_view->StateRecord();
        const DWORD style = ControlStyle(hwnd);
        if (!parts.state.isEmpty()) {
            // The state image index sits in bits 12 to 15 of the state, so 0x2000 means image 2.
            // Index 0 means no state image, although Layout may still have kept room for one.
            const int index = static_cast<int>((item->state & TVIS_STATEIMAGEMASK) >> 12);
            if (index > 0)
                painter->drawImage(parts.state.topLeft(), ImageListImage(state->states, index));
        }
        if (!parts.icon.isEmpty()) {
            const QImage image
                = ImageListImage(state->normal, DisplayImage(hwnd, item, (item->state & TVIS_SELECTED) != 0));
            if (!image.isNull())
                painter->drawImage(parts.icon.left(), parts.icon.top() + (parts.icon.height() - image.height()) / 2,
                                   image);
        }
        const QString text = index.data().toString();
        QRect label = parts.label;
        // Six pixels more than the text: drawing starts 3 pixels in, which leaves 3 on the right.
        // HitTest and ItemRect add the same 6, so the three must change together for clicks to
        // match what is painted.
        label.setWidth(option.fontMetrics.horizontalAdvance(text) + 6);
        if (style & TVS_FULLROWSELECT)
            label.setRight(option.rect.right());
        if (backColour.isValid())
            painter->fillRect(label, backColour);
        if (item == state->caret && focused)
            painter->drawRect(label.adjusted(0, 0, -1, -1));
        QFont font = option.font;
        font.setBold((item->state & TVIS_BOLD) != 0);
        painter->setFont(font);
        painter->setPen(textColour);
        painter->drawText(label.adjusted(3, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    }

    TreeWidget *m_view;
};

TreeWidget::TreeWidget(HWND hwnd, TreeState *state, QWidget *parent)
    : QTreeView(parent), m_hwnd(hwnd), m_state(state), m_model(new TreeModel(hwnd, state, this))
{
    // The view is a display only. Selection, editing and double clicks are switched off on the Qt
    // side because the window procedure handles them and keeps their state in the items.
    setModel(m_model);
    setItemDelegate(new TreeDelegate(this));
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
    setItemsExpandable(true);
    // Lets Qt measure one row and use its height for the others, which saves asking for a size
    // hint, and possibly a text callback, for each item.
    setUniformRowHeights(true);
    // Without tracking, Qt reports mouse moves only while a button is held.
    setMouseTracking(true);
    const DWORD style = ControlStyle(hwnd);
    setRootIsDecorated((style & TVS_LINESATROOT) != 0);
    setIndentation(state->indent);
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE));
    if (!(style & WS_BORDER) && !(exStyle & WS_EX_CLIENTEDGE))
        setFrameShape(QFrame::NoFrame);
    RouteInput(hwnd, this, this);
    // In a Qt scroll area the viewport is a widget of its own and receives the mouse events over
    // the rows, so it is routed as well as the view.
    RouteInput(hwnd, this, viewport());
}

// Splits a row into state image, icon and label. Size hints, painting, hit testing and label
// rectangles all go through here, so they agree on where each piece lies.
Parts TreeWidget::Layout(Item *item, const QRect &rect) const
{
    Parts parts;
    int x = rect.left();
    // With TVS_CHECKBOXES the space is kept even for an item without a state image, so the labels
    // stay aligned.
    if (m_state->states && ((item->state & TVIS_STATEIMAGEMASK) || (ControlStyle(m_hwnd) & TVS_CHECKBOXES))) {
        const QSize size = ImageListSize(m_state->states);
        parts.state = QRect(x, rect.top() + (rect.height() - size.height()) / 2, size.width(), size.height());
        x += size.width();
    }
    if (m_state->normal) {
        const QSize size = ImageListSize(m_state->normal);
        parts.icon = QRect(x, rect.top(), size.width(), rect.height());
        x += size.width() + 2;
    }
    // QRect::right() is the last pixel inside, hence the + 1. For a row at x 19 and 100 wide,
    // right() is 118; with the label starting at 37 its width is 119 - 37 = 82. The maximum keeps
    // the width from going negative when the images need more room than the row has.
    parts.label = QRect(x, rect.top(), std::max(0, rect.right() + 1 - x), rect.height());
    return parts;
}

// Wraps the view's painting in the custom draw protocol. The answer to the prepaint stage decides
// whether rows notify the parent, whether the default painting runs and whether a postpaint stage
// follows.
void TreeWidget::paintEvent(QPaintEvent *event)
{
    NMTVCUSTOMDRAW draw {};
    draw.nmcd.dwDrawStage = CDDS_PREPAINT;
    GetClientRect(m_hwnd, &draw.nmcd.rc);
    m_state->surface.Begin(m_hwnd, QSize(draw.nmcd.rc.right, draw.nmcd.rc.bottom));
    draw.nmcd.hdc = m_state->surface.Dc();
    const LRESULT answer = SendNotify(m_hwnd, NM_CUSTOMDRAW, &draw.nmcd.hdr);
    // Read by TreeDelegate::paint, which runs inside QTreeView::paintEvent below. It is reset at
    // the end, so a paint outside this pass does not use the surface.
    m_state->pass.itemDraw = (answer & CDRF_NOTIFYITEMDRAW) != 0;
    if (m_state->bk != CLR_NONE) {
        // The painter lives in this block so that it is gone before QTreeView::paintEvent opens
        // its own on the same viewport; Qt allows one active painter per device.
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), FromColorRef(m_state->bk));
    }
    if (!(answer & CDRF_SKIPDEFAULT))
        QTreeView::paintEvent(event);
    if (answer & CDRF_NOTIFYPOSTPAINT) {
        draw.nmcd.dwDrawStage = CDDS_POSTPAINT;
        SendNotify(m_hwnd, NM_CUSTOMDRAW, &draw.nmcd.hdr);
    }
    m_state->pass.itemDraw = false;
    m_state->surface.End();
}

// Creates the view for a window whose record already exists; without a record there is nothing to
// show and it returns null. The record is told about the view here, and from then on changes to
// the items reach the model.
QWidget *MakeTreeWidget(Window &window, QWidget *parent)
{
    TreeState *state = State(window.handle);
    if (!state)
        return nullptr;
    auto *widget = new TreeWidget(window.handle, state, parent);
    state->widget = widget;
    return widget;
}

TreeModel *Model(TreeState &state) { return state.widget ? state.widget->Model() : nullptr; }

void Refresh(TreeState &state)
{
    // Only schedules a repaint, so several changes in a row end in one paint later.
    if (state.widget)
        state.widget->viewport()->update();
}

// Brings the view's expansion in line with the items under `from`.
void SyncExpansion(TreeState &state, Item *from)
{
    if (!state.widget)
        return;
    // Goes down into collapsed kids too, so a branch opened later shows its inner branches as the
    // items have them. The view is touched only where it differs.
    for (Item *kid : from->kids) {
        const QModelIndex index = Model(state)->IndexOf(kid);
        const bool expanded = (kid->state & TVIS_EXPANDED) != 0;
        if (state.widget->isExpanded(index) != expanded)
            state.widget->setExpanded(index, expanded);
        if (!kid->kids.empty())
            SyncExpansion(state, kid);
    }
}

// --- Items -------------------------------------------------------------------

void FillTvItem(Item *item, TVITEMW &out, UINT mask)
{
    out.mask = mask;
    out.hItem = item;
    out.state = item ? item->state : 0;
    out.stateMask = 0xFFFF;
    out.lParam = item ? item->lParam : 0;
    out.iImage = item ? item->image : 0;
    out.iSelectedImage = item ? item->selectedImage : 0;
}

// Sends a tree notification and returns the parent window's answer. For the notifications sent
// before a change, nonzero means that the parent refuses. Either item may be null, as when nothing
// was selected before.
LRESULT NotifyTree(HWND hwnd, UINT code, UINT action, Item *oldItem, Item *newItem, POINT pt = {})
{
    NMTREEVIEWW nm {};
    nm.action = action;
    FillTvItem(oldItem, nm.itemOld, TVIF_HANDLE | TVIF_PARAM | TVIF_STATE);
    FillTvItem(newItem, nm.itemNew, TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE);
    nm.ptDrag = pt;
    return SendNotify(hwnd, code, &nm.hdr);
}

bool IsAncestor(Item *ancestor, Item *item)
{
    for (Item *p = item ? item->parent : nullptr; p; p = p->parent)
        if (p == ancestor)
            return true;
    return false;
}

// Declared early because Select and Expand call each other: selecting a hidden item opens its
// ancestors, and collapsing a branch moves a selection inside it to the branch.
bool Expand(HWND hwnd, TreeState &state, Item *item, UINT code, bool byUser);

// Moves the selection, or clears it when item is null. The parent window is asked first and may
// refuse; only then are the state bits and the caret changed, and the closing notification is sent
// last so that a query from it sees the new selection. Returns false if the change did not happen.
bool Select(HWND hwnd, TreeState &state, Item *item, UINT action)
{
    // Selecting what is already selected succeeds without any notification.
    if (item == state.caret)
        return true;
    Item *old = state.caret;
    if (NotifyTree(hwnd, TVN_SELCHANGINGW, action, old, item))
        return false;
    // The parent may have deleted either item while it was told.
    if (item && !state.live.count(item))
        return false;
    if (old && !state.live.count(old))
        old = nullptr;
    if (old) {
        old->state &= ~TVIS_SELECTED;
        if (auto *model = Model(state))
            model->Changed(old);
    }
    state.caret = item;
    if (item) {
        item->state |= TVIS_SELECTED;
        // Opens closed ancestors from the innermost outwards and stops before the hidden root, so
        // that the view has a shown row to scroll to.
        for (Item *p = item->parent; p && p->parent; p = p->parent)
            if (!(p->state & TVIS_EXPANDED))
                Expand(hwnd, state, p, TVE_EXPAND, false);
        if (auto *model = Model(state)) {
            model->Changed(item);
            state.widget->scrollTo(model->IndexOf(item));
        }
    }
    Refresh(state);
    NotifyTree(hwnd, TVN_SELCHANGEDW, action, old, item);
    return true;
}

// Opens, closes or toggles one item and returns whether it ended up as asked. The order is: check,
// ask the parent window, change the state bits, update the view, rescue the selection, report.
// byUser marks mouse and keyboard actions, which notify the parent each time.
bool Expand(HWND hwnd, TreeState &state, Item *item, UINT code, bool byUser)
{
    if (!item)
        return false;
    const bool expanded = (item->state & TVIS_EXPANDED) != 0;
    // The low two bits hold the action and higher bits are modifiers. TVE_TOGGLE on an open item
    // makes expand false and so collapses it; on a closed one it expands.
    const UINT what = code & 3;
    const bool expand = what == TVE_EXPAND || (what == TVE_TOGGLE && !expanded);
    if (what == 0)
        return false;
    if (expand && expanded)
        return true;
    if (!expand && !expanded && !(code & TVE_COLLAPSERESET))
        return false;
    // An item that only claims to have children passes, so the parent window can insert them while
    // handling TVN_ITEMEXPANDING, before the view opens the row.
    if (expand && !MayHaveChildren(hwnd, item))
        return false;
    // The program's own calls tell only the first expansion.
    const bool notify = byUser || !(item->state & TVIS_EXPANDEDONCE);
    const UINT action = expand ? TVE_EXPAND : TVE_COLLAPSE;
    if (notify && NotifyTree(hwnd, TVN_ITEMEXPANDINGW, action, nullptr, item))
        return false;
    // The parent window may have deleted the item while handling the notification, so nothing may
    // be read from it before this check.
    if (!state.live.count(item))
        return false;
    if (expand)
        item->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    else
        item->state &= ~TVIS_EXPANDED;
    if (auto *model = Model(state)) {
        const QModelIndex index = model->IndexOf(item);
        state.widget->setExpanded(index, expand);
        // The view may know nothing yet about the expansion of items deeper down, such as those
        // the parent window has just inserted.
        if (expand)
            SyncExpansion(state, item);
    }
    // A selection inside the closed branch would be out of sight, so it moves to the branch
    // itself, with the usual notifications.
    if (!expand && state.caret && IsAncestor(item, state.caret))
        Select(hwnd, state, item, TVC_UNKNOWN);
    // Moving the selection ran the parent's code again, so the item is checked once more before it
    // is reported.
    if (notify && state.live.count(item))
        NotifyTree(hwnd, TVN_ITEMEXPANDEDW, action, nullptr, item);
    return true;
}

void DeleteItem(HWND hwnd, TreeState &state, Item *item);

// Deletes from the back, so no remaining sibling changes its row. If the last of three kids is
// selected, the selection goes to row 1, then to row 0 and then to the parent, or to nothing at
// the top level. The loop ends because DeleteItem takes the item out of kids.
void DeleteChildren(HWND hwnd, TreeState &state, Item *parent)
{
    while (!parent->kids.empty())
        DeleteItem(hwnd, state, parent->kids.back());
}

// Removes an item and its subtree, children first. The selection moves away, an edit is ended and
// the parent window is told while the item is still intact; then pointers to it are cleared, it
// leaves the model and its memory is freed.
void DeleteItem(HWND hwnd, TreeState &state, Item *item)
{
    if (state.caret && (state.caret == item || IsAncestor(item, state.caret))) {
        // The selection moves to a neighbour, as a person deleting would expect.
        Item *parent = item->parent;
        Item *next = nullptr;
        // Prefers the next sibling, then the previous one, then the parent. A lone top-level item
        // leaves next null, which clears the selection.
        if (item->row + 1 < static_cast<int>(parent->kids.size()))
            next = parent->kids[static_cast<size_t>(item->row + 1)];
        else if (item->row > 0)
            next = parent->kids[static_cast<size_t>(item->row - 1)];
        else if (parent != &state.root)
            next = parent;
        // The parent window may refuse the new selection, but the caret cannot stay on an item
        // that is going away, so it is dropped here without a further notification.
        if (!Select(hwnd, state, next, TVC_UNKNOWN)) {
            state.caret->state &= ~TVIS_SELECTED;
            state.caret = nullptr;
        }
    }
    DeleteChildren(hwnd, state, item);
    // The edit has to end while the item is still live, because its callback looks the item up
    // before reporting to the parent window.
    if (state.editing == item)
        state.editor.End(false);
    // itemOld carries lParam, so the program can release what it attached to the item. The item
    // can still be queried at this point.
    NotifyTree(hwnd, TVN_DELETEITEMW, 0, item, nullptr);
    // If the program deleted the item again from within the notification, the inner call has done
    // all the work and the pointer is dead.
    if (!state.live.count(item))
        return;
    if (state.drop == item)
        state.drop = nullptr;
    if (state.downItem == item)
        state.downItem = nullptr;
    if (state.editCandidate == item)
        state.editCandidate = nullptr;
    // Both are copied because they are needed after the item has been freed.
    Item *parent = item->parent;
    const int row = item->row;
    TreeModel *model = Model(state);
    if (model)
        model->BeginRemove(parent, row);
    parent->kids.erase(parent->kids.begin() + row);
    Renumber(parent, static_cast<size_t>(row));
    state.live.erase(item);
    if (model)
        model->EndRemove();
    // Freed only after EndRemove, since the view can hold indexes that carry this address until
    // the removal is complete.
    delete item;
    // An item that lost its last child is no longer open, unless the program declared that it has
    // children; then the bit stays and Insert opens the row again when a child arrives.
    if (parent != &state.root && parent->kids.empty() && parent->children != 1)
        parent->state &= ~TVIS_EXPANDED;
}

// Compares without regard to case. CompareStringW returns 1, 2 or 3 for less, equal and greater,
// so taking off CSTR_EQUAL, which is 2, gives -1, 0 or 1. "apple" against "Banana" gives -1, "ABC"
// against "abc" gives 0.
int CompareText(const std::wstring &a, const std::wstring &b)
{
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()), b.c_str(),
                          static_cast<int>(b.size()))
           - CSTR_EQUAL;
}

// Copies into the item only the fields named in the mask. Used for new items, for TVM_SETITEM and
// for check box changes. It does not notify the parent window about selection or expansion.
void ApplyItem(HWND hwnd, TreeState &state, Item *item, const TVITEMW &in)
{
    if (in.mask & TVIF_TEXT) {
        item->textCallback = in.pszText == LPSTR_TEXTCALLBACKW;
        item->text = TextFrom(in.pszText);
    }
    if (in.mask & TVIF_IMAGE)
        item->image = in.iImage;
    if (in.mask & TVIF_SELECTEDIMAGE)
        item->selectedImage = in.iSelectedImage;
    if (in.mask & TVIF_PARAM)
        item->lParam = in.lParam;
    if (in.mask & TVIF_CHILDREN)
        item->children = in.cChildren;
    if (in.mask & TVIF_STATE) {
        // Selection and expansion go through their own paths elsewhere; here
        // the bits are taken as given and the view follows.
        const UINT mask = in.stateMask;
        const UINT before = item->state;
        // Bits outside stateMask keep their value. With a state of 0x1020, a mask of 0xF000 and
        // 0x2000 given, the result is 0x2020: the image changes from 1 to 2 and the expanded bit
        // stays.
        item->state = (item->state & ~mask) | (in.state & mask);
        if ((before ^ item->state) & TVIS_EXPANDED) {
            if (item->state & TVIS_EXPANDED)
                item->state |= TVIS_EXPANDEDONCE;
            if (auto *model = Model(state))
                state.widget->setExpanded(model->IndexOf(item), (item->state & TVIS_EXPANDED) != 0);
        }
        if ((before ^ item->state) & TVIS_SELECTED) {
            if (item->state & TVIS_SELECTED) {
                // Takes the bit from the previous caret, so that two items are not marked as
                // selected at once.
                if (state.caret && state.caret != item)
                    state.caret->state &= ~TVIS_SELECTED;
                state.caret = item;
            } else if (state.caret == item) {
                state.caret = nullptr;
            }
        }
    }
    (void)hwnd;
    if (auto *model = Model(state))
        model->Changed(item);
    Refresh(state);
}

Item *Insert(HWND hwnd, TreeState &state, const TVINSERTSTRUCTW &in)
{
    // Null and TVI_ROOT both mean the top level. Any other handle must belong to a live item, or
    // the insertion fails.
    Item *parent = in.hParent == TVI_ROOT || !in.hParent ? &state.root : Resolve(state, in.hParent);
    if (!parent)
        return nullptr;
    auto *item = new Item;
    item->parent = parent;
    ApplyItem(hwnd, state, item, in.item);
    if (!(in.item.mask & TVIF_STATE))
        item->state = 0;
    // A new item starts unselected and closed whatever the program passed, since both need the
    // item to be in the tree first.
    item->state &= ~(TVIS_SELECTED | TVIS_EXPANDED | TVIS_EXPANDEDONCE);
    // State image 1 is the unchecked box. With index 0 the item would show no box, and
    // ToggleStateImage would ignore clicks on it.
    if ((ControlStyle(hwnd) & TVS_CHECKBOXES) && !(item->state & TVIS_STATEIMAGEMASK))
        item->state |= INDEXTOSTATEIMAGEMASK(1);
    size_t at = parent->kids.size();
    if (in.hInsertAfter == TVI_FIRST) {
        at = 0;
    } else if (in.hInsertAfter == TVI_SORT) {
        const std::wstring text = DisplayText(hwnd, item);
        at = 0;
        // Stops at the first sibling that sorts after the new text, so equal texts keep their
        // order of insertion. Putting "B" among a, b, b, c gives position 3. This expects the
        // siblings to be in sorted order already.
        while (at < parent->kids.size() && CompareText(DisplayText(hwnd, parent->kids[at]), text) <= 0)
            ++at;
    } else if (in.hInsertAfter && in.hInsertAfter != TVI_LAST && in.hInsertAfter != TVI_ROOT) {
        Item *after = Resolve(state, in.hInsertAfter);
        // The item to insert after must be live and have the same parent; otherwise nothing is
        // inserted and the caller gets null.
        if (!after || after->parent != parent) {
            delete item;
            return nullptr;
        }
        at = static_cast<size_t>(after->row) + 1;
    }
    TreeModel *model = Model(state);
    if (model)
        model->BeginInsert(parent, static_cast<int>(at));
    parent->kids.insert(parent->kids.begin() + static_cast<ptrdiff_t>(at), item);
    Renumber(parent, at);
    // The kids, the rows and the live set are all up to date before EndInsert, because the view
    // may read the new row from that point on.
    state.live.insert(item);
    if (model) {
        model->EndInsert();
        // The parent may have been marked open while it had no kids, so the view is told again now
        // that there is a row to show.
        if (parent != &state.root && (parent->state & TVIS_EXPANDED))
            state.widget->setExpanded(model->IndexOf(parent), true);
    }
    return item;
}

// Sorts one list of siblings by the program's callback, which sees only the two lParam values and
// its own parameter, or else by label. With recurse set, each kid's list is sorted as well. The
// caller has to reset the model around this, as rows change without separate notices.
void SortKids(HWND hwnd, TreeState &state, Item *parent, bool recurse, const TVSORTCB *callback)
{
    if (callback)
        SafeStableSort(parent->kids, [&](Item *a, Item *b) {
            return callback->lpfnCompare(a->lParam, b->lParam, callback->lParam) < 0;
        });
    else
        SafeStableSort(parent->kids,
                       [&](Item *a, Item *b) { return CompareText(DisplayText(hwnd, a), DisplayText(hwnd, b)) < 0; });
    Renumber(parent);
    if (recurse)
        for (Item *kid : parent->kids)
            SortKids(hwnd, state, kid, true, callback);
}

// --- Navigation ----------------------------------------------------------------

Item *NextVisible(Item *item)
{
    if ((item->state & TVIS_EXPANDED) && !item->kids.empty())
        return item->kids.front();
    for (Item *i = item; i && i->parent; i = i->parent)
        if (i->row + 1 < static_cast<int>(i->parent->kids.size()))
            return i->parent->kids[static_cast<size_t>(i->row + 1)];
    return nullptr;
}

// Follows last kids through open branches down to the lowest shown row of the branch. A closed or
// childless item is its own answer.
Item *LastVisibleUnder(Item *item)
{
    while ((item->state & TVIS_EXPANDED) && !item->kids.empty())
        item = item->kids.back();
    return item;
}

// Reverse of NextVisible: the lowest shown row under the previous sibling, or the parent for a
// first kid. The first top-level item gives null, because its parent is the hidden root.
Item *PreviousVisible(Item *item)
{
    if (item->row > 0)
        return LastVisibleUnder(item->parent->kids[static_cast<size_t>(item->row - 1)]);
    return item->parent && item->parent->parent ? item->parent : nullptr;
}

// True if every ancestor is open. It says nothing about whether the row is scrolled into the
// window.
bool IsShown(Item *item)
{
    for (Item *p = item->parent; p && p->parent; p = p->parent)
        if (!(p->state & TVIS_EXPANDED))
            return false;
    return true;
}

// Answers TVM_GETNEXTITEM and the keyboard's jumps to the first and last row. The first switch
// holds the codes that work without an item; the second one needs an item, so null is turned away
// between them.
Item *NextItem(TreeState &state, UINT code, Item *item)
{
    switch (code) {
    case TVGN_ROOT:
        return state.root.kids.empty() ? nullptr : state.root.kids.front();
    case TVGN_CARET:
        return state.caret;
    case TVGN_DROPHILITE:
        return state.drop;
    case TVGN_FIRSTVISIBLE: {
        if (state.widget) {
            // A point just inside the top left corner falls on the first row on screen. Without a
            // view, or with no row there, the first top-level item is the answer.
            const QModelIndex top = state.widget->indexAt(QPoint(2, 2));
            if (top.isValid())
                return Model(state)->ItemOf(top);
        }
        return state.root.kids.empty() ? nullptr : state.root.kids.front();
    }
    case TVGN_LASTVISIBLE:
        // The last row of the whole opened tree, whether or not it is scrolled into the window.
        return state.root.kids.empty() ? nullptr : LastVisibleUnder(state.root.kids.back());
    case TVGN_CHILD: {
        Item *parent = item ? item : &state.root;
        return parent->kids.empty() ? nullptr : parent->kids.front();
    }
    default:
        break;
    }
    if (!item)
        return nullptr;
    switch (code) {
    case TVGN_NEXT:
        return item->row + 1 < static_cast<int>(item->parent->kids.size())
                   ? item->parent->kids[static_cast<size_t>(item->row + 1)]
                   : nullptr;
    case TVGN_PREVIOUS:
        return item->row > 0 ? item->parent->kids[static_cast<size_t>(item->row - 1)] : nullptr;
    case TVGN_PARENT:
        // A top-level item reports no parent, so the hidden root's address never gets out as a
        // handle.
        return item->parent != &state.root ? item->parent : nullptr;
    case TVGN_NEXTVISIBLE:
        return IsShown(item) ? NextVisible(item) : nullptr;
    case TVGN_PREVIOUSVISIBLE:
        return IsShown(item) ? PreviousVisible(item) : nullptr;
    default:
        return nullptr;
    }
}

// --- Geometry ------------------------------------------------------------------

bool ItemRect(HWND hwnd, TreeState &state, Item *item, bool textOnly, RECT &out)
{
    if (!state.widget || !IsShown(item))
        return false;
    TreeWidget *view = state.widget;
    const QRect rect = view->visualRect(view->Model()->IndexOf(item));
    if (!rect.isValid())
        return false;
    QRect area = rect;
    if (textOnly) {
        const Parts parts = view->Layout(item, rect);
        area = parts.label;
        area.setWidth(view->fontMetrics().horizontalAdvance(ToQString(DisplayText(hwnd, item))) + 6);
    } else {
        area.setLeft(0);
        // QRect edges are inclusive while RECT is exclusive at the right and bottom. A 200 pixel
        // wide viewport gives right 199 and width 200, so the RECT ends 200 after its left edge.
        area.setRight(view->viewport()->width() - 1);
    }
    const POINT tl = WidgetToClient(hwnd, view, view->viewport(), area.topLeft());
    out = { tl.x, tl.y, tl.x + area.width(), tl.y + area.height() };
    return true;
}

// Finds the item at a client point and sets one flag for the part that was hit. Outside the client
// area there is no item and the flags give the direction, two of them at a corner, such as above
// and left.
Item *HitTest(HWND hwnd, TreeState &state, POINT pt, UINT &flags)
{
    flags = 0;
    RECT client;
    GetClientRect(hwnd, &client);
    if (pt.x < client.left)
        flags |= TVHT_TOLEFT;
    if (pt.x >= client.right)
        flags |= TVHT_TORIGHT;
    if (pt.y < client.top)
        flags |= TVHT_ABOVE;
    if (pt.y >= client.bottom)
        flags |= TVHT_BELOW;
    if (flags || !state.widget)
        return flags ? nullptr : (flags = TVHT_NOWHERE, nullptr);
    TreeWidget *view = state.widget;
    const QPoint p = ClientToWidget(hwnd, view, view->viewport(), pt);
    // A point on the frame left of the viewport has a negative x; it is moved to 0 so that it
    // still finds the row beside it.
    const QModelIndex index = view->indexAt(QPoint(std::max(p.x(), 0), p.y()));
    if (!index.isValid()) {
        flags = TVHT_NOWHERE;
        return nullptr;
    }
    Item *item = view->Model()->ItemOf(index);
    const QRect rect = view->visualRect(index);
    const Parts parts = view->Layout(item, rect);
    const int labelRight = parts.label.left() + view->fontMetrics().horizontalAdvance(index.data().toString()) + 6;
    // The row's rectangle starts after the indentation, and the button takes the last step before
    // it. With an indent of 19 and a row starting at 38, x from 19 to 37 is the button if the item
    // may have children, and smaller x is plain indent.
    if (p.x() < rect.left())
        flags = p.x() >= rect.left() - view->indentation() && MayHaveChildren(hwnd, item) ? TVHT_ONITEMBUTTON
                                                                                          : TVHT_ONITEMINDENT;
    else if (parts.state.isValid() && !parts.state.isEmpty() && p.x() < parts.state.right() + 1)
        flags = TVHT_ONITEMSTATEICON;
    else if (!parts.icon.isEmpty() && p.x() < parts.icon.right() + 1)
        flags = TVHT_ONITEMICON;
    else if (p.x() < labelRight)
        flags = TVHT_ONITEMLABEL;
    else
        flags = TVHT_ONITEMRIGHT;
    return item;
}

// --- Label editing -------------------------------------------------------------

HWND BeginEdit(HWND hwnd, TreeState &state, Item *item)
{
    if (!item)
        return nullptr;
    // An edit already running is finished and accepted first, because editing holds only one item.
    if (state.editor.Active())
        state.editor.End(true);
    NMTVDISPINFOW info {};
    const std::wstring text = DisplayText(hwnd, item);
    FillTvItem(item, info.item, TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_TEXT);
    info.item.pszText = const_cast<LPWSTR>(text.c_str());
    if (SendNotify(hwnd, TVN_BEGINLABELEDITW, &info.hdr) || !state.live.count(item))
        return nullptr;
    RECT r {};
    QRect where;
    if (ItemRect(hwnd, state, item, true, r) && state.widget) {
        // The edit box is placed in viewport coordinates and is 40 pixels wider than the label,
        // but at least 80: a 30 pixel label gives 80, a 60 pixel one gives 100. If the item has no
        // rectangle, the place stays empty.
        const QPoint tl = ClientToWidget(hwnd, state.widget, state.widget->viewport(), { r.left, r.top });
        where = QRect(tl, QSize(std::max<int>(r.right - r.left + 40, 80), r.bottom - r.top));
    }
    state.editing = item;
    state.editor.Begin(hwnd, state.widget ? state.widget->viewport() : nullptr, where, text,
                       [hwnd](bool accepted, const std::wstring &edited) {
                           // The record is looked up again from the window handle, because the
                           // callback may run after the state it was created with is gone.
                           TreeState *s = State(hwnd);
                           if (!s || !s->editing || !s->live.count(s->editing))
                               return;
                           Item *target = s->editing;
                           // Cleared before the notification, so that if the edit is ended again
                           // from inside it, the callback finds nothing to do.
                           s->editing = nullptr;
                           NMTVDISPINFOW end {};
                           FillTvItem(target, end.item, TVIF_HANDLE | TVIF_PARAM | TVIF_TEXT);
                           std::wstring copy = edited;
                           // A null text tells the parent window that the edit was cancelled.
                           end.item.pszText = accepted ? copy.data() : nullptr;
                           end.item.cchTextMax = static_cast<int>(copy.size() + 1);
                           // The text is kept only if the edit was accepted, the parent agreed
                           // with a nonzero answer and the item still exists. A callback item
                           // stores nothing, since the program owns its text.
                           if (SendNotify(hwnd, TVN_ENDLABELEDITW, &end.hdr) && accepted && s->live.count(target)
                               && !target->textCallback) {
                               target->text = copy;
                               if (auto *model = Model(*s))
                                   model->Changed(target);
                           }
                           Refresh(*s);
                       });
    return state.editor.EditWindow();
}

// --- Input ---------------------------------------------------------------------

void ToggleStateImage(HWND hwnd, TreeState &state, Item *item)
{
    const int count = state.states ? ImageListCount(state.states) : 0;
    const UINT index = (item->state & TVIS_STATEIMAGEMASK) >> 12;
    if (count < 2 || index == 0)
        return;
    // Check boxes go between unchecked and checked; other state lists cycle.
    UINT next = index + 1;
    if (next >= static_cast<UINT>(count) || ((ControlStyle(hwnd) & TVS_CHECKBOXES) && next > 2))
        next = 1;
    // The parent may refuse the change, and hears of it once made.
    NMTVITEMCHANGE change {};
    change.uChanged = TVIF_STATE;
    change.hItem = item;
    change.uStateOld = item->state;
    change.uStateNew = (item->state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(next);
    change.lParam = item->lParam;
    if (SendNotify(hwnd, TVN_ITEMCHANGINGW, &change.hdr) || !state.live.count(item))
        return;
    TVITEMW set {};
    set.mask = TVIF_STATE;
    set.state = INDEXTOSTATEIMAGEMASK(next);
    set.stateMask = TVIS_STATEIMAGEMASK;
    ApplyItem(hwnd, state, item, set);
    // Read back from the item, so the parent is told the state that was really stored.
    change.uStateNew = item->state;
    SendNotify(hwnd, TVN_ITEMCHANGEDW, &change.hdr);
}

void Click(HWND hwnd, TreeState &state, UINT code)
{
    NMHDR header {};
    SendNotify(hwnd, code, &header);
}

// Tells the parent window about the key and then acts on it. Movement keys only choose a target,
// which is selected once after the switch; the others act directly.
LRESULT KeyDown(HWND hwnd, TreeState &state, WPARAM vk)
{
    NMTVKEYDOWN key {};
    key.wVKey = static_cast<WORD>(vk);
    SendNotify(hwnd, TVN_KEYDOWN, &key.hdr);
    // Read after the notification, because the parent window may have moved the selection or
    // deleted the item.
    Item *caret = state.caret && state.live.count(state.caret) ? state.caret : nullptr;
    Item *target = nullptr;
    switch (vk) {
    case VK_UP:
        target = caret ? PreviousVisible(caret) : NextItem(state, TVGN_ROOT, nullptr);
        break;
    case VK_DOWN:
        target = caret ? NextVisible(caret) : NextItem(state, TVGN_ROOT, nullptr);
        break;
    case VK_HOME:
        target = NextItem(state, TVGN_ROOT, nullptr);
        break;
    case VK_END:
        target = NextItem(state, TVGN_LASTVISIBLE, nullptr);
        break;
    case VK_LEFT:
        // Left closes an open item first; on a closed one it goes to the parent, unless that is
        // the hidden root.
        if (caret && (caret->state & TVIS_EXPANDED))
            Expand(hwnd, state, caret, TVE_COLLAPSE, true);
        else if (caret && caret->parent != &state.root)
            target = caret->parent;
        break;
    case VK_RIGHT:
        // Right opens a closed item first, and only on an open one does it go to the first kid. On
        // an item without children the expansion fails and nothing moves.
        if (caret && !(caret->state & TVIS_EXPANDED))
            Expand(hwnd, state, caret, TVE_EXPAND, true);
        else if (caret && !caret->kids.empty())
            target = caret->kids.front();
        break;
    case VK_ADD:
        if (caret)
            Expand(hwnd, state, caret, TVE_EXPAND, true);
        break;
    case VK_SUBTRACT:
        if (caret)
            Expand(hwnd, state, caret, TVE_COLLAPSE, true);
        break;
    case VK_SPACE:
        if (caret && (ControlStyle(hwnd) & TVS_CHECKBOXES))
            ToggleStateImage(hwnd, state, caret);
        break;
    case VK_F2:
        if (caret && (ControlStyle(hwnd) & TVS_EDITLABELS))
            BeginEdit(hwnd, state, caret);
        break;
    case VK_RETURN:
        Click(hwnd, state, NM_RETURN);
        break;
    default:
        break;
    }
    if (target)
        Select(hwnd, state, target, TVC_BYKEYBOARD);
    return 0;
}

using Control = ControlWindow<TreeState>;
using Msg = Control::Msg;

// Reads the style from the creation data and makes the check box images before any item is
// inserted.
LRESULT OnNcCreate(const Msg &m)
{
    if (m.Pointer<const CREATESTRUCTW>()->style & TVS_CHECKBOXES) {
        m.state.states = MakeCheckBoxImageList();
        m.state.ownStates = true;
    }
    return m.Default();
}

// Items are deleted here, while the window still exists, so that the parent gets TVN_DELETEITEM
// for them and can free its own data. A running edit is discarded first.
LRESULT OnDestroy(const Msg &m)
{
    TreeState &state = m.state;
    state.editor.End(false);
    DeleteChildren(m.hwnd, state, &state.root);
    return 0;
}

LRESULT OnNcDestroy(const Msg &m)
{
    TreeState &state = m.state;
    // The view may outlive the record a little; it shows nothing of it from now on.
    if (state.widget)
        state.widget->setModel(nullptr);
    if (state.ownStates)
        ImageList_Destroy(state.states);
    state.states = nullptr;
    // Frees what is left without notifying anyone. live is a flat set of the items, so there is no
    // need to walk the tree; the root is part of the record and goes with it.
    for (Item *item : state.live)
        delete item;
    state.live.clear();
    state.root.kids.clear();
    state.caret = state.drop = state.downItem = state.editing = state.editCandidate = nullptr;
    return 0;
}

// Repaints because the highlight and the focus rectangle depend on who has the focus, then tells
// the parent window.
LRESULT OnFocus(const Msg &m)
{
    Refresh(m.state);
    Click(m.hwnd, m.state, m.message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
    return 0;
}

LRESULT OnStyleChanged(const Msg &m)
{
    TreeState &state = m.state;
    if (state.widget)
        state.widget->setRootIsDecorated((ControlStyle(m.hwnd) & TVS_LINESATROOT) != 0);
    // Check boxes can be switched on after creation. The images are made only if no state list is
    // set, so a list from the program is kept.
    if ((ControlStyle(m.hwnd) & TVS_CHECKBOXES) && !state.states) {
        state.states = MakeCheckBoxImageList();
        state.ownStates = true;
    }
    Refresh(state);
    return 0;
}

// Handles both buttons going down. It records what was hit, for the move and release handlers, and
// for the left button expands or selects at once.
LRESULT OnButtonDown(const Msg &m)
{
    TreeState &state = m.state;
    SetFocus(m.hwnd);
    // Done before the hit test, because ending the edit runs the parent's code, which may change
    // the items under the mouse.
    if (state.editor.Active())
        state.editor.End(true);
    const POINT pt { GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam) };
    UINT flags = 0;
    Item *item = HitTest(m.hwnd, state, pt, flags);
    state.downItem = item;
    state.downFlags = flags;
    state.downPoint = pt;
    state.buttonDown = true;
    if (m.message == WM_RBUTTONDOWN || !item)
        return 0;
    if (flags & TVHT_ONITEMBUTTON) {
        Expand(m.hwnd, state, item, TVE_TOGGLE, true);
        // The press has been used up by the button, so it must not start a drag afterwards.
        state.downItem = nullptr;
    } else if ((flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL))
               || ((ControlStyle(m.hwnd) & TVS_FULLROWSELECT) && (flags & TVHT_ONITEMRIGHT))) {
        // Has to be read before Select changes the caret. Only a click on the label of an item
        // that was already selected can lead to editing.
        const bool wasSelected = item == state.caret;
        Select(m.hwnd, state, item, TVC_BYMOUSE);
        state.editCandidate
            = wasSelected && (flags & TVHT_ONITEMLABEL) && (ControlStyle(m.hwnd) & TVS_EDITLABELS) ? item : nullptr;
    }
    return 0;
}

// Turns a press on an item followed by enough movement into a drag notification. Either direction
// is enough: with a system drag distance of 4, moving 3 pixels does nothing and moving 4 starts
// the drag.
LRESULT OnMouseMove(const Msg &m)
{
    TreeState &state = m.state;
    Item *item = state.downItem && state.live.count(state.downItem) ? state.downItem : nullptr;
    if (!state.buttonDown || !item || !(m.wParam & (MK_LBUTTON | MK_RBUTTON)) || (m.Style() & TVS_DISABLEDRAGDROP)
        || !(state.downFlags & TVHT_ONITEM))
        return 0;
    const POINT pt { GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam) };
    if (std::abs(pt.x - state.downPoint.x) < GetSystemMetrics(SM_CXDRAG)
        && std::abs(pt.y - state.downPoint.y) < GetSystemMetrics(SM_CYDRAG))
        return 0;
    state.downItem = nullptr;
    // With the press forgotten, the drag is announced once, and the release that follows is not
    // reported as a click.
    state.buttonDown = false;
    NotifyTree(m.hwnd, (m.wParam & MK_LBUTTON) ? TVN_BEGINDRAGW : TVN_BEGINRDRAGW, 0, nullptr, item, state.downPoint);
    return 0;
}

// Completes a press that did not become a drag. A release without a recorded press is ignored.
LRESULT OnButtonUp(const Msg &m)
{
    TreeState &state = m.state;
    if (!state.buttonDown)
        return 0;
    state.buttonDown = false;
    Item *item = state.downItem && state.live.count(state.downItem) ? state.downItem : nullptr;
    const UINT flags = state.downFlags;
    state.downItem = nullptr;
    if (m.message == WM_RBUTTONUP) {
        // If the parent window does not handle the right click itself, the control asks for a
        // context menu, whose position must be in screen coordinates.
        if (!SendSimpleNotify(m.hwnd, NM_RCLICK)) {
            POINT screen { GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam) };
            ClientToScreen(m.hwnd, &screen);
            SendMessageW(m.hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m.hwnd), MAKELPARAM(screen.x, screen.y));
        }
        return 0;
    }
    // The parent hears of the click before a check box changes, as it always has.
    SendSimpleNotify(m.hwnd, NM_CLICK);
    if (state.editCandidate && state.editCandidate == item)
        SetTimer(m.hwnd, kEditTimer, GetDoubleClickTime(), nullptr);
    // The item is looked up again because the parent may have deleted it while handling the click.
    if (item && (flags & TVHT_ONITEMSTATEICON) && state.live.count(item))
        ToggleStateImage(m.hwnd, state, item);
    return 0;
}

LRESULT OnTimer(const Msg &m)
{
    TreeState &state = m.state;
    if (m.wParam != kEditTimer)
        return m.Default();
    // A window timer keeps firing until it is killed, and the edit should start only once.
    KillTimer(m.hwnd, kEditTimer);
    // The edit starts only if the selection has not moved on since the click. The label is not
    // opened for an item that was deleted meanwhile.
    if (state.editCandidate && state.editCandidate == state.caret && state.live.count(state.editCandidate))
        BeginEdit(m.hwnd, state, state.editCandidate);
    state.editCandidate = nullptr;
    return 0;
}

LRESULT OnChar(const Msg &m)
{
    TreeState &state = m.state;
    if (m.wParam >= 32 && state.caret) {
        // Typing finds the next shown item that starts with what was typed.
        const DWORD now = GetTickCount();
        // Typing starts afresh after a pause of more than a second. The unsigned difference stays
        // right when the tick count wraps: from 0xFFFFFF00 to 0x00000100 it is 0x200, or 512 ms.
        if (now - state.searchTime > 1000)
            state.search.clear();
        state.searchTime = now;
        state.search += static_cast<wchar_t>(m.wParam);
        // A first letter looks beyond the selected item, so typing it again after a pause goes on
        // to the next match. With more letters the search begins at the selected item, which keeps
        // it selected as long as it still matches.
        Item *start = state.search.size() == 1 ? NextVisible(state.caret) : state.caret;
        if (!start)
            start = NextItem(state, TVGN_ROOT, nullptr);
        for (Item *i = start; i;) {
            const std::wstring text = DisplayText(m.hwnd, i);
            if (text.size() >= state.search.size()
                && CompareText(text.substr(0, state.search.size()), state.search) == 0) {
                Select(m.hwnd, state, i, TVC_BYKEYBOARD);
                break;
            }
            i = NextVisible(i);
            // Wraps to the top after the last shown item; coming back to start means that nothing
            // matched.
            if (!i)
                i = NextItem(state, TVGN_ROOT, nullptr);
            if (i == start)
                break;
        }
    }
    return 0;
}

// Cancels the pending label edit from the first click, then opens or closes the item unless the
// parent window answered NM_DBLCLK with nonzero. Only the icon and the label react.
LRESULT OnDoubleClick(const Msg &m)
{
    TreeState &state = m.state;
    KillTimer(m.hwnd, kEditTimer);
    state.editCandidate = nullptr;
    const POINT pt { GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam) };
    UINT flags = 0;
    Item *item = HitTest(m.hwnd, state, pt, flags);
    if (!SendSimpleNotify(m.hwnd, NM_DBLCLK) && item && (flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL)))
        Expand(m.hwnd, state, item, TVE_TOGGLE, true);
    return 0;
}

LRESULT OnRightDoubleClick(const Msg &m)
{
    SendSimpleNotify(m.hwnd, NM_RDBLCLK);
    return 0;
}

LRESULT OnInsertItem(const Msg &m)
{
    const auto *in = m.Pointer<const TVINSERTSTRUCTW>();
    return in ? reinterpret_cast<LRESULT>(Insert(m.hwnd, m.state, *in)) : 0;
}

LRESULT OnDeleteItem(const Msg &m)
{
    TreeState &state = m.state;
    const auto h = reinterpret_cast<HTREEITEM>(m.lParam);
    // A null handle or TVI_ROOT empties the whole tree.
    if (!h || h == TVI_ROOT) {
        DeleteChildren(m.hwnd, state, &state.root);
        return TRUE;
    }
    Item *item = Resolve(state, h);
    if (!item)
        return FALSE;
    DeleteItem(m.hwnd, state, item);
    return TRUE;
}

// Handles the program's own expand calls, which pass byUser as false. A collapse with reset also
// deletes the children and clears TVIS_EXPANDEDONCE, so the next expansion notifies the parent
// again and it can fill the item anew.
LRESULT OnExpand(const Msg &m)
{
    TreeState &state = m.state;
    Item *item = Resolve(state, reinterpret_cast<HTREEITEM>(m.lParam));
    if (!item)
        return FALSE;
    if (m.wParam & TVE_COLLAPSERESET) {
        Expand(m.hwnd, state, item, TVE_COLLAPSE, false);
        DeleteChildren(m.hwnd, state, item);
        item->state &= ~(TVIS_EXPANDED | TVIS_EXPANDEDONCE);
        return TRUE;
    }
    return Expand(m.hwnd, state, item, static_cast<UINT>(m.wParam), false);
}

LRESULT OnGetNextItem(const Msg &m)
{
    const auto h = reinterpret_cast<HTREEITEM>(m.lParam);
    Item *item = h == TVI_ROOT ? nullptr : Resolve(m.state, h);
    // A stale handle gives 0. Without this check it would look like null and be answered for the
    // hidden root.
    if (h && h != TVI_ROOT && !item)
        return 0;
    return reinterpret_cast<LRESULT>(NextItem(m.state, static_cast<UINT>(m.wParam), item));
}

LRESULT OnSelectItem(const Msg &m)
{
    TreeState &state = m.state;
    Item *item = m.lParam ? Resolve(state, reinterpret_cast<HTREEITEM>(m.lParam)) : nullptr;
    if (m.lParam && !item)
        return FALSE;
    // The low byte selects the action; any flags above it are ignored.
    switch (m.wParam & 0xFF) {
    case TVGN_CARET:
        return Select(m.hwnd, state, item, TVC_UNKNOWN);
    case TVGN_DROPHILITE:
        // At most one item carries the drop highlight, so the previous one loses it first. A null
        // item just removes the highlight, and the parent window is not notified.
        if (state.drop && state.live.count(state.drop))
            state.drop->state &= ~TVIS_DROPHILITED;
        state.drop = item;
        if (item)
            item->state |= TVIS_DROPHILITED;
        Refresh(state);
        return TRUE;
    case TVGN_FIRSTVISIBLE:
        if (item && state.widget)
            state.widget->scrollTo(Model(state)->IndexOf(item), QAbstractItemView::PositionAtTop);
        return item != nullptr;
    default:
        return FALSE;
    }
}

LRESULT OnGetItem(const Msg &m)
{
    auto *in = m.Pointer<TVITEMW>();
    Item *item = in ? Resolve(m.state, in->hItem) : nullptr;
    if (!item)
        return FALSE;
    if (in->mask & TVIF_TEXT)
        CopyText(DisplayText(m.hwnd, item), in->pszText, in->cchTextMax);
    if (in->mask & TVIF_IMAGE)
        in->iImage = item->image;
    if (in->mask & TVIF_SELECTEDIMAGE)
        in->iSelectedImage = item->selectedImage;
    if (in->mask & TVIF_PARAM)
        in->lParam = item->lParam;
    // A stateMask of 0 is taken as a request for all 16 state bits.
    if (in->mask & TVIF_STATE)
        in->state = item->state & (in->stateMask ? in->stateMask : 0xFFFFu);
    if (in->mask & TVIF_CHILDREN)
        in->cChildren = item->kids.empty() ? item->children : 1;
    return TRUE;
}

LRESULT OnSetItem(const Msg &m)
{
    const auto *in = m.Pointer<const TVITEMW>();
    Item *item = in ? Resolve(m.state, in->hItem) : nullptr;
    if (!item)
        return FALSE;
    ApplyItem(m.hwnd, m.state, item, *in);
    return TRUE;
}

LRESULT OnGetItemState(const Msg &m)
{
    Item *item = Resolve(m.state, reinterpret_cast<HTREEITEM>(m.wParam));
    return item ? (item->state & static_cast<UINT>(m.lParam)) : 0;
}

LRESULT OnGetItemRect(const Msg &m)
{
    auto *rect = m.Pointer<RECT>();
    if (!rect)
        return FALSE;
    // The caller puts the item handle into the first bytes of the very RECT that receives the
    // answer, so it has to be read before ItemRect writes there.
    Item *item = Resolve(m.state, *m.Pointer<HTREEITEM>());
    return item && ItemRect(m.hwnd, m.state, item, m.wParam != 0, *rect);
}

LRESULT OnHitTest(const Msg &m)
{
    auto *info = m.Pointer<TVHITTESTINFO>();
    if (!info)
        return 0;
    info->hItem = HitTest(m.hwnd, m.state, info->pt, info->flags);
    return reinterpret_cast<LRESULT>(info->hItem);
}

// Number of whole rows that fit into the client area: 200 pixels with rows of 18 give 11. The row
// height is kept at 1 or more so that the division holds when the view has no row to measure.
LRESULT OnGetVisibleCount(const Msg &m)
{
    RECT client;
    GetClientRect(m.hwnd, &client);
    const int row = m.state.widget ? std::max(1, m.state.widget->sizeHintForRow(0)) : 18;
    return (client.bottom - client.top) / std::max(row, 1);
}

// Sets or returns the normal or the state image list, and in both cases answers with the list that
// was in place before.
LRESULT OnImageList(const Msg &m)
{
    TreeState &state = m.state;
    HIMAGELIST &slot = m.wParam == TVSIL_STATE ? state.states : state.normal;
    HIMAGELIST old = slot;
    if (m.message == TVM_SETIMAGELIST) {
        if (m.wParam == TVSIL_STATE && state.ownStates) {
            // The program's list replaces the one the control made.
            ImageList_Destroy(state.states);
            state.ownStates = false;
            // The old list has just been destroyed, so null is returned in place of its handle.
            old = nullptr;
        }
        slot = reinterpret_cast<HIMAGELIST>(m.lParam);
        if (state.widget)
            state.widget->doItemsLayout();
        Refresh(state);
    }
    return reinterpret_cast<LRESULT>(old);
}

LRESULT OnSortChildren(const Msg &m)
{
    TreeState &state = m.state;
    const TVSORTCB *callback = m.message == TVM_SORTCHILDRENCB ? m.Pointer<const TVSORTCB>() : nullptr;
    // With a callback the parent item comes from the structure; otherwise lParam is the handle
    // itself.
    const HTREEITEM h = callback ? callback->hParent : reinterpret_cast<HTREEITEM>(m.lParam);
    Item *parent = !h || h == TVI_ROOT ? &state.root : Resolve(state, h);
    if (!parent || (m.message == TVM_SORTCHILDRENCB && (!callback || !callback->lpfnCompare)))
        return FALSE;
    TreeModel *model = Model(state);
    if (model)
        model->BeginReset();
    SortKids(m.hwnd, state, parent, m.message == TVM_SORTCHILDREN && m.wParam, callback);
    if (model) {
        model->EndReset();
        SyncExpansion(state, &state.root);
    }
    return TRUE;
}

// Opens the ancestors from the outermost inwards, so each is already in view when it expands, and
// then scrolls to the item. The item is checked again first, since an expansion can run the
// parent's code.
LRESULT OnEnsureVisible(const Msg &m)
{
    TreeState &state = m.state;
    Item *item = Resolve(state, reinterpret_cast<HTREEITEM>(m.lParam));
    if (!item)
        return FALSE;
    std::vector<Item *> chain;
    for (Item *p = item->parent; p && p->parent; p = p->parent)
        chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (!((*it)->state & TVIS_EXPANDED))
            Expand(m.hwnd, state, *it, TVE_EXPAND, false);
    if (state.widget && state.live.count(item))
        state.widget->scrollTo(Model(state)->IndexOf(item));
    return TRUE;
}

// Makes a drag image from the unselected icon and the label in the view's font. The height is that
// of a row, or 18 without a view.
LRESULT OnCreateDragImage(const Msg &m)
{
    TreeState &state = m.state;
    Item *item = Resolve(state, reinterpret_cast<HTREEITEM>(m.lParam));
    if (!item)
        return 0;
    const QImage icon = state.normal ? ImageListImage(state.normal, DisplayImage(m.hwnd, item, false)) : QImage();
    const QFont font = state.widget ? state.widget->font() : QFont();
    const int height = state.widget ? state.widget->sizeHintForRow(0) : 18;
    return reinterpret_cast<LRESULT>(MakeItemDragImage(icon, ToQString(DisplayText(m.hwnd, item)), font, height));
}

LRESULT OnEditLabel(const Msg &m)
{
    Item *item = Resolve(m.state, reinterpret_cast<HTREEITEM>(m.lParam));
    return reinterpret_cast<LRESULT>(BeginEdit(m.hwnd, m.state, item));
}

LRESULT OnEndEditLabelNow(const Msg &m)
{
    if (!m.state.editor.Active())
        return FALSE;
    // A wParam of 0 keeps the typed text; nonzero cancels the edit.
    m.state.editor.End(m.wParam == 0);
    return TRUE;
}

LRESULT OnGetEditControl(const Msg &m)
{
    return reinterpret_cast<LRESULT>(m.state.editor.EditWindow());
}

LRESULT OnSetIndent(const Msg &m)
{
    TreeState &state = m.state;
    // An indent below 5 is raised to 5, so asking for 2 gives 5, and TVM_GETINDENT reports that
    // value.
    state.indent = std::max<int>(static_cast<int>(m.wParam), 5);
    if (state.widget)
        state.widget->setIndentation(state.indent);
    return 0;
}

LRESULT OnGetItemHeight(const Msg &m)
{
    TreeState &state = m.state;
    return state.itemHeight > 0 ? state.itemHeight : state.widget ? state.widget->sizeHintForRow(0) : 18;
}

LRESULT OnSetItemHeight(const Msg &m)
{
    TreeState &state = m.state;
    const LRESULT old = state.itemHeight;
    // Only the low 16 bits count, read as signed. 24 sets 24, while 0 or 0xFFFF, which reads as
    // -1, goes back to the automatic height.
    state.itemHeight = static_cast<short>(m.wParam) > 0 ? static_cast<short>(m.wParam) : -1;
    if (state.widget) {
        state.widget->setUniformRowHeights(true);
        state.widget->doItemsLayout();
    }
    return old;
}

// Sets the background or text colour and returns the old one. CLR_NONE has the same value as -1,
// so passing -1 goes back to having no colour set: palette text and no background fill.
LRESULT OnSetColour(const Msg &m)
{
    TreeState &state = m.state;
    COLORREF &slot = m.message == TVM_SETBKCOLOR ? state.bk : state.text;
    const COLORREF old = slot;
    slot = static_cast<COLORREF>(m.lParam);
    Refresh(state);
    return static_cast<LRESULT>(old == CLR_NONE ? static_cast<COLORREF>(-1) : old);
}

// The window procedure. The table is static, so it is built on the first message and shared by all
// tree views; what belongs to one control arrives in the Msg. Handlers listed for two messages
// look at m.message to tell them apart.
LRESULT CALLBACK TreeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    static const Control control {
        { WM_NCCREATE, &OnNcCreate },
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
        { WM_KEYDOWN, [](const Msg &m) -> LRESULT { return KeyDown(m.hwnd, m.state, m.wParam); } },
        { TVM_INSERTITEMW, &OnInsertItem },
        { TVM_DELETEITEM, &OnDeleteItem },
        { TVM_EXPAND, &OnExpand },
        { TVM_GETNEXTITEM, &OnGetNextItem },
        { TVM_SELECTITEM, &OnSelectItem },
        { TVM_GETITEMW, &OnGetItem },
        { TVM_SETITEMW, &OnSetItem },
        { TVM_GETITEMSTATE, &OnGetItemState },
        { TVM_GETITEMRECT, &OnGetItemRect },
        { TVM_HITTEST, &OnHitTest },
        { TVM_GETCOUNT, [](const Msg &m) -> LRESULT { return static_cast<LRESULT>(m.state.live.size()); } },
        { TVM_GETVISIBLECOUNT, &OnGetVisibleCount },
        { TVM_SETIMAGELIST, &OnImageList },
        { TVM_GETIMAGELIST, &OnImageList },
        { TVM_SORTCHILDREN, &OnSortChildren },
        { TVM_SORTCHILDRENCB, &OnSortChildren },
        { TVM_ENSUREVISIBLE, &OnEnsureVisible },
        { TVM_CREATEDRAGIMAGE, &OnCreateDragImage },
        { TVM_EDITLABELW, &OnEditLabel },
        { TVM_ENDEDITLABELNOW, &OnEndEditLabelNow },
        { TVM_GETEDITCONTROL, &OnGetEditControl },
        { TVM_GETINDENT, [](const Msg &m) -> LRESULT { return m.state.indent; } },
        { TVM_SETINDENT, &OnSetIndent },
        { TVM_GETITEMHEIGHT, &OnGetItemHeight },
        { TVM_SETITEMHEIGHT, &OnSetItemHeight },
        { TVM_SETBKCOLOR, &OnSetColour },
        { TVM_SETTEXTCOLOR, &OnSetColour },
        { TVM_GETBKCOLOR, [](const Msg &m) -> LRESULT { return static_cast<LRESULT>(m.state.bk); } },
        { TVM_GETTEXTCOLOR, [](const Msg &m) -> LRESULT { return static_cast<LRESULT>(m.state.text); } },
    };
    return control.Dispatch(hwnd, message, wParam, lParam);
}

} // namespace treeview

// Registers the class with room for one pointer in each window's extra bytes. CS_DBLCLKS is needed
// because Windows sends double click messages only to classes that have it, and OnDoubleClick
// depends on them.
void RegisterTreeViewClass()
{
    RegisterSystemClass(WC_TREEVIEWW, &treeview::TreeProc, CS_DBLCLKS, sizeof(LONG_PTR),
                        LoadCursorW(nullptr, IDC_ARROW), nullptr, &treeview::MakeTreeWidget);
}

} // namespace vn::user
