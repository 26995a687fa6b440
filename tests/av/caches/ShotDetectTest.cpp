// The scene-change core: differences of sampled colour and luma counts in
// every accepted pixel layout, the first picture of a run, media types taken
// and refused, short buffers, and DV frames by recording time and by picture.
#include "caches/shots/ShotDetect.h"

#include "engine/formats/DIBFormat.h"

#include <amvideo.h>
#include <dvcodec.h>
#include <dvdmedia.h>
#include <readingif.h>

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

using namespace QuarnAV;

namespace {

class CRecordingDetect : public CShotDetect
{
public:
    std::vector<std::pair<LONGLONG, double>> values;

protected:
    void OnFrameDifference(LONGLONG position, double value) override { values.emplace_back(position, value); }
};

// A video media type over a first video header.
struct CVideoType
{
    AM_MEDIA_TYPE type {};
    VIDEOINFOHEADER info {};

    CVideoType(const GUID& subtype, LONG width, LONG height, WORD bits)
    {
        type.majortype = MEDIATYPE_Video;
        type.subtype = subtype;
        type.formattype = FORMAT_VideoInfo;
        type.cbFormat = sizeof(info);
        type.pbFormat = reinterpret_cast<BYTE*>(&info);
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biBitCount = bits;
    }
};

std::vector<BYTE> Rgb24(LONG width, LONG height, BYTE r, BYTE g, BYTE b)
{
    const LONG stride = (width * 3 + 3) & ~3;
    std::vector<BYTE> picture(static_cast<size_t>(stride) * height);
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) {
            BYTE* p = &picture[static_cast<size_t>(y) * stride + x * 3];
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    return picture;
}

CDIBFormat Format24(LONG width, LONG height)
{
    CDIBFormat format(CSize(width, height));
    format.SetPixelFormat(PixelFormat_24);
    return format;
}

} // namespace

TEST(ShotDetect, SamePicturesGiveNothingAndBlackAfterWhiteGivesOne)
{
    CRecordingDetect detect;
    ASSERT_TRUE(detect.ConfigureFromDIBFormat(Format24(64, 48)));
    EXPECT_EQ(detect.GetStride(), 192);
    const auto white = Rgb24(64, 48, 255, 255, 255), black = Rgb24(64, 48, 0, 0, 0);
    const auto size = static_cast<LONG>(white.size());
    ASSERT_TRUE(detect.AnalyseFrame(0, white.data(), size));
    EXPECT_TRUE(detect.values.empty()) << "a first picture at position 0 reports nothing";
    ASSERT_TRUE(detect.AnalyseFrame(1, white.data(), size));
    ASSERT_TRUE(detect.AnalyseFrame(2, black.data(), size));
    ASSERT_EQ(detect.values.size(), 2u);
    EXPECT_EQ(detect.values[0], std::make_pair(1LL, 0.0));
    EXPECT_EQ(detect.values[1], std::make_pair(2LL, 1.0));
}

TEST(ShotDetect, AFirstPictureAfterTheStartCountsAsACut)
{
    CRecordingDetect detect;
    ASSERT_TRUE(detect.ConfigureFromDIBFormat(Format24(32, 32)));
    // Half the picture changes colour: half the samples move to another bin.
    auto red = Rgb24(32, 32, 255, 0, 0);
    auto half = red;
    std::fill(half.begin(), half.begin() + half.size() / 2, BYTE(0));
    detect.Reset();
    ASSERT_TRUE(detect.AnalyseFrame(5, red.data(), static_cast<LONG>(red.size())));
    ASSERT_TRUE(detect.AnalyseFrame(6, half.data(), static_cast<LONG>(half.size())));
    ASSERT_EQ(detect.values.size(), 2u);
    EXPECT_EQ(detect.values[0], std::make_pair(5LL, 1.0));
    EXPECT_EQ(detect.values[1], std::make_pair(6LL, 0.5));
}

TEST(ShotDetect, APictureShorterThanItsRowsIsRefused)
{
    CRecordingDetect detect;
    ASSERT_TRUE(detect.ConfigureFromDIBFormat(Format24(64, 48)));
    const auto white = Rgb24(64, 48, 255, 255, 255);
    EXPECT_FALSE(detect.AnalyseFrame(0, white.data(), 192 * 40));
    ASSERT_TRUE(detect.AnalyseFrame(0, white.data(), static_cast<LONG>(white.size())));
    EXPECT_FALSE(detect.AnalyseFrame(1, white.data(), 100));
    EXPECT_TRUE(detect.values.empty());
}

// Each layout with the left half of its sampled bytes at one value and the
// right half at another, against the whole picture at the first value: the
// samples must cover the whole row and every fourth row of the whole height.
TEST(ShotDetect, EveryLayoutSamplesTheWholePicture)
{
    // Each layout's row as groups of pixels: a group of groupPixels pixels
    // takes groupBytes bytes, all set to the value of its side of the row.
    struct Case
    {
        const char* name;
        const GUID* subtype;
        WORD bits;
        LONG stride;  // row bytes of a 64-pixel row
        int groupBytes, groupPixels;
    };
    const Case cases[] = {
        { "RGB32", &MEDIASUBTYPE_RGB32, 32, 256, 4, 1 },  { "RGB555", &MEDIASUBTYPE_RGB555, 16, 128, 2, 1 },
        { "RGB565", &MEDIASUBTYPE_RGB565, 16, 128, 2, 1 }, { "YUY2", &MEDIASUBTYPE_YUY2, 16, 128, 2, 1 },
        { "UYVY", &MEDIASUBTYPE_UYVY, 16, 128, 2, 1 },     { "AYUV", &MEDIASUBTYPE_AYUV, 32, 256, 4, 1 },
        { "Y411", &MEDIASUBTYPE_Y411, 12, 96, 12, 8 },     { "I420", &MEDIASUBTYPE_I420, 12, 64, 1, 1 },
    };
    // The row with its left half at a and its right half at b.
    const auto fill = [](const Case& c, BYTE* row, LONG width, BYTE a, BYTE b) {
        for (LONG g = 0; g < width / c.groupPixels; ++g)
            std::memset(row + g * c.groupBytes, g * c.groupPixels < width / 2 ? a : b, size_t(c.groupBytes));
    };
    constexpr LONG kWidth = 64, kHeight = 32;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVideoType type(*c.subtype, kWidth, kHeight, c.bits);
        CRecordingDetect detect;
        ASSERT_TRUE(detect.ConfigureFromMediaType(type.type));
        EXPECT_EQ(detect.GetStride(), c.stride);
        EXPECT_EQ(detect.GetWidth(), kWidth);
        std::vector<BYTE> plain(static_cast<size_t>(c.stride) * kHeight * 2), split = plain;
        // The lower half of the rows differs too, so sampling only the top
        // rows would see less change.
        for (LONG y = 0; y < kHeight; ++y) {
            fill(c, &plain[static_cast<size_t>(y) * c.stride], kWidth, 0x00, 0x00);
            fill(c, &split[static_cast<size_t>(y) * c.stride], kWidth, 0x00, y < kHeight / 2 ? 0x00 : 0xF0);
        }
        const auto size = static_cast<LONG>(plain.size());
        ASSERT_TRUE(detect.AnalyseFrame(0, plain.data(), size));
        ASSERT_TRUE(detect.AnalyseFrame(1, split.data(), size));
        ASSERT_EQ(detect.values.size(), 1u);
        EXPECT_DOUBLE_EQ(detect.values[0].second, 0.25);
    }
}

TEST(ShotDetect, MediaTypesTakenAndRefused)
{
    CRecordingDetect detect;
    CVideoType topDown(MEDIASUBTYPE_RGB24, 100, -60, 24);
    ASSERT_TRUE(detect.ConfigureFromMediaType(topDown.type));
    EXPECT_EQ(detect.GetHeight(), 60);
    EXPECT_EQ(detect.GetStride(), 300);

    CVideoType target(MEDIASUBTYPE_RGB32, 720, 480, 32);
    target.info.rcTarget = { 0, 0, 704, 480 };
    ASSERT_TRUE(detect.ConfigureFromMediaType(target.type));
    EXPECT_EQ(detect.GetWidth(), 704);
    EXPECT_EQ(detect.GetStride(), 2880) << "the stride stays the bytes of a row";

    VIDEOINFOHEADER2 second {};
    second.bmiHeader.biWidth = 32;
    second.bmiHeader.biHeight = 16;
    second.bmiHeader.biBitCount = 16;
    AM_MEDIA_TYPE type2 {};
    type2.majortype = MEDIATYPE_Video;
    type2.subtype = MEDIASUBTYPE_YUY2;
    type2.formattype = FORMAT_VideoInfo2;
    type2.cbFormat = sizeof(second);
    type2.pbFormat = reinterpret_cast<BYTE*>(&second);
    ASSERT_TRUE(detect.ConfigureFromMediaType(type2));
    EXPECT_EQ(detect.GetStride(), 64);

    AM_MEDIA_TYPE dv {};
    dv.majortype = MEDIATYPE_Interleaved;
    dv.subtype = MEDIASUBTYPE_dvsd;
    ASSERT_TRUE(detect.ConfigureFromMediaType(dv));
    EXPECT_TRUE(detect.IsDV());

    CVideoType mjpg(MEDIASUBTYPE_MJPG, 64, 64, 24);
    EXPECT_FALSE(detect.ConfigureFromMediaType(mjpg.type));
    EXPECT_FALSE(detect.IsDV());
    CVideoType audio(MEDIASUBTYPE_RGB24, 64, 64, 24);
    audio.type.majortype = MEDIATYPE_Audio;
    EXPECT_FALSE(detect.ConfigureFromMediaType(audio.type));
    CVideoType shortBlock(MEDIASUBTYPE_RGB24, 64, 64, 24);
    shortBlock.type.cbFormat = sizeof(VIDEOINFOHEADER) - 4;
    EXPECT_FALSE(detect.ConfigureFromMediaType(shortBlock.type));
    CVideoType wideTarget(MEDIASUBTYPE_RGB24, 64, 64, 24);
    wideTarget.info.rcTarget = { 0, 0, 640, 64 };
    EXPECT_FALSE(detect.ConfigureFromMediaType(wideTarget.type)) << "a width past the row is refused";
    CVideoType noWidth(MEDIASUBTYPE_RGB24, 0, 64, 24);
    EXPECT_FALSE(detect.ConfigureFromMediaType(noWidth.type));

    CDIBFormat eight(CSize(64, 64));
    eight.SetPixelFormat(PixelFormat_8);
    EXPECT_FALSE(detect.ConfigureFromDIBFormat(eight));
}

namespace {

// One DV frame of a picture whose top half is one grey and bottom half
// another, with or without a recording-time pack.
std::vector<BYTE> DVFrame(LONG height, BYTE top, BYTE bottom)
{
    std::vector<BYTE> picture(static_cast<size_t>(720) * 3 * height);
    for (LONG y = 0; y < height; ++y)
        std::memset(&picture[static_cast<size_t>(y) * 720 * 3], y < height / 2 ? top : bottom, 720 * 3);
    std::vector<BYTE> frame(height == 576 ? DVCODEC_FRAME_BYTES_625 : DVCODEC_FRAME_BYTES_525);
    const int bytes = DVCodecEncode(picture.data(), 720 * 3, 720, height, DVCODEC_FOURCC_BGR3, 0, frame.data(),
                                    static_cast<DWORD>(frame.size()));
    EXPECT_EQ(bytes, static_cast<int>(frame.size()));
    frame[463] = 0xFF;  // no recording-time pack
    return frame;
}

std::vector<BYTE> Timed(std::vector<BYTE> frame, BYTE hours, BYTE minutes, BYTE seconds)
{
    frame[463] = 0x63;
    frame[465] = seconds;  // binary-coded decimal
    frame[466] = minutes;
    frame[467] = hours;
    return frame;
}

} // namespace

TEST(ShotDetect, DVRecordingTimesReportJumps)
{
    const auto frame = DVFrame(576, 0x10, 0x10);
    const auto size = static_cast<LONG>(frame.size());
    CRecordingDetect detect;
    const std::vector<BYTE> timed[] = { Timed(frame, 0x10, 0x00, 0x05), Timed(frame, 0x10, 0x00, 0x05),
                                        Timed(frame, 0x10, 0x00, 0x06), Timed(frame, 0x10, 0x03, 0x00) };
    for (LONGLONG p = 0; p < 4; ++p)
        ASSERT_TRUE(detect.AnalyseDVFrame(p, timed[p].data(), size));
    const std::vector<std::pair<LONGLONG, double>> expected = { { 0, 0.0 }, { 1, 0.0 }, { 2, 0.0 }, { 3, 1.0 } };
    EXPECT_EQ(detect.values, expected);

    // Right after a reset, times 0 and 1 continue the run at any position.
    for (BYTE seconds : { BYTE(0x00), BYTE(0x01) }) {
        CRecordingDetect fresh;
        const auto first = Timed(frame, 0, 0, seconds);
        ASSERT_TRUE(fresh.AnalyseDVFrame(9, first.data(), size));
        EXPECT_EQ(fresh.values, (std::vector<std::pair<LONGLONG, double>> { { 9, 0.0 } }));
    }

    // Untimed after timed is a cut; the next untimed frame is measured.
    ASSERT_TRUE(detect.AnalyseDVFrame(4, frame.data(), size));
    ASSERT_TRUE(detect.AnalyseDVFrame(5, frame.data(), size));
    ASSERT_EQ(detect.values.size(), 6u);
    EXPECT_EQ(detect.values[4], std::make_pair(4LL, 1.0));
    EXPECT_EQ(detect.values[5], std::make_pair(5LL, 0.0));

    EXPECT_FALSE(detect.AnalyseDVFrame(6, frame.data(), 100000)) << "only whole frames of either system";
    EXPECT_FALSE(detect.AnalyseDVFrame(6, frame.data(), 400));
}

TEST(ShotDetect, DVPicturesAreSampledOverTheirFullHeight)
{
    for (LONG height : { 576, 480 }) {
        SCOPED_TRACE(height);
        // Greys in the middle of their bins, so the codec's rounding keeps them there.
        const auto dark = DVFrame(height, 0x18, 0x18), split = DVFrame(height, 0x18, 0xE8);
        const auto size = static_cast<LONG>(dark.size());
        CRecordingDetect detect;
        AM_MEDIA_TYPE dv {};
        dv.majortype = MEDIATYPE_Interleaved;
        dv.subtype = MEDIASUBTYPE_dvsd;
        ASSERT_TRUE(detect.ConfigureFromMediaType(dv));
        ASSERT_TRUE(detect.AnalyseFrame(0, dark.data(), size));
        ASSERT_TRUE(detect.AnalyseFrame(1, split.data(), size));
        EXPECT_EQ(detect.GetStride(), 2880);
        ASSERT_EQ(detect.values.size(), 1u);
        // The bottom half turned light: half the samples changed bins.
        EXPECT_NEAR(detect.values[0].second, 0.5, 0.01);
    }
}
