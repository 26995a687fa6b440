// The engine's notification windows: handlers by message and timer, timers
// that tick at their interval and take a new interval from the next tick,
// and handlers that remove or destroy themselves inside their own tick.
#include "engine/module/NotifyWnd.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

using namespace QuarnAV;
using Clock = std::chrono::steady_clock;

namespace NotifyWndTests {

// Empties the message queue, then sleeps 5 ms, until the span is over or done answers true. done
// is asked between rounds and not between messages, so further ticks may be handled after it would
// first have been true. Without done the whole span is waited out.
void PumpFor(std::chrono::milliseconds span, const std::function<bool()>& done = [] { return false; })
{
    const auto end = Clock::now() + span;
    while (Clock::now() < end && !done()) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(5);
    }
}

class Ticker : public CNotifyWnd::CTimerHandler
{
public:
    std::function<void(Ticker&)> onTick;
    std::vector<Clock::time_point> ticks;
    void OnTimer(UINT) override
    {
        // The time is noted before onTick runs, so a callback that counts ticks already sees the
        // current one.
        ticks.push_back(Clock::now());
        if (onTick)
            onTick(*this);
    }
};

class Echo : public CNotifyWnd::CMsgHandler
{
public:
    // The answer depends on both arguments, which shows that they arrive intact: 0x8321 with
    // wParam 5 gives 0x8326.
    LRESULT OnMsg(UINT message, WPARAM wParam, LPARAM) override { return LRESULT(message + wParam); }
};

TEST(NotifyWnd, MessagesReachTheirHandlersAndUnknownOnesAnswerZeroOrOne)
{
    CNotifyWnd window;
    ASSERT_EQ(window.Create(), S_OK);
    Echo echo;
    EXPECT_EQ(window.AddHandler(0x8321u, &echo), S_OK);
    // A second handler for a taken message is refused, and the first goes on answering.
    EXPECT_EQ(window.AddHandler(0x8321u, &echo), E_FAIL);
    EXPECT_EQ(SendMessageW(window.GetSafeHwnd(), 0x8321, 5, 0), LRESULT(0x8326));
    EXPECT_EQ(SendMessageW(window.GetSafeHwnd(), 0x8322, 5, 0), 0);
    // A tick for a timer nobody registered answers 1 and starts nothing.
    EXPECT_EQ(SendMessageW(window.GetSafeHwnd(), WM_TIMER, 77, 0), 1);
    EXPECT_EQ(window.GetTimerHandler(77), nullptr);
    EXPECT_EQ(window.RemoveMsgHandler(0x8321), S_OK);
    EXPECT_EQ(window.RemoveMsgHandler(0x8321), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    EXPECT_EQ(window.RemoveTimerHandler(9), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
}

TEST(NotifyWnd, TimersTickAtTheirIntervalAndTakeANewOneFromTheNextTick)
{
    CNotifyWnd window;
    ASSERT_EQ(window.Create(), S_OK);
    Ticker ticker;
    ticker.SetInterval(250);
    ticker.onTick = [](Ticker& self) {
        // This runs inside the second tick, which is already counted, so the first two gaps belong
        // to the 250 ms interval.
        if (self.ticks.size() == 2)
            self.SetInterval(50);
    };
    const auto start = Clock::now();
    ASSERT_EQ(window.AddHandler(1u, &ticker), S_OK);
    // The five ticks need about 650 ms, two of 250 and three of 50, so 2000 ms leaves ample room
    // on a busy machine.
    PumpFor(std::chrono::milliseconds(2000), [&] { return ticker.ticks.size() >= 5; });
    window.RemoveTimerHandler(1);
    ASSERT_GE(ticker.ticks.size(), 5u);
    using std::chrono::milliseconds;
    // Gap 0 is measured from just before registration, the later ones from the tick before.
    auto gap = [&](size_t i) {
        return std::chrono::duration_cast<milliseconds>(ticker.ticks[i] - (i ? ticker.ticks[i - 1] : start)).count();
    };
    // The 10 ms below the interval allow for the coarse steps of Windows timers. Gap 2, the first
    // after the change, is left unchecked.
    EXPECT_GE(gap(0), 240);
    EXPECT_GE(gap(1), 240);
    EXPECT_LT(gap(3), 200);  // 50 ms once changed inside the tick
}

TEST(NotifyWnd, HandlersThatRemoveOrDestroyThemselvesInTheirTickAreLeftAlone)
{
    CNotifyWnd window;
    ASSERT_EQ(window.Create(), S_OK);
    Ticker removing;
    removing.SetInterval(20);
    removing.onTick = [&](Ticker&) { window.RemoveTimerHandler(2); };
    auto* destroyed = new Ticker;
    destroyed->SetInterval(20);
    destroyed->onTick = [&](Ticker& self) {
        window.RemoveTimerHandler(3);
        delete &self;  // under AddressSanitizer, any later touch is caught
    };
    ASSERT_EQ(window.AddHandler(2u, &removing), S_OK);
    ASSERT_EQ(window.AddHandler(3u, destroyed), S_OK);
    // 300 ms would hold many 20 ms intervals, so a timer that outlived its removal would show up
    // as a second tick.
    PumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(removing.ticks.size(), 1u);
    EXPECT_EQ(removing.GetTimerId(), 0u);
    EXPECT_EQ(window.GetTimerHandler(2), nullptr);
    // The window is asked by number here, because the pointer to the deleted handler must not be
    // used any more.
    EXPECT_EQ(window.GetTimerHandler(3), nullptr);
}

} // namespace NotifyWndTests
