// The image-list reader against lists our writer makes of ffmpeg's PNG frames:
// frames equal ffmpeg's own decoding, and requests that do not match the list.
#include "ReaderMine.h"

#include "readers/Miner.h"
#include "readers/MinerTypes.h"
#include "readers/pnglist/PngListMiner.h"

#include <Common/PNGListFile.h>

#include <Common/FileName.h>

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace QuarnAV;
using namespace ReaderTest;

namespace {

// Our PNG coding, for reading ffmpeg's PNG files into bitmaps.
struct PNGCodec : QCPNGListFile {
    using QCPNGListFile::DecodeImage;
};

// The images in each list; valid requests run from 0 to 4.
constexpr int FrameCount = 5;

class PngListReader : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Returns before the folder is made, so a null folder tells SetUp that ffmpeg is missing.
        if (!TestSupport::HasProgram("ffmpeg"))
            return;
        folder = new TestSupport::TempFolder;
        for (const char* format : { "rgb24", "rgba", "gray" }) {
            // ffmpeg fills in the number itself, beginning with 01.
            const std::string pattern = folder->Native(std::string(format) + "_%02d.png");
            // Alpha that varies over the picture, so that it is compared too.
            const std::string filter = std::string(format) == "rgba"
                ? "format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='X*4'"
                : "format=" + std::string(format);
            RunTool({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=64x48:r=10", "-frames:v",
                  std::to_string(FrameCount), "-vf", filter, pattern });
            // Runs for grey images too: such a list can be written, and later tests need it to
            // show that reading it is refused.
            MakeList(format);
        }
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override
    {
        // The null test must come first, because List dereferences the folder.
        if (!folder || !std::filesystem::exists(List("rgb24")))
            GTEST_SKIP() << "ffmpeg is not installed";
    }

    static std::string Frame(const std::string& format, int n)
    {
        char name[32];
        // Frames count from 0 but ffmpeg's files from 1, so frame 0 is _01.png.
        std::snprintf(name, sizeof name, "_%02d.png", n + 1);
        return folder->Native(format + name);
    }
    static std::string List(const std::string& format) { return folder->Native(format + ".stv"); }

    // Decodes each PNG into a bitmap and lets the list writer code it again, so the reader is
    // tested on our own coding while the expected pixels still come from ffmpeg.
    static void MakeList(const std::string& format)
    {
        QCPNGListFile list;
        ASSERT_TRUE(list.WriteOpen(CString(List(format).c_str()), 10));
        for (int n = 0; n < FrameCount; ++n) {
            PNGCodec codec;
            IMGBITMAPHANDLE image;
            // The handle is put into a defined empty state before DecodeImage fills it; the
            // matching ImgFreeBitmap at the end of each round releases the pixels.
            ImgInitBitmapHandle(&image);
            auto bytes = ReadBytes(Frame(format, n));
            ASSERT_TRUE(codec.DecodeImage(std::vector<BYTE>(bytes.begin(), bytes.end()), &image));
            ASSERT_TRUE(list.ImageWrite(&image));
            ImgFreeBitmap(&image);
        }
        ASSERT_TRUE(list.Close());
    }

    // The output name - sends the raw pixels to standard output, which RunTool collects. A path
    // with a number pattern gives all the images joined, a plain path just one.
    static std::vector<uint8_t> FfmpegBGRA(const std::string& path)
    {
        std::string raw;
        EXPECT_TRUE(RunTool({ "ffmpeg", "-v", "error", "-i", path, "-pix_fmt", "bgra", "-f", "rawvideo", "-" }, &raw));
        return std::vector<uint8_t>(raw.begin(), raw.end());
    }

    static CVideoStreamInfo Describe(const std::string& format)
    {
        CVideoStreamInfo info;
        EXPECT_TRUE(CPngListMiner::GetListFileFormat(CString(List(format).c_str()), info));
        return info;
    }

    static TestSupport::TempFolder* folder;
};

TestSupport::TempFolder* PngListReader::folder = nullptr;

TEST_F(PngListReader, ListIsDescribedByItsRateCountAndFirstImage)
{
    const CVideoStreamInfo info = Describe("rgba");
    EXPECT_EQ(Miner_PngList, info.GetMinerType());
    EXPECT_EQ(10.0, info.GetFrameRate());
    // The count is that of the images written by MakeList, and the rate above is the 10 given to
    // WriteOpen.
    EXPECT_EQ(FrameCount, info.GetSampleCount());
    EXPECT_EQ(CSize(64, 48), info.GetDIBFormat().GetFrameSize());
    EXPECT_EQ(Kernel::PixelFormat(3), info.GetDIBFormat().GetPixelFormat());
    // Grey images have 8 bits a pixel: no description.
    CVideoStreamInfo grey;
    EXPECT_FALSE(CPngListMiner::GetListFileFormat(CString(List("gray").c_str()), grey));
    // A single PNG, although a valid image, is not a list and gets no description.
    EXPECT_FALSE(CPngListMiner::GetListFileFormat(CString(Frame("rgb24", 0).c_str()), grey));
}

TEST_F(PngListReader, FramesEqualFfmpegsDecodingOfTheImages)
{
    ReaderMine mine;
    for (const char* format : { "rgb24", "rgba" }) {
        SCOPED_TRACE(format);
        const CVideoStreamInfo info = Describe(format);
        // All the images in one run of ffmpeg, one after another.
        const auto all = FfmpegBGRA(folder->Native(std::string(format) + "_%02d.png"));
        const size_t frameBytes = 64 * 48 * 4;
        // 5 images of 12288 bytes, 61440 in all; a missing image would otherwise shift the slices
        // taken below or run past the end.
        ASSERT_EQ(FrameCount * frameBytes, all.size());
        // Out of order: each request reads only its own image.
        for (int n : { 3, 0, 4, 1, 2 }) {
            SCOPED_TRACE(n);
            VideoAnswer answer = mine.Video(List(format), info, n);
            ASSERT_EQ(S_OK, answer.status);
            EXPECT_EQ(CRect(0, 0, 64, 48), answer.frame->GetValidRect());
            // The slice of image n: for n = 3 the bytes from 36864 up to 49152.
            const auto expected = std::vector<uint8_t>(all.begin() + long(n * frameBytes),
                                                       all.begin() + long((n + 1) * frameBytes));
            EXPECT_TRUE(FramePixels(*answer.frame.Get()) == expected);
        }
    }
    // The alpha compared is not all opaque.
    const auto rgba = FfmpegBGRA(Frame("rgba", 0));
    // The filter sets alpha to X * 4, from 0 in column 0 to 252 in column 63. Byte 3 is the alpha
    // of the first pixel, so 0 shows that the comparison above covered real transparency.
    EXPECT_EQ(0, rgba[3]);
}

TEST_F(PngListReader, RequestedAt24BitsTheAlphaIsDropped)
{
    ReaderMine mine;
    CVideoStreamInfo info = Describe("rgba");
    // The requested format alone is changed; the images in the list still carry alpha, which the
    // reader has to leave out.
    info.GetDIBFormat().SetPixelFormat(Kernel::PixelFormat(1));
    VideoAnswer answer = mine.Video(List("rgba"), info, 2);
    ASSERT_EQ(S_OK, answer.status);
    const auto expected = FfmpegBGRA(Frame("rgba", 2));
    const auto ours = FramePixels(*answer.frame.Get());
    // Three bytes remain of every four: 12288 / 4 * 3 = 9216. This also keeps the loop below
    // inside both buffers.
    ASSERT_EQ(expected.size() / 4 * 3, ours.size());
    // i steps over BGRA pixels and j over BGR ones. The range ends before expected[i + 3], the
    // alpha byte, so blue, green and red are compared.
    for (size_t i = 0, j = 0; i < expected.size(); i += 4, j += 3)
        ASSERT_TRUE(std::equal(&expected[i], &expected[i + 3], &ours[j])) << i;
}

TEST_F(PngListReader, RequestsTheListDoesNotMatchAreRefused)
{
    ReaderMine mine;
    const CVideoStreamInfo info = Describe("rgb24");
    // Beyond the last image, and by time: refused, and the list stays open.
    EXPECT_EQ(LONG(OLE_E_ADVISENOTSUPPORTED), mine.Video(List("rgb24"), info, FrameCount).status);
    EXPECT_EQ(LONG(OLE_E_ADVISENOTSUPPORTED), mine.Video(List("rgb24"), info, -1).status);
    // The same mine answers a valid request after two refusals, so a bad frame number does not
    // spoil the reader.
    EXPECT_EQ(S_OK, mine.Video(List("rgb24"), info, 1).status);

    // Each case departs from the true description in one point, so the refusal can be traced to
    // it. The rate of 10.0001 shows that a nearly equal rate is not enough.
    const struct {
        const char* what;
        double rate;
        CSize size;
        LONG stream;
    } cases[] = {
        { "another rate", 10.0001, { 64, 48 }, 0 },
        { "another size", 10.0, { 64, 47 }, 0 },
        { "another stream", 10.0, { 64, 48 }, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy each time keeps one case's change out of the next.
        CVideoStreamInfo other = info;
        other.SetFrameRate(c.rate);
        other.GetDIBFormat().SetFrameSize(c.size);
        EXPECT_EQ(LONG(OLE_E_ADVISENOTSUPPORTED), mine.Video(List("rgb24"), other, 0, c.stream).status);
    }

    // A grey list described by hand is still refused by the reader.
    CVideoStreamInfo grey = info;
    FILETIME created {}, accessed {}, written {};
    ASSERT_TRUE(QCFileName::GetFileTime(CString(List("gray").c_str()), &created, &accessed, &written));
    // The description was made from another file, so it gets the grey list's own time. Otherwise
    // the reader could fail on the time, as in the last test, before looking at the images.
    grey.SetModifiedTime(written);
    EXPECT_EQ(LONG(OLE_E_ADVISENOTSUPPORTED), mine.Video(List("gray"), grey, 0).status);

    // Not a list at all.
    const std::string text = folder->Native("text.stv");
    WriteBytes(text, std::vector<uint8_t>(100, 'x'));
    // An unreadable file gives E_FAIL, distinct from the code for a request that does not match a
    // good list.
    EXPECT_EQ(LONG(E_FAIL), mine.Video(text, info, 0).status);
}

TEST_F(PngListReader, ListReplacedAfterItWasDescribedFailsTheReaderForGood)
{
    const std::string path = folder->Native("changing.stv");
    // Works on a copy, because the shared list must keep its time for the other tests.
    std::filesystem::copy_file(List("rgb24"), path, std::filesystem::copy_options::overwrite_existing);
    CVideoStreamInfo info;
    ASSERT_TRUE(CPngListMiner::GetListFileFormat(CString(path.c_str()), info));
    // The contents stay the same and only the time moves, after the description was taken. Five
    // seconds is well above the resolution of file times.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
    ReaderMine mine;
    EXPECT_EQ(LONG(OLE_E_NOTRUNNING), mine.Video(path, info, 0).status);
    // Another frame asked of the same mine fails in the same way: the reader does not recover by
    // being asked again.
    EXPECT_EQ(LONG(OLE_E_NOTRUNNING), mine.Video(path, info, 1).status);
}

} // namespace
