// The tab control over a Qt tab bar above a framed pane. The pages are the
// program's own windows; the control keeps the tabs, tells the parent before
// and after the selection moves, and lets it refuse.
#include "CommonControls.h"
#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

namespace vn::user {

namespace tabcontrol {

// One tab as the program described it. An image of -1 means no icon, and lParam is the program's
// own value, stored and handed back untouched.
struct TabItem {
    std::wstring text;
    int image { -1 };
    LPARAM lParam { 0 };
    DWORD state { 0 };
};

// Declared early because TabState points to the widget while the widget's inline code uses
// TabState.
class TabWidget;

// The items vector is the authority, and the Qt bar is a copy matched by index. After a change to
// items or current, the handlers call Sync to bring the bar into line. A current of -1 means no
// tab is selected.
struct TabState : ControlRecord {
    std::vector<TabItem> items;
    int current { -1 };
    int focus { -1 };
    HIMAGELIST images { nullptr };
    // Only cx is used, for the tab width when there is no widget; the Qt bar sizes its tabs by
    // itself.
    SIZE itemSize {};
    QPointer<TabWidget> widget;
};

TabState *State(HWND hwnd) { return RecordOf<TabState>(hwnd); }

// Shows the record and decides nothing: no signal of the Qt bar is connected here, and the
// selection changes in the message handlers, which then call Sync.
class TabWidget final : public QWidget {
public:
    TabWidget(HWND hwnd, TabState *state, QWidget *parent) : QWidget(parent), m_hwnd(hwnd), m_state(state)
    {
        m_bar = new QTabBar(this);
        // The bar's own base line is off because paintEvent draws the pane frame that the tabs sit
        // on.
        m_bar->setDrawBase(false);
        m_bar->setExpanding(false);
        // Keyboard focus belongs to the outer widget, so the bar must not take it on a click.
        m_bar->setFocusPolicy(Qt::NoFocus);
        setFocusPolicy(Qt::StrongFocus);
        RouteInput(hwnd, this, this);
        // The bar is a separate child widget lying over part of this one, so it needs its own
        // routing to the same window.
        RouteInput(hwnd, this, m_bar);
        // Tabs may have been added before the widget existed. The record does not point to this
        // widget yet, so the member is called directly.
        Sync();
    }
    QTabBar *Bar() const { return m_bar; }
    int BarHeight() const
    {
        // With no tabs the bar may ask for next to no height, so at least 20 pixels are kept.
        return m_bar->count() ? m_bar->sizeHint().height() : std::max(m_bar->sizeHint().height(), 20);
    }
    void Sync()
    {
        // Adding, removing and selecting tabs below would otherwise emit the bar's change signals.
        const QSignalBlocker blocker(m_bar);
        // Surplus tabs go from the end, then the rest are rewritten by index. After B is deleted
        // from A, B, C, the bar drops its third tab and its second is relabelled C.
        while (m_bar->count() > static_cast<int>(m_state->items.size()))
            m_bar->removeTab(m_bar->count() - 1);
        for (size_t i = 0; i < m_state->items.size(); ++i) {
            const TabItem &item = m_state->items[i];
            const QString text = ToQString(item.text)
                                     .replace(QLatin1String("&&"), QLatin1String("\x01"))
                                     .remove(QLatin1Char('&'))
                                     .replace(QLatin1Char('\x01'), QLatin1Char('&'));
            // Without an image list or a valid index the icon stays empty, which also clears one
            // that the tab showed before.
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
        m_bar->setShape((ControlStyle(m_hwnd) & TCS_BOTTOM) ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
        if (m_state->current >= 0 && m_state->current < m_bar->count())
            m_bar->setCurrentIndex(m_state->current);
        // New text, icons or shape can change the bar's height, and no resize event would come to
        // place it again.
        LayoutBar();
        update();
    }

protected:
    void resizeEvent(QResizeEvent *) override { LayoutBar(); }
    void paintEvent(QPaintEvent *) override
    {
        if (ControlStyle(m_hwnd) & TCS_BUTTONS)
            return;
        QPainter painter(this);
        QStyleOptionTabWidgetFrame frame;
        frame.initFrom(this);
        const int h = BarHeight();
        // With tabs on top, the frame starts one pixel inside the bar so that the two join. For a
        // height of 200 and a bar of 24, it starts at 23 and is 177 high, ending at 200.
        frame.rect = (ControlStyle(m_hwnd) & TCS_BOTTOM) ? QRect(0, 0, width(), height() - h)
                                                  : QRect(0, h - 1, width(), height() - h + 1);
        frame.shape = m_bar->shape();
        frame.tabBarSize = m_bar->sizeHint();
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
    }

private:
    void LayoutBar()
    {
        const int h = BarHeight();
        // The bar is inset by 2 pixels on each side, the same left offset that ItemRect uses
        // without a widget.
        m_bar->setGeometry((ControlStyle(m_hwnd) & TCS_BOTTOM) ? QRect(2, height() - h, width() - 4, h)
                                                        : QRect(2, 0, width() - 4, h));
    }

    HWND m_hwnd;
    // Borrowed, not owned: the record must outlive the widget's last Sync or paint.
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

// Handlers may call this at any time; without a widget the record alone carries the change.
void Sync(TabState &state)
{
    if (state.widget)
        state.widget->Sync();
}

int TabHeight(TabState &state) { return state.widget ? state.widget->BarHeight() : 22; }

RECT ItemRect(HWND hwnd, TabState &state, int i)
{
    // Only the upper bound is checked here, so callers must pass an index that is not negative.
    if (state.widget && i < state.widget->Bar()->count()) {
        QTabBar *bar = state.widget->Bar();
        const QRect r = bar->tabRect(i);
        const POINT tl = WidgetToClient(hwnd, state.widget, bar, r.topLeft());
        // The right and bottom edges are exclusive in a RECT, so they are computed from width and
        // height, not from QRect::right() and bottom(), which are one less.
        return { tl.x, tl.y, tl.x + r.width(), tl.y + r.height() };
    }
    // Without a widget: tabs side by side at the top.
    const int width = state.itemSize.cx > 0 ? state.itemSize.cx : 80;
    // With the default width of 80, tab 2 spans 162 to 242.
    return { 2 + i * width, 0, 2 + (i + 1) * width, TabHeight(state) };
}

// PtInRect leaves out the right and bottom edges, so a point on the border of two adjoining tabs
// belongs to the second. A miss gives -1, which UserSelect ignores.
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
    // Also catches the -1 of a missed click, and keeps a click on the selected tab from notifying
    // the parent.
    if (i < 0 || i >= static_cast<int>(state.items.size()) || i == state.current)
        return;
    // A non-zero answer from the parent refuses the move, and nothing has been changed by then.
    if (SendSimpleNotify(hwnd, TCN_SELCHANGING))
        return;
    // The parent may have deleted tabs while it handled the notification, so the index is checked
    // again.
    if (i >= static_cast<int>(state.items.size()))
        return;
    // Record and bar are updated before TCN_SELCHANGE, so a parent that asks for the selection in
    // its handler gets the new tab.
    state.current = i;
    state.focus = i;
    Sync(state);
    SendSimpleNotify(hwnd, TCN_SELCHANGE);
}

using Control = ControlWindow<TabState>;
using Msg = Control::Msg;

LRESULT OnButtonDown(const Msg &m)
{
    // These macros keep the sign, so a point left of or above the client area stays negative and
    // hits no tab.
    const int i = HitTest(m.hwnd, m.state, { GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam) });
    if (i >= 0 && !(m.Style() & TCS_FOCUSNEVER))
        SetFocus(m.hwnd);
    UserSelect(m.hwnd, m.state, i);
    return 0;
}

LRESULT OnKeyDown(const Msg &m)
{
    TabState &state = m.state;
    NMKEY key {};
    key.nVKey = static_cast<UINT>(m.wParam);
    SendNotify(m.hwnd, TCN_KEYDOWN, &key.hdr);
    // Counted after the notification, since the parent may add or remove tabs while handling the
    // key.
    const int count = static_cast<int>(state.items.size());
    // Movement stops at the ends without wrapping: Left on tab 0 gives 0 again, which UserSelect
    // drops. With no tabs, Right gives min(-1, 0) = -1, also dropped.
    if (m.wParam == VK_LEFT || m.wParam == VK_UP)
        UserSelect(m.hwnd, state, std::max(0, state.current - 1));
    else if (m.wParam == VK_RIGHT || m.wParam == VK_DOWN)
        UserSelect(m.hwnd, state, std::min(count - 1, state.current + 1));
    else if (m.wParam == VK_HOME)
        UserSelect(m.hwnd, state, 0);
    else if (m.wParam == VK_END)
        UserSelect(m.hwnd, state, count - 1);
    return 0;
}

LRESULT OnStyleOrFont(const Msg &m)
{
    // The style bits are read afresh on each layout and paint, so moving the tabs to the bottom
    // needs no more than a new Sync.
    Sync(m.state);
    return m.Default();
}

LRESULT OnInsertItem(const Msg &m)
{
    TabState &state = m.state;
    const auto *in = m.Pointer<const TCITEMW>();
    if (!in || static_cast<int>(m.wParam) < 0)
        return -1;
    // An index past the end appends: 99 with three tabs becomes 3. The result is also the return
    // value, so the caller learns the real place.
    const int at = std::min<int>(static_cast<int>(m.wParam), static_cast<int>(state.items.size()));
    TabItem item;
    // Fields not named in the mask keep the defaults of TabItem, such as an image of -1.
    if (in->mask & TCIF_TEXT)
        item.text = TextFrom(in->pszText);
    if (in->mask & TCIF_IMAGE)
        item.image = in->iImage;
    if (in->mask & TCIF_PARAM)
        item.lParam = in->lParam;
    if (in->mask & TCIF_STATE)
        item.state = in->dwState & in->dwStateMask;
    // Inserting at or before the selected tab pushes it one place right, so current moves along:
    // with current 2, an insert at 1 makes it 3 and the same tab stays selected. The parent is not
    // notified.
    state.items.insert(state.items.begin() + at, item);
    // The first tab is selected; later ones leave the selection where it is.
    if (state.current < 0)
        state.current = 0;
    else if (at <= state.current)
        ++state.current;
    Sync(state);
    return at;
}

LRESULT OnDeleteItem(const Msg &m)
{
    TabState &state = m.state;
    const int at = static_cast<int>(m.wParam);
    if (at < 0 || at >= static_cast<int>(state.items.size()))
        return FALSE;
    state.items.erase(state.items.begin() + at);
    // Deleting the selected tab leaves no selection, and no neighbour takes over. Deleting an
    // earlier one shifts the index: with current 3, removing tab 1 makes it 2.
    if (state.current == at)
        state.current = -1;
    else if (state.current > at)
        --state.current;
    Sync(state);
    return TRUE;
}

LRESULT OnDeleteAllItems(const Msg &m)
{
    m.state.items.clear();
    m.state.current = -1;
    Sync(m.state);
    return TRUE;
}

// The item TCM_GETITEM and TCM_SETITEM name, null when there is none.
TabItem *ItemOf(const Msg &m, TCITEMW *in)
{
    const int at = static_cast<int>(m.wParam);
    // The pointer leads into the vector, so it must not be kept across an insert or delete.
    return in && at >= 0 && at < static_cast<int>(m.state.items.size()) ? &m.state.items[static_cast<size_t>(at)]
                                                                          : nullptr;
}

LRESULT OnGetItem(const Msg &m)
{
    auto *in = m.Pointer<TCITEMW>();
    const TabItem *item = ItemOf(m, in);
    if (!item)
        return FALSE;
    // The caller supplies both the buffer and its size in cchTextMax.
    if (in->mask & TCIF_TEXT)
        CopyText(item->text, in->pszText, in->cchTextMax);
    if (in->mask & TCIF_IMAGE)
        in->iImage = item->image;
    if (in->mask & TCIF_PARAM)
        in->lParam = item->lParam;
    // Only the state bits named in dwStateMask are reported.
    if (in->mask & TCIF_STATE)
        in->dwState = item->state & in->dwStateMask;
    return TRUE;
}

LRESULT OnSetItem(const Msg &m)
{
    auto *in = m.Pointer<TCITEMW>();
    TabItem *item = ItemOf(m, in);
    if (!item)
        return FALSE;
    if (in->mask & TCIF_TEXT)
        item->text = TextFrom(in->pszText);
    if (in->mask & TCIF_IMAGE)
        item->image = in->iImage;
    if (in->mask & TCIF_PARAM)
        item->lParam = in->lParam;
    // Bits outside the mask survive: a state of 3 with mask 1 and new value 0 becomes 2.
    if (in->mask & TCIF_STATE)
        item->state = (item->state & ~in->dwStateMask) | (in->dwState & in->dwStateMask);
    Sync(m.state);
    return TRUE;
}

LRESULT OnSetCurSel(const Msg &m)
{
    TabState &state = m.state;
    const int at = static_cast<int>(m.wParam);
    // Selection by message sends neither TCN_SELCHANGING nor TCN_SELCHANGE, unlike UserSelect, so
    // the parent cannot refuse it here. A bad index changes nothing.
    if (at < 0 || at >= static_cast<int>(state.items.size()))
        return -1;
    const int old = state.current;
    state.current = at;
    state.focus = at;
    Sync(state);
    return old;
}

// Until a focus index is set, the selected tab counts as focused.
LRESULT OnGetCurFocus(const Msg &m) { return m.state.focus >= 0 ? m.state.focus : m.state.current; }

LRESULT OnAdjustRect(const Msg &m)
{
    auto *rect = m.Pointer<RECT>();
    if (!rect)
        return 0;
    // The display area lies inside the pane's frame, under (or over) the tabs.
    const int tabs = TabHeight(m.state);
    const bool bottom = (m.Style() & TCS_BOTTOM) != 0;
    // A zero wParam shrinks a window rectangle to the display area; any other value grows a
    // display area back to the window. With tabs 24 high on top, 0,0,300,200 becomes 4,26,296,196,
    // and the reverse call restores it.
    const int sign = m.wParam ? -1 : 1;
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

LRESULT OnGetItemRect(const Msg &m)
{
    auto *rect = m.Pointer<RECT>();
    const int at = static_cast<int>(m.wParam);
    // The index is checked against the items here because ItemRect would compute a rectangle for a
    // tab that does not exist.
    if (!rect || at < 0 || at >= static_cast<int>(m.state.items.size()))
        return FALSE;
    *rect = ItemRect(m.hwnd, m.state, at);
    return TRUE;
}

LRESULT OnHitTest(const Msg &m)
{
    auto *info = m.Pointer<TCHITTESTINFO>();
    if (!info)
        return -1;
    const int i = HitTest(m.hwnd, m.state, info->pt);
    // A hit is reported as the label even when the point is over the icon.
    info->flags = i >= 0 ? TCHT_ONITEMLABEL : TCHT_NOWHERE;
    return i;
}

LRESULT OnSetImageList(const Msg &m)
{
    // The previous handle goes back to the caller; the control destroys neither list.
    HIMAGELIST old = m.state.images;
    m.state.images = reinterpret_cast<HIMAGELIST>(m.lParam);
    Sync(m.state);
    return reinterpret_cast<LRESULT>(old);
}

LRESULT OnSetItemSize(const Msg &m)
{
    const LRESULT old = MAKELONG(m.state.itemSize.cx, m.state.itemSize.cy);
    // No Sync is needed, because the Qt bar does not use this size.
    m.state.itemSize = { LOWORD(m.lParam), HIWORD(m.lParam) };
    return old;
}

LRESULT CALLBACK TabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The selection moves on button down, while NM_CLICK goes out on button up, wherever the
    // pointer is. WM_GETDLGCODE asks for the arrow keys, which a dialog would otherwise use to
    // move between controls. TCM_SETCURFOCUS stores its index without moving the selection, and
    // TCM_SETPADDING is answered but has no effect.
    static const Control control {
        { WM_PAINT, &Control::PaintedByWidget },
        { WM_GETDLGCODE, [](const Msg &) -> LRESULT { return DLGC_WANTARROWS | DLGC_WANTCHARS; } },
        { WM_LBUTTONDOWN, &OnButtonDown },
        { WM_LBUTTONUP, [](const Msg &m) -> LRESULT { SendSimpleNotify(m.hwnd, NM_CLICK); return 0; } },
        { WM_RBUTTONUP, [](const Msg &m) -> LRESULT { SendSimpleNotify(m.hwnd, NM_RCLICK); return 0; } },
        { WM_KEYDOWN, &OnKeyDown },
        { WM_STYLECHANGED, &OnStyleOrFont },
        { WM_SETFONT, &OnStyleOrFont },
        { TCM_GETITEMCOUNT, [](const Msg &m) -> LRESULT { return static_cast<LRESULT>(m.state.items.size()); } },
        { TCM_INSERTITEMW, &OnInsertItem },
        { TCM_DELETEITEM, &OnDeleteItem },
        { TCM_DELETEALLITEMS, &OnDeleteAllItems },
        { TCM_GETITEMW, &OnGetItem },
        { TCM_SETITEMW, &OnSetItem },
        { TCM_GETCURSEL, [](const Msg &m) -> LRESULT { return m.state.current; } },
        { TCM_SETCURSEL, &OnSetCurSel },
        { TCM_GETCURFOCUS, &OnGetCurFocus },
        { TCM_SETCURFOCUS, [](const Msg &m) -> LRESULT { m.state.focus = static_cast<int>(m.wParam); return 0; } },
        { TCM_ADJUSTRECT, &OnAdjustRect },
        { TCM_GETITEMRECT, &OnGetItemRect },
        { TCM_HITTEST, &OnHitTest },
        { TCM_SETIMAGELIST, &OnSetImageList },
        { TCM_GETIMAGELIST, [](const Msg &m) -> LRESULT { return reinterpret_cast<LRESULT>(m.state.images); } },
        { TCM_SETITEMSIZE, &OnSetItemSize },
        { TCM_GETROWCOUNT, [](const Msg &) -> LRESULT { return 1; } },
        // Items carry one LPARAM here; more bytes per item are refused.
        { TCM_SETITEMEXTRA, [](const Msg &m) -> LRESULT { return m.wParam <= sizeof(LPARAM); } },
        { TCM_SETPADDING, [](const Msg &) -> LRESULT { return 0; } },
    };
    return control.Dispatch(hwnd, message, wParam, lParam);
}

} // namespace tabcontrol

void RegisterTabControlClass()
{
    // Must run before a WC_TABCONTROLW window is created. The 1 added to the colour index is the
    // Win32 convention for a system colour given as a class brush.
    RegisterSystemClass(WC_TABCONTROLW, &tabcontrol::TabProc, CS_DBLCLKS, sizeof(LONG_PTR),
                        LoadCursorW(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1),
                        &tabcontrol::MakeTabWidget);
}

} // namespace vn::user
