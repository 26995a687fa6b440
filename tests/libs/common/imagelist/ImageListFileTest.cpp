// "stv" image lists: written by our writer and read back, damaged files refused,
// and a list being written replacing the old one only when it is finished.
#include <Common/PNGListFile.h>

#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

namespace {

// A bitmap whose pixels depend on their place and on a seed.
IMGBITMAPHANDLE Pattern(LONG width, LONG height, LONG bitsPerPixel, int seed)
{
    IMGBITMAPHANDLE bitmap;
    EXPECT_EQ(IMG_SUCCESS, ImgCreateBitmap(&bitmap, width, height, bitsPerPixel));
    for (LONG y = 0; y < height; ++y) {
        BYTE* row = ImgGetRow(&bitmap, y);
        // x counts bytes, not pixels, and stops before any padding at the end of the row. Values
        // wrap at 256; byte 1 of row 2 with seed 3 is 7 + 26 + 93 = 126.
        for (LONG x = 0; x < width * bitsPerPixel / 8; ++x)
            row[x] = BYTE(x * 7 + y * 13 + seed * 31);
    }
    // The caller owns the pixels behind the returned handle and has to free them with
    // ImgFreeBitmap.
    return bitmap;
}

// Sizes and depth are compared first, since the row loop relies on both bitmaps having the same
// shape. Rows are compared one by one over their used bytes, so padding does not count.
bool SamePixels(const IMGBITMAPHANDLE& a, const IMGBITMAPHANDLE& b)
{
    if (a.Width != b.Width || a.Height != b.Height || a.BitsPerPixel != b.BitsPerPixel)
        return false;
    for (LONG y = 0; y < a.Height; ++y)
        if (std::memcmp(ImgGetRow(&a, y), ImgGetRow(&b, y), size_t(a.Width * a.BitsPerPixel / 8)) != 0)
            return false;
    return true;
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<BYTE> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// Truncates first, so a shorter damaged copy keeps no tail of the one written before it.
void Write(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Overwrites four bytes in place, lowest byte first, whatever the machine's own order; the vector
// must already reach to at + 4.
void Put32(std::vector<BYTE>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = BYTE(value >> (8 * i));
}

// Gives each test its own folder and a writer for lists whose image i is Pattern with seed i. A
// reader can thus rebuild the expected pixels from the index alone.
class ImageList : public testing::Test
{
protected:
    // Writes a list of `count` images at that depth; true when it was finished.
    bool WriteList(const std::string& path, UINT rate, int count, LONG bitsPerPixel)
    {
        // The image is freed before the result is looked at, so a refused write leaks nothing.
        // Close has the last word: only its result tells that the list was finished.
        QCPNGListFile list;
        if (!list.WriteOpen(CString(path.c_str()), rate))
            return false;
        for (int i = 0; i < count; ++i) {
            IMGBITMAPHANDLE image = Pattern(7, 5, bitsPerPixel, i);
            const BOOL written = list.ImageWrite(&image);
            ImgFreeBitmap(&image);
            if (!written)
                return false;
        }
        return list.Close() != FALSE;
    }

    TestSupport::TempFolder folder;
};

TEST_F(ImageList, WrittenListsReadBackImageByImage)
{
    // At a width of 7 the rows use 7, 21 and 28 bytes, so lengths that are no multiple of four are
    // covered too.
    for (LONG bits : { 8, 24, 32 }) {
        SCOPED_TRACE(bits);
        const std::string path = folder.Native("list" + std::to_string(bits) + ".stv");
        ASSERT_TRUE(WriteList(path, 25, 4, bits));
        QCPNGListFile list;
        ASSERT_TRUE(list.ReadOpen(CString(path.c_str())));
        EXPECT_EQ(25u, list.GetFrameRate());
        ASSERT_EQ(4u, list.GetImageCount());
        IMGBITMAPHANDLE held;
        // The handle is put into a defined empty state first; ImageCreateRead then makes the
        // bitmap that the reads below fill again.
        ImgInitBitmapHandle(&held);
        ASSERT_TRUE(list.ImageCreateRead(0, &held));
        // Read in another order into the same bitmap.
        for (UINT index : { 3u, 1u, 2u, 0u }) {
            // The order goes back and forth, so each image has to be found through the table
            // rather than by reading on. Fitting size and depth let one bitmap serve them all.
            ASSERT_TRUE(list.ImageRead(index, &held));
            IMGBITMAPHANDLE expected = Pattern(7, 5, bits, int(index));
            EXPECT_TRUE(SamePixels(expected, held)) << index;
            ImgFreeBitmap(&expected);
        }
        // Four images have the indices 0 to 3, so 4 is the first one past the end.
        EXPECT_FALSE(list.ImageRead(4, &held));
        ImgFreeBitmap(&held);
    }
}

TEST_F(ImageList, HeaderAndTableAreLaidOutAsDocumented)
{
    const std::string path = folder.Native("layout.stv");
    ASSERT_TRUE(WriteList(path, 12, 2, 24));
    const auto bytes = Bytes(path);
    // The header takes 24 bytes and each of the two table entries 12, so a list that holds image
    // data is longer than 48. This also keeps the fixed indices below inside the vector.
    ASSERT_GT(bytes.size(), 24u + 2 * 12u);
    EXPECT_EQ(0, std::memcmp(bytes.data(), "STVL", 4));
    // Fields are 32 bits with the lowest byte first, so for small values one byte is enough: the
    // version at 4, the rate at 8 and the count at 12.
    EXPECT_EQ(1, bytes[4]);
    EXPECT_EQ(12, bytes[8]);
    EXPECT_EQ(2, bytes[12]);
    // The table sits at the end; its first image starts right after the header with
    // the PNG signature.
    const size_t table = bytes[16] | bytes[17] << 8 | bytes[18] << 16;
    // Three bytes of the table's offset are put together above, which is enough for a list under
    // 16 MB.
    EXPECT_EQ(bytes.size(), table + 2 * 12);
    // An entry begins with the offset of its image, and the first image follows the 24-byte
    // header.
    EXPECT_EQ(24, bytes[table]);
    EXPECT_EQ(0, std::memcmp(&bytes[24], "\x89PNG", 4));
}

TEST_F(ImageList, DamagedListsAreRefused)
{
    const std::string good = folder.Native("good.stv");
    ASSERT_TRUE(WriteList(good, 25, 3, 24));
    const auto bytes = Bytes(good);
    // Taken from the sound file; the two cases that damage a table entry capture it.
    const size_t table = bytes[16] | bytes[17] << 8 | bytes[18] << 16;
    struct Damage {
        const char* what;
        std::function<void(std::vector<BYTE>&)> apply;
        bool opens;  // the header and table are sound; only an image is damaged
    };
    // Each case spoils one thing. A count of 4 needs 48 bytes of table where three entries have
    // 36, and for the huge count a product kept in 32 bits would wrap. The last case overwrites
    // bytes 30 to 69, which lie within the first image, so header and table stay sound.
    const Damage cases[] = {
        { "empty", [](auto& b) { b.clear(); }, false },
        { "cut in the header", [](auto& b) { b.resize(10); }, false },
        { "cut in the table", [](auto& b) { b.resize(b.size() - 5); }, false },
        { "other magic", [](auto& b) { b[0] = 'X'; }, false },
        { "newer version", [](auto& b) { Put32(b, 4, 2); }, false },
        { "huge count", [](auto& b) { Put32(b, 12, 0xFFFFFFFF); }, false },
        { "count beyond the table", [](auto& b) { Put32(b, 12, 4); }, false },
        { "table beyond the file", [](auto& b) { Put32(b, 16, 0x7FFFFFFF); }, false },
        { "image beyond the table", [&](auto& b) { Put32(b, table + 8, 0x10000); }, false },
        { "image inside the header", [&](auto& b) { Put32(b, table, 4); }, false },
        { "image bytes damaged", [](auto& b) { std::memset(&b[30], 0x55, 40); }, true },
    };
    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.what);
        // A fresh copy for each case, so damages do not add up.
        auto damaged = bytes;
        damage.apply(damaged);
        const std::string path = folder.Native("damaged.stv");
        Write(path, damaged);
        QCPNGListFile list;
        const bool opened = list.ReadOpen(CString(path.c_str())) != FALSE;
        EXPECT_EQ(damage.opens, opened);
        if (opened) {
            IMGBITMAPHANDLE image;
            ImgInitBitmapHandle(&image);
            // Image data is checked when it is read, not on opening: image 0 fails while image 1,
            // found through its own entry, still loads.
            EXPECT_FALSE(list.ImageCreateRead(0, &image));
            EXPECT_TRUE(list.ImageCreateRead(1, &image));
            ImgFreeBitmap(&image);
        }
    }
}

TEST_F(ImageList, UnfinishedListLeavesTheOldFileAsItWas)
{
    const std::string path = folder.Native("kept.stv");
    ASSERT_TRUE(WriteList(path, 25, 2, 24));
    const auto before = Bytes(path);
    {
        // The block ends the writer's life without a call to Close, so its destructor has to
        // finish the list.
        QCPNGListFile list;
        ASSERT_TRUE(list.WriteOpen(CString(path.c_str()), 30));
        IMGBITMAPHANDLE image = Pattern(7, 5, 32, 9);
        EXPECT_TRUE(list.ImageWrite(&image));
        ImgFreeBitmap(&image);
        // Not a picture: refused, and the list being written goes on.
        IMGBITMAPHANDLE none;
        ImgInitBitmapHandle(&none);
        EXPECT_FALSE(list.ImageWrite(&none));
        // The new list grows in a file beside the old one, named with ".part", so the old bytes
        // stay untouched.
        EXPECT_EQ(before, Bytes(path));
        // Reading the old list still works while the new one is written.
        QCPNGListFile reader;
        ASSERT_TRUE(reader.ReadOpen(CString(path.c_str())));
        EXPECT_EQ(2u, reader.GetImageCount());
    }
    // Finished when the writer went: the new list replaced the old one.
    QCPNGListFile list;
    // The reader was declared after the writer and so is destroyed first, before the new list
    // takes the old one's place.
    ASSERT_TRUE(list.ReadOpen(CString(path.c_str())));
    // The rate of 30 and the single image come from the new list; the refused bitmap was not
    // counted.
    EXPECT_EQ(30u, list.GetFrameRate());
    EXPECT_EQ(1u, list.GetImageCount());
    // A remaining ".part" file would mean that the new list was copied or dropped rather than
    // moved into place.
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

} // namespace
