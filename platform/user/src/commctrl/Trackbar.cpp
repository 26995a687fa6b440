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

TbState *State(HWND hwnd) { return reinterpret_cast<TbState *>(GetWindowLongPtrW(hwnd, 0)); }
DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
bool Vertical(HWND hwnd) { return (Style(hwnd) & TBS_VERT) != 0; }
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
        const DWORD style = Style(m_hwnd);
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

LRESULT CALLBACK TrackbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    TbState *state = State(hwnd);
    RecordScope scope(state);
    if (!state && message != WM_NCCREATE)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    const bool redraw = wParam != 0;
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new TbState));
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, 0, 0);
        Retire(state);
        return 0;
    case WM_PAINT:
        ValidateRect(hwnd, nullptr);
        return 0;
    case WM_GETDLGCODE:
        return kDlgcWantArrows;
    case WM_STYLECHANGED:
        Sync(*state);
        return 0;
    case WM_KEYDOWN: {
        const bool downIsLeft = (Style(hwnd) & TBS_DOWNISLEFT) != 0;
        switch (wParam) {
        case VK_LEFT:
            Move(hwnd, *state, TB_LINEUP);
            break;
        case VK_RIGHT:
            Move(hwnd, *state, TB_LINEDOWN);
            break;
        case VK_UP:
            Move(hwnd, *state, downIsLeft ? TB_LINEDOWN : TB_LINEUP);
            break;
        case VK_DOWN:
            Move(hwnd, *state, downIsLeft ? TB_LINEUP : TB_LINEDOWN);
            break;
        case VK_PRIOR:
            Move(hwnd, *state, TB_PAGEUP);
            break;
        case VK_NEXT:
            Move(hwnd, *state, TB_PAGEDOWN);
            break;
        case VK_HOME:
            Move(hwnd, *state, TB_TOP);
            break;
        case VK_END:
            Move(hwnd, *state, TB_BOTTOM);
            break;
        default:
            break;
        }
        return 0;
    }
    case WM_KEYUP:
        if (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_UP || wParam == VK_DOWN || wParam == VK_PRIOR
            || wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END)
            Tell(hwnd, *state, TB_ENDTRACK);
        return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        const POINT pt { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        const RECT thumb = ThumbRect(hwnd, *state);
        SetCapture(hwnd);
        if (PtInRect(&thumb, pt) && !(Style(hwnd) & TBS_NOTHUMB)) {
            state->tracking = true;
            return 0;
        }
        // A click beside the thumb pages toward the click, and again while held.
        const bool before = Vertical(hwnd) ? pt.y < thumb.top : pt.x < thumb.left;
        const bool reversed = Vertical(hwnd) ? false : (Style(hwnd) & TBS_REVERSED) != 0;
        state->pageCode = (before != reversed) ? TB_PAGEUP : TB_PAGEDOWN;
        state->paging = true;
        Move(hwnd, *state, state->pageCode);
        SetTimer(hwnd, kPageTimer, 300, nullptr);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kPageTimer && state->paging) {
            POINT pt;
            GetCursorPos(&pt);
            ScreenToClient(hwnd, &pt);
            const RECT thumb = ThumbRect(hwnd, *state);
            if (!PtInRect(&thumb, pt))
                Move(hwnd, *state, state->pageCode);
            SetTimer(hwnd, kPageTimer, 100, nullptr);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (state->tracking && state->widget) {
            const QPoint p
                = ClientToWidget(hwnd, state->widget, state->widget, { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
            const int value = std::clamp(state->widget->ValueAt(p), state->min, state->max);
            if (value != state->pos) {
                state->pos = value;
                Sync(*state);
                Tell(hwnd, *state, TB_THUMBTRACK);
            }
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (state->tracking) {
            state->tracking = false;
            Tell(hwnd, *state, TB_THUMBPOSITION);
            Tell(hwnd, *state, TB_ENDTRACK);
        } else if (state->paging) {
            state->paging = false;
            KillTimer(hwnd, kPageTimer);
            Tell(hwnd, *state, TB_ENDTRACK);
        }
        if (message == WM_LBUTTONUP && GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    case TBM_GETPOS:
        return state->pos;
    case TBM_GETRANGEMIN:
        return state->min;
    case TBM_GETRANGEMAX:
        return state->max;
    case TBM_SETPOS:
        state->pos = static_cast<int>(lParam);
        Clamp(*state);
        Sync(*state);
        return 0;
    case TBM_SETRANGE:
        state->min = static_cast<short>(LOWORD(lParam));
        state->max = static_cast<short>(HIWORD(lParam));
        Clamp(*state);
        Sync(*state);
        (void)redraw;
        return 0;
    case TBM_SETRANGEMIN:
        state->min = static_cast<int>(lParam);
        Clamp(*state);
        Sync(*state);
        return 0;
    case TBM_SETRANGEMAX:
        state->max = static_cast<int>(lParam);
        Clamp(*state);
        Sync(*state);
        return 0;
    case TBM_SETTICFREQ:
        state->ticFreq = std::max(1, static_cast<int>(wParam));
        Sync(*state);
        return 0;
    case TBM_SETTIC:
        if (static_cast<int>(lParam) < state->min || static_cast<int>(lParam) > state->max)
            return FALSE;
        state->tics.push_back(static_cast<int>(lParam));
        return TRUE;
    case TBM_GETTIC:
        return wParam < state->tics.size() ? state->tics[wParam] : -1;
    case TBM_CLEARTICS:
        state->tics.clear();
        return 0;
    case TBM_GETNUMTICS: {
        if (Style(hwnd) & TBS_NOTICKS)
            return 0;
        int n = 2 + static_cast<int>(state->tics.size());
        if (Style(hwnd) & TBS_AUTOTICKS)
            n = 2 + static_cast<int>(std::clamp<long long>((static_cast<long long>(state->max) - state->min - 1) / std::max(1, state->ticFreq), 0, INT_MAX - 2));
        return n;
    }
    case TBM_SETPAGESIZE: {
        const LRESULT old = Page(*state);
        state->page = static_cast<int>(lParam);
        Sync(*state);
        return old;
    }
    case TBM_GETPAGESIZE:
        return Page(*state);
    case TBM_SETLINESIZE: {
        const LRESULT old = state->line;
        state->line = static_cast<int>(lParam);
        Sync(*state);
        return old;
    }
    case TBM_GETLINESIZE:
        return state->line;
    case TBM_SETSEL:
        state->selStart = static_cast<short>(LOWORD(lParam));
        state->selEnd = static_cast<short>(HIWORD(lParam));
        return 0;
    case TBM_SETSELSTART:
        state->selStart = static_cast<int>(lParam);
        return 0;
    case TBM_SETSELEND:
        state->selEnd = static_cast<int>(lParam);
        return 0;
    case TBM_GETSELSTART:
        return state->selStart;
    case TBM_GETSELEND:
        return state->selEnd;
    case TBM_CLEARSEL:
        state->selStart = state->selEnd = 0;
        return 0;
    case TBM_GETTHUMBRECT:
        if (lParam)
            *reinterpret_cast<RECT *>(lParam) = ThumbRect(hwnd, *state);
        return 0;
    case TBM_GETCHANNELRECT:
        if (lParam) {
            if (state->widget)
                *reinterpret_cast<RECT *>(lParam)
                    = ToClient(hwnd, *state, state->widget->Part(QStyle::SC_SliderGroove));
            else
                GetClientRect(hwnd, reinterpret_cast<RECT *>(lParam));
        }
        return 0;
    case TBM_SETTHUMBLENGTH:
        state->thumbLength = static_cast<int>(wParam);
        return 0;
    case TBM_GETTHUMBLENGTH: {
        const RECT thumb = ThumbRect(hwnd, *state);
        return Vertical(hwnd) ? thumb.right - thumb.left : thumb.bottom - thumb.top;
    }
    case TBM_SETBUDDY: {
        HWND &slot = state->buddies[wParam ? 0 : 1];
        const HWND old = slot;
        slot = reinterpret_cast<HWND>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case TBM_GETBUDDY:
        return reinterpret_cast<LRESULT>(state->buddies[wParam ? 0 : 1]);
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace trackbar

void RegisterTrackbarClass()
{
    RegisterSystemClass(TRACKBAR_CLASSW, &trackbar::TrackbarProc, 0, sizeof(LONG_PTR), LoadCursorW(nullptr, IDC_ARROW),
                        reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), &trackbar::MakeSliderWidget);
}

} // namespace vn::user
