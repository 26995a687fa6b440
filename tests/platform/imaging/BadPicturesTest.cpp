// Damaged and lying picture files: every reader answers an error (or a
// picture of the size its header gives), never crashes, never allocates
// more than the toolkit's bounds.
#include "ImagingTestSupport.h"

#include <winbase.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace ImagingTest;

namespace {

// Encodes a small test picture in the given format and returns the file's bytes, which the tests
// then cut or damage.
std::vector<BYTE> Saved(int format, LONG bits)
{
    IMGBITMAPHANDLE source = Pattern(24, 16, true);
    HGLOBAL memory = nullptr;
    size_t size = 0;
    // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(ImgSaveMemory(&source, &memory, &size, format, bits, 0), IMG_SUCCESS);
    ImgFreeBitmap(&source);
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(memory));
    // The length is the one the save reported. A global block can be larger than what was asked
    // for.
    std::vector<BYTE> copy(bytes, bytes + size);
    GlobalUnlock(memory);
    GlobalFree(memory);
    return copy;
}

// Loads at each depth; a success must agree with the file information.
void ExpectSafe(const std::vector<BYTE>& bytes, const char* what)
{
    SCOPED_TRACE(what);
    IMGFILEINFO info {};
    // Kept for the comparison below: a file that loads must also have been described, and with the
    // same size.
    const bool described = ImgFileInfoMemory(bytes.data(), bytes.size(), &info, nullptr) == IMG_SUCCESS;
    for (LONG bits : { 0, 8, 24, 32 }) {
        IMGBITMAPHANDLE bitmap;
        ImgInitBitmapHandle(&bitmap);
        IMGFILEINFO loadedInfo {};
        if (ImgLoadMemory(bytes.data(), bytes.size(), &bitmap, bits, IMG_ORDER_BGR, nullptr, &loadedInfo) !=
            IMG_SUCCESS) {
            // A failed load must leave no pixels behind, so there is nothing to free before going
            // on.
            EXPECT_EQ(bitmap.Data, nullptr);
            continue;
        }
        EXPECT_TRUE(described);
        EXPECT_EQ(bitmap.Width, info.Width);
        EXPECT_EQ(bitmap.Height, info.Height);
        // Widened before multiplying, so that a very large picture cannot overflow the product and
        // slip under the limit.
        EXPECT_LE(size_t(bitmap.BytesPerLine) * size_t(bitmap.Height), size_t(IMG_MAX_BYTES));
        ImgFreeBitmap(&bitmap);
    }
}

struct Format {
    int format;
    LONG bits;
    const char* name;
};

const Format kFormats[] = {
    { IMG_FILE_PNG, 32, "png" }, { IMG_FILE_PNG, 8, "png palette" }, { IMG_FILE_JPEG, 24, "jpeg" },
    { IMG_FILE_TIFF, 24, "tiff" }, { IMG_FILE_GIF, 8, "gif" }, { IMG_FILE_BMP, 24, "bmp" },
    { IMG_FILE_BMP, 8, "bmp palette" }, { IMG_FILE_BMP_RLE, 8, "bmp run lengths" },
    { IMG_FILE_BMP_RLE, 4, "bmp run lengths of 4 bits" }, { IMG_FILE_JP2, 24, "jp2" }, { IMG_FILE_J2K, 24, "j2k" },
};

TEST(BadPictures, TruncatedFilesOfEachFormat)
{
    for (const Format& f : kFormats) {
        const std::vector<BYTE> good = Saved(f.format, f.bits);
        // The cuts fall within the first bytes, at a third, at half, and one byte before the end.
        // A success is allowed, as a reader may well do without the last byte.
        for (size_t keep : { size_t(2), size_t(8), size_t(20), good.size() / 3, good.size() / 2, good.size() - 1 }) {
            std::vector<BYTE> cut(good.begin(), good.begin() + std::min(keep, good.size()));
            ExpectSafe(cut, (std::string(f.name) + " cut at " + std::to_string(keep)).c_str());
        }
    }
}

TEST(BadPictures, DamagedBytesOfEachFormat)
{
    for (const Format& f : kFormats) {
        // The step is a fortieth of the file but at least one byte, so a file of 400 bytes is hit
        // at 4, 14, 24 and so on. The first four bytes are left alone.
        const std::vector<BYTE> good = Saved(f.format, f.bits);
        // Bytes spread over the header and the data, each set to several values.
        for (size_t at = 4; at < good.size(); at += std::max<size_t>(1, good.size() / 40)) {
            for (BYTE value : { BYTE(0x00), BYTE(0xFF), BYTE(0x7F) }) {
                // Each round starts from the good file, so only one byte is ever wrong. Where it
                // already had that value the file stays whole, and ExpectSafe accepts that it
                // loads.
                std::vector<BYTE> bad = good;
                bad[at] = value;
                ExpectSafe(bad, (std::string(f.name) + " byte " + std::to_string(at)).c_str());
            }
        }
    }
}

// Writes the value low byte first, as BMP stores it: 300 becomes 2C 01 00 00. There is no check of
// the range, so at + 4 must not pass the end.
void Put32(std::vector<BYTE>& bytes, size_t at, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = BYTE(value >> (8 * i));
}

// Headers that claim far more than the file holds.
TEST(BadPictures, LyingHeadersAreRefused)
{
    // A good file to start from and the change that makes its header lie.
    struct Case {
        const char* name;
        int format;
        LONG bits;
        void (*lie)(std::vector<BYTE>&);
    };
    // BMP offsets count from the start of the file: 10 is where the pixels begin, 14 the header
    // size, 18 the width, 22 the height, 28 the bits per pixel, 30 the compression and 46 the
    // number of colours.
    const Case cases[] = {
        { "bmp huge width", IMG_FILE_BMP, 24, [](std::vector<BYTE>& b) { Put32(b, 18, 0x7FFFFFFF); } },
        { "bmp huge height", IMG_FILE_BMP, 24, [](std::vector<BYTE>& b) { Put32(b, 22, 60000); } },
        { "bmp most negative height", IMG_FILE_BMP, 24, [](std::vector<BYTE>& b) { Put32(b, 22, 0x80000000); } },
        { "bmp offset past the end", IMG_FILE_BMP, 24, [](std::vector<BYTE>& b) { Put32(b, 10, 0xFFFFFFF0); } },
        { "bmp header size 1000", IMG_FILE_BMP, 24, [](std::vector<BYTE>& b) { Put32(b, 14, 1000); } },
        // 300 colours read as the 256 an 8-bit table holds; the bits may not start inside them.
        { "bmp 300 colours, bits inside the table", IMG_FILE_BMP, 8,
          [](std::vector<BYTE>& b) {
              // The full table takes 256 * 4 = 1024 bytes from offset 54. Pixels said to start at
              // 118 would lie 16 entries into it.
              Put32(b, 46, 300);
              Put32(b, 10, 14 + 40 + 64);
          } },
        { "bmp 2 bits", IMG_FILE_BMP, 24, [](std::vector<BYTE>& b) { b[28] = 2; } },
        { "bmp run lengths of 24 bits", IMG_FILE_BMP, 24, [](std::vector<BYTE>& b) { Put32(b, 30, 1); } },
        { "bmp run lengths top down", IMG_FILE_BMP_RLE, 8, [](std::vector<BYTE>& b) { Put32(b, 22, DWORD(-16)); } },
        { "png huge size", IMG_FILE_PNG, 24,
          [](std::vector<BYTE>& b) {
              // Width and height in IHDR, big-endian; the checksum no longer holds either.
              b[16] = b[20] = 0x00;
              // With the bytes below, both sides become 0x0000FFFF, or 65535 pixels.
              b[17] = b[21] = 0x00;
              b[18] = b[22] = 0xFF;
              b[19] = b[23] = 0xFF;
          } },
        { "gif huge screen", IMG_FILE_GIF, 8,
          [](std::vector<BYTE>& b) { b[6] = b[7] = b[8] = b[9] = 0xFF; } },
        { "tiff huge width", IMG_FILE_TIFF, 24,
          [](std::vector<BYTE>& b) {
              // The first directory entry is the width (tag 256), here as a short or a long.
              const size_t dir = size_t(b[4]) | size_t(b[5]) << 8 | size_t(b[6]) << 16 | size_t(b[7]) << 24;
              // The directory is a 2-byte count and then entries of 12 bytes, so the first entry
              // ends at dir + 14. Its value sits 8 bytes in, at dir + 10.
              if (dir + 14 <= b.size())
                  Put32(b, dir + 10, 0x00FFFFFF);
          } },
    };
    for (const Case& c : cases) {
        std::vector<BYTE> bytes = Saved(c.format, c.bits);
        c.lie(bytes);
        // ExpectSafe alone would accept a picture that loads, so the check after it demands an
        // error.
        ExpectSafe(bytes, c.name);
        IMGBITMAPHANDLE bitmap;
        EXPECT_NE(ImgLoadMemory(bytes.data(), bytes.size(), &bitmap, 32, IMG_ORDER_BGR, nullptr, nullptr),
                  IMG_SUCCESS)
            << c.name;
    }
}

// A 4 x 2 picture of 8-bit run lengths, its runs given by hand.
std::vector<BYTE> RleBmp(const std::vector<BYTE>& runs)
{
    // File header, info header and four palette entries make 70 bytes, which is also where the
    // runs begin.
    std::vector<BYTE> b(14 + 40 + 4 * 4, 0);
    b[0] = 'B', b[1] = 'M';
    Put32(b, 2, DWORD(b.size() + runs.size()));
    Put32(b, 10, DWORD(b.size()));
    Put32(b, 14, 40);
    Put32(b, 18, 4);
    Put32(b, 22, 2);
    // One plane, 8 bits per pixel. The compression value 1 written next selects 8-bit run lengths.
    b[26] = 1, b[28] = 8;
    Put32(b, 30, 1);
    Put32(b, 46, 4);
    // Entries are stored blue, green, red, so the full byte goes to offset 2 for red, 1 for green
    // and 0 for blue.
    for (int i = 0; i < 4; ++i)  // the palette: black, red, green, blue
        b[54 + 4 * i + (i == 1 ? 2 : i == 2 ? 1 : 0)] = i ? 255 : 0;
    b.insert(b.end(), runs.begin(), runs.end());
    return b;
}

TEST(BadPictures, RunLengthsKeepToThePictureAndTheirBytes)
{
    struct Case {
        const char* name;
        std::vector<BYTE> runs;
        bool loads;
    };
    // A pair is a count and a colour. A count of 0 starts a command: 0 ends the row, 1 ends the
    // picture, 2 moves right and up by the next two bytes, and 3 or more copies that many literal
    // pixels, padded to an even number. In the first case 0, 2, 1, 0 skips one pixel and 0, 3, 3,
    // 3, 3, 0 sets three blue ones.
    const Case cases[] = {
        // Bottom row red, green; top row a move of one and a blue absolute run.
        { "whole", { 2, 1, 2, 2, 0, 0, 0, 2, 1, 0, 0, 3, 3, 3, 3, 0, 0, 1 }, true },
        { "a run past the row's end", { 5, 1, 0, 0, 0, 1 }, false },
        { "a move past the top", { 0, 2, 0, 3, 0, 1 }, false },
        { "an absolute run past the bytes", { 0, 9, 1, 2 }, false },
        { "no end", { 2, 1, 2, 2, 0, 0 }, false },
        { "rows past the top", { 0, 0, 0, 0, 4, 1, 0, 1 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<BYTE> bytes = RleBmp(c.runs);
        ExpectSafe(bytes, c.name);
        IMGBITMAPHANDLE bitmap;
        const bool loaded = ImgLoadMemory(bytes.data(), bytes.size(), &bitmap, 32, IMG_ORDER_BGR, nullptr, nullptr) == IMG_SUCCESS;
        EXPECT_EQ(loaded, c.loads);
        if (!loaded)
            continue;
        // Blue-green-red-alpha rows, the top row first.
        auto pixel = [&](LONG x, LONG y) {
            // Four bytes per pixel, because the picture was loaded at 32 bits.
            const BYTE* p = ImgGetRow(&bitmap, y) + x * 4;
            return std::vector<BYTE> { p[0], p[1], p[2] };
        };
        // BMP rows run from the bottom up, so the first row of runs appears at y = 1.
        EXPECT_EQ(pixel(0, 1), (std::vector<BYTE> { 0, 0, 255 }));
        EXPECT_EQ(pixel(3, 1), (std::vector<BYTE> { 0, 255, 0 }));
        EXPECT_EQ(pixel(0, 0), (std::vector<BYTE> { 0, 0, 0 }));  // passed over by the move
        EXPECT_EQ(pixel(1, 0), (std::vector<BYTE> { 255, 0, 0 }));
        EXPECT_EQ(pixel(3, 0), (std::vector<BYTE> { 255, 0, 0 }));
        ImgFreeBitmap(&bitmap);
    }
}

TEST(BadPictures, UnknownAndEmptyInput)
{
    IMGFILEINFO info {};
    IMGBITMAPHANDLE bitmap;
    const BYTE text[] = "hello, not a picture";
    EXPECT_EQ(ImgFileInfoMemory(text, sizeof(text), &info, nullptr), IMG_ERROR_FILE_FORMAT);
    // A length of 0 counts as an unknown format, whether or not there is a pointer.
    EXPECT_EQ(ImgLoadMemory(text, 0, &bitmap, 32, IMG_ORDER_BGR, nullptr, nullptr), IMG_ERROR_FILE_FORMAT);
    EXPECT_EQ(ImgLoadMemory(nullptr, 0, &bitmap, 32, IMG_ORDER_BGR, nullptr, nullptr), IMG_ERROR_FILE_FORMAT);
    // A file that cannot be read has an error of its own, apart from one whose content is not
    // recognised.
    EXPECT_EQ(ImgFileInfo(L"/no/such/picture.png", &info, nullptr), IMG_ERROR_FILE_READ);
    EXPECT_EQ(ImgFileInfo(L"/tmp", &info, nullptr), IMG_ERROR_FILE_READ) << "a folder is no picture";
}

} // namespace

// A packed DIB in a block: whatever its header says must lie inside the block.
TEST(BadPictures, DibsReachingPastTheirBlockAreRefused)
{
    // 3 x 2 pixels at 32 bits: a 40-byte header and two rows of 12 bytes.
    const auto dib = [](DWORD headerSize, DWORD compression, size_t extra) {
        // A packed DIB has no file header, so the info header starts at 0. The extra bytes make
        // room for the three colour masks, 12 in all, and the last 24 are the rows.
        std::vector<BYTE> block(headerSize + extra + 24, 0);
        Put32(block, 0, headerSize);
        Put32(block, 4, 3);
        Put32(block, 8, 2);
        block[12] = 1;
        block[14] = 32;
        Put32(block, 16, compression);
        return block;
    };
    // Each case names the bytes withheld from the end. In the fourth, 80 - 16 = 64 bytes would be
    // enough for a 40-byte header and its rows, so it fails only if the stated header size of 56
    // is respected. In the masks case 76 - 30 = 46 ends inside the masks, which run to 52.
    const struct {
        const char* name;
        std::vector<BYTE> block;
        size_t cut;  // bytes taken off the end
        int result;
    } cases[] = {
        { "fits exactly", dib(40, BI_RGB, 0), 0, IMG_SUCCESS },
        { "a row short", dib(40, BI_RGB, 0), 12, IMG_ERROR_BAD_DATA },
        { "a larger header", dib(56, BI_RGB, 0), 0, IMG_SUCCESS },
        { "a larger header, rows short", dib(56, BI_RGB, 0), 16, IMG_ERROR_BAD_DATA },
        { "masks", dib(40, BI_BITFIELDS, 12), 0, IMG_SUCCESS },
        { "masks past the end", dib(40, BI_BITFIELDS, 12), 30, IMG_ERROR_BAD_DATA },
        { "header past the end", dib(400, BI_RGB, 0), 400, IMG_ERROR_BAD_DATA },
    };
    for (const auto& c : cases) {
        IMGBITMAPHANDLE bitmap;
        // The handle is freed below even when the conversion fails, so it has to be in a defined
        // state first.
        ImgInitBitmapHandle(&bitmap);
        // The block itself stays whole and only the length passed in is shortened, so the result
        // depends on the reader checking against that length.
        EXPECT_EQ(ImgConvertFromDIBMemory(&bitmap, c.block.data(), c.block.size() - c.cut), c.result) << c.name;
        ImgFreeBitmap(&bitmap);
    }
}
