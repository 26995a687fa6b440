// The progress bar over a Qt progress bar; range, position and step live in
// the control's record.
#include "CommonControls.h"
#include <QProgressBar>

namespace vn::user {

namespace progress {

struct PbState : ControlRecord {
    int low { 0 };
    int high { 100 };
    int pos { 0 };
    int step { 10 };
    COLORREF bar { CLR_DEFAULT };
    COLORREF back { CLR_DEFAULT };
    QPointer<QProgressBar> widget;
};

PbState *State(HWND hwnd) { return reinterpret_cast<PbState *>(GetWindowLongPtrW(hwnd, 0)); }
DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

void Sync(HWND hwnd, PbState &state)
{
    QProgressBar *bar = state.widget;
    if (!bar)
        return;
    bar->setOrientation((Style(hwnd) & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
    if (Style(hwnd) & PBS_MARQUEE) {
        bar->setRange(0, 0);
        return;
    }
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
    Sync(window.handle, *state);
    return bar;
}

void SetPos(HWND hwnd, PbState &state, long long pos)
{
    state.pos = static_cast<int>(std::clamp<long long>(pos, state.low, std::max(state.low, state.high)));
    Sync(hwnd, state);
}

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    PbState *state = State(hwnd);
    RecordScope scope(state);
    if (!state && message != WM_NCCREATE)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new PbState));
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, 0, 0);
        Retire(state);
        return 0;
    case WM_PAINT:
        ValidateRect(hwnd, nullptr);
        return 0;
    case WM_STYLECHANGED:
        Sync(hwnd, *state);
        return 0;
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
        const LRESULT old = MAKELONG(static_cast<WORD>(state->low), static_cast<WORD>(state->high));
        if (message == PBM_SETRANGE) {
            state->low = LOWORD(lParam);
            state->high = HIWORD(lParam);
        } else {
            state->low = static_cast<int>(wParam);
            state->high = static_cast<int>(lParam);
        }
        SetPos(hwnd, *state, state->pos);
        return old;
    }
    case PBM_GETRANGE: {
        if (lParam) {
            auto *range = reinterpret_cast<PBRANGE *>(lParam);
            range->iLow = state->low;
            range->iHigh = state->high;
        }
        return wParam ? state->low : state->high;
    }
    case PBM_SETPOS: {
        const LRESULT old = state->pos;
        SetPos(hwnd, *state, static_cast<int>(wParam));
        return old;
    }
    case PBM_DELTAPOS: {
        const LRESULT old = state->pos;
        SetPos(hwnd, *state, static_cast<long long>(state->pos) + static_cast<int>(wParam));
        return old;
    }
    case PBM_SETSTEP: {
        const LRESULT old = state->step;
        state->step = static_cast<int>(wParam);
        return old;
    }
    case PBM_STEPIT: {
        const LRESULT old = state->pos;
        // Past the end, the bar starts over from the beginning.
        long long next = static_cast<long long>(state->pos) + state->step;
        if (next > state->high)
            next = state->low + (next - state->high) % std::max<long long>(1, static_cast<long long>(state->high) - state->low);
        else if (next < state->low)
            next = state->high;
        SetPos(hwnd, *state, next);
        return old;
    }
    case PBM_GETPOS:
        return state->pos;
    case PBM_SETBARCOLOR:
    case PBM_SETBKCOLOR: {
        COLORREF &slot = message == PBM_SETBARCOLOR ? state->bar : state->back;
        const COLORREF old = slot;
        slot = static_cast<COLORREF>(lParam);
        Sync(hwnd, *state);
        return static_cast<LRESULT>(old);
    }
    case PBM_SETMARQUEE:
        return TRUE;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace progress

void RegisterProgressClass()
{
    RegisterSystemClass(PROGRESS_CLASSW, &progress::ProgressProc, 0, sizeof(LONG_PTR), LoadCursorW(nullptr, IDC_ARROW),
                        reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), &progress::MakeProgressWidget);
}

} // namespace vn::user
