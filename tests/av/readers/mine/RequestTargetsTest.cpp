// Targets decide what is merged and which reader may serve what; the block cut decides
// which audio blocks are read and shared.
#include "readers/mine/caches/AudioBlocks.h"
#include "readers/mine/requests/AudioRequestTarget.h"
#include "readers/mine/requests/FormatRequest.h"
#include "readers/mine/requests/TargetKey.h"
#include "readers/mine/requests/VideoRequestTarget.h"

#include <gtest/gtest.h>

using namespace QuarnAV;

namespace {

// The width is the one thing that varies, which is enough to make two formats differ.
CVideoStreamInfo VideoInfo(int width = 320)
{
    CVideoStreamInfo info;
    info.SetFrameRate(25.0);
    info.SetDIBFormat(CDIBFormat(CSize(width, 240)));
    return info;
}

CAudioStreamInfo AudioInfo(LONG bits = 16, LONG channels = 2)
{
    return CAudioStreamInfo(CPCMFormat(48000, bits, channels));
}

CTRange Range(LONGLONG start, LONGLONG end)
{
    return CTRange(CTPos(start), CTPos(end), true, false);
}

} // namespace

// Equality ignores the case of the path, but the order does not, and keys follow the order. The
// two spellings therefore get separate entries and separate reads, and code must not assume that
// equal targets have equal keys.
TEST(MineTargets, PathCaseMakesTargetsEqualButOrdersThemApart)
{
    CVideoRequestTarget upper(L"C:\\Media\\Clip.avi", 0, VideoInfo(), 5L);
    CVideoRequestTarget lower(L"c:\\media\\clip.avi", 0, VideoInfo(), 5L);
    EXPECT_TRUE(upper == lower);
    EXPECT_TRUE(upper < lower || lower < upper);
    EXPECT_FALSE(CTargetKey(upper) == CTargetKey(lower)); // never merged
    EXPECT_FALSE(upper.IsEqualStream(lower));
}

TEST(MineTargets, EqualityAndOrderByField)
{
    const CVideoRequestTarget base(L"a.avi", 0, VideoInfo(), 5L);
    // sameStream and sameFormat are the expected answers of the two looser comparisons. The stream
    // test looks at path and stream number and ignores the format; the format test ignores path
    // and stream number.
    struct Case {
        const char* what;
        CVideoRequestTarget other;
        bool sameStream;
        bool sameFormat;
    };
    const Case cases[] = {
        { "other frame", CVideoRequestTarget(L"a.avi", 0, VideoInfo(), 6L), true, true },
        { "frame 0 against time 0", CVideoRequestTarget(L"a.avi", 0, VideoInfo(), CTPos(0)), true, true },
        { "other stream", CVideoRequestTarget(L"a.avi", 1, VideoInfo(), 5L), false, true },
        { "other format", CVideoRequestTarget(L"a.avi", 0, VideoInfo(640), 5L), true, false },
        { "other file", CVideoRequestTarget(L"b.avi", 0, VideoInfo(), 5L), false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(base == c.other);
        // Exactly one direction may hold for targets that differ. Both or neither would break
        // sorted containers that use this order.
        EXPECT_NE(base < c.other, c.other < base);
        EXPECT_EQ(c.sameStream, base.IsEqualStream(c.other));
        EXPECT_EQ(c.sameFormat, base.IsEqualFormat(c.other));
    }
    const CVideoRequestTarget copy(base);
    EXPECT_TRUE(CTargetKey(base) == CTargetKey(copy));
    // Equal keys must hash alike, or a hashed lookup would miss an entry that is there.
    EXPECT_EQ(base.GetHash(), copy.GetHash());
}

TEST(MineTargets, KindsOrderFormatsAudioVideo)
{
    CFormatRequestTarget format(L"a.avi");
    CAudioRequestTarget audio(L"a.avi", 0, AudioInfo(), Range(0, 10));
    CVideoRequestTarget video(L"a.avi", 0, VideoInfo(), 0L);
    EXPECT_TRUE(format < audio);
    EXPECT_TRUE(audio < video);
    EXPECT_FALSE(audio < format);
    // Comparing through the base type brings two different kinds together. The result must be
    // false from either side, even though the paths match.
    const CMineRequestTarget& f = format;
    const CMineRequestTarget& a = audio;
    EXPECT_FALSE(f == a);
    EXPECT_FALSE(a == f);
}

TEST(MineTargets, FrameAndTimeSetters)
{
    CVideoRequestTarget target(L"a.avi", 0, VideoInfo(), 12L);
    EXPECT_FALSE(target.IsRequestByTime());
    target.SetTime(CTPos(1000));
    EXPECT_TRUE(target.IsRequestByTime());
    // Switching to a time resets the frame to -1, so an old frame number cannot be mistaken for
    // the request.
    EXPECT_EQ(-1, target.GetFrame());
    target.SetFrame(0);
    EXPECT_FALSE(target.IsRequestByTime());
    // SetFrame leaves the old time in place. GetTime alone therefore does not tell which way the
    // target is requested; IsRequestByTime does.
    EXPECT_EQ(1000, target.GetTime().Ticks());
}

// For a missing file the audio target reports a change while the format target reports none, so
// the answer depends on the kind of target and not just on the disk.
TEST(MineTargets, FileChangeTest)
{
    CFormatRequestTarget format(L"/no/such/file.avi");
    CAudioRequestTarget audio(L"/no/such/file.avi", 0, AudioInfo(), Range(0, 1));
    EXPECT_FALSE(format.HasFileChanged());
    EXPECT_TRUE(audio.HasFileChanged());
}

// A description covers the whole file, so requests for streams 3 and 0 share one key. It is not
// one-shot either, which lets it stay cached for the next request.
TEST(MineTargets, FormatRequestIgnoresStream)
{
    CFormatRequest three(L"a.avi", 3, nullptr, 0, 0, 0);
    CFormatRequest zero(L"a.avi", 0, nullptr, 0, 0, 0);
    EXPECT_TRUE(CTargetKey(three.GetTarget()) == CTargetKey(zero.GetTarget()));
    EXPECT_FALSE(three.IsOneShot());
}

// The range-free key drops the frame number and the audio range, so requests along one stream
// compare equal. A time stays in the key: positions 7 and 8 remain apart.
TEST(MineTargets, RangeFreeKeySharesStreamButKeepsTime)
{
    CVideoRequestTarget five(L"a.avi", 0, VideoInfo(), 5L);
    CVideoRequestTarget six(L"a.avi", 0, VideoInfo(), 6L);
    CVideoRequestTarget byTime(L"a.avi", 0, VideoInfo(), CTPos(7));
    CVideoRequestTarget byOtherTime(L"a.avi", 0, VideoInfo(), CTPos(8));
    EXPECT_TRUE(CTargetKey::RangeFree(five) == CTargetKey::RangeFree(six));
    EXPECT_FALSE(CTargetKey::RangeFree(byTime) == CTargetKey::RangeFree(byOtherTime));
    CAudioRequestTarget a(L"a.wav", 0, AudioInfo(), Range(0, 10));
    CAudioRequestTarget b(L"a.wav", 0, AudioInfo(), Range(50, 90));
    EXPECT_TRUE(CTargetKey::RangeFree(a) == CTargetKey::RangeFree(b));
    EXPECT_FALSE(CTargetKey(a) == CTargetKey(b));
}

TEST(AudioBlocks, CutIntoAlignedBlocks)
{
    // A block holds as many whole sample frames as fit in 32768 bytes. For 32 bits and 6 channels
    // that is 32768 / 24, rounded down to 1365, so a range ending at 1366 needs a second block up
    // to 2730. The result is the end of the last block. Without blocks it is the start rounded
    // down to a block edge, 500 giving 0, or for a refused format the start as it is, 50.
    struct Case {
        LONG bits, channels;
        LONGLONG start, end;
        std::vector<std::pair<LONGLONG, LONGLONG>> blocks;
        LONGLONG result;
    };
    const Case cases[] = {
        { 16, 2, 10000, 20000, { { 8192, 16384 }, { 16384, 24576 } }, 24576 },
        { 16, 2, 16384, 16384, {}, 16384 },
        { 16, 2, 500, 500, {}, 0 },                          // empty: not the block around it
        { 16, 2, 100, 200, { { 0, 8192 } }, 8192 },
        { 16, 2, 0, 8192, { { 0, 8192 } }, 8192 },          // ends on a boundary: no next block
        { 8, 1, 40000, 40001, { { 32768, 65536 } }, 65536 },
        { 32, 6, 0, 1366, { { 0, 1365 }, { 1365, 2730 } }, 2730 },
        { 0, 2, 0, 100, {}, 0 },                             // refused formats: no block,
        { 16, 0, 50, 100, {}, 50 },                          // no division by zero
        { 262144, 2, 0, 100, {}, 0 },                        // a frame beyond one block
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits x " << c.channels << " [" << c.start << ", " << c.end << ")");
        // Filled with a stray range beforehand, so the size check fails if the split appends to
        // the vector instead of replacing its content.
        std::vector<CTRange> blocks { Range(1, 2) };
        EXPECT_EQ(c.result, SplitAudioRange(Range(c.start, c.end), c.bits, c.channels, blocks));
        ASSERT_EQ(c.blocks.size(), blocks.size());
        for (size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(c.blocks[i].first, blocks[i].GetLeft().Ticks());
            EXPECT_EQ(c.blocks[i].second, blocks[i].GetRight().Ticks());
            // Each block owns its left edge and not its right one, so position 8192 belongs to the
            // second block alone.
            EXPECT_TRUE(blocks[i].IsClosedOnLeft());
            EXPECT_FALSE(blocks[i].IsClosedOnRight());
        }
    }
    EXPECT_EQ(32768, GetAudioBlockBytes());
    // 131072 bits times 2 channels make 32768 bytes, exactly one block. One bit more per channel
    // gives 32768.25 bytes, which must be refused and not rounded down to a fit.
    EXPECT_TRUE(IsAudioBlockFormat(131072, 2));
    EXPECT_FALSE(IsAudioBlockFormat(131073, 2));
}
