// The tab control over a Qt tab bar above a framed pane. The pages are the
// program's own windows; the control keeps the tabs, tells the parent before
// and after the selection moves, and lets it refuse.
#include "CommonControls.h"
#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

namespace vn::user {

namespace tabcontrol {

struct TabItem {
    std::wstring text;
    int image { -1 };
    LPARAM lParam { 0 };
    DWORD state { 0 };
};

class TabWidget;

struct TabState : ControlRecord {
    std::vector<TabItem> items;
    int current { -1 };
    int focus { -1 };
    HIMAGELIST images { nullptr };
    SIZE itemSize {};
    QPointer<TabWidget> widget;
};

TabState *State(HWND hwnd) { return reinterpret_cast<TabState *>(GetWindowLongPtrW(hwnd, 0)); }
DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

class TabWidget final : public QWidget {
public:
    TabWidget(HWND hwnd, TabState *state, QWidget *parent) : QWidget(parent), m_hwnd(hwnd), m_state(state)
    {
        m_bar = new QTabBar(this);
        m_bar->setDrawBase(false);
        m_bar->setExpanding(false);
        m_bar->setFocusPolicy(Qt::NoFocus);
        setFocusPolicy(Qt::StrongFocus);
        RouteInput(hwnd, this, this);
        RouteInput(hwnd, this, m_bar);
        Sync();
    }
    QTabBar *Bar() const { return m_bar; }
    int BarHeight() const
    {
        return m_bar->count() ? m_bar->sizeHint().height() : std::max(m_bar->sizeHint().height(), 20);
    }
    void Sync()
    {
        const QSignalBlocker blocker(m_bar);
        while (m_bar->count() > static_cast<int>(m_state->items.size()))
            m_bar->removeTab(m_bar->count() - 1);
        for (size_t i = 0; i < m_state->items.size(); ++i) {
            const TabItem &item = m_state->items[i];
            const QString text = ToQString(item.text)
                                     .replace(QLatin1String("&&"), QLatin1String("\x01"))
                                     .remove(QLatin1Char('&'))
                                     .replace(QLatin1Char('\x01'), QLatin1Char('&'));
            const QImage image
                = m_state->images && item.image >= 0 ? ImageListImage(m_state->images, item.image) : QImage();
            const QIcon icon = image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
            if (static_cast<int>(i) >= m_bar->count())
                m_bar->addTab(icon, text);
            else {
                m_bar->setTabText(static_cast<int>(i), text);
                m_bar->setTabIcon(static_cast<int>(i), icon);
            }
        }
        m_bar->setShape((Style(m_hwnd) & TCS_BOTTOM) ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
        if (m_state->current >= 0 && m_state->current < m_bar->count())
            m_bar->setCurrentIndex(m_state->current);
        LayoutBar();
        update();
    }

protected:
    void resizeEvent(QResizeEvent *) override { LayoutBar(); }
    void paintEvent(QPaintEvent *) override
    {
        if (Style(m_hwnd) & TCS_BUTTONS)
            return;
        QPainter painter(this);
        QStyleOptionTabWidgetFrame frame;
        frame.initFrom(this);
        const int h = BarHeight();
        frame.rect = (Style(m_hwnd) & TCS_BOTTOM) ? QRect(0, 0, width(), height() - h)
                                                  : QRect(0, h - 1, width(), height() - h + 1);
        frame.shape = m_bar->shape();
        frame.tabBarSize = m_bar->sizeHint();
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
    }

private:
    void LayoutBar()
    {
        const int h = BarHeight();
        m_bar->setGeometry((Style(m_hwnd) & TCS_BOTTOM) ? QRect(2, height() - h, width() - 4, h)
                                                        : QRect(2, 0, width() - 4, h));
    }

    HWND m_hwnd;
    TabState *m_state;
    QTabBar *m_bar;
};

QWidget *MakeTabWidget(Window &window, QWidget *parent)
{
    TabState *state = State(window.handle);
    if (!state)
        return nullptr;
    auto *widget = new TabWidget(window.handle, state, parent);
    state->widget = widget;
    return widget;
}

void Sync(TabState &state)
{
    if (state.widget)
        state.widget->Sync();
}

int TabHeight(TabState &state) { return state.widget ? state.widget->BarHeight() : 22; }

RECT ItemRect(HWND hwnd, TabState &state, int i)
{
    if (state.widget && i < state.widget->Bar()->count()) {
        QTabBar *bar = state.widget->Bar();
        const QRect r = bar->tabRect(i);
        const POINT tl = WidgetToClient(hwnd, state.widget, bar, r.topLeft());
        return { tl.x, tl.y, tl.x + r.width(), tl.y + r.height() };
    }
    // Without a widget: tabs side by side at the top.
    const int width = state.itemSize.cx > 0 ? state.itemSize.cx : 80;
    return { 2 + i * width, 0, 2 + (i + 1) * width, TabHeight(state) };
}

int HitTest(HWND hwnd, TabState &state, POINT pt)
{
    for (int i = 0; i < static_cast<int>(state.items.size()); ++i) {
        const RECT r = ItemRect(hwnd, state, i);
        if (PtInRect(&r, pt))
            return i;
    }
    return -1;
}

// The user moves the selection: the parent may refuse first.
void UserSelect(HWND hwnd, TabState &state, int i)
{
    if (i < 0 || i >= static_cast<int>(state.items.size()) || i == state.current)
        return;
    if (SendSimpleNotify(hwnd, TCN_SELCHANGING))
        return;
    if (i >= static_cast<int>(state.items.size()))
        return;
    state.current = i;
    state.focus = i;
    Sync(state);
    SendSimpleNotify(hwnd, TCN_SELCHANGE);
}

LRESULT CALLBACK TabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    TabState *state = State(hwnd);
    RecordScope scope(state);
    if (!state && message != WM_NCCREATE)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new TabState));
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, 0, 0);
        Retire(state);
        return 0;
    case WM_PAINT:
        ValidateRect(hwnd, nullptr);
        return 0;
    case WM_GETDLGCODE:
        return kDlgcWantArrows | kDlgcWantChars;
    case WM_LBUTTONDOWN: {
        const int i = HitTest(hwnd, *state, { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
        if (i >= 0 && !(Style(hwnd) & TCS_FOCUSNEVER))
            SetFocus(hwnd);
        UserSelect(hwnd, *state, i);
        return 0;
    }
    case WM_LBUTTONUP:
        SendSimpleNotify(hwnd, NM_CLICK);
        return 0;
    case WM_RBUTTONUP:
        SendSimpleNotify(hwnd, NM_RCLICK);
        return 0;
    case WM_KEYDOWN: {
        NMKEY key {};
        key.nVKey = static_cast<UINT>(wParam);
        SendNotify(hwnd, TCN_KEYDOWN, &key.hdr);
        const int count = static_cast<int>(state->items.size());
        if (wParam == VK_LEFT || wParam == VK_UP)
            UserSelect(hwnd, *state, std::max(0, state->current - 1));
        else if (wParam == VK_RIGHT || wParam == VK_DOWN)
            UserSelect(hwnd, *state, std::min(count - 1, state->current + 1));
        else if (wParam == VK_HOME)
            UserSelect(hwnd, *state, 0);
        else if (wParam == VK_END)
            UserSelect(hwnd, *state, count - 1);
        return 0;
    }
    case WM_STYLECHANGED:
    case WM_SETFONT:
        Sync(*state);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case TCM_GETITEMCOUNT:
        return static_cast<LRESULT>(state->items.size());
    case TCM_INSERTITEMW: {
        const auto *in = reinterpret_cast<const TCITEMW *>(lParam);
        if (!in || static_cast<int>(wParam) < 0)
            return -1;
        const int at = std::min<int>(static_cast<int>(wParam), static_cast<int>(state->items.size()));
        TabItem item;
        if (in->mask & TCIF_TEXT)
            item.text = TextFrom(in->pszText);
        if (in->mask & TCIF_IMAGE)
            item.image = in->iImage;
        if (in->mask & TCIF_PARAM)
            item.lParam = in->lParam;
        if (in->mask & TCIF_STATE)
            item.state = in->dwState & in->dwStateMask;
        state->items.insert(state->items.begin() + at, item);
        // The first tab is selected; later ones leave the selection where it is.
        if (state->current < 0)
            state->current = 0;
        else if (at <= state->current)
            ++state->current;
        Sync(*state);
        return at;
    }
    case TCM_DELETEITEM: {
        const int at = static_cast<int>(wParam);
        if (at < 0 || at >= static_cast<int>(state->items.size()))
            return FALSE;
        state->items.erase(state->items.begin() + at);
        if (state->current == at)
            state->current = -1;
        else if (state->current > at)
            --state->current;
        Sync(*state);
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        state->items.clear();
        state->current = -1;
        Sync(*state);
        return TRUE;
    case TCM_GETITEMW:
    case TCM_SETITEMW: {
        auto *in = reinterpret_cast<TCITEMW *>(lParam);
        const int at = static_cast<int>(wParam);
        if (!in || at < 0 || at >= static_cast<int>(state->items.size()))
            return FALSE;
        TabItem &item = state->items[static_cast<size_t>(at)];
        if (message == TCM_GETITEMW) {
            if (in->mask & TCIF_TEXT)
                CopyText(item.text, in->pszText, in->cchTextMax);
            if (in->mask & TCIF_IMAGE)
                in->iImage = item.image;
            if (in->mask & TCIF_PARAM)
                in->lParam = item.lParam;
            if (in->mask & TCIF_STATE)
                in->dwState = item.state & in->dwStateMask;
            return TRUE;
        }
        if (in->mask & TCIF_TEXT)
            item.text = TextFrom(in->pszText);
        if (in->mask & TCIF_IMAGE)
            item.image = in->iImage;
        if (in->mask & TCIF_PARAM)
            item.lParam = in->lParam;
        if (in->mask & TCIF_STATE)
            item.state = (item.state & ~in->dwStateMask) | (in->dwState & in->dwStateMask);
        Sync(*state);
        return TRUE;
    }
    case TCM_GETCURSEL:
        return state->current;
    case TCM_SETCURSEL: {
        const int at = static_cast<int>(wParam);
        if (at < 0 || at >= static_cast<int>(state->items.size()))
            return -1;
        const int old = state->current;
        state->current = at;
        state->focus = at;
        Sync(*state);
        return old;
    }
    case TCM_GETCURFOCUS:
        return state->focus >= 0 ? state->focus : state->current;
    case TCM_SETCURFOCUS:
        state->focus = static_cast<int>(wParam);
        return 0;
    case TCM_ADJUSTRECT: {
        auto *rect = reinterpret_cast<RECT *>(lParam);
        if (!rect)
            return 0;
        // The display area lies inside the pane's frame, under (or over) the tabs.
        const int tabs = TabHeight(*state);
        const bool bottom = (Style(hwnd) & TCS_BOTTOM) != 0;
        const int sign = wParam ? -1 : 1;
        rect->left += sign * 4;
        rect->right -= sign * 4;
        if (bottom) {
            rect->top += sign * 4;
            rect->bottom -= sign * (tabs + 2);
        } else {
            rect->top += sign * (tabs + 2);
            rect->bottom -= sign * 4;
        }
        return 0;
    }
    case TCM_GETITEMRECT: {
        auto *rect = reinterpret_cast<RECT *>(lParam);
        const int at = static_cast<int>(wParam);
        if (!rect || at < 0 || at >= static_cast<int>(state->items.size()))
            return FALSE;
        *rect = ItemRect(hwnd, *state, at);
        return TRUE;
    }
    case TCM_HITTEST: {
        auto *info = reinterpret_cast<TCHITTESTINFO *>(lParam);
        if (!info)
            return -1;
        const int i = HitTest(hwnd, *state, info->pt);
        info->flags = i >= 0 ? TCHT_ONITEMLABEL : TCHT_NOWHERE;
        return i;
    }
    case TCM_SETIMAGELIST:
    case TCM_GETIMAGELIST: {
        HIMAGELIST old = state->images;
        if (message == TCM_SETIMAGELIST) {
            state->images = reinterpret_cast<HIMAGELIST>(lParam);
            Sync(*state);
        }
        return reinterpret_cast<LRESULT>(old);
    }
    case TCM_SETITEMSIZE: {
        const LRESULT old = MAKELONG(state->itemSize.cx, state->itemSize.cy);
        state->itemSize = { LOWORD(lParam), HIWORD(lParam) };
        return old;
    }
    case TCM_GETROWCOUNT:
        return 1;
    case TCM_SETITEMEXTRA:
        // Items carry one LPARAM here; more bytes per item are refused.
        return wParam <= sizeof(LPARAM);
    case TCM_SETPADDING:
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace tabcontrol

void RegisterTabControlClass()
{
    RegisterSystemClass(WC_TABCONTROLW, &tabcontrol::TabProc, CS_DBLCLKS, sizeof(LONG_PTR),
                        LoadCursorW(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1),
                        &tabcontrol::MakeTabWidget);
}

} // namespace vn::user
