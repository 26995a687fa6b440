// The header control over a Qt header view: the column titles above a list,
// whose clicks and divider drags the parent hears of.
#include "CommonControls.h"
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QMouseEvent>

namespace vn::user {

namespace header {

// Keeps the columns of a header window in HdState and shows them through a Qt header view whose
// model reads that state directly. Messages sent to the window arrive at HeaderProc, whose
// handlers change the state; those that alter items or the image list then call Sync, which resets
// the model and applies the stored widths. In the other direction, a divider drag in the view
// writes the new width into the state and tells the parent by WM_NOTIFY. Items are stored by
// index, and a separate order list says where each one stands, so inserting or deleting has to
// update both.
struct HdItem {
    std::wstring text;
    int cxy { 50 };
    int fmt { HDF_LEFT | HDF_STRING };
    LPARAM lParam { 0 };
    int image { -1 };
};

class HeaderWidget;

struct HdState : ControlRecord {
    std::vector<HdItem> items;
    // Holds each index from 0 to the item count less one exactly once. With {2, 0, 1}, item 2
    // comes first, then item 0, then item 1. Other code uses these values to index items without a
    // check.
    std::vector<int> order; // display position to index
    HIMAGELIST images { nullptr };
    QPointer<HeaderWidget> widget;
    // Set from the first resize of a drag until the button is released, with the dragged item's
    // index in tracked.
    bool tracking { false };
    int tracked { -1 };
    // True while Sync sets widths itself, so that the resize signals this causes are not taken for
    // a drag.
    bool syncing { false };
};

HdState *State(HWND hwnd) { return RecordOf<HdState>(hwnd); }
constexpr int kHeight = 22;

// Has columns but no rows, since only the titles are shown. It keeps no copy of the items, so a
// change to them must be followed by Reset before the view asks again.
class HdModel final : public QAbstractTableModel {
public:
    HdModel(HdState *state, QObject *parent) : QAbstractTableModel(parent), m_state(state) {}
    int rowCount(const QModelIndex &) const override { return 0; }
    int columnCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_state->items.size());
    }
    QVariant data(const QModelIndex &, int) const override { return QVariant(); }
    QVariant headerData(int section, Qt::Orientation, int role) const override
    {
        if (section < 0 || section >= static_cast<int>(m_state->items.size()))
            return QVariant();
        const HdItem &item = m_state->items[static_cast<size_t>(section)];
        if (role == Qt::DisplayRole)
            return ToQString(item.text);
        if (role == Qt::DecorationRole && (item.fmt & HDF_IMAGE) && m_state->images)
            return QPixmap::fromImage(ImageListImage(m_state->images, item.image));
        if (role == Qt::TextAlignmentRole) {
            // Left is what remains when the format is neither right nor centre.
            const int j = item.fmt & HDF_JUSTIFYMASK;
            return QVariant::fromValue(j == HDF_RIGHT    ? Qt::AlignRight | Qt::AlignVCenter
                                       : j == HDF_CENTER ? Qt::AlignCenter
                                                         : Qt::AlignLeft | Qt::AlignVCenter);
        }
        return QVariant();
    }
    // The items have already changed by the time this is called, so nothing stands between the two
    // calls; they only make the view read the columns again.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    HdState *m_state;
};

// An index outside the items still sends the notification, but with pitem null. The item lives on
// this stack frame, so the parent may use it only while it handles the message.
LRESULT NotifyHeader(HWND hwnd, UINT code, int index, int button = 0)
{
    HdState *state = State(hwnd);
    NMHEADERW nm {};
    HDITEMW item {};
    nm.iItem = index;
    nm.iButton = button;
    if (state && index >= 0 && index < static_cast<int>(state->items.size())) {
        // The mask names just the fields filled in below; text and image are not passed.
        item.mask = HDI_WIDTH | HDI_LPARAM | HDI_FORMAT;
        item.cxy = state->items[static_cast<size_t>(index)].cxy;
        item.lParam = state->items[static_cast<size_t>(index)].lParam;
        item.fmt = state->items[static_cast<size_t>(index)].fmt;
        nm.pitem = &item;
    }
    return SendNotify(hwnd, code, &nm.hdr);
}

class HeaderWidget final : public QHeaderView {
public:
    HeaderWidget(HWND hwnd, HdState *state, QWidget *parent)
        : QHeaderView(Qt::Horizontal, parent), m_hwnd(hwnd), m_state(state), m_model(new HdModel(state, this))
    {
        setModel(m_model);
        setSectionsClickable(true);
        setStretchLastSection(false);
        setHighlightSections(false);
        QObject::connect(this, &QHeaderView::sectionClicked, this,
                         [this](int section) { NotifyHeader(m_hwnd, HDN_ITEMCLICKW, section); });
        // Dragging a 50 wide column to 53 and then 55 sends HDN_BEGINTRACKW with 50, then
        // HDN_TRACKW with 53 and again with 55. The begin notification goes out before cxy is
        // stored, so it still carries the old width.
        QObject::connect(this, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
            if (m_state->syncing || section < 0 || section >= static_cast<int>(m_state->items.size()))
                return;
            if (!m_state->tracking) {
                m_state->tracking = true;
                m_state->tracked = section;
                NotifyHeader(m_hwnd, HDN_BEGINTRACKW, section);
            }
            m_state->items[static_cast<size_t>(section)].cxy = size;
            NotifyHeader(m_hwnd, HDN_TRACKW, section);
        });
        // Mouse events of a scroll area arrive at its viewport, so the end of a drag has to be
        // watched for there.
        viewport()->installEventFilter(this);
    }
    void Sync()
    {
        // resizeSection emits sectionResized at once; without the flag, each width set here would
        // reach the parent as a drag.
        m_state->syncing = true;
        // The reset comes first so that the view has a section for each item before widths are
        // set.
        m_model->Reset();
        for (size_t i = 0; i < m_state->items.size(); ++i)
            resizeSection(static_cast<int>(i), m_state->items[i].cxy);
        m_state->syncing = false;
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && m_state->tracking) {
            m_state->tracking = false;
            // Copied for the queued call, as a new drag could change tracked before it runs. After
            // the drag above, the parent gets HDN_ENDTRACKW and then HDN_ITEMCHANGEDW, both with
            // 55.
            const int section = m_state->tracked;
            // The drag is over once the button is up: the parent lays out again.
            QMetaObject::invokeMethod(
                this,
                [this, section] {
                    NotifyHeader(m_hwnd, HDN_ENDTRACKW, section);
                    NotifyHeader(m_hwnd, HDN_ITEMCHANGEDW, section);
                },
                Qt::QueuedConnection);
        }
        // The release is passed on, because the view needs it to finish its own drag or click.
        return QHeaderView::eventFilter(object, event);
    }

private:
    HWND m_hwnd;
    HdState *m_state;
    HdModel *m_model;
};

// Items may already be in the state when the widget is made, so it is synced once here. A window
// without a record gets no widget.
QWidget *MakeHeaderWidget(Window &window, QWidget *parent)
{
    HdState *state = State(window.handle);
    if (!state)
        return nullptr;
    auto *widget = new HeaderWidget(window.handle, state, parent);
    state->widget = widget;
    widget->Sync();
    return widget;
}

void Sync(HdState &state)
{
    // Without a widget the state alone is kept; MakeHeaderWidget brings a later widget up to date.
    if (state.widget)
        state.widget->Sync();
}

// Changes only the fields named in the mask and leaves the others as they were. A negative width
// becomes 0, so the sums in ItemRect never run backwards. HDI_ORDER is not handled here but in
// OnInsertItem.
void ApplyItem(HdItem &item, const HDITEMW &in)
{
    if (in.mask & HDI_TEXT)
        item.text = TextFrom(in.pszText);
    if (in.mask & HDI_WIDTH)
        item.cxy = std::max(in.cxy, 0);
    if (in.mask & HDI_FORMAT)
        item.fmt = in.fmt;
    if (in.mask & HDI_LPARAM)
        item.lParam = in.lParam;
    if (in.mask & HDI_IMAGE)
        item.image = in.iImage;
}

// Adds up widths in display order until the item is met. With widths 50, 30 and 20 and order {2,
// 0, 1}, item 0 spans x 20 to 70. An index that is not in the order gives an empty rectangle.
RECT ItemRect(HWND hwnd, HdState &state, int index)
{
    RECT client;
    GetClientRect(hwnd, &client);
    int x = 0;
    for (int position = 0; position < static_cast<int>(state.order.size()); ++position) {
        const int i = state.order[static_cast<size_t>(position)];
        const int w = state.items[static_cast<size_t>(i)].cxy;
        if (i == index)
            return { x, 0, x + w, client.bottom };
        x += w;
    }
    return {};
}

using Control = ControlWindow<HdState>;
using Msg = Control::Msg;

LRESULT OnInsertItem(const Msg &m)
{
    HdState &state = m.state;
    const auto *in = m.Pointer<const HDITEMW>();
    if (!in)
        return -1;
    // An index past the end appends the item, and the index really used is what the caller gets
    // back.
    const int at = std::clamp<int>(static_cast<int>(m.wParam), 0, static_cast<int>(state.items.size()));
    HdItem item;
    ApplyItem(item, *in);
    state.items.insert(state.items.begin() + at, item);
    // Items at or after the new one have moved up by one. With order {1, 0} and an insert at 1,
    // the list becomes {2, 0}, and adding 1 at position 1 gives {2, 1, 0}. Without this step,
    // index 1 would stand there twice.
    for (int &o : state.order)
        if (o >= at)
            ++o;
    // Without HDI_ORDER the display position is taken to be the index itself.
    const int position
        = (in->mask & HDI_ORDER) ? std::clamp<int>(in->iOrder, 0, static_cast<int>(state.order.size())) : at;
    state.order.insert(state.order.begin() + std::min<int>(position, static_cast<int>(state.order.size())), at);
    Sync(state);
    return at;
}

LRESULT OnDeleteItem(const Msg &m)
{
    HdState &state = m.state;
    const int at = static_cast<int>(m.wParam);
    if (at < 0 || at >= static_cast<int>(state.items.size()))
        return FALSE;
    state.items.erase(state.items.begin() + at);
    // The search must succeed, as erasing the end iterator is undefined; it does so as long as
    // each index stands in the order once.
    state.order.erase(std::find(state.order.begin(), state.order.end(), at));
    // Closes the gap in the numbering: deleting item 0 from {2, 0, 1} leaves {2, 1}, which becomes
    // {1, 0}.
    for (int &o : state.order)
        if (o > at)
            --o;
    Sync(state);
    return TRUE;
}

LRESULT OnSetItem(const Msg &m)
{
    const auto *in = m.Pointer<const HDITEMW>();
    const int at = static_cast<int>(m.wParam);
    if (!in || at < 0 || at >= static_cast<int>(m.state.items.size()))
        return FALSE;
    // The parent may change the items while it is asked.
    if (NotifyHeader(m.hwnd, HDN_ITEMCHANGINGW, at) || at >= static_cast<int>(m.state.items.size()))
        return FALSE;
    // The item is looked up only now, since a reference taken before the notification could
    // dangle. HDN_ITEMCHANGINGW carried the old values, and a nonzero answer to it refuses the
    // change; HDN_ITEMCHANGEDW carries the new ones.
    ApplyItem(m.state.items[static_cast<size_t>(at)], *in);
    Sync(m.state);
    NotifyHeader(m.hwnd, HDN_ITEMCHANGEDW, at);
    return TRUE;
}

LRESULT OnGetItem(const Msg &m)
{
    HdState &state = m.state;
    auto *in = m.Pointer<HDITEMW>();
    const int at = static_cast<int>(m.wParam);
    if (!in || at < 0 || at >= static_cast<int>(state.items.size()))
        return FALSE;
    const HdItem &item = state.items[static_cast<size_t>(at)];
    if (in->mask & HDI_TEXT)
        CopyText(item.text, in->pszText, in->cchTextMax);
    if (in->mask & HDI_WIDTH)
        in->cxy = item.cxy;
    if (in->mask & HDI_FORMAT)
        in->fmt = item.fmt;
    if (in->mask & HDI_LPARAM)
        in->lParam = item.lParam;
    if (in->mask & HDI_IMAGE)
        in->iImage = item.image;
    // The order maps positions to indexes, so the position is found by searching: item 0 in {2, 0,
    // 1} gives 1.
    if (in->mask & HDI_ORDER)
        in->iOrder = static_cast<int>(std::find(state.order.begin(), state.order.end(), at) - state.order.begin());
    return TRUE;
}

// Moves nothing itself: it fills in the position the header should take and cuts that strip off
// the top of the caller's rectangle. For a rectangle 200 by 100 at the origin and a height of 22,
// the header gets 200 by 22 and the rectangle's top becomes 22. A hidden header has height 0 and
// leaves the rectangle as it was.
LRESULT OnLayout(const Msg &m)
{
    auto *layout = m.Pointer<HDLAYOUT>();
    if (!layout || !layout->prc || !layout->pwpos)
        return FALSE;
    const int height = (m.Style() & HDS_HIDDEN) ? 0
                       : m.state.widget        ? std::max(m.state.widget->sizeHint().height(), 1)
                                               : kHeight;
    *layout->pwpos = {};
    layout->pwpos->hwnd = m.hwnd;
    layout->pwpos->x = layout->prc->left;
    layout->pwpos->y = layout->prc->top;
    layout->pwpos->cx = layout->prc->right - layout->prc->left;
    layout->pwpos->cy = height;
    layout->pwpos->flags = SWP_NOZORDER;
    layout->prc->top += height;
    return TRUE;
}

LRESULT OnGetItemRect(const Msg &m)
{
    auto *rect = m.Pointer<RECT>();
    const int at = static_cast<int>(m.wParam);
    if (!rect || at < 0 || at >= static_cast<int>(m.state.items.size()))
        return FALSE;
    *rect = ItemRect(m.hwnd, m.state, at);
    return TRUE;
}

LRESULT OnHitTest(const Msg &m)
{
    auto *info = m.Pointer<HDHITTESTINFO>();
    if (!info)
        return -1;
    info->iItem = -1;
    info->flags = HHT_NOWHERE;
    // Item spans do not overlap, as the right edge is left out, so at most one matches and the
    // loop can go by index. A zero-width item is never hit.
    for (int i = 0; i < static_cast<int>(m.state.items.size()); ++i) {
        const RECT r = ItemRect(m.hwnd, m.state, i);
        if (info->pt.x >= r.left && info->pt.x < r.right) {
            info->iItem = i;
            // The last 4 pixels count as the divider: for an item from 0 to 50, x 46 is on it and
            // x 45 is on the title.
            info->flags = r.right - info->pt.x <= 4 ? HHT_ONDIVIDER : HHT_ONHEADER;
        }
    }
    return info->iItem;
}

LRESULT OnSetImageList(const Msg &m)
{
    HIMAGELIST old = m.state.images;
    m.state.images = reinterpret_cast<HIMAGELIST>(m.lParam);
    Sync(m.state);
    // The previous list is handed back and not destroyed, so releasing it is left to the caller.
    return reinterpret_cast<LRESULT>(old);
}

LRESULT OnOrderToIndex(const Msg &m)
{
    // A position outside the order comes back unchanged.
    return m.wParam < m.state.order.size() ? m.state.order[m.wParam] : static_cast<LRESULT>(m.wParam);
}

LRESULT OnGetOrderArray(const Msg &m)
{
    auto *order = m.Pointer<int>();
    // The count must match exactly, as the copy below writes one int for each item into the
    // caller's array.
    if (!order || m.wParam != m.state.items.size())
        return FALSE;
    std::copy(m.state.order.begin(), m.state.order.end(), order);
    return TRUE;
}

LRESULT OnSetOrderArray(const Msg &m)
{
    const auto *order = m.Pointer<const int>();
    if (!order || m.wParam != m.state.items.size())
        return FALSE;
    std::vector<int> next(order, order + m.wParam);
    std::vector<int> sorted = next;
    // Sorted, a valid order reads 0, 1, 2 and so on. {0, 2, 2} fails at place 1, so duplicates,
    // gaps and values out of range are refused and the old order stays. This keeps the order
    // usable as an index into items.
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i] != static_cast<int>(i))
            return FALSE;
    m.state.order = next;
    return TRUE;
}

LRESULT CALLBACK HeaderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The table is built on the first call and shared by all header windows; what belongs to one
    // window reaches the handlers through Msg.
    static const Control control {
        { WM_PAINT, &Control::PaintedByWidget },
        { HDM_GETITEMCOUNT, [](const Msg &m) -> LRESULT { return static_cast<LRESULT>(m.state.items.size()); } },
        { HDM_INSERTITEMW, &OnInsertItem },
        { HDM_DELETEITEM, &OnDeleteItem },
        { HDM_GETITEMW, &OnGetItem },
        { HDM_SETITEMW, &OnSetItem },
        { HDM_LAYOUT, &OnLayout },
        { HDM_GETITEMRECT, &OnGetItemRect },
        { HDM_HITTEST, &OnHitTest },
        { HDM_SETIMAGELIST, &OnSetImageList },
        { HDM_GETIMAGELIST, [](const Msg &m) -> LRESULT { return reinterpret_cast<LRESULT>(m.state.images); } },
        { HDM_ORDERTOINDEX, &OnOrderToIndex },
        { HDM_GETORDERARRAY, &OnGetOrderArray },
        { HDM_SETORDERARRAY, &OnSetOrderArray },
    };
    return control.Dispatch(hwnd, message, wParam, lParam);
}

} // namespace header

void RegisterHeaderClass()
{
    // CS_DBLCLKS is what makes Windows classes receive double-click messages. MakeHeaderWidget is
    // handed over here as the maker of the class's widget.
    RegisterSystemClass(WC_HEADERW, &header::HeaderProc, CS_DBLCLKS, sizeof(LONG_PTR), LoadCursorW(nullptr, IDC_ARROW),
                        nullptr, &header::MakeHeaderWidget);
}

} // namespace vn::user
