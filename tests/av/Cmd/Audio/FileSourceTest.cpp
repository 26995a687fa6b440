// The audio file source: its source map (segments, looping, placement in the
// block, the resampling filter) and its work through the mine with a reader
// whose samples encode their file position.
#include "AudioTestSupport.h"

#include "Cmd/Audio/FileSource.h"

#include "readers/Miner.h"
#include "readers/MinerFactory.h"
#include "readers/mine/requests/AudioRequestTarget.h"
#include "readers/mine/Mine.h"
#include "readers/mine/requests/MineRequest.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace AudioTest;

namespace {

// Left carries the file position modulo 10000, right its negation; 8-bit
// streams carry 128 plus or minus the position modulo 100.
short Left16(LONGLONG pos)
{
    // The remainder stays within 9999, so the value and its negation both fit a short. Positions
    // 10000 apart look alike.
    return short(pos % 10000);
}

BYTE Left8(LONGLONG pos)
{
    // The result runs from 128 to 227 and cannot overflow a byte.
    return BYTE(128 + pos % 100);
}

// Reads of ranges from this position on wait while it is set.
std::atomic<LONGLONG> g_gateFrom { -1 };

// Answers audio requests with samples computed from the requested range, so a test can tell from a
// value which file position it came from.
class PositionMiner : public CMiner
{
public:
    PositionMiner(CMineThread* mine, CBitmapAllocator* allocator) : CMiner(mine, allocator) {}
    // Stopping has to happen here and not only in the base class: a Serve still running on another
    // thread would otherwise lose its object halfway.
    ~PositionMiner() override { StopAndWait(); }

protected:
    void Serve(CMineRequest* request) override
    {
        // The cast is unchecked. It holds because the fixture registers this miner for audio
        // requests only.
        const auto& target = static_cast<const CAudioRequestTarget&>(request->GetTarget());
        const CTRange& range = target.GetRange();
        const LONGLONG start = range.GetLeft().Ticks();
        // Only the start of the range is compared with the gate, so a read that begins below it
        // goes through even if it ends above. Setting the gate to -1 frees whatever waits here,
        // within about one sleep.
        while (g_gateFrom >= 0 && start >= g_gateFrom)
            ::Sleep(1);
        const int bits = target.GetStreamInfo().GetPCMFormat().GetBitsPerSample();
        const DWORD n = DWORD(range.GetRight().Ticks() - start);
        Kernel::CPtr<CAudioBuffer> buffer(new CAudioBuffer);
        buffer->Create(n, 2, AudioSampleDataType(bits), AudioLayout_Interleaved, false);
        for (DWORD i = 0; i < n; ++i) {
            const LONGLONG pos = start + LONGLONG(i);
            // The right channel mirrors the left around 128: 227 on the left, which is +99, gives
            // 29 on the right, which is -99. Any depth other than 8 is written as 16-bit.
            if (bits == 8) {
                *buffer->GetData(0, i) = Left8(pos);
                *buffer->GetData(1, i) = BYTE(256 - Left8(pos));
            } else {
                *buffer->GetData16i(0, i) = Left16(pos);
                *buffer->GetData16i(1, i) = short(-Left16(pos));
            }
        }
        Kernel::CPtr<CAudioFrame> frame(new CAudioFrame);
        frame->SetBuffer(buffer);
        // The valid range counts from the start of the buffer, while the logical range keeps the
        // position in the file.
        frame->SetValidRange(Kernel::CInterval<LONG>(0, LONG(n)));
        frame->SetLogicalRange(range);
        frame->SetSampleRate(target.GetStreamInfo().GetPCMFormat().GetSampleRate());
        // The whole range is delivered as one piece.
        Deliver(request, S_OK, frame.Get(), range);
    }
};

CMiner* MakePositionMiner(CMineThread* mine, CBitmapAllocator* allocator)
{
    return new PositionMiner(mine, allocator);
}

} // namespace

// The pipeline's side of a request: counts answers and gives back the reference.
class CAudioAnswers : public Kernel::CRefCount
{
public:
    // Atomic because the callback may raise it on another thread while the test polls it.
    std::atomic<int> answered { 0 };
};

namespace {

void OnAudioAnswer(LONG, const CMineRequestTarget&, LONG, ULONG_PTR user)
{
    auto* answers = reinterpret_cast<CAudioAnswers*>(user);
    // Counting comes first, as the release may drop the last reference and delete the object.
    ++answers->answered;
    answers->Release();
}

} // namespace

class AudioFileSource : public testing::Test
{
protected:
    void SetUp() override
    {
        // The miner is registered before the mine starts, so that requests made later find it.
        CMinerFactory::Register(MINE_REQUEST_AUDIO, CMinerFactory::AnyType, &MakePositionMiner);
        mine = new CMine;
        // The fixture's own reference, given back in TearDown.
        mine->AddRef();
        mine->StartUp();
        // This reference keeps the counter alive for the fixture, however many requests release
        // theirs.
        answers->AddRef();
        context.m_callback = &OnAudioAnswer;
        context.m_user = answers;
    }
    void TearDown() override
    {
        // A read held at the gate would never end, so the gate is opened before the mine is shut
        // down.
        g_gateFrom = -1;
        mine->Shutdown();
        mine->Release();
        answers->Release();
        // Registering null takes the miner out again, so later tests do not get it.
        CMinerFactory::Register(MINE_REQUEST_AUDIO, CMinerFactory::AnyType, nullptr);
    }
    // A source of the whole block [blockStart, blockStart + length).
    Kernel::CPtr<CFileSource> Source(int bits, LONGLONG blockStart, LONGLONG length)
    {
        // The source comes back with an empty map. The caller has to build the map before issuing
        // requests, normally with m_blockRange as the block.
        Kernel::CPtr<CFileSource> source(new CFileSource);
        source->SetMine(mine);
        // The miner never looks at the path, so no such file is needed.
        source->m_path = _T("positions.wav");
        source->m_stream = 1;
        source->m_requestFormat = CAudioStreamInfo(CPCMFormat(44100, bits, 2));
        source->m_blockRange = Samples(blockStart, blockStart + length);
        return source;
    }
    bool WaitForAnswers(int count)
    {
        // Polls up to 5000 times with a sleep of a millisecond, so a lost answer fails the test
        // instead of hanging it.
        for (int ms = 0; ms < 5000 && answers->answered < count; ++ms)
            ::Sleep(1);
        return answers->answered >= count;
    }
    Kernel::CPtr<CAudioFrame> Made(CFileSource& source)
    {
        LONG outstanding = 0;
        source.IssueRequests(context, outstanding);
        // Each segment of the map makes exactly one request.
        EXPECT_EQ(size_t(outstanding), source.GetSourceMap().GetSegmentCount());
        EXPECT_TRUE(WaitForAnswers(outstanding));
        // The answers alone produce no output; it is Pull that puts the frame on the source's
        // output.
        EXPECT_EQ(source.Pull(), CmdResult::Done);
        return OutputFrame(source);
    }

    CMine* mine { nullptr };
    CAudioAnswers* answers { new CAudioAnswers };
    CRequestContext context;
};

TEST(AudioSourceMap, LoopingCutsTheLocalRangeAtEachRepeat)
{
    struct Case {
        const char* what;
        CTRange local;
        bool loop;
        CTRange block;
        LONGLONG shift; // local to output
        std::vector<std::pair<LONGLONG, LONGLONG>> destinations, requests;
    };
    // Destinations are output positions and requests are file positions, over a file of 1000
    // samples. In the third case the block 1200 to 1800 is local 1100 to 1700, which lies inside
    // the second repeat and reads 100 to 700. In the fourth, the repeat at local 2000 falls on
    // output 500, so the range splits there.
    const Case cases[] = {
        { "loop over three repeats", Samples(0, 2500), true, Samples(0, 10000), 0,
          { { 0, 1000 }, { 1000, 2000 }, { 2000, 2500 } }, { { 0, 1000 }, { 0, 1000 }, { 0, 500 } } },
        { "no loop: cut to the file", Samples(0, 2500), false, Samples(0, 10000), 0, { { 0, 1000 } }, { { 0, 1000 } } },
        { "placed and cut by the block", Samples(0, 2500), true, Samples(1200, 1800), 100,
          { { 1200, 1800 } }, { { 100, 700 } } },
        { "starting inside a repeat", Samples(1500, 2200), true, Samples(0, 10000), -1500,
          { { 0, 500 }, { 500, 700 } }, { { 500, 1000 }, { 0, 200 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAudioSourceMap map;
        // Filter 3 is asked for in every case, yet none is built while the rate stays the same.
        map.Build(c.local, c.block, CTimeXForm(1.0, CDouble128(double(c.shift))), Samples(0, 1000), c.loop, 3, 0.0);
        EXPECT_EQ(map.GetKernel(), nullptr); // no rate change, no filter
        // This has to stop the test on failure, since the loop below indexes the map by the
        // expected count.
        ASSERT_EQ(map.GetSegmentCount(), c.destinations.size());
        for (size_t i = 0; i < c.destinations.size(); ++i) {
            EXPECT_EQ(map.GetDestination(i), Samples(c.destinations[i].first, c.destinations[i].second)) << i;
            EXPECT_EQ(map.GetRequest(i), Samples(c.requests[i].first, c.requests[i].second)) << i;
            // The transform takes the destination's start to the request's.
            EXPECT_EQ(map.GetTransform(i).ApplyTo(map.GetDestination(i).GetLeft(), Round_NearestTiesUp),
                      map.GetRequest(i).GetLeft()) << i;
        }
    }
}

TEST(AudioSourceMap, ARateChangeWidensTheRequestsByTheFilter)
{
    // Output at half the file's rate: two file samples per output sample.
    const CTimeXForm halfRate(0.5, CDouble128(0.0));
    CAudioSourceMap filtered;
    // The 1000 local samples shrink to 500 outputs. The widened request is not cut back to the
    // given source range: it starts at 1998 although that range starts at 2000.
    filtered.Build(Samples(0, 1000), Samples(0, 10000), halfRate, Samples(2000, 3000), false, 3, 0.0);
    ASSERT_NE(filtered.GetKernel(), nullptr);
    EXPECT_TRUE(filtered.ChangesRate());
    ASSERT_EQ(filtered.GetSegmentCount(), 1u);
    EXPECT_EQ(filtered.GetDestination(0), Samples(0, 500));
    // The tent widened twice reaches two samples each way, and one more at the end.
    EXPECT_EQ(filtered.GetRequest(0), Samples(1998, 3003));
    CAudioSourceMap nearest;
    nearest.Build(Samples(0, 1000), Samples(0, 10000), halfRate, Samples(2000, 3000), false, 0, 0.0);
    // Filter 0 means the nearest sample: no kernel even at a changed rate, and the request grows
    // only by the one sample at the end.
    EXPECT_EQ(nearest.GetKernel(), nullptr);
    EXPECT_EQ(nearest.GetRequest(0), Samples(2000, 3001));
}

TEST_F(AudioFileSource, SixteenBitsWithoutRateChangeArePlacedAsRead)
{
    // The clip's local 0 is block position 1100 and file sample 5000; the block
    // runs from 1000 for 1000 samples.
    Kernel::CPtr<CFileSource> source = Source(16, 1000, 1000);
    // Local 0 to 500 moves to 1100 to 1600, well inside the block of 1000 to 2000, so nothing is
    // cut.
    source->GetSourceMap().Build(Samples(0, 500), source->m_blockRange, CTimeXForm(1.0, CDouble128(1100.0)),
                                 Samples(5000, 9000), false, 3, 0.0);
    Kernel::CPtr<CAudioFrame> frame = Made(*source);
    ASSERT_TRUE(frame);
    // The device position counts from the start of the block: 1100 - 1000 = 100.
    EXPECT_EQ(frame->GetDevicePos(), 100);
    EXPECT_EQ(frame->GetValidRange(), Kernel::CInterval<LONG>(0, 500));
    EXPECT_EQ(frame->GetSampleRate(), 44100);
    const CAudioBuffer& b = *frame->GetBuffer();
    // A single 16-bit segment at an unchanged rate keeps its format and layout; nothing is
    // converted to float.
    ASSERT_EQ(b.GetSampleDataType(), AudioSample_Int16);
    ASSERT_EQ(b.GetChannelLayout(), AudioLayout_Interleaved);
    for (DWORD i : { 0u, 1u, 250u, 499u }) {
        EXPECT_EQ(S(b, 0, i), Left16(5000 + i)) << i;
        EXPECT_EQ(S(b, 1, i), -Left16(5000 + i)) << i;
    }
}

TEST_F(AudioFileSource, EightBitsAndLoopsComeOutAsFloat)
{
    Kernel::CPtr<CFileSource> source = Source(8, 0, 2500);
    // The 2500 samples over a file of 1000 make three segments, the last one half a file long.
    source->GetSourceMap().Build(Samples(0, 2500), source->m_blockRange, CTimeXForm(), Samples(0, 1000), true, 3,
                                 0.0);
    Kernel::CPtr<CAudioFrame> frame = Made(*source);
    ASSERT_TRUE(frame);
    const CAudioBuffer& b = *frame->GetBuffer();
    ASSERT_TRUE(b.IsInternal());
    // The chosen samples lie at both ends of each repeat, where a segment placed one sample off
    // would show.
    for (DWORD i : { 0u, 999u, 1000u, 1999u, 2000u, 2499u }) {
        // The 8-bit value is brought to float around 128: output 999 reads file sample 999, which
        // holds 227 and gives 99 / 128.
        const double expected = (Left8(i % 1000) - 128) / 128.0;
        EXPECT_NEAR(F(b, 0, i), expected, 1e-6) << i;
        EXPECT_NEAR(F(b, 1, i), -expected, 1e-6) << i;
    }
}

TEST_F(AudioFileSource, AnswersNotReadyUntilEveryRequestIsDelivered)
{
    // Two segments: file 5000..10000 then 0..5000; reads past sample 8192 wait.
    g_gateFrom = 8192;
    Kernel::CPtr<CFileSource> source = Source(16, 0, 10000);
    // The shift of -5000 puts local 5000 at output 0, and the repeat at local 10000 becomes output
    // 5000.
    source->GetSourceMap().Build(Samples(5000, 15000), source->m_blockRange, CTimeXForm(1.0, CDouble128(-5000.0)),
                                 Samples(0, 10000), true, 0, 0.0);
    ASSERT_EQ(source->GetSourceMap().GetSegmentCount(), 2u);
    LONG outstanding = 0;
    source->IssueRequests(context, outstanding);
    ASSERT_EQ(outstanding, 2);
    // The second segment, file 0 to 5000, lies wholly below the gate and can be answered while the
    // first still waits.
    ASSERT_TRUE(WaitForAnswers(1));
    EXPECT_EQ(source->Pull(), CmdResult::Pending);
    EXPECT_EQ(source->GetPendingCount(), 1u);
    // No partial frame is shown: the output stays empty although half of the samples have arrived.
    EXPECT_EQ(OutputFrame(*source), nullptr);
    g_gateFrom = -1;
    ASSERT_TRUE(WaitForAnswers(2));
    ASSERT_EQ(source->Pull(), CmdResult::Done);
    const CAudioBuffer& b = *OutputFrame(*source)->GetBuffer();
    // Checks both sides of the seam: output 4999 is the last file sample, 9999, and output 5000
    // starts again at file sample 0.
    EXPECT_EQ(S(b, 0, 0), Left16(5000));
    EXPECT_EQ(S(b, 0, 4999), Left16(9999));
    EXPECT_EQ(S(b, 0, 5000), Left16(0));
    EXPECT_EQ(S(b, 0, 9999), Left16(4999));
}

TEST_F(AudioFileSource, RateChangesResampleWithTheFilterOrTheNearestSample)
{
    // Two file samples per output sample, from file sample 2000.
    for (int kernel : { 0, 3 }) {
        SCOPED_TRACE(kernel);
        Kernel::CPtr<CFileSource> source = Source(16, 0, 1000);
        // Local 0 to 2000 at a factor of 0.5 fills outputs 0 to 999, the whole block.
        source->GetSourceMap().Build(Samples(0, 2000), source->m_blockRange, CTimeXForm(0.5, CDouble128(0.0)),
                                     Samples(2000, 4000), false, kernel, 0.0);
        Kernel::CPtr<CAudioFrame> frame = Made(*source);
        ASSERT_TRUE(frame);
        const CAudioBuffer& b = *frame->GetBuffer();
        // Resampled output is float even though the source is 16-bit.
        ASSERT_TRUE(b.IsInternal());
        EXPECT_EQ(frame->GetValidRange(), Kernel::CInterval<LONG>(0, 1000));
        // Output i stands for file sample 2000 + 2i; the ramp is linear there,
        // so a symmetric filter gives the sample itself.
        for (DWORD i : { 1u, 10u, 500u, 998u }) {
            // For i = 10 this is file sample 2020, so 2020 / 32768, about 0.0616. The tolerance is
            // far below one 16-bit step, about 3.05e-5. The first and last outputs are not among
            // those checked.
            const double expected = Left16(2000 + 2 * i) / 32768.0;
            EXPECT_NEAR(F(b, 0, i), expected, 2e-6) << i;
            EXPECT_NEAR(F(b, 1, i), -expected, 2e-6) << i;
        }
    }
}

TEST_F(AudioFileSource, RevokedOrUnmappedSourcesMakeNoRequestsAndSilence)
{
    Kernel::CPtr<CFileSource> outside = Source(16, 0, 100);
    // The shift of 500 places the clip at 500 to 550, past the block's end at 100, so no segment
    // is left.
    outside->GetSourceMap().Build(Samples(0, 50), outside->m_blockRange, CTimeXForm(1.0, CDouble128(500.0)),
                                  Samples(0, 1000), false, 3, 0.0);
    EXPECT_EQ(outside->GetSourceMap().GetSegmentCount(), 0u);
    LONG outstanding = 0;
    outside->IssueRequests(context, outstanding);
    EXPECT_EQ(outstanding, 0);
    ASSERT_EQ(outside->Pull(), CmdResult::Done);
    // Silence is a frame with an empty valid range, not a missing frame.
    EXPECT_EQ(OutputFrame(*outside)->GetValidRange().GetRight(), 0);

    // With the gate at 0 all reads wait, so the request is certain to be unanswered when it is
    // revoked.
    g_gateFrom = 0;
    Kernel::CPtr<CFileSource> revoked = Source(16, 0, 100);
    revoked->GetSourceMap().Build(Samples(0, 100), revoked->m_blockRange, CTimeXForm(), Samples(0, 1000), false, 3,
                                  0.0);
    revoked->IssueRequests(context, outstanding);
    ASSERT_EQ(outstanding, 1);
    // Revoking makes the source forget the request at once, without waiting for the reader.
    revoked->RevokeRequests();
    EXPECT_EQ(revoked->GetPendingCount(), 0u);
    // The revoked request is still answered once, giving its reference back.
    g_gateFrom = -1;
    EXPECT_TRUE(WaitForAnswers(1));
}
