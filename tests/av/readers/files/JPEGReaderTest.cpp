// The JPEG reader: the four sizes a file is offered in, decoding at each scale
// exactly as libjpeg's own djpeg does, against ffmpeg's decoding, and bad files.
#include "ReaderMine.h"

#include "readers/Miner.h"
#include "readers/MinerTypes.h"
#include "readers/jpeg/JPEGMiner.h"

#include "engine/formats/MediaFileStreamsInfo.h"
#include "engine/formats/VideoStreamInfoArray.h"

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <Common/FileName.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <thread>

using namespace QuarnAV;
using namespace ReaderTest;

namespace {

// Rows follow each other without padding, three bytes a pixel in the order R, G, B, so rgb holds
// width * height * 3 bytes once ParsePPM has returned true.
struct Decoded {
    LONG width { 0 };
    LONG height { 0 };
    std::vector<uint8_t> rgb;
};

// A binary PPM (P6, maxval 255) as djpeg writes it.
bool ParsePPM(const std::string& bytes, Decoded& out)
{
    size_t at = 0;
    // Skips white space, then takes everything up to the next white space and leaves the position
    // on it. At the end of the input it gives an empty string.
    auto token = [&]() {
        while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at])))
            ++at;
        size_t start = at;
        while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at])))
            ++at;
        return bytes.substr(start, at - start);
    };
    if (token() != "P6")
        return false;
    out.width = std::stol(token());
    out.height = std::stol(token());
    if (token() != "255")
        return false;
    // Exactly one white space byte parts the maxval from the pixels. Skipping more would eat
    // pixels whose values happen to be 10 or 32.
    ++at;
    out.rgb.assign(bytes.begin() + long(at), bytes.end());
    // Catches output that was cut short or has bytes left over: 125 x 94 must leave 35250 bytes.
    return out.rgb.size() == size_t(out.width) * out.height * 3;
}

// Puts djpeg's pixels in the byte order of the reader's 32-bit frames, so that the two can be
// compared byte for byte: R, G, B of 10, 20, 30 become 30, 20, 10, 255.
std::vector<uint8_t> AsBGRA(const std::vector<uint8_t>& rgb)
{
    std::vector<uint8_t> bgra;
    bgra.reserve(rgb.size() / 3 * 4);
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        bgra.insert(bgra.end(), { rgb[i + 2], rgb[i + 1], rgb[i], 255 });
    return bgra;
}

// The two source pictures are made once and shared by the tests. Tests that need a damaged or
// changed file write it under a name of its own, so that big and small stay as they were made.
class JPEGReader : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Leaves folder null, which SetUp takes as the sign to skip each test.
        if (!TestSupport::HasProgram("ffmpeg"))
            return;
        folder = new TestSupport::TempFolder;
        big = folder->Native("big.jpg");
        small = folder->Native("small.jpg");
        RunTool({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=1000x750", "-frames:v", "1", "-q:v", "2",
              big });
        // 4:4:4, so that the odd size stays.
        RunTool({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=64x48", "-frames:v", "1", "-vf", "scale=5:3",
                  "-pix_fmt", "yuvj444p", small });
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override
    {
        // The null check covers a machine without ffmpeg, the second one an ffmpeg run that left
        // no picture.
        if (!folder || !std::filesystem::exists(big))
            GTEST_SKIP() << "ffmpeg is not installed";
    }

    static std::vector<CVideoStreamInfo> Describe(const std::string& path) { return Describe(CString(path.c_str())); }
    // Asks the miner directly, without ReaderMine, and copies the formats out so that they outlive
    // the info object. The result of GetFileFormat is not looked at: a file that gives no info, or
    // a stream count other than one, comes back as an empty list.
    static std::vector<CVideoStreamInfo> Describe(const CString& path)
    {
        std::vector<CVideoStreamInfo> formats;
        CJPEGMiner prober;
        Kernel::CPtr<CMediaFileStreamsInfo> info;
        prober.GetFileFormat(path, info);
        if (!info.Get() || info->GetFileStreamCount() != 1)
            return formats;
        const CVideoStreamInfoArray* stream = info->GetVideoStream(0);
        for (int i = 0; stream && i < stream->GetFormatCount(); ++i)
            if (const CVideoStreamInfo* format = stream->GetVideoFormat(i))
                formats.push_back(*format);
        return formats;
    }

    static TestSupport::TempFolder* folder;
    static std::string big, small;
};

TestSupport::TempFolder* JPEGReader::folder = nullptr;
std::string JPEGReader::big, JPEGReader::small;

TEST_F(JPEGReader, FileIsOfferedInFourSizesAsAStill)
{
    const auto formats = Describe(big);
    ASSERT_EQ(4u, formats.size());
    // Sizes that do not divide evenly round up: 750 / 4 is 187.5 and gives 188, 750 / 8 is 93.75
    // and gives 94.
    const CSize sizes[] = { { 1000, 750 }, { 500, 375 }, { 250, 188 }, { 125, 94 } };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sizes[i], formats[i].GetDIBFormat().GetFrameSize());
        EXPECT_EQ(Kernel::PixelFormat(4), formats[i].GetDIBFormat().GetPixelFormat());
        EXPECT_EQ(1.0, formats[i].GetDIBFormat().GetPixelAspectRatio());
        EXPECT_EQ(Miner_Jpeg, formats[i].GetMinerType());
        // A still has no frame rate and a single sample.
        EXPECT_EQ(0.0, formats[i].GetFrameRate());
        EXPECT_EQ(1, formats[i].GetSampleCount());
    }
}

TEST_F(JPEGReader, EachSizeDecodesExactlyAsDjpegAtItsScale)
{
    if (!TestSupport::HasProgram("djpeg"))
        GTEST_SKIP() << "djpeg is not installed";
    const auto formats = Describe(big);
    ASSERT_EQ(4u, formats.size());
    ReaderMine mine;
    const char* scales[] = { "1/1", "1/2", "1/4", "1/8" };
    // Scales and formats are paired by index, so this relies on the order checked in the test
    // above: full size first, then a half, a quarter and an eighth.
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(scales[i]);
        std::string ppm;
        ASSERT_TRUE(RunTool({ "djpeg", "-scale", scales[i], "-ppm", big }, &ppm));
        Decoded expected;
        ASSERT_TRUE(ParsePPM(ppm, expected));
        VideoAnswer answer = mine.Video(big, formats[i], 0);
        ASSERT_EQ(S_OK, answer.status);
        const CVideoFrame& frame = *answer.frame.Get();
        // The expected size is read from djpeg's own header, so its rounding is compared too, not
        // just its pixels.
        EXPECT_EQ(CRect(0, 0, expected.width, expected.height), frame.GetValidRect());
        EXPECT_EQ(CRect(0, 0, expected.width, expected.height), frame.GetLogicalRect());
        EXPECT_EQ(Kernel::PixelFormat(4), frame.GetBitmap()->GetPixelFormat());
        EXPECT_TRUE(FramePixels(frame) == AsBGRA(expected.rgb));
    }
    // One reader served every size.
    EXPECT_EQ(1u, mine.GetReaderCount());
}

TEST_F(JPEGReader, FullSizeAgreesWithFfmpegsDecoding)
{
    const auto formats = Describe(big);
    ASSERT_EQ(4u, formats.size());
    std::string raw;
    // ffmpeg's conversion with full chroma interpolation, as libjpeg upsamples chroma.
    ASSERT_TRUE(RunTool({ "ffmpeg", "-v", "error", "-i", big, "-sws_flags", "bicubic+accurate_rnd+full_chroma_int",
                          "-pix_fmt", "bgra", "-f", "rawvideo", "-" },
                        &raw));
    ReaderMine mine;
    VideoAnswer answer = mine.Video(big, formats[0], 0);
    ASSERT_EQ(S_OK, answer.status);
    const auto ours = FramePixels(*answer.frame.Get());
    // Has to stop the test on a mismatch, since the loop below indexes raw by the length of ours.
    ASSERT_EQ(raw.size(), ours.size());
    // Over the colours; alpha is 255 on both sides.
    double squared = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        if (i % 4 == 3)
            continue;
        const double d = double(ours[i]) - double(static_cast<unsigned char>(raw[i]));
        squared += d * d;
    }
    // Three of every four bytes are colours: 1000 x 750 gives 3000000 bytes and 2250000 values to
    // average over.
    const double mse = squared / double(ours.size() / 4 * 3);
    // Equal pictures would divide by zero, so they count as 99 dB. A mean squared error of 4 gives
    // about 42.1 dB, and the limit of 35 dB lets through an error of about 20.6.
    const double psnr = mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
    RecordProperty("psnr", std::to_string(psnr));
    std::printf("PSNR against ffmpeg: %.2f dB\n", psnr);
    EXPECT_GE(psnr, 35.0);
}

TEST_F(JPEGReader, TinyPictureDecodedAtAnotherSizeClaimsOnlyItsPixels)
{
    // 5 x 3 asked for at 3 x 3 decodes at a half, 3 x 2: the valid part stays in the
    // bitmap; asked for at 2 x 1 it decodes at 3 x 2 and shows 2 x 1 of it.
    const auto formats = Describe(small);
    ASSERT_EQ(4u, formats.size());
    ReaderMine mine;
    const struct {
        CSize asked;
        CSize bitmap;
        CRect valid;
    } cases[] = {
        { { 3, 3 }, { 3, 2 }, { 0, 0, 3, 2 } },
        { { 2, 1 }, { 3, 2 }, { 0, 0, 2, 1 } },
        { { 5, 3 }, { 5, 3 }, { 0, 0, 5, 3 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked.cx);
        // Starts from the file's own description and changes only the size, so that the modified
        // time and the rest still match the file.
        CVideoStreamInfo info = formats[0];
        info.GetDIBFormat().SetFrameSize(c.asked);
        VideoAnswer answer = mine.Video(small, info, 0);
        ASSERT_EQ(S_OK, answer.status);
        const CVideoFrame& frame = *answer.frame.Get();
        EXPECT_EQ(c.bitmap, CSize(frame.GetBitmap()->Width(), frame.GetBitmap()->Height()));
        EXPECT_EQ(c.valid, frame.GetValidRect());
        // The logical rectangle keeps the size asked for even where the bitmap is smaller: asked
        // for 3 x 3, the bitmap and the valid part are 3 x 2 and the logical rectangle is 3 x 3.
        EXPECT_EQ(CRect(CPoint(0, 0), c.asked), frame.GetLogicalRect());
    }
}

TEST_F(JPEGReader, NameOutsideTheAnsiCodePageOpens)
{
    // The file is made by its UTF-8 name; the reader is given the wide one.
    std::filesystem::copy_file(big, folder->Root() / std::filesystem::path(u8"\u540d\u524d \u2603.jpg"),
                               std::filesystem::copy_options::overwrite_existing);
    const CString path = CString(folder->Root().c_str()) + L"/\u540d\u524d \u2603.jpg";
    const auto formats = Describe(path);
    ASSERT_EQ(4u, formats.size());
    ReaderMine mine;
    EXPECT_EQ(S_OK, mine.Video(path, formats[3], 0).status);
}

TEST_F(JPEGReader, BadRequestsAndFiles)
{
    const auto formats = Describe(big);
    ASSERT_EQ(4u, formats.size());
    ReaderMine mine;

    // One side of zero is enough to have the request refused, though the height is still the
    // file's own.
    CVideoStreamInfo zeroWide = formats[0];
    zeroWide.GetDIBFormat().SetFrameSize(CSize(0, 750));
    EXPECT_EQ(LONG(E_FAIL), mine.Video(big, zeroWide, 0).status);

    // Cut short: the decoder meets an end marker and finishes with what it has.
    const auto bytes = ReadBytes(big);
    const std::string cut = folder->Native("cut.jpg");
    // The first half keeps the headers, so the file is still described in all four sizes and only
    // picture data is lacking.
    WriteBytes(cut, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(bytes.size() / 2)));
    const auto cutFormats = Describe(cut);
    ASSERT_EQ(4u, cutFormats.size());
    VideoAnswer partial = mine.Video(cut, cutFormats[1], 0);
    ASSERT_EQ(S_OK, partial.status);
    // The valid rectangle covers the whole half-size picture, including the rows whose data was
    // cut away.
    EXPECT_EQ(CRect(0, 0, 500, 375), partial.frame->GetValidRect());

    // Empty, or no JPEG at all: not described, and not decoded.
    const std::string empty = folder->Native("empty.jpg");
    const std::string text = folder->Native("text.jpg");
    WriteBytes(empty, {});
    WriteBytes(text, std::vector<uint8_t>(2000, 'x'));
    for (const std::string& path : { empty, text }) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(Describe(path).empty());
        CVideoStreamInfo info = formats[0];
        // The description is borrowed from big.jpg, so it needs this file's own write time. With
        // the old one the request could be answered as a changed file, OLE_E_NOTRUNNING, as at the
        // end of this test, and would say nothing about decoding.
        FILETIME created {}, accessed {}, written {};
        ASSERT_TRUE(QCFileName::GetFileTime(CString(path.c_str()), &created, &accessed, &written));
        info.SetModifiedTime(written);
        EXPECT_EQ(LONG(E_FAIL), mine.Video(path, info, 0).status);
    }

    // Replaced after it was described.
    const std::string changing = folder->Native("changing.jpg");
    std::filesystem::copy_file(big, changing);
    const auto before = Describe(changing);
    ASSERT_EQ(4u, before.size());
    // Only the time moves and the content stays the same, so it is the modified time kept in the
    // description that gives the change away.
    std::filesystem::last_write_time(changing, std::filesystem::last_write_time(changing) + std::chrono::seconds(5));
    EXPECT_EQ(LONG(OLE_E_NOTRUNNING), mine.Video(changing, before[0], 0).status);
}

} // namespace
