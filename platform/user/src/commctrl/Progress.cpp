// The progress bar over a Qt progress bar; range, position and step live in
// the control's record.
#include "CommonControls.h"
#include <QProgressBar>

namespace vn::user {

namespace progress {

// The handlers write here and Sync copies the values to the Qt bar, so the control answers its
// messages even with no widget. Nothing puts low and high in order, so code that needs a valid
// interval takes max(low, high) as the upper end.
struct PbState : ControlRecord {
    int low { 0 };
    int high { 100 };
    int pos { 0 };
    int step { 10 };
    COLORREF bar { CLR_DEFAULT };
    COLORREF back { CLR_DEFAULT };
    // Turns null by itself when Qt deletes the bar, after which Sync does nothing.
    QPointer<QProgressBar> widget;
};

PbState *State(HWND hwnd) { return RecordOf<PbState>(hwnd); }

void Sync(HWND hwnd, PbState &state)
{
    QProgressBar *bar = state.widget;
    if (!bar)
        return;
    bar->setOrientation((ControlStyle(hwnd) & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
    // A 0..0 range is Qt's busy indicator. Returning here leaves the position and colours only in
    // the record until a later Sync finds the marquee style gone.
    if (ControlStyle(hwnd) & PBS_MARQUEE) {
        bar->setRange(0, 0);
        return;
    }
    // The range goes in before the value because QProgressBar ignores a value outside its current
    // range.
    bar->setRange(state.low, std::max(state.low, state.high));
    bar->setValue(state.pos);
    QPalette palette = bar->palette();
    if (state.bar != CLR_DEFAULT)
        palette.setColor(QPalette::Highlight, FromColorRef(state.bar));
    if (state.back != CLR_DEFAULT)
        palette.setColor(QPalette::Base, FromColorRef(state.back));
    bar->setPalette(palette);
}

QWidget *MakeProgressWidget(Window &window, QWidget *parent)
{
    PbState *state = State(window.handle);
    if (!state)
        return nullptr;
    auto *bar = new QProgressBar(parent);
    bar->setTextVisible(false);
    state->widget = bar;
    // Messages may have changed the record before the widget existed, so the new bar is filled
    // from it at once. Sync finds the bar through state->widget, which must be set first.
    Sync(window.handle, *state);
    return bar;
}

void SetPos(HWND hwnd, PbState &state, long long pos)
{
    // std::clamp needs its lower bound not to exceed the upper, hence the max. With a range of
    // 0..100, a position of 130 is stored as 100.
    state.pos = static_cast<int>(std::clamp<long long>(pos, state.low, std::max(state.low, state.high)));
    Sync(hwnd, state);
}

using Control = ControlWindow<PbState>;
using Msg = Control::Msg;

LRESULT OnStyleChanged(const Msg &m)
{
    Sync(m.hwnd, m.state);
    return 0;
}

LRESULT OnSetRange(const Msg &m)
{
    PbState &state = m.state;
    // The old limits are packed as two 16-bit words, so larger ones are cut: a high of 70000 comes
    // back as 4464.
    const LRESULT old = MAKELONG(static_cast<WORD>(state.low), static_cast<WORD>(state.high));
    if (m.message == PBM_SETRANGE) {
        state.low = LOWORD(m.lParam);
        state.high = HIWORD(m.lParam);
    } else {
        state.low = static_cast<int>(m.wParam);
        state.high = static_cast<int>(m.lParam);
    }
    // Fits the old position to the new range and redraws: position 80 becomes 50 when the range
    // shrinks to 0..50.
    SetPos(m.hwnd, state, state.pos);
    return old;
}

LRESULT OnGetRange(const Msg &m)
{
    if (auto *range = m.Pointer<PBRANGE>()) {
        range->iLow = m.state.low;
        range->iHigh = m.state.high;
    }
    return m.wParam ? m.state.low : m.state.high;
}

LRESULT OnSetPos(const Msg &m)
{
    const LRESULT old = m.state.pos;
    SetPos(m.hwnd, m.state, static_cast<int>(m.wParam));
    return old;
}

LRESULT OnDeltaPos(const Msg &m)
{
    const LRESULT old = m.state.pos;
    // The cast to int brings back a negative delta from the unsigned wParam, and the 64-bit sum
    // cannot overflow. From 30, a delta of -50 gives -20, which SetPos raises to a low of 0.
    SetPos(m.hwnd, m.state, static_cast<long long>(m.state.pos) + static_cast<int>(m.wParam));
    return old;
}

LRESULT OnSetStep(const Msg &m)
{
    const LRESULT old = m.state.step;
    m.state.step = static_cast<int>(m.wParam);
    return old;
}

LRESULT OnStepIt(const Msg &m)
{
    PbState &state = m.state;
    const LRESULT old = state.pos;
    // Past the end, the bar starts over from the beginning.
    long long next = static_cast<long long>(state.pos) + state.step;
    // With a range of 0..100, 95 plus a step of 10 is 105, which wraps to 0 + 5 % 100 = 5, while
    // landing exactly on 100 stays there. The divisor is at least 1, so an empty range does not
    // divide by zero. A negative step that passes low goes to high.
    if (next > state.high)
        next = state.low + (next - state.high) % std::max<long long>(1, static_cast<long long>(state.high) - state.low);
    else if (next < state.low)
        next = state.high;
    SetPos(m.hwnd, state, next);
    return old;
}

LRESULT OnSetColour(const Msg &m)
{
    COLORREF &slot = m.message == PBM_SETBARCOLOR ? m.state.bar : m.state.back;
    // Copied before the write, since slot refers to the stored colour itself.
    const COLORREF old = slot;
    slot = static_cast<COLORREF>(m.lParam);
    Sync(m.hwnd, m.state);
    return static_cast<LRESULT>(old);
}

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Built once and shared by the progress windows; what belongs to one window reaches the
    // handlers through Msg.
    static const Control control {
        { WM_PAINT, &Control::PaintedByWidget },
        { WM_STYLECHANGED, &OnStyleChanged },
        { PBM_SETRANGE, &OnSetRange },
        { PBM_SETRANGE32, &OnSetRange },
        { PBM_GETRANGE, &OnGetRange },
        { PBM_SETPOS, &OnSetPos },
        { PBM_DELTAPOS, &OnDeltaPos },
        { PBM_SETSTEP, &OnSetStep },
        { PBM_STEPIT, &OnStepIt },
        { PBM_GETPOS, [](const Msg &m) -> LRESULT { return m.state.pos; } },
        { PBM_SETBARCOLOR, &OnSetColour },
        { PBM_SETBKCOLOR, &OnSetColour },
        { PBM_SETMARQUEE, [](const Msg &) -> LRESULT { return TRUE; } },
    };
    return control.Dispatch(hwnd, message, wParam, lParam);
}

} // namespace progress

void RegisterProgressClass()
{
    RegisterSystemClass(PROGRESS_CLASSW, &progress::ProgressProc, 0, sizeof(LONG_PTR), LoadCursorW(nullptr, IDC_ARROW),
                        reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), &progress::MakeProgressWidget);
}

} // namespace vn::user
