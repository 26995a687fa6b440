// The DV auxiliary data: packs, frames made by ffmpeg and checked against
// ffprobe, the audio packs we write, and format records.
#include "engine/formats/StandardVideoRender.h"
#include "engine/formats/PCMFormat.h"
#include "engine/formats/VideoStreamInfo.h"
#include "readers/dv/DVUtils.h"

#include <TestSupport/Files.h>
#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::DVUtils;

namespace {

// ---- packs -------------------------------------------------------------------

struct AspectCase {
    // Selects bit 5 of the source pack's third byte in the test below: 0xE0 when true, 0xC0 when
    // false.
    bool is50Hz;
    // Goes into the low two bits of the control pack's third byte, so it has to stay within 0 to
    // 3.
    BYTE system;
    // Goes into the low three bits of the control pack's second byte, so it has to stay within 0
    // to 7.
    BYTE display;
    double aspect;
};

// The shape depends on system and display mode together. System 0 with mode 2, or system 1 with
// mode 7, is wide: 4/3 of the normal pixel, as 59/54 * 4/3 = 118/81. System 1 with mode 6 gives
// 7/6 of it, as 10/11 * 7/6 = 35/33. The other pairs tried here, such as system 0 with mode 6 and
// system 2 with mode 2, fall back to the normal pixel.
TEST(DVPacks, PixelAspectBySystemAndDisplayMode)
{
    const AspectCase cases[] = {
        { true, 0, 0, 59.0 / 54.0 },   { true, 0, 2, 118.0 / 81.0 },  { false, 0, 2, 40.0 / 33.0 },
        { true, 1, 6, 413.0 / 324.0 }, { false, 1, 6, 35.0 / 33.0 },  { true, 1, 7, 118.0 / 81.0 },
        { false, 1, 7, 40.0 / 33.0 },  { false, 0, 6, 10.0 / 11.0 },  { true, 2, 2, 59.0 / 54.0 },
    };
    for (const AspectCase& c : cases) {
        // The BYTE casts are needed because braces refuse a narrowing conversion from a run-time
        // int. Bits that play no part are set to one, so a reader that forgets to mask them gives
        // a wrong answer.
        const BYTE source[4] = { 0xFF, 0xFF, BYTE(c.is50Hz ? 0xE0 : 0xC0), 0xFF };
        const BYTE control[4] = { 0x3F, BYTE(0xC8 | c.display), BYTE(0xFC | c.system), 0xFF };
        // BYTE would be streamed as a character, hence the int casts in the message.
        EXPECT_DOUBLE_EQ(GetPixelAspect(source, control), c.aspect)
            << c.is50Hz << " system " << int(c.system) << " display " << int(c.display);
        EXPECT_EQ(Is50Hz(source), c.is50Hz ? 1 : 0);
    }
}

// Each flag is set alone in the third byte: 0x10 must give interlace code 2 with no picture
// change, and 0x20 a picture change with interlace code 0. This shows that neither reader picks up
// the other's bit.
TEST(DVPacks, InterlaceAndPictureChangeFlags)
{
    const BYTE interlaced[4] = { 0xFF, 0xFF, 0x10, 0xFF };
    const BYTE changed[4] = { 0xFF, 0xFF, 0x20, 0xFF };
    EXPECT_EQ(GetInterlaceCode(interlaced), 2);
    EXPECT_EQ(GetPictureChange(interlaced), 0);
    EXPECT_EQ(GetInterlaceCode(changed), 0);
    EXPECT_EQ(GetPictureChange(changed), 1);
}

// One pair of audio source packs, a from the first half of a frame's sequences and b from the
// second, with the expected answer. The rate and samples count only for accepted rows.
struct AudioCase {
    const char* what;
    BYTE a[4];
    BYTE b[4];
    bool accepted;
    LONG rate;
    // Average samples per frame, so it may be fractional: 48000 * 1001 / 30000 = 1601.6.
    double samples;
};

// The sample count comes from the rate and the frame rate, not from the count in the first byte:
// 0xD8 and 0xD0 both give 1920 at 48 kHz and 50 Hz.
TEST(DVPacks, AudioFormatOfTheTwoHalves)
{
    // In the second byte the low four bits are the mode, 0x10 is the pair bit and 0x20 and 0x40
    // give the channels a block. In the fourth, bits 3 to 5 are the sampling code and bits 0 to 2
    // the quantisation: 0xD1 is code 2 (32 kHz) with quantisation 1 (12-bit). Each rejected row
    // breaks one rule.
    const AudioCase cases[] = {
        { "48 kHz 50 Hz stereo", { 0xD8, 0x00, 0xE0, 0xC0 }, { 0xD8, 0x01, 0xE0, 0xC0 }, true, 48000, 1920.0 },
        { "48 kHz 60 Hz stereo", { 0xD4, 0x00, 0xC0, 0xC0 }, { 0xD4, 0x01, 0xC0, 0xC0 }, true, 48000, 1601.6 },
        { "halves swapped", { 0xD4, 0x01, 0xC0, 0xC0 }, { 0xD4, 0x00, 0xC0, 0xC0 }, true, 48000, 1601.6 },
        { "12-bit 32 kHz", { 0xD0, 0x00, 0xE0, 0xD1 }, { 0xD0, 0x01, 0xE0, 0xD1 }, true, 32000, 1280.0 },
        { "44.1 kHz 60 Hz", { 0xD0, 0x00, 0xC0, 0xC8 }, { 0xD0, 0x01, 0xC0, 0xC8 }, true, 44100, 1471.47 },
        { "two channels a block, pair", { 0xD0, 0x30, 0xE0, 0xC0 }, { 0xD0, 0x3F, 0xE0, 0xC0 }, true, 48000, 1920.0 },
        { "sampling code 3", { 0xD0, 0x00, 0xE0, 0xD8 }, { 0xD0, 0x01, 0xE0, 0xD8 }, false, 0, 0 },
        { "no audio in either half", { 0xFF, 0xFF, 0xE0, 0xC0 }, { 0xFF, 0xFF, 0xE0, 0xC0 }, false, 0, 0 },
        { "bit 7 of PC2 set", { 0xD0, 0x80, 0xE0, 0xC0 }, { 0xD0, 0x01, 0xE0, 0xC0 }, false, 0, 0 },
        { "quantisation 2", { 0xD0, 0x00, 0xE0, 0xC2 }, { 0xD0, 0x01, 0xE0, 0xC2 }, false, 0, 0 },
        { "pair bit with one channel a block", { 0xD0, 0x10, 0xE0, 0xC0 }, { 0xD0, 0x01, 0xE0, 0xC0 }, false, 0, 0 },
        { "both halves mode 0", { 0xD0, 0x00, 0xE0, 0xC0 }, { 0xD0, 0x00, 0xE0, 0xC0 }, false, 0, 0 },
        { "four channels a block", { 0xD0, 0x40, 0xE0, 0xC0 }, { 0xD0, 0x01, 0xE0, 0xC0 }, false, 0, 0 },
    };
    for (const AudioCase& c : cases) {
        CPCMFormat format(0, 0, 0);
        double samples = 0;
        EXPECT_EQ(GetAudioFormat(c.a, c.b, format, samples), c.accepted) << c.what;
        if (c.accepted) {
            // The depth is 16 even for the 12-bit row, and the channel count is 2 for each
            // accepted layout.
            EXPECT_EQ(format, CPCMFormat(c.rate, 16, 2)) << c.what;
            EXPECT_DOUBLE_EQ(samples, c.samples) << c.what;
        }
    }
}

// ---- standard frame formats ---------------------------------------------------

TEST(StandardVideoRender, RowsByStandardAndMedium)
{
    // EXPECT_EQ compares the pointers here, so SECAM must hand back the very rows PAL uses, not
    // rows with equal contents.
    for (int m = 0; m < 8; ++m)
        EXPECT_EQ(GetStandardVideoRender(AnalogVideoStandard_SECAM, QuarnOutputMediaId(m)),
                  GetStandardVideoRender(AnalogVideoStandard_PAL, QuarnOutputMediaId(m)));
    // One past the last standard, one past the last medium and a negative medium must each give
    // null instead of indexing outside the table.
    EXPECT_EQ(GetStandardVideoRender(QuarnAnalogVideoStandardOutput(3), OutputMedia_VCD), nullptr);
    EXPECT_EQ(GetStandardVideoRender(AnalogVideoStandard_PAL, QuarnOutputMediaId(8)), nullptr);
    EXPECT_EQ(GetStandardVideoRender(AnalogVideoStandard_PAL, QuarnOutputMediaId(-1)), nullptr);

    // The comparisons below are exact. The frame rate is the literal 29.97, so a row holding
    // 30000/1001 (29.97003) would fail.
    const tagVideoRender* dvWide = GetStandardVideoRender(AnalogVideoStandard_NTSC, OutputMedia_DVWide);
    ASSERT_NE(dvWide, nullptr);
    EXPECT_EQ(dvWide->width, 720);
    EXPECT_EQ(dvWide->height, 480);
    EXPECT_EQ(dvWide->frameRate, 29.97);
    EXPECT_EQ(dvWide->pixelAspect, 40.0 / 33.0);
    // 480 columns must fill the same width as 720, so the wide pixel grows by half: 118/81 *
    // 720/480 = 59/27.
    const tagVideoRender* svcd = GetStandardVideoRender(AnalogVideoStandard_PAL, OutputMedia_SVCDWide);
    EXPECT_EQ(svcd->width, 480);
    EXPECT_EQ(svcd->height, 576);
    EXPECT_EQ(svcd->frameRate, 25.0);
    EXPECT_EQ(svcd->pixelAspect, 59.0 / 27.0);
}

// ---- format records ------------------------------------------------------------

std::vector<BYTE> RecordBytes(const DVINFO& record)
{
    // A function that returns a value can't use ASSERT_TRUE, so a refusal is recorded with
    // EXPECT_TRUE and the test goes on.
    std::vector<BYTE> bytes(FormatRecordBytes);
    EXPECT_TRUE(StoreFormatRecord(record, bytes.data(), bytes.size()));
    return bytes;
}

// The height follows the rate: exactly 25.0 gives 576 rows, and any other rate gives 480.
CVideoStreamInfo Video(double rate, double aspect)
{
    CVideoStreamInfo video;
    video.SetFrameRate(rate);
    video.GetDIBFormat().SetFrameSize(CSize(720, rate == 25.0 ? 576 : 480));
    video.GetDIBFormat().SetPixelAspectRatio(aspect);
    return video;
}

TEST(DVFormatRecord, BuildGivesThePackBytes)
{
    struct Case {
        const char* what;
        CPCMFormat audio;
        CVideoStreamInfo video;
        // Four bytes a pack: audio source and control for the first half, the same for the second
        // half, then video source and control, then eight reserved zero bytes.
        std::vector<BYTE> bytes;
    };
    // The low six bits of the first audio byte stay zero because the builder is given no sample
    // count. No audio puts mode 15 in the first half (0x1F) but keeps the sampling code, 0xC8 for
    // 44.1 kHz. Mono uses mode 2 with the pair bit (0x12). In both of those the second half is all
    // ones. The wide shapes show up as display mode 2, 0xCA in place of 0xC8.
    const Case cases[] = {
        { "25 fps, no audio", CPCMFormat(44100, 16, 0), Video(25.0, 59.0 / 54.0),
          { 0x40, 0x1F, 0xE0, 0xC8, 0x3F, 0xCF, 0xA0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
            0xFF, 0xFF, 0xE0, 0xFF, 0x3F, 0xC8, 0xFC, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "25 fps wide, 48 kHz stereo", CPCMFormat(48000, 16, 2), Video(25.0, 118.0 / 81.0),
          { 0x40, 0x00, 0xE0, 0xC0, 0x3F, 0xCF, 0xA0, 0xFF, 0x40, 0x01, 0xE0, 0xC0, 0x3F, 0xCF, 0xA0, 0xFF,
            0xFF, 0xFF, 0xE0, 0xFF, 0x3F, 0xCA, 0xFC, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "29.97 fps wide, 32 kHz mono", CPCMFormat(32000, 16, 1), Video(29.97, 40.0 / 33.0),
          { 0x40, 0x12, 0xC0, 0xD0, 0x3F, 0xCF, 0xA0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
            0xFF, 0xFF, 0xC0, 0xFF, 0x3F, 0xCA, 0xFC, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "22,050 Hz has no sampling code", CPCMFormat(22050, 16, 2), Video(29.97, 10.0 / 11.0),
          { 0x40, 0x00, 0xC0, 0xF8, 0x3F, 0xCF, 0xA0, 0xFF, 0x40, 0x01, 0xC0, 0xF8, 0x3F, 0xCF, 0xA0, 0xFF,
            0xFF, 0xFF, 0xC0, 0xFF, 0x3F, 0xC8, 0xFC, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        // Zero-filled, so that no compared byte depends on what was on the stack.
        DVINFO record {};
        BuildFormatRecord(record, c.audio, c.video);
        EXPECT_EQ(RecordBytes(record), c.bytes) << c.what;
    }
}

// Reads a record back through the Record functions, which must agree with what the builder was
// given.
TEST(DVFormatRecord, ReadersOfABuiltRecord)
{
    DVINFO record {};
    BuildFormatRecord(record, CPCMFormat(48000, 16, 2), Video(25.0, 118.0 / 81.0));
    EXPECT_EQ(RecordIs50Hz(record), 1);
    EXPECT_DOUBLE_EQ(RecordGetPixelAspect(record), 118.0 / 81.0);
    CPCMFormat format(0, 0, 0);
    EXPECT_TRUE(RecordGetAudioFormat(record, format));
    EXPECT_EQ(format, CPCMFormat(48000, 16, 2));
    EXPECT_DOUBLE_EQ(RecordGetSamplesPerFrame(record), 1920.0);

    // The same record is built again, so traces of the earlier stereo sound in the second half
    // would show up here. Without channels there is no audio format, yet the samples per frame
    // still follow from the sampling code: 44100 * 1001 / 30000 = 1471.47.
    BuildFormatRecord(record, CPCMFormat(44100, 16, 0), Video(29.97, 10.0 / 11.0));
    EXPECT_EQ(RecordIs50Hz(record), 0);
    EXPECT_DOUBLE_EQ(RecordGetPixelAspect(record), 10.0 / 11.0);
    EXPECT_FALSE(RecordGetAudioFormat(record, format));
    EXPECT_DOUBLE_EQ(RecordGetSamplesPerFrame(record), 1471.47);

    // Byte 3 is the fourth byte of the first audio source pack. With a code that names no rate,
    // the sample count is 0.
    SetRecordByte(record, 3, 0xD8); // sampling code 3
    EXPECT_EQ(RecordGetSamplesPerFrame(record), 0.0);
}

TEST(DVFormatRecord, ShortBlocksAreRefused)
{
    std::vector<BYTE> block(FormatRecordBytes);
    // The 32 bytes run from 1 to 218 without wrapping, so each differs from the rest and a swapped
    // or skipped byte is noticed. The first four are 0x01, 0x08, 0x0F and 0x16.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = BYTE(i * 7 + 1);
    DVINFO record {};
    EXPECT_FALSE(CopyFormatRecord(record, block.data(), block.size() - 1));
    EXPECT_FALSE(CopyFormatRecord(record, nullptr, block.size()));
    ASSERT_TRUE(CopyFormatRecord(record, block.data(), block.size()));
    EXPECT_EQ(record.dwDVAAuxSrc, 0x160F0801u); // PC1 in the low byte
    EXPECT_EQ(RecordBytes(record), block);
    // A refused store must leave the caller's buffer as it was, so it is filled with a known value
    // and compared afterwards.
    std::vector<BYTE> small(FormatRecordBytes - 1, 0xAB);
    EXPECT_FALSE(StoreFormatRecord(record, small.data(), small.size()));
    EXPECT_EQ(small, std::vector<BYTE>(FormatRecordBytes - 1, 0xAB));
}

// ---- frames ------------------------------------------------------------------

TEST(DVFrames, WriteAudioPacksPlacesEverySequence)
{
    std::vector<BYTE> frame(FrameBytes60Hz, 0);
    ASSERT_TRUE(WriteAudioPacks(frame.data(), frame.size(), false, CPCMFormat(48000, 16, 2), 1602));
    // A 60 Hz frame has ten sequences and a 50 Hz frame twelve. The packs sit at different offsets
    // in even and odd sequences, and each offset is a multiple of 80 plus 3, just past the
    // three-byte id of a DIF block: 0x1E3 = 483 = 6 * 80 + 3.
    for (int i = 0; i < 10; ++i) {
        const size_t s = size_t(i) * SequenceBytes;
        const size_t source = s + (i % 2 == 0 ? 0x10E3 : 0x1E3);
        const size_t control = s + (i % 2 == 0 ? 0x15E3 : 0x6E3);
        // Five bytes: the pack id, 0x50 for source or 0x51 for control, and then the four bytes
        // the pack readers take.
        const std::vector<BYTE> sourcePack(frame.begin() + source, frame.begin() + source + 5);
        const std::vector<BYTE> controlPack(frame.begin() + control, frame.begin() + control + 5);
        // The low six bits of the second byte hold the samples above the format's minimum: 1602 -
        // 1580 = 22. Sequences 0 to 4 carry mode 0 and 5 to 9 mode 1, which is how the reader
        // tells the two halves apart.
        EXPECT_EQ(sourcePack, (std::vector<BYTE> { 0x50, 0xC0 + 22, BYTE(i < 5 ? 0x00 : 0x01), 0xC0, 0xC0 })) << i;
        EXPECT_EQ(controlPack, (std::vector<BYTE> { 0x51, 0x3F, 0xCF, 0xA0, 0xFF })) << i;
    }
    // The reader accepts what the writer wrote.
    frame[451] = 0xC0;
    CPCMFormat format(0, 0, 0);
    double samples = 0;
    EXPECT_TRUE(FrameGetAudioFormat(frame.data(), frame.size(), format, samples));
    EXPECT_EQ(format, CPCMFormat(48000, 16, 2));
    // The reader reports the average for the rate, not the 1602 samples written for this one
    // frame.
    EXPECT_DOUBLE_EQ(samples, 1601.6);
}

TEST(DVFrames, OneChannelPacksAreWrittenButReadAsNoLayout)
{
    // The reader knows only two-channel layouts, so one channel gives no
    // answer rather than a wrong channel count.
    std::vector<BYTE> frame(FrameBytes50Hz, 0);
    // Byte 451 is the third byte of the video source pack. The frame starts as zeros and the audio
    // writer doesn't supply this byte, so the 50 Hz bit is set by hand for the reader.
    frame[451] = 0xE0;
    ASSERT_TRUE(WriteAudioPacks(frame.data(), frame.size(), true, CPCMFormat(32000, 16, 1), 1280));
    EXPECT_EQ(frame[0x10E3 + 2], 0x12);                      // first half: pair bit, mode 2
    EXPECT_EQ(frame[6 * SequenceBytes + 0x10E3 + 2], 0x1F); // second half: no audio
    // Sampling code 2 (32 kHz) with quantisation 0 (16-bit).
    EXPECT_EQ(frame[0x10E3 + 4], 0xD0);
    CPCMFormat format;
    double samples = 0;
    EXPECT_FALSE(FrameGetAudioFormat(frame.data(), frame.size(), format, samples));
}

TEST(DVFrames, WriteAudioPacksWithoutAudioOrRate)
{
    std::vector<BYTE> frame(FrameBytes50Hz, 0);
    // No channels is a valid request: the writer returns true and fills the source packs with ones
    // after the id, so that old sound is no longer announced.
    ASSERT_TRUE(WriteAudioPacks(frame.data(), frame.size(), true, CPCMFormat(44100, 16, 0), 0));
    for (int i = 0; i < 12; ++i) {
        const size_t source = size_t(i) * SequenceBytes + (i % 2 == 0 ? 0x10E3 : 0x1E3);
        EXPECT_EQ(std::vector<BYTE>(frame.begin() + source, frame.begin() + source + 5),
                  (std::vector<BYTE> { 0x50, 0xFF, 0xFF, 0xFF, 0xFF }))
            << i;
    }
    CPCMFormat format;
    double samples = 0;
    EXPECT_FALSE(FrameGetAudioFormat(frame.data(), frame.size(), format, samples));

    // 22,050 Hz has no sampling code. BuildFormatRecord stores all ones for it, but the frame
    // writer refuses, and must do so before it changes any byte.
    std::vector<BYTE> untouched(FrameBytes60Hz, 0x5A);
    EXPECT_FALSE(WriteAudioPacks(untouched.data(), untouched.size(), false, CPCMFormat(22050, 16, 2), 735));
    EXPECT_EQ(untouched, std::vector<BYTE>(FrameBytes60Hz, 0x5A));
}

TEST(DVFrames, ShortFramesGiveNoAnswer)
{
    // A 50 Hz frame cut anywhere before its end, and buffers too short for any frame.
    std::vector<BYTE> frame(FrameBytes50Hz, 0);
    frame[451] = 0xE0;
    // Byte 456 is the third byte of the video control pack, here with system 0.
    frame[456] = 0xFC;
    ASSERT_TRUE(WriteAudioPacks(frame.data(), frame.size(), true, CPCMFormat(48000, 16, 2), 1920));
    // The cuts fall at telling places. 452 keeps the 50 Hz byte at 451 but loses the control pack.
    // 4327 ends one byte short of the first audio source pack, which starts at 4323. 76327 does
    // the same in the second half, 6 * 12000 + 4327. FrameBytes60Hz is a full frame of the other
    // standard, but the data says 50 Hz.
    const size_t lengths[] = { 0, 452, 4327, FrameBytes60Hz - 1, FrameBytes60Hz, 76327, FrameBytes50Hz - 1 };
    for (size_t length : lengths) {
        std::vector<BYTE> cut(frame.begin(), frame.begin() + std::ptrdiff_t(length));
        // Asks for storage of just this length, so that memory checkers can notice a read beyond
        // the cut.
        cut.shrink_to_fit();
        CPCMFormat format;
        double samples = 0;
        EXPECT_EQ(FrameIs50Hz(cut.data(), cut.size()), NoAnswer) << length;
        EXPECT_EQ(FrameGetPixelAspect(cut.data(), cut.size()), 0.0) << length;
        EXPECT_EQ(FrameGetInterlaceCode(cut.data(), cut.size()), NoAnswer) << length;
        EXPECT_EQ(FrameGetPictureChange(cut.data(), cut.size()), NoAnswer) << length;
        EXPECT_FALSE(FrameGetAudioFormat(cut.data(), cut.size(), format, samples)) << length;
        EXPECT_FALSE(WriteAudioPacks(cut.data(), cut.size(), true, CPCMFormat(48000, 16, 2), 1920)) << length;
    }
    EXPECT_EQ(FrameIs50Hz(frame.data(), frame.size()), 1);
    EXPECT_EQ(FrameIs50Hz(nullptr, frame.size()), NoAnswer);
    // The memory is large enough here, but the length passed is one byte short of a 60 Hz frame,
    // and the length decides.
    EXPECT_FALSE(WriteAudioPacks(frame.data(), FrameBytes60Hz - 1, false, CPCMFormat(48000, 16, 2), 1602));
}

// ---- frames made by ffmpeg ----------------------------------------------------

struct MadeFile {
    std::string name;
    bool is50Hz;
    // Picks the 16:9 or 4:3 display aspect given to ffmpeg.
    bool wide;
    // The sound's sample rate in Hz.
    int rate;
};

// ffmpeg's DV writer takes 32 kHz sound only with 625/50 video.
const MadeFile MadeFiles[] = {
    { "625_4x3_48k.dv", true, false, 48000 },  { "625_16x9_48k.dv", true, true, 48000 },
    { "625_4x3_32k.dv", true, false, 32000 },  { "625_16x9_32k.dv", true, true, 32000 },
    { "525_4x3_48k.dv", false, false, 48000 }, { "525_16x9_48k.dv", false, true, 48000 },
};

// The files are made once for the suite and shared by its tests, which only read them. The
// relabelling test writes its results under new names.
class DVFilesByFFmpeg : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Returning early leaves s_folder null, which SetUp takes as the sign to skip each test.
        if (!TestSupport::HasProgram("ffmpeg") || !TestSupport::HasProgram("ffprobe"))
            return;
        s_folder = std::make_unique<TestSupport::TempFolder>();
        for (const MadeFile& f : MadeFiles) {
            const std::string size = f.is50Hz ? "720x576" : "720x480";
            // The 60 Hz rate is given as the exact fraction 30000/1001, not as 29.97.
            const std::string rate = f.is50Hz ? "25" : "30000/1001";
            // 0.2 seconds is 5 frames at 25 fps, enough for the test that reads the frame at index
            // 1. The chroma format follows the standard: 4:2:0 for 625 lines and 4:1:1 for 525.
            // The sine source is mono, so -ac 2 makes it stereo.
            const int status = TestSupport::RunProgram(
                { "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=" + size + ":rate=" + rate, "-f",
                  "lavfi", "-i", "sine=frequency=440:sample_rate=" + std::to_string(f.rate), "-t", "0.2",
                  "-c:v", "dvvideo", "-pix_fmt", f.is50Hz ? "yuv420p" : "yuv411p", "-aspect", f.wide ? "16:9" : "4:3",
                  "-c:a", "pcm_s16le", "-ac", "2", "-ar", std::to_string(f.rate), "-f", "dv", s_folder->Native(f.name) });
            ASSERT_EQ(status, 0) << f.name;
        }
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    void SetUp() override
    {
        if (!s_folder)
            GTEST_SKIP() << "ffmpeg and ffprobe are needed";
    }

    // Needs s_folder, so it may be called only after SetUp has let the test run.
    static std::string Path(const std::string& name) { return s_folder->Native(name); }

    // Takes frame number index, counted from 0, out of a raw DV file, which is frames of equal
    // size end to end. A file that is too short records a failure and gives an empty vector, so
    // callers assert that the result isn't empty before using it.
    static std::vector<BYTE> ReadFrame(const std::string& path, size_t index, size_t frameBytes)
    {
        const std::string bytes = TestSupport::ReadFileBytes(path);
        EXPECT_GE(bytes.size(), (index + 1) * frameBytes) << path;
        if (bytes.size() < (index + 1) * frameBytes)
            return {};
        return std::vector<BYTE>(bytes.begin() + std::ptrdiff_t(index * frameBytes),
                                 bytes.begin() + std::ptrdiff_t((index + 1) * frameBytes));
    }

    // ffprobe's key=value lines for one stream kind.
    static std::map<std::string, std::string> Probe(const std::string& path, const std::string& stream,
                                                    const std::string& entries)
    {
        std::string out;
        // The interval %+#1 stops ffprobe after one packet, so frame entries are printed once.
        // nw=1 drops the section headers and leaves bare key=value lines.
        TestSupport::RunProgram({ "ffprobe", "-v", "error", "-select_streams", stream, "-read_intervals", "%+#1",
                                  "-show_entries", entries, "-of", "default=nw=1", path },
                                &out);
        std::map<std::string, std::string> values;
        size_t start = 0;
        while (start < out.size()) {
            size_t end = out.find('\n', start);
            // The last line may lack a newline. Taking the end of the text instead sets start past
            // it, which ends the loop.
            if (end == std::string::npos)
                end = out.size();
            const std::string line = out.substr(start, end - start);
            const size_t eq = line.find('=');
            // Lines without '=' are dropped. emplace keeps the first value when a key is repeated.
            if (eq != std::string::npos)
                values.emplace(line.substr(0, eq), line.substr(eq + 1));
            start = end + 1;
        }
        return values;
    }

    // Turns "16:9", "30000/1001" or a plain "25" into a number. The text must start with a number,
    // or std::stod throws.
    static double Ratio(const std::string& text)
    {
        const size_t colon = text.find_first_of(":/");
        if (colon == std::string::npos)
            return std::stod(text);
        return std::stod(text.substr(0, colon)) / std::stod(text.substr(colon + 1));
    }

    static std::unique_ptr<TestSupport::TempFolder> s_folder;
};

std::unique_ptr<TestSupport::TempFolder> DVFilesByFFmpeg::s_folder;

TEST_F(DVFilesByFFmpeg, FrameFunctionsReportWhatFFprobeReports)
{
    for (const MadeFile& f : MadeFiles) {
        const std::vector<BYTE> frame = ReadFrame(Path(f.name), 1, f.is50Hz ? FrameBytes50Hz : FrameBytes60Hz);
        ASSERT_FALSE(frame.empty());
        auto video = Probe(Path(f.name), "v", "stream=r_frame_rate,display_aspect_ratio:frame=interlaced_frame,top_field_first");
        auto audio = Probe(Path(f.name), "a", "stream=sample_rate,channels");

        EXPECT_EQ(FrameIs50Hz(frame.data(), frame.size()), Ratio(video["r_frame_rate"]) == 25.0 ? 1 : 0) << f.name;
        // Our pixel shape over the frame's size gives the picture shape ffprobe reports.
        const double aspect = FrameGetPixelAspect(frame.data(), frame.size());
        // For 16:9 at 50 Hz this is 118/81 * 720/576 = 1.821 against 1.778, and for 4:3 it is
        // 1.366 against 1.333. The tolerance of 0.05 covers that difference, yet is far smaller
        // than the step between the two shapes.
        const double pictureShape = aspect * 720.0 / (f.is50Hz ? 576.0 : 480.0);
        const double reported = Ratio(video["display_aspect_ratio"]);
        EXPECT_NEAR(pictureShape, reported, 0.05) << f.name;
        EXPECT_EQ(aspect, f.wide ? (f.is50Hz ? 118.0 / 81.0 : 40.0 / 33.0) : (f.is50Hz ? 59.0 / 54.0 : 10.0 / 11.0))
            << f.name;
        // Interlaced, bottom field first: the engine's code 2.
        EXPECT_EQ(video["interlaced_frame"], "1") << f.name;
        EXPECT_EQ(video["top_field_first"], "0") << f.name;
        EXPECT_EQ(FrameGetInterlaceCode(frame.data(), frame.size()), 2) << f.name;

        CPCMFormat format(0, 0, 0);
        double samples = 0;
        ASSERT_TRUE(FrameGetAudioFormat(frame.data(), frame.size(), format, samples)) << f.name;
        EXPECT_EQ(format.GetSampleRate(), std::stol(audio["sample_rate"])) << f.name;
        EXPECT_EQ(format.GetChannelCount(), std::stol(audio["channels"])) << f.name;
        // Both 525-line files hold 48 kHz sound, so one constant serves for them.
        EXPECT_DOUBLE_EQ(samples, f.is50Hz ? f.rate / 25.0 : 1601.6)
            << f.name;
    }
}

// Only the audio packs change and the sound data isn't converted, so the rate ffprobe reports must
// come from the packs written here.
TEST_F(DVFilesByFFmpeg, WrittenPacksReadBackHereAndByFFprobe)
{
    // Each file's sound is relabelled at the other rate in every frame.
    struct Relabel {
        const char* from;
        const char* to;
        bool is50Hz;
        LONG rate;
        // Whole samples for a frame: 32000 / 25 = 1280, and 32000 * 1001 / 30000 = 1067.7, rounded
        // to 1068.
        int samples;
    };
    const Relabel cases[] = {
        { "625_4x3_48k.dv", "625_as_32k.dv", true, 32000, 1280 },
        { "625_16x9_32k.dv", "625_as_48k.dv", true, 48000, 1920 },
        { "525_4x3_48k.dv", "525_as_32k.dv", false, 32000, 1068 },
    };
    for (const Relabel& c : cases) {
        const size_t frameBytes = c.is50Hz ? FrameBytes50Hz : FrameBytes60Hz;
        std::string bytes = TestSupport::ReadFileBytes(Path(c.from));
        // The loop below steps by whole frames, so a partial frame at the end would send the
        // writer past the buffer.
        ASSERT_EQ(bytes.size() % frameBytes, 0u) << c.from;
        for (size_t at = 0; at < bytes.size(); at += frameBytes) {
            // The packs are written straight into the string's own storage, which is then saved
            // under the new name.
            BYTE* frame = reinterpret_cast<BYTE*>(bytes.data()) + at;
            ASSERT_TRUE(WriteAudioPacks(frame, frameBytes, c.is50Hz, CPCMFormat(c.rate, 16, 2), c.samples));
            CPCMFormat format(0, 0, 0);
            double samples = 0;
            ASSERT_TRUE(FrameGetAudioFormat(frame, frameBytes, format, samples)) << c.to;
            EXPECT_EQ(format, CPCMFormat(c.rate, 16, 2)) << c.to;
        }
        TestSupport::WriteFileBytes(Path(c.to), bytes);
        auto audio = Probe(Path(c.to), "a", "stream=sample_rate,channels");
        EXPECT_EQ(audio["sample_rate"], std::to_string(c.rate)) << c.to;
        EXPECT_EQ(audio["channels"], "2") << c.to;
    }
}

// Repeats the short-frame check on real frames of both standards, where all the packs are present
// and only the last byte is missing.
TEST_F(DVFilesByFFmpeg, TruncatedFramesGiveNoAnswer)
{
    for (const MadeFile& f : MadeFiles) {
        const size_t frameBytes = f.is50Hz ? FrameBytes50Hz : FrameBytes60Hz;
        std::vector<BYTE> frame = ReadFrame(Path(f.name), 0, frameBytes);
        ASSERT_FALSE(frame.empty());
        frame.resize(frameBytes - 1);
        frame.shrink_to_fit();
        CPCMFormat format;
        double samples = 0;
        EXPECT_EQ(FrameIs50Hz(frame.data(), frame.size()), NoAnswer) << f.name;
        EXPECT_FALSE(FrameGetAudioFormat(frame.data(), frame.size(), format, samples)) << f.name;
        EXPECT_EQ(FrameGetPixelAspect(frame.data(), frame.size()), 0.0) << f.name;
    }
}

} // namespace
