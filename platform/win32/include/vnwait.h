// Watching kernel objects without taking them: how a wait that must also
// serve another event loop (the user-interface thread's message queue and
// Qt's events) hears that its objects became signalled.
#pragma once
#include "windef.h"

#include <functional>
#include <memory>

namespace vn::win32 {

class SignalWatch {
public:
    // Watches for the moment a wait of the calling thread on these handles
    // (any one, or all with waitAll) would be satisfied, and then calls
    // onSignalled once, from whichever thread signalled them (possibly at
    // once, from here). It must be quick and must not wait on kernel objects.
    // Nothing is acquired: the caller waits with a zero time-out to take
    // them, and watches again if another thread was quicker.
    SignalWatch(const HANDLE *handles, DWORD count, bool waitAll, std::function<void()> onSignalled);
    ~SignalWatch();
    SignalWatch(const SignalWatch &) = delete;
    SignalWatch &operator=(const SignalWatch &) = delete;

    // False when a handle was no waitable object.
    bool Valid() const { return m_state != nullptr; }

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace vn::win32
