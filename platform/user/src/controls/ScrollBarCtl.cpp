// The "ScrollBar" control over a QScrollBar. As on Windows the bar does not
// move itself: what the user does becomes WM_HSCROLL/WM_VSCROLL codes sent
// to the parent with the control's handle, and the parent sets the position
// (SetScrollInfo/SetScrollPos on SB_CTL, which come here as SBM_ messages).
#include "Controls.h"
#include <QMouseEvent>
#include <QScrollBar>

namespace vn::user::ctl {

// Named rather than anonymous: the controls share one unity source.
namespace sbc {

// The record of one bar: the range, page and position the parent last set, plus the gesture in
// progress. info is the authority and the Qt bar a view of it. SetInfo writes it and Show copies
// it to the widget, while Action and Track change just nTrackPos and the flag, then send a code.
// Without a QScrollBar, as in a size box, the record is still kept.
struct BarState : ControlRecord {
    // Starts as range 0 to 100, no page, position 0. nTrackPos is where the user's action points;
    // SetInfo brings it back to nPos.
    SCROLLINFO info { sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0 };
    bool scrolled { false };      // codes were sent since the button or key went down
    UINT arrows { ESB_ENABLE_BOTH };
    // Nonzero while Show writes to the bar, so that Action and Track don't report the program's
    // own changes as the user's.
    int syncing { 0 };
};

BarState *State(HWND hwnd) { return RecordOf<BarState>(hwnd); }

// The last position the thumb can reach, which leaves a full page below it. Range 0 to 100 with
// page 10 gives 0 + (101 - 10) = 91; page 0 counts as 1 and gives 100. A page larger than the
// range gives nMin.
int MaxPos(const SCROLLINFO &info)
{
    const int range = info.nMax - info.nMin + 1;
    return info.nMin + std::max(0, range - static_cast<int>(std::max<UINT>(info.nPage, 1)));
}

void Send(HWND hwnd, int code, int pos = 0)
{
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    const UINT message = (StyleOf(hwnd) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    // The position travels in the high word and keeps its low 16 bits: 70000 arrives as 4464. A
    // parent with a larger range reads the full value from nTrackPos through SBM_GETSCROLLINFO,
    // which is why Track stores it before sending.
    SendMessageW(parent, message, MAKEWPARAM(code, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(hwnd));
}

void Show(HWND hwnd)
{
    BarState *state = State(hwnd);
    auto *bar = qobject_cast<QScrollBar *>(LiveWidget(hwnd));
    if (!state || !bar)
        return;
    ++state->syncing;
    QSignalBlocker block(bar);
    // The range goes in before the value, since Qt clamps a value to the range it has at that
    // moment. Its maximum is MaxPos, not nMax.
    bar->setRange(state->info.nMin, MaxPos(state->info));
    bar->setPageStep(static_cast<int>(std::max<UINT>(state->info.nPage, 1)));
    bar->setSingleStep(1);
    // During a drag the thumb stays under the mouse, even when the parent sets a position in
    // answer to SB_THUMBTRACK. EndThumb calls Show again once the thumb is up.
    if (!bar->isSliderDown())
        bar->setValue(state->info.nPos);
    bar->setEnabled(state->arrows != ESB_DISABLE_BOTH && IsWindowEnabled(hwnd));
    --state->syncing;
}

// The widget always shows the record, so redrawing needs no flag here.
void SetInfo(HWND hwnd, const SCROLLINFO &info)
{
    BarState *state = State(hwnd);
    if (!state)
        return;
    SCROLLINFO &mine = state->info;
    // Range, page and position are taken in this order because the page is limited by the range
    // and the position by both.
    if (info.fMask & SIF_RANGE) {
        mine.nMin = info.nMin;
        mine.nMax = std::max(info.nMin, info.nMax);
    }
    if (info.fMask & SIF_PAGE)
        mine.nPage = std::min<UINT>(info.nPage, static_cast<UINT>(mine.nMax - mine.nMin + 1));
    if (info.fMask & SIF_POS)
        mine.nPos = info.nPos;
    // Runs whatever the mask says, since a new range or page can push the old position out. In 0
    // to 100 at position 95, setting page 20 makes MaxPos 81 and the position 81.
    mine.nPos = std::clamp(mine.nPos, mine.nMin, std::max(mine.nMin, MaxPos(mine)));
    mine.nTrackPos = mine.nPos;
    Show(hwnd);
}

// Qt's actions are the user's: they become codes, and the bar stays where
// the record has it until the parent moves it.
void Action(HWND hwnd, int action)
{
    BarState *state = State(hwnd);
    auto *bar = qobject_cast<QScrollBar *>(LiveWidget(hwnd));
    if (!state || !bar || state->syncing)
        return;
    int code = -1;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    default: return; // the thumb's moves come by Track
    }
    // Qt has already moved sliderPosition when it emits actionTriggered and makes it the value
    // afterwards. The target is noted, then the slider is put back to nPos. This must come before
    // Send: the parent's answer moves the bar through Show, and a later reset would undo it. At 40
    // with page 10, nTrackPos becomes 50 and the bar stays at 40 until the parent sets it.
    state->info.nTrackPos = bar->sliderPosition();
    bar->setSliderPosition(state->info.nPos);
    state->scrolled = true;
    Send(hwnd, code);
}

void Track(HWND hwnd, int position)
{
    BarState *state = State(hwnd);
    if (!state || state->syncing)
        return;
    state->info.nTrackPos = position;
    state->scrolled = true;
    Send(hwnd, SB_THUMBTRACK, position);
}

void EndThumb(HWND hwnd)
{
    BarState *state = State(hwnd);
    if (!state)
        return;
    // The slider is already up when sliderReleased arrives, so the Show at the end moves the thumb
    // to nPos: it springs back if the parent did not take the position. Clearing scrolled keeps a
    // later release from sending a second SB_ENDSCROLL.
    const int track = state->info.nTrackPos;
    Send(hwnd, SB_THUMBPOSITION, track);
    Send(hwnd, SB_ENDSCROLL);
    state->scrolled = false;
    Show(hwnd);
}

// SB_ENDSCROLL when the mouse button comes up after arrow or page clicks.
class ReleaseWatcher final : public QObject {
public:
    ReleaseWatcher(HWND hwnd, QObject *parent) : QObject(parent), m_hwnd(hwnd) {}

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        auto *bar = qobject_cast<QScrollBar *>(object);
        BarState *state = State(m_hwnd);
        // The filter sees the release before the bar does, so after a drag the slider still counts
        // as down here and EndThumb sends the code instead.
        if (bar && state && !bar->isSliderDown() && state->scrolled) {
            state->scrolled = false;
            Send(m_hwnd, SB_ENDSCROLL);
        }
        return false;
    }

private:
    HWND m_hwnd;
};

QWidget *MakeBarWidget(Window &window, QWidget *parent)
{
    const HWND hwnd = window.handle;
    if (window.style & (SBS_SIZEBOX | SBS_SIZEGRIP))
        return new QWidget(parent);
    auto *bar = new QScrollBar((window.style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    // Without tracking, a drag moves the slider position but not the value, and setSliderPosition
    // in Action triggers no further action.
    bar->setTracking(false);
    // The slots hold the handle and look the record up at each call, so they keep no pointer to
    // it.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [hwnd](int action) { Action(hwnd, action); });
    QObject::connect(bar, &QAbstractSlider::sliderMoved, bar, [hwnd](int position) { Track(hwnd, position); });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [hwnd] { EndThumb(hwnd); });
    bar->installEventFilter(new ReleaseWatcher(hwnd, bar));
    RouteKeys(hwnd, bar);
    return bar;
}

using Control = ControlWindow<BarState>;
using Msg = Control::Msg;

LRESULT OnShow(const Msg &m)
{
    Show(m.hwnd);
    return 0;
}

LRESULT OnSetScrollInfo(const Msg &m)
{
    if (const auto *info = m.Pointer<const SCROLLINFO>())
        SetInfo(m.hwnd, *info);
    // The position after clamping, which may differ from the one asked for. A null pointer changes
    // nothing and just reads it.
    return m.state.info.nPos;
}

LRESULT OnGetScrollInfo(const Msg &m)
{
    const SCROLLINFO &mine = m.state.info;
    auto *info = m.Pointer<SCROLLINFO>();
    if (!info)
        return FALSE;
    // Fields whose mask bit is not set keep what the caller had in them.
    if (info->fMask & SIF_RANGE) {
        info->nMin = mine.nMin;
        info->nMax = mine.nMax;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = mine.nPage;
    if (info->fMask & SIF_POS)
        info->nPos = mine.nPos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = mine.nTrackPos;
    return TRUE;
}

LRESULT OnSetPos(const Msg &m)
{
    const int old = m.state.info.nPos;
    SCROLLINFO info { sizeof(info), SIF_POS, 0, 0, 0, static_cast<int>(m.wParam), 0 };
    SetInfo(m.hwnd, info);
    return old;
}

LRESULT OnSetRange(const Msg &m)
{
    // Read before SetInfo, because a narrower range can move the position.
    const int old = m.state.info.nPos;
    SCROLLINFO info { sizeof(info), SIF_RANGE, static_cast<int>(m.wParam), static_cast<int>(m.lParam), 0, 0, 0 };
    SetInfo(m.hwnd, info);
    return old;
}

LRESULT OnGetRange(const Msg &m)
{
    if (m.wParam)
        *reinterpret_cast<LPINT>(m.wParam) = m.state.info.nMin;
    if (m.lParam)
        *m.Pointer<INT>() = m.state.info.nMax;
    return 0;
}

LRESULT OnEnableArrows(const Msg &m)
{
    // ESB_DISABLE_BOTH disables the whole bar in Show; a single disabled arrow is stored but
    // leaves the bar working.
    m.state.arrows = static_cast<UINT>(m.wParam);
    Show(m.hwnd);
    return TRUE;
}

LRESULT OnKeyDown(const Msg &m)
{
    // Qt's bar turns the key into a slider action, which comes back through Action and sets
    // scrolled. A held key thus sends many codes and OnKeyUp one SB_ENDSCROLL.
    DeliverKey(LiveWidget(m.hwnd), m.message, m.wParam, m.lParam, false);
    return 0;
}

LRESULT OnKeyUp(const Msg &m)
{
    // Keys end their scrolling when they come up.
    if (m.state.scrolled) {
        m.state.scrolled = false;
        Send(m.hwnd, SB_ENDSCROLL);
    }
    return 0;
}

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    static const Control control {
        { WM_CREATE, &OnShow },
        { SBM_SETSCROLLINFO, &OnSetScrollInfo },
        { SBM_GETSCROLLINFO, &OnGetScrollInfo },
        { SBM_SETPOS, &OnSetPos },
        { SBM_GETPOS, [](const Msg &m) -> LRESULT { return m.state.info.nPos; } },
        { SBM_SETRANGE, &OnSetRange },
        { SBM_SETRANGEREDRAW, &OnSetRange },
        { SBM_GETRANGE, &OnGetRange },
        { SBM_ENABLE_ARROWS, &OnEnableArrows },
        { WM_ENABLE, &OnShow },
        { WM_GETDLGCODE, [](const Msg &) -> LRESULT { return DLGC_WANTARROWS; } },
        { WM_KEYDOWN, &OnKeyDown },
        { WM_KEYUP, &OnKeyUp },
    };
    return control.Dispatch(hwnd, message, wParam, lParam);
}

} // namespace sbc

using namespace sbc;

void RegisterScrollBarClass()
{
    RegisterSystemClass(L"ScrollBar", &ScrollBarProc, CS_DBLCLKS | CS_PARENTDC, sizeof(LONG_PTR),
                        LoadCursorW(nullptr, IDC_ARROW), nullptr, &MakeBarWidget);
}

} // namespace vn::user::ctl

BOOL EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows)
{
    if (wSBflags == SB_CTL)
        return static_cast<BOOL>(SendMessageW(hWnd, SBM_ENABLE_ARROWS, wArrows, 0));
    // The window layer's own bars have no arrows to switch off.
    return IsWindow(hWnd);
}
