// Sound made by the audio pipeline and manufacture thread: a recorded timeline of
// two clips with gains, inversion, a pan and a volume envelope, checked sample by
// sample against the mix computed here; silence where the graph cannot be made;
// and production ahead of playback while another thread seeks and swaps.
#include "ClipReaders.h"
#include "Timelines.h"

#include "pipeline/AudioManufactureThread.h"
#include "pipeline/AudioPipeline.h"
#include "Cmd/warehouses/AudioWarehouse.h"
#include "caches/AudioLevelsCache.h"
#include "engine/RenderEngine.h"
#include "engine/audio/Gain.h"
#include "engine/formats/MediaFileStreamsInfo.h"
#include "engine/frames/AudioBuffer.h"
#include "engine/frames/AudioFrame.h"
#include "records/Rec/RecList.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace QuarnAV;
using namespace ClipTest;

namespace {

constexpr LONGLONG kBlock = CAudioManufactureThread::BlockSamples;

CTPos SampleTicks(LONGLONG s)
{
    return CTPos(s * kTicksPerSample);
}

// B's share before its pan, per unit of its samples.
double BFactor(LONGLONG s)
{
    if (s < kBStart || s >= kBStart + kBLength)
        return 0.0;
    const double fader = -0.5 * double(s - kBStart) / double(kBLength);
    const double volume = std::pow(1.0 + fader, 3.0);
    return -std::pow(10.0, -2.0 / 20.0) * volume;
}

// The mix at output sample s, channel c, as full-scale floats.
double Mix(LONGLONG s, int c)
{
    const double a = (c == 0 ? kAL : kAR) / 32768.0, b = (c == 0 ? kBL : kBR) / 32768.0;
    const double centre = std::pow(10.0, -3.0 / 20.0);
    const double fromA = s < kALength ? std::pow(10.0, -6.0 / 20.0) * a : 0.0;
    return fromA + centre * BFactor(s) * b;
}

short ToSixteen(double x)
{
    return short(std::clamp(std::lround(x * 32768.0), -32768L, 32767L));
}

struct Block
{
    Kernel::CPtr<CAudioFrame> frame;
    CTRange range;
};

class AudioManufacture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_a = m_clips.AddAudio("A.sound", kAL, kAR, LONG(kALength));
        m_b = m_clips.AddAudio("B.sound", kBL, kBR, LONG(kBLength));
    }
    void TearDown() override { Stop(); }
    CAudioManufactureThread& Thread() { return *m_engine.Get().GetAudioThread(); }
    void Start()
    {
        m_engine.Get().GetAudioWarehouse()->Pause();
        Thread().Pause();
        m_started = true;
    }
    void Stop()
    {
        if (!m_started)
            return;
        Thread().Stop();
        Thread().WaitForState(PlayState_Stop, 5000);
        m_engine.Get().GetAudioWarehouse()->Stop();
        m_started = false;
    }
    // Blocks up to and with the first end marker, at most n.
    std::vector<Block> Take(size_t n, DWORD wait = 20000)
    {
        std::vector<Block> blocks;
        CAudioWarehouse* warehouse = m_engine.Get().GetAudioWarehouse();
        while (blocks.size() < n) {
            Block block;
            if (!warehouse->GetFrame(block.frame, &block.range, wait))
                break;
            warehouse->Remove(block.frame.Get());
            blocks.push_back(block);
            if (!block.frame)
                break;
        }
        return blocks;
    }
    static short Sample(const CAudioFrame& frame, int c, LONGLONG i)
    {
        return *frame.GetBuffer()->GetData16i(c, DWORD(i));
    }

    ClipLibrary m_clips;
    TestEngine m_engine;
    std::wstring m_a, m_b;
    bool m_started { false };
};

} // namespace

TEST_F(AudioManufacture, TwoClipsBecomeBlocksOfTheComputedMixInOrder)
{
    m_engine.Get().SetPlayTree(RecordTwoClips(m_a, m_b).Get());
    Thread().SetFullRange(CTRange(SampleTicks(0), SampleTicks(kALength), true, false));
    Start();
    const std::vector<Block> blocks = Take(10);
    // Three whole blocks, the last one cut at the end of the material, then the
    // end marker.
    ASSERT_EQ(blocks.size(), 5u);
    EXPECT_FALSE(blocks.back().frame);
    LONGLONG next = 0;
    int wrong = 0;
    for (size_t k = 0; k + 1 < blocks.size(); ++k) {
        const Block& block = blocks[k];
        ASSERT_TRUE(block.frame);
        const LONGLONG length = std::min(kBlock, kALength - next);
        EXPECT_EQ(block.range, CTRange(SampleTicks(next), SampleTicks(next + length), true, false)) << k;
        const CAudioBuffer* buffer = block.frame->GetBuffer();
        ASSERT_NE(buffer, nullptr);
        ASSERT_EQ(buffer->GetSampleDataType(), AudioSample_Int16);
        ASSERT_EQ(buffer->GetChannelCount(), 2);
        ASSERT_EQ(LONGLONG(buffer->GetSampleCount()), length);
        for (LONGLONG i = 0; i < length; ++i)
            for (int c = 0; c < 2; ++c) {
                const int expected = ToSixteen(Mix(next + i, c));
                const int got = Sample(*block.frame, c, i);
                if (std::abs(got - expected) > 1 && ++wrong < 5)
                    ADD_FAILURE() << "sample " << next + i << " channel " << c << ": " << got << " for "
                                  << expected;
            }
        next += length;
    }
    EXPECT_EQ(wrong, 0);

    // The composite's meter saw B's share alone, the block's meter the whole mix;
    // both reached the engine's levels cache in segments of 4410 samples from
    // each block's start. A window of half a segment asks for one segment.
    CAudioLevelsCache* levels = m_engine.Get().GetAudioLevelsCache();
    const CTDur half(2205 * kTicksPerSample);
    float level = -1.0f;
    // [8192, 12602): B from 10000 on, loudest at its start.
    ASSERT_TRUE(levels->GetCacheLevel(kMeterKey, &level, SampleTicks(kBlock), 0, half));
    EXPECT_NEAR(level, std::abs(BFactor(kBStart)) * std::pow(10.0, -3.0 / 20.0) * kBL / 32768.0, 2e-6);
    // [0, 4410): A alone.
    ASSERT_TRUE(levels->GetCacheLevel(0, &level, SampleTicks(0), 1, half));
    EXPECT_NEAR(level, std::abs(Mix(100, 1)), 2e-6);
}

TEST_F(AudioManufacture, ABlockWithoutTimelineIsSilenceMadeByTheGraph)
{
    // The pipeline on its own: its graph answers, with silence in the output
    // format over the whole block.
    CAudioPipeline pipeline(&m_engine.Get());
    const CTRange range(CTPos(0), CTPos(kBlock), true, false);
    pipeline.Prepare(range, ClipAt(0), nullptr, 44100.0, CAudioStreamInfo(CPCMFormat(44100, 16, 2)),
                     CAudioQuality());
    pipeline.Build(true, false);
    HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    pipeline.Start(event, false, 2, 0);
    EXPECT_EQ(pipeline.Poll(), 2);
    CAudioFrame* block = pipeline.GetOutputBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(LONGLONG(block->GetBuffer()->GetSampleCount()), kBlock);
    EXPECT_EQ(block->GetBuffer()->GetSampleDataType(), AudioSample_Int16);
    for (LONGLONG i = 0; i < kBlock; i += 97)
        EXPECT_EQ(Sample(*block, 0, i), 0);
    block->Release();
    pipeline.Finish();
    ::CloseHandle(event);

    // The thread with a play tree that was never set.
    Start();
    const std::vector<Block> blocks = Take(3);
    ASSERT_EQ(blocks.size(), 3u);
    for (const Block& b : blocks) {
        ASSERT_TRUE(b.frame);
        EXPECT_EQ(LONGLONG(b.frame->GetBuffer()->GetSampleCount()), kBlock);
        EXPECT_EQ(Sample(*b.frame, 1, kBlock - 1), 0);
    }
}

TEST_F(AudioManufacture, AReaderThatNeverAnswersGivesSilenceAfterTheWait)
{
    m_engine.Get().SetPlayTree(RecordTwoClips(m_a, m_b).Get());
    Thread().SetDataWait(200);
    // The probe answers; the sample reads never do.
    CMediaFileStreamsInfo* info = nullptr;
    ASSERT_TRUE(m_engine.Get().GetFileFormats(&info, m_a.c_str(), 5000));
    info->Release();
    ClipLibrary::s_stuck = true;
    const DWORD started = ::GetTickCount();
    Start();
    const std::vector<Block> blocks = Take(2);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_LT(::GetTickCount() - started, 5000u);
    for (const Block& b : blocks) {
        ASSERT_TRUE(b.frame);
        EXPECT_EQ(LONGLONG(b.frame->GetBuffer()->GetSampleCount()), kBlock);
        EXPECT_EQ(Sample(*b.frame, 0, 5), 0);
    }
    ClipLibrary::s_stuck = false;
}

TEST_F(AudioManufacture, PlaySpeedsAboveFiveAreSilentWithoutReading)
{
    struct Case
    {
        double speed;
        bool rendered;
    };
    const Case cases[] = { { 5.0, true }, { 5.5, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        m_engine.Get().SetPlayTree(RecordTwoClips(m_a, m_b).Get());
        m_engine.Get().ClearPlaybackSegments();
        m_engine.Get().AddPlaybackSegment(CTPos(0), CTimeXForm(c.speed, CDouble128()));
        ClipLibrary::s_audioReads = 0;
        Start();
        const std::vector<Block> blocks = Take(1);
        Stop();
        ASSERT_EQ(blocks.size(), 1u);
        ASSERT_TRUE(blocks[0].frame);
        EXPECT_EQ(ClipLibrary::s_audioReads.load() > 0, c.rendered);
        const short first = Sample(*blocks[0].frame, 0, 0);
        EXPECT_EQ(first != 0, c.rendered);
    }
}

TEST_F(AudioManufacture, SeeksFlushesAndPlayTreeSwapsFromAnotherThread)
{
    CRenderEngine& engine = m_engine.Get();
    Kernel::CPtr<Rec::CRecList> first = RecordTwoClips(m_a, m_b);
    Kernel::CPtr<Rec::CRecList> second = RecordTwoClips(m_b, m_a);
    engine.SetPlayTree(first.Get());
    Start();
    std::atomic<bool> done { false };
    std::atomic<size_t> made { 0 };
    std::thread control([&] {
        CAudioWarehouse* warehouse = engine.GetAudioWarehouse();
        size_t last = 0;
        for (int round = 0; !done.load(); ::Sleep(1)) {
            if (made.load() < last + 3)
                continue;
            last = made.load();
            ++round;
            engine.SetPlayTree(round % 2 ? second.Get() : first.Get());
            if (round % 2 == 0) {
                warehouse->StartFlush();
                Thread().StartFlush();
                engine.ClearPlaybackSegments();
                const LONGLONG seek = (round * 3001 % kALength) * kTicksPerSample;
                engine.AddPlaybackSegment(CTPos(0), CTimeXForm(1.0, CDouble128(seek)));
                Thread().SetSeekTime(CTPos(seek));
                // The warehouse takes items again before production restarts:
                // a push it refuses leaves the thread idle until the next flush.
                warehouse->EndFlush();
                Thread().EndFlush();
            }
        }
    });
    CAudioWarehouse* warehouse = engine.GetAudioWarehouse();
    const DWORD started = ::GetTickCount();
    while (made < 120 && ::GetTickCount() - started < 200000) {
        Kernel::CPtr<CAudioFrame> frame;
        CTRange range;
        if (!warehouse->GetFrame(frame, &range, 200))
            continue;
        warehouse->Remove(frame.Get());
        if (frame) {
            EXPECT_EQ(LONGLONG(frame->GetBuffer()->GetSampleCount()), kBlock);
            ++made;
        }
    }
    done = true;
    control.join();
    EXPECT_EQ(made.load(), 120u);
}
