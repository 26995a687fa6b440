// Thread queues reached without the window layer: posting to another thread,
// peeking within a range, and the quit request ending the reading loop.
#include <vnthreadqueue.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

namespace TQ = vn::win32::ThreadQueue;

TEST(ThreadQueue, PostingReachesAThreadOnlyOnceItMadeItsQueue)
{
    std::atomic<DWORD> id { 0 };
    std::atomic<bool> made { false };
    std::atomic<bool> posted { false };
    std::vector<UINT> read;
    bool quitSeen = false;
    std::thread reader([&] {
        id = GetCurrentThreadId();
        // The reader makes no queue until the first post has been tried, so that post is certain
        // to meet a thread without one.
        while (!posted)
            std::this_thread::yield();
        TQ::Create();
        made = true;
        MSG msg {};
        while (TQ::Get(msg))
            read.push_back(msg.message);
        // Get returns false on WM_QUIT, which ends the loop before the quit is recorded, yet msg
        // still holds it.
        quitSeen = msg.message == WM_QUIT;
    });
    // Zero is never a valid thread id, so it can stand for "not yet known".
    while (id == 0)
        std::this_thread::yield();
    EXPECT_FALSE(TQ::Post(id, WM_APP + 1, 0, 0));
    posted = true;
    // Posting before Create has run would fail just as the first post did.
    while (!made)
        std::this_thread::yield();
    EXPECT_TRUE(TQ::Post(id, WM_APP + 2, 0, 0));
    EXPECT_TRUE(TQ::Post(id, WM_APP + 3, 0, 0));
    EXPECT_TRUE(TQ::PostQuit(id, 0));
    reader.join();
    // The quit request comes after every message posted before it.
    EXPECT_EQ(read, (std::vector<UINT> { WM_APP + 2, WM_APP + 3 }));
    EXPECT_TRUE(quitSeen);
}

TEST(ThreadQueue, PeekTakesTheFirstMessageInItsRangeAndRemovesItOnlyWhenAsked)
{
    std::thread([] {
        TQ::Create();
        const DWORD self = GetCurrentThreadId();
        ASSERT_TRUE(TQ::Post(self, WM_APP + 1, 10, 0));
        ASSERT_TRUE(TQ::Post(self, WM_APP + 2, 20, 0));
        MSG msg {};
        // The bounds are inclusive, so equal bounds select one message: WM_APP + 2 is found
        // although WM_APP + 1 was posted earlier. Passing false leaves it queued for the next
        // call.
        ASSERT_TRUE(TQ::Peek(msg, WM_APP + 2, WM_APP + 2, false));
        EXPECT_EQ(msg.wParam, WPARAM(20));
        ASSERT_TRUE(TQ::Peek(msg, WM_APP + 2, WM_APP + 2, true));
        EXPECT_FALSE(TQ::Peek(msg, WM_APP + 2, WM_APP + 2, false));
        // A range of 0 to 0 means no filter, and the message passed over earlier is still there.
        ASSERT_TRUE(TQ::Peek(msg, 0, 0, true));
        EXPECT_EQ(msg.message, UINT(WM_APP + 1));
        EXPECT_FALSE(TQ::Peek(msg, 0, 0, false));
    }).join();
}

} // namespace
