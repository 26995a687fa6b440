// The header control over a Qt header view: the column titles above a list,
// whose clicks and divider drags the parent hears of.
#include "CommonControls.h"
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QMouseEvent>

namespace vn::user {

namespace header {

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
    std::vector<int> order; // display position to index
    HIMAGELIST images { nullptr };
    QPointer<HeaderWidget> widget;
    bool tracking { false };
    int tracked { -1 };
    bool syncing { false };
};

HdState *State(HWND hwnd) { return reinterpret_cast<HdState *>(GetWindowLongPtrW(hwnd, 0)); }
constexpr int kHeight = 22;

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
            const int j = item.fmt & HDF_JUSTIFYMASK;
            return QVariant::fromValue(j == HDF_RIGHT    ? Qt::AlignRight | Qt::AlignVCenter
                                       : j == HDF_CENTER ? Qt::AlignCenter
                                                         : Qt::AlignLeft | Qt::AlignVCenter);
        }
        return QVariant();
    }
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    HdState *m_state;
};

LRESULT NotifyHeader(HWND hwnd, UINT code, int index, int button = 0)
{
    HdState *state = State(hwnd);
    NMHEADERW nm {};
    HDITEMW item {};
    nm.iItem = index;
    nm.iButton = button;
    if (state && index >= 0 && index < static_cast<int>(state->items.size())) {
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
        viewport()->installEventFilter(this);
    }
    void Sync()
    {
        m_state->syncing = true;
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
        return QHeaderView::eventFilter(object, event);
    }

private:
    HWND m_hwnd;
    HdState *m_state;
    HdModel *m_model;
};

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
    if (state.widget)
        state.widget->Sync();
}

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

LRESULT CALLBACK HeaderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    HdState *state = State(hwnd);
    RecordScope scope(state);
    if (!state && message != WM_NCCREATE)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new HdState));
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, 0, 0);
        Retire(state);
        return 0;
    case WM_PAINT:
        ValidateRect(hwnd, nullptr);
        return 0;
    case HDM_GETITEMCOUNT:
        return static_cast<LRESULT>(state->items.size());
    case HDM_INSERTITEMW: {
        const auto *in = reinterpret_cast<const HDITEMW *>(lParam);
        if (!in)
            return -1;
        const int at = std::clamp<int>(static_cast<int>(wParam), 0, static_cast<int>(state->items.size()));
        HdItem item;
        ApplyItem(item, *in);
        state->items.insert(state->items.begin() + at, item);
        for (int &o : state->order)
            if (o >= at)
                ++o;
        const int position
            = (in->mask & HDI_ORDER) ? std::clamp<int>(in->iOrder, 0, static_cast<int>(state->order.size())) : at;
        state->order.insert(state->order.begin() + std::min<int>(position, static_cast<int>(state->order.size())), at);
        Sync(*state);
        return at;
    }
    case HDM_DELETEITEM: {
        const int at = static_cast<int>(wParam);
        if (at < 0 || at >= static_cast<int>(state->items.size()))
            return FALSE;
        state->items.erase(state->items.begin() + at);
        state->order.erase(std::find(state->order.begin(), state->order.end(), at));
        for (int &o : state->order)
            if (o > at)
                --o;
        Sync(*state);
        return TRUE;
    }
    case HDM_GETITEMW:
    case HDM_SETITEMW: {
        auto *in = reinterpret_cast<HDITEMW *>(lParam);
        const int at = static_cast<int>(wParam);
        if (!in || at < 0 || at >= static_cast<int>(state->items.size()))
            return FALSE;
        HdItem &item = state->items[static_cast<size_t>(at)];
        if (message == HDM_SETITEMW) {
            if (NotifyHeader(hwnd, HDN_ITEMCHANGINGW, at))
                return FALSE;
            ApplyItem(item, *in);
            Sync(*state);
            NotifyHeader(hwnd, HDN_ITEMCHANGEDW, at);
            return TRUE;
        }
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
        if (in->mask & HDI_ORDER)
            in->iOrder
                = static_cast<int>(std::find(state->order.begin(), state->order.end(), at) - state->order.begin());
        return TRUE;
    }
    case HDM_LAYOUT: {
        auto *layout = reinterpret_cast<HDLAYOUT *>(lParam);
        if (!layout || !layout->prc || !layout->pwpos)
            return FALSE;
        const int height = (GetWindowLongW(hwnd, GWL_STYLE) & HDS_HIDDEN) ? 0
                           : state->widget ? std::max(state->widget->sizeHint().height(), 1)
                                           : kHeight;
        *layout->pwpos = {};
        layout->pwpos->hwnd = hwnd;
        layout->pwpos->x = layout->prc->left;
        layout->pwpos->y = layout->prc->top;
        layout->pwpos->cx = layout->prc->right - layout->prc->left;
        layout->pwpos->cy = height;
        layout->pwpos->flags = SWP_NOZORDER;
        layout->prc->top += height;
        return TRUE;
    }
    case HDM_GETITEMRECT: {
        auto *rect = reinterpret_cast<RECT *>(lParam);
        if (!rect || static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= static_cast<int>(state->items.size()))
            return FALSE;
        *rect = ItemRect(hwnd, *state, static_cast<int>(wParam));
        return TRUE;
    }
    case HDM_HITTEST: {
        auto *info = reinterpret_cast<HDHITTESTINFO *>(lParam);
        if (!info)
            return -1;
        info->iItem = -1;
        info->flags = HHT_NOWHERE;
        for (int i = 0; i < static_cast<int>(state->items.size()); ++i) {
            const RECT r = ItemRect(hwnd, *state, i);
            if (info->pt.x >= r.left && info->pt.x < r.right) {
                info->iItem = i;
                info->flags = r.right - info->pt.x <= 4 ? HHT_ONDIVIDER : HHT_ONHEADER;
            }
        }
        return info->iItem;
    }
    case HDM_SETIMAGELIST:
    case HDM_GETIMAGELIST: {
        HIMAGELIST old = state->images;
        if (message == HDM_SETIMAGELIST) {
            state->images = reinterpret_cast<HIMAGELIST>(lParam);
            Sync(*state);
        }
        return reinterpret_cast<LRESULT>(old);
    }
    case HDM_ORDERTOINDEX:
        return wParam < state->order.size() ? state->order[wParam] : static_cast<LRESULT>(wParam);
    case HDM_GETORDERARRAY:
    case HDM_SETORDERARRAY: {
        auto *order = reinterpret_cast<int *>(lParam);
        if (!order || wParam != state->items.size())
            return FALSE;
        if (message == HDM_GETORDERARRAY) {
            std::copy(state->order.begin(), state->order.end(), order);
            return TRUE;
        }
        std::vector<int> next(order, order + wParam);
        std::vector<int> sorted = next;
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 0; i < sorted.size(); ++i)
            if (sorted[i] != static_cast<int>(i))
                return FALSE;
        state->order = next;
        return TRUE;
    }
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace header

void RegisterHeaderClass()
{
    RegisterSystemClass(WC_HEADERW, &header::HeaderProc, CS_DBLCLKS, sizeof(LONG_PTR), LoadCursorW(nullptr, IDC_ARROW),
                        nullptr, &header::MakeHeaderWidget);
}

} // namespace vn::user
