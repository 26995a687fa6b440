// Frames of one format circulating through sample memory: the history allocator
// against the heap, for PAL frames of 32 bits (720 x 576 x 4 bytes) with a few in
// flight at once, as between a reader, the warehouse and a preview.
#include "engine/memory/HistoryAllocator.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

using namespace QuarnAV;

namespace {

constexpr DWORD FrameBytes = 720 * 576 * 4;
constexpr int InFlight = 5;

// Each iteration takes a frame's memory, writes its first row (or, with the
// argument 1, the whole frame, as a decoder does), and gives back the oldest of
// those in flight.
void BM_HistoryAllocator(benchmark::State& state)
{
    const size_t written = state.range(0) ? FrameBytes : 720 * 4;
    CHistoryAllocator allocator(32 * 1024 * 1024);
    CMemBlockPtr ring[InFlight];
    int next = 0;
    for (auto _ : state) {
        CMemBlockPtr block;
        if (!allocator.AllocBlock(block, FrameBytes, false)) {
            state.SkipWithError("no memory");
            break;
        }
        std::memset(block->GetData(), 0x10, written);
        ring[next] = block;
        next = (next + 1) % InFlight;
        benchmark::DoNotOptimize(block->GetData());
    }
    state.SetBytesProcessed(state.iterations() * LONGLONG(FrameBytes));
}

void BM_Malloc(benchmark::State& state)
{
    const size_t written = state.range(0) ? FrameBytes : 720 * 4;
    void* ring[InFlight] = {};
    int next = 0;
    for (auto _ : state) {
        void* memory = std::malloc(FrameBytes + CMemBlock::HeaderSize);
        if (!memory) {
            state.SkipWithError("no memory");
            break;
        }
        std::memset(static_cast<BYTE*>(memory) + CMemBlock::HeaderSize, 0x10, written);
        std::free(ring[next]);
        ring[next] = memory;
        next = (next + 1) % InFlight;
        benchmark::DoNotOptimize(memory);
    }
    for (void* memory : ring)
        std::free(memory);
    state.SetBytesProcessed(state.iterations() * LONGLONG(FrameBytes));
}

} // namespace

BENCHMARK(BM_HistoryAllocator)->Arg(0)->Arg(1);
BENCHMARK(BM_Malloc)->Arg(0)->Arg(1);
BENCHMARK_MAIN();
