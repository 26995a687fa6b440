// The toolkit-backed bitmap: picture files made by outside programs load at
// 32 bits with the alpha the rules give; the stored forms of documents
// round-trip, and damaged ones raise the archive exception.
#include "model/bitmaps/LockedLTB.h"

#include <afxdc.h>

#include <TestSupport/ArchiveBytes.h>
#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>
#include <TestSupport/TestScanner.h>
#include <vnpath.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

using TestSupport::Bytes;
using TestSupport::HasProgram;
using TestSupport::RunProgram;

namespace {

struct Fixture {
    const char* name;
    std::vector<std::string> make;  // the command after the program's name; the file last
    const char* program;
    LONG width, height;
    // Pixel (1, 1): blue, green, red, alpha; and (0, 0)'s alpha.
    BYTE expected[4];
    // Zero only for the GIF, whose white corner is its transparent colour.
    BYTE cornerAlpha;
    // The largest difference allowed in each of the four expected bytes, for lossy JPEG and for
    // rounding such as half of 255. The corner's alpha is compared exactly.
    int tolerance;
};

// A 4 x 3 picture: red, with pixel (0, 0) white (the transparent colour where there is one).
const Fixture kFixtures[] = {
    { "rgba.png", { "-size", "4x3", "xc:rgba(255,0,0,0.5)", "-fill", "white", "-draw", "point 0,0", "PNG32:" }, "convert", 4,
      3, { 0, 0, 255, 128 }, 255, 1 },
    { "photo.jpg", { "-size", "4x3", "xc:red", "-quality", "100" }, "convert", 4, 3, { 0, 0, 254, 255 }, 255, 3 },
    { "rgb.tif", { "-size", "4x3", "xc:red", "-fill", "white", "-draw", "point 0,0" }, "convert", 4, 3,
      { 0, 0, 255, 255 }, 255, 0 },
    { "key.gif", { "-size", "4x3", "xc:red", "-fill", "white", "-draw", "point 0,0", "-transparent", "white" },
      "convert", 4, 3, { 0, 0, 255, 255 }, 0, 0 },
    { "rgb.bmp", { "-size", "4x3", "xc:red", "-type", "TrueColor", "BMP3:" }, "convert", 4, 3, { 0, 0, 255, 255 },
      255, 0 },
    { "grey.png", { "-size", "4x3", "xc:gray50" }, "convert", 4, 3, { 127, 127, 127, 255 }, 255, 1 },
};

std::wstring Wide(const std::string& native)
{
    return VnFromNativePath(native);
}

TEST(LockedLTB, LoadsPicturesMadeByOutsidePrograms)
{
    if (!HasProgram("convert"))
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    TestSupport::TempFolder folder;
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.name);
        // The writer prefix and the path must form one argument, as in "PNG32:" followed directly
        // by the path. A name without a prefix stays an argument of its own.
        std::vector<std::string> args { f.program };
        args.insert(args.end(), f.make.begin(), f.make.end());
        // "BMP3:" and "PNG32:" name the writer before the path.
        if (args.back().back() == ':') {
            args.back() += folder.Native(f.name);
        } else {
            args.push_back(folder.Native(f.name));
        }
        ASSERT_EQ(RunProgram(args), 0);
        LockedLTB bitmap;
        ASSERT_TRUE(bitmap.LoadFile(Wide(folder.Native(f.name)).c_str()));
        EXPECT_EQ(bitmap.Width(), f.width);
        EXPECT_EQ(bitmap.Height(), f.height);
        EXPECT_EQ(bitmap.GetBitsPerPixel(), 32);
        EXPECT_EQ(bitmap.GetColourOrder(), Kernel::ColourOrder_BGR);
        EXPECT_EQ(bitmap.GetBitmapOrigin(), Kernel::Origin_TopDown);
        EXPECT_EQ(bitmap.GetClipRect(), CRect(0, 0, f.width, f.height));
        // Pixel (1, 1) lies clear of the white corner, so it shows the plain picture colour.
        const BYTE* p = bitmap.GetBits(CPoint(1, 1));
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(p[c], f.expected[c], f.tolerance) << "byte " << c;
        EXPECT_EQ(bitmap.GetBits(CPoint(0, 0))[3], f.cornerAlpha);
    }
}

TEST(LockedLTB, LoadsJpeg2000FromOpjCompress)
{
    if (!HasProgram("opj_compress") || !HasProgram("convert"))
        GTEST_SKIP() << "opj_compress (libopenjp2-tools) or convert is not installed";
    TestSupport::TempFolder folder;
    // The picture goes through a PPM file as input for opj_compress. PPM has no alpha, so the
    // loaded picture must come out opaque.
    ASSERT_EQ(RunProgram({ "convert", "-size", "16x8", "gradient:blue-yellow", "-depth", "8", folder.Native("g.ppm") }),
              0);
    std::string out;
    // Three resolutions mean two halvings, 16 x 8 down to 4 x 2, which a picture this small can
    // still give.
    ASSERT_EQ(RunProgram({ "opj_compress", "-n", "3", "-i", folder.Native("g.ppm"), "-o", folder.Native("g.jp2") }, &out), 0);
    LockedLTB bitmap;
    ASSERT_TRUE(bitmap.LoadFile(Wide(folder.Native("g.jp2")).c_str()));
    EXPECT_EQ(bitmap.Width(), 16);
    EXPECT_EQ(bitmap.Height(), 8);
    // Blue is byte 0 and red byte 2. Yellow has full red and no blue, so going from row 0 to row 7
    // the first falls and the other rises.
    const BYTE* top = bitmap.GetBits(CPoint(3, 0));
    const BYTE* bottom = bitmap.GetBits(CPoint(3, 7));
    EXPECT_GT(top[0], 200) << "blue at the top";
    EXPECT_LT(bottom[0], 50);
    EXPECT_GT(bottom[2], 200) << "yellow at the bottom";
    EXPECT_EQ(top[3], 255);
}

TEST(LockedLTB, A32BitPictureWithoutAlphaStaysVisible)
{
    TestSupport::TempFolder folder;
    LockedLTB source;
    // The top byte of the fill is 0, so every pixel is saved with alpha 0.
    ASSERT_TRUE(source.Create(3, 2, 32, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, true, 0x00336699));
    const std::wstring path = Wide(folder.Native("clear.png"));
    ASSERT_EQ(ImgSaveFile(path.c_str(), &source.GetHandle(), IMG_FILE_PNG, 32, 0), IMG_SUCCESS);
    LockedLTB bitmap;
    ASSERT_TRUE(bitmap.LoadFile(path.c_str()));
    // A picture whose alpha is zero throughout is loaded as opaque; taken literally, it would be
    // invisible. The colours must survive that change.
    EXPECT_TRUE(bitmap.IsFullyOpaque());
    EXPECT_EQ(bitmap.GetPixel(2, 1) & 0xFFFFFF, 0x336699u);
}

// Blue grows with x, green with y, and red varies slowly around 128; all pixels are opaque. Width
// and height must be at least 2, because the steps divide by one less. In an 8-wide bitmap, x = 3
// gives blue 3 * 255 / 7 = 109.
std::unique_ptr<LockedLTB> Gradient(LONG width, LONG height)
{
    auto bitmap = std::make_unique<LockedLTB>();
    // No fill is asked for, since the loops below write all four bytes of each pixel.
    bitmap->Create(width, height, 32, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, false, 0);
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) {
            BYTE* p = bitmap->GetBits(CPoint(x, y));
            p[0] = BYTE(x * 255 / (width - 1));
            p[1] = BYTE(y * 255 / (height - 1));
            p[2] = BYTE(128 + (x - y) / 4);
            p[3] = 255;
        }
    return bitmap;
}

TEST(LockedLTB, RawStoredFormReadsBackPixelEqual)
{
    auto source = Gradient(7, 5);
    // Only the clip's 5 x 3 pixels are stored, so pixel (x, y) read back must equal (x + 1, y + 1)
    // of the source.
    source->SetClipRect(CRect(1, 1, 6, 4));
    // The setting belongs to the class, not to one bitmap, so it is set explicitly before storing.
    LockedLTB::SetStoreAsImageFile(false);
    const Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) { source->Serialize(ar); });
    LockedLTB back;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    ASSERT_EQ(back.Width(), 5) << "the clip rectangle is stored";
    ASSERT_EQ(back.Height(), 3);
    for (LONG y = 0; y < 3; ++y)
        for (LONG x = 0; x < 5; ++x)
            ASSERT_EQ(back.GetPixel(x, y), source->GetPixel(x + 1, y + 1));
    // The base's marker and version, the kernel's part, then size 0 and the raw marker.
    EXPECT_EQ(TestSupport::Hex(Bytes(bytes.begin(), bytes.begin() + 8)), "9cffffff0a000000");
}

TEST(LockedLTB, ImageFileStoredFormIsCloseToTheBitmap)
{
    auto source = Gradient(64, 48);
    LockedLTB::SetStoreAsImageFile(true);
    const Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) { source->Serialize(ar); });
    // Put back at once, because the setting would otherwise carry over to later tests. Loading
    // below happens with it off, so the reader must recognise the picture form from the data
    // itself.
    LockedLTB::SetStoreAsImageFile(false);
    LockedLTB back;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    ASSERT_EQ(back.Width(), 64);
    ASSERT_EQ(back.Height(), 48);
    // Collects squared differences of the three colour bytes; alpha is left out and checked
    // separately at the end.
    double sum = 0;
    for (LONG y = 0; y < 48; ++y)
        for (LONG x = 0; x < 64; ++x)
            for (int c = 0; c < 3; ++c) {
                const double d = double(back.GetBits(CPoint(x, y))[c]) - source->GetBits(CPoint(x, y))[c];
                sum += d * d;
            }
    // The mean squared error is the sum over 64 * 48 * 3 = 9216 values. The 40 dB limit
    // corresponds to a mean of about 6.5, or roughly 2.5 levels per byte. An exact match gives
    // infinity, which passes too.
    const double psnr = 10 * std::log10(255.0 * 255.0 / (sum / (64 * 48 * 3)));
    std::printf("stored picture file: %zu bytes, PSNR %.1f dB\n", bytes.size(), psnr);
    EXPECT_GT(psnr, 40.0);
    EXPECT_TRUE(back.IsFullyOpaque());
}

// The stored form after the base's part (marker, version, the kernel's schema,
// colour order and origin).
Bytes Base()
{
    // The first two values are the eight bytes, 9cffffff 0a000000, that a freshly stored bitmap
    // must begin with.
    return Bytes().Dword(DWORD(-100)).Dword(10).Dword(1).Dword(1).Dword(0);
}

// After picture size 0, this form has the width at once where the newer raw form has the marker
// -1, so the sign of that value tells the two apart.
TEST(LockedLTB, OlderRawFormCopiesItsCountedBytes)
{
    // Width 2, height 2, 32 bits, one value, four unused, then 16 bytes.
    Bytes bytes = Base().Dword(0).Dword(2).Dword(2).Dword(32).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0).Dword(16);
    // The bytes count up, so the fourth byte of the last pixel, at 3 * 4 + 3, must be 15.
    for (BYTE i = 0; i < 16; ++i)
        bytes.Byte(i);
    LockedLTB back;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.Width(), 2);
    EXPECT_EQ(back.GetBits(CPoint(1, 1))[3], 15);
}

TEST(LockedLTB, DamagedStoredFormsRaiseTheArchiveException)
{
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The newer raw cases follow size 0 with -1, the older ones with a width. 60000 x 60000 at 32
    // bits would need 14.4 GB. A 2 x 2 bitmap at 8 bits has 4 pixel bytes, so a count of 1000 is
    // too large and 2 too small. For 200 x 200 the count of 40000 fits the bitmap, but no bytes
    // follow it.
    const Case cases[] = {
        { "older base form", Bytes().Dword(5).Dword(0) },
        { "negative picture size", Base().Dword(DWORD(-7)) },
        { "picture size beyond the data", Base().Dword(0x7FFFFFF0).Dword(0) },
        { "picture bytes that are no picture", Base().Dword(4).Dword(0x01020304) },
        { "raw rows missing", Base().Dword(0).Dword(DWORD(-1)).Dword(100).Dword(100).Dword(32).Dword(0) },
        { "raw huge size", Base().Dword(0).Dword(DWORD(-1)).Dword(60000).Dword(60000).Dword(32) },
        { "raw depth 12", Base().Dword(0).Dword(DWORD(-1)).Dword(2).Dword(2).Dword(12) },
        { "raw negative width", Base().Dword(0).Dword(DWORD(-1)).Dword(DWORD(-2)).Dword(2).Dword(8) },
        { "older raw count beyond the bitmap",
          Base().Dword(0).Dword(2).Dword(2).Dword(8).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0).Dword(1000) },
        { "older raw count beyond the data",
          Base().Dword(0).Dword(200).Dword(200).Dword(8).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0).Dword(40000) },
        { "older raw count short of the pixels",
          Base().Dword(0).Dword(2).Dword(2).Dword(8).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0).Dword(2).Dword(0) },
        { "older raw huge size, few bytes",
          Base().Dword(0).Dword(16000).Dword(16000).Dword(8).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0).Dword(4) },
        { "older raw width past the limit",
          Base().Dword(0).Dword(0x7FFFFFFF).Dword(0x7FFFFFFF).Dword(32).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0).Dword(4) },
        { "older raw negative count",
          Base().Dword(0).Dword(2).Dword(2).Dword(8).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0).Dword(DWORD(-1)) },
    };
    for (const Case& c : cases) {
        LockedLTB back;
        // It only matters that a cause is reported, not which one. A new bitmap for each case
        // keeps one failure from affecting the next.
        EXPECT_GE(TestSupport::LoadCause(c.bytes, [&](CArchive& ar) { back.Serialize(ar); }), 0) << c.name;
    }
}

TEST(LockedLTB, TransparentColourResizeAndCanvas)
{
    auto bitmap = Gradient(8, 6);
    // The alpha is masked off because the key is a plain colour. Blue differs in every column and
    // green in every row, so the key matches this pixel alone: its neighbour has blue 145 instead
    // of 109.
    const COLORREF key = bitmap->GetPixel(3, 2) & 0xFFFFFF;
    bitmap->ApplyTransparentColour(key);
    EXPECT_EQ(bitmap->GetBits(CPoint(3, 2))[3], 0);
    EXPECT_EQ(bitmap->GetBits(CPoint(4, 2))[3], 255);

    // Sizes already reached and empty growth change nothing.
    const BYTE* before = bitmap->GetBits();
    bitmap->ResizeTo(8, 6, 2);
    bitmap->ExpandCanvas(0, 0, 0);
    EXPECT_EQ(bitmap->GetBits(), before);

    bitmap->SetClipRect(CRect(0, 0, 8, 6));
    // The canvas grows at the right and bottom, to 8 + 2 by 6 + 1. Pixel (9, 6) lies in both new
    // strips and takes the fill; the pixel made transparent above has not moved.
    bitmap->ExpandCanvas(2, 1, 0x7F0000FF);
    EXPECT_EQ(bitmap->Width(), 10);
    EXPECT_EQ(bitmap->Height(), 7);
    EXPECT_EQ(bitmap->GetPixel(9, 6), 0x7F0000FFu) << "red, alpha 127";
    EXPECT_EQ(bitmap->GetBits(CPoint(3, 2))[3], 0) << "the picture keeps its place";

    // The clip rectangle set for the earlier size must not survive: it becomes the whole new
    // bitmap.
    bitmap->ResizeTo(5, 3, 1);
    EXPECT_EQ(bitmap->Width(), 5);
    EXPECT_EQ(bitmap->GetClipRect(), CRect(0, 0, 5, 3));

    // At half width, column 4 comes from columns 8 and 9, which hold the red fill. Byte 0 was
    // blue, and so 0, before the conversion and is red, 255, after it.
    bitmap->ConvertColourOrder(Kernel::ColourOrder_RGB);
    EXPECT_EQ(bitmap->GetColourOrder(), Kernel::ColourOrder_RGB);
    EXPECT_EQ(bitmap->GetBits(CPoint(4, 2))[0], 0xFF) << "red first now";
}

TEST(LockedLTB, FilterSharpensInPlace)
{
    // A vertical step from 40 to 200; the filter's second value counts pixels.
    LockedLTB step;
    ASSERT_TRUE(step.Create(16, 4, 32, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, true, 0xFF282828));
    // The left half stays at 0x28, which is 40, and the right half becomes 0xC8, which is 200. The
    // edge runs between columns 7 and 8.
    const CRect right(8, 0, 16, 4);
    step.Clear(0xFFC8C8C8, &right);
    step.Filter(0, 2);
    EXPECT_EQ(step.GetPixel(7, 1), 0xFF282828u) << "amount 0";
    // Sharpening overshoots on both sides of an edge: the dark column 7 drops below 40 and the
    // bright column 8 rises above 200. Column 0 is seven pixels away and has only equal
    // neighbours, so it must not change.
    step.Filter(150, 1);
    EXPECT_LT(step.GetPixel(7, 1) & 0xFF, 40u);
    EXPECT_GT(step.GetPixel(8, 1) & 0xFF, 200u);
    EXPECT_EQ(step.GetPixel(0, 1), 0xFF282828u) << "far from the edge";
    EXPECT_EQ(step.GetPixel(8, 1) >> 24, 0xFFu) << "alpha stays";
}

// A memory device holding a bitmap of the depth (8 bits: a four-colour table).
struct MemoryDevice {
    CDC dc;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    explicit MemoryDevice(int bits)
    {
        // A new memory device starts with a 1 x 1 monochrome bitmap; its depth comes from the
        // bitmap selected into it at the end.
        dc.CreateCompatibleDC(nullptr);
        if (bits == 8) {
            // BITMAPINFO declares a single colour entry, so room for the header and all four
            // entries is reserved by hand.
            std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 4 * sizeof(RGBQUAD));
            auto* header = reinterpret_cast<BITMAPINFO*>(info.data());
            header->bmiHeader = BITMAPINFOHEADER { sizeof(BITMAPINFOHEADER), 4, 4, 1, 8, BI_RGB, 0, 0, 0, 4, 0 };
            // RGBQUAD runs blue, green, red: after black come red, blue and white. The header
            // above states four colours, so the remaining indexes have no entry.
            const RGBQUAD table[] = { { 0, 0, 0, 0 }, { 0, 0, 255, 0 }, { 255, 0, 0, 0 }, { 255, 255, 255, 0 } };
            std::memcpy(header->bmiColors, table, sizeof(table));
            void* pixels = nullptr;
            bitmap = ::CreateDIBSection(dc.m_hDC, header, DIB_RGB_COLORS, &pixels, nullptr, 0);
        } else {
            bitmap = ::CreateBitmap(4, 4, 1, bits, nullptr);
        }
        old = ::SelectObject(dc.m_hDC, bitmap);
    }
    // A bitmap can't be deleted while it is selected, so the device's first one is put back
    // before. The device itself is a member and is released only after this body has run.
    ~MemoryDevice()
    {
        ::SelectObject(dc.m_hDC, old);
        ::DeleteObject(bitmap);
    }
};

TEST(LockedLTB, ConvertForDisplayTakesTheDevicesColours)
{
    const struct {
        int deviceBits;
        std::set<DWORD> allowed;  // colours without alpha; empty: unchanged
    } cases[] = {
        { 32, {} },
        { 1, { 0x000000, 0xFFFFFF } },
        { 8, { 0x000000, 0xFF0000, 0x0000FF, 0xFFFFFF } },  // blue, red, black, white
    };
    for (const auto& c : cases) {
        auto bitmap = Gradient(24, 16);
        // The conversion works in place, so a copy is needed to compare against.
        auto before = std::unique_ptr<Kernel::CBaseBitmap>(bitmap->Clone());
        MemoryDevice device(c.deviceBits);
        ASSERT_TRUE(bitmap->ConvertForDisplay(&device.dc)) << c.deviceBits;
        // Single pixels may differ widely from the original when only two or four colours are
        // available, so the sums over all pixels are compared, within 5 percent.
        long long sumBefore = 0, sumAfter = 0;
        for (LONG y = 0; y < 16; ++y)
            for (LONG x = 0; x < 24; ++x) {
                const DWORD pixel = bitmap->GetPixel(x, y);
                const BYTE* was = before->GetBits(CPoint(x, y));
                EXPECT_EQ(pixel >> 24, 255u) << "alpha stays";
                if (c.allowed.empty())
                    EXPECT_EQ(std::memcmp(bitmap->GetBits(CPoint(x, y)), was, 4), 0);
                else
                    EXPECT_TRUE(c.allowed.count(pixel & 0xFFFFFF)) << std::hex << pixel << " at " << x << "," << y;
                sumBefore += was[0] + was[1] + was[2];
                sumAfter += GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel);
            }
        // The diffused errors keep the picture's overall lightness.
        EXPECT_NEAR(double(sumAfter) / double(sumBefore), 1.0, 0.05) << c.deviceBits;
    }
    // A bitmap that was never created has nothing to convert and gives false.
    LockedLTB empty;
    MemoryDevice device(1);
    EXPECT_FALSE(empty.ConvertForDisplay(&device.dc));
}

TEST(LockedLTB, CreateFromDibTakesEveryUncompressedDepth)
{
    struct Case {
        WORD bits;
        std::vector<BYTE> after;  // colour table (or masks) and one row of two pixels
        BYTE blue, green, red;    // of the second pixel
    };
    // The first pixel differs from the second, so reading the wrong one shows. At 1 bit the row
    // byte 0x40 is binary 01000000, index 0 and then index 1, the white entry. Trailing zeros pad
    // each row to four bytes.
    const Case cases[] = {
        { 1, { 0, 0, 0, 0, 255, 255, 255, 0, 0x40, 0, 0, 0 }, 255, 255, 255 },
        { 8, { 1, 2, 3, 0, 9, 8, 7, 0, 0, 1, 0, 0 }, 9, 8, 7 },
        { 24, { 0, 0, 0, 10, 20, 30, 0, 0 }, 10, 20, 30 },
        { 32, { 0, 0, 0, 0, 10, 20, 30, 0 }, 10, 20, 30 },
    };
    for (const Case& c : cases) {
        std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER));
        BITMAPINFOHEADER header {};
        header.biSize = sizeof(header);
        header.biWidth = 2;
        header.biHeight = 1;
        header.biPlanes = 1;
        header.biBitCount = c.bits;
        // Two entries are written, and the header must say so: 0 would mean a full table, 256
        // entries at 8 bits, and the row would be sought far beyond the data.
        header.biClrUsed = c.bits <= 8 ? 2 : 0;
        // Header, colour table and row lie directly behind one another in a single buffer, the
        // packed layout that CreateFromDib is given as just a header pointer.
        std::memcpy(dib.data(), &header, sizeof(header));
        dib.insert(dib.end(), c.after.begin(), c.after.end());
        LockedLTB bitmap;
        ASSERT_TRUE(bitmap.CreateFromDib(reinterpret_cast<const BITMAPINFOHEADER*>(dib.data()))) << c.bits;
        EXPECT_EQ(bitmap.GetBitsPerPixel(), 32);
        const BYTE* p = bitmap.GetBits(CPoint(1, 0));
        EXPECT_EQ(p[0], c.blue) << c.bits;
        EXPECT_EQ(p[1], c.green);
        EXPECT_EQ(p[2], c.red);
    }
    LockedLTB bitmap;
    EXPECT_FALSE(bitmap.CreateFromDib(nullptr));
}

} // namespace

// The scanner is SANE's "test" backend; an empty backend list is a machine
// without a scanner.
TEST(LockedLTB, ScannerPictureArrivesAt32BitsOrNotAtAll)
{
    TestSupport::UseTestScanner("", false);

    LockedLTB bitmap;
    // A failed scan reports false and leaves the bitmap without pixels.
    EXPECT_FALSE(bitmap.AcquireFromScanner(nullptr));
    EXPECT_EQ(bitmap.GetBits(), nullptr);

    // The skip leaves the test here, so the checks without a scanner above run in either build.
    if (TestSupport::kTestScannerOverrunsUnderSanitizer)
        GTEST_SKIP() << "SANE's test backend overruns its own buffer when it opens a device";
    TestSupport::UseTestScanner("mode Color\ntest-picture \"Solid white\"\n");
    // The last two values are the width and height wanted, in pixels, and the bitmap must have
    // just that size.
    const IMGSCANREQUEST request { sizeof(IMGSCANREQUEST), 60, 25, 14 };
    ASSERT_TRUE(bitmap.AcquireFromScanner(nullptr, &request));
    EXPECT_EQ(bitmap.Width(), 25);
    EXPECT_EQ(bitmap.Height(), 14);
    EXPECT_EQ(bitmap.GetBitsPerPixel(), 32);
    EXPECT_EQ(bitmap.GetClipRect(), CRect(0, 0, 25, 14));
    // The last pixel of the solid white picture is white with full alpha, so the scan filled the
    // bitmap to its end and is opaque.
    EXPECT_EQ(bitmap.GetPixel(24, 13), 0xFFFFFFFFu);
    // Without a request the scanner's whole area: 10 x 20 mm at 127 dpi.
    TestSupport::UseTestScanner("mode Color\nresolution 127\ntl_x 0\ntl_y 0\nbr_x 10\nbr_y 20\n");
    // The same bitmap is used again, so the new scan must replace the earlier size. 127 dpi is 5
    // pixels per millimetre, which makes 10 x 20 mm into 50 x 100.
    EXPECT_TRUE(bitmap.AcquireFromScanner(nullptr));
    EXPECT_EQ(bitmap.Width(), 50);
    EXPECT_EQ(bitmap.Height(), 100);
}
