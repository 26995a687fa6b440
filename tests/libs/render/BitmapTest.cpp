// Library bitmaps from packed DIBs and files, their conversions, and the
// archive's checks on their sizes.
#include "RenderCheck.h"
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstring>
#include <functional>
#include <vngdi.h>

using namespace QuarnGDI;
using namespace rendercheck;

namespace {

// A packed DIB in movable global memory: header, table, rows (bottom-up
// when height is positive).
HGLOBAL PackedDib(int w, int h, int bits, const std::vector<DWORD> &table, const std::vector<BYTE> &rows)
{
    BITMAPINFOHEADER hdr {};
    hdr.biSize = 40;
    hdr.biWidth = w;
    hdr.biHeight = h;
    hdr.biPlanes = 1;
    hdr.biBitCount = WORD(bits);
    hdr.biCompression = BI_RGB;
    hdr.biClrUsed = DWORD(table.size());
    const size_t size = 40 + table.size() * 4 + rows.size();
    HGLOBAL mem = GlobalAlloc(GHND, size);
    BYTE *p = static_cast<BYTE *>(GlobalLock(mem));
    std::memcpy(p, &hdr, 40);
    if (!table.empty())
        std::memcpy(p + 40, table.data(), table.size() * 4);
    std::memcpy(p + 40 + table.size() * 4, rows.data(), rows.size());
    GlobalUnlock(mem);
    return mem;
}

}  // namespace

TEST(QuarnGDIBitmap, PackedDibsKeepTheirPixelsAndTables)
{
    // 2 x 2 at 8 bits, bottom-up: the first stored row is the picture's bottom.
    HGLOBAL dib8 = PackedDib(2, 2, 8, { 0x00FF0000, 0x0000FF00, 0x000000FF }, { 0, 1, 0, 0, 2, 2, 0, 0 });
    CLtBitmap b;
    ASSERT_TRUE(b.CreateFromHglobal(dib8));
    EXPECT_EQ(b.GetBitsPerPixel(), 8);
    EXPECT_EQ(b.GetPixel(0, 0), 0xFF0000FFu);  // top row: index 2, blue
    EXPECT_EQ(b.GetPixel(0, 1), 0xFFFF0000u);  // bottom row: index 0, red
    EXPECT_EQ(b.GetPixel(1, 1), 0xFF00FF00u);
    GlobalFree(dib8);
    // 24 bits, top-down (negative height).
    HGLOBAL dib24 = PackedDib(1, -1, 24, {}, { 0x10, 0x20, 0x30, 0 });
    ASSERT_TRUE(b.CreateFromHglobal(dib24));
    EXPECT_EQ(b.GetPixel(0, 0), 0xFF302010u);
    GlobalFree(dib24);
    // Rows that the block does not hold are refused, not read.
    HGLOBAL shortDib = PackedDib(100, 100, 24, {}, { 1, 2, 3, 4 });
    EXPECT_FALSE(b.CreateFromHglobal(shortDib));
    GlobalFree(shortDib);
    EXPECT_FALSE(b.CreateFromHglobal(nullptr));
}

TEST(QuarnGDIBitmap, DepthsAlphaAndSizeConvert)
{
    CLtBitmap b(3, 2, 32);
    auto *row = reinterpret_cast<DWORD *>(b.GetBits(CPoint(0, 0)));
    row[0] = 0x80FF0000;
    ASSERT_TRUE(b.AdjustBitmapDepth(24));
    EXPECT_EQ(b.GetPixel(0, 0), 0xFFFF0000u);  // the alpha byte is gone
    CLtBitmap mask(3, 2, 8);
    mask.GetBits(CPoint(0, 0))[0] = 64;
    b.SetBitmapAlpha(&mask);
    EXPECT_EQ(b.GetPixel(0, 0) >> 24, 64u);
    ASSERT_TRUE(b.AdjustBitmapDepth(8));
    EXPECT_EQ(b.GetPixel(0, 0) & 0xFF, 76u);  // red's brightness
    ASSERT_TRUE(b.Resize(6, 4));
    EXPECT_EQ(b.Width(), 6);
    EXPECT_TRUE(b.HasBitmapAlpha());
    EXPECT_FALSE(b.Resize(0, 4));
    EXPECT_FALSE(CLtBitmap().Create(70000, 1, 24));
}

TEST(QuarnGDIBitmap, FilesSaveAndLoadBack)
{
    char dir[] = "/tmp/quarngdi-bmp-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/picture.png";
    CLtBitmap b(4, 3, 32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) reinterpret_cast<DWORD *>(b.GetBits(CPoint(0, y)))[x] = 0xFF000000u | (x * 60 << 16) | (y * 80);
    reinterpret_cast<DWORD *>(b.GetBits(CPoint(0, 0)))[0] = 0x40112233;
    ASSERT_TRUE(b.Save(CString(path.c_str())));
    CLtBitmap back;
    ASSERT_TRUE(back.Load(CString(path.c_str())));
    EXPECT_EQ(back.GetBitsPerPixel(), 32);
    EXPECT_TRUE(back == b);
    EXPECT_FALSE(back.Load(_T("/nonexistent/picture.png")));
    unlink(path.c_str());
    rmdir(dir);
}

TEST(QuarnGDIBitmap, ArchivedSizesBeyondTheDataAreRefused)
{
    CLtBitmap b(4, 4, 24);
    auto bytes = StoreArchive([&](CArchive &ar) { ar << static_cast<const CObject *>(&b); });
    // Class header, then own schema, the base bitmap's part (schema, order,
    // origin), then width and height.
    const size_t at = 6 + bytes[4] + 4 + 12;
    bytes[at] = 0xFF;  // width 255: more pixels than the archive holds
    EXPECT_EQ(LoadCause(bytes, [](CArchive &ar) { CObject *o = nullptr; ar >> o; }), CArchiveException::endOfFile);
    bytes[at + 2] = 0x7F;  // width beyond any bitmap
    EXPECT_EQ(LoadCause(bytes, [](CArchive &ar) { CObject *o = nullptr; ar >> o; }), CArchiveException::badIndex);
}

TEST(QuarnGDIBitmap, TransparencyAttributesClearMatchingPixelsByColourOrPaletteIndex)
{
    using QuarnGDI::CLtBitmap;
    using QuarnGDI::CTransparencyAttributes;
    // Four pixels of a palette picture: indices 0, 1, 2, 2; entries black, white, and white again.
    CLtBitmap palette;
    ASSERT_TRUE(palette.Create(4, 1, 8));
    const DWORD entries[] = { 0x000000, 0xFFFFFF, 0xFFFFFF };
    palette.SetPalette(entries, 3);
    BYTE *row = palette.GetBits(CPoint(0, 0));
    row[0] = 0, row[1] = 1, row[2] = 2, row[3] = 2;

    struct Case {
        const char *what;
        std::function<void(CTransparencyAttributes &)> set;
        std::vector<BYTE> alpha;  // of the four pixels; empty: nothing changes
    };
    const Case cases[] = {
        { "index 2 only, not the same colour at index 1", [](CTransparencyAttributes &a) { a.SetTransparentIndex(2); }, { 255, 255, 0, 0 } },
        { "white by colour", [](CTransparencyAttributes &a) { a.SetTransparentRGB(RGB(255, 255, 255)); }, { 255, 0, 0, 0 } },
        { "full black ink is black", [](CTransparencyAttributes &a) { a.SetTransparentCMYK(0, 0, 0, 255); }, { 0, 255, 255, 255 } },
        { "a colour the picture lacks", [](CTransparencyAttributes &a) { a.SetTransparentRGB(RGB(1, 2, 3)); }, {} },
        { "an index past the table", [](CTransparencyAttributes &a) { a.SetTransparentIndex(300); }, {} },
        { "nothing", [](CTransparencyAttributes &) {}, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CTransparencyAttributes attributes;
        c.set(attributes);
        Kernel::CPtr<CLtBitmap> masked;
        masked.Attach(attributes.Apply(palette));
        if (c.alpha.empty()) {
            EXPECT_FALSE(masked);
            continue;
        }
        ASSERT_TRUE(masked);
        for (LONG x = 0; x < 4; ++x) EXPECT_EQ(masked->GetPixel(x, 0) >> 24, c.alpha[x]) << x;
    }
}
