// The message calls over the thread queues: posting, filters, quitting,
// waiting and the order messages come in.
#include "UserTestSupport.h"
#include <win32/MessageQueue.h>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <future>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using vn::win32::CurrentThreadId;
using vn::win32::MessageQueue;

namespace {

// Posts messages to thread queues and checks what comes out, in what order and with which error.
// Most of the tests work on the queue of the test's own thread, which outlives a single test, so
// the fixture empties it before and after each one; a leftover message or quit would upset the
// next test's order. Where a second thread is involved, promises fix the moment at which it has a
// queue, since a post to a thread without one fails.
class MessageQueueTest : public ::testing::Test {
protected:
    void SetUp() override { Drain(); }
    void TearDown() override { Drain(); }

    static void Drain()
    {
        MSG msg;
        // Unlike GetMessageW, a peek answers TRUE for WM_QUIT as well, so this loop takes a
        // pending quit along with the posted messages.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    static std::vector<UINT> TakeAll()
    {
        std::vector<UINT> taken;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            taken.push_back(msg.message);
        return taken;
    }
};

// A thread with a queue, that collects what GetMessage gives it until WM_QUIT.
struct Receiver {
    std::promise<DWORD> ready;
    std::vector<MSG> received;
    BOOL lastResult = 1;
    LONG lastTime = 0;
    std::thread thread;

    Receiver()
    {
        auto started = ready.get_future();
        // Started in the constructor's body, so every member, id included, is already initialised
        // when the thread begins to use them.
        thread = std::thread([this] {
            MSG msg;
            // Gives the thread its queue. It has to come before ready is set, as the creator may
            // post the moment the constructor returns.
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
            ready.set_value(CurrentThreadId());
            // Ends on 0 for WM_QUIT and on -1 for an error alike; lastResult tells them apart
            // afterwards.
            while ((lastResult = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
                received.push_back(msg);
                // WM_APP + 9 is the stop signal, and its wParam becomes the exit code. It has been
                // stored by now, so a run's list ends with WM_APP + 9 and then WM_QUIT.
                if (msg.message == WM_APP + 9)
                    PostQuitMessage(static_cast<int>(msg.wParam));
            }
            received.push_back(msg);
            // The message time is kept per thread, so it has to be read here and not by the test.
            lastTime = GetMessageTime();
        });
        id = started.get();
    }
    ~Receiver()
    {
        // Joins without asking the thread to stop: a test must have posted WM_APP + 9 by then, or
        // this waits on. The list is read by tests only after a join.
        if (thread.joinable())
            thread.join();
    }
    DWORD id = 0;
};

TEST_F(MessageQueueTest, QueuesAreKeyedByTheThreadIdsOfTheKernel)
{
    EXPECT_EQ(CurrentThreadId(), GetCurrentThreadId());
    DWORD other = 0;
    std::thread([&] { other = CurrentThreadId(); }).join();
    EXPECT_NE(other, CurrentThreadId());
    EXPECT_NE(other, 0u);
}

TEST_F(MessageQueueTest, PostThreadMessageReachesGetMessageOnAnotherThread)
{
    Receiver receiver;
    ASSERT_TRUE(PostThreadMessageW(receiver.id, WM_USER + 1, 10, -10));
    ASSERT_TRUE(PostThreadMessageW(receiver.id, WM_APP + 2, 20, 0x7FFFFFFF));
    ASSERT_TRUE(PostThreadMessageW(receiver.id, WM_APP + 9, 5, 0));
    receiver.thread.join();

    // Three posts make four entries: index 2 is the stop signal itself and index 3 the quit,
    // carrying the 5 from the stop signal's wParam.
    ASSERT_EQ(receiver.received.size(), 4u);
    EXPECT_EQ(receiver.received[0].message, static_cast<UINT>(WM_USER + 1));
    EXPECT_EQ(receiver.received[0].wParam, 10u);
    EXPECT_EQ(receiver.received[0].lParam, -10);
    EXPECT_EQ(receiver.received[0].hwnd, nullptr);
    EXPECT_EQ(receiver.received[1].message, static_cast<UINT>(WM_APP + 2));
    EXPECT_EQ(receiver.received[1].lParam, 0x7FFFFFFF);
    EXPECT_EQ(receiver.received[3].message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(receiver.received[3].wParam, 5u);
    EXPECT_EQ(receiver.lastResult, 0);
    EXPECT_EQ(receiver.lastTime, static_cast<LONG>(receiver.received[3].time));
}

TEST_F(MessageQueueTest, ThreadGetsItsQueueOnItsFirstQueueCall)
{
    EXPECT_FALSE(PostThreadMessageW(0, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));

    std::promise<DWORD> started;
    // Three gates hold the worker in turn: before its first queue call, where a post must fail;
    // after its peek, where a post must succeed; and until finish, so that it is still alive for
    // that post.
    std::promise<void> makeQueue, queueMade, finish;
    std::thread worker([&] {
        started.set_value(CurrentThreadId());
        makeQueue.get_future().wait();
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        queueMade.set_value();
        finish.get_future().wait();
    });
    const DWORD id = started.get_future().get();
    // The failed post to thread 0 left the same error code; clearing it proves that the next post
    // sets it anew.
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessageW(id, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
    makeQueue.set_value();
    queueMade.get_future().wait();
    EXPECT_TRUE(PostThreadMessageW(id, WM_USER, 0, 0));
    finish.set_value();
    worker.join();
    // The queue went with its thread.
    EXPECT_FALSE(PostThreadMessageW(id, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

TEST_F(MessageQueueTest, QuitComesAfterEveryPostedMessageAndOnlyOnce)
{
    ASSERT_TRUE(PostMessageW(nullptr, WM_USER, 1, 0));
    // The quit is kept apart from the posted messages: the second call replaces code 3 with 4, and
    // the message posted after both still comes out ahead of the quit.
    PostQuitMessage(3);
    PostQuitMessage(4);
    ASSERT_TRUE(PostThreadMessageW(CurrentThreadId(), WM_USER + 1, 2, 0));

    MSG msg;
    EXPECT_GT(GetMessageW(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    // With no posted message in range the quit shows; looking without
    // removing leaves it behind the posted message.
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_GT(GetMessageW(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 4u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueueTest, PeekFilterRangeTakesTheFirstMatchAndNoRemoveLeavesIt)
{
    const UINT posted[] = { WM_USER + 1, WM_APP + 1, WM_TIMER, 0x10 };
    for (UINT message : posted)
        ASSERT_TRUE(PostMessageW(nullptr, message, message, 0));

    // The queue holds 0x401, 0x8001, 0x113 and 0x10 in that order. The range 0x100 to 0x3FF passes
    // over 0x401 and finds 0x113; the wrapped range from 0x8002 round to 0x10 passes over the
    // first three and finds 0x10.
    const struct {
        UINT first, last;
        UINT expected; // 0: nothing
    } cases[] = {
        { 0, 0, WM_USER + 1 },
        { WM_APP, WM_APP + 10, WM_APP + 1 },
        { 0x100, 0x3FF, WM_TIMER },
        { WM_USER + 2, 0xFFFF, WM_APP + 1 },
        { WM_TIMER, WM_TIMER, WM_TIMER },
        { WM_APP + 2, 0x10, 0x10 }, // first above last wraps around
        { 0x500, 0x600, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.first << ".." << c.last);
        MSG msg {};
        // Nothing is removed, so each case sees the same four messages.
        const BOOL found = PeekMessageW(&msg, nullptr, c.first, c.last, PM_NOREMOVE);
        EXPECT_EQ(found != FALSE, c.expected != 0);
        if (found) {
            EXPECT_EQ(msg.message, c.expected);
        }
    }
    MSG msg;
    // Takes one from the middle; the rest must keep their order.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(TakeAll(), (std::vector<UINT> { WM_USER + 1, WM_APP + 1, 0x10 }));

    // WM_QUIT passes any range, and the thread-message filter, but no window filter.
    PostQuitMessage(0);
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_TRUE(PeekMessageW(&msg, reinterpret_cast<HWND>(-1), WM_USER, WM_USER, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
}

TEST_F(MessageQueueTest, WindowMessagesNeedALiveWindowAndPassItsFilter)
{
    const HWND bogus = reinterpret_cast<HWND>(0x1234);
    EXPECT_FALSE(PostMessageW(bogus, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    MSG msg;
    // An error gives -1, which is not FALSE, so a loop has to test for a result above 0 as
    // Receiver does.
    EXPECT_EQ(GetMessageW(&msg, bogus, 0, 0), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));

    // The window's thread gets the message; a window filter picks out the
    // window's own and its children's, the thread filter neither.
    const HWND window = usertest::MakeTopLevel(100, 80, WS_OVERLAPPED);
    const HWND child = usertest::MakeChild(window, 0, 0, 10, 10, WS_CHILD);
    ASSERT_TRUE(window && child);
    ASSERT_TRUE(PostMessageW(nullptr, WM_USER, 0, 0));
    ASSERT_TRUE(PostMessageW(child, WM_USER + 1, 0, 0));
    ASSERT_TRUE(PostMessageW(window, WM_USER + 2, 0, 0));
    // A filter of -1 takes only messages without a window, and both messages in this range have
    // one.
    EXPECT_FALSE(PeekMessageW(&msg, reinterpret_cast<HWND>(-1), WM_USER + 1, WM_USER + 2, PM_NOREMOVE));
    EXPECT_FALSE(PeekMessageW(&msg, child, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
    // WM_USER was posted first and is in range, but has no window, so the child's message is the
    // first match.
    ASSERT_TRUE(PeekMessageW(&msg, window, WM_USER, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_EQ(msg.hwnd, child);
    ASSERT_TRUE(PeekMessageW(&msg, window, WM_USER, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
    EXPECT_FALSE(PeekMessageW(&msg, window, WM_USER, WM_USER + 2, PM_REMOVE));
    ASSERT_TRUE(PeekMessageW(&msg, reinterpret_cast<HWND>(-1), WM_USER, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    DestroyWindow(window);
}

TEST_F(MessageQueueTest, QueueStatusTellsWhatIsThereAndWhatIsNew)
{
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), 0u);
    ASSERT_TRUE(PostMessageW(nullptr, WM_USER, 0, 0));
    // The high word tells which kinds are in the queue, the low word which have arrived since the
    // last call. Asking clears the low word, so the same call on the next line gives the high word
    // alone.
    EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), static_cast<DWORD>(QS_POSTMESSAGE << 16 | QS_POSTMESSAGE));
    EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), static_cast<DWORD>(QS_POSTMESSAGE << 16));
    EXPECT_EQ(GetQueueStatus(QS_PAINT), 0u);
    Drain();
    EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), 0u);
}

TEST_F(MessageQueueTest, WaitMessageReturnsWhenAnotherThreadPosts)
{
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    // Taken here because inside the poster's lambda the call would name the poster.
    const DWORD me = CurrentThreadId();
    std::thread poster([me] { PostThreadMessageW(me, WM_APP, 0, 0); });
    EXPECT_TRUE(WaitMessage());
    poster.join();
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP));
}

TEST_F(MessageQueueTest, QueueCanBeWokenFromElsewhereWithoutAMessage)
{
    std::promise<DWORD> started;
    std::atomic<bool> returned { false };
    std::thread waiter([&] {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        started.set_value(CurrentThreadId());
        // No message is ever posted to this thread, so only Wake can end the wait. The wake may
        // come before the wait begins and must not be lost then.
        WaitMessage();
        returned = true;
    });
    const auto queue = MessageQueue::ForThread(started.get_future().get());
    ASSERT_NE(queue, nullptr);
    int heard = 0;
    const int listener = queue->AddWakeListener([&] { ++heard; });
    queue->Wake();
    waiter.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(heard, 1);
    queue->RemoveWakeListener(listener);
    queue->Wake();
    EXPECT_EQ(heard, 1);
}

TEST_F(MessageQueueTest, SendersKeepTheirOrderWhenManyPostAtOnce)
{
    constexpr int kSenders = 4, kEach = 2000;
    Receiver receiver;
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s)
        senders.emplace_back([&, s] {
            // A refused post is repeated with the same i, so a full queue delays a sender but
            // leaves no gap in its numbers.
            for (int i = 0; i < kEach; ++i)
                while (!PostThreadMessageW(receiver.id, WM_USER, static_cast<WPARAM>(i), s))
                    std::this_thread::yield(); // a full queue: try again
        });
    for (std::thread &sender : senders)
        sender.join();
    // Posted after all senders are joined, so the stop signal stands behind all 8000 messages.
    PostThreadMessageW(receiver.id, WM_APP + 9, 0, 0);
    receiver.thread.join();

    std::vector<int> next(kSenders, 0);
    size_t count = 0;
    for (const MSG &msg : receiver.received) {
        if (msg.message != WM_USER)
            continue;
        ++count;
        // Senders may interleave freely; next holds the number due from each one, so sender 2 must
        // show 0, 1, 2 and so on, whatever comes between.
        EXPECT_EQ(static_cast<int>(msg.wParam), next[msg.lParam]++);
    }
    EXPECT_EQ(count, static_cast<size_t>(kSenders * kEach));
}

TEST_F(MessageQueueTest, FullQueueRefusesMorePosts)
{
    // Exactly kPostLimit posts fit because SetUp left the queue empty.
    for (size_t i = 0; i < MessageQueue::kPostLimit; ++i)
        ASSERT_TRUE(PostMessageW(nullptr, WM_USER, i, 0));
    SetLastError(0);
    EXPECT_FALSE(PostMessageW(nullptr, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(PostMessageW(nullptr, WM_USER, 0, 0));
}

TEST_F(MessageQueueTest, PostedComeBeforeQuitAndQuitBeforePaintAndTimers)
{
    const HWND window = usertest::MakeTopLevel(100, 80);
    ASSERT_TRUE(window);
    usertest::Pump();
    ASSERT_TRUE(SetTimer(window, 1, 1, nullptr));
    // Lets the 1 ms timer fall due, so that all four kinds are pending at the first look. They are
    // raised in the reverse of the order expected below.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    InvalidateRect(window, nullptr, FALSE);
    PostQuitMessage(0);
    ASSERT_TRUE(PostMessageW(window, WM_APP, 0, 0));

    // Painting and timers are made when asked for, so each is dispatched
    // (painted, timer restarted) before the next look.
    std::vector<UINT> order;
    MSG msg;
    // The limit on looks ends the test even if one of the four kinds never comes.
    for (int looks = 0; looks < 100 && order.size() < 4 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++looks) {
        if (msg.message == WM_APP || msg.message == WM_QUIT || msg.message == WM_PAINT || msg.message == WM_TIMER)
            order.push_back(msg.message);
        if (msg.message != WM_QUIT)
            DispatchMessageW(&msg);
    }
    EXPECT_EQ(order, (std::vector<UINT> { WM_APP, WM_QUIT, WM_PAINT, WM_TIMER }));
    KillTimer(window, 1);
    DestroyWindow(window);
}

TEST_F(MessageQueueTest, ForkedChildHasItsOwnQueue)
{
    ASSERT_TRUE(PostMessageW(nullptr, WM_USER, 0, 0));
    const pid_t child = fork();
    if (child == 0) {
        MSG msg;
        // Each failure has its own bit, so the exit status tells them apart: 2 for a message
        // inherited from the parent, 4 for a queue that does not work in the child.
        int result = 0;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            result |= 2;
        if (!PostThreadMessageW(CurrentThreadId(), WM_APP, 0, 0) || !PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            result |= 4;
        // Leaves at once, without running the parent's exit handlers or the rest of the tests in
        // the child.
        _exit(result);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The child's removing peeks must not have touched the parent's message.
    EXPECT_EQ(TakeAll(), (std::vector<UINT> { WM_USER }));
}

} // namespace
