// The trackbar over a Qt slider. Position, range and steps live in the
// control's record; keys and clicks move the position and send the parent
// WM_HSCROLL (WM_VSCROLL when vertical) with the TB_ codes.
#include "CommonControls.h"
#include <QResizeEvent>
#include <QSlider>
#include <climits>
#include <QStyleOptionSlider>

namespace vn::user {

namespace trackbar {

class SliderWidget;

struct TbState : ControlRecord {
    int min { 0 };
    int max { 100 };
    int pos { 0 };
    int line { 1 };
    int page { -1 }; // -1: a fifth of the range
    int ticFreq { 1 };
    std::vector<int> tics;
    int selStart { 0 }, selEnd { 0 };
    int thumbLength { 0 };
    HWND buddies[2] {};
    bool tracking { false };
    bool paging { false };
    int pageCode { 0 };
    QPointer<SliderWidget> widget;
};

TbState *State(HWND hwnd) { return RecordOf<TbState>(hwnd); }
bool Vertical(HWND hwnd) { return (ControlStyle(hwnd) & TBS_VERT) != 0; }
int Page(const TbState &state)
{
    const long long range = static_cast<long long>(state.max) - state.min;
    return state.page >= 0 ? state.page : static_cast<int>(std::clamp<long long>(range / 5, 1, INT_MAX));
}
constexpr UINT_PTR kPageTimer = 1;

class SliderWidget final : public QSlider {
public:
    SliderWidget(HWND hwnd, TbState *state, QWidget *parent) : QSlider(parent), m_hwnd(hwnd), m_state(state)
    {
        setFocusPolicy(Qt::StrongFocus);
        RouteInput(hwnd, this, this);
        Sync();
    }
    void Sync()
    {
        const QSignalBlocker blocker(this);
        const DWORD style = ControlStyle(m_hwnd);
        setOrientation((style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal);
        // A vertical trackbar has its minimum at the top.
        setInvertedAppearance(((style & TBS_VERT) != 0) != ((style & TBS_REVERSED) != 0));
        setRange(m_state->min, m_state->max);
        setValue(m_state->pos);
        setPageStep(Page(*m_state));
        setSingleStep(m_state->line);
        if (style & TBS_NOTICKS)
            setTickPosition(QSlider::NoTicks);
        else if (style & TBS_BOTH)
            setTickPosition(QSlider::TicksBothSides);
        else if (style & TBS_TOP)
            setTickPosition(QSlider::TicksAbove);
        else
            setTickPosition(QSlider::TicksBelow);
        // Never more ticks than there are pixels to draw them in.
        const long long range = std::max<long long>(1, static_cast<long long>(m_state->max) - m_state->min);
        const long long pixels = std::max(1, (style & TBS_VERT) ? height() : width());
        long long interval = (style & TBS_AUTOTICKS) ? std::max(1, m_state->ticFreq) : range;
        interval = std::max(interval, range / pixels + 1);
        setTickInterval(static_cast<int>(std::min<long long>(interval, INT_MAX)));
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QSlider::resizeEvent(event);
        Sync();
    }
    QRect Part(QStyle::SubControl part) const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_Slider, &option, part, this);
    }
    int ValueAt(QPoint p) const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect groove = Part(QStyle::SC_SliderGroove);
        const QRect handle = Part(QStyle::SC_SliderHandle);
        const bool horizontal = orientation() == Qt::Horizontal;
        const int span = horizontal ? groove.width() - handle.width() : groove.height() - handle.height();
        const int offset
            = horizontal ? p.x() - groove.x() - handle.width() / 2 : p.y() - groove.y() - handle.height() / 2;
        return QStyle::sliderValueFromPosition(minimum(), maximum(), offset, std::max(span, 1), option.upsideDown);
    }

private:
    HWND m_hwnd;
    TbState *m_state;
};

QWidget *MakeSliderWidget(Window &window, QWidget *parent)
{
    TbState *state = State(window.handle);
    if (!state)
        return nullptr;
    auto *widget = new SliderWidget(window.handle, state, parent);
    state->widget = widget;
    return widget;
}

void Sync(TbState &state)
{
    if (state.widget)
        state.widget->Sync();
}

void Clamp(TbState &state) { state.pos = std::clamp(state.pos, state.min, std::max(state.min, state.max)); }

void Tell(HWND hwnd, TbState &state, int code)
{
    const bool withPos = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
    const WPARAM wParam = MAKEWPARAM(code, withPos ? static_cast<WORD>(state.pos) : 0);
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessageW(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, wParam, reinterpret_cast<LPARAM>(hwnd));
}

void Move(HWND hwnd, TbState &state, int code)
{
    long long pos = state.pos;
    switch (code) {
    case TB_LINEUP:
        pos -= state.line;
        break;
    case TB_LINEDOWN:
        pos += state.line;
        break;
    case TB_PAGEUP:
        pos -= Page(state);
        break;
    case TB_PAGEDOWN:
        pos += Page(state);
        break;
    case TB_TOP:
        pos = state.min;
        break;
    case TB_BOTTOM:
        pos = state.max;
        break;
    default:
        break;
    }
    state.pos = static_cast<int>(std::clamp<long long>(pos, INT_MIN, INT_MAX));
    Clamp(state);
    Sync(state);
    Tell(hwnd, state, code);
}

RECT ToClient(HWND hwnd, TbState &state, const QRect &r)
{
    const POINT tl = WidgetToClient(hwnd, state.widget, state.widget, r.topLeft());
    return { tl.x, tl.y, tl.x + r.width(), tl.y + r.height() };
}

RECT ThumbRect(HWND hwnd, TbState &state)
{
    if (state.widget)
        return ToClient(hwnd, state, state.widget->Part(QStyle::SC_SliderHandle));
    // Without a widget: a thumb of 11 pixels along a channel across the client.
    RECT client;
    GetClientRect(hwnd, &client);
    const bool vertical = Vertical(hwnd);
    const int length = (vertical ? client.bottom : client.right) - 11;
    const long long range = std::max<long long>(1, static_cast<long long>(state.max) - state.min);
    const int at = static_cast<int>((static_cast<long long>(state.pos) - state.min) * std::max(length, 0) / range);
    return vertical ? RECT { 0, at, client.right, at + 11 } : RECT { at, 0, at + 11, client.bottom };
}

using Control = ControlWindow<TbState>;
using Msg = Control::Msg;

LRESULT OnStyleChanged(const Msg &m)
{
    Sync(m.state);
    return 0;
}

LRESULT OnKeyDown(const Msg &m)
{
    const bool downIsLeft = (m.Style() & TBS_DOWNISLEFT) != 0;
    int code;
    switch (m.wParam) {
    case VK_LEFT: code = TB_LINEUP; break;
    case VK_RIGHT: code = TB_LINEDOWN; break;
    case VK_UP: code = downIsLeft ? TB_LINEDOWN : TB_LINEUP; break;
    case VK_DOWN: code = downIsLeft ? TB_LINEUP : TB_LINEDOWN; break;
    case VK_PRIOR: code = TB_PAGEUP; break;
    case VK_NEXT: code = TB_PAGEDOWN; break;
    case VK_HOME: code = TB_TOP; break;
    case VK_END: code = TB_BOTTOM; break;
    default: return 0;
    }
    Move(m.hwnd, m.state, code);
    return 0;
}

LRESULT OnKeyUp(const Msg &m)
{
    const WPARAM vk = m.wParam;
    if (vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT
        || vk == VK_HOME || vk == VK_END)
        Tell(m.hwnd, m.state, TB_ENDTRACK);
    return 0;
}

LRESULT OnButtonDown(const Msg &m)
{
    TbState &state = m.state;
    const HWND hwnd = m.hwnd;
    SetFocus(hwnd);
    const POINT pt { GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam) };
    const RECT thumb = ThumbRect(hwnd, state);
    SetCapture(hwnd);
    if (PtInRect(&thumb, pt) && !(m.Style() & TBS_NOTHUMB)) {
        state.tracking = true;
        return 0;
    }
    // A click beside the thumb pages toward the click, and again while held.
    const bool before = Vertical(hwnd) ? pt.y < thumb.top : pt.x < thumb.left;
    const bool reversed = Vertical(hwnd) ? false : (m.Style() & TBS_REVERSED) != 0;
    state.pageCode = (before != reversed) ? TB_PAGEUP : TB_PAGEDOWN;
    state.paging = true;
    Move(hwnd, state, state.pageCode);
    SetTimer(hwnd, kPageTimer, 300, nullptr);
    return 0;
}

LRESULT OnTimer(const Msg &m)
{
    if (m.wParam == kPageTimer && m.state.paging) {
        POINT pt;
        GetCursorPos(&pt);
        ScreenToClient(m.hwnd, &pt);
        const RECT thumb = ThumbRect(m.hwnd, m.state);
        if (!PtInRect(&thumb, pt))
            Move(m.hwnd, m.state, m.state.pageCode);
        SetTimer(m.hwnd, kPageTimer, 100, nullptr);
    }
    return 0;
}

LRESULT OnMouseMove(const Msg &m)
{
    TbState &state = m.state;
    if (state.tracking && state.widget) {
        const QPoint p
            = ClientToWidget(m.hwnd, state.widget, state.widget, { GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam) });
        const int value = std::clamp(state.widget->ValueAt(p), state.min, state.max);
        if (value != state.pos) {
            state.pos = value;
            Sync(state);
            Tell(m.hwnd, state, TB_THUMBTRACK);
        }
    }
    return 0;
}

LRESULT OnButtonUp(const Msg &m)
{
    TbState &state = m.state;
    if (state.tracking) {
        state.tracking = false;
        Tell(m.hwnd, state, TB_THUMBPOSITION);
        Tell(m.hwnd, state, TB_ENDTRACK);
    } else if (state.paging) {
        state.paging = false;
        KillTimer(m.hwnd, kPageTimer);
        Tell(m.hwnd, state, TB_ENDTRACK);
    }
    if (m.message == WM_LBUTTONUP && GetCapture() == m.hwnd)
        ReleaseCapture();
    return 0;
}

// A new position or range keeps the position inside the range.
LRESULT Placed(TbState &state)
{
    Clamp(state);
    Sync(state);
    return 0;
}

LRESULT OnSetPos(const Msg &m)
{
    m.state.pos = static_cast<int>(m.lParam);
    return Placed(m.state);
}

LRESULT OnSetRange(const Msg &m)
{
    m.state.min = static_cast<short>(LOWORD(m.lParam));
    m.state.max = static_cast<short>(HIWORD(m.lParam));
    return Placed(m.state);
}

LRESULT OnSetRangeMin(const Msg &m)
{
    m.state.min = static_cast<int>(m.lParam);
    return Placed(m.state);
}

LRESULT OnSetRangeMax(const Msg &m)
{
    m.state.max = static_cast<int>(m.lParam);
    return Placed(m.state);
}

LRESULT OnSetTicFreq(const Msg &m)
{
    m.state.ticFreq = std::max(1, static_cast<int>(m.wParam));
    Sync(m.state);
    return 0;
}

LRESULT OnGetTic(const Msg &m) { return m.wParam < m.state.tics.size() ? m.state.tics[m.wParam] : -1; }

LRESULT OnSetTic(const Msg &m)
{
    const int at = static_cast<int>(m.lParam);
    if (at < m.state.min || at > m.state.max)
        return FALSE;
    m.state.tics.push_back(at);
    return TRUE;
}

LRESULT OnGetNumTics(const Msg &m)
{
    const TbState &state = m.state;
    if (m.Style() & TBS_NOTICKS)
        return 0;
    if (!(m.Style() & TBS_AUTOTICKS))
        return 2 + static_cast<int>(state.tics.size());
    const long long between = (static_cast<long long>(state.max) - state.min - 1) / std::max(1, state.ticFreq);
    return 2 + static_cast<int>(std::clamp<long long>(between, 0, INT_MAX - 2));
}

LRESULT OnSetPageSize(const Msg &m)
{
    const LRESULT old = Page(m.state);
    m.state.page = static_cast<int>(m.lParam);
    Sync(m.state);
    return old;
}

LRESULT OnSetLineSize(const Msg &m)
{
    const LRESULT old = m.state.line;
    m.state.line = static_cast<int>(m.lParam);
    Sync(m.state);
    return old;
}

LRESULT OnSetSel(const Msg &m)
{
    m.state.selStart = static_cast<short>(LOWORD(m.lParam));
    m.state.selEnd = static_cast<short>(HIWORD(m.lParam));
    return 0;
}

LRESULT OnGetThumbRect(const Msg &m)
{
    if (auto *rect = m.Pointer<RECT>())
        *rect = ThumbRect(m.hwnd, m.state);
    return 0;
}

LRESULT OnGetChannelRect(const Msg &m)
{
    auto *rect = m.Pointer<RECT>();
    if (rect && m.state.widget)
        *rect = ToClient(m.hwnd, m.state, m.state.widget->Part(QStyle::SC_SliderGroove));
    else if (rect)
        GetClientRect(m.hwnd, rect);
    return 0;
}

LRESULT OnSetThumbLength(const Msg &m)
{
    m.state.thumbLength = static_cast<int>(m.wParam);
    return 0;
}

LRESULT OnGetThumbLength(const Msg &m)
{
    const RECT thumb = ThumbRect(m.hwnd, m.state);
    return Vertical(m.hwnd) ? thumb.right - thumb.left : thumb.bottom - thumb.top;
}

LRESULT OnSetBuddy(const Msg &m)
{
    HWND &slot = m.state.buddies[m.wParam ? 0 : 1];
    const HWND old = slot;
    slot = reinterpret_cast<HWND>(m.lParam);
    return reinterpret_cast<LRESULT>(old);
}

LRESULT OnGetBuddy(const Msg &m) { return reinterpret_cast<LRESULT>(m.state.buddies[m.wParam ? 0 : 1]); }

LRESULT CALLBACK TrackbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    static const Control control {
        { WM_PAINT, &Control::PaintedByWidget },
        { WM_GETDLGCODE, [](const Msg &) -> LRESULT { return DLGC_WANTARROWS; } },
        { WM_STYLECHANGED, &OnStyleChanged },
        { WM_KEYDOWN, &OnKeyDown },
        { WM_KEYUP, &OnKeyUp },
        { WM_LBUTTONDOWN, &OnButtonDown },
        { WM_TIMER, &OnTimer },
        { WM_MOUSEMOVE, &OnMouseMove },
        { WM_LBUTTONUP, &OnButtonUp },
        { WM_CAPTURECHANGED, &OnButtonUp },
        { TBM_GETPOS, [](const Msg &m) -> LRESULT { return m.state.pos; } },
        { TBM_GETRANGEMIN, [](const Msg &m) -> LRESULT { return m.state.min; } },
        { TBM_GETRANGEMAX, [](const Msg &m) -> LRESULT { return m.state.max; } },
        { TBM_SETPOS, &OnSetPos },
        { TBM_SETRANGE, &OnSetRange },
        { TBM_SETRANGEMIN, &OnSetRangeMin },
        { TBM_SETRANGEMAX, &OnSetRangeMax },
        { TBM_SETTICFREQ, &OnSetTicFreq },
        { TBM_SETTIC, &OnSetTic },
        { TBM_GETTIC, &OnGetTic },
        { TBM_CLEARTICS, [](const Msg &m) -> LRESULT { m.state.tics.clear(); return 0; } },
        { TBM_GETNUMTICS, &OnGetNumTics },
        { TBM_SETPAGESIZE, &OnSetPageSize },
        { TBM_GETPAGESIZE, [](const Msg &m) -> LRESULT { return Page(m.state); } },
        { TBM_SETLINESIZE, &OnSetLineSize },
        { TBM_GETLINESIZE, [](const Msg &m) -> LRESULT { return m.state.line; } },
        { TBM_SETSEL, &OnSetSel },
        { TBM_SETSELSTART, [](const Msg &m) -> LRESULT { m.state.selStart = static_cast<int>(m.lParam); return 0; } },
        { TBM_SETSELEND, [](const Msg &m) -> LRESULT { m.state.selEnd = static_cast<int>(m.lParam); return 0; } },
        { TBM_GETSELSTART, [](const Msg &m) -> LRESULT { return m.state.selStart; } },
        { TBM_GETSELEND, [](const Msg &m) -> LRESULT { return m.state.selEnd; } },
        { TBM_CLEARSEL, [](const Msg &m) -> LRESULT { m.state.selStart = m.state.selEnd = 0; return 0; } },
        { TBM_GETTHUMBRECT, &OnGetThumbRect },
        { TBM_GETCHANNELRECT, &OnGetChannelRect },
        { TBM_SETTHUMBLENGTH, &OnSetThumbLength },
        { TBM_GETTHUMBLENGTH, &OnGetThumbLength },
        { TBM_SETBUDDY, &OnSetBuddy },
        { TBM_GETBUDDY, &OnGetBuddy },
    };
    return control.Dispatch(hwnd, message, wParam, lParam);
}

} // namespace trackbar

void RegisterTrackbarClass()
{
    RegisterSystemClass(TRACKBAR_CLASSW, &trackbar::TrackbarProc, 0, sizeof(LONG_PTR), LoadCursorW(nullptr, IDC_ARROW),
                        reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), &trackbar::MakeSliderWidget);
}

} // namespace vn::user
