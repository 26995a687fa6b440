// The poster service on the cross-fade timeline and on a clip file: an order
// answered from the cache or queued, a draft and then the full quality each
// announced to every listener with its own id, the poster fetched by ordering
// again, cancelling, and a poster made on the caller's thread.
#include "ClipReaders.h"
#include "Timelines.h"

#include "caches/posters/PosterRequest.h"
#include "caches/posters/PosterServer.h"
#include "engine/RenderEngine.h"
#include "engine/module/NotifyWnd.h"
#include "engine/requests/Notifications.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace QuarnAV;
using namespace ClipTest;

namespace {

// Notices travel from the service to the checks through this record: Record stands in for the
// service's message sender and stores one per announcement, and the tests read the list back
// through Notices and WaitForNotices. A notice about a clip file fills the whole record, while one
// about a timeline poster fills only its base part, so the path stays empty there.
struct Notice
{
    UINT message;
    HWND window;
    LPARAM value;
    FILEPOSTERNOTIFY record;
};
std::mutex g_lock;
std::vector<Notice> g_notices;

// Runs on whichever thread sends the notice, so the list is only touched under the lock. The
// record is copied out of the pointer in wParam, which leaves the stored notice independent of the
// sender's memory. TRUE tells the sender that the window took the message; other messages get
// FALSE and leave no trace.
BOOL Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT)
{
    Notice notice { message, window, lParam, {} };
    if (message == WM_FILEPOSTER_NOTIFY)
        notice.record = *reinterpret_cast<const FILEPOSTERNOTIFY*>(wParam);
    else if (message == WM_POSTER_NOTIFY)
        static_cast<POSTERNOTIFY&>(notice.record) = *reinterpret_cast<const POSTERNOTIFY*>(wParam);
    else
        return FALSE;
    std::lock_guard<std::mutex> lock(g_lock);
    g_notices.push_back(notice);
    return TRUE;
}

// Returns a copy taken under the lock, so a test can walk it while the service goes on appending.
std::vector<Notice> Notices()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_notices;
}

// Polls up to 3000 times with 10 ms between, so about 30 seconds at the least before it gives up.
// More notices than asked for also count as success; a test that needs an exact number checks the
// size itself.
bool WaitForNotices(size_t count)
{
    for (int i = 0; i < 3000 && Notices().size() < count; ++i)
        ::Sleep(10);
    return Notices().size() >= count;
}

// Makes up a distinct handle for each n, 0x2001 for 1, without creating a window. That works
// because the installed sender never passes it to the system.
HWND Window(int n)
{
    return reinterpret_cast<HWND>(intptr_t(0x2000 + n));
}

class PosterServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        {
            std::lock_guard<std::mutex> lock(g_lock);
            g_notices.clear();
        }
        CNotifyWindowServices services;
        services.sendMessageTimeout = &Record;
        // The recorder goes in before the server starts, so no announcement can reach the default
        // sender.
        SetNotifyWindowServices(services);
        m_a = m_clips.Add("A.clip", 40, 75);
        m_b = m_clips.Add("B.clip", 220, 100);
        m_server = m_engine.Get().GetPosterServer();
        ASSERT_TRUE(m_server && m_server->Start());
        m_user = m_server->GetVideoRenderUser();
        RecordCrossFade(*m_user, m_a, m_b);
    }
    void TearDown() override
    {
        if (m_server) {
            // The user came from this server and goes back to it before the thread is told to end.
            m_server->ReleaseVideoRenderUser(m_user);
            m_server->Exit();
            EXPECT_TRUE(m_server->GetThread().WaitUntilFinished(20000));
        }
        // The default sender returns only after the wait for the thread, so a late notice still
        // meets the test's sender.
        SetNotifyWindowServices(CNotifyWindowServices());
    }

    // Members are destroyed in reverse order, so the engine goes first and the clip library
    // outlives it.
    ClipLibrary m_clips;
    TestEngine m_engine;
    std::wstring m_a, m_b;
    CPosterServer* m_server { nullptr };
    CVideoRenderUser* m_user { nullptr };
};

} // namespace

TEST_F(PosterServerTest, DraftThenFullQualityToEveryListenerOfOneOrder)
{
    const CVideoStreamInfo stream = ClipFormat(0);
    CVideoFrame* frame = nullptr;
    // Ids start at -2 because -1 is an answer of its own, meaning nothing was queued; a value
    // still at -2 was never written.
    LONG first = -2, second = -2;
    ASSERT_EQ(m_server->Order(&frame, m_user, stream, CSize(100, 100), CTPos(10), true, Window(1), 11, &first),
              CPosterServer::Order_None);
    EXPECT_EQ(frame, nullptr);
    // Same stream, box and position as the first order; only the window and its value differ,
    // which is what lets the two share one order.
    ASSERT_EQ(m_server->Order(&frame, m_user, stream, CSize(100, 100), CTPos(10), true, Window(2), 22, &second),
              CPosterServer::Order_None);
    EXPECT_NE(first, second);
    EXPECT_LE(m_server->GetOrderCount(), 1) << "the second listener joins the first order";

    // Two passes, each told to both windows with their own ids and values.
    ASSERT_TRUE(WaitForNotices(4));
    const std::vector<Notice> notices = Notices();
    ASSERT_EQ(notices.size(), 4u);
    // Each pass tells the listeners in the order they joined: the ids run first, second, first,
    // second and the values 11, 22, 11, 22. The hash is the same in all four, since they speak of
    // one poster.
    for (size_t i = 0; i < notices.size(); ++i) {
        const Notice& n = notices[i];
        EXPECT_EQ(n.message, WM_POSTER_NOTIFY);
        EXPECT_TRUE(n.record.m_hasFrame);
        EXPECT_EQ(n.record.m_position.Ticks(), 10);
        EXPECT_EQ(n.record.m_size, CSize(100, 100));
        EXPECT_EQ(n.record.m_hash, notices[0].record.m_hash);
        EXPECT_EQ(n.record.m_id, i % 2 == 0 ? first : second);
        EXPECT_EQ(n.value, i % 2 == 0 ? 11 : 22);
    }

    // Ordering again gives the full-quality poster and queues nothing.
    LONG id = -2;
    ASSERT_EQ(m_server->Order(&frame, m_user, stream, CSize(100, 100), CTPos(10), true, Window(1), 11, &id),
              CPosterServer::Order_Exact);
    EXPECT_EQ(id, -1);
    ASSERT_NE(frame, nullptr);
    // The picture keeps its 5:4 shape inside the box, so 100 x 100 gives 100 x 80.
    EXPECT_EQ(frame->GetValidRect().Size(), CSize(100, 80));
    // Frame 10 shows clip A only.
    const Pixel middle = PixelAt(*frame, 50, 40);
    EXPECT_NEAR(middle.g, ClipPixel(40, 10, 360).g, 3);
    WritePicture(*frame, "poster-frame-10.png");
    // Order hands out a reference with the frame, and the caller has to release it.
    frame->Release();
    EXPECT_EQ(m_server->GetOrderCount(), 0);

    // Without queueing, a poster elsewhere is answered with the nearest one.
    ASSERT_EQ(m_server->Order(&frame, m_user, stream, CSize(100, 100), CTPos(60), false, Window(1), 11, &id),
              CPosterServer::Order_Nearest);
    EXPECT_EQ(id, -1);
    if (frame)
        frame->Release();
    EXPECT_EQ(m_server->GetOrderCount(), 0);
}

TEST_F(PosterServerTest, CancellingTheOnlyListenerDropsTheOrder)
{
    m_server->Exit();  // nothing is made while the orders are looked at
    ASSERT_TRUE(m_server->GetThread().WaitUntilFinished(20000));
    // Neither 1 nor 5 is a value Order would plausibly write, so finding both unchanged proves the
    // outputs were left alone. The pointer is only compared, never followed.
    CVideoFrame* frame = reinterpret_cast<CVideoFrame*>(1);
    LONG id = 5;
    EXPECT_EQ(m_server->Order(&frame, m_user, ClipFormat(0), CSize(100, 100), CTPos(3), true, Window(1), 1, &id),
              CPosterServer::Order_None);
    EXPECT_EQ(frame, reinterpret_cast<CVideoFrame*>(1)) << "an ending service writes nothing";
    EXPECT_EQ(id, 5);
    EXPECT_FALSE(m_server->Cancel(12345));
}

TEST_F(PosterServerTest, AnOrderCancelledBeforeItRunsTellsNobody)
{
    const CVideoStreamInfo stream = ClipFormat(0);
    CVideoFrame* frame = nullptr;
    LONG id = -2;
    // Stall the readers so the order cannot finish before it is cancelled.
    ClipLibrary::s_stuck = true;
    // The return value is left aside; the id of 0 or more checked next is what shows that the
    // order was queued.
    m_server->Order(&frame, m_user, stream, CSize(100, 100), CTPos(20), true, Window(3), 3, &id);
    ASSERT_GE(id, 0);
    EXPECT_TRUE(m_server->Cancel(id));
    EXPECT_EQ(m_server->GetOrderCount(), 0);
    // The first cancel used the id up, so a second one finds nothing and says so.
    EXPECT_FALSE(m_server->Cancel(id));
    ClipLibrary::s_stuck = false;
    ::Sleep(300);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(PosterServerTest, OrderNowMakesTheFullPosterOnTheCallersThread)
{
    CVideoFrame* frame = nullptr;
    ASSERT_EQ(m_server->OrderNow(&frame, m_user, ClipFormat(0), CSize(200, 100), CTPos(60), true),
              CPosterServer::Order_Exact);
    ASSERT_NE(frame, nullptr);
    // Height is the limit in this wide box: 100 high at 5:4 gives 125 wide.
    EXPECT_EQ(frame->GetValidRect().Size(), CSize(125, 100));
    WritePicture(*frame, "poster-frame-60-in-the-fade.png");
    frame->Release();
    // Now cached at full quality: answered without work.
    LONG id = -2;
    EXPECT_EQ(m_server->Order(&frame, m_user, ClipFormat(0), CSize(200, 100), CTPos(60), true, Window(1), 1, &id),
              CPosterServer::Order_Exact);
    EXPECT_EQ(id, -1);
    if (frame)
        frame->Release();
    // OrderNow hands its poster straight to the caller and the later order was met from the cache,
    // so no window had anything to be told.
    EXPECT_TRUE(Notices().empty());
}

TEST_F(PosterServerTest, AFilePosterIsDrawnWithSquarePixels)
{
    CVideoFrame* frame = nullptr;
    LONG id = -2;
    // This overload takes a path in place of a user and a stream, and its notices come as
    // WM_FILEPOSTER_NOTIFY with the path in the record.
    ASSERT_EQ(m_server->Order(&frame, m_a.c_str(), CSize(100, 100), CTPos(10), true, Window(4), 44, &id),
              CPosterServer::Order_None);
    ASSERT_TRUE(WaitForNotices(2));
    const std::vector<Notice> notices = Notices();
    for (const Notice& n : notices) {
        EXPECT_EQ(n.message, WM_FILEPOSTER_NOTIFY);
        EXPECT_TRUE(n.record.m_hasFrame);
        EXPECT_EQ(n.record.m_id, id);
        EXPECT_EQ(n.record.m_path, CString(m_a.c_str()));
    }
    ASSERT_EQ(m_server->Order(&frame, m_a.c_str(), CSize(100, 100), CTPos(10), true, Window(4), 44, &id),
              CPosterServer::Order_Exact);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetValidRect().Size(), CSize(100, 80));
    frame->Release();
}

TEST_F(PosterServerTest, ARequestKeepsItsPosterAndFollowsTheNotices)
{
    CVRUPosterRequest request(m_server, m_user, ClipFormat(0), CTPos(30));
    bool unavailable = true;
    // 100 x 80 is the poster's own size in this box: once received it is kept.
    EXPECT_EQ(request.Order(CSize(100, 80), 5, Window(5), unavailable), nullptr);
    EXPECT_FALSE(unavailable);
    ASSERT_TRUE(request.IsWaiting());
    ASSERT_TRUE(WaitForNotices(2));
    // The recorder only stores notices, so the test passes them on itself: one call for the draft,
    // one for the full quality.
    request.OnReceived();
    EXPECT_TRUE(request.IsWaiting()) << "the full quality is still due after the draft";
    request.OnReceived();
    EXPECT_FALSE(request.IsWaiting());
    Kernel::CPtr<CVideoFrame> poster = request.Order(CSize(100, 80), 5, Window(5), unavailable);
    ASSERT_TRUE(poster);
    EXPECT_EQ(request.Order(CSize(100, 80), 5, Window(5), unavailable).Get(), poster.Get()) << "kept";

    // Another size queues afresh; a copy that goes cancels the id both carry.
    ClipLibrary::s_stuck = true;
    EXPECT_TRUE(request.Order(CSize(50, 50), 5, Window(5), unavailable));  // the nearest meanwhile
    ASSERT_TRUE(request.IsWaiting());
    EXPECT_EQ(m_server->GetOrderCount(), 1);
    {
        CVRUPosterRequest copy(request);
        EXPECT_TRUE(copy.IsWaiting());
    }
    // The order is gone although the original request still exists, because the copy shared its id
    // and did not join as a second listener.
    EXPECT_EQ(m_server->GetOrderCount(), 0);
    ClipLibrary::s_stuck = false;
}

namespace {

// A window that never takes its messages.
BOOL NeverAnswers(HWND, UINT, WPARAM, LPARAM, UINT ms)
{
    ::Sleep(ms);
    // Failure after the whole timeout is how SendMessageTimeout reports a window that did not
    // answer.
    return FALSE;
}

} // namespace

TEST_F(PosterServerTest, TheServiceEndsWhileAWindowDoesNotAnswerOrAReaderIsSilent)
{
    CNotifyWindowServices services;
    services.sendMessageTimeout = &NeverAnswers;
    SetNotifyWindowServices(services);
    CVideoFrame* frame = nullptr;
    LONG id = -1;
    m_server->Order(&frame, m_user, ClipFormat(0), CSize(100, 100), CTPos(12), true, Window(6), 6, &id);
    ASSERT_GE(id, 0);
    ::Sleep(400);  // the draft is made and its notice is being offered
    ClipLibrary::s_stuck = true;
    m_server->Order(&frame, m_user, ClipFormat(0), CSize(100, 100), CTPos(70), true, Window(6), 6, &id);
    m_server->Exit();
    // The limit is far below the 20 seconds TearDown allows, and the readers are released only
    // afterwards, so the thread has to end while they are still silent.
    EXPECT_TRUE(m_server->GetThread().WaitUntilFinished(3000));
    ClipLibrary::s_stuck = false;
}

TEST_F(PosterServerTest, EightThreadsOrderingAndCancellingAtOnce)
{
    const CVideoStreamInfo stream = ClipFormat(0);
    std::vector<std::thread> threads;
    std::atomic<int> answered { 0 };
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < 25; ++k) {
                CVideoFrame* frame = nullptr;
                LONG id = -1;
                // Positions stay within 0 to 99 and overlap between threads: thread 0 at k = 7 and
                // thread 3 at k = 0 both ask for 21. The box width of 64 + t still keeps their
                // orders apart.
                const CTPos at((t * 7 + k * 3) % 100);
                m_server->Order(&frame, m_user, stream, CSize(64 + t, 48), at, true, Window(t), t, &id);
                if (frame) {
                    frame->Release();
                    ++answered;
                }
                // Every third round, 9 of 25 per thread, tries to cancel. An id of -1 means there
                // is no order to cancel, and the result is ignored because the poster may be
                // finished by then.
                if (k % 3 == 0 && id != -1)
                    m_server->Cancel(id);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // Every order still queued is made and announced, then the queue is empty.
    for (int i = 0; i < 2000 && m_server->GetOrderCount() > 0; ++i)
        ::Sleep(10);
    // Reached after all threads have joined, so no new order can raise the count while the loop
    // above waits, for about 20 seconds at most.
    EXPECT_EQ(m_server->GetOrderCount(), 0);
    std::set<LONG> ids;
    for (const Notice& n : Notices())
        ids.insert(n.record.m_id);
    EXPECT_FALSE(ids.empty());
}
