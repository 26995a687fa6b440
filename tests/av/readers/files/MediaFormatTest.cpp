// Format descriptions and their lists: which members count as stated, what a
// discrete range and a range set hold, clones that share nothing, and each
// filter of a list case by case.
#include "readers/formats/AudioFormat.h"
#include "readers/formats/MatchPredicates.h"
#include "readers/formats/MediaFormatList.h"
#include "readers/formats/VideoFormat.h"

#include <gtest/gtest.h>

using namespace QuarnAV;

namespace {

using Set = Kernel::CRangeSet<LONG>;

// The set holds one interval, half open by default: Range(1, 5) holds 1 to 4. A caller that needs
// the right value held must pass closedRight.
Set Range(LONG left, LONG right, bool closedLeft = true, bool closedRight = false)
{
    Set set;
    set.Add(Kernel::CInterval<LONG>(left, right, closedLeft, closedRight));
    return set;
}

TEST(MediaFormat, OnlyStatedMembersOfTheKindAreValid)
{
    const struct {
        const char* what;
        CMediaFormat* format;
        DWORD set, asked;
        bool valid;
    } cases[] = {
        { "a new video format states no size", new CVideoFormat, 0, 0x10, false },
        { "marked, the size counts although its ranges are zero", new CVideoFormat, 0x10, 0x10, true },
        { "channels are no member of a video format", new CVideoFormat, 0x80, 0x80, false },
        { "any asked member suffices", new CAudioFormat, 0x2, 0x82, true },
        { "the base knows bitrates only", new CMediaFormat, 0x3FE, 0x3FC, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The table holds bare pointers from new; the counted pointer takes over the case's object
        // and frees it at the end of the turn.
        Kernel::CPtr<CMediaFormat> format(c.format);
        format->ModifyMembersValid(0, c.set);
        // A member counts when it is asked, marked and known to the kind. Asked 0x82 with 0x2
        // marked, the audio format passes on 0x2; the base fails on 0x3FC because its one member,
        // 0x2, is not among those asked.
        EXPECT_EQ(c.valid, format->AreMembersValid(c.asked));
        EXPECT_EQ(c.set, format->GetValidMembers());
    }
    CAudioFormat audio;
    audio.ModifyMembersValid(0, 0x382);
    // The first mask takes members away and the second adds them: 0x382 less 0x80 leaves 0x302.
    audio.ModifyMembersValid(0x80, 0);
    EXPECT_EQ(DWORD(0x302), audio.GetValidMembers());
}

TEST(MediaFormat, DiscreteRangesAndRangeSetsHoldTheirValues)
{
    // A step of 0 leaves the lower end as the single value held, while a step of 16 reaches the
    // upper end exactly: 320 + 25 * 16 = 720.
    const CDiscreteRange<LONG> single(320, 720, 0), stepped(320, 720, 16);
    EXPECT_TRUE(single.Holds(320));
    EXPECT_FALSE(single.Holds(336));
    for (LONG v : { 320, 336, 720 })
        EXPECT_TRUE(stepped.Holds(v)) << v;
    // 328 falls between two steps; 736 and 304 are on the step but outside the ends.
    for (LONG v : { 328, 736, 304 })
        EXPECT_FALSE(stepped.Holds(v)) << v;
    EXPECT_TRUE(RangeSetHolds(Range(10, 20), 19));
    EXPECT_FALSE(RangeSetHolds(Range(10, 20), 20));
    // (9, 20] meets [9, 10).
    EXPECT_TRUE(RangeSetHolds(Range(9, 20, false, true), 9));
    // A value is tested as the interval [value, value + 1). The largest LONG has no successor to
    // end it, so even a set closed on that value does not hold it.
    EXPECT_FALSE(RangeSetHolds(Range(0, 2147483647, true, true), 2147483647));
}

TEST(MediaFormat, ClonesAreOfTheirOwnKindAndShareNothing)
{
    Kernel::CPtr<CVideoFormat> video(new CVideoFormat);
    video->SetFourCC(0x32595559);
    video->SetFrameWidths(CDiscreteRange<LONG>(352, 720, 368));
    video->SetBitrates(Range(1, 5));
    video->ModifyMembersValid(0, 0x12);
    // Clone is called through the base pointer, so it must be the video class's own; a plain base
    // copy would make the cast below give null.
    const Kernel::CPtr<CMediaFormat> held(video.Get());
    Kernel::CPtr<CMediaFormat> clone(held->Clone());
    auto* copy = dynamic_cast<CVideoFormat*>(clone.Get());
    ASSERT_TRUE(copy);
    // The count is not copied: the source has two holders here, its clone just one.
    EXPECT_EQ(1, copy->GetRefCount());
    EXPECT_EQ(DWORD(0x32595559), copy->GetFourCC());
    EXPECT_TRUE(copy->GetFrameWidths() == video->GetFrameWidths());
    EXPECT_EQ(DWORD(0x12), copy->GetValidMembers());
    // The new interval lies apart from the copied one, so the copy has two while the source must
    // still count one.
    copy->GetBitrates().Add(Kernel::CInterval<LONG>(100, 200));
    EXPECT_EQ(1, video->GetBitrates().GetCount());
    CVideoFormat assigned;
    assigned = *copy;
    EXPECT_EQ(2, assigned.GetBitrates().GetCount());
}

Kernel::CPtr<CMediaFormat> Audio(LONG channelsFrom, LONG channelsTo, bool stated)
{
    Kernel::CPtr<CAudioFormat> audio(new CAudioFormat);
    audio->SetChannels(Range(channelsFrom, channelsTo, true, true));
    audio->SetFrequencies(Range(44100, 48000, true, true));
    audio->SetBitdepths(Range(16, 16, true, true));
    // Unstated formats get the same ranges but no marked member, so a filter's answer for them
    // depends on dropUnstated and not on the values.
    if (stated)
        audio->ModifyMembersValid(0, 0x382);
    // The count lives in the object, so this second pointer keeps the format alive when the local
    // one goes.
    return Kernel::CPtr<CMediaFormat>(audio.Get());
}

Kernel::CPtr<CMediaFormat> Video(DWORD fourCC, LONG depth, CDiscreteRange<LONG> widths)
{
    Kernel::CPtr<CVideoFormat> video(new CVideoFormat);
    video->SetFourCC(fourCC);
    video->SetBitdepth(depth);
    video->SetFrameWidths(widths);
    video->SetFrameHeights(CDiscreteRange<LONG>(576, 576, 0));
    video->SetFrameRates([] {
        Kernel::CRangeSet<LONGLONG> rates;
        rates.Add(Kernel::CInterval<LONGLONG>(25, 30, true, true));
        return rates;
    }());
    video->SetVideoStandards(Range(1, 2));
    video->SetPixelAspectRatios(Range(100, 110));
    // The mask also marks the bitrates, 0x2, though none were set, so the bitrate filter meets a
    // stated but empty set.
    video->ModifyMembersValid(0, 0x7E);
    return Kernel::CPtr<CMediaFormat>(video.Get());
}

TEST(MediaFormatList, FiltersKeepWhatDeliversTheValue)
{
    const Kernel::CPtr<CMediaFormat> stereo = Audio(1, 2, true), unstated = Audio(1, 2, false),
                                     mono = Audio(1, 1, true);
    // wide holds 352 and 720, narrow just 352, and deep just 720 but with 32 bits, so the size
    // filter drops narrow and the FourCC filter drops deep.
    const Kernel::CPtr<CMediaFormat> wide = Video(1, 24, CDiscreteRange<LONG>(352, 720, 368)),
                                     narrow = Video(1, 24, CDiscreteRange<LONG>(352, 720, 0)),
                                     deep = Video(1, 32, CDiscreteRange<LONG>(720, 720, 0));
    const Kernel::CPtr<CMediaFormat> none;
    const CMediaFormatList all = [&] {
        CMediaFormatList list;
        for (const auto& f : { stereo, unstated, mono, wide, narrow, deep, none })
            list.push_back(f);
        return list;
    }();
    using Filter = void (*)(CMediaFormatList&, bool);
    const struct {
        const char* what;
        Filter filter;
        // This matters for formats that have the filtered member but do not state it. Formats of
        // another kind go either way: no video filter keeps the unstated audio format, even with
        // false here.
        bool dropUnstated;
        std::vector<Kernel::CPtr<CMediaFormat>> kept;
    } cases[] = {
        { "two channels, the unstated kept", [](CMediaFormatList& l, bool d) { l.FilterByAudioChannel(2, d); }, false,
          { stereo, unstated } },
        { "two channels, the unstated dropped", [](CMediaFormatList& l, bool d) { l.FilterByAudioChannel(2, d); },
          true, { stereo } },
        { "48 kHz", [](CMediaFormatList& l, bool d) { l.FilterByAudioFrequency(48000, d); }, true, { stereo, mono } },
        { "16 bits", [](CMediaFormatList& l, bool d) { l.FilterByAudioBitdepth(16, d); }, false,
          { stereo, unstated, mono } },
        { "720 x 576: 720 is 352 + 368", [](CMediaFormatList& l, bool d) { l.FilterByFrameSize(SIZE { 720, 576 }, d); },
          false, { wide, deep } },
        { "the FourCC with its bit depth", [](CMediaFormatList& l, bool d) { l.FilterByFourCC(1, 24, d); }, false,
          { wide, narrow } },
        { "30 frames a second", [](CMediaFormatList& l, bool d) { l.FilterByFrameRate(30, d); }, false,
          { wide, narrow, deep } },
        { "standard 2 is past [1, 2)", [](CMediaFormatList& l, bool d) { l.FilterByVideoStandard(2, d); }, false, {} },
        { "aspect 105", [](CMediaFormatList& l, bool d) { l.FilterByAspectRatio(105, d); }, false,
          { wide, narrow, deep } },
        // Bitrates are every kind's: the stated ones are empty sets.
        { "bitrates", [](CMediaFormatList& l, bool d) { l.FilterByBitrate(5, d); }, false, { unstated } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Filters remove entries in place, so each case works on a copy and the full list stays
        // whole.
        CMediaFormatList list(all);
        c.filter(list, c.dropUnstated);
        // With both ends of both lists given, a difference in length fails too, and the order must
        // be kept.
        EXPECT_TRUE(std::equal(list.begin(), list.end(), c.kept.begin(), c.kept.end()));
    }
}

TEST(MediaFormatList, CopiesShareTheFormatsAndCopyContentsMakesNewOnes)
{
    CMediaFormatList list;
    list.SetMediaType(MediaType_Audio);
    list.push_back(Audio(1, 2, true));
    list.push_back(Kernel::CPtr<CMediaFormat>());
    CMediaFormatList shared(list), deep;
    // CopyContents clones the formats, where the copy constructor above takes the same pointers. A
    // null entry stays null and keeps its place.
    deep.CopyContents(list);
    EXPECT_EQ(MediaType_Audio, deep.GetMediaType());
    ASSERT_EQ(2u, deep.size());
    EXPECT_FALSE(deep.back());
    EXPECT_NE(list.front().Get(), deep.front().Get());
    static_cast<CAudioFormat*>(list.front().Get())->GetChannels().Clear();
    EXPECT_TRUE(static_cast<CAudioFormat*>(shared.front().Get())->GetChannels().IsEmpty());
    EXPECT_FALSE(static_cast<CAudioFormat*>(deep.front().Get())->GetChannels().IsEmpty());
    CMediaFormatList other;
    // The media type travels with the entries, and deep is left with the empty content of other.
    other.Swap(deep);
    EXPECT_EQ(MediaType_Audio, other.GetMediaType());
    EXPECT_TRUE(deep.empty());
}

} // namespace
