// The engine's own DV decoder: its planes against ffmpeg's raw YUV of the same
// frames (PAL 4:2:0, NTSC 4:1:1 with interlaced DCT blocks), its BGR frames
// through the mine against ffmpeg's, the placement and table rules case by
// case, and frames whose size and 50/60 flag disagree refused.
#include "ReaderMine.h"
#include "RiffWriter.h"

#include "readers/MinerTypes.h"
#include "readers/dv/DVSoftwareDecoder.h"

#include "engine/bitmaps/Bitmap.h"
#include "engine/bitmaps/BitmapAllocator.h"
#include "engine/formats/VideoStreamInfoArray.h"

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace QuarnAV;
using namespace ReaderTest;

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int Frames = 3;

// The chroma size follows from the sampling. 4:2:0 halves both directions, 720x576 to 360x288,
// while 4:1:1 quarters the width only, 720x480 to 180x480.
struct System {
    const char* name;
    LONG height;
    size_t frameBytes;
    const char* pixelFormat;
    int chromaWidth, chromaHeight;
};
const System Systems[] = { { "pal", 576, 144000, "yuv420p", 360, 288 }, { "ntsc", 480, 120000, "yuv411p", 180, 480 } };

// Works on plain bytes, so it serves single planes as well as packed BGR. Identical buffers would
// divide by zero and give 1000 instead, far above the limits used here.
double Psnr(const BYTE* a, const BYTE* b, size_t n)
{
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    return sum == 0 ? 1000.0 : 10 * std::log10(255.0 * 255.0 * double(n) / sum);
}

// Only raw DV frames are written here, without sound. Tests that go through the mine wrap them in
// an AVI first.
class DVSoftwareDecoder : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new TestSupport::TempFolder;
        if (!TestSupport::HasProgram("ffmpeg"))
            return;
        for (const System& s : Systems) {
            const bool pal = std::string(s.name) == "pal";
            std::vector<std::string> args { "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                            std::string("testsrc2=s=") + (pal ? "720x576:r=25" : "720x480:r=30000/1001"),
                                            "-frames:v", std::to_string(Frames), "-c:v", "dvvideo", "-pix_fmt",
                                            s.pixelFormat };
            // Interlaced DCT, so that 2-4-8 blocks occur.
            if (!pal)
                args.insert(args.end(), { "-flags", "+ildct" });
            // The rawvideo format stores the encoded frames one after another with no container,
            // so DVFrames can cut the file at multiples of the frame size.
            args.insert(args.end(), { "-f", "rawvideo", Path(std::string(s.name) + ".dv") });
            RunTool(args);
        }
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override
    {
        // The NTSC file is written last, so it stands for the whole setup.
        if (!std::filesystem::exists(Path("ntsc.dv")))
            GTEST_SKIP() << "ffmpeg is not installed";
    }

    static std::string Path(const std::string& name) { return folder->Native(name); }
    static Bytes Ffmpeg(const std::string& name, const std::vector<std::string>& output)
    {
        // The input format is named outright, as the file is a bare run of DV frames.
        std::vector<std::string> args { "ffmpeg", "-v", "error", "-f", "dv", "-i", Path(name) };
        args.insert(args.end(), output.begin(), output.end());
        args.push_back("-");
        std::string raw;
        EXPECT_TRUE(RunTool(args, &raw));
        return Bytes(raw.begin(), raw.end());
    }
    static std::vector<Bytes> DVFrames(const System& s)
    {
        const Bytes all = ReadBytes(Path(std::string(s.name) + ".dv"));
        std::vector<Bytes> frames;
        // Stops when less than a whole frame is left.
        for (size_t at = 0; at + s.frameBytes <= all.size(); at += s.frameBytes)
            frames.emplace_back(all.begin() + long(at), all.begin() + long(at + s.frameBytes));
        return frames;
    }

    static TestSupport::TempFolder* folder;
};

TestSupport::TempFolder* DVSoftwareDecoder::folder = nullptr;

TEST_F(DVSoftwareDecoder, PlanesAreThoseFfmpegDecodes)
{
    for (const System& s : Systems) {
        SCOPED_TRACE(s.name);
        const std::vector<Bytes> frames = DVFrames(s);
        ASSERT_EQ(size_t(Frames), frames.size());
        const Bytes yuv = Ffmpeg(std::string(s.name) + ".dv", { "-f", "rawvideo", "-pix_fmt", s.pixelFormat });
        // A PAL frame is 414,720 luma bytes and two chroma planes of 103,680, together 622,080. An
        // NTSC frame is 345,600 and twice 86,400, together 518,400.
        const size_t lumaBytes = size_t(720) * s.height;
        const size_t chromaBytes = size_t(s.chromaWidth) * s.chromaHeight;
        ASSERT_EQ(Frames * (lumaBytes + 2 * chromaBytes), yuv.size());
        // One decoder serves all the frames, so its planes must be filled correctly again over the
        // previous picture.
        CDVSoftwareDecoder decoder;
        CBitmapPtr bitmap;
        // DecodeFrame needs a bitmap to draw into, although this test looks only at the planes.
        ASSERT_TRUE(CBitmapAllocator().CreateBitmap(bitmap, 720, s.height, Kernel::PixelFormat(1), false,
                                                    OriginType_TopDown));
        double worst = 1000;
        for (int n = 0; n < Frames; ++n) {
            ASSERT_TRUE(decoder.DecodeFrame(frames[size_t(n)].data(), s.frameBytes, *bitmap));
            // The stride must equal the width, because the planes are compared below as single
            // runs of bytes with no padding between rows.
            ASSERT_EQ(s.chromaWidth, decoder.GetChromaStride());
            ASSERT_EQ(s.chromaHeight, decoder.GetChromaHeight());
            // ffmpeg writes each frame as the whole Y plane, then Cb, then Cr.
            const BYTE* theirs = yuv.data() + n * (lumaBytes + 2 * chromaBytes);
            const double y = Psnr(decoder.GetY(), theirs, lumaBytes);
            const double cb = Psnr(decoder.GetCb(), theirs + lumaBytes, chromaBytes);
            const double cr = Psnr(decoder.GetCr(), theirs + lumaBytes + chromaBytes, chromaBytes);
            EXPECT_GE(y, 40.0) << n;
            EXPECT_GE(cb, 40.0) << n;
            EXPECT_GE(cr, 40.0) << n;
            worst = std::min({ worst, y, cb, cr });
        }
        RecordProperty(std::string(s.name) + "_plane_psnr", std::to_string(worst));
    }
}

TEST_F(DVSoftwareDecoder, FramesThroughTheMineAreThoseFfmpegDecodes)
{
    for (const System& s : Systems) {
        SCOPED_TRACE(s.name);
        const std::string file = std::string(s.name) + "_sw.avi";
        WriteBytes(Path(file), OneStreamAvi("vids", "dvsd", DVFrames(s)));
        ReaderMine mine;
        CMineOptions options;
        // With this mode the mine reports the engine's own decoder for DV, which the miner type
        // check below confirms. The options are set before the formats are asked for, since they
        // decide what is reported.
        options.aviProbeMode = 2;
        mine.SetOptions(options);
        Kernel::CPtr<CMediaFileStreamsInfo> info;
        ASSERT_EQ(S_OK, mine.Formats(CString(Path(file).c_str()), info));
        const CVideoStreamInfo& video = *info->GetVideoStream(0)->GetVideoFormat(0);
        ASSERT_EQ(Miner_IntelDV, video.GetMinerType());
        const Bytes bgr = Ffmpeg(std::string(s.name) + ".dv", { "-f", "rawvideo", "-pix_fmt", "bgr24" });
        const size_t frameBytes = size_t(720) * s.height * 3;
        double worst = 1000;
        // Out of order, so that a frame cannot depend on the one stored before it.
        for (int n : { 2, 0, 1 }) {
            VideoAnswer answer = mine.Video(Path(file), video, n);
            ASSERT_EQ(S_OK, answer.status);
            const Bytes ours = FramePixels(*answer.frame.Get());
            ASSERT_EQ(frameBytes, ours.size());
            const double psnr = Psnr(ours.data(), bgr.data() + n * frameBytes, frameBytes);
            // Lower than the 40 dB asked of the planes, because here chroma upsampling and the
            // conversion to BGR add differences of their own.
            EXPECT_GE(psnr, 35.0) << n;
            worst = std::min(worst, psnr);
        }
        RecordProperty(std::string(s.name) + "_bgr_psnr", std::to_string(worst));
    }
}

TEST_F(DVSoftwareDecoder, FramesWhoseSizeAndFlagDisagreeAreRefused)
{
    const std::vector<Bytes> pal = DVFrames(Systems[0]);
    const std::vector<Bytes> ntsc = DVFrames(Systems[1]);
    CDVSoftwareDecoder decoder;
    CBitmapPtr bitmap;
    // Large enough for a PAL picture, so the refusals below come from the data and not from the
    // bitmap.
    ASSERT_TRUE(CBitmapAllocator().CreateBitmap(bitmap, 720, 576, Kernel::PixelFormat(1), true, OriginType_TopDown));
    // 120,000 bytes flagged 625/50, and 144,000 flagged 525/60.
    Bytes shortPal(pal[0].begin(), pal[0].begin() + 120000);
    EXPECT_FALSE(decoder.DecodeFrame(shortPal.data(), shortPal.size(), *bitmap));
    Bytes longNtsc = ntsc[0];
    // The added 24,000 bytes are zeros, and the frame's header still carries the 60-field flag.
    longNtsc.resize(144000);
    EXPECT_FALSE(decoder.DecodeFrame(longNtsc.data(), longNtsc.size(), *bitmap));
    // Here only the stated size is wrong. The buffer really holds 144,000 bytes, so the call stays
    // inside it whatever the decoder reads.
    EXPECT_FALSE(decoder.DecodeFrame(pal[0].data(), 130000, *bitmap));
    // A picture decoded twice is the same picture; a smaller bitmap gets its corner.
    ASSERT_TRUE(decoder.DecodeFrame(pal[1].data(), pal[1].size(), *bitmap));
    // A row is 720 * 3 = 2,160 bytes with no padding, so the whole picture can be copied as one
    // run. The copy is needed because the next decode draws into the same bitmap.
    const Bytes first(bitmap->GetBits(), bitmap->GetBits() + 720 * 576 * 3);
    ASSERT_TRUE(decoder.DecodeFrame(pal[1].data(), pal[1].size(), *bitmap));
    EXPECT_TRUE(std::equal(first.begin(), first.end(), bitmap->GetBits()));
    CBitmapPtr small;
    ASSERT_TRUE(CBitmapAllocator().CreateBitmap(small, 100, 50, Kernel::PixelFormat(1), false, OriginType_TopDown));
    ASSERT_TRUE(decoder.DecodeFrame(pal[1].data(), pal[1].size(), *small));
    // Compared row by row, since the two bitmaps differ in row length: 300 bytes of the small one
    // against the first 300 of each 2,160-byte row.
    for (int row = 0; row < 50; ++row)
        EXPECT_TRUE(std::equal(small->GetBits(CPoint(0, row)), small->GetBits(CPoint(0, row)) + 300,
                               first.begin() + row * 720 * 3));
    // Through the reader: the refused frame fails its request, the others decode.
    std::vector<Bytes> frames = pal;
    // Only the middle frame is replaced, so that good requests surround the refused one.
    frames[1] = shortPal;
    WriteBytes(Path("mixed.avi"), OneStreamAvi("vids", "dvsd", frames));
    ReaderMine mine;
    CMineOptions options;
    options.aviProbeMode = 2;
    mine.SetOptions(options);
    Kernel::CPtr<CMediaFileStreamsInfo> info;
    ASSERT_EQ(S_OK, mine.Formats(CString(Path("mixed.avi").c_str()), info));
    const CVideoStreamInfo& video = *info->GetVideoStream(0)->GetVideoFormat(0);
    EXPECT_EQ(S_OK, mine.Video(Path("mixed.avi"), video, 0).status);
    EXPECT_EQ(LONG(E_FAIL), mine.Video(Path("mixed.avi"), video, 1).status);
    EXPECT_EQ(S_OK, mine.Video(Path("mixed.avi"), video, 2).status);
}

TEST(DVSoftwareDecoderRules, SegmentsMacroblocksAndTables)
{
    // Segments are five blocks long and step over the audio blocks. After 7, 12 and 17 the next
    // would begin at 22, which is an audio block, so it starts at 23; likewise 38 is passed over
    // for 39.
    const int starts[] = { 7, 12, 17, 23, 28, 33, 39 };
    for (int j = 0; j < 7; ++j)
        EXPECT_EQ(starts[j], CDVSoftwareDecoder::SegmentStart(j));
    // 27 segments, none on an audio block (6 + 16 m).
    for (int j = 0; j < 27; ++j)
        for (int b = 0; b < 5; ++b)
            EXPECT_NE(0, (CDVSoftwareDecoder::SegmentStart(j) + b - 6) % 16) << j;
    // The last segment ends on the last block of the sequence: 6 leading blocks, 9 for audio and
    // 27 * 5 for video make 150, numbered 0 to 149.
    EXPECT_EQ(149, CDVSoftwareDecoder::SegmentStart(26) + 4);

    // In 625-line pictures a superblock is 144 x 48 pixels, filled in columns of three
    // macroblocks. Segment 26 is column 8, third from the top, giving 128 across and 32 down;
    // segment 3 is the first of column 1, which runs upward and so starts at 32. In 525-line
    // pictures macroblocks are 32 x 8, and 22 of them reach 704, which leaves 16 pixels for the
    // squares.
    const struct {
        bool is625;
        int s, j, mb;
        int x, y;
        bool square;
    } places[] = {
        { true, 0, 0, 0, 288, 96, false },   // superblock row 2, column 2
        { true, 0, 3, 3, 16, 32, false },    // odd macroblock column runs upward
        { true, 11, 26, 4, 576 + 128, 48 * 3 + 32, false },
        { false, 0, 24, 4, 704, 48 * 4, true },  // a 16 x 16 square at the right edge
        { false, 0, 25, 4, 704, 48 * 4 + 16, true },
        { false, 0, 0, 1, 128, 48 * 6 + 8 * 3, false }, // column 1 fills column 0's last half
        { false, 0, 24, 3, 128, 0, false },
        { false, 0, 6, 0, 320, 136, false }, // second column upward
    };
    for (const auto& p : places) {
        int x = 0, y = 0;
        bool square = false;
        CDVSoftwareDecoder::PlaceMacroblock(p.is625, p.s, p.j, p.mb, x, y, square);
        EXPECT_EQ(p.x, x) << p.is625 << " " << p.j << " " << p.mb;
        EXPECT_EQ(p.y, y) << p.is625 << " " << p.j << " " << p.mb;
        EXPECT_EQ(p.square, square);
    }

    // The tables are read without decoding a frame first, so they must be ready by the time they
    // are asked for.
    CDVSoftwareDecoder decoder;
    EXPECT_EQ(0, decoder.GetTableIndex(2, 15));
    EXPECT_EQ(9, decoder.GetTableIndex(3, 15));
    EXPECT_EQ(13, decoder.GetTableIndex(3, 0));
    // Picks the arguments that were shown above to select tables 0 and 9.
    for (int t : { 0, 9 }) {
        const short* table = decoder.GetTable(t == 0 ? 2 : 3, 15, false);
        // The first entry is 512 in both tables; the larger steps of table 9 show only in the
        // entries after it.
        EXPECT_EQ(512, table[0]);
        // Raster (0, 1): 256 / (w(1) / 2), doubled by table 9's steps.
        EXPECT_EQ((t == 0 ? 1 : 2) * int(256.0 / 0.490393), table[1]);
    }
    // With the last argument true the table has another layout. Exact integers are compared, so a
    // change in how entries are rounded would show.
    EXPECT_EQ(511, decoder.GetTable(2, 15, true)[32]);
    EXPECT_EQ(512, decoder.GetTable(2, 15, true)[0]);
}

} // namespace
