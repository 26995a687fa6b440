// The shape every control's window procedure shares. A control keeps its
// state in a record hung on its window (the first extra bytes): the record
// is made at WM_NCCREATE and goes at WM_NCDESTROY, each message the control
// answers has one handler, and everything else goes to DefWindowProc, as
// does any message that comes before the record is made or after it is gone.
//
//     using Control = ControlWindow<PbState>;
//     LRESULT OnSetPos(const Control::Msg &m);
//     LRESULT CALLBACK ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
//     {
//         static const Control control { { PBM_SETPOS, &OnSetPos }, { PBM_GETPOS, &OnGetPos } };
//         return control.Dispatch(hwnd, message, wParam, lParam);
//     }
//
// The table is made once, on the procedure's first call; a handler shared by
// several messages tells them apart by Msg::message.
#pragma once
#include <windows.h>
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <vector>

namespace vn::user {

// A control's record stays alive while its procedure runs: a parent that
// destroys the control from inside a notification has the record freed when
// the outermost call returns, not under the control's feet.
struct ControlRecord {
    int depth { 0 };
    bool retired { false };
    virtual ~ControlRecord() = default;
};

class RecordScope {
public:
    explicit RecordScope(ControlRecord *record) : m_record(record)
    {
        if (m_record)
            ++m_record->depth;
    }
    ~RecordScope()
    {
        if (m_record && --m_record->depth == 0 && m_record->retired)
            delete m_record;
    }
    RecordScope(const RecordScope &) = delete;
    RecordScope &operator=(const RecordScope &) = delete;

private:
    ControlRecord *m_record;
};

// The record of a control's window; null before WM_NCCREATE and after WM_NCDESTROY.
template <class State> State *RecordOf(HWND hwnd) { return reinterpret_cast<State *>(GetWindowLongPtrW(hwnd, 0)); }

inline DWORD ControlStyle(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

template <class State> class ControlWindow {
    static_assert(std::is_base_of_v<ControlRecord, State>, "a control's record derives from ControlRecord");

public:
    // One message as its handler sees it, with the control's record.
    struct Msg {
        HWND hwnd;
        State &state;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;

        LRESULT Default() const { return DefWindowProcW(hwnd, message, wParam, lParam); }
        template <class T> T *Pointer() const { return reinterpret_cast<T *>(lParam); }
        DWORD Style() const { return ControlStyle(hwnd); }
    };
    using Handler = LRESULT (*)(const Msg &);
    struct Entry {
        UINT message;
        Handler handler;
    };

    // A WM_NCCREATE handler runs once the record is made (without one the
    // answer is DefWindowProc's); a WM_NCDESTROY handler runs once the window
    // no longer leads to the record, before the record goes (without one the
    // answer is 0).
    ControlWindow(std::initializer_list<Entry> entries) : m_entries(entries)
    {
        const auto byMessage = [](const Entry &a, const Entry &b) { return a.message < b.message; };
        std::sort(m_entries.begin(), m_entries.end(), byMessage);
        // Two handlers for one message is a mistake in the table: the first
        // control made says so, rather than one of them quietly losing.
        const auto same = [](const Entry &a, const Entry &b) { return a.message == b.message; };
        if (std::adjacent_find(m_entries.begin(), m_entries.end(), same) != m_entries.end())
            std::abort();
    }

    LRESULT Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) const
    {
        State *state = RecordOf<State>(hwnd);
        if (!state && message == WM_NCCREATE) {
            state = Make();
            // Without its record there is no control: the window is not made.
            if (!state)
                return FALSE;
            SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
        }
        if (!state)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        RecordScope scope(state);
        const Msg m { hwnd, *state, message, wParam, lParam };
        const Handler handler = Find(message);
        if (message == WM_NCDESTROY) {
            SetWindowLongPtrW(hwnd, 0, 0);
            const LRESULT result = handler ? handler(m) : 0;
            state->retired = true;
            return result;
        }
        return handler ? handler(m) : m.Default();
    }

    // Controls whose widget paints them have nothing to paint themselves.
    static LRESULT PaintedByWidget(const Msg &m)
    {
        ValidateRect(m.hwnd, nullptr);
        return 0;
    }

private:
    static State *Make()
    {
        try {
            return new State;
        } catch (const std::bad_alloc &) {
            return nullptr;
        }
    }

    Handler Find(UINT message) const
    {
        const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), message,
                                            [](const Entry &entry, UINT wanted) { return entry.message < wanted; });
        return found != m_entries.end() && found->message == message ? found->handler : nullptr;
    }

    std::vector<Entry> m_entries;
};

} // namespace vn::user
