// The base classes' sizes and states: allocators refuse sizes that do not
// make buffers, samples keep their data inside their buffer, media types
// own their format blocks, the graph tells its start time only while
// running, and a clock's advise thread ends before the clock goes.
#include "DShowTestSupport.h"
#include <gtest/gtest.h>
#include <atomic>

using namespace dshowtest;

namespace {

IMemAllocator *NewAllocator()
{
    EnsureCom();
    IMemAllocator *allocator = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                               reinterpret_cast<void **>(&allocator)),
              S_OK);
    return allocator;
}

TEST(BaseClassesTest, AllocatorRefusesPropertiesThatMakeNoBuffers)
{
    IMemAllocator *allocator = NewAllocator();
    struct Case {
        ALLOCATOR_PROPERTIES props;
        HRESULT expected;
    } cases[] = {
        { { 2, 1000, 1, 0 }, S_OK },
        { { -1, 1000, 1, 0 }, E_INVALIDARG },
        { { 2, -5, 1, 0 }, E_INVALIDARG },
        { { 2, 1000, 3, 0 }, VFW_E_BADALIGN },
        { { 0x40000, 0x40000, 1, 0 }, E_OUTOFMEMORY },  // 64 GiB in all
        { { 2, 0x7FFFFFFF, 16, 0 }, E_OUTOFMEMORY },    // rounding up would overflow
    };
    for (Case &c : cases) {
        ALLOCATOR_PROPERTIES actual {};
        EXPECT_EQ(allocator->SetProperties(&c.props, &actual), c.expected) << c.props.cBuffers << " x " << c.props.cbBuffer;
    }
    allocator->Release();
}

TEST(BaseClassesTest, SamplesKeepTheirLengthInsideTheirBuffer)
{
    IMemAllocator *allocator = NewAllocator();
    ALLOCATOR_PROPERTIES want { 1, 100, 1, 0 }, actual {};
    ASSERT_EQ(allocator->SetProperties(&want, &actual), S_OK);
    ASSERT_EQ(allocator->Commit(), S_OK);
    IMediaSample *sample = nullptr;
    ASSERT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(sample->GetSize(), 100);
    EXPECT_EQ(sample->SetActualDataLength(100), S_OK);
    EXPECT_EQ(sample->SetActualDataLength(101), VFW_E_BUFFER_OVERFLOW);
    EXPECT_EQ(sample->SetActualDataLength(-1), VFW_E_BUFFER_OVERFLOW);
    EXPECT_EQ(sample->GetActualDataLength(), 100);
    // The one buffer is out: no wait asked for, none given.
    IMediaSample *second = nullptr;
    EXPECT_EQ(allocator->GetBuffer(&second, nullptr, nullptr, AM_GBF_NOWAIT), VFW_E_TIMEOUT);
    sample->Release();
    ASSERT_EQ(allocator->GetBuffer(&second, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(second->GetActualDataLength(), 0);
    second->Release();
    ASSERT_EQ(allocator->Decommit(), S_OK);
    EXPECT_EQ(allocator->GetBuffer(&second, nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
    allocator->Release();
}

TEST(BaseClassesTest, VideoHeaderIsReadOnlyFromAWholeFormatBlock)
{
    CMediaType mt(&MEDIATYPE_Video);
    mt.SetFormatType(&FORMAT_VideoInfo);
    ASSERT_TRUE(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER) - 1));
    EXPECT_EQ(VnVideoInfo(&mt), nullptr);
    ASSERT_TRUE(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    EXPECT_NE(VnVideoInfo(&mt), nullptr);
    CMediaType copy(mt);
    EXPECT_NE(copy.Format(), mt.Format());
    EXPECT_TRUE(copy == mt);
    BITMAPINFOHEADER bmi {};
    bmi.biWidth = 3;
    bmi.biHeight = -2;
    bmi.biBitCount = 24;
    EXPECT_EQ(VnDibImageSize(bmi), 24u);  // rows of 9 bytes padded to 12
    bmi.biWidth = 100000;
    EXPECT_EQ(VnDibImageSize(bmi), 0u);
}

TEST(BaseClassesTest, GraphTellsItsStartTimeOnlyWhileRunning)
{
    EnsureCom();
    IFilterGraph2 *graph = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterGraph2,
                               reinterpret_cast<void **>(&graph)),
              S_OK);
    IGraphConfig *config = Query<IGraphConfig>(graph, IID_IGraphConfig);
    IMediaControl *control = Query<IMediaControl>(graph, IID_IMediaControl);
    REFERENCE_TIME start = 0;
    EXPECT_EQ(config->GetStartTime(&start), VFW_E_WRONG_STATE);
    ASSERT_EQ(control->Run(), S_OK);
    IMediaFilter *filter = Query<IMediaFilter>(graph, IID_IMediaFilter);
    IReferenceClock *clock = nullptr;
    ASSERT_EQ(filter->GetSyncSource(&clock), S_OK);
    ASSERT_NE(clock, nullptr);
    REFERENCE_TIME now = 0;
    clock->GetTime(&now);
    ASSERT_EQ(config->GetStartTime(&start), S_OK);
    EXPECT_LE(start - now, 100000);
    EXPECT_GT(start - now, -100000);
    // No clock may be set while running.
    EXPECT_EQ(filter->SetSyncSource(nullptr), VFW_E_NOT_STOPPED);
    control->Stop();
    EXPECT_EQ(filter->SetSyncSource(nullptr), S_OK);
    clock->Release();
    filter->Release();
    control->Release();
    config->Release();
    graph->Release();
}

} // namespace

namespace {

// A clock whose time is read from its own members, as the engine's playback
// clock is: it counts the reads made once its destructor has begun.
class MemberClock : public CBaseReferenceClock {
public:
    explicit MemberClock(std::atomic<int> *lateReads)
        : CBaseReferenceClock(L"member clock", nullptr, nullptr), m_late(lateReads)
    {
    }
    ~MemberClock() override
    {
        m_gone = true;
        // Long enough for a running advise thread to look at the time.
        Sleep(30);
    }
    REFERENCE_TIME GetPrivateTime() override
    {
        if (m_gone) ++*m_late;
        return CBaseReferenceClock::GetPrivateTime();
    }

private:
    std::atomic<int> *m_late;
    std::atomic<bool> m_gone { false };
};

// The last release of a clock whose advise thread is running ends the
// thread before any destructor runs, for the system clock and for a clock
// reading its own members alike.
TEST(BaseClassesTest, AClockLetGoWhileAdvisingEndsItsThreadFirst)
{
    EnsureCom();
    std::atomic<int> lateReads { 0 };
    for (int round = 0; round < 6; ++round) {
        IReferenceClock *clock = nullptr;
        if (round % 2 == 0) {
            ASSERT_EQ(CoCreateInstance(CLSID_SystemClock, nullptr, CLSCTX_INPROC_SERVER, IID_IReferenceClock,
                                       reinterpret_cast<void **>(&clock)),
                      S_OK);
        } else {
            auto *own = new MemberClock(&lateReads);
            ASSERT_EQ(own->NonDelegatingQueryInterface(IID_IReferenceClock, reinterpret_cast<void **>(&clock)), S_OK);
        }
        HANDLE tick = CreateSemaphoreW(nullptr, 0, 1000, nullptr);
        REFERENCE_TIME now = 0;
        clock->GetTime(&now);
        DWORD_PTR cookie = 0;
        ASSERT_EQ(clock->AdvisePeriodic(now, 10000, reinterpret_cast<HSEMAPHORE>(tick), &cookie), S_OK);  // every ms
        EXPECT_EQ(WaitForSingleObject(tick, 2000), static_cast<DWORD>(WAIT_OBJECT_0));
        EXPECT_EQ(clock->Release(), 0u);
        CloseHandle(tick);
    }
    EXPECT_EQ(lateReads.load(), 0);
}

TEST(BaseClassesTest, ClockSignalsAnAdviseAtItsTimeAndNotOnceUnadvised)
{
    EnsureCom();
    IReferenceClock *clock = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_SystemClock, nullptr, CLSCTX_INPROC_SERVER, IID_IReferenceClock,
                               reinterpret_cast<void **>(&clock)),
              S_OK);
    HANDLE due = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE cancelled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    REFERENCE_TIME now = 0;
    clock->GetTime(&now);
    DWORD_PTR cookie = 0, other = 0;
    ASSERT_EQ(clock->AdviseTime(now, 300000, reinterpret_cast<HEVENT>(due), &cookie), S_OK);  // 30 ms on
    ASSERT_EQ(clock->AdviseTime(now, 300000, reinterpret_cast<HEVENT>(cancelled), &other), S_OK);
    EXPECT_EQ(clock->Unadvise(other), S_OK);
    // Never early: whenever the event is seen set, the clock has reached the
    // time (read after looking, so a busy machine cannot make this fail).
    for (int i = 0; i < 5; ++i) {
        const DWORD state = WaitForSingleObject(due, 0);
        REFERENCE_TIME seen = 0;
        clock->GetTime(&seen);
        if (state == WAIT_OBJECT_0) {
            EXPECT_GE(seen - now, 300000);
        }
        Sleep(2);
    }
    EXPECT_EQ(WaitForSingleObject(due, 2000), static_cast<DWORD>(WAIT_OBJECT_0));
    REFERENCE_TIME after = 0;
    clock->GetTime(&after);
    EXPECT_GE(after - now, 300000);
    EXPECT_EQ(WaitForSingleObject(cancelled, 50), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(clock->AdviseTime(now, 0, 0, &other), E_INVALIDARG);
    CloseHandle(due);
    CloseHandle(cancelled);
    clock->Release();
}

} // namespace
