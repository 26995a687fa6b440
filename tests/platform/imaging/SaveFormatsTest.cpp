// Saving by the format numbers that carry a compression or colour model,
// at packed depths, interlaced and with a transparent index; animated GIF
// lists; bitmaps as packed DIBs. ImageMagick's identify reads what we wrote.
#include "ImagingTestSupport.h"

#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace ImagingTest;
using TestSupport::RunProgram;
using TestSupport::TempFolder;

namespace {

// An 8-bit bitmap of n palette colours in vertical bands.
IMGBITMAPHANDLE Bands(LONG width, LONG height, UINT colours)
{
    IMGBITMAPHANDLE bitmap;
    ImgCreateBitmap(&bitmap, width, height, 8);
    bitmap.PaletteCount = colours;
    // The casts wrap on purpose for larger palettes. Entries still differ, because i * 37 modulo
    // 256 gives a different red for each i below 256, so exact read-back can tell the indices
    // apart.
    for (UINT i = 0; i < colours; ++i)
        bitmap.Palette[i] = RGBQUAD { BYTE(i * 255 / colours), BYTE(255 - i * 9), BYTE(i * 37), 0 };
    // The index stays below the number of colours: at width 40 with 16 colours the last column
    // gives 39 * 16 / 40 = 15. With 200 colours just 40 of them appear, from 0 to 195 in steps of
    // 5.
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x)
            ImgGetRow(&bitmap, y)[x] = BYTE(x * colours / width);
    return bitmap;
}

std::string Identify(const std::string& format, const std::string& file)
{
    std::string out;
    RunProgram({ "identify", "-format", format, file }, &out);
    return out;
}

TEST(SaveFormats, FormatNumbersWriteTheirCompressionAndColours)
{
    TempFolder folder;
    struct Case {
        int format;
        LONG bits;
        UINT colours;  // 0: a 32-bit picture
        const char* name;
        const char* identify;  // depth, colour space, compression, interlace
        bool readBack;  // our own reader gives the pixels back exactly
    };
    // The CMYK and JPEG 2000 rows are checked for what identify reports but not for exact pixels.
    // The others are lossless and must return the same picture.
    const Case cases[] = {
        { IMG_FILE_TIF, 24, 0, "none.tif", "8 sRGB None None", true },
        { IMG_FILE_TIF_LZW, 24, 0, "lzw.tif", "8 sRGB LZW None", true },
        { IMG_FILE_TIF_PACKBITS, 24, 0, "packbits.tif", "8 sRGB RLE None", true },
        { IMG_FILE_TIF_CMYK, 24, 0, "cmyk.tif", "8 CMYK None None", false },
        { IMG_FILE_TIF_CMYK_LZW, 32, 0, "cmyk-lzw.tif", "8 CMYK LZW None", false },
        { IMG_FILE_TIF_CMYK_PACKBITS, 24, 0, "cmyk-packbits.tif", "8 CMYK RLE None", false },
        { IMG_FILE_TIF, 4, 16, "four.tif", "4 sRGB None None", true },
        { IMG_FILE_TIF, 1, 2, "one.tif", "1 sRGB None None", true },
        { IMG_FILE_BMP_WIN, 4, 16, "four.bmp", "4 sRGB None None", true },
        { IMG_FILE_BMP_WIN, 1, 2, "one.bmp", "1 sRGB None None", true },
        { IMG_FILE_BMP_RLE, 8, 200, "rle8.bmp", "8 sRGB RLE None", true },
        { IMG_FILE_BMP_RLE, 4, 16, "rle4.bmp", "4 sRGB RLE None", true },
        { IMG_FILE_PNG, 2, 4, "two.png", "8 sRGB Zip None", true },
        { IMG_FILE_GIF, 3, 8, "three.gif", "8 sRGB LZW None", true },
        { IMG_FILE_JP2_FILE, 24, 0, "file.jp2", "8 sRGB JPEG2000 None", false },
        { IMG_FILE_J2K_STREAM, 24, 0, "stream.j2k", "8 sRGB JPEG2000 None", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Packed depths get a palette picture with no more colours than they can hold, such as 16
        // for 4 bits, so nothing has to be reduced and exact read-back is a fair demand.
        IMGBITMAPHANDLE bitmap = c.colours ? Bands(40, 12, c.colours) : Pattern(40, 12, true);
        bitmap.XResolution = bitmap.YResolution = 300;
        const std::string file = folder.Native(c.name);
        ASSERT_EQ(ImgSaveFile(Wide(file).c_str(), &bitmap, c.format, c.bits, 0), IMG_SUCCESS);
        EXPECT_EQ(Identify("%z %[colorspace] %C %[interlace]", file), c.identify);
        if (c.readBack) {
            // Psnr needs two pictures of one layout, so the source is expanded to 32 bits through
            // its palette and the file is loaded at the same depth.
            IMGBITMAPHANDLE mine, back;
            ASSERT_EQ(ImgConvertBitmapDepth(&mine, &bitmap, 32, IMG_ORDER_BGR), IMG_SUCCESS);
            ASSERT_EQ(ImgLoadFile(Wide(file).c_str(), &back, 32, IMG_ORDER_BGR, nullptr, nullptr), IMG_SUCCESS);
            EXPECT_EQ(Psnr(mine, back), 99.0);
            // GIF has no field for dots per inch, so the 300 set above is lost and the loader
            // reports 96.
            EXPECT_EQ(back.XResolution, std::string(c.name).find(".gif") == std::string::npos ? 300 : 96);
            ImgFreeBitmap(&mine);
            ImgFreeBitmap(&back);
        }
        ImgFreeBitmap(&bitmap);
    }
    // A palette of more colours than the depth holds is refused for packing
    // only where it cannot be reduced: deeper pictures are reduced.
    IMGBITMAPHANDLE deep = Pattern(16, 16, true);
    ASSERT_EQ(ImgSaveFile(Wide(folder.Native("reduced.png")).c_str(), &deep, IMG_FILE_PNG, 4, 0), IMG_SUCCESS);
    // In a PNG header colour type 3 means palette colour, so "4 3" shows that the 32-bit picture
    // was reduced to a palette and packed at 4 bits.
    EXPECT_EQ(Identify("%[png:IHDR.bit-depth-orig] %[png:IHDR.color-type-orig]", folder.Native("reduced.png")), "4 3");
    ImgFreeBitmap(&deep);
}

TEST(SaveFormats, InterlaceAndTransparentIndexAreWritten)
{
    TempFolder folder;
    IMGSAVEOPTIONS options;
    ASSERT_EQ(ImgGetDefaultSaveOptions(&options), IMG_SUCCESS);
    // Set on top of the defaults, so the other options keep the values the library gave them.
    options.Flags = IMG_SAVE_INTERLACE;
    for (const char* name : { "interlaced.gif", "interlaced.png" }) {
        SCOPED_TRACE(name);
        // The 21 rows are not a multiple of 8, so the interlace passes have unequal lengths and a
        // wrong row order would show up in the pixel checks.
        IMGBITMAPHANDLE bitmap = Bands(33, 21, 6);
        bitmap.Flags.Transparency = 1;
        bitmap.Transparency = IMG_PALETTE_COLOUR(2);
        const std::string file = folder.Native(name);
        const int format = std::strstr(name, ".gif") ? IMG_FILE_GIF : IMG_FILE_PNG;
        ASSERT_EQ(ImgSaveFileWithOptions(Wide(file).c_str(), &bitmap, format, 8, 0, &options), IMG_SUCCESS);
        // identify may name the scheme differently for the two formats, so the check only rules
        // out None.
        EXPECT_NE(Identify("%[interlace]", file), "None");
        // Read back by us: the rows in order, the transparent entry's pixels clear.
        IMGBITMAPHANDLE back;
        ASSERT_EQ(ImgLoadFile(Wide(file).c_str(), &back, 32, IMG_ORDER_BGR, nullptr, nullptr), IMG_SUCCESS);
        for (LONG y = 0; y < 21; ++y)
            for (LONG x = 0; x < 33; ++x) {
                // Index 2 fills columns 11 to 16, since 11 * 6 / 33 = 2 and 17 * 6 / 33 = 3. There
                // the alpha must be 0 and the colour is left unchecked.
                const BYTE index = ImgGetRow(&bitmap, y)[x];
                const BYTE* p = ImgGetRow(&back, y) + x * 4;
                ASSERT_EQ(p[3], index == 2 ? 0 : 255) << x << "," << y;
                if (index != 2) {
                    ASSERT_EQ(p[2], bitmap.Palette[index].rgbRed);
                }
            }
        ImgFreeBitmap(&back);
        ImgFreeBitmap(&bitmap);
    }
}

TEST(SaveFormats, BitmapListsBecomeAnimatedGifs)
{
    TempFolder folder;
    const std::string file = folder.Native("frames.gif");
    HIMGBITMAPLIST list = nullptr;
    ASSERT_EQ(ImgCreateBitmapList(&list), IMG_SUCCESS);
    for (UINT i = 0; i < 3; ++i) {
        IMGBITMAPHANDLE frame = Bands(24, 16, 4);
        // Blue is the first field, so the frames start with blue 0, 100 and 200. If the file kept
        // one shared table, the pages read back below would not differ.
        frame.Palette[0] = RGBQUAD { BYTE(i * 100), 0, 0, 0 };  // each its own first colour
        frame.Delay = 5 + i;
        ImgInsertBitmapListItem(list, IMG_APPEND, &frame);
    }
    IMGSAVEOPTIONS options;
    ImgGetDefaultSaveOptions(&options);
    options.Flags = IMG_SAVE_LOOP;
    options.LoopCount = 4;
    // Two bits hold just the four colours of each frame.
    ASSERT_EQ(ImgSaveBitmapList(Wide(file).c_str(), list, IMG_FILE_GIF, 2, 0, &options), IMG_SUCCESS);
    // %T is the delay in hundredths of a second, so 5, 6 and 7 show that each frame kept its own
    // delay and its place.
    EXPECT_EQ(Identify("%T %w,", file), "5 24,6 24,7 24,");
    for (UINT page = 0; page < 3; ++page) {
        IMGLOADOPTIONS load;
        ImgGetDefaultLoadOptions(&load);
        load.PageNumber = int(page);
        IMGBITMAPHANDLE back;
        ASSERT_EQ(ImgLoadFile(Wide(file).c_str(), &back, 32, IMG_ORDER_BGR, &load, nullptr), IMG_SUCCESS);
        EXPECT_EQ(ImgGetRow(&back, 0)[0], page * 100);  // the frame's own table
        ImgFreeBitmap(&back);
    }
    // Only GIF, only 8-bit frames, only 1 to 8 bits.
    EXPECT_EQ(ImgSaveBitmapList(Wide(file).c_str(), list, IMG_FILE_PNG, 8, 0, nullptr), IMG_ERROR_FEATURE);
    EXPECT_EQ(ImgSaveBitmapList(Wide(file).c_str(), list, IMG_FILE_GIF, 24, 0, nullptr), IMG_ERROR_INV_PARAMETER);
    // A single 32-bit frame at the end makes the whole list unfit, although the call is otherwise
    // one that could succeed.
    IMGBITMAPHANDLE deep = Pattern(4, 4);
    ImgInsertBitmapListItem(list, IMG_APPEND, &deep);
    EXPECT_EQ(ImgSaveBitmapList(Wide(file).c_str(), list, IMG_FILE_GIF, 8, 0, nullptr), IMG_ERROR_INV_PARAMETER);
    ImgDestroyBitmapList(list);
}

TEST(SaveFormats, BitmapsBecomePackedDibs)
{
    // The 7-pixel width forces padding, as DIB rows end on four-byte bounds: 7 bytes become 8 at 8
    // bits, and 21 become 24 at 24 bits.
    for (LONG bits : { 8, 24, 32 }) {
        SCOPED_TRACE(bits);
        IMGBITMAPHANDLE source = bits == 8 ? Bands(7, 5, 3) : Pattern(7, 5, true);
        // The converted picture takes the place of the source. The old pixels are freed before the
        // handle is overwritten, since afterwards nothing would refer to them.
        if (bits == 24) {
            IMGBITMAPHANDLE deep;
            ImgConvertBitmapDepth(&deep, &source, 24, IMG_ORDER_BGR);
            ImgFreeBitmap(&source);
            source = deep;
        }
        HGLOBAL dib = nullptr;
        ASSERT_EQ(ImgConvertToDIB(&source, &dib), IMG_SUCCESS);
        const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
        // A 32-bit bitmap is written as 24 bits, so its alpha does not travel with the DIB.
        EXPECT_EQ(header->biBitCount, bits == 8 ? 8 : 24);
        EXPECT_EQ(header->biHeight, 5);  // rows from the bottom
        IMGBITMAPHANDLE back, mine;
        // The packed block holds header, palette and rows together, so one pointer and the block's
        // size are all the reader needs. It must stay locked until this call is done.
        ASSERT_EQ(ImgConvertFromDIBMemory(&back, header, GlobalSize(dib)), IMG_SUCCESS);
        ImgConvertBitmapDepth(&mine, &source, 32, IMG_ORDER_BGR);
        EXPECT_EQ(Psnr(mine, back), 99.0);
        GlobalUnlock(dib);
        GlobalFree(dib);
        ImgFreeBitmap(&back);
        ImgFreeBitmap(&mine);
        ImgFreeBitmap(&source);
    }
    IMGBITMAPHANDLE empty;
    ImgInitBitmapHandle(&empty);
    HGLOBAL dib = nullptr;
    EXPECT_EQ(ImgConvertToDIB(&empty, &dib), IMG_ERROR_NO_BITMAP);
    // On failure the output handle stays null, so there is nothing for the caller to free.
    EXPECT_EQ(dib, nullptr);
}

} // namespace
