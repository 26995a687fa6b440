// Blocks made by audio graphs on one thread, handed through the audio
// warehouse to consumers on others while the levels cache is read and tidied
// and the warehouse flushes: every block that arrives holds its own mix.
#include "AudioTestSupport.h"

#include "Cmd/Audio/Add.h"
#include "Cmd/Audio/Meter.h"
#include "Cmd/Audio/NullSource.h"
#include "Cmd/Audio/TerminateCmd.h"
#include "Cmd/warehouses/AudioWarehouse.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace AudioTest;

namespace {

constexpr LONG BlockLength = 512;

// Levels run from 0 to 4900 in steps of 100 and repeat after 50 blocks, so neighbouring blocks
// differ and halving is exact: block 7 gives 700, and its mix 350.
short LevelOf(LONGLONG block)
{
    return short(100 * (block % 50));
}

// Block n's signal: a constant level per channel.
class CLevelSource : public CSourceCmd
{
public:
    explicit CLevelSource(LONGLONG block) : m_block(block) {}
    CmdResult Produce(Kernel::CPtr<CAudioFrame>& out) override
    {
        const short v = LevelOf(m_block);
        // The right channel is the left one negated, so swapped channels show as a wrong sign
        // wherever the level is not 0.
        out = FrameOf(Int16Buffer({ std::vector<short>(BlockLength, v), std::vector<short>(BlockLength, short(-v)) }));
        return CmdResult::Done;
    }

private:
    LONGLONG m_block;
};

// Silence plus the block's signal at half gain, metered, as 16-bit stereo.
Kernel::CPtr<CAudioFrame> MakeBlock(LONGLONG n, CAudioLevelsCache* levels)
{
    // Positions count one tick per sample and the range is half open: block 2 covers 1024 up to
    // but not including 1536, and the consumer divides by the length to get 2 back.
    const CTRange range(CTPos(n * BlockLength), CTPos((n + 1) * BlockLength), true, false);
    Kernel::CPtr<CNullSource> silence(new CNullSource);
    silence->m_length = BlockLength;
    silence->m_float = true;
    Kernel::CPtr<CLevelSource> signal(new CLevelSource(n));
    Kernel::CPtr<CAdd> add(new CAdd);
    add->m_matrix = Kernel::CMatrix<double>::Identity(2) * 0.5;
    Kernel::CPtr<CMeter> meter(new CMeter);
    meter->m_levels = levels;
    meter->m_key = 3;
    meter->m_blockRange = range;
    Kernel::CPtr<CTerminateCmd> terminate(new CTerminateCmd);
    terminate->m_blockRange = range;
    silence->GetOutput(0)->Connect(add->GetInput(0));
    signal->GetOutput(0)->Connect(add->GetInput(1));
    add->GetOutput(0)->Connect(meter->GetInput(0));
    meter->GetOutput(0)->Connect(terminate->GetInput(0));
    // Pulling the last command runs the whole chain. A failure comes back as null, which the
    // producer counts as wrong.
    if (terminate->Pull() != CmdResult::Done)
        return nullptr;
    return OutputFrame(*terminate);
}

} // namespace

TEST(AudioBlocksThroughWarehouse, EveryDeliveredBlockHoldsItsOwnMix)
{
    CAudioWarehouse warehouse;
    // Asserted before the threads start, because returning with a joinable thread in scope would
    // end the process.
    ASSERT_TRUE(warehouse.Pause());
    Kernel::CPtr<CAudioLevelsCache> levels(new CAudioLevelsCache);
    std::atomic<bool> done { false };
    std::atomic<int> made { 0 }, checked { 0 }, wrong { 0 };

    std::thread producer([&] {
        for (LONGLONG n = 0; n < 300; ++n) {
            Kernel::CPtr<CAudioFrame> block = MakeBlock(n, levels);
            if (!block) {
                ++wrong;
                continue;
            }
            // Counted before the push, so the main thread may set done while the last block still
            // waits to get in. The end of the test therefore asks only that some blocks were
            // checked.
            ++made;
            const CTRange range(CTPos(n * BlockLength), CTPos((n + 1) * BlockLength), true, false);
            while (!done && !warehouse.PushWait(block, range, 20))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    auto consume = [&] {
        while (!done) {
            Kernel::CPtr<CAudioFrame> block;
            CTRange range;
            if (!warehouse.GetFrame(block, &range, 5) || !block)
                continue;
            const LONGLONG n = range.GetLeft().Ticks() / BlockLength;
            const short half = short(LevelOf(n) / 2);
            const CAudioBuffer& b = *block->GetBuffer();
            // The first sample of one channel and the last of the other are compared, which covers
            // both ends and both signs.
            if (S(b, 0, 0) != half || S(b, 1, BlockLength - 1) != -half || b.GetSampleCount() != DWORD(BlockLength))
                ++wrong;
            ++checked;
            warehouse.Remove(block);
        }
    };
    std::thread c1(consume), c2(consume);
    std::thread reader([&] {
        // What the cache answers is ignored; the calls only have to run beside the meter, which
        // uses the same key.
        while (!done) {
            float level = 0.0f;
            levels->GetCacheLevel(3, &level, CTPos(0LL), 0, CTDur(0LL));
            levels->TidyCache(CTPos(0LL));
        }
    });
    for (int round = 0; round < 30 && made < 300; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        warehouse.StartFlush();
        warehouse.EndFlush();
    }
    // Bounded, so a producer that does not reach 300 fails the test instead of hanging it.
    for (int ms = 0; ms < 10000 && made < 300; ++ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Set before the joins, since the loops of the consumers and the reader end only on it.
    done = true;
    producer.join();
    c1.join();
    c2.join();
    reader.join();
    warehouse.Stop();
    EXPECT_EQ(made.load(), 300);
    EXPECT_GT(checked.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(warehouse.GetCount(), 0);
}
