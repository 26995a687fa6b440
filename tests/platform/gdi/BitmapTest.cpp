// Device-independent bitmaps at every depth, .bmp files and damaged ones.
#include "GdiTestUtil.h"
#include <climits>

#include <vngdi_backend.h>

#include <fstream>

namespace {

// Checks that bitmaps keep their pixels through files, packed DIBs, DIB sections, direct drawing,
// metafiles and icons, and that malformed files are refused. The file tests build their bytes in
// memory with Le and MakeBmp, then hand them to the VnGdi readers or, through WriteTemp, to
// LoadImageW. A pattern computed from x and y serves both as input and as the expected answer, so
// writer and check must stay in step. Results are read back with GetPixel, which needs the bitmap
// selected into a memory DC, and each test puts the old bitmap back before it deletes its own.
const COLORREF kColors[] = {RGB(0, 0, 0), RGB(248, 248, 248), RGB(248, 0, 0), RGB(0, 248, 0), RGB(0, 0, 248)};
// Five pixels is an awkward width on purpose of the padding: at 24 bits a row has 15 bytes of
// pixels and is stored in 16, at 8 bits it has 5 and is stored in 8.
constexpr int kW = 5, kH = 3;

// One bit can index only the first two colours; deeper formats use the five of them.
int ColorCount(int bpp) { return bpp == 1 ? 2 : 5; }
// With five colours row 0 holds indices 0 1 2 3 4 and row 2 holds 4 0 1 2 3, so an image loaded
// upside down shows. The channels are 0 or 248 because 248 has its low three bits clear: it
// survives being cut to five bits (248 >> 3 = 31, 31 << 3 = 248).
COLORREF Expected(int bpp, int x, int y) { return kColors[(x + 2 * y) % ColorCount(bpp)]; }

// One file format for MakeBmp to write. The masks are in the order red, green, blue and count only
// when compression is BI_BITFIELDS; other layouts leave them zero.
struct Layout {
    int bpp;
    DWORD compression;
    DWORD masks[3];
    bool topDown;
};

// Appends the low n bytes of v, lowest first, as .bmp fields are stored. A negative number goes in
// as its two's complement: -3 cast to DWORD becomes FD FF FF FF.
void Le(std::vector<BYTE> &b, DWORD v, int n)
{
    for (int i = 0; i < n; ++i) b.push_back(BYTE(v >> (8 * i)));
}

// A .bmp file of the test pattern in the given layout.
std::vector<BYTE> MakeBmp(const Layout &l)
{
    std::vector<BYTE> info;
    // Only depths up to 8 bits have a colour table, here a full one: 2, 16 or 256 entries. The
    // colours-used field below is written as 0, which stands for exactly this full size.
    int colors = l.bpp <= 8 ? (1 << l.bpp) : 0;
    Le(info, 40, 4);
    Le(info, kW, 4);
    // The sign of the height carries the row order: negative means the top row is stored first.
    Le(info, (DWORD)(l.topDown ? -kH : kH), 4);
    Le(info, 1, 2);
    Le(info, (DWORD)l.bpp, 2);
    Le(info, l.compression, 4);
    // The image size may be 0 because these bits are not run-length encoded; a reader can work it
    // out from width, height and depth.
    Le(info, 0, 4);
    Le(info, 2835, 4);
    Le(info, 2835, 4);
    Le(info, 0, 4);
    Le(info, 0, 4);
    // With a 40-byte header the three masks are not part of it but follow it directly, so they
    // move the pixel data 12 bytes further on.
    if (l.compression == BI_BITFIELDS)
        for (DWORD m : l.masks) Le(info, m, 4);
    for (int i = 0; i < colors; ++i) {
        // Entries past the fifth get a colour the pattern does not use, so a wrongly decoded index
        // gives a visible mismatch. The bytes of an entry go blue, green, red, then a reserved
        // zero.
        COLORREF c = i < 5 ? kColors[i] : RGB(9, 9, 9);
        info.push_back(GetBValue(c));
        info.push_back(GetGValue(c));
        info.push_back(GetRValue(c));
        info.push_back(0);
    }
    // Rows are padded to whole 32-bit units: 5 pixels at 16 bits are 80 bits, (80 + 31) / 32 = 3
    // units, so 12 bytes.
    size_t stride = ((size_t)kW * l.bpp + 31) / 32 * 4;
    std::vector<BYTE> bits(stride * kH, 0);
    // Packs an 8-bit channel into the bits of its mask, by finding the mask's lowest set bit and
    // its width. The mask must be one unbroken run of 1 to 8 bits; a zero mask would leave the
    // first loop without an end.
    auto channel = [](BYTE v, DWORD mask) {
        int shift = 0, n = 0;
        while (!((mask >> shift) & 1)) ++shift;
        while ((mask >> (shift + n)) & 1) ++n;
        // For 248 and mask 0x07E0, shift is 5 and n is 6: 248 >> 2 = 62, and 62 << 5 = 0x07C0.
        return (DWORD)(v >> (8 - n)) << shift;
    };
    for (int y = 0; y < kH; ++y) {
        // Bottom-up files store the last picture row first, so y = 0 lands in stored row 2 of 3.
        BYTE *row = bits.data() + stride * (l.topDown ? y : kH - 1 - y);
        for (int x = 0; x < kW; ++x) {
            int idx = (x + 2 * y) % ColorCount(l.bpp);
            COLORREF c = kColors[idx];
            switch (l.bpp) {
            // The leftmost pixel takes the highest bit of the byte, x = 0 being bit 7.
            case 1: row[x / 8] |= BYTE((idx ? 1 : 0) << (7 - x % 8)); break;
            // Two pixels share a byte, the even x in the high half.
            case 4: row[x / 2] |= BYTE(idx << ((x % 2) ? 0 : 4)); break;
            case 8: row[x] = BYTE(idx); break;
            case 16: {
                // These 5-5-5 masks are what BI_RGB means at 16 bits; a BI_BITFIELDS layout
                // replaces them with its own.
                DWORD m[3] = {0x7C00, 0x03E0, 0x001F};
                if (l.compression == BI_BITFIELDS) std::copy(l.masks, l.masks + 3, m);
                DWORD v = channel(GetRValue(c), m[0]) | channel(GetGValue(c), m[1]) | channel(GetBValue(c), m[2]);
                row[x * 2] = BYTE(v);
                row[x * 2 + 1] = BYTE(v >> 8);
                break;
            }
            case 24: row[x * 3] = GetBValue(c); row[x * 3 + 1] = GetGValue(c); row[x * 3 + 2] = GetRValue(c); break;
            // The masks are not consulted here: a 32-bit BI_BITFIELDS layout has to name this same
            // blue, green, red byte order, as the one in kLayouts does. The fourth byte stays 0.
            case 32: row[x * 4] = GetBValue(c); row[x * 4 + 1] = GetGValue(c); row[x * 4 + 2] = GetRValue(c); break;
            }
        }
    }
    std::vector<BYTE> file;
    file.push_back('B');
    file.push_back('M');
    // The 14-byte file header holds the total size at offset 2 and the start of the bits at offset
    // 10. For an 8-bit file the bits start at 14 + 40 + 1024 = 1078.
    Le(file, (DWORD)(14 + info.size() + bits.size()), 4);
    Le(file, 0, 4);
    Le(file, (DWORD)(14 + info.size()), 4);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), bits.begin(), bits.end());
    return file;
}

std::wstring WriteTemp(const std::vector<BYTE> &data, const char *name)
{
    std::string path = ::testing::TempDir() + name;
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before a caller opens it. An earlier file of the same name is overwritten.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(data.data()), (std::streamsize)data.size());
    // Widens byte by byte, which is right for an ASCII path only.
    return std::wstring(path.begin(), path.end());
}

const Layout kLayouts[] = {
    {1, BI_RGB, {}, false},  {1, BI_RGB, {}, true},  {4, BI_RGB, {}, false},  {4, BI_RGB, {}, true},
    {8, BI_RGB, {}, false},  {8, BI_RGB, {}, true},  {16, BI_RGB, {}, false}, {16, BI_RGB, {}, true},
    {16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, false}, {24, BI_RGB, {}, false}, {24, BI_RGB, {}, true},
    {32, BI_RGB, {}, false}, {32, BI_RGB, {}, true}, {32, BI_BITFIELDS, {0x00FF0000, 0x0000FF00, 0x000000FF}, true},
};

TEST(Bitmap, BmpFilesOfEveryDepthAndRowOrderLoad)
{
    for (const Layout &l : kLayouts) {
        std::wstring path = WriteTemp(MakeBmp(l), "pattern.bmp");
        // Each file is loaded both as a DIB section and as an ordinary bitmap, and the pixels must
        // agree with the pattern either way.
        for (UINT flags : {(UINT)(LR_LOADFROMFILE | LR_CREATEDIBSECTION), (UINT)LR_LOADFROMFILE}) {
            HBITMAP bm = (HBITMAP)LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, flags);
            ASSERT_NE(bm, nullptr) << l.bpp << " bpp";
            HDC mem = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(mem, bm);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    EXPECT_EQ(GetPixel(mem, x, y), Expected(l.bpp, x, y))
                        << l.bpp << " bpp, top-down " << l.topDown << ", flags " << flags << " at " << x << "," << y;
            // Only a DIB section fills the whole DIBSECTION structure, and it must keep the depth
            // of the file; for the other load the depth is left unchecked.
            if (flags & LR_CREATEDIBSECTION) {
                DIBSECTION ds{};
                ASSERT_EQ(GetObjectW(bm, sizeof ds, &ds), (int)sizeof ds);
                EXPECT_EQ(ds.dsBm.bmBitsPixel, l.bpp);
                EXPECT_NE(ds.dsBm.bmBits, nullptr);
            }
            SelectObject(mem, old);
            DeleteDC(mem);
            DeleteObject(bm);
        }
    }
}

TEST(Bitmap, RunLengthEncodedBitsDecode)
{
    // 4 x 2 at 8 bits: bottom row a run of colour 1, top row literal 2 3 4 then a run of 1.
    std::vector<BYTE> info;
    Le(info, 40, 4); Le(info, 4, 4); Le(info, 2, 4); Le(info, 1, 2); Le(info, 8, 2); Le(info, BI_RLE8, 4);
    // Read in pairs: 4 1 is four pixels of index 1, 0 0 ends the row, 0 3 introduces the literals
    // 2 3 4 with a 0 that pads them to an even count, 1 1 is one more pixel of index 1, and 0 1
    // ends the bitmap.
    const BYTE rle[] = {4, 1, 0, 0, 0, 3, 2, 3, 4, 0, 1, 1, 0, 1};
    // Run-length data needs its byte size stated, since it does not follow from the dimensions.
    // Colours used is 5, so the table has 5 entries rather than 256 and the bits start at 14 + 40
    // + 20 = 74.
    Le(info, sizeof rle, 4); Le(info, 0, 4); Le(info, 0, 4); Le(info, 5, 4); Le(info, 0, 4);
    for (int i = 0; i < 5; ++i) {
        COLORREF c = kColors[i];
        info.push_back(GetBValue(c)); info.push_back(GetGValue(c)); info.push_back(GetRValue(c)); info.push_back(0);
    }
    std::vector<BYTE> file{'B', 'M'};
    Le(file, (DWORD)(14 + info.size() + sizeof rle), 4);
    Le(file, 0, 4);
    Le(file, (DWORD)(14 + info.size()), 4);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), rle, rle + sizeof rle);
    HBITMAP bm = VnGdi::BitmapFromBmpBytes(file.data(), file.size());
    ASSERT_NE(bm, nullptr);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, bm);
    EXPECT_EQ(GetPixel(mem, 0, 1), kColors[1]);
    EXPECT_EQ(GetPixel(mem, 3, 1), kColors[1]);
    EXPECT_EQ(GetPixel(mem, 0, 0), kColors[2]);
    EXPECT_EQ(GetPixel(mem, 2, 0), kColors[4]);
    EXPECT_EQ(GetPixel(mem, 3, 0), kColors[1]);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bm);
}

// A few bytes of run-length data may honestly describe a very large picture:
// it is read, as a file and as a packed DIB, with what the runs skip in the
// colour of index 0.
TEST(Bitmap, SmallRunLengthFileOfALargePicture)
{
    // Decoded at 8 bits this is 12040 bytes a row and about 102 million bytes in all, from a file
    // of 76 bytes, so a size limit based on the length of the input would wrongly refuse it.
    constexpr LONG w = 12037, h = 8455;
    const COLORREF background = RGB(10, 20, 30), ink = RGB(200, 100, 50);
    std::vector<BYTE> info;
    Le(info, 40, 4); Le(info, (DWORD)w, 4); Le(info, (DWORD)h, 4); Le(info, 1, 2); Le(info, 8, 2); Le(info, BI_RLE8, 4);
    // Bottom row: 200 of colour 1; a delta of (100, 100); 3 literals; end of bitmap.
    const BYTE rle[] = {200, 1, 0, 2, 100, 100, 0, 3, 1, 0, 1, 0, 0, 1};
    Le(info, sizeof rle, 4); Le(info, 0, 4); Le(info, 0, 4); Le(info, 2, 4); Le(info, 0, 4);
    for (COLORREF c : {background, ink}) {
        info.push_back(GetBValue(c)); info.push_back(GetGValue(c)); info.push_back(GetRValue(c)); info.push_back(0);
    }
    // A packed DIB is the same data without the 14-byte file header; its bits are found from the
    // header and the colour table size alone.
    std::vector<BYTE> packed = info;
    packed.insert(packed.end(), rle, rle + sizeof rle);
    std::vector<BYTE> file{'B', 'M'};
    Le(file, (DWORD)(14 + packed.size()), 4);
    Le(file, 0, 4);
    Le(file, (DWORD)(14 + info.size()), 4);
    file.insert(file.end(), packed.begin(), packed.end());
    for (bool asFile : {true, false}) {
        SCOPED_TRACE(asFile ? "file" : "packed DIB");
        HBITMAP bm = asFile ? VnGdi::BitmapFromBmpBytes(file.data(), file.size())
                            : VnGdi::BitmapFromPackedDib(packed.data(), packed.size());
        ASSERT_NE(bm, nullptr);
        BITMAP b{};
        ASSERT_EQ(GetObjectW(bm, sizeof b, &b), (int)sizeof b);
        EXPECT_EQ(b.bmWidth, w);
        EXPECT_EQ(b.bmHeight, h);
        HDC mem = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(mem, bm);
        // Encoded rows count upwards from the bottom while GetPixel counts down from the top, so
        // encoded row 0 is y = h - 1.
        const LONG bottom = h - 1;
        EXPECT_EQ(GetPixel(mem, 0, bottom), ink);
        EXPECT_EQ(GetPixel(mem, 199, bottom), ink);
        EXPECT_EQ(GetPixel(mem, 200, bottom), background);
        // The run ends at x = 200 and the delta adds 100 to x and 100 rows upwards, so the
        // literals 1 0 1 fall on x = 300, 301 and 302 of row bottom - 100.
        EXPECT_EQ(GetPixel(mem, 300, bottom - 100), ink);
        EXPECT_EQ(GetPixel(mem, 301, bottom - 100), background);
        EXPECT_EQ(GetPixel(mem, 302, bottom - 100), ink);
        EXPECT_EQ(GetPixel(mem, 303, bottom - 100), background);
        EXPECT_EQ(GetPixel(mem, 0, 0), background);
        EXPECT_EQ(GetPixel(mem, w - 1, 0), background);
        EXPECT_EQ(GetPixel(mem, w / 2, h / 2), background);
        SelectObject(mem, old);
        DeleteDC(mem);
        DeleteObject(bm);
    }
}

using Mutation = std::function<void(std::vector<BYTE> &)>;
// Overwrites a field in place, lowest byte first, without growing the buffer, so at + 4 must not
// exceed its size. Offsets count from the start of the file: the info header begins at 14, with
// width at 18, height at 22, planes at 26, depth at 28, compression at 30, image size at 34 and
// colours used at 46.
void BmpPut32(std::vector<BYTE> &b, size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = BYTE(v >> (8 * i));
}
void BmpPut16(std::vector<BYTE> &b, size_t at, WORD v)
{
    b[at] = BYTE(v);
    b[at + 1] = BYTE(v >> 8);
}

TEST(Bitmap, DamagedBmpFilesGiveErrors)
{
    // The undamaged file has 14 + 40 + 1024 + 24 = 1102 bytes. Cutting it to 154 therefore leaves
    // 25 of the 256 colour entries, and cutting 3 bytes shortens the last stored row.
    const std::vector<BYTE> good = MakeBmp({8, BI_RGB, {}, false});
    const std::vector<std::pair<const char *, Mutation>> cases = {
        {"empty", [](auto &b) { b.clear(); }},
        {"not a bitmap", [](auto &b) { b[0] = 'P'; }},
        {"file header only", [](auto &b) { b.resize(14); }},
        {"info header cut", [](auto &b) { b.resize(30); }},
        {"colour table cut", [](auto &b) { b.resize(14 + 40 + 100); }},
        {"bits cut", [](auto &b) { b.resize(b.size() - 3); }},
        {"stated size past the data", [](auto &b) { BmpPut32(b, 2, (DWORD)b.size() + 1); }},
        {"bits offset past the end", [](auto &b) { BmpPut32(b, 10, (DWORD)b.size() + 10); }},
        {"bits offset inside the header", [](auto &b) { BmpPut32(b, 10, 20); }},
        {"header size zero", [](auto &b) { BmpPut32(b, 14, 0); }},
        {"header size odd", [](auto &b) { BmpPut32(b, 14, 41); }},
        {"header size huge", [](auto &b) { BmpPut32(b, 14, 0x7FFFFFFF); }},
        {"width zero", [](auto &b) { BmpPut32(b, 18, 0); }},
        {"width negative", [](auto &b) { BmpPut32(b, 18, (DWORD)-5); }},
        {"width huge", [](auto &b) { BmpPut32(b, 18, 0x40000000); }},
        {"height zero", [](auto &b) { BmpPut32(b, 22, 0); }},
        {"height most negative", [](auto &b) { BmpPut32(b, 22, 0x80000000); }},
        {"area too large", [](auto &b) { BmpPut32(b, 18, 60000); BmpPut32(b, 22, 60000); }},
        {"two planes", [](auto &b) { BmpPut16(b, 26, 2); }},
        {"seven bits", [](auto &b) { BmpPut16(b, 28, 7); }},
        {"run-length at 24 bits", [](auto &b) { BmpPut16(b, 28, 24); BmpPut32(b, 30, BI_RLE8); }},
        {"unknown compression", [](auto &b) { BmpPut32(b, 30, 9); }},
        {"colours used past the data", [](auto &b) { BmpPut32(b, 46, 0x00FFFFFF); }},
        {"top-down run-length", [](auto &b) { BmpPut32(b, 22, (DWORD)-3); BmpPut32(b, 30, BI_RLE8); BmpPut32(b, 34, 10); }},
        {"run-length without size", [](auto &b) { BmpPut32(b, 30, BI_RLE8); BmpPut32(b, 34, 0); }},
        {"run-length size past the data", [](auto &b) { BmpPut32(b, 30, BI_RLE8); BmpPut32(b, 34, 100000); }},
    };
    for (const auto &[name, mutate] : cases) {
        // Each case damages a fresh copy, so one mutation does not carry over into the next.
        std::vector<BYTE> bad = good;
        mutate(bad);
        HBITMAP bm = VnGdi::BitmapFromBmpBytes(bad.data(), bad.size());
        EXPECT_EQ(bm, nullptr) << name;
        if (bm) DeleteObject(bm);
        std::wstring path = WriteTemp(bad, "damaged.bmp");
        // The same bytes must also be refused when they come through a file, not only from memory.
        HANDLE h = LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
        EXPECT_EQ(h, nullptr) << name;
        if (h) DeleteObject(h);
    }
    // Overlapping channel masks are not a format.
    std::vector<BYTE> fields = MakeBmp({16, BI_BITFIELDS, {0xF800, 0x0FE0, 0x001F}, false});
    // The red mask 0xF800 and the green mask 0x0FE0 both claim bit 11 (0x0800).
    EXPECT_EQ(VnGdi::BitmapFromBmpBytes(fields.data(), fields.size()), nullptr);
}

TEST(Bitmap, DibBitsRoundTripAtEveryDepth)
{
    // Colours every standard table holds; 16 bits keep five bits a channel.
    const COLORREF pure[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    Surface src(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) src.at(x, y) = Px(pure[(x + 2 * y) % 5]);
    for (int bpp : {4, 8, 16, 24, 32}) {
        for (bool topDown : {false, true}) {
            // BITMAPINFO itself has room for one colour only. GetDIBits writes a table at 4 and 8
            // bits, so the buffer holds the header and up to 256 entries. Being zeroed, it also
            // sets the compression to BI_RGB.
            std::vector<BYTE> buf(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
            auto *bmi = reinterpret_cast<BITMAPINFO *>(buf.data());
            bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            bmi->bmiHeader.biWidth = kW;
            bmi->bmiHeader.biHeight = topDown ? -kH : kH;
            bmi->bmiHeader.biPlanes = 1;
            bmi->bmiHeader.biBitCount = (WORD)bpp;
            std::vector<BYTE> bits(((size_t)kW * bpp + 31) / 32 * 4 * kH);
            ASSERT_EQ(GetDIBits(src.dc(), src.bitmap(), 0, kH, bits.data(), bmi, DIB_RGB_COLORS), kH) << bpp;
            // Starts from a grey outside the pattern, so a pixel that SetDIBits leaves alone is
            // noticed. The colour table GetDIBits wrote into bmi is what gives the indices their
            // meaning here.
            Surface back(kW, kH, 0x00777777);
            ASSERT_EQ(SetDIBits(back.dc(), back.bitmap(), 0, kH, bits.data(), bmi, DIB_RGB_COLORS), kH) << bpp;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    uint32_t want = Px(pure[(x + 2 * y) % 5]);
                    // Five bits a channel turn 255 into 248, so the low three bits of each channel
                    // are dropped from the expected value.
                    if (bpp == 16) want &= 0x00F8F8F8;
                    EXPECT_EQ(back.at(x, y), want) << bpp << " bpp, top-down " << topDown << " at " << x << "," << y;
                }
        }
    }
}

TEST(Bitmap, DibSectionsShareTheirBitsWithDrawing)
{
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = 4;
    bmi.bmiHeader.biHeight = 2;  // bottom-up: the first row in memory is the bottom one
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    void *bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bm, nullptr);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, bm);
    // In this bottom-up section y = 1 is the first row in memory, and x = 1 starts at byte 3. The
    // bytes there run blue, green, red, hence 30, 20, 10.
    SetPixel(mem, 1, 1, RGB(10, 20, 30));
    const BYTE *p = static_cast<const BYTE *>(bits);
    EXPECT_EQ(p[3], 30);
    EXPECT_EQ(p[4], 20);
    EXPECT_EQ(p[5], 10);
    BITMAP info{};
    GetObjectW(bm, sizeof info, &info);
    // Four pixels of 3 bytes make 12, already a multiple of 4, so no padding is added.
    EXPECT_EQ(info.bmWidthBytes, 12);
    EXPECT_EQ(info.bmBitsPixel, 24);
    // A bitmap selected into a DC is not deleted from under it.
    EXPECT_FALSE(DeleteObject(bm));
    SelectObject(mem, old);
    DeleteDC(mem);
    // The refused deletion must leave the bitmap intact: once it is out of the DC, the same handle
    // can be deleted.
    EXPECT_TRUE(DeleteObject(bm));
}

// A bottom-up 24-bit DIB of 2 x 2: bottom row red, green; top row blue, white.
struct SmallDib {
    BITMAPINFO bmi{};
    // Each row is 6 bytes of pixels in blue, green, red order plus 2 bytes of padding to reach 8.
    BYTE bits[16] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    SmallDib()
    {
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = 2;
        bmi.bmiHeader.biHeight = 2;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 24;
    }
};

TEST(Bitmap, DibsGoStraightToTheDevice)
{
    SmallDib dib;
    Surface s(8, 8);
    // Stretched: the DIB's first row stored is its bottom.
    ASSERT_EQ(StretchDIBits(s.dc(), 0, 0, 4, 4, 0, 0, 2, 2, dib.bits, &dib.bmi, DIB_RGB_COLORS, SRCCOPY), 2);
    // Surface pixels read as 0x00RRGGBB, the reverse of a COLORREF, so this is blue. Each source
    // pixel covers 2 x 2 here, and the top left one comes from the second stored row.
    EXPECT_EQ(s.at(0, 0), 0x000000FFu);
    EXPECT_EQ(s.at(3, 0), 0x00FFFFFFu);
    EXPECT_EQ(s.at(0, 3), 0x00FF0000u);
    EXPECT_EQ(s.at(3, 3), 0x0000FF00u);
    // One source pixel at the device point: the bottom-right one is (1, 0) in DIB coordinates.
    s.Fill(0);
    // The source y counts from the bottom, so (1, 0) is the green pixel. The result is the 2 scan
    // lines handed over, although only one pixel is drawn.
    ASSERT_EQ(SetDIBitsToDevice(s.dc(), 5, 5, 1, 1, 1, 0, 0, 2, dib.bits, &dib.bmi, DIB_RGB_COLORS), 2);
    EXPECT_EQ(s.at(5, 5), 0x0000FF00u);
    EXPECT_EQ(s.at(6, 5), 0u);
}

TEST(Bitmap, DibsFromOutsideDrawOnlyThePartOfTheSourceOnTheBitmap)
{
    // Numbers as a metafile may give them: sources off the bitmap, and spans
    // whose ends lie beyond 32 bits.
    constexpr uint32_t kBack = 0x00123456;
    // With ys = 0 and a height of 1 the source is the bottom row, red then green. The span
    // starting at x = 1 has just the green pixel on the bitmap, so 1 is painted. The mirrored one
    // runs left from x = 2 and meets green, then red, so 2 are painted. The last case doubles two
    // pixels both ways: 4 x 2 = 8.
    const struct {
        const char *what;
        int xd, yd, wd, hd, xs, ys, ws, hs;
        int painted;        // pixels drawn
        uint32_t atOrigin;  // the pixel at (0, 0)
    } cases[] = {
        { "source right of the bitmap", 0, 0, 4, 4, INT_MAX - 1, 0, 2, 2, 0, kBack },
        { "source right of it, not stretched", 0, 0, 4, 2, INT_MAX - 1, 0, 4, 2, 0, kBack },
        { "source far below it", 0, 0, 4, 4, 0, INT_MIN, 2, 4, 0, kBack },
        { "source far above it", 0, 0, 4, 4, 0, INT_MAX, 2, -4, 0, kBack },
        { "span beyond 32 bits, its start on the bitmap", 0, 0, INT_MAX, 1, 1, 0, INT_MAX, 1, 1, 0x0000FF00 },
        { "mirrored span beyond 32 bits", 0, 0, INT_MAX, 1, 2, 0, INT_MIN + 1, 1, 2, 0x0000FF00 },
        { "on the bitmap", 0, 0, 4, 2, 0, 0, 2, 1, 8, 0x00FF0000 },
    };
    SmallDib dib;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Surface s(8, 8, kBack);
        StretchDIBits(s.dc(), c.xd, c.yd, c.wd, c.hd, c.xs, c.ys, c.ws, c.hs, dib.bits, &dib.bmi, DIB_RGB_COLORS, SRCCOPY);
        // No colour of the DIB equals kBack, so counting the pixels that differ from it counts
        // those drawn.
        EXPECT_EQ(s.CountNot(kBack), c.painted);
        EXPECT_EQ(s.at(0, 0), c.atOrigin);
    }

    // Recorded in a metafile, a destination near the end of the coordinates
    // stays there: its bounds do not wrap round to the far left.
    HDC rec = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(rec, nullptr);
    // INT_MAX - 10 + 20 does not fit in 32 bits; a wrapped sum would make the right edge negative
    // and could drag the bounds' left with it.
    StretchDIBits(rec, INT_MAX - 10, 0, 20, 2, 0, 0, 2, 2, dib.bits, &dib.bmi, DIB_RGB_COLORS, SRCCOPY);
    HENHMETAFILE emf = CloseEnhMetaFile(rec);
    ASSERT_NE(emf, nullptr);
    ENHMETAHEADER header{};
    ASSERT_GT(GetEnhMetaFileHeader(emf, sizeof header, &header), 0u);
    EXPECT_GT(header.rclBounds.left, 0);
    DeleteEnhMetaFile(emf);
}

TEST(Bitmap, MappedBitmapsSwapTheirColours)
{
    // At 24 bits there is no colour table, so the 16 bytes of pixels follow the header directly.
    std::vector<BYTE> packed(sizeof(BITMAPINFOHEADER) + 16);
    SmallDib dib;
    std::memcpy(packed.data(), &dib.bmi.bmiHeader, sizeof(BITMAPINFOHEADER));
    std::memcpy(packed.data() + sizeof(BITMAPINFOHEADER), dib.bits, 16);
    COLORMAP map[] = {{RGB(255, 255, 255), RGB(1, 2, 3)}};
    HBITMAP bm = VnCreateMappedBitmapFromDIB(reinterpret_cast<const BITMAPINFO *>(packed.data()), (DWORD)packed.size(), map, 1);
    ASSERT_NE(bm, nullptr);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, bm);
    // The top right pixel was white, the colour the map replaces; the blue one beside it is not in
    // the map and must stay as it was.
    EXPECT_EQ(GetPixel(mem, 1, 0), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(0, 0, 255));
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bm);
}

TEST(Bitmap, IconsDrawThroughTheirMask)
{
    // A 2 x 1 icon: the left pixel opaque red, the right one transparent.
    BYTE maskBits[2] = {0x40, 0};
    HBITMAP mask = CreateBitmap(2, 1, 1, 1, maskBits);
    Surface colour(2, 1, 0);
    colour.at(0, 0) = 0x00FF0000;
    ICONINFO ii{TRUE, 0, 0, mask, colour.bitmap()};
    SelectObject(colour.dc(), GetStockObject(BLACK_PEN));
    HICON icon = CreateIconIndirect(&ii);
    ASSERT_NE(icon, nullptr);
    // The icon keeps its own copy of the mask, so it must still draw after this.
    DeleteObject(mask);
    Surface s(4, 4, 0x00123456);
    // Width and height of 0 without DI_DEFAULTSIZE mean the icon's own size, 2 x 1.
    ASSERT_TRUE(DrawIconEx(s.dc(), 1, 1, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(s.at(1, 1), 0x00FF0000u);
    EXPECT_EQ(s.at(2, 1), 0x00123456u);
    ICONINFO back{};
    ASSERT_TRUE(GetIconInfo(icon, &back));
    EXPECT_NE(back.hbmColor, nullptr);
    // GetIconInfo hands out new bitmaps that the caller has to delete.
    DeleteObject(back.hbmMask);
    DeleteObject(back.hbmColor);
    EXPECT_TRUE(DestroyIcon(icon));
    // The handle is dead after the first call, so destroying it again has to fail rather than
    // succeed twice.
    EXPECT_FALSE(DestroyIcon(icon));
}

TEST(Bitmap, CompatibleBitmapsFollowTheSelectedBitmap)
{
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateCompatibleBitmap(mem, 8, 8);  // a new memory DC holds a monochrome bitmap
    BITMAP b{};
    GetObjectW(mono, sizeof b, &b);
    EXPECT_EQ(b.bmBitsPixel, 1);
    Surface colour(2, 2);
    // The depth comes from the bitmap selected in the DC: 32 bits for the surface, against 1 bit
    // for the fresh memory DC above.
    HBITMAP c = CreateCompatibleBitmap(colour.dc(), 8, 8);
    GetObjectW(c, sizeof b, &b);
    EXPECT_EQ(b.bmBitsPixel, 32);
    DeleteObject(mono);
    DeleteObject(c);
    DeleteDC(mem);
}

}  // namespace
