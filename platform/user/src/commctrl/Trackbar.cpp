// The trackbar over a Qt slider. Position, range and steps live in the
// control's record; keys and clicks move the position and send the parent
// WM_HSCROLL (WM_VSCROLL when vertical) with the TB_ codes. A self-drawn
// trackbar (VnSetSelfDrawn) has no slider: its channel runs across the client
// area less a margin at each end, its thumb is centred on the position along
// the channel, and without a subclass that paints it, it paints both plainly.
#include "CommonControls.h"
#include <QResizeEvent>
#include <QSlider>
#include <climits>
#include <QStyleOptionSlider>
#include <vngdi.h>

namespace vn::user {

namespace trackbar {

// Declared ahead because the record points to the slider and the slider to the record.
class SliderWidget;

// The record holds the true values and the slider only displays them. Sync copies them one way,
// and the slider's own value is not read back, so a change belongs here first and is synced after.
struct TbState : ControlRecord {
    int min { 0 };
    int max { 100 };
    // Clamp keeps it from min to max, or at min while max is below min.
    int pos { 0 };
    int line { 1 };
    int page { -1 }; // -1: a fifth of the range
    int ticFreq { 1 };
    // Positions added with TBM_SETTIC. OnGetNumTics counts the ticks at the two ends on top of
    // these.
    std::vector<int> tics;
    int selStart { 0 }, selEnd { 0 };
    int thumbLength { 0 };
    // Slot 0 is the buddy for a nonzero wParam, slot 1 the one for zero.
    HWND buddies[2] {};
    // Set while the thumb is dragged, as paging is while the button is held beside it.
    // OnButtonDown sets one of the two, and OnButtonUp clears it.
    bool tracking { false };
    bool paging { false };
    // The direction chosen at the press; the timer repeats it.
    int pageCode { 0 };
    // Turns null by itself when Qt deletes the slider, which is what Sync tests.
    QPointer<SliderWidget> widget;
};

TbState *State(HWND hwnd) { return RecordOf<TbState>(hwnd); }
bool Vertical(HWND hwnd) { return (ControlStyle(hwnd) & TBS_VERT) != 0; }
int Page(const TbState &state)
{
    // The difference of two ints can exceed an int, so it is taken in long long.
    const long long range = static_cast<long long>(state.max) - state.min;
    // A range of 0 to 100 gives 20; 0 to 3 would give 0 and is raised to 1, so paging still moves.
    // A page size of 0 set by the program is kept.
    return state.page >= 0 ? state.page : static_cast<int>(std::clamp<long long>(range / 5, 1, INT_MAX));
}
constexpr UINT_PTR kPageTimer = 1;

// Draws the trackbar and supplies its geometry. What the user does is handled by the window's
// message handlers, which ask Part and ValueAt where things lie.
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
        // The setters below would otherwise emit the slider's change signals for values that come
        // from the record.
        const QSignalBlocker blocker(this);
        const DWORD style = ControlStyle(m_hwnd);
        setOrientation((style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal);
        // A vertical trackbar has its minimum at the top.
        setInvertedAppearance(((style & TBS_VERT) != 0) != ((style & TBS_REVERSED) != 0));
        // The range goes before the value because Qt limits a value to the current range: moving
        // from 0..100 to 0..1000 with position 500, the other order would leave the slider at 100.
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
        // Without TBS_AUTOTICKS the interval is the whole range, which leaves ticks at the two
        // ends only.
        long long interval = (style & TBS_AUTOTICKS) ? std::max(1, m_state->ticFreq) : range;
        // A range of 10000 on 200 pixels gives at least 10000 / 200 + 1 = 51, so a frequency of 1
        // becomes 51 and about 197 ticks are drawn.
        interval = std::max(interval, range / pixels + 1);
        setTickInterval(static_cast<int>(std::min<long long>(interval, INT_MAX)));
    }
    // The smallest tick interval depends on the length in pixels, so it is worked out again at
    // each new size.
    void resizeEvent(QResizeEvent *event) override
    {
        QSlider::resizeEvent(event);
        Sync();
    }
    // Asks the current style where it draws the part, in the slider's own coordinates, so hit
    // testing agrees with what is on the screen.
    QRect Part(QStyle::SubControl part) const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_Slider, &option, part, this);
    }
    // The value whose thumb would be centred on the point.
    int ValueAt(QPoint p) const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect groove = Part(QStyle::SC_SliderGroove);
        const QRect handle = Part(QStyle::SC_SliderHandle);
        const bool horizontal = orientation() == Qt::Horizontal;
        // The thumb's travel is the groove less the thumb's own length. With a groove of 210 at 0
        // and a thumb of 10, a point at 105 has offset 100 of 200, which is 50 in a range of 0 to
        // 100.
        const int span = horizontal ? groove.width() - handle.width() : groove.height() - handle.height();
        const int offset
            = horizontal ? p.x() - groove.x() - handle.width() / 2 : p.y() - groove.y() - handle.height() / 2;
        // upsideDown carries the inverted appearance set in Sync, so the reading runs the same way
        // as the drawing. The span is kept at 1 or more for a thumb as long as its groove.
        return QStyle::sliderValueFromPosition(minimum(), maximum(), offset, std::max(span, 1), option.upsideDown);
    }

private:
    HWND m_hwnd;
    TbState *m_state;
};

// The factory given at registration. It needs the window's record to exist already and returns
// null without one. The record keeps the slider so that Sync can reach it.
QWidget *MakeSliderWidget(Window &window, QWidget *parent)
{
    TbState *state = State(window.handle);
    if (!state)
        return nullptr;
    auto *widget = new SliderWidget(window.handle, state, parent);
    state->widget = widget;
    return widget;
}

// The slider showing the window now; none while it is self-drawn (a slider
// it had may live on for a moment, hidden).
SliderWidget *Live(HWND hwnd) { return ControlWidget<SliderWidget>(hwnd); }

// Does nothing without a slider, so handlers may call it after a change whether or not the
// trackbar is self-drawn.
void Sync(TbState &state)
{
    if (state.widget)
        state.widget->Sync();
}

// The upper bound is raised to min because std::clamp is undefined when the bounds are crossed, as
// they can be between TBM_SETRANGEMIN and TBM_SETRANGEMAX. With min 50 and max 10 the position
// becomes 50.
void Clamp(TbState &state) { state.pos = std::clamp(state.pos, state.min, std::max(state.min, state.max)); }

void Tell(HWND hwnd, TbState &state, int code)
{
    // Only these two codes carry the position, and only its low 16 bits: 70000 arrives as 4464. A
    // parent with a wider range has to ask with TBM_GETPOS.
    const bool withPos = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
    const WPARAM wParam = MAKEWPARAM(code, withPos ? static_cast<WORD>(state.pos) : 0);
    HWND parent = GetParent(hwnd);
    // The trackbar's handle in lParam lets the parent tell this from its own scroll bars, which
    // send null.
    if (parent)
        SendMessageW(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, wParam, reinterpret_cast<LPARAM>(hwnd));
}

// The common path of keys and paging clicks. The parent is told last, so TBM_GETPOS asked from its
// handler gives the new position. It is told even when the position was already at the end and did
// not change.
void Move(HWND hwnd, TbState &state, int code)
{
    // Wide enough that a step from near the end of the int range cannot overflow.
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
    // Narrowed to an int first, because Clamp works on the stored position.
    state.pos = static_cast<int>(std::clamp<long long>(pos, INT_MIN, INT_MAX));
    Clamp(state);
    Sync(state);
    Tell(hwnd, state, code);
}

RECT ToClient(HWND hwnd, SliderWidget *widget, const QRect &r)
{
    const POINT tl = WidgetToClient(hwnd, widget, widget, r.topLeft());
    // Width and height are used because QRect's right and bottom name the last pixel inside, while
    // a RECT ends one beyond it.
    return { tl.x, tl.y, tl.x + r.width(), tl.y + r.height() };
}

// Without a slider: the thumb is kThumb pixels long, and the channel leaves
// room for it at both ends (with kMargin more for a frame drawn round it).
constexpr int kThumb = 11;
constexpr int kMargin = 4;
// How thick the plain channel is across its length.
constexpr int kChannel = 4;

RECT PlainChannel(HWND hwnd)
{
    RECT client;
    GetClientRect(hwnd, &client);
    // 11 / 2 + 4 = 9 pixels at each end. A horizontal client area of 200 by 30 gives a channel
    // from 9 to 191 across and from 13 to 17 down.
    const int inset = kThumb / 2 + kMargin;
    if (Vertical(hwnd)) {
        // At most half the window, so that a tiny one gets an empty channel and not one with its
        // ends crossed: a height of 10 puts both ends at 5.
        const int top = std::min<int>(inset, client.bottom / 2);
        const int x = std::max<int>(0, (client.right - kChannel) / 2);
        return { x, top, x + kChannel, std::max<int>(top, client.bottom - inset) };
    }
    const int left = std::min<int>(inset, client.right / 2);
    const int y = std::max<int>(0, (client.bottom - kChannel) / 2);
    return { left, y, std::max<int>(left, client.right - inset), y + kChannel };
}

// Where along the plain channel the position lies.
int PlainAt(HWND hwnd, const TbState &state, const RECT &channel)
{
    const bool vertical = Vertical(hwnd);
    const long long length = vertical ? channel.bottom - channel.top : channel.right - channel.left;
    const long long range = static_cast<long long>(state.max) - state.min;
    // With a channel from 9 to 191, a range of 0 to 100 and position 50, the offset is 50 * 182 /
    // 100 = 91, so the point is 100. An empty range puts the thumb at the start.
    const long long offset = range > 0 ? (static_cast<long long>(state.pos) - state.min) * length / range : 0;
    return static_cast<int>((vertical ? channel.top : channel.left) + offset);
}

RECT ThumbRect(HWND hwnd, TbState &state)
{
    // Painting and hit testing both come here, so a plain trackbar is dragged by the thumb it
    // draws.
    if (SliderWidget *widget = Live(hwnd))
        return ToClient(hwnd, widget, widget->Part(QStyle::SC_SliderHandle));
    RECT client;
    GetClientRect(hwnd, &client);
    const RECT channel = PlainChannel(hwnd);
    // The thumb is centred on the position: for 100 it runs from 95 up to but not including 106.
    const int at = PlainAt(hwnd, state, channel) - kThumb / 2;
    // Two pixels free on each side, fewer in a very thin window: a thickness of 30 gives 2, one of
    // 4 gives 1.
    const int across = std::min<int>(2, (Vertical(hwnd) ? client.right : client.bottom) / 4);
    return Vertical(hwnd) ? RECT { across, at, client.right - across, at + kThumb }
                          : RECT { at, across, at + kThumb, client.bottom - across };
}

// The position at a client point, along the plain channel.
int PlainValueAt(HWND hwnd, const TbState &state, POINT pt)
{
    const RECT channel = PlainChannel(hwnd);
    const bool vertical = Vertical(hwnd);
    const long long length = vertical ? channel.bottom - channel.top : channel.right - channel.left;
    const long long offset = vertical ? pt.y - channel.top : pt.x - channel.left;
    const long long range = static_cast<long long>(state.max) - state.min;
    // There is nothing to divide by in an empty channel, and only one answer in an empty range.
    if (length <= 0 || range <= 0)
        return state.min;
    // The reverse of PlainAt. Adding half the length rounds to the nearest value: offset 91 of 182
    // in a range of 0 to 100 gives (9100 + 91) / 182 = 50. A point beyond an end counts as that
    // end.
    const long long value = state.min + (std::clamp(offset, 0LL, length) * range + length / 2) / length;
    return static_cast<int>(std::clamp<long long>(value, state.min, state.max));
}

using Control = ControlWindow<TbState>;
using Msg = Control::Msg;

// Orientation, direction and ticks are read from the style in Sync, so it runs again.
LRESULT OnStyleChanged(const Msg &m)
{
    Sync(m.state);
    return 0;
}

LRESULT OnKeyDown(const Msg &m)
{
    // TBS_DOWNISLEFT swaps only the up and down keys; left and right keep their meaning.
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
    // Leaves before Move, so other keys send the parent nothing.
    default: return 0;
    }
    Move(m.hwnd, m.state, code);
    return 0;
}

// Ends a move by keyboard. The keys listed must stay those of OnKeyDown, or the parent would miss
// TB_ENDTRACK for one or get it for a key that moved nothing.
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
    // With the capture, moves and the release arrive here even when the pointer is outside the
    // window.
    SetCapture(hwnd);
    // Pressing the thumb sends nothing yet; the parent hears of it once a move changes the
    // position. With TBS_NOTHUMB the place of the thumb pages like the rest.
    if (PtInRect(&thumb, pt) && !(m.Style() & TBS_NOTHUMB)) {
        state.tracking = true;
        return 0;
    }
    // A click beside the thumb pages toward the click, and again while held.
    const bool before = Vertical(hwnd) ? pt.y < thumb.top : pt.x < thumb.left;
    const bool reversed = Vertical(hwnd) ? false : (m.Style() & TBS_REVERSED) != 0;
    // On a horizontal trackbar, a click left of the thumb pages up; with TBS_REVERSED the larger
    // values are on the left, so the same click pages down.
    state.pageCode = (before != reversed) ? TB_PAGEUP : TB_PAGEDOWN;
    state.paging = true;
    Move(hwnd, state, state.pageCode);
    // The first repeat waits 300 milliseconds, and OnTimer then goes on every 100.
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
        // Paging rests while the thumb is under the pointer. The timer keeps running, so it
        // resumes if the pointer moves off while the button is held.
        if (!PtInRect(&thumb, pt))
            Move(m.hwnd, m.state, m.state.pageCode);
        SetTimer(m.hwnd, kPageTimer, 100, nullptr);
    }
    return 0;
}

LRESULT OnMouseMove(const Msg &m)
{
    TbState &state = m.state;
    if (state.tracking) {
        // Signed, because a captured pointer may be left of or above the client area.
        const POINT pt { GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam) };
        SliderWidget *widget = Live(m.hwnd);
        const int value = widget ? std::clamp(widget->ValueAt(ClientToWidget(m.hwnd, widget, widget, pt)), state.min, state.max)
                                 : PlainValueAt(m.hwnd, state, pt);
        // Many pixels can stand for one value, so the parent is told only when the value changes.
        // Record and slider are brought up to date before that.
        if (value != state.pos) {
            state.pos = value;
            Sync(state);
            Tell(m.hwnd, state, TB_THUMBTRACK);
        }
    }
    return 0;
}

// Serves WM_LBUTTONUP and WM_CAPTURECHANGED alike, so a drag also ends properly when another
// window takes the capture.
LRESULT OnButtonUp(const Msg &m)
{
    TbState &state = m.state;
    if (state.tracking) {
        // Cleared before anything is sent. ReleaseCapture below brings WM_CAPTURECHANGED back
        // here, which then finds both flags clear, so TB_ENDTRACK is not sent twice.
        state.tracking = false;
        Tell(m.hwnd, state, TB_THUMBPOSITION);
        Tell(m.hwnd, state, TB_ENDTRACK);
    } else if (state.paging) {
        state.paging = false;
        KillTimer(m.hwnd, kPageTimer);
        Tell(m.hwnd, state, TB_ENDTRACK);
    }
    // Only after a button release: when the capture has changed it already belongs elsewhere and
    // must not be taken away.
    if (m.message == WM_LBUTTONUP && GetCapture() == m.hwnd)
        ReleaseCapture();
    return 0;
}

// A new position or range keeps the position inside the range.
LRESULT Placed(TbState &state)
{
    // Clamped before the slider sees it. The parent is not notified, since the change came from
    // the program and not from the user.
    Clamp(state);
    Sync(state);
    return 0;
}

LRESULT OnSetPos(const Msg &m)
{
    m.state.pos = static_cast<int>(m.lParam);
    return Placed(m.state);
}

// Both ends are signed words, so -100 to 100 works. A range beyond 16 bits needs TBM_SETRANGEMIN
// and TBM_SETRANGEMAX.
LRESULT OnSetRange(const Msg &m)
{
    m.state.min = static_cast<short>(LOWORD(m.lParam));
    m.state.max = static_cast<short>(HIWORD(m.lParam));
    return Placed(m.state);
}

// The new minimum may lie above the old maximum for a moment: going from 0..100 to 200..300, the
// position becomes 200 here and fits once the maximum follows.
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
    // At least 1, since it serves as a divisor when ticks are counted.
    m.state.ticFreq = std::max(1, static_cast<int>(m.wParam));
    Sync(m.state);
    return 0;
}

// The index counts the ticks the program set, in the order it set them, without the two ends.
LRESULT OnGetTic(const Msg &m) { return m.wParam < m.state.tics.size() ? m.state.tics[m.wParam] : -1; }

// A tick outside the present range is refused. Setting one position twice stores it twice, and a
// later change of range removes none.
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
    // The two ends and whatever the program added.
    if (!(m.Style() & TBS_AUTOTICKS))
        return 2 + static_cast<int>(state.tics.size());
    // Ticks strictly between the ends: 0 to 100 with frequency 10 gives 99 / 10 = 9, so 11 in all.
    // An empty range would come out negative and counts as none between. The upper limit leaves
    // room for adding 2.
    const long long between = (static_cast<long long>(state.max) - state.min - 1) / std::max(1, state.ticFreq);
    return 2 + static_cast<int>(std::clamp<long long>(between, 0, INT_MAX - 2));
}

// Returns the size in effect, so an unset page on 0 to 100 answers 20 and not -1. Setting a
// negative size goes back to a fifth of the range.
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

// The packed form is limited to signed 16 bits; TBM_SETSELSTART and TBM_SETSELEND take a full int.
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

// Takes the groove from the slider where there is one, as ThumbRect does for the thumb, so the two
// rectangles belong to the same drawing.
LRESULT OnGetChannelRect(const Msg &m)
{
    auto *rect = m.Pointer<RECT>();
    SliderWidget *widget = Live(m.hwnd);
    if (rect && widget)
        *rect = ToClient(m.hwnd, widget, widget->Part(QStyle::SC_SliderGroove));
    else if (rect)
        *rect = PlainChannel(m.hwnd);
    return 0;
}

// A self-drawn trackbar looks different enabled, disabled and with the focus:
// it is drawn again, as the slider redraws itself.
LRESULT OnLookChanged(const Msg &m)
{
    if (!Live(m.hwnd))
        InvalidateRect(m.hwnd, nullptr, TRUE);
    // The usual handling of the message still has to run after the repaint is asked for.
    return m.Default();
}

// A self-drawn trackbar that its subclass leaves to the class: a sunken
// channel and a raised thumb on the erased background.
LRESULT OnPaint(const Msg &m)
{
    if (Live(m.hwnd))
        return Control::PaintedByWidget(m);
    PAINTSTRUCT ps;
    if (HDC hdc = BeginPaint(m.hwnd, &ps)) {
        RECT channel = PlainChannel(m.hwnd);
        DrawEdge(hdc, &channel, EDGE_SUNKEN, BF_RECT);
        if (!(m.Style() & TBS_NOTHUMB)) {
            RECT thumb = ThumbRect(m.hwnd, m.state);
            // DrawEdge with BF_RECT draws only the border, so the face is filled first; otherwise
            // the channel would show through the thumb.
            FillRect(hdc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
            DrawEdge(hdc, &thumb, EDGE_RAISED, BF_RECT);
        }
    }
    EndPaint(m.hwnd, &ps);
    return 0;
}

LRESULT OnSetThumbLength(const Msg &m)
{
    m.state.thumbLength = static_cast<int>(m.wParam);
    return 0;
}

// This measures across the channel, not along it: the width of a vertical trackbar's thumb, the
// height of a horizontal one's. A plain horizontal trackbar 30 high answers 26.
LRESULT OnGetThumbLength(const Msg &m)
{
    const RECT thumb = ThumbRect(m.hwnd, m.state);
    return Vertical(m.hwnd) ? thumb.right - thumb.left : thumb.bottom - thumb.top;
}

// Returns the buddy that was there before, null the first time. OnGetBuddy must choose the slot
// the same way.
LRESULT OnSetBuddy(const Msg &m)
{
    HWND &slot = m.state.buddies[m.wParam ? 0 : 1];
    const HWND old = slot;
    slot = reinterpret_cast<HWND>(m.lParam);
    return reinterpret_cast<LRESULT>(old);
}

LRESULT OnGetBuddy(const Msg &m) { return reinterpret_cast<LRESULT>(m.state.buddies[m.wParam ? 0 : 1]); }

// One static table serves all trackbars. WM_GETDLGCODE asks for the arrow keys, which a dialog
// would otherwise use to move the focus, so that they reach OnKeyDown.
LRESULT CALLBACK TrackbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    static const Control control {
        { WM_PAINT, &OnPaint },
        { WM_ENABLE, &OnLookChanged },
        { WM_SETFOCUS, &OnLookChanged },
        { WM_KILLFOCUS, &OnLookChanged },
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

// MakeSliderWidget is handed over as the class's widget factory. A class brush given as a system
// colour is the colour's number plus one, so that colour 0 is not taken for no brush.
void RegisterTrackbarClass()
{
    RegisterSystemClass(TRACKBAR_CLASSW, &trackbar::TrackbarProc, 0, sizeof(LONG_PTR), LoadCursorW(nullptr, IDC_ARROW),
                        reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), &trackbar::MakeSliderWidget);
}

} // namespace vn::user
