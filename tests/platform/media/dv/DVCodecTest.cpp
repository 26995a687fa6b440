// The DV codec library: our frames decoded by ffmpeg, ffmpeg's frames decoded
// by us, and what the entries refuse.
#include <dvcodec.h>

#include <TestSupport/Files.h>
#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Picture quality floors, in dB. The test picture's hard colour edges cost
// DV's subsampled colour a few dB (4:2:0 at 625/50 keeps about 35.6 dB, 4:1:1
// at 525/60 about 32.6); our frames must come within half a dB of what
// ffmpeg's own encoding of the same picture keeps. Two decoders of the same
// frame differ only in rounding.
constexpr double EncodeFloorDb = 30.0;
constexpr double EncodeMarginDb = 0.5;
constexpr double DecodeFloorDb = 45.0;

// Smooth ramps, a few hard edges and a ring: what a camera picture holds.
std::vector<BYTE> TestPicture(int width, int height)
{
    // The size_t cast makes the whole product run in size_t instead of int; 720 x 576 gives
    // 1,244,160 bytes.
    std::vector<BYTE> bgr(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            BYTE* p = &bgr[(size_t(y) * width + x) * 3];
            const double dx = x - width / 2.0, dy = y - height / 2.0;
            // The ring covers distances between 138 and 162 pixels from the centre, so it stays
            // whole at 480 lines too, where the nearest edge is 240 pixels away.
            const bool ring = std::fabs(std::sqrt(dx * dx + dy * dy) - 150.0) < 12.0;
            // Blocks of 90 x 96 pixels alternate like a chessboard: x = 100, y = 10 gives 1 + 0,
            // an odd sum, so that pixel takes the lower red value.
            const bool block = (x / 90 + y / 96) % 2 == 0;
            // Dividing by width - 1 brings the last column to exactly 255, so the width must be
            // above 1, and the height likewise for the next ramp. The bytes run blue, green, red,
            // the order Encode announces with BGR3.
            p[0] = BYTE(ring ? 30 : 255 * x / (width - 1));
            p[1] = BYTE(ring ? 220 : 255 * y / (height - 1));
            p[2] = BYTE(block ? 200 : 60);
        }
    return bgr;
}

// Over the colour samples of two pictures of equal size with `channels`
// bytes a pixel, the first three compared.
double Psnr(const BYTE* a, int aChannels, const BYTE* b, int bChannels, size_t pixels)
{
    double sum = 0;
    for (size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c) {
            // Both sides step by their own pixel size, so a 3-byte picture can be held against a
            // 4-byte one; a fourth byte is passed over and needs its own check.
            const double d = double(a[i * aChannels + c]) - double(b[i * bChannels + c]);
            sum += d * d;
        }
    const double mse = sum / double(pixels * 3);
    // Equal pictures would divide by zero here, so they score a fixed 99 dB. An error of 8 levels
    // in every sample gives a mean square of 64 and 10 * log10(65025 / 64), about 30.1 dB. The
    // pixel count must be above zero.
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Rows are taken as tightly packed, width * 3 bytes each. The buffer starts at the size of the
// larger 625/50 frame, which also has room for a 525/60 one, and is then cut to the byte count the
// encoder returns.
std::vector<BYTE> Encode(const std::vector<BYTE>& bgr, int width, int height, DWORD flags)
{
    std::vector<BYTE> frame(DVCODEC_FRAME_BYTES_625);
    const int bytes = DVCodecEncode(bgr.data(), width * 3, width, height, DVCODEC_FOURCC_BGR3, flags, frame.data(),
                                    DWORD(frame.size()));
    EXPECT_GT(bytes, 0);
    // A negative error code becomes an empty vector instead of a huge size. EXPECT above does not
    // stop the function, so callers that need a whole frame check the size themselves.
    frame.resize(size_t(std::max(bytes, 0)));
    return frame;
}

// ffmpeg's decoding of the first frame of a DV file against the picture.
double PsnrOfFFmpegDecoding(const std::string& dv, const std::string& raw, const std::vector<BYTE>& picture, int height)
{
    // Any failure here yields 0 dB, which is below the floor the caller sets for our frames. The
    // -y switch matters because the raw file is reused from one call to the next.
    if (TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-y", "-i", dv, "-frames:v", "1", "-f", "rawvideo",
                                  "-pix_fmt", "bgr24", raw })
        != 0)
        return 0.0;
    const std::string decoded = TestSupport::ReadFileBytes(raw);
    // Psnr has no bounds of its own and would read past a shorter decoding, so the sizes must
    // agree first. The picture has to be 720 pixels wide for the pixel count below to hold.
    if (decoded.size() != picture.size())
        return 0.0;
    return Psnr(picture.data(), 3, reinterpret_cast<const BYTE*>(decoded.data()), 3, size_t(720) * height);
}

class DVCodecWithFFmpeg : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, so a machine without the two
        // programs reports skipped tests, not failed ones.
        if (!TestSupport::HasProgram("ffmpeg") || !TestSupport::HasProgram("ffprobe"))
            GTEST_SKIP() << "ffmpeg and ffprobe are needed";
    }
    TestSupport::TempFolder m_folder;
};

// Each case goes through two round trips: our encoder then ffmpeg's decoder, and ffmpeg's encoder
// then the same decoder. With the decoder in common, the difference between the two scores comes
// from the encoders.
TEST_F(DVCodecWithFFmpeg, OurFramesDecodeWithFFmpegAboveTheFloor)
{
    struct Case {
        int height;
        DWORD flags;
        const char* shape;
    };
    const Case cases[] = {
        { 576, 0, "4:3" }, { 576, DVCODEC_FLAG_WIDE, "16:9" }, { 480, 0, "4:3" }, { 480, DVCODEC_FLAG_WIDE, "16:9" }
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.height) + " " + c.shape;
        const std::vector<BYTE> picture = TestPicture(720, c.height);
        const std::vector<BYTE> frame = Encode(picture, 720, c.height, c.flags);
        // This also stops the case when Encode failed and returned nothing, before an empty stream
        // is written out.
        ASSERT_EQ(frame.size(), c.height == 576 ? DVCODEC_FRAME_BYTES_625 : DVCODEC_FRAME_BYTES_525) << what;
        // Three frames make a stream ffmpeg's reader takes without doubt.
        std::string stream;
        for (int i = 0; i < 3; ++i)
            stream.append(reinterpret_cast<const char*>(frame.data()), frame.size());
        const std::string dv = m_folder.Native("ours.dv"), raw = m_folder.Native("ours.bgr");
        TestSupport::WriteFileBytes(dv, stream);

        std::string probe;
        // With nw=1 ffprobe leaves out the section headings and prints plain key=value lines,
        // which the searches below look for as text.
        ASSERT_EQ(TestSupport::RunProgram({ "ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                                            "stream=codec_name,width,height,display_aspect_ratio", "-of",
                                            "default=nw=1", dv },
                                          &probe),
                  0);
        EXPECT_NE(probe.find("codec_name=dvvideo"), std::string::npos) << what << probe;
        EXPECT_NE(probe.find("height=" + std::to_string(c.height)), std::string::npos) << what << probe;
        // Both shapes are stored as 720 pixels a line, so the picture size cannot tell them apart;
        // ffprobe has to find the shape in the data that the wide flag changed.
        EXPECT_NE(probe.find(std::string("display_aspect_ratio=") + c.shape), std::string::npos) << what << probe;

        const double psnr = PsnrOfFFmpegDecoding(dv, raw, picture, c.height);
        // The same picture through ffmpeg's own encoder.
        const std::string source = m_folder.Native("picture.bgr"), theirs = m_folder.Native("theirs.dv");
        // The string is built from iterators because the picture holds zero bytes, at which a
        // plain character pointer would end.
        TestSupport::WriteFileBytes(source, std::string(picture.begin(), picture.end()));
        // Raw video has no header, so its size, pixel format and rate must stand before -i. Lines,
        // rate and colour layout go together in DV: 576 lines with 25 and 4:2:0, 480 lines with
        // 30000/1001 and 4:1:1.
        ASSERT_EQ(TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgr24", "-s",
                                            "720x" + std::to_string(c.height), "-r",
                                            c.height == 576 ? "25" : "30000/1001", "-i", source, "-c:v", "dvvideo",
                                            "-pix_fmt", c.height == 576 ? "yuv420p" : "yuv411p", "-f", "dv", theirs }),
                  0);
        // This overwrites the raw file of the first decoding, whose score has been taken by now.
        const double reference = PsnrOfFFmpegDecoding(theirs, raw, picture, c.height);
        EXPECT_GT(psnr, EncodeFloorDb) << what;
        // If ffmpeg's own encoding keeps 35.6 dB, ours must keep more than 35.1 dB, a stricter
        // demand than the fixed floor.
        EXPECT_GT(psnr, reference - EncodeMarginDb) << what;
        std::printf("encode %s: %.2f dB (ffmpeg's own encoding %.2f dB)\n", what.c_str(), psnr, reference);
    }
}

// Both decoders get the same three frames of ffmpeg's moving test pattern, and their outputs are
// compared frame by frame, so encoding loss does not count here.
TEST_F(DVCodecWithFFmpeg, FFmpegFramesDecodeCloseToItsOwnDecoding)
{
    struct Case {
        const char* size;
        const char* rate;
        const char* pixelFormat;
        int height;
        size_t frameBytes;
    };
    const Case cases[] = {
        { "720x576", "25", "yuv420p", 576, DVCODEC_FRAME_BYTES_625 },
        { "720x480", "30000/1001", "yuv411p", 480, DVCODEC_FRAME_BYTES_525 },
    };
    for (const Case& c : cases) {
        const std::string dv = m_folder.Native("theirs.dv"), raw = m_folder.Native("theirs.bgra");
        ASSERT_EQ(TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                            std::string("testsrc2=size=") + c.size + ":rate=" + c.rate, "-frames:v", "3",
                                            "-c:v", "dvvideo", "-pix_fmt", c.pixelFormat, "-f", "dv", dv }),
                  0);
        ASSERT_EQ(TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-y", "-i", dv, "-f", "rawvideo", "-pix_fmt",
                                            "bgra", raw }),
                  0);
        const std::string stream = TestSupport::ReadFileBytes(dv);
        const std::string theirs = TestSupport::ReadFileBytes(raw);
        const size_t pixels = size_t(720) * c.height;
        // A DV file is bare frames back to back, so frame i starts at i * frameBytes. The exact
        // size proves that before the loop steps through the stream by that amount.
        ASSERT_EQ(stream.size(), 3 * c.frameBytes);
        ASSERT_EQ(theirs.size(), 3 * pixels * 4);
        for (int i = 0; i < 3; ++i) {
            // Starting from zero means an alpha byte the decoder leaves unwritten shows up in the
            // opacity check below.
            std::vector<BYTE> ours(pixels * 4, 0);
            ASSERT_EQ(DVCodecDecode(reinterpret_cast<const BYTE*>(stream.data()) + i * c.frameBytes,
                                    DWORD(c.frameBytes), ours.data(), 720 * 4, 720, c.height, 0, DVCODEC_FOURCC_BGRA,
                                    nullptr, 0),
                      0);
            const BYTE* their = reinterpret_cast<const BYTE*>(theirs.data()) + i * pixels * 4;
            const double psnr = Psnr(ours.data(), 4, their, 4, pixels);
            // 45 dB allows a mean square error of about 2, roughly one and a half levels a sample.
            EXPECT_GT(psnr, DecodeFloorDb) << c.size << " frame " << i;
            if (i == 0)
                std::printf("decode %s: %.2f dB against ffmpeg\n", c.size, psnr);
            bool opaque = true;
            // Psnr compares three bytes a pixel and ignores alpha, so alpha is tested here,
            // gathered into one result instead of one expectation for each of 414,720 pixels.
            for (size_t p = 0; p < pixels; ++p)
                opaque = opaque && ours[p * 4 + 3] == 255;
            EXPECT_TRUE(opaque);
        }
    }
}

TEST(DVCodec, DecodesIntoBottomUpAndSmallerPictures)
{
    const std::vector<BYTE> picture = TestPicture(720, 576);
    const std::vector<BYTE> frame = Encode(picture, 720, 576, 0);
    ASSERT_EQ(frame.size(), DVCODEC_FRAME_BYTES_625);

    std::vector<BYTE> topDown(size_t(720) * 576 * 4), bottomUp(topDown.size());
    ASSERT_EQ(DVCodecDecode(frame.data(), DWORD(frame.size()), topDown.data(), 720 * 4, 720, 576, 0,
                            DVCODEC_FOURCC_BGRA, nullptr, 0),
              0);
    // The first row's address is the last row of the buffer, stepping back.
    ASSERT_EQ(DVCodecDecode(frame.data(), DWORD(frame.size()), bottomUp.data() + size_t(575) * 720 * 4, -720 * 4, 720,
                            576, 0, DVCODEC_FOURCC_BGRA, nullptr, 0),
              0);
    // Row y of one buffer must equal row 575 - y of the other, byte for byte. The step of 97 is
    // one more than a multiple of 8, so the six rows tested fall on different lines of the 8-line
    // blocks.
    for (int y = 0; y < 576; y += 97)
        EXPECT_EQ(0, std::memcmp(&topDown[size_t(y) * 720 * 4], &bottomUp[size_t(575 - y) * 720 * 4], 720 * 4)) << y;

    // Half size: each pixel near the mean of the block it stands for.
    std::vector<BYTE> half(size_t(360) * 288 * 4);
    // The frame is unchanged; only the width, height and row length asked for are halved, and the
    // decoder has to do the scaling.
    ASSERT_EQ(DVCodecDecode(frame.data(), DWORD(frame.size()), half.data(), 360 * 4, 360, 288, 0, DVCODEC_FOURCC_BGRA,
                            nullptr, 0),
              0);
    std::vector<BYTE> reduced(size_t(360) * 288 * 3);
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 360; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int j = 0; j < 2; ++j)
                    for (int i = 0; i < 2; ++i)
                        sum += picture[(size_t(2 * y + j) * 720 + 2 * x + i) * 3 + c];
                // Adding 2 before dividing by 4 rounds to nearest: 10, 10, 11 and 11 sum to 42,
                // and 44 / 4 gives 11.
                reduced[(size_t(y) * 360 + x) * 3 + c] = BYTE((sum + 2) / 4);
            }
    // The reference is averaged from the source picture, not from a decoding, so encoding loss and
    // any difference in the scaling both count against this lower floor.
    EXPECT_GT(Psnr(reduced.data(), 3, half.data(), 4, size_t(360) * 288), 28.0);
}

TEST(DVCodec, RefusesWhatItCannotTake)
{
    const std::vector<BYTE> picture = TestPicture(720, 576);
    std::vector<BYTE> frame = Encode(picture, 720, 576, 0);
    std::vector<BYTE> pixels(size_t(720) * 576 * 4);
    // The target buffer, the flags and the last two arguments stay fixed, so a call differs from a
    // good one only in what it is meant to test.
    auto decode = [&](const BYTE* data, DWORD bytes, LONG row, LONG w, LONG h, DWORD fourcc) {
        return DVCodecDecode(data, bytes, pixels.data(), row, w, h, 0, fourcc, nullptr, 0);
    };
    // A 625/50 frame cut short, even one that would pass for a 525/60 frame.
    std::vector<BYTE> cut(frame.begin(), frame.begin() + DVCODEC_FRAME_BYTES_525);
    // Dropping spare capacity means a read past the cut frame leaves the allocation instead of
    // landing in unused room.
    cut.shrink_to_fit();
    // The byte count equals a whole 525/60 frame, so the count alone cannot settle which standard
    // the data follows.
    EXPECT_EQ(decode(cut.data(), DWORD(cut.size()), 720 * 4, 720, 576, DVCODEC_FOURCC_BGRA), DVCODEC_E_SHORTBUFFER);
    // The buffer holds the whole frame here; it is the stated count of 1000 that the decoder has
    // to respect.
    EXPECT_EQ(decode(frame.data(), 1000, 720 * 4, 720, 576, DVCODEC_FOURCC_BGRA), DVCODEC_E_SHORTBUFFER);
    std::vector<BYTE> noise(DVCODEC_FRAME_BYTES_625);
    // The cast keeps bits 24 to 31 of the product, so the noise is the same on every run: i = 1
    // gives 0x9E.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = BYTE(i * 2654435761u >> 24);
    noise[3] = 0x3F; // a 525/60 header bit, nothing else of a frame
    // Just the sign is checked, since which error the noise meets first is left open.
    EXPECT_LT(decode(noise.data(), DWORD(noise.size()), 720 * 4, 720, 576, DVCODEC_FOURCC_BGRA), 0);
    EXPECT_EQ(decode(frame.data(), DWORD(frame.size()), 720 * 4, 720, 576, DVCODEC_FOURCC_BGR3), DVCODEC_E_INVALIDARG);
    // A row of 100 bytes cannot hold 720 pixels of 4 bytes, which need 2880.
    EXPECT_EQ(decode(frame.data(), DWORD(frame.size()), 100, 720, 576, DVCODEC_FOURCC_BGRA), DVCODEC_E_INVALIDARG);
    EXPECT_EQ(decode(nullptr, DWORD(frame.size()), 720 * 4, 720, 576, DVCODEC_FOURCC_BGRA), DVCODEC_E_INVALIDARG);

    // The fill value is a marker: after all the refused calls the last line of the test compares
    // the whole buffer, so a single byte written before a refusal would show.
    std::vector<BYTE> out(DVCODEC_FRAME_BYTES_625, 0x77);
    // A row length of 2160 bytes is ample for 704 pixels, so the width itself is what gets
    // refused.
    EXPECT_EQ(DVCodecEncode(picture.data(), 720 * 3, 704, 576, DVCODEC_FOURCC_BGR3, 0, out.data(), DWORD(out.size())),
              DVCODEC_E_INVALIDARG);
    EXPECT_EQ(DVCodecEncode(picture.data(), 720 * 3, 720, 576, DVCODEC_FOURCC_BGRA, 0, out.data(), DWORD(out.size())),
              DVCODEC_E_INVALIDARG);
    EXPECT_EQ(DVCodecEncode(picture.data(), 720 * 3, 720, 576, DVCODEC_FOURCC_BGR3, 1, out.data(), DWORD(out.size())),
              DVCODEC_E_INVALIDARG);
    // One byte short is enough, and it has its own error code, distinct from that of a wrong
    // argument.
    EXPECT_EQ(DVCodecEncode(picture.data(), 720 * 3, 720, 576, DVCODEC_FOURCC_BGR3, 0, out.data(),
                            DVCODEC_FRAME_BYTES_625 - 1),
              DVCODEC_E_SHORTBUFFER);
    EXPECT_EQ(out, std::vector<BYTE>(DVCODEC_FRAME_BYTES_625, 0x77));
}

} // namespace
