// The still-image reader against pictures made by ffmpeg and by our own imaging
// toolkit: descriptions, frames equal to ffmpeg's decoding, alpha and transparent
// colours, animation frames, and files it must refuse.
#include "ReaderMine.h"

#include "readers/Miner.h"
#include "readers/MinerTypes.h"
#include "readers/image/ImageMiner.h"

#include <Common/FileName.h>

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <vnimaging.h>
#include <vnpath.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace QuarnAV;
using namespace ReaderTest;

namespace {

// The tests put a picture file through two steps: CImageMiner::GetImageFileFormat turns it into a
// CVideoStreamInfo, and a ReaderMine answers a frame request made with that description. The
// pixels that come back are compared with ffmpeg's decoding of the same file, or with the bitmap
// it was saved from. Between the steps a test may change the description, to ask for another size
// or depth, or change the file, to provoke a refusal. The source files are made once for the suite
// in a shared folder, and tests that need ffmpeg's files skip without them.
constexpr LONG Width = 48;
constexpr LONG Height = 36;

// A two-page TIFF of 2 x 2 grey pixels, written out by hand.
std::vector<uint8_t> TwoPageTiff()
{
    // The eight-byte header: "II" for little-endian, 42, and the offset of the first directory.
    // That offset is 8, where the loop puts page 0.
    std::vector<uint8_t> out { 'I', 'I', 42, 0, 8, 0, 0, 0 };
    // Low byte first, as "II" promises; put32 relies on this and writes the low half first.
    auto put16 = [&](uint32_t v) { out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8)); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    for (int page = 0; page < 2; ++page) {
        const uint32_t ifd = uint32_t(out.size());
        // The pixels follow the directory: a count of 2 bytes, eight entries of 12 and a link of
        // 4, so 102 bytes. Page 0 has its directory at 8 and its pixels at 110; page 1 has them at
        // 114 and 216.
        const uint32_t pixels = ifd + 2 + 8 * 12 + 4;
        const struct { uint16_t tag, type; uint32_t value; } entries[] = {
            { 256, 3, 2 }, { 257, 3, 2 }, { 258, 3, 8 }, { 259, 3, 1 },
            { 262, 3, 1 }, { 273, 4, pixels }, { 278, 3, 2 }, { 279, 4, 4 },
        };
        // The entry count must agree with the 8 in the offset above and with the table, whose tags
        // stand in ascending order as TIFF requires.
        put16(8);
        for (const auto& e : entries) {
            put16(e.tag), put16(e.type), put32(1);
            // A 16-bit value sits in the first half of the four-byte value field and the rest is
            // filled with zeros; a 32-bit one takes the whole field.
            if (e.type == 3)
                put16(e.value), put16(0);
            else
                put32(e.value);
        }
        // The link to the next directory: 114 on page 0, just behind its four pixels, and 0 on
        // page 1, which ends the chain.
        put32(page == 0 ? pixels + 4 : 0);
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(page * 100 + i * 20));
    }
    return out;
}

// Mean squared error over the colour bytes, turned into decibels. Only the common length is
// compared, so a caller must check first that the sizes agree.
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    double sum = 0;
    size_t count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (i % 4 == 3)
            continue;
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
        ++count;
    }
    // Equal pictures would divide by zero and get 99 instead. A difference of one in each colour
    // byte gives 10 * log10(65025), about 48.1 dB.
    return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * double(count) / sum);
}

// The folder is static because googletest makes a new fixture object for each test, while the
// files are made once for them all.
class StillImageReader : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Made before ffmpeg is looked for: Path needs the folder even when nothing is generated,
        // and the test that writes its own PNG runs without ffmpeg.
        folder = new TestSupport::TempFolder;
        if (!TestSupport::HasProgram("ffmpeg"))
            return;
        const std::string size = "testsrc2=s=" + std::to_string(Width) + "x" + std::to_string(Height);
        // The first string of the tail becomes the argument of the closing "-i", so it must be the
        // lavfi source. The result of the run is not looked at here; HaveFfmpegFiles judges by
        // what was written.
        auto make = [](const std::vector<std::string>& tail) {
            std::vector<std::string> args { "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i" };
            args.insert(args.end(), tail.begin(), tail.end());
            RunTool(args);
        };
        // Alpha that varies over the picture; a left band cut out for the palettes.
        const std::string alpha = "format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='X*5'";
        // Columns 0 to 7 get alpha 0 and the others 255. The picture is then split: one copy
        // yields a palette with an entry kept for transparency, the other is mapped onto it.
        const std::string cut = "format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='if(lt(X,8),0,255)',split[a][b];"
                                "[a]palettegen=reserve_transparent=1[p];[b][p]paletteuse=alpha_threshold=128";
        make({ size, "-frames:v", "1", "-pix_fmt", "rgb24", Path("rgb.png") });
        // Alpha is five times the column, from 0 up to 235 in column 47, so it stays within a
        // byte.
        make({ size, "-frames:v", "1", "-vf", alpha, "-pix_fmt", "rgba", Path("rgba.png") });
        // The palette is made at the end of its input: a source of one frame.
        make({ size + ":d=0.04:r=25", "-filter_complex", cut, "-frames:v", "1", "-pix_fmt", "pal8", Path("palette.png") });
        make({ size + ":d=0.04:r=25", "-filter_complex", cut, "-frames:v", "1", Path("transparent.gif") });
        // Ten frames a second is a GIF delay of exactly ten hundredths, which is why the test can
        // expect a rate of 10.0.
        make({ size + ":r=10", "-frames:v", "4", "-loop", "0", Path("animated.gif") });
        make({ size, "-frames:v", "1", "-pix_fmt", "rgb24", Path("rgb.tiff") });
        // Full-resolution chroma: the two decoders' upsampling filters stay out of
        // the comparison.
        make({ size, "-frames:v", "1", "-q:v", "2", "-pix_fmt", "yuvj444p", Path("picture.jpg") });
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    // The JPEG is the last file made, so it exists only after the whole list of commands was gone
    // through.
    static bool HaveFfmpegFiles() { return std::filesystem::exists(Path("picture.jpg")); }

    static std::string Path(const std::string& name) { return folder->Native(name); }

    // Lets ffmpeg write one frame to its standard output as packed BGRA, top row first, which is
    // the layout FramePixels gives for a 32-bit frame. A picture of 48 x 36 makes 6912 bytes. The
    // comma in the select expression is escaped, or ffmpeg would take it for the start of another
    // filter.
    static std::vector<uint8_t> FfmpegBGRA(const std::string& path, int frame = 0)
    {
        std::string raw;
        // Chroma taken to full resolution as libjpeg does, for the JPEG.
        EXPECT_TRUE(RunTool({ "ffmpeg", "-v", "error", "-i", path, "-vf", "select=eq(n\\," + std::to_string(frame) + ")",
                              "-sws_flags", "bicubic+accurate_rnd+full_chroma_int", "-frames:v", "1", "-pix_fmt",
                              "bgra", "-f", "rawvideo", "-" },
                            &raw));
        return std::vector<uint8_t>(raw.begin(), raw.end());
    }

    // A failure is recorded but does not stop the test, which then goes on with whatever the
    // description holds.
    static CVideoStreamInfo Describe(const std::string& path)
    {
        CVideoStreamInfo info;
        EXPECT_TRUE(CImageMiner::GetImageFileFormat(CString(path.c_str()), info)) << path;
        return info;
    }

    static TestSupport::TempFolder* folder;
};

TestSupport::TempFolder* StillImageReader::folder = nullptr;

// The expected picture is ffmpeg's with its alpha rewritten by the rule of the case, so that one
// comparison of all bytes covers colours and alpha together.
TEST_F(StillImageReader, PicturesAreDescribedAndDecodedAsFfmpegDecodesThem)
{
    if (!HaveFfmpegFiles())
        GTEST_SKIP() << "ffmpeg is not installed";
    // alpha: 'f' the file's own, 'o' opaque, 'k' keyed on the transparent colour.
    const struct {
        const char* name;
        // In this table 4 goes with the opaque files and 3 with those that carry alpha or a
        // transparent colour.
        LONG pixelFormat;
        char alpha;
        double minimumPsnr;  // 0: exactly equal
    } cases[] = {
        { "rgb.png", 4, 'o', 0 },       { "rgba.png", 3, 'f', 0 },        { "palette.png", 3, 'k', 0 },
        { "transparent.gif", 3, 'k', 0 }, { "rgb.tiff", 4, 'o', 0 }, { "picture.jpg", 4, 'o', 35.0 },
    };
    ReaderMine mine;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CVideoStreamInfo info = Describe(Path(c.name));
        EXPECT_EQ(Miner_Image, info.GetMinerType());
        // A rate of zero with one sample marks a still; the animated GIF has both a rate and a
        // count.
        EXPECT_EQ(0.0, info.GetFrameRate());
        EXPECT_EQ(1, info.GetSampleCount());
        EXPECT_EQ(CSize(Width, Height), info.GetDIBFormat().GetFrameSize());
        EXPECT_EQ(Kernel::PixelFormat(c.pixelFormat), info.GetDIBFormat().GetPixelFormat());

        VideoAnswer answer = mine.Video(Path(c.name), info, 0);
        // Must stop here on failure, since the lines below dereference the frame.
        ASSERT_EQ(S_OK, answer.status);
        EXPECT_EQ(CRect(0, 0, Width, Height), answer.frame->GetValidRect());
        EXPECT_EQ(CFieldInfo(1, 2, 2, 0), answer.frame->GetFieldInfo());
        const auto ours = FramePixels(*answer.frame.Get());
        auto expected = FfmpegBGRA(Path(c.name));
        // The loops below and Psnr index both pictures alike, so their sizes have to agree first.
        ASSERT_EQ(expected.size(), ours.size());
        if (c.alpha == 'k') {
            // The cut-out band shows the palette's transparent colour; every pixel
            // of that colour, and only those, is transparent.
            ASSERT_EQ(0, expected[3]);
            // The top-left pixel lies in the cut-out band, so its blue, green and red are the
            // transparent colour.
            const std::vector<uint8_t> key(ours.begin(), ours.begin() + 3);
            for (size_t i = 0; i < expected.size(); i += 4) {
                // The colour is replaced before the alpha is worked out: what ffmpeg calls
                // transparent may have another colour there, and must match the key to get alpha 0
                // on the next line. An opaque pixel that happens to have the key's colour gets 0
                // as well.
                if (expected[i + 3] == 0)
                    std::copy(key.begin(), key.end(), expected.begin() + long(i));
                expected[i + 3] = std::equal(key.begin(), key.end(), &expected[i]) ? 0 : 255;
            }
        } else if (c.alpha == 'o') {
            for (size_t i = 3; i < expected.size(); i += 4)
                expected[i] = 255;
        }
        if (c.minimumPsnr == 0) {
            EXPECT_TRUE(ours == expected);
        } else {
            const double psnr = Psnr(ours, expected);
            EXPECT_GE(psnr, c.minimumPsnr);
            RecordProperty("jpeg_psnr", std::to_string(psnr));
            std::printf("JPEG still against ffmpeg: %.2f dB\n", psnr);
            // Psnr leaves alpha out, so it is checked on its own.
            for (size_t i = 3; i < ours.size(); i += 4)
                ASSERT_EQ(255, ours[i]);
        }
    }
    // The alpha compared is not all opaque.
    EXPECT_EQ(0, FfmpegBGRA(Path("rgba.png"))[3]);
}

TEST_F(StillImageReader, AnimatedGifIsASequenceAtItsDelay)
{
    if (!HaveFfmpegFiles())
        GTEST_SKIP() << "ffmpeg is not installed";
    const CVideoStreamInfo info = Describe(Path("animated.gif"));
    EXPECT_EQ(4, info.GetSampleCount());
    EXPECT_DOUBLE_EQ(10.0, info.GetFrameRate());
    ReaderMine mine;
    // Out of order on purpose: after frame 2 the same mine has to go back to frame 0 and then
    // ahead to the last one.
    for (int n : { 2, 0, 3 }) {
        SCOPED_TRACE(n);
        VideoAnswer answer = mine.Video(Path("animated.gif"), info, n);
        ASSERT_EQ(S_OK, answer.status);
        auto expected = FfmpegBGRA(Path("animated.gif"), n);
        for (size_t i = 3; i < expected.size(); i += 4)
            expected[i] = 255;
        EXPECT_TRUE(FramePixels(*answer.frame.Get()) == expected);
    }
    // Frames count from zero, so 4 is the first one past the end.
    EXPECT_EQ(LONG(E_FAIL), mine.Video(Path("animated.gif"), info, 4).status);
}

TEST_F(StillImageReader, StillAsTheExportWritesItKeepsItsAlphaAndItsPathsName)
{
    // A 32-bit PNG written by the toolkit, under a name outside any ANSI code page.
    IMGBITMAPHANDLE still;
    ASSERT_EQ(IMG_SUCCESS, ImgCreateBitmap(&still, 5, 3, 32));
    for (LONG y = 0; y < 3; ++y)
        for (LONG x = 0; x < 5; ++x) {
            // Rows are reached through ImgGetRow, so neither their order in memory nor their
            // padding matters here.
            BYTE* p = ImgGetRow(&still, y) + x * 4;
            // Values differ by column and row, so swapped channels or flipped rows would show. The
            // largest is the alpha of the last pixel, 4 * 60 + 2 = 242, so nothing wraps.
            p[0] = BYTE(x * 50), p[1] = BYTE(y * 100), p[2] = 200, p[3] = BYTE(x * 60 + y);
        }
    const std::string path = Path("still \xD0\x96\xE2\x82\xAC.png");
    const CString name = VnFromNativePath(path).c_str();
    ASSERT_EQ(IMG_SUCCESS, ImgSaveFile(name, &still, IMG_FILE_PNG, 32, 0));

    CVideoStreamInfo info;
    ASSERT_TRUE(CImageMiner::GetImageFileFormat(name, info));
    EXPECT_EQ(Kernel::PixelFormat(3), info.GetDIBFormat().GetPixelFormat());
    ReaderMine mine;
    VideoAnswer answer = mine.Video(name, info, 0);
    ASSERT_EQ(S_OK, answer.status);
    const auto ours = FramePixels(*answer.frame.Get());
    std::vector<uint8_t> expected;
    // Twenty bytes are the five pixels of a row without padding. They are copied out before the
    // bitmap is freed, because the 24-bit check below needs them again.
    for (LONG y = 0; y < 3; ++y)
        expected.insert(expected.end(), ImgGetRow(&still, y), ImgGetRow(&still, y) + 20);
    EXPECT_TRUE(ours == expected);
    ImgFreeBitmap(&still);

    // Asked for at 24 bits: the colours without the alpha byte.
    CVideoStreamInfo rgb = info;
    rgb.GetDIBFormat().SetPixelFormat(Kernel::PixelFormat(1));
    answer = mine.Video(name, rgb, 0);
    ASSERT_EQ(S_OK, answer.status);
    const auto ours24 = FramePixels(*answer.frame.Get());
    // Three rows of 15 bytes: FramePixels leaves out the padding that would bring a DIB row to 16.
    ASSERT_EQ(size_t(45), ours24.size());
    for (size_t i = 0, j = 0; i < expected.size(); i += 4, j += 3)
        EXPECT_TRUE(std::equal(&expected[i], &expected[i + 3], &ours24[j])) << i;
}

TEST_F(StillImageReader, RequestsOfAnotherSizeTakeWhatFits)
{
    if (!HaveFfmpegFiles())
        GTEST_SKIP() << "ffmpeg is not installed";
    const CVideoStreamInfo info = Describe(Path("rgb.png"));
    const auto full = FfmpegBGRA(Path("rgb.png"));
    ReaderMine mine;
    // Same depth as the file is decoded straight into the frame (24 bits), another
    // depth row by row (32 bits); both take the top-left part.
    for (LONG format : { 1, 4 }) {
        SCOPED_TRACE(format);
        CVideoStreamInfo small = info;
        small.GetDIBFormat().SetFrameSize(CSize(20, 10));
        small.GetDIBFormat().SetPixelFormat(Kernel::PixelFormat(format));
        VideoAnswer answer = mine.Video(Path("rgb.png"), small, 0);
        ASSERT_EQ(S_OK, answer.status);
        const auto ours = FramePixels(*answer.frame.Get());
        const size_t bytes = format == 1 ? 3 : 4;
        ASSERT_EQ(size_t(20 * 10) * bytes, ours.size());
        // The two pictures have different row lengths. Pixel (3, 2) is at byte (2 * 48 + 3) * 4 =
        // 396 of ffmpeg's picture and, at 24 bits, at (2 * 20 + 3) * 3 = 129 of ours.
        for (LONG y = 0; y < 10; ++y)
            for (LONG x = 0; x < 20; ++x)
                ASSERT_TRUE(std::equal(&full[size_t(y * Width + x) * 4], &full[size_t(y * Width + x) * 4 + 3],
                                       &ours[size_t(y * 20 + x) * bytes]));
    }
    // Larger at the file's depth: what is not in the picture is cleared.
    CVideoStreamInfo wide = info;
    wide.GetDIBFormat().SetFrameSize(CSize(Width + 4, Height));
    wide.GetDIBFormat().SetPixelFormat(Kernel::PixelFormat(1));
    VideoAnswer answer = mine.Video(Path("rgb.png"), wide, 0);
    ASSERT_EQ(S_OK, answer.status);
    const auto ours = FramePixels(*answer.frame.Get());
    // Byte 144 is the first one to the right of the picture in the top row.
    EXPECT_EQ(0, ours[size_t(Width) * 3]);
    // Taller at another depth: a row beyond the picture fails the request.
    CVideoStreamInfo tall = info;
    // The description keeps its 32-bit format, so the 24-bit file is converted row by row, and row
    // 36 does not exist.
    tall.GetDIBFormat().SetFrameSize(CSize(Width, Height + 1));
    EXPECT_EQ(LONG(E_FAIL), mine.Video(Path("rgb.png"), tall, 0).status);
}

TEST_F(StillImageReader, FilesThatCannotBeReadAreRefused)
{
    if (!HaveFfmpegFiles())
        GTEST_SKIP() << "ffmpeg is not installed";
    const auto png = ReadBytes(Path("rgba.png"));
    WriteBytes(Path("two pages.tiff"), TwoPageTiff());
    WriteBytes(Path("empty.png"), {});
    // The first half keeps the PNG header, so the file can still be described; decoding is what
    // runs out of data.
    WriteBytes(Path("cut.png"), std::vector<uint8_t>(png.begin(), png.begin() + long(png.size() / 2)));
    auto damaged = png;
    // Eight bytes of signature and eight of chunk length and type come before the width and
    // height, four bytes each.
    for (size_t i = 16; i < 24; ++i)
        damaged[i] = 0xFF;  // the header's width and height
    WriteBytes(Path("damaged.png"), damaged);
    WriteBytes(Path("text.png"), std::vector<uint8_t>(200, 'x'));

    const struct {
        const char* name;
        bool described;
    } cases[] = { { "two pages.tiff", false }, { "empty.png", false }, { "cut.png", true },
                  { "damaged.png", false },    { "text.png", false },  { "missing.png", false } };
    CVideoStreamInfo good = Describe(Path("rgba.png"));
    ReaderMine mine;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CVideoStreamInfo info;
        EXPECT_EQ(c.described, CImageMiner::GetImageFileFormat(CString(Path(c.name).c_str()), info));
        // Asked for with a description of a good picture: decoding fails.
        CVideoStreamInfo asked = good;
        FILETIME created {}, accessed {}, written {};
        // A description older than its file is refused with another status, as the last test
        // shows. Giving it the file's own time lets the request reach the decoder, so E_FAIL comes
        // from there. The missing file has no time to take.
        if (QCFileName::GetFileTime(CString(Path(c.name).c_str()), &created, &accessed, &written))
            asked.SetModifiedTime(written);
        EXPECT_EQ(LONG(E_FAIL), mine.Video(Path(c.name), asked, 0).status);
    }
    // One reader served them all and still serves the next picture.
    EXPECT_EQ(S_OK, mine.Video(Path("rgba.png"), good, 0).status);
    EXPECT_EQ(size_t(1), mine.GetReaderCount());
}

TEST_F(StillImageReader, PictureReplacedAfterItWasDescribedIsRefused)
{
    if (!HaveFfmpegFiles())
        GTEST_SKIP() << "ffmpeg is not installed";
    const std::string path = Path("changing.png");
    std::filesystem::copy_file(Path("rgb.png"), path, std::filesystem::copy_options::overwrite_existing);
    const CVideoStreamInfo info = Describe(path);
    ReaderMine mine;
    EXPECT_EQ(S_OK, mine.Video(path, info, 0).status);
    // Only the time moves, by five seconds; the content stays the same, so the refusal comes from
    // the time alone. The test works on a copy, which leaves rgb.png as the other tests expect it.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
    EXPECT_EQ(LONG(OLE_E_NOTRUNNING), mine.Video(path, info, 0).status);
}

} // namespace
