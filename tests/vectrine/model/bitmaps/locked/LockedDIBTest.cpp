// The global-memory DIB bitmap: its block layout, and .bmp files checked
// against their size before anything is read from them.
#include "model/bitmaps/LockedDIB.h"

#include <TestSupport/ArchiveBytes.h>
#include <TestSupport/Files.h>
#include <TestSupport/TempFolder.h>
#include <vnpath.h>
#include <windows.h>

#include <gtest/gtest.h>

using TestSupport::Bytes;

namespace {

// A .bmp file: 14-byte file header, 40-byte info header, colour table, rows.
struct Bmp {
    LONG width { 5 };
    LONG height { 3 };
    WORD bits { 24 };
    // Kept apart from the number of entries written, so a header can claim more colours than the
    // file holds.
    DWORD colours { 0 };  // biClrUsed
    DWORD table { 0 };    // entries written
    LONG xPelsPerMeter { 2835 };
    DWORD compression { 0 };
    DWORD headerSize { 40 };
    // Changes only the offset the header states. No bytes are inserted, so a positive value points
    // into the rows and a negative one into the colour table.
    long long offBitsDelta { 0 };
    long long rowsDelta { 0 };  // bytes more (or fewer) than the rows need

    Bytes Make() const
    {
        const size_t rowBytes = size_t(width) * bits / 8;
        // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits are 15 bytes and take
        // 16.
        const size_t stride = (rowBytes + 3) & ~size_t(3);
        // The height is widened before it is negated, because the most negative LONG has no
        // positive counterpart in 32 bits.
        const size_t rows = size_t(height < 0 ? -(long long)height : height) * stride;
        const DWORD offBits = DWORD(14 + 40 + table * 4 + offBitsDelta);
        Bytes b;
        // The file size is computed without rowsDelta, so it no longer matches the bytes written
        // once that is set.
        b.Ascii("BM").Dword(DWORD(14 + 40 + table * 4 + rows)).Dword(0).Dword(offBits);
        b.Dword(headerSize).Dword(DWORD(width)).Dword(DWORD(height)).Word(1).Word(bits).Dword(compression);
        b.Dword(0).Dword(DWORD(xPelsPerMeter)).Dword(2835).Dword(colours).Dword(0);
        // Entry i is the grey with i in all three colour bytes and a zero in the fourth.
        for (DWORD i = 0; i < table; ++i)
            b.Dword(i * 0x010101);
        // Headers that lie about huge sizes get a few rows only.
        const long long written = std::min<long long>((long long)rows + rowsDelta, 4096);
        // Row bytes count up from 0, so the first byte a loader keeps tells how far into the rows
        // it began. A negative count writes nothing.
        for (size_t i = 0; i < size_t(std::max<long long>(0, written)); ++i)
            b.Byte(BYTE(i));
        return b;
    }
};

// Passes the bytes through a real file, since LoadFile takes a path, and returns its answer so
// that callers can expect either outcome.
bool Load(LockedDIB& bitmap, const Bytes& bytes)
{
    TestSupport::TempFolder folder;
    const std::string name = folder.Native("p.bmp");
    TestSupport::WriteFileBytes(name, std::string(bytes.begin(), bytes.end()));
    return bitmap.LoadFile(VnFromNativePath(name).c_str());
}

TEST(LockedDIB, CreateLaysOutTheBlock)
{
    struct Case {
        LONG width, height, bits;
        LONG padding, biHeight;
    };
    // Padding fills rows to four bytes: 10 * 3 = 30 needs 2, 7 needs 1, 5 * 4 = 20 needs none. A
    // negative biHeight marks top-down rows; the 8-bit bitmap carries a positive one although it
    // was created top-down too.
    for (const Case& c : { Case { 10, 5, 24, 2, -5 }, Case { 7, 3, 8, 1, 3 }, Case { 5, 2, 32, 0, -2 } }) {
        LockedDIB bitmap;
        ASSERT_TRUE(bitmap.Create(c.width, c.height, c.bits, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, false, 0));
        EXPECT_EQ(bitmap.GetScanlinePadding(), c.padding);
        EXPECT_EQ(bitmap.GetHeader()->biHeight, c.biHeight);
        EXPECT_EQ(bitmap.GetHeader()->biSize, 40u);
        // Only 8-bit bitmaps have a colour table, 256 entries of four bytes.
        const size_t table = c.bits == 8 ? 1024 : 0;
        EXPECT_EQ(bitmap.GetBits(), reinterpret_cast<const BYTE*>(bitmap.GetHeader()) + 40 + table);
        EXPECT_EQ(bitmap.GetImageSize(), (c.width * c.bits / 8 + c.padding) * c.height);
        // Header, table and pixels share one global block that starts at the header, which is how
        // GlobalHandle can find it. The first case takes (30 + 2) * 5 + 40 = 200 bytes.
        EXPECT_EQ(GlobalSize(GlobalHandle(bitmap.GetHeader())), size_t(bitmap.GetImageSize()) + table + 40);
        if (c.bits == 8) {
            // The table starts right behind the header and runs downwards, from 255 at index 0 to
            // 0 at index 255.
            const auto* colours = reinterpret_cast<const RGBQUAD*>(bitmap.GetHeader() + 1);
            EXPECT_EQ(colours[0].rgbRed, 255);
            EXPECT_EQ(colours[255].rgbRed, 0);
        }
    }
    LockedDIB bitmap;
    ASSERT_TRUE(bitmap.Create(4, 4, 32, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, true, 0x00112233));
    // The last pixel is read to show that the fill reaches the end of the block.
    const BYTE* p = bitmap.GetBits(CPoint(3, 3));
    EXPECT_EQ(std::vector<BYTE>(p, p + 4), (std::vector<BYTE> { 0x11, 0x22, 0x33, 0x00 }));
    // An empty or negative height is refused, and so is a depth of 16 below.
    for (LONG bad : { -1, 0 })
        EXPECT_FALSE(bitmap.Create(4, bad, 32, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, false, 0));
    EXPECT_FALSE(bitmap.Create(4, 4, 16, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, false, 0));
}

TEST(LockedDIB, LoadsBmpFilesOfEachDepth)
{
    struct Case {
        WORD bits;
        LONG width;
        DWORD table;
        Kernel::ColourOrder order;
        LONG padding;
    };
    // The padding follows from five pixels a row: 15 + 1, 20 + 0 and 5 + 3 bytes. The 8-bit file
    // reports RGB order, unlike the other two.
    const Case cases[] = {
        { 24, 5, 0, Kernel::ColourOrder_BGR, 1 },
        { 32, 5, 0, Kernel::ColourOrder_BGR, 0 },
        { 8, 5, 256, Kernel::ColourOrder_RGB, 3 },
    };
    for (const Case& c : cases) {
        Bmp bmp;
        bmp.bits = c.bits;
        bmp.width = c.width;
        bmp.table = c.table;
        LockedDIB bitmap;
        ASSERT_TRUE(Load(bitmap, bmp.Make())) << c.bits;
        EXPECT_EQ(bitmap.Width(), 5);
        EXPECT_EQ(bitmap.Height(), 3);
        EXPECT_EQ(bitmap.GetBitsPerPixel(), c.bits);
        EXPECT_EQ(bitmap.GetColourOrder(), c.order);
        EXPECT_EQ(bitmap.GetScanlinePadding(), c.padding);
        EXPECT_EQ(bitmap.GetResolutionX(), 72) << "2835 pels per metre";
        // Finding byte 1 here also shows that the rows keep the file's order: were they flipped,
        // the memory would begin with the file's last row.
        EXPECT_EQ(bitmap.GetBits()[1], 1) << "the rows start where the file says";
    }
    // A shorter colour table and rows placed further on, as bfOffBits says.
    Bmp bmp;
    bmp.bits = 8;
    bmp.colours = bmp.table = 16;
    // The header now says 14 + 40 + 64 + 6 = 124 while the numbered bytes begin at 118, so the
    // first pixel must be 6. The six extra bytes below keep the full 3 * 8 bytes of rows available
    // after that offset.
    bmp.offBitsDelta = 6;
    bmp.rowsDelta = 6;
    LockedDIB bitmap;
    ASSERT_TRUE(Load(bitmap, bmp.Make()));
    EXPECT_EQ(bitmap.GetBits()[0], 6);
}

TEST(LockedDIB, BadBmpFilesAreRefused)
{
    struct Case {
        const char* name;
        void (*change)(Bmp&);
        size_t cut;  // bytes kept; 0 keeps all
    };
    // Each entry spoils one property of an otherwise loadable file. For example, 200 claimed
    // colours need 800 bytes where 8 are written, an offset 4 too small falls inside the last
    // table entry, and a height of 60000 needs 960000 bytes of rows where at most 4096 follow.
    const Case cases[] = {
        { "shorter than its header", [](Bmp&) {}, 30 },
        { "rows missing", [](Bmp& b) { b.rowsDelta = -1; }, 0 },
        { "header of 12 bytes", [](Bmp& b) { b.headerSize = 12; }, 0 },
        { "header of 124 bytes", [](Bmp& b) { b.headerSize = 124; }, 0 },
        { "16 bits", [](Bmp& b) { b.bits = 16; }, 0 },
        { "run-length rows", [](Bmp& b) { b.bits = 8, b.table = 256, b.compression = 1; }, 0 },
        { "300 colours", [](Bmp& b) { b.bits = 8, b.table = 256, b.colours = 300; }, 0 },
        { "colour table beyond the file", [](Bmp& b) { b.bits = 8, b.table = 2, b.colours = 200; }, 0 },
        { "bits before the table ends", [](Bmp& b) { b.bits = 8, b.table = 256, b.offBitsDelta = -4; }, 0 },
        { "bits past the end", [](Bmp& b) { b.offBitsDelta = 1 << 20; }, 0 },
        { "huge width", [](Bmp& b) { b.width = 0x7FFFFFFF; }, 0 },
        { "huge height", [](Bmp& b) { b.height = 60000; }, 0 },
        { "most negative height", [](Bmp& b) { b.height = LONG(0x80000000); }, 0 },
        { "zero width", [](Bmp& b) { b.width = 0; }, 0 },
    };
    for (const Case& c : cases) {
        Bmp bmp;
        c.change(bmp);
        Bytes bytes = bmp.Make();
        // Thirty bytes keep the file header and only the first 16 bytes of the info header.
        if (c.cut)
            bytes.resize(c.cut);
        LockedDIB bitmap;
        EXPECT_FALSE(Load(bitmap, bytes)) << c.name;
        // A refused file must leave the bitmap without pixels, not half set up.
        EXPECT_EQ(bitmap.GetBits(), nullptr) << c.name;
    }
    Bytes notBmp = Bmp().Make();
    // Breaks the "BM" signature and nothing else.
    notBmp[0] = 'X';
    LockedDIB bitmap;
    EXPECT_FALSE(Load(bitmap, notBmp));
    EXPECT_FALSE(bitmap.LoadFile(L"/no/such/file.bmp"));
}

TEST(LockedDIB, CloneAndCopyRectKeepTheDepth)
{
    LockedDIB bitmap;
    ASSERT_TRUE(bitmap.Create(6, 4, 32, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, true, 0x80402010));
    *bitmap.GetBits(CPoint(5, 3)) = 0x99;
    std::unique_ptr<Kernel::CBaseBitmap> clone(bitmap.Clone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetBitsPerPixel(), 32);
    EXPECT_EQ(*clone->GetBits(CPoint(5, 3)), 0x99);
    // Pixel (1, 1) of the part is (5, 3) of the bitmap. The 0x99 written to its first byte is
    // blue, which GetPixel returns in bits 16 to 23.
    std::unique_ptr<LockedBitmap> part(bitmap.CopyRect(CRect(4, 2, 6, 4)));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->Width(), 2);
    EXPECT_EQ(part->GetPixel(1, 1) & 0xFF0000, 0x990000u);
    EXPECT_EQ(part->GetPixel(0, 0), 0x80402010u);
}

} // namespace
