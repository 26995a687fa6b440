/*
 * Exercises the descriptions of media streams from the inside out: sample and picture formats,
 * stream infos built on them, arrays of alternative formats, and the record that collects one such
 * array per stream of a file. Formats fill the Windows header structures, compare, hash and copy
 * part of each other. Stream infos add a sample count and derive durations in ticks from the rate.
 * Arrays and file records hold their own copies, so the tests change one side and look at the
 * other. In the file record the order of calls matters, because the path and the stream count
 * decide which slots survive.
 */
#include "engine/formats/AudioStreamInfo.h"
#include "engine/formats/AudioStreamInfoArray.h"
#include "engine/formats/MediaFileStreamsInfo.h"
#include "engine/time/TimeXForm.h"
#include "engine/time/TPos.h"
#include "engine/formats/VideoStreamInfo.h"
#include "engine/formats/VideoStreamInfoArray.h"

#include <Kernel/Ptr.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace QuarnAV;

namespace {

// Builds an array with one video format. The info is a local, so the returned array has to own a
// copy of it.
CVideoStreamInfoArray VideoArray(double rate = 25.0)
{
    CVideoStreamInfo info;
    info.SetFrameRate(rate);
    CVideoStreamInfoArray array;
    array.AddFormat(&info);
    return array;
}

CAudioStreamInfoArray AudioArray()
{
    CAudioStreamInfo info;
    CAudioStreamInfoArray array;
    array.AddFormat(&info);
    return array;
}

} // namespace

TEST(PCMFormat, FillsWaveFormatEx)
{
    struct Case {
        LONG rate, bits, channels;
        WORD blockAlign;
        DWORD bytesPerSecond;
    };
    // Block align is channels times bytes per sample, and bytes per second is that times the rate:
    // 6 * 24 / 8 = 18, then 18 * 48000 = 864000.
    const Case cases[] = {
        { 44100, 16, 2, 4, 176400 },
        { 48000, 24, 6, 18, 864000 },
        { 8000, 8, 1, 1, 8000 },
    };
    for (const Case& c : cases) {
        WAVEFORMATEX wfx;
        // Filling with 0xCC first makes a field that was left unwritten stand out; cbSize, for
        // example, has to be set to 0 explicitly.
        std::memset(&wfx, 0xCC, sizeof wfx);
        CPCMFormat(c.rate, c.bits, c.channels).FillWaveFormatEx(wfx);
        EXPECT_EQ(wfx.wFormatTag, WAVE_FORMAT_PCM);
        EXPECT_EQ(wfx.nChannels, c.channels);
        EXPECT_EQ(wfx.nSamplesPerSec, DWORD(c.rate));
        EXPECT_EQ(wfx.wBitsPerSample, c.bits);
        EXPECT_EQ(wfx.nBlockAlign, c.blockAlign);
        EXPECT_EQ(wfx.nAvgBytesPerSec, c.bytesPerSecond);
        EXPECT_EQ(wfx.cbSize, 0);
    }
    // Relies on the implicit conversion to WAVEFORMATEX, and shows that the default rate is 44100.
    WAVEFORMATEX converted = CPCMFormat();
    EXPECT_EQ(converted.nSamplesPerSec, 44100u);
}

TEST(PCMFormat, CompareHashAndReadOnlyCopy)
{
    CPCMFormat a(44100, 16, 2), b(48000, 8, 1);
    // The rate is compared first, so the fewer bits and channels of b do not matter; with equal
    // rates the bits decide, as the next line shows.
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(CPCMFormat(44100, 8, 2) < a);
    EXPECT_EQ(a.GetHash(), DWORD(44100 ^ 16 ^ 2));
    // The result says whether anything changed. The first call takes over 8 bits and 1 channel;
    // the second finds nothing left to copy and returns false.
    EXPECT_TRUE(a.CopyReadOnlyAttributes(b));
    EXPECT_EQ(a, CPCMFormat(44100, 8, 1)); // the rate is kept
    EXPECT_FALSE(a.CopyReadOnlyAttributes(b));
    // Clone hands ownership to the caller, hence the unique_ptr; a null source gives null.
    std::unique_ptr<CPCMFormat> copy(CPCMFormat::Clone(&a));
    EXPECT_EQ(*copy, a);
    EXPECT_EQ(CPCMFormat::Clone(nullptr), nullptr);
}

TEST(DIBFormat, FillsBitmapHeadersAndMasks)
{
    CDIBFormat f(CSize(640, 480));
    f.SetPixelFormat(PixelFormat_32Alpha);
    f.SetBottomUp(false);
    // Lays three masks directly behind the header, where the colour entries of a BITMAPINFO begin.
    // The cast below depends on this layout.
    struct {
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } info;
    std::memset(&info, 0xCC, sizeof info);
    f.FillBitmapInfo(reinterpret_cast<BITMAPINFO*>(&info), sizeof info);
    EXPECT_EQ(info.header.biSize, 40u);
    EXPECT_EQ(info.header.biWidth, 640);
    // In a bitmap header a negative height means that the top row comes first, which is how
    // SetBottomUp(false) is expressed.
    EXPECT_EQ(info.header.biHeight, -480);
    EXPECT_EQ(info.header.biPlanes, 1);
    EXPECT_EQ(info.header.biBitCount, 32);
    // The masks are written although the compression stays BI_RGB, and for BI_RGB an image size of
    // 0 is allowed.
    EXPECT_EQ(info.header.biCompression, DWORD(BI_RGB));
    EXPECT_EQ(info.header.biSizeImage, 0u);
    EXPECT_EQ(info.masks[0], 0x00FF0000u);
    EXPECT_EQ(info.masks[1], 0x0000FF00u);
    EXPECT_EQ(info.masks[2], 0x000000FFu);

    // With an unknown pixel format the header is still filled, the bit count of -1 becomes 0xFFFF
    // in the WORD field, and the mask area keeps its 0xCC pattern.
    f.SetPixelFormat(PixelFormat(9));
    std::memset(&info, 0xCC, sizeof info);
    f.FillBitmapInfo(reinterpret_cast<BITMAPINFO*>(&info), sizeof info);
    EXPECT_EQ(info.header.biBitCount, WORD(-1));
    EXPECT_EQ(info.masks[0], 0xCCCCCCCCu);

    // Without further settings a format is 24 bits and bottom-up, so the height stays positive.
    BITMAPINFOHEADER header = CDIBFormat(CSize(320, 240));
    EXPECT_EQ(header.biHeight, 240);
    EXPECT_EQ(header.biBitCount, 24);
}

// BITMAPINFO declares a single colour entry; the masks go only where the caller
// says there is room for them.
TEST(DIBFormat, MasksNeedRoomInTheBuffer)
{
    CDIBFormat f(CSize(16, 16));
    f.SetPixelFormat(PixelFormat_32Opaque);
    struct {
        BITMAPINFO info;
        DWORD guard[2];
    } buffer;
    std::memset(&buffer, 0xCC, sizeof buffer);
    // BITMAPINFO takes 44 bytes: 40 for the header and 4 for one colour entry. Three masks would
    // need 52 and run over the guard words, so the size argument has to hold them back while the
    // header is still filled.
    f.FillBitmapInfo(&buffer.info, sizeof(BITMAPINFO));
    EXPECT_EQ(buffer.info.bmiHeader.biBitCount, 32);
    EXPECT_EQ(buffer.guard[0], 0xCCCCCCCCu);
    EXPECT_EQ(buffer.guard[1], 0xCCCCCCCCu);
    f.FillBitmapInfo(nullptr, 100); // nothing to fill, nothing happens
}

TEST(DIBFormat, BitsPerPixelByPixelFormat)
{
    // Indexed by pixel format: 0 has 8 bits, 1 has 24, 2 to 7 have 32. Values from 8 on are not
    // formats and give -1.
    const LONG want[] = { 8, 24, 32, 32, 32, 32, 32, 32, -1, -1 };
    for (LONG format = 0; format < 10; ++format) {
        CDIBFormat f;
        f.SetPixelFormat(PixelFormat(format));
        EXPECT_EQ(f.GetBitsPerPixel(), want[format]) << format;
    }
}

TEST(DIBFormat, SquarePixelsCompareAndHash)
{
    CDIBFormat pal(CSize(720, 576));
    pal.SetPixelAspectRatio(1.0925925925925926);
    // Only the width is stretched: 720 * 1.09259 = 786.67, rounded to 787; the height stays at
    // 576.
    EXPECT_EQ(pal.GetSquarePixelSize().cx, 787);
    EXPECT_EQ(pal.GetSquarePixelSize().cy, 576);

    CDIBFormat nearly = pal;
    // A difference of 5e-7 counts as equal for == but not for <, so both can hold for the same
    // pair. Keep that in mind when sorting or keying by this type.
    nearly.SetPixelAspectRatio(1.0925925925925926 + 5e-7);
    EXPECT_EQ(nearly, pal);
    EXPECT_TRUE(pal < nearly); // the order compares aspects exactly
    nearly.SetBottomUp(false);
    EXPECT_NE(nearly, pal);
    // The row direction outranks the aspect: nearly has the larger aspect and still sorts first.
    EXPECT_TRUE(nearly < pal); // top-down first

    CDIBFormat other = pal;
    other.SetPixelFormat(PixelFormat_32Opaque);
    // Formats that differ may share a hash. A hash match therefore still needs a comparison.
    EXPECT_EQ(other.GetHash(), pal.GetHash()); // the pixel format is not hashed

    CDIBFormat target(CSize(10, 10));
    target.SetPixelAspectRatio(2.0);
    // Size and pixel format come from the source, while the target keeps its own pixel aspect of
    // 2.0.
    EXPECT_TRUE(target.CopyReadOnlyAttributes(other));
    EXPECT_EQ(target.GetWidth(), 720);
    EXPECT_EQ(target.GetPixelFormat(), PixelFormat_32Opaque);
    EXPECT_EQ(target.GetPixelAspectRatio(), 2.0);
    EXPECT_EQ(target.GetFourCC(), 0u);
}

TEST(VideoStreamInfo, DurationAndMediaEndFollowTheRate)
{
    CVideoStreamInfo v;
    v.SetFrameRate(25.0);
    v.SetSampleCount(250);
    // 250 frames at 25 per second last 10 seconds of 8820000000 ticks. The media end stays in
    // frames, and the scale converts one frame to 352800000 ticks.
    EXPECT_EQ(v.GetDuration().Ticks(), 88200000000LL);
    EXPECT_EQ(v.GetMediaEnd().Ticks(), 250);
    EXPECT_DOUBLE_EQ(v.GetScaleMedia2Std().GetScale(), 352800000.0);

    // A rate of -1 marks a variable rate. No frame length exists then, so the duration is stored
    // in ticks, the media end equals it and the scale is the identity.
    v.SetFrameRate(-1.0);
    v.SetDuration(CTDur(123456789));
    EXPECT_EQ(v.GetDuration().Ticks(), 123456789);
    EXPECT_EQ(v.GetMediaEnd().Ticks(), 123456789);
    EXPECT_TRUE(v.GetScaleMedia2Std().IsIdentity());

    v.SetFrameRate(0.0);
    EXPECT_TRUE(v.IsStatic());
    EXPECT_EQ(v.GetScaleMedia2Std().GetScale(), 1.0);
    // The count of 250 set at the start reappears as the duration. The duration set under the
    // variable rate was kept apart from it, and a static stream uses the count unscaled.
    EXPECT_EQ(v.GetDuration().Ticks(), 250);
}

TEST(VideoStreamInfo, RateTests)
{
    CVideoStreamInfo v;
    EXPECT_TRUE(v.IsVariableRate()); // the default rate is -1
    // The rate is matched with a small tolerance: 5e-7 away from -1 still counts as variable, 1e-5
    // away does not. The same holds around 0 for static streams.
    v.SetFrameRate(-1.0000005);
    EXPECT_TRUE(v.IsVariableRate());
    v.SetFrameRate(-1.00001);
    EXPECT_FALSE(v.IsVariableRate());
    v.SetFrameRate(0.0000005);
    EXPECT_TRUE(v.IsStatic());
}

TEST(VideoStreamInfo, EqualityOrderAndHash)
{
    CVideoStreamInfo a;
    a.SetFrameRate(25.0);
    a.SetSampleCount(10);
    CVideoStreamInfo b = a;
    // As with picture formats, a tiny rate difference is equal for == while < still sees it.
    b.SetFrameRate(25.0000005);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a < b);
    // The interlacing type takes part in equality, and here in the hash as well.
    b.SetInterlacingType(Interlace_Field0First);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a < b);
    EXPECT_NE(a.GetHash(), b.GetHash());
    CVideoStreamInfo c = a;
    c.SetSampleCount(9);
    EXPECT_TRUE(c < b); // the common part orders first
}

TEST(AudioStreamInfo, DurationScaleAndReadOnlyCopy)
{
    CAudioStreamInfo a(CPCMFormat(44100, 16, 2));
    a.SetSampleCount(44100);
    // One second of sound: 44100 samples at 200000 ticks each make 8820000000.
    EXPECT_EQ(a.GetDuration().Ticks(), 8820000000LL);
    EXPECT_EQ(a.GetMediaEnd().Ticks(), 44100);
    EXPECT_DOUBLE_EQ(a.GetScaleMedia2Std().GetScale(), 200000.0);

    CAudioStreamInfo b(CPCMFormat(48000, 24, 6));
    b.SetMinerType(MinerType(5));
    // Bits, channels and miner type come over and the rate of 44100 stays. The sample count does
    // not stay: a had 44100, b was given none, and a ends with 0.
    EXPECT_TRUE(a.CopyReadOnlyAttributes(b));
    EXPECT_EQ(a.GetPCMFormat(), CPCMFormat(44100, 24, 6));
    EXPECT_EQ(a.GetMinerType(), MinerType(5));
    EXPECT_EQ(a.GetSampleCount(), 0);
    EXPECT_EQ(a.GetHash(), a.GetPCMFormat().GetHash() ^ 5u);
}

TEST(MediaStreamInfo, KindsCompareLikeWithLikeOnly)
{
    CAudioStreamInfo audio;
    CVideoStreamInfo video;
    // Base class references send the comparisons through the common interface, as code with mixed
    // streams would. Different kinds are unequal even with default contents, and audio sorts
    // before video, which keeps the order one-sided.
    const CMediaStreamInfo& a = audio;
    const CMediaStreamInfo& v = video;
    EXPECT_FALSE(a == v);
    EXPECT_FALSE(v == a);
    EXPECT_TRUE(a < v);
    EXPECT_FALSE(v < a);

    CAudioStreamInfo target(CPCMFormat(8000, 8, 1));
    video.SetSampleCount(77);
    static_cast<CMediaStreamInfo&>(target) = v; // only the common part crosses kinds
    EXPECT_EQ(target.GetSampleCount(), 77);
    EXPECT_EQ(target.GetPCMFormat(), CPCMFormat(8000, 8, 1));

    // Cloning through a base pointer must keep the real type, otherwise the rate and the other
    // video fields would be lost. The caller owns the result.
    std::unique_ptr<CMediaStreamInfo> clone(CMediaStreamInfo::Clone(&v));
    EXPECT_NE(dynamic_cast<CVideoStreamInfo*>(clone.get()), nullptr);
    EXPECT_TRUE(*clone == v);
    EXPECT_EQ(CMediaStreamInfo::Clone(nullptr), nullptr);
}

TEST(MediaStreamInfoArray, CopiesAreDeepAndTyped)
{
    CVideoStreamInfoArray array = VideoArray(25.0);
    // A null format takes up a slot instead of being skipped, so the count becomes 2 and later
    // indexes do not move.
    array.AddFormat(nullptr);
    std::unique_ptr<CMediaStreamInfoArray> copy(array.Clone());
    ASSERT_NE(dynamic_cast<CVideoStreamInfoArray*>(copy.get()), nullptr);
    ASSERT_EQ(copy->GetFormatCount(), 2);
    // Changing the copy must leave the original at 25, which would fail if the two shared their
    // elements.
    copy->GetVideoFormat(0)->SetFrameRate(30.0);
    EXPECT_EQ(array.GetVideoFormat(0)->GetFrameRate(), 25.0);
    EXPECT_EQ(copy->GetFormat(1), nullptr);
    // The typed getters return null for a format of the other kind, so one check covers a wrong
    // kind, an empty slot and an index out of range.
    EXPECT_EQ(copy->GetAudioFormat(0), nullptr);
    EXPECT_EQ(copy->GetFormat(2), nullptr);
    EXPECT_EQ(copy->GetFormat(-1), nullptr);

    CAudioStreamInfo audio;
    // Even an array made for video accepts an audio format in a slot. It stores a copy, so its
    // pointer differs from the address passed in.
    copy->SetFormat(1, &audio);
    EXPECT_NE(copy->GetAudioFormat(1), &audio);
    EXPECT_NE(copy->GetAudioFormat(1), nullptr);
    copy->SetFormat(9, &audio); // out of range: nothing
    copy->SetFormatCount(1);
    EXPECT_EQ(copy->GetFormatCount(), 1);
    copy->Clear();
    EXPECT_EQ(copy->GetFormatCount(), 0);
}

TEST(MediaFileStreamsInfo, PrimaryStreamsWaitForEarlierSlots)
{
    CMediaFileStreamsInfo info;
    CVideoStreamInfoArray video = VideoArray();
    CAudioStreamInfoArray audio = AudioArray();
    ASSERT_TRUE(info.SetStream(1, &video));
    LONG index = 99;
    // Slot 0 is still unknown and might hold an earlier video stream, so slot 1 is not yet
    // reported as primary. The index is set to -1 rather than left at 99.
    EXPECT_EQ(info.GetPrimaryVideo(&index), nullptr);
    EXPECT_EQ(index, -1);
    ASSERT_TRUE(info.SetStream(0, &audio));
    EXPECT_NE(info.GetPrimaryVideo(&index), nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_NE(info.GetPrimaryAudio(&index), nullptr);
    EXPECT_EQ(index, 0);
    // The file's stream count was never set here; having both a primary video and a primary audio
    // stream is enough.
    EXPECT_TRUE(info.IsComplete());

    CVideoStreamInfoArray empty;
    CMediaFileStreamsInfo noFormats;
    noFormats.SetStream(0, &empty);
    noFormats.SetStream(1, &video);
    EXPECT_NE(noFormats.GetPrimaryVideo(&index), nullptr); // an array without formats is passed over
    EXPECT_EQ(index, 1);
}

TEST(MediaFileStreamsInfo, SlotsFollowTheStreamCount)
{
    CMediaFileStreamsInfo info;
    CVideoStreamInfoArray video = VideoArray();
    EXPECT_FALSE(info.IsComplete()); // count unknown, no primary streams
    EXPECT_FALSE(info.SetStream(-1, &video));
    // While the count is unknown, slots are made on demand, so a high index is accepted and the
    // slots below it stay empty.
    EXPECT_TRUE(info.SetStream(5, &video));
    EXPECT_TRUE(info.HasInfo(5));
    EXPECT_FALSE(info.HasInfo(4));
    EXPECT_EQ(info.GetMaxHeldStream(), 5);
    EXPECT_EQ(info.GetHeldStreamCount(), 1);

    // Setting the count cuts off slots beyond it and bounds later calls: with 3 streams, indexes 0
    // to 2 are valid and 3 is refused.
    info.SetFileStreamCount(3);
    EXPECT_EQ(info.GetMaxHeldStream(), -1); // stream 5 was dropped
    EXPECT_FALSE(info.SetStream(5, &video));
    EXPECT_FALSE(info.SetStream(3, &video));
    EXPECT_TRUE(info.SetStream(2, &video));
    EXPECT_FALSE(info.IsComplete());
    info.SetStream(0, &video);
    info.SetStream(1, &video);
    // With a known count, completeness means that each slot is filled; no audio stream is
    // required.
    EXPECT_TRUE(info.IsComplete());

    CMediaFileStreamsInfo none;
    // A file known to have no streams has nothing left to wait for.
    none.SetFileStreamCount(0);
    EXPECT_TRUE(none.IsComplete());

    // A count from a damaged file does not allocate slots for it.
    CMediaFileStreamsInfo huge;
    huge.SetFileStreamCount(0x7FFFFFFF);
    EXPECT_FALSE(huge.IsComplete());
    EXPECT_TRUE(huge.SetStream(1000, &video));
    EXPECT_EQ(huge.GetMaxHeldStream(), 1000);
}

TEST(MediaFileStreamsInfo, PathCopyAndClear)
{
    CMediaFileStreamsInfo info;
    EXPECT_FALSE(info.IsValid());
    info.SetFilePath(L"/media/clip.avi");
    CVideoStreamInfoArray video = VideoArray();
    info.SetFileStreamCount(1);
    info.SetStream(0, &video);
    info.SetModifiedTime(FILETIME { 1, 2 });
    info.IncrementContextCount();

    CMediaFileStreamsInfo copy(info);
    EXPECT_EQ(copy.GetFilePath(), CString(L"/media/clip.avi"));
    EXPECT_EQ(copy.GetFileStreamCount(), 1);
    // The copy has its own arrays, so the pointers differ although the contents came from the same
    // source.
    EXPECT_NE(copy.GetVideoStream(0), info.GetVideoStream(0));
    EXPECT_EQ(copy.GetModifiedTime().dwHighDateTime, 2u);
    EXPECT_EQ(copy.GetContextCount(), 0); // a copy is not in use yet

    info.SetFilePath(L"/media/clip.avi"); // the same path keeps the streams
    EXPECT_TRUE(info.HasInfo(0));
    // A new path means a different file: streams are dropped and the count returns to unknown. A
    // modified time set earlier survives, so a caller has to set it again for the new file.
    info.SetFilePath(L"/media/other.avi");
    EXPECT_FALSE(info.HasInfo(0));
    EXPECT_EQ(info.GetFileStreamCount(), -1);
    EXPECT_EQ(info.GetFilePath(), CString(L"/media/other.avi"));
    EXPECT_EQ(info.GetModifiedTime().dwLowDateTime, 1u); // the time stays

    // Shared by reference count; a clone starts unreferenced.
    Kernel::CPtr<CMediaFileStreamsInfo> clone(copy.Clone());
    EXPECT_EQ(clone->GetRefCount(), 1);
    EXPECT_TRUE(clone->HasInfo(0));
    copy.Clear();
    EXPECT_FALSE(copy.IsValid());
    EXPECT_TRUE(clone->HasInfo(0));
}
