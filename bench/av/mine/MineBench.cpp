// Round trips through the mine: a request answered from held frames (on the caller's
// thread) and merged requests from four threads for frames a reader makes.
#include "readers/Miner.h"
#include "readers/MinerFactory.h"
#include "readers/mine/Mine.h"
#include "readers/mine/requests/VideoRequest.h"

#include <benchmark/benchmark.h>

#include <windows.h>

#include <atomic>

using namespace QuarnAV;

namespace {

// A reader that makes an empty frame at once.
class InstantMiner : public CMiner
{
public:
    InstantMiner(CMineThread* mine, CBitmapAllocator* allocator) : CMiner(mine, allocator) {}

protected:
    void Serve(CMineRequest* request) override
    {
        Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
        Deliver(request, S_OK, frame.Get(), CTRange());
    }
    ~InstantMiner() override { StopAndWait(); }
};

CMiner* MakeInstant(CMineThread* mine, CBitmapAllocator* allocator)
{
    return new InstantMiner(mine, allocator);
}

struct Waiter {
    HANDLE event { CreateEventW(nullptr, FALSE, FALSE, nullptr) };
    ~Waiter() { CloseHandle(event); }
};

void Signal(LONG, const CMineRequestTarget&, LONG, ULONG_PTR user)
{
    SetEvent(reinterpret_cast<Waiter*>(user)->event);
}

void Nothing(LONG, const CMineRequestTarget&, LONG, ULONG_PTR) {}

CVideoStreamInfo Info()
{
    CVideoStreamInfo info;
    info.SetFrameRate(25.0);
    return info;
}

CMine* g_mine = nullptr;

void StartMine(const benchmark::State&)
{
    CMinerFactory::Register(MINE_REQUEST_VIDEO, CMinerFactory::AnyType, &MakeInstant);
    g_mine = new CMine;
    g_mine->AddRef();
    g_mine->StartUp();
}

void StopMine(const benchmark::State&)
{
    g_mine->Shutdown();
    g_mine->Release();
    g_mine = nullptr;
    CMinerFactory::Register(MINE_REQUEST_VIDEO, CMinerFactory::AnyType, nullptr);
}

} // namespace

// Request, answer on this thread, fetch: a frame the mine holds.
static void BM_HeldFrameRoundTrip(benchmark::State& state)
{
    Waiter waiter;
    LONG id = 0;
    CVideoRequest first(L"bench.avi", 0, Info(), 0L, &Signal, reinterpret_cast<ULONG_PTR>(&waiter), false, 0, 0);
    g_mine->RequestVideoFrame(first, id);
    WaitForSingleObject(waiter.event, INFINITE);
    g_mine->FetchVideoFrame(id);
    CVideoRequest held(L"bench.avi", 0, Info(), 0L, &Nothing, 0, false, 0, 0);
    for (auto _ : state) {
        g_mine->RequestVideoFrame(held, id);
        benchmark::DoNotOptimize(g_mine->FetchVideoFrame(id));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeldFrameRoundTrip)->Setup(StartMine)->Teardown(StopMine);

// Four threads ask for the same new frames (one-shot), so requests merge; each waits
// for its answer and fetches.
static void BM_MergedRequestsFromFourThreads(benchmark::State& state)
{
    Waiter waiter;
    // Every thread walks the same frames.
    LONG frame = 0;
    for (auto _ : state) {
        LONG id = 0;
        CVideoRequest request(L"merge.avi", 0, Info(), frame++, &Signal, reinterpret_cast<ULONG_PTR>(&waiter),
                              true, 0, 1);
        g_mine->RequestVideoFrame(request, id);
        WaitForSingleObject(waiter.event, INFINITE);
        benchmark::DoNotOptimize(g_mine->FetchVideoFrame(id));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MergedRequestsFromFourThreads)->Threads(4)->Setup(StartMine)->Teardown(StopMine)->UseRealTime();
