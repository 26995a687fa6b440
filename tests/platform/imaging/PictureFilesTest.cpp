// Picture files written and read back by the toolkit, checked by an outside
// reader (ImageMagick's identify) where one is installed; pages of TIFF and
// GIF files; decoding into the caller's memory; depth, size and row calls.
#include "ImagingTestSupport.h"

#include <TestSupport/TempFolder.h>
#include <winbase.h>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace ImagingTest;
using TestSupport::HasProgram;
using TestSupport::RunProgram;
using TestSupport::TempFolder;

namespace {

// One row of the save-and-reload table. The bits field is the depth asked for at saving, and it
// also picks the PSNR floor: rows reduced to 8 bits need more than 20, the other inexact rows more
// than 30.
struct SaveCase {
    int format;
    LONG bits;
    const char* name;
    LONG bitsBack;       // what the file information reports
    bool exact;          // pixels come back unchanged
    bool alpha;          // and so does alpha
};

// The 24 and 32-bit rows of PNG, TIFF and BMP must come back bit for bit. The 8-bit rows lose
// colours to a palette and the JPEG and JPEG 2000 rows to compression, so those are held to a PSNR
// floor instead.
const SaveCase kSaveCases[] = {
    { IMG_FILE_PNG, 24, "rgb.png", 24, true, false },
    { IMG_FILE_PNG, 32, "rgba.png", 32, true, true },
    { IMG_FILE_PNG, 8, "palette.png", 8, false, false },
    { IMG_FILE_TIFF, 24, "rgb.tif", 24, true, false },
    { IMG_FILE_TIFF, 32, "rgba.tif", 32, true, true },
    { IMG_FILE_BMP, 24, "rgb.bmp", 24, true, false },
    { IMG_FILE_BMP, 32, "rgba.bmp", 32, true, true },
    { IMG_FILE_BMP, 8, "palette.bmp", 8, false, false },
    { IMG_FILE_GIF, 8, "palette.gif", 8, false, false },
    { IMG_FILE_JPEG, 24, "photo.jpg", 24, false, false },
    { IMG_FILE_JP2, 24, "rgb.jp2", 24, false, false },
    { IMG_FILE_J2K, 32, "rgba.j2k", 32, false, true },
};

// Each row goes through save, file information, reload and, where possible, identify. The ASSERT
// lines stop the test early because later steps read the file or pixels that the earlier ones
// produced.
TEST(PictureFiles, SavedFilesReadBackWithTheirSizeAndDepth)
{
    TempFolder folder;
    // An odd width makes row padding matter: 13 pixels at 24 bits are 39 bytes, which a BMP file
    // pads to 40. A stride mistake would shear the picture and pull the PSNR down.
    IMGBITMAPHANDLE source = Pattern(13, 7);
    for (const SaveCase& c : kSaveCases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = Wide(folder.Native(c.name));
        ASSERT_EQ(ImgSaveFile(path.c_str(), &source, c.format, c.bits, 0), IMG_SUCCESS);

        IMGFILEINFO info {};
        ASSERT_EQ(ImgFileInfo(path.c_str(), &info, nullptr), IMG_SUCCESS);
        EXPECT_EQ(info.Format, c.format);
        EXPECT_EQ(info.Width, 13);
        EXPECT_EQ(info.Height, 7);
        // Only an upper bound, so a file that reports fewer bits than the table gives still
        // passes.
        EXPECT_LE(info.BitsPerPixel, c.bitsBack);
        EXPECT_EQ((info.Flags & IMG_INFO_ALPHA) != 0, c.alpha);

        IMGBITMAPHANDLE back;
        ImgInitBitmapHandle(&back);
        // Loading at 32 bits BGR, whatever the file's depth, gives the layout of the source, so
        // Psnr can compare the two and the alpha byte has a fixed place.
        ASSERT_EQ(ImgLoadFile(path.c_str(), &back, 32, IMG_ORDER_BGR, nullptr, nullptr), IMG_SUCCESS);
        ASSERT_EQ(back.Width, 13);
        ASSERT_EQ(back.Height, 7);
        // Psnr is expected to give 99.0 for two identical pictures, so equality here means that no
        // pixel changed.
        if (c.exact)
            EXPECT_EQ(Psnr(source, back), 99.0);
        else
            EXPECT_GT(Psnr(source, back), c.bits == 8 ? 20.0 : 30.0);
        // Byte 5 * 4 + 3 = 23 of row 3 is the alpha of pixel (5, 3), which is 205 in the source. A
        // file without alpha must load as opaque, with 255 there, and not keep the 205.
        if (c.alpha)
            EXPECT_EQ(ImgGetRow(&back, 3)[5 * 4 + 3], 255 - 50);
        else
            EXPECT_EQ(ImgGetRow(&back, 3)[5 * 4 + 3], 255);
        ImgFreeBitmap(&back);

        // Without ImageMagick the toolkit's own read-back above is still checked; this block adds
        // a reader that shares no code with the writer.
        if (HasProgram("identify")) {
            std::string out;
            ASSERT_EQ(RunProgram({ "identify", "-format", "%w %h %z %A", folder.Native(c.name) }, &out), 0);
            std::istringstream words(out);
            int width = 0, height = 0, depth = 0;
            std::string alpha;
            words >> width >> height >> depth >> alpha;
            EXPECT_EQ(width, 13);
            EXPECT_EQ(height, 7);
            // identify counts bits per channel, not per pixel, so 8 is right for the 8, 24 and
            // 32-bit rows alike.
            EXPECT_EQ(depth, 8);
            EXPECT_EQ(alpha, c.alpha ? "True" : "False");
        }
    }
    ImgFreeBitmap(&source);
}

TEST(PictureFiles, MemoryImagesHaveTheFilesBytesAndLoadBySignature)
{
    IMGBITMAPHANDLE source = Pattern(64, 32, true);
    for (int format : { IMG_FILE_PNG, IMG_FILE_JPEG, IMG_FILE_TIFF, IMG_FILE_BMP, IMG_FILE_GIF, IMG_FILE_JP2 }) {
        SCOPED_TRACE(format);
        HGLOBAL memory = nullptr;
        size_t size = 0;
        // GIF pixels are palette indices of at most 8 bits, so that format cannot be asked for 24.
        const LONG bits = format == IMG_FILE_GIF ? 8 : 24;
        ASSERT_EQ(ImgSaveMemory(&source, &memory, &size, format, bits, 3), IMG_SUCCESS);
        // The pointer holds until GlobalUnlock. Both the information call and the load read
        // through it, so the unlock and the free come after them.
        const auto* bytes = static_cast<const BYTE*>(GlobalLock(memory));
        IMGFILEINFO info {};
        ASSERT_EQ(ImgFileInfoMemory(bytes, size, &info, nullptr), IMG_SUCCESS);
        EXPECT_EQ(info.Format, format);
        IMGBITMAPHANDLE back;
        // The handle goes in uninitialised, so the loader has to treat it purely as output and set
        // its fields itself.
        ASSERT_EQ(ImgLoadMemory(bytes, size, &back, 24, IMG_ORDER_RGB, nullptr, nullptr), IMG_SUCCESS);
        EXPECT_EQ(back.BitsPerPixel, 24);
        EXPECT_EQ(back.Order, IMG_ORDER_RGB);
        // Red of pixel (1, 0): 195 in the pattern, first byte in RGB order.
        EXPECT_NEAR(ImgGetRow(&back, 0)[3], 195, format == IMG_FILE_GIF ? 30 : 12);
        ImgFreeBitmap(&back);
        GlobalUnlock(memory);
        GlobalFree(memory);
    }
    HGLOBAL memory = nullptr;
    size_t size = 0;
    // JPEG has no alpha channel, so 32 bits are refused. The unknown format number 999 gets the
    // same error code.
    EXPECT_EQ(ImgSaveMemory(&source, &memory, &size, IMG_FILE_JPEG, 32, 0), IMG_ERROR_FEATURE);
    EXPECT_EQ(ImgSaveMemory(&source, &memory, &size, 999, 24, 0), IMG_ERROR_FEATURE);
    ImgFreeBitmap(&source);
}

// Pages: a two-page TIFF is counted before loading, an animated GIF only once
// it is read; each page loads on its own with its delay.
TEST(PictureFiles, PagesOfTiffAndGifLoadByNumber)
{
    // ImageMagick makes the input files here, so without it there is nothing to load and the test
    // is skipped, not failed.
    if (!HasProgram("convert"))
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    TempFolder folder;
    ASSERT_EQ(RunProgram({ "convert", "-size", "4x3", "xc:red", "xc:blue", folder.Native("two.tif") }), 0);
    // ImageMagick takes the delay in hundredths of a second and applies it to the pictures named
    // after it, so -delay has to stand before the colours.
    ASSERT_EQ(RunProgram({ "convert", "-delay", "20", "-size", "4x3", "xc:red", "xc:blue", "xc:lime", "-loop", "0",
                           folder.Native("three.gif") }),
              0);
    // pagesBefore is the count from ImgFileInfo alone, and pagesAfter is the count once
    // ImgLoadFile has updated the same structure.
    struct Case {
        const char* name;
        UINT pagesBefore;
        UINT pagesAfter;
        UINT delay;
    };
    for (const Case& c : { Case { "two.tif", 2, 2, 0 }, Case { "three.gif", 1, 3, 20 } }) {
        SCOPED_TRACE(c.name);
        const std::wstring path = Wide(folder.Native(c.name));
        IMGFILEINFO info {};
        ASSERT_EQ(ImgFileInfo(path.c_str(), &info, nullptr), IMG_SUCCESS);
        EXPECT_EQ(info.PageCount, c.pagesBefore);
        IMGLOADOPTIONS options;
        ImgGetDefaultLoadOptions(&options);
        // Pages count from zero, so 1 is the second picture, blue in both files.
        options.PageNumber = 1;
        IMGBITMAPHANDLE page;
        // Passing info again lets the load correct the page count: for the GIF it goes from 1 to
        // 3, while the TIFF stays at 2.
        ASSERT_EQ(ImgLoadFile(path.c_str(), &page, 24, IMG_ORDER_RGB, &options, &info), IMG_SUCCESS);
        EXPECT_EQ(info.PageCount, c.pagesAfter);
        EXPECT_EQ(page.Delay, c.delay);
        // The last pixel of the 4 by 3 page: row 2, column 3, with three bytes to a pixel. A page
        // decoded only in part would miss it.
        const BYTE* p = ImgGetRow(&page, 2) + 3 * 3;
        EXPECT_EQ(p[0], 0);
        EXPECT_EQ(p[2], 255) << "page 1 is blue";
        ImgFreeBitmap(&page);
        // Page 7 lies beyond the end of both files, which have two and three pages.
        options.PageNumber = 7;
        EXPECT_EQ(ImgLoadFile(path.c_str(), &page, 24, IMG_ORDER_RGB, &options, nullptr), IMG_ERROR_PAGE);
    }
}

// Decoding straight into the caller's rows: the part that fits, the rest cleared.
TEST(PictureFiles, LoadIntoCallersMemoryKeepsItsRowsAndSize)
{
    TempFolder folder;
    IMGBITMAPHANDLE source = Pattern(6, 5, true);
    const std::wstring path = Wide(folder.Native("p.png"));
    ASSERT_EQ(ImgSaveFile(path.c_str(), &source, IMG_FILE_PNG, 24, 0), IMG_SUCCESS);
    struct Case {
        LONG width, height, bits, stride;
    };
    // Three targets for a 6 by 5 picture: the same size with tight rows, a larger one with 40-byte
    // rows of which 24 hold pixels, and a smaller one that takes only the top left 3 by 2.
    for (const Case& c : { Case { 6, 5, 32, 24 }, Case { 8, 7, 24, 40 }, Case { 3, 2, 32, 12 } }) {
        // The filler 0xEE tells bytes nobody wrote from those the load cleared to 0.
        std::vector<BYTE> memory(size_t(c.stride) * size_t(c.height), 0xEE);
        IMGBITMAPHANDLE target;
        // Size and depth are set first, then the caller's rows are attached with their own stride.
        // The load must write through this handle without replacing its memory.
        ASSERT_EQ(ImgInitBitmap(&target, c.width, c.height, c.bits), IMG_SUCCESS);
        ASSERT_EQ(ImgAttachBitmapMemory(&target, memory.data(), c.stride), IMG_SUCCESS);
        ASSERT_EQ(ImgLoadFileInto(path.c_str(), &target, IMG_ORDER_BGR, nullptr, nullptr), IMG_SUCCESS);
        const LONG bpp = c.bits / 8;
        for (LONG y = 0; y < c.height; ++y)
            for (LONG x = 0; x < c.width; ++x) {
                // The address is worked out from the stride and not through ImgGetRow, so the
                // check sees the memory just as its owner would.
                const BYTE* got = memory.data() + y * c.stride + x * bpp;
                // Three bytes are compared because a 24-bit target has no fourth. The source is
                // read at four bytes a pixel.
                if (x < 6 && y < 5)
                    EXPECT_EQ(std::memcmp(got, ImgGetRow(&source, y) + x * 4, 3), 0) << x << "," << y;
                else
                    EXPECT_EQ(got[0], 0) << "cleared outside the picture";
            }
        // Bytes past each row's pixels are the caller's own.
        if (c.stride > c.width * bpp) {
            // Only the 8 by 7 target gets here: its pixels end at byte 24 of a 40-byte row, so
            // byte 24 must still hold the filler.
            EXPECT_EQ(memory[size_t(c.width * bpp)], 0xEE);
        }
        ImgFreeBitmap(&target);
        EXPECT_EQ(memory[0], ImgGetRow(&source, 0)[0]) << "freeing leaves the caller's memory";
    }
    ImgFreeBitmap(&source);
}

TEST(PictureFiles, DepthOrderSizeAndRowCalls)
{
    IMGBITMAPHANDLE source = Pattern(8, 4, true);
    IMGBITMAPHANDLE grey, rgb;
    ASSERT_EQ(ImgConvertBitmapDepth(&grey, &source, 8, IMG_ORDER_BGR), IMG_SUCCESS);
    ASSERT_EQ(ImgConvertBitmapDepth(&rgb, &source, 24, IMG_ORDER_RGB), IMG_SUCCESS);
    const BYTE* s = ImgGetRow(&source, 1) + 2 * 4;
    EXPECT_EQ(ImgGetRow(&rgb, 1)[2 * 3], s[2]) << "red first";
    EXPECT_EQ(ImgGetRow(&rgb, 1)[2 * 3 + 2], s[0]);
    // The weights add up to 1000 and the 500 rounds to nearest, so white gives (255000 + 500) /
    // 1000 = 255 and stays white.
    EXPECT_EQ(ImgGetRow(&grey, 1)[2], BYTE((s[2] * 299 + s[1] * 587 + s[0] * 114 + 500) / 1000));
    EXPECT_EQ(grey.PaletteCount, 256u);

    // Rows: the bytes copied are bounded by the row.
    std::vector<BYTE> row(100, 0);
    // Row 3 is the last of four. A request for 100 bytes is cut to the row's 8 * 3 = 24, and the
    // count copied is the return value.
    EXPECT_EQ(ImgGetBitmapRow(&rgb, row.data(), 3, 100), 24);
    // Row 4 is one past the end and yields an error code, not a count of zero.
    EXPECT_EQ(ImgGetBitmapRow(&rgb, row.data(), 4, 100), IMG_ERROR_INV_PARAMETER);
    // Writing part of a row is allowed: 6 bytes are the first two pixels.
    EXPECT_EQ(ImgPutBitmapRow(&rgb, row.data(), 0, 6), 6);

    // Row order in memory follows the perspective; picture rows stay.
    const BYTE firstRow = ImgGetRow(&source, 0)[1];
    ASSERT_EQ(ImgChangeViewPerspective(&source, IMG_BOTTOM_LEFT), IMG_SUCCESS);
    EXPECT_EQ(ImgGetRow(&source, 0)[1], firstRow);
    // With the bottom row first in memory, picture row 0 is the last of the four stored rows,
    // three strides in. ImgGetRow hides this, while direct use of Data does not.
    EXPECT_EQ(source.Data[3 * source.BytesPerLine + 1], firstRow);

    // Resampling: every kind keeps a flat picture flat; halving averages pairs.
    for (UINT flags : { IMG_RESIZE_NEAREST, IMG_RESIZE_AVERAGE, IMG_RESIZE_BILINEAR }) {
        IMGBITMAPHANDLE flat;
        ImgCreateBitmap(&flat, 10, 6, 24);
        ImgFillBitmap(&flat, RGB(10, 20, 30));
        // Width grows from 10 to 23 while height shrinks from 6 to 3, so one call enlarges and
        // reduces at once.
        ASSERT_EQ(ImgResizeBitmap(&flat, 23, 3, flags), IMG_SUCCESS);
        EXPECT_EQ(flat.Width, 23);
        for (LONG y = 0; y < 3; ++y)
            EXPECT_EQ(ImgGetRow(&flat, y)[22 * 3 + 2], 10) << flags;
        ImgFreeBitmap(&flat);
    }
    IMGBITMAPHANDLE stripes;
    ImgCreateBitmap(&stripes, 4, 1, 8);
    const BYTE levels[4] = { 0, 100, 200, 250 };
    std::memcpy(stripes.Data, levels, 4);
    // Each new pixel is the mean of two old ones: (0 + 100) / 2 = 50 and (200 + 250) / 2 = 225.
    ASSERT_EQ(ImgResizeBitmap(&stripes, 2, 1, IMG_RESIZE_AVERAGE), IMG_SUCCESS);
    EXPECT_EQ(stripes.Data[0], 50);
    EXPECT_EQ(stripes.Data[1], 225);

    // Palette colours resolve through the bitmap's palette.
    stripes.PaletteCount = 2;
    // RGBQUAD stores blue, green, red, so { 3, 2, 1 } is the colour RGB(1, 2, 3).
    stripes.Palette[1] = RGBQUAD { 3, 2, 1, 0 };
    EXPECT_EQ(ImgResolveColour(&stripes, IMG_PALETTE_COLOUR(1)), RGB(1, 2, 3));
    // Entry 9 is past the palette's two entries and resolves to black; a plain RGB value, as in
    // the next check, passes through unchanged.
    EXPECT_EQ(ImgResolveColour(&stripes, IMG_PALETTE_COLOUR(9)), 0u);
    EXPECT_EQ(ImgResolveColour(&stripes, RGB(7, 8, 9)), RGB(7, 8, 9));
    for (IMGBITMAPHANDLE* b : { &source, &grey, &rgb, &stripes })
        ImgFreeBitmap(b);
}

TEST(PictureFiles, FailedSaveLeavesTheOldFile)
{
    TempFolder folder;
    const std::string name = folder.Native("keep.png");
    {
        // The inner block closes the stream before any save, so the three bytes are on disk and
        // the file is not held open.
        std::FILE* f = std::fopen(name.c_str(), "wb");
        std::fputs("old", f);
        std::fclose(f);
    }
    IMGBITMAPHANDLE empty;
    ImgInitBitmapHandle(&empty);
    // The handle has no pixels, so the save must fail without first truncating the file already at
    // that path.
    EXPECT_NE(ImgSaveFile(Wide(name).c_str(), &empty, IMG_FILE_PNG, 24, 0), IMG_SUCCESS);
    IMGBITMAPHANDLE source = Pattern(2, 2);
    // The picture is valid here, so the missing folder is the one cause of failure; saving does
    // not create folders.
    EXPECT_EQ(ImgSaveFile(Wide(folder.Native("no/such/folder.png")).c_str(), &source, IMG_FILE_PNG, 24, 0),
              IMG_ERROR_FILE_WRITE);
    std::FILE* f = std::fopen(name.c_str(), "rb");
    // The zeroed buffer has room for one byte more than is read, so the text is terminated. Asking
    // for 7 bytes and getting 3 also shows that nothing was appended.
    char text[8] = {};
    ASSERT_TRUE(f);
    EXPECT_EQ(std::fread(text, 1, 7, f), 3u);
    std::fclose(f);
    EXPECT_STREQ(text, "old");
    ImgFreeBitmap(&source);
}

} // namespace
