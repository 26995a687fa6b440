// Raster pictures through the imaging filters, checked with ImageMagick:
// files it writes import with its own pixels, bitmaps we write are read by
// identify as asked, animated GIFs keep frames, delays and repeats, and
// Photo CD packs it writes import at each base resolution.
#include "../../model/CoreTestSupport.h"

#include "dialogs/PcdOptionsDlg.h"
#include "Vectrine/PictureFiltersRes.h"
#include "importexport/ExportOptions.h"
#include "importexport/filters/ExportBitmap.h"
#include "importexport/filters/FilterLeadTools.h"
#include "importexport/filters/PhotoCDFilter.h"
#include "model/pictures/DIBitmap.h"
#include "model/pictures/EnhMetafile.h"

#include <TestSupport/Programs.h>

#include <afxwin.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

namespace {

using TestSupport::RunProgram;

class RasterFiltersTest : public CoreTest
{
protected:
    // The path as ImageMagick and the standard streams take it; Path gives the same sandbox file
    // in the form the filters take.
    std::string Native(const char* name) const { return (GetSandbox().Root() / name).string(); }
    CString Path(const char* name) const { return Win(GetSandbox().Root() / name); }

    // The description alone decides which filter and format a test gets. The caller owns the
    // result.
    static std::unique_ptr<CFilter> Filter(const wchar_t* description)
    {
        return std::unique_ptr<CFilter>(CreateFilter(L"Test", description));
    }

    // The picture's pixels as red, green, blue rows from the top.
    static std::vector<BYTE> Pixels(const CDIBitmap& picture, LONG& width, LONG& height)
    {
        const BITMAPINFO* dib = picture.GetDib();
        width = dib->bmiHeader.biWidth;
        height = std::abs(dib->bmiHeader.biHeight);
        const int bits = dib->bmiHeader.biBitCount;
        // Rows are padded to whole groups of 32 bits: 64 pixels of 24 bits are 1536 bits, 48
        // groups, 192 bytes.
        const size_t stride = ((size_t(width) * bits + 31) / 32) * 4;
        // A biClrUsed of 0 stands for the full table, 256 entries at 8 bits. Deeper pictures are
        // taken to have no table, so their pixels begin right after the header.
        const DWORD colours = bits <= 8 ? (dib->bmiHeader.biClrUsed ? dib->bmiHeader.biClrUsed : 1u << bits) : 0;
        const BYTE* rows = reinterpret_cast<const BYTE*>(dib) + dib->bmiHeader.biSize + colours * 4;
        std::vector<BYTE> out;
        for (LONG y = 0; y < height; ++y) {
            // The bottom row is stored first: of 48 rows, y = 0 is read from stored row 47.
            const BYTE* row = rows + size_t(height - 1 - y) * stride;
            for (LONG x = 0; x < width; ++x) {
                // 8-bit pixels are looked up in the colour table, and the rest are read as three
                // bytes, blue first. The helper therefore takes pictures of 8 or 24 bits.
                if (bits == 8) {
                    const RGBQUAD c = dib->bmiColors[row[x]];
                    out.insert(out.end(), { c.rgbRed, c.rgbGreen, c.rgbBlue });
                } else {
                    out.insert(out.end(), { row[x * 3 + 2], row[x * 3 + 1], row[x * 3] });
                }
            }
        }
        return out;
    }

    // ImageMagick's own pixels of the file as red, green, blue bytes.
    std::vector<BYTE> MagickPixels(const std::string& file)
    {
        const std::string raw = Native("magick.rgb");
        // Turning alpha off drops the channel without blending, so png32.png is compared by its
        // stored colours.
        EXPECT_EQ(RunProgram({ "convert", file, "-alpha", "off", "-depth", "8", "rgb:" + raw }), 0);
        std::ifstream in(raw, std::ios::binary);
        return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
    }

    // The peak signal-to-noise ratio in decibels, where higher is closer: a mean squared error of
    // 6.5 gives about 40.
    static double Psnr(const std::vector<BYTE>& a, const std::vector<BYTE>& b)
    {
        // Pictures of different sizes, or empty ones, give 0, which is below each limit the tests
        // set.
        if (a.size() != b.size() || a.empty())
            return 0;
        double error = 0;
        for (size_t i = 0; i < a.size(); ++i)
            error += double(a[i] - b[i]) * double(a[i] - b[i]);
        // Equal data would divide by zero, so 99 stands for it. A real difference in these
        // pictures stays below that: one byte of the 9216 in a 64 x 48 picture being off by 1
        // gives about 88.
        return error == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(a.size()) / error);
    }

    // Where identify reports the bits per pixel the file stores.
    static std::string BitsProperty(const std::string& file)
    {
        // A PNG is asked for the depth in its own header, which is how d.png and e.png show 4 and
        // 1 bits.
        if (file.find(".png") != std::string::npos)
            return "%[png:IHDR.bit-depth-orig]";
        return "%z";
    }

    std::string Identify(const std::string& format, const std::string& file)
    {
        std::string out;
        // identify applies the format to each image in the file, so an animation of three frames
        // gives three results in a row. The exit status is ignored, as a failed run does not give
        // the expected text.
        RunProgram({ "identify", "-format", format, file }, &out);
        return out;
    }
};

TEST_F(RasterFiltersTest, MagickFilesImportWithItsPixels)
{
    const std::string source = Native("source.png");
    // A vertical gradient from red to blue is multiplied by a horizontal one, so the pixels change
    // in both directions and swapped rows, columns or channels would show.
    ASSERT_EQ(RunProgram({ "convert", "-size", "64x48", "gradient:red-blue", "(", "-size", "64x48", "gradient:",
                           "-rotate", "90", "-resize", "64x48!", ")", "-compose", "multiply", "-composite", "-depth", "8", source }),
              0);
    struct Case {
        const char* name;
        std::vector<std::string> options;
        const wchar_t* description;
        double psnr;  // at least; 99 is exact
    };
    // The limits follow from what each format loses. The comparison is with ImageMagick's reading
    // of the written file, not with the source, so files with reduced colours can still be exact.
    // JPEG and JPEG 2000 decoders may differ a little, and CMYK needs a colour conversion on each
    // side, hence the lowest limit.
    const Case cases[] = {
        { "png24.png", { "-type", "TrueColor" }, L"L,-,PNG,75,0,R", 99 },
        { "png32.png", { "-alpha", "set", "-channel", "A", "-evaluate", "set", "50%", "+channel" }, L"L,-,PNG,75,0,R", 99 },
        { "png8.png", { "-colors", "32", "-type", "Palette" }, L"L,-,PNG,75,0,R", 99 },
        { "picture.jpg", { "-quality", "90" }, L"L,-,JPG,10,0,R", 40 },
        { "lzw.tif", { "-compress", "LZW" }, L"L,-,TIF,3,0,R", 99 },
        { "packbits.tif", { "-compress", "RLE" }, L"L,-,TIF,3,0,R", 99 },
        { "cmyk.tif", { "-colorspace", "CMYK" }, L"L,-,TIF,3,0,R", 30 },
        { "picture.gif", {}, L"L,-,GIF,2,0,R", 99 },
        { "picture.bmp", { "-type", "TrueColor" }, L"-,-,BMP,3,3,R", 99 },
        { "picture.jp2", {}, L"L,-,JP2,163,0,R", 40 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args { "convert", source };
        // convert applies its operators in order to what has been read so far, so the options go
        // between the source and the output name.
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(Native(c.name));
        ASSERT_EQ(RunProgram(args), 0);
        CGdiFile* picture = nullptr;
        ASSERT_EQ(Filter(c.description)->Import(Path(c.name), picture, 0, nullptr), CFilter::Done);
        // Taken over before the next ASSERT, so that the picture is also freed when the test stops
        // there.
        std::unique_ptr<CGdiFile> held(picture);
        auto* bitmap = dynamic_cast<CDIBitmap*>(picture);
        ASSERT_TRUE(bitmap);
        LONG width = 0, height = 0;
        const std::vector<BYTE> ours = Pixels(*bitmap, width, height);
        EXPECT_EQ(width, 64);
        EXPECT_EQ(height, 48);
        EXPECT_GE(Psnr(ours, MagickPixels(Native(c.name))), c.psnr);
    }
}

TEST_F(RasterFiltersTest, ExportsAreWrittenAsAsked)
{
    struct Case {
        const char* file;
        const wchar_t* description;
        // These are copied into CExportOptions as they stand. A dither of 0 is none, 1 ordered and
        // 2 error diffusion. The meaning of compression depends on the format: 1 comes out as LZW
        // in a TIFF but as RLE in a BMP, and 2 as RLE in a TIFF.
        int bits, palette, dither, compression, quality, colours;
        bool cmyk, interlaced;
        const char* identify;  // format, bits, type and compression identify reports
        // The default 0 leaves out the check of the header.
        int gifBits { 0 };  // GIF: the bits of the colour table its header gives
    };
    const Case cases[] = {
        { "a.png", L"L,-,PNG,75,0,R", 24, 0, 0, 0, 100, 256, false, false, "PNG 8 TrueColor Zip" },
        { "b.png", L"L,-,PNG,75,0,R", 32, 0, 0, 0, 100, 256, false, false, "PNG 8 TrueColorAlpha Zip" },
        { "c.png", L"L,-,PNG,75,0,R", 8, 1, 2, 0, 100, 256, false, false, "PNG 8 Palette Zip" },
        { "d.png", L"L,-,PNG,75,0,R", 4, 0, 1, 0, 100, 256, false, false, "PNG 4 Palette Zip" },
        { "e.png", L"L,-,PNG,75,0,R", 1, 0, 0, 0, 100, 256, false, false, "PNG 1 Bilevel Zip" },
        { "f.jpg", L"L,-,JPG,10,0,R", 24, 0, 0, 0, 100, 256, false, false, "JPEG 8 TrueColor JPEG" },
        { "g.tif", L"L,-,TIF,3,0,R", 24, 0, 0, 0, 100, 256, false, false, "TIFF 8 TrueColor None" },
        { "h.tif", L"L,-,TIF,3,0,R", 24, 0, 0, 1, 100, 256, false, false, "TIFF 8 TrueColor LZW" },
        { "i.tif", L"L,-,TIF,3,0,R", 8, 1, 0, 2, 100, 256, false, false, "TIFF 8 Palette RLE" },
        { "j.tif", L"L,-,TIF,3,0,R", 4, 0, 2, 0, 100, 256, false, false, "TIFF 4 Palette None" },
        { "k.tif", L"L,-,TIF,3,0,R", 24, 0, 0, 0, 100, 256, true, false, "TIFF 8 ColorSeparation None" },
        { "l.tif", L"L,-,TIF,3,0,R", 24, 0, 0, 1, 100, 256, true, false, "TIFF 8 ColorSeparation LZW" },
        { "m.gif", L"L,-,GIF,2,0,R", 4, 1, 0, 0, 100, 5, false, false, "GIF 8 Palette LZW", 3 },
        { "n.gif", L"L,-,GIF,2,0,R", 4, 1, 0, 0, 100, 256, false, true, "GIF 8 Palette LZW", 4 },
        { "o.gif", L"L,-,GIF,2,0,R", 8, 0, 1, 0, 100, 256, false, false, "GIF 8 Palette LZW", 8 },
        { "p.bmp", L"L,-,BMP,6,0,R", 24, 0, 0, 0, 100, 256, false, false, "BMP3 8 TrueColor None" },
        { "q.bmp", L"L,-,BMP,6,0,R", 8, 0, 2, 1, 100, 256, false, false, "BMP3 8 Palette RLE" },
        { "r.bmp", L"L,-,BMP,6,0,R", 4, 1, 0, 1, 100, 256, false, false, "BMP3 4 Palette RLE" },
        { "s.bmp", L"L,-,BMP,6,0,R", 1, 0, 0, 0, 100, 256, false, false, "BMP3 1 Bilevel None" },
        { "t.jp2", L"L,-,JP2,163,0,R", 24, 0, 0, 0, 100, 256, false, false, "JP2 8 TrueColor JPEG2000" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        IMGBITMAPHANDLE bitmap;
        // Made anew for each case, because a successful export consumes its bitmap.
        ASSERT_EQ(ImgCreateBitmap(&bitmap, 40, 30, 32), IMG_SUCCESS);
        for (LONG y = 0; y < 30; ++y)
            for (LONG x = 0; x < 40; ++x) {
                BYTE* p = ImgGetRow(&bitmap, y) + x * 4;
                // Blue grows to the right, green downwards, and red falls to the right. The
                // largest products, 39 x 6 = 234 and 29 x 8 = 232, still fit a byte. The right
                // half is partly transparent, so the 32-bit PNG has an alpha channel worth
                // keeping.
                p[0] = BYTE(x * 6), p[1] = BYTE(y * 8), p[2] = BYTE(255 - x * 6), p[3] = BYTE(x < 20 ? 255 : 128);
            }
        CExportOptions options;
        options.m_nBitDepth = c.bits;
        options.m_nPalette = c.palette;
        options.m_nDither = c.dither;
        options.m_nCompression = c.compression;
        options.m_nQuality = c.quality;
        options.m_nNumColours = c.colours;
        options.m_bCmyk = c.cmyk;
        options.m_bInterlaced = c.interlaced;
        options.m_nResolution = 150;
        std::unique_ptr<CFilter> filter = Filter(c.description);
        // Taken from the filter, so that the options and the filter agree on the format.
        options.m_nFormat = filter->GetFormat();
        ASSERT_EQ(filter->ExportBitmap(Path(c.file), &bitmap, nullptr, &options), CFilter::Done);
        EXPECT_EQ(bitmap.Data, nullptr);  // consumed
        EXPECT_EQ(Identify("%m " + BitsProperty(c.file) + " %[type] %C", Native(c.file)), c.identify);
        if (c.gifBits) {
            std::ifstream in(Native(c.file), std::ios::binary);
            // Six bytes of signature and four of width and height come first, so byte 10 is the
            // one with the flags.
            char header[11] {};
            in.read(header, sizeof header);
            // The low three bits hold the size of the colour table as a power of two, less one.
            // The five colours of m.gif need 2^3 = 8 entries, so the field is 2 and the result 3,
            // although 4 bits were asked for.
            EXPECT_EQ((header[10] & 7) + 1, c.gifBits);
        }
        // GIF files keep no resolution; JPEG 2000 files here neither.
        if (std::string(c.file).find(".gif") == std::string::npos && std::string(c.file).find(".jp2") == std::string::npos) {
            // PNG stores whole pixels per metre, and 150 per inch is about 5905.5 of them, so the
            // value read back is slightly off and has to be rounded.
            std::string dpi;
            RunProgram({ "identify", "-units", "PixelsPerInch", "-format", "%x", Native(c.file) }, &dpi);
            EXPECT_EQ(std::lround(std::atof(dpi.c_str())), 150);
        }
    }
    // JPEG quality: 100 is the toolkit's 2, 0 its 255.
    CExportOptions options;
    // The two scales run in opposite directions, so both ends are checked. The 10 is the number in
    // the JPG description above.
    options.m_nQuality = 100;
    EXPECT_EQ(CFilterLeadTools::QualityFor(10, options), 2);
    options.m_nQuality = 0;
    EXPECT_EQ(CFilterLeadTools::QualityFor(10, options), 255);
}

TEST_F(RasterFiltersTest, AnimatedGifKeepsFramesDelaysAndRepeats)
{
    std::unique_ptr<CFilter> filter = Filter(L"L,-,GIF,2,0,A");
    // SaveBitmapList is called on the derived class. The cast checks nothing and relies on the
    // description giving that kind of filter; filter stays the owner.
    auto* gif = static_cast<CFilterLeadTools*>(filter.get());
    for (int loops : { -1, 0, 1, 3 }) {
        SCOPED_TRACE(loops);
        HIMGBITMAPLIST list = nullptr;
        ASSERT_EQ(ImgCreateBitmapList(&list), IMG_SUCCESS);
        for (UINT i = 0; i < 3; ++i) {
            IMGBITMAPHANDLE frame;
            ImgCreateBitmap(&frame, 20, 10, 32);
            // Shifting by 0, 8 and 16 gives a red, a green and a blue frame, each opaque, so no
            // two frames are alike.
            ImgFillBitmap(&frame, 0xFF000000u | (0xFFu << (8 * i)));
            // Three different delays show a lost or exchanged frame as well as a wrong time.
            frame.Delay = 10 * (i + 1);
            ImgInsertBitmapListItem(list, IMG_APPEND, &frame);
        }
        CExportOptions options;
        options.m_nLoopCount = loops;
        options.m_nPalette = CExportOptions::PaletteOptimized;
        // Each round writes over the file of the round before. As -1 comes first, a repeat block
        // left behind would show in the rounds that want none.
        EXPECT_NE(gif->SaveBitmapList(Path("anim.gif"), list, 0, &options), 0);
        // Saving does not use up the list, unlike ExportBitmap with its bitmap, so the caller
        // destroys it, after a failed save too.
        ImgDestroyBitmapList(list);
        EXPECT_EQ(Identify("%T,", Native("anim.gif")), "10,20,30,");
        std::string verbose;
        // The [0] limits the report to the first frame.
        RunProgram({ "identify", "-verbose", Native("anim.gif") + "[0]" }, &verbose);
        // -1 repeats for ever (count 0); 3 shows three times (count 2, which
        // identify reports as three iterations); 0 and 1 show once, with no repeat block.
        const size_t at = verbose.find("Iterations: ");
        if (loops == 0 || loops == 1) {
            EXPECT_EQ(at, std::string::npos);
        } else {
            ASSERT_NE(at, std::string::npos);
            // The label with its colon and space is 12 characters long, so the number starts right
            // after it.
            EXPECT_EQ(std::atoi(verbose.c_str() + at + 12), loops == -1 ? 0 : 3);
        }
        // The options also carry results: the width was not set above and comes back as that of
        // the frames.
        EXPECT_EQ(options.m_nWidth, 20);
    }
    // Non-zero only when written: a folder that is not there gives 0.
    HIMGBITMAPLIST list = nullptr;
    ImgCreateBitmapList(&list);
    IMGBITMAPHANDLE frame;
    ImgCreateBitmap(&frame, 4, 4, 32);
    ImgInsertBitmapListItem(list, IMG_APPEND, &frame);
    CExportOptions options;
    EXPECT_EQ(gif->SaveBitmapList(L"C:\\no\\such\\folder\\anim.gif", list, 0, &options), 0);
    ImgDestroyBitmapList(list);
}

// A 32-bit bitmap of one colour and alpha.
IMGBITMAPHANDLE Flat(LONG width, LONG height, BYTE grey, BYTE alpha = 255)
{
    // The structure is returned by value with its pointer to the pixels. Whoever receives it must
    // free it with ImgFreeBitmap or pass it to an export that consumes it.
    IMGBITMAPHANDLE bitmap;
    ImgCreateBitmap(&bitmap, width, height, 32);
    // Alpha is the top byte. The three channels are equal, so their order does not matter here.
    ImgFillBitmap(&bitmap, (DWORD(alpha) << 24) | RGB(grey, grey, grey));
    return bitmap;
}

TEST_F(RasterFiltersTest, FailedExportLeavesTheOldFile)
{
    const std::string target = Native("keep.png");
    // The temporary stream is closed at the end of the statement, so the old contents are on disk
    // before the export starts.
    std::ofstream(target) << "old";
    CExportOptions options;
    options.m_nBitDepth = 24;
    // A format the toolkit does not write: nothing is written at all.
    IMGBITMAPHANDLE bitmap = Flat(4, 4, 9);
    // The description is the working PNG one with 9999 in place of 75, so the format number is
    // what makes this fail.
    EXPECT_EQ(Filter(L"L,-,PNG,9999,0,R")->ExportBitmap(Path("keep.png"), &bitmap, nullptr, &options),
              CFilter::ConversionFailed);
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    // A target that cannot be replaced (a folder): the complete new file
    // written beside it is removed again.
    std::filesystem::create_directory(Native("folder.png"));
    bitmap = Flat(4, 4, 9);
    // Here the format is valid, so the failure comes only when the finished file is to take the
    // folder's place.
    EXPECT_EQ(Filter(L"L,-,PNG,75,0,R")->ExportBitmap(Path("folder.png"), &bitmap, nullptr, &options),
              CFilter::ConversionFailed);
    EXPECT_TRUE(std::filesystem::is_directory(Native("folder.png")));
    // rfind from position 0 tests for a prefix. The folder itself has no dot after its name and
    // does not match, while a leftover with a longer name would.
    for (const auto& entry : std::filesystem::directory_iterator(GetSandbox().Root()))
        EXPECT_EQ(entry.path().filename().string().rfind("folder.png.", 0), std::string::npos);
}

TEST(ExportReductionTest, DitheringFollowsTheOptions)
{
    // Mid grey to black and white: no dithering gives one colour, ordered
    // dithering a pattern that repeats every 8 pixels, error diffusion about
    // as much white as the grey has.
    for (int dither : { 0, 1, 2 }) {
        SCOPED_TRACE(dither);
        IMGBITMAPHANDLE bitmap = Flat(64, 64, 100);
        CExportOptions options;
        options.m_nBitDepth = 1;
        options.m_nDither = dither;
        options.m_nFormat = 75;
        ASSERT_TRUE(ReduceColoursForExport(&bitmap, options));
        // Even for one bit the reduced picture holds a byte per pixel, which is the index into the
        // palette that the loop below reads.
        ASSERT_EQ(bitmap.BitsPerPixel, 8);
        int white = 0;
        bool repeats = true;
        for (LONG y = 0; y < 64; ++y)
            for (LONG x = 0; x < 64; ++x) {
                const BYTE v = ImgGetRow(&bitmap, y)[x];
                const RGBQUAD c = bitmap.Palette[v];
                // White is counted through the palette, so the test does not depend on which index
                // it was given.
                white += c.rgbRed == 255;
                // Each pixel is compared with its counterpart in the top left 8 x 8 block; (13,
                // 9), for example, with (5, 1).
                repeats = repeats && v == ImgGetRow(&bitmap, y % 8)[x % 8];
            }
        // Grey 100 is 0.39 of white, about 1606 of the 4096 pixels, and the margin of 0.06 allows
        // some 245 more or fewer. Without dithering all pixels must fall on the same side.
        if (dither == 0)
            EXPECT_TRUE(white == 0 || white == 64 * 64);
        else
            EXPECT_NEAR(white / 4096.0, 100 / 255.0, 0.06);
        // The picture without dithering has one colour and repeats trivially, so the pattern is
        // only checked for the other two.
        if (dither == 1) {
            EXPECT_TRUE(repeats);
        }
        if (dither == 2) {
            EXPECT_FALSE(repeats);
        }
        ImgFreeBitmap(&bitmap);
    }
    // Four bits take the sixteen colours.
    IMGBITMAPHANDLE bitmap = Flat(8, 8, 200);
    CExportOptions options;
    options.m_nBitDepth = 4;
    ASSERT_TRUE(ReduceColoursForExport(&bitmap, options));
    EXPECT_EQ(bitmap.PaletteCount, 16u);
    // 200 is 8 away from 192 but 55 from white.
    EXPECT_EQ(bitmap.Palette[ImgGetRow(&bitmap, 0)[0]].rgbRed, 192);  // silver
    ImgFreeBitmap(&bitmap);
}

TEST(ExportReductionTest, TransparentAreaComesFromTheUnreducedPicture)
{
    // Left half black, right half dark grey (60), on an 8-bit export.
    struct Case {
        int method;
        // For black it is 1 with each method. Grey 60 stays wholly outside with method 0, while
        // the other two take in a share that falls with brightness: 1 - 60 / 255 = 0.76, about 391
        // of 512 pixels.
        double leftInside, rightInside;  // share of each half made transparent
    };
    for (const Case& c : { Case { 0, 1.0, 0.0 }, Case { 2, 1.0, 1 - 60 / 255.0 }, Case { 1, 1.0, 1 - 60 / 255.0 } }) {
        SCOPED_TRACE(c.method);
        IMGBITMAPHANDLE bitmap = Flat(32, 32, 60);
        // The left half gets its three colour bytes cleared and keeps alpha 255, so colour and not
        // alpha decides what becomes transparent.
        for (LONG y = 0; y < 32; ++y)
            for (LONG x = 0; x < 16; ++x)
                std::fill_n(ImgGetRow(&bitmap, y) + x * 4, 3, BYTE(0));
        CExportOptions options;
        options.m_nBitDepth = 8;
        options.m_nPalette = CExportOptions::PaletteOptimized;
        options.m_bTransparent = 1;
        options.m_nTransparencyDither = c.method;
        ASSERT_TRUE(ReduceColoursForExport(&bitmap, options));
        EXPECT_TRUE(bitmap.Flags.Transparency);
        // Entry 0 is set aside for the transparent area, with a purple that neither half contains.
        // Counting index 0 below therefore counts transparent pixels.
        EXPECT_EQ(bitmap.Transparency, IMG_PALETTE_COLOUR(0));
        EXPECT_EQ(bitmap.Palette[0].rgbRed, 127);
        EXPECT_EQ(bitmap.Palette[0].rgbGreen, 0);
        EXPECT_EQ(bitmap.Palette[0].rgbBlue, 127);
        int left = 0, right = 0;
        for (LONG y = 0; y < 32; ++y)
            for (LONG x = 0; x < 32; ++x)
                (x < 16 ? left : right) += ImgGetRow(&bitmap, y)[x] == 0;
        // Each half has 16 x 32 = 512 pixels. Black has to be inside almost to the pixel, while a
        // dithered share may be off by about 40.
        EXPECT_NEAR(left / 512.0, c.leftInside, 0.01);
        EXPECT_NEAR(right / 512.0, c.rightInside, 0.08);
        ImgFreeBitmap(&bitmap);
    }
}

TEST(ExportReductionTest, AlphaFlattensOverTheColour)
{
    IMGBITMAPHANDLE bitmap = Flat(2, 1, 200, 128);
    FlattenBitmapAlpha(&bitmap, RGB(0, 0, 255));
    // With alpha 128 blue comes to (25600 + 32385) / 255 = 227, and the other two to 25600 / 255 =
    // 100. A background with blue alone would show exchanged channels.
    const BYTE* p = ImgGetRow(&bitmap, 0);
    // Blue first: blue over 255, green and red over 0, integer division.
    EXPECT_EQ(p[0], (200 * 128 + 255 * 127) / 255);
    EXPECT_EQ(p[1], 200 * 128 / 255);
    EXPECT_EQ(p[2], 200 * 128 / 255);
    // Flattening changes the colours only; the alpha value stays in the picture.
    EXPECT_EQ(p[3], 128);
    ImgFreeBitmap(&bitmap);
}

TEST_F(RasterFiltersTest, MetafileNamedFilesImportWhateverKindTheyHold)
{
    CEnhMetafile enhanced;
    HDC dc = enhanced.BeginDraw(CRect(0, 0, 1000, 1000), 1000);
    ASSERT_TRUE(dc);
    ::Rectangle(dc, 100, 100, 900, 900);
    // The recording has to be ended before there is a metafile to save.
    ASSERT_TRUE(enhanced.EndDraw(dc));
    ASSERT_TRUE(enhanced.SaveFile(Path("really-enhanced.wmf"), 0));
    CGdiFile* picture = nullptr;
    ASSERT_EQ(Filter(L"-,-,WMF,1,1,V")->Import(Path("really-enhanced.wmf"), picture, 0, nullptr), CFilter::Done);
    std::unique_ptr<CGdiFile> held(picture);
    // The file's contents, not its name, have to decide the class of the result.
    EXPECT_TRUE(dynamic_cast<CEnhMetafile*>(picture));
    std::ofstream(Native("broken.wmf")) << "not a metafile";
    EXPECT_EQ(Filter(L"-,-,WMF,1,1,V")->Import(Path("broken.wmf"), picture, 0, nullptr), CFilter::ConversionFailed);
    // The file is the good one again, so the failure is due to the 9,9 in the description. held
    // still owns the first picture during these calls.
    EXPECT_EQ(Filter(L"-,-,WMF,9,9,V")->Import(Path("really-enhanced.wmf"), picture, 0, nullptr),
              CFilter::ConversionFailed);
}

// The options dialog answered as a user would: a line of the resolution
// list and one of the four colour buttons.
void AnswerOptions(int resolution, int colours)
{
    // The answer runs after this function has returned, so both arguments are captured by value.
    CAnsweredDialog::SetAnswer(IDD_PHOTOCD_OPTIONS, [=](CDialog& dialog) {
        // The pack's three resolutions, each line's data its number, the
        // largest chosen at first.
        const auto send = [&](UINT message, WPARAM w, LPARAM l) {
            return dialog.SendDlgItemMessage(IDC_PHOTOCD_RESOLUTION, message, w, l);
        };
        EXPECT_EQ(send(CB_GETCOUNT, 0, 0), 3);
        EXPECT_EQ(send(CB_GETCURSEL, 0, 0), 2);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(send(CB_GETITEMDATA, WPARAM(i), 0), i);
        wchar_t largest[64] = {};
        EXPECT_LT(send(CB_GETLBTEXTLEN, 2, 0), 64);
        // The length is tested again because EXPECT does not stop the code, and CB_GETLBTEXT is
        // told nothing of the buffer's size. 63 characters and the terminator fit.
        if (send(CB_GETLBTEXTLEN, 2, 0) < 64)
            send(CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(largest));
        EXPECT_STREQ(largest, L"768 x 512");
        // The choice is made after the checks, which want to see the selection the dialog opened
        // with.
        send(CB_SETCURSEL, resolution, 0);
        // colours runs from 1, true colour, to 4, grey. The sum relies on the four button numbers
        // following each other in that order.
        dialog.CheckRadioButton(IDC_PHOTOCD_TRUE_COLOUR, IDC_PHOTOCD_GREY, IDC_PHOTOCD_TRUE_COLOUR + colours - 1);
        return IDOK;
    });
}

TEST_F(RasterFiltersTest, PhotoCdPacksImportAtEachBaseResolution)
{
    // A name no code page holds reaches the library as it is.
    const std::string pack = Native("\xe5\x86\x99\xe7\x9c\x9f.pcd");
    ASSERT_EQ(RunProgram({ "convert", "logo:", "-resize", "768x512!", pack }), 0);
    // The same name as in pack, written as two wide characters where pack has their UTF-8 bytes.
    const CString path = Win(GetSandbox().Root()) + L"\\\x5199\x771f.pcd";
    CPhotoCDFilter filter;
    filter.Init(CPhotoCDFilter::DisplayName(), CPhotoCDFilter::Description());
    const LONG widths[] = { 192, 384, 768 };
    for (int resolution = 0; resolution < 3; ++resolution) {
        SCOPED_TRACE(resolution);
        // True colour keeps palette reduction out of the comparison with ImageMagick.
        AnswerOptions(resolution, 1);
        CGdiFile* picture = nullptr;
        ASSERT_EQ(filter.Import(path, picture, -1, nullptr), CFilter::Done);
        std::unique_ptr<CGdiFile> held(picture);
        LONG width = 0, height = 0;
        const std::vector<BYTE> ours = Pixels(*static_cast<CDIBitmap*>(picture), width, height);
        EXPECT_EQ(width, widths[resolution]);
        EXPECT_GE(Psnr(ours, MagickPixels(pack + "[" + std::to_string(resolution + 1) + "]")), 45);
    }
    // The temporary picture is gone; a cancelled dialog is 4.
    for (const auto& entry : std::filesystem::directory_iterator(GetSandbox().RuntimeDir()))
        EXPECT_EQ(entry.path().filename().string().rfind("pcd-", 0), std::string::npos);
    CAnsweredDialog::SetAnswer(IDD_PHOTOCD_OPTIONS, [](CDialog&) { return IDCANCEL; });
    CGdiFile* picture = nullptr;
    EXPECT_EQ(filter.Import(path, picture, 0, nullptr), CFilter::Cancelled);
    // The other colour choices: 256 colours, 16 colours, grey.
    struct Colours {
        int choice;
        int bits;
        // Sixteen colours also arrive as an 8-bit picture, so the depth alone could not tell
        // choice 3 from choice 2.
        size_t most;  // distinct colours at most
    };
    for (const Colours& c : { Colours { 2, 8, 256 }, Colours { 3, 8, 16 }, Colours { 4, 8, 256 } }) {
        SCOPED_TRACE(c.choice);
        AnswerOptions(0, c.choice);
        ASSERT_EQ(filter.Import(path, picture, 0, nullptr), CFilter::Done);
        std::unique_ptr<CGdiFile> held(picture);
        const BITMAPINFO* dib = static_cast<CDIBitmap*>(picture)->GetDib();
        EXPECT_EQ(dib->bmiHeader.biBitCount, c.bits);
        LONG width = 0, height = 0;
        const std::vector<BYTE> pixels = Pixels(*static_cast<CDIBitmap*>(picture), width, height);
        std::set<DWORD> distinct;
        bool grey = true;
        for (size_t i = 0; i < pixels.size(); i += 3) {
            // The three bytes are packed into one number, so that the set counts whole colours and
            // not channels.
            distinct.insert(DWORD(pixels[i]) | DWORD(pixels[i + 1]) << 8 | DWORD(pixels[i + 2]) << 16);
            grey = grey && pixels[i] == pixels[i + 1] && pixels[i + 1] == pixels[i + 2];
        }
        EXPECT_LE(distinct.size(), c.most);
        // This works both ways: choice 4 must be grey throughout, and the other two must keep at
        // least one coloured pixel.
        EXPECT_EQ(grey, c.choice == 4);
    }
    // This fixture has no TearDown of its own, so the answer is taken back here and does not reach
    // a later test.
    CAnsweredDialog::SetAnswer(IDD_PHOTOCD_OPTIONS, {});
}

} // namespace
