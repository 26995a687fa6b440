// The bridge's lock for a sequence of calls, bound like the engine's QQT_
// calls: the bridge's own constructor and destructor, found by their linker
// names when first used. Without the bridge the lock is nothing: every call
// then fails as QuickTime does when it is missing.
#pragma GCC visibility push(hidden)
#include <QuarnQuickTime.h>
#pragma GCC visibility pop
#include <windows.h>

#include <mutex>

namespace {

using LockCall = void (*)(CLockQuickTime*);

struct LockCalls {
    LockCall enter { nullptr };
    LockCall leave { nullptr };
};

const LockCalls& Calls()
{
    static LockCalls calls;
    static std::once_flag once;
    std::call_once(once, [] {
        if (HMODULE bridge = LoadLibraryW(L"QuarnQuickTime.dll")) {
            calls.enter = reinterpret_cast<LockCall>(GetProcAddress(bridge, "_ZN14CLockQuickTimeC1Ev"));
            calls.leave = reinterpret_cast<LockCall>(GetProcAddress(bridge, "_ZN14CLockQuickTimeD1Ev"));
            // Both or neither: a lock entered must be left.
            if (!calls.enter || !calls.leave)
                calls = LockCalls {};
        }
    });
    return calls;
}

} // namespace

CLockQuickTime::CLockQuickTime()
{
    if (LockCall enter = Calls().enter)
        enter(this);
}

CLockQuickTime::~CLockQuickTime()
{
    if (LockCall leave = Calls().leave)
        leave(this);
}
