// Sending, posting, timers and waiting, within a thread and across threads.
#include "UserTestSupport.h"
#include <gtest/gtest.h>
#include <atomic>
#include <future>
#include <thread>

using namespace usertest;

namespace {

class MessageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Record().Clear();
        m_window = MakeTopLevel();
        Pump();
        Record().Clear();
    }
    void TearDown() override
    {
        Record().answer = nullptr;
        DestroyWindow(m_window);
        Pump();
    }
    HWND m_window {};
};

// Runs a thread with its own window and message loop.
struct WindowThread {
    std::promise<HWND> created;
    std::thread thread;
    HWND hwnd {};

    WindowThread()
    {
        auto future = created.get_future();
        thread = std::thread([this] {
            HWND own = MakeTopLevel(100, 100, WS_OVERLAPPED);
            created.set_value(own);
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0)
                DispatchMessageW(&msg);
            DestroyWindow(own);
        });
        hwnd = future.get();
    }
    ~WindowThread()
    {
        PostMessageW(hwnd, WM_QUIT, 0, 0);
        PostThreadMessageW(GetWindowThreadProcessId(hwnd, nullptr), WM_QUIT, 0, 0);
        thread.join();
    }
};

TEST_F(MessageTest, SentMessageArrivesBeforeAnEarlierPostedOne)
{
    const DWORD me = GetWindowThreadProcessId(m_window, nullptr);
    Record().answer = [](HWND, UINT message, WPARAM, LPARAM, LRESULT &result) {
        result = 42;
        return message == WM_APP + 2;
    };
    std::promise<LRESULT> answer;
    std::thread sender([&] {
        PostMessageW(m_window, WM_APP + 1, 0, 0);
        answer.set_value(SendMessageW(m_window, WM_APP + 2, 0, 0));
    });
    // Wait until the sent message is queued too, then look at the queue once.
    for (int i = 0; i < 2000 && !(HIWORD(GetQueueStatus(QS_SENDMESSAGE | QS_POSTMESSAGE)) & QS_SENDMESSAGE); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    DispatchMessageW(&msg);
    sender.join();
    EXPECT_EQ(answer.get_future().get(), 42);
    EXPECT_EQ(Record().Of(m_window, { WM_APP + 1, WM_APP + 2 }), (std::vector<UINT> { WM_APP + 2, WM_APP + 1 }));
    // The sent message was handled on the window's own thread.
    for (const Received &r : Record().messages) {
        if (r.message == WM_APP + 2) {
            EXPECT_EQ(r.thread, me);
        }
    }
}

TEST_F(MessageTest, CrossThreadSendReturnsTheOtherThreadsResultAndServesTheSender)
{
    WindowThread other;
    // The other thread's window sends back to ours while we wait for it.
    Record().answer = [this](HWND hwnd, UINT message, WPARAM wParam, LPARAM, LRESULT &result) {
        if (message == WM_APP + 3) {
            result = SendMessageW(m_window, WM_APP + 4, wParam, 0) + 1;
            return true;
        }
        if (message == WM_APP + 4) {
            result = static_cast<LRESULT>(wParam) * 10;
            return true;
        }
        return false;
    };
    EXPECT_EQ(SendMessageW(other.hwnd, WM_APP + 3, 5, 0), 51);
    DWORD_PTR result = 0;
    EXPECT_TRUE(SendMessageTimeoutW(other.hwnd, WM_APP + 3, 2, 0, SMTO_NORMAL, 2000, &result));
    EXPECT_EQ(result, 21u);
}

TEST_F(MessageTest, SendToAThreadThatNeverLooksTimesOut)
{
    std::promise<HWND> created;
    std::promise<void> release;
    std::thread idle([&] {
        HWND own = MakeTopLevel(10, 10, WS_OVERLAPPED);
        created.set_value(own);
        release.get_future().wait();
        // Looking now delivers nothing: the sender withdrew its message, whose
        // parameters may point into a frame that is gone.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        DestroyWindow(own);
    });
    HWND hwnd = created.get_future().get();
    DWORD_PTR result = 1;
    EXPECT_FALSE(SendMessageTimeoutW(hwnd, WM_APP, 0, 0, SMTO_NORMAL, 50, &result));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    release.set_value();
    idle.join();
    EXPECT_TRUE(Record().Of(hwnd, { WM_APP }).empty());
    // The thread is gone with its window: sending fails at once.
    EXPECT_EQ(SendMessageW(hwnd, WM_APP, 0, 0), 0);
}

// A thread whose first call is a send, answered at once by a receiver that
// keeps looking: the answer reaches it however soon it comes. Each sender
// is waited for a bounded time, so that a lost answer fails the test rather
// than holding it up.
TEST_F(MessageTest, AnAnswerGivenBeforeAFreshSenderWaitsStillReachesIt)
{
    std::promise<HWND> created;
    std::atomic<bool> stop { false };
    std::thread receiver([&] {
        HWND own = MakeTopLevel(10, 10, WS_OVERLAPPED);
        created.set_value(own);
        MSG msg;
        while (!stop.load())
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
        DestroyWindow(own);
    });
    const HWND hwnd = created.get_future().get();
    Record().answer = [](HWND, UINT message, WPARAM wParam, LPARAM, LRESULT &result) {
        result = static_cast<LRESULT>(wParam) + 1;
        return message == WM_APP + 9;
    };
    int answered = 0;
    constexpr int kSenders = 100;
    for (int i = 0; i < kSenders; ++i) {
        auto done = std::make_shared<std::promise<bool>>();
        auto future = done->get_future();
        std::thread sender([hwnd, i, done] {
            DWORD_PTR result = 0;
            const bool ok = SendMessageTimeoutW(hwnd, WM_APP + 9, static_cast<WPARAM>(i), 0, SMTO_NORMAL, 5000, &result);
            done->set_value(ok && result == static_cast<DWORD_PTR>(i + 1));
        });
        if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            sender.detach();  // its answer was lost: it waits for ever
            ADD_FAILURE() << "sender " << i << " never heard its answer";
            break;
        }
        sender.join();
        answered += future.get() ? 1 : 0;
    }
    stop = true;
    receiver.join();
    EXPECT_EQ(answered, kSenders);
}

TEST_F(MessageTest, TimersFireRepeatedlyUntilKilled)
{
    ASSERT_TRUE(SetTimer(m_window, 7, 10, nullptr));
    EXPECT_TRUE(PumpUntil([this] { return Record().Of(m_window, { WM_TIMER }).size() >= 3; }));
    ASSERT_TRUE(KillTimer(m_window, 7));
    Pump();
    const size_t fired = Record().Of(m_window, { WM_TIMER }).size();
    PumpUntil([] { return false; }, 60);
    EXPECT_EQ(Record().Of(m_window, { WM_TIMER }).size(), fired);
    EXPECT_FALSE(KillTimer(m_window, 7));

    static std::atomic<int> calls { 0 };
    calls = 0;
    const UINT_PTR id = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { ++calls; });
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(PumpUntil([] { return calls >= 2; }));
    KillTimer(nullptr, id);
}

TEST_F(MessageTest, MsgWaitWakesForPostedMessagesAndTimesOutWithout)
{
    Pump();
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT), static_cast<DWORD>(WAIT_TIMEOUT));
    std::thread poster([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PostMessageW(m_window, WM_APP, 0, 0);
    });
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 5000, QS_POSTMESSAGE), WAIT_OBJECT_0);
    poster.join();
    HANDLE some = reinterpret_cast<HANDLE>(1);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &some, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
    Pump();
}

TEST_F(MessageTest, MsgWaitTakesHandlesAndInputTogether)
{
    Pump();
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 1, nullptr);

    // A signalled semaphore ends the wait at once and is taken exactly once.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &semaphore, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    // An event set by another thread wakes the user-interface thread's wait;
    // the auto-reset event is consumed by it.
    std::thread setter([event] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        SetEvent(event);
    });
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 5000, QS_ALLINPUT), WAIT_OBJECT_0);
    setter.join();
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    // Input with the handle unsignalled answers one past the handles.
    PostMessageW(m_window, WM_APP, 0, 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 5000, QS_POSTMESSAGE), WAIT_OBJECT_0 + 1);
    Pump();

    // Waiting for all: the handle alone is not enough, it needs input too.
    SetEvent(event);
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, 20, QS_POSTMESSAGE, MWMO_WAITALL), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0) << "a wait that timed out took nothing";
    SetEvent(event);
    PostMessageW(m_window, WM_APP, 0, 0);
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, 5000, QS_POSTMESSAGE, MWMO_WAITALL), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    Pump();

    // A thread without windows waits the same way.
    DWORD workerResult = 0;
    std::thread worker([&] { workerResult = MsgWaitForMultipleObjects(1, &semaphore, FALSE, 5000, QS_ALLINPUT); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ReleaseSemaphore(semaphore, 1, nullptr);
    worker.join();
    EXPECT_EQ(workerResult, WAIT_OBJECT_0);

    CloseHandle(event);
    CloseHandle(semaphore);
}

} // namespace
