// Windows and enhanced metafiles: recording, playback, files made by another
// program, and damaged data.
#include "GdiTestUtil.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Drawing that both metafile forms can carry.
void CommonScene(HDC dc)
{
    // The scene runs unchanged on a surface and on a recording DC, so a test can compare the two
    // results pixel by pixel. It creates and deletes its own objects and leaves stock ones
    // selected.
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HPEN wide = CreatePen(PS_SOLID, 4, RGB(0, 128, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(100, 0, 100));
    SelectObject(dc, red);
    SelectObject(dc, blue);
    Rectangle(dc, 5, 5, 40, 30);
    SelectObject(dc, wide);
    MoveToEx(dc, 50, 5, nullptr);
    LineTo(dc, 90, 40);
    SelectObject(dc, hatch);
    SetBkColor(dc, RGB(255, 255, 0));
    Ellipse(dc, 45, 45, 90, 90);
    // Without a pen the star's edge comes from the polygon fill alone. Its outline crosses itself,
    // and the winding rule also fills the pentagon in the middle, which the alternate rule would
    // leave empty.
    SelectObject(dc, GetStockObject(NULL_PEN));
    POINT star[5] = {{20, 50}, {30, 85}, {5, 62}, {35, 62}, {10, 85}};
    SetPolyFillMode(dc, WINDING);
    SelectObject(dc, blue);
    Polygon(dc, star, 5);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    // The raster operation applies to pen and brush alike: XOR with the black pen changes nothing,
    // while the blue interior flips the blue bits of what is already there. Copy mode has to come
    // back before the later drawing.
    SetROP2(dc, R2_XORPEN);
    Rectangle(dc, 2, 2, 94, 94);
    SetROP2(dc, R2_COPYPEN);
    SaveDC(dc);
    // The pattern covers the whole 96 x 96 area, but the clip lets it through in (60,0)-(96,20)
    // alone. The restore removes that clip again; -1 works at whatever save depth the caller's DC
    // has.
    IntersectClipRect(dc, 60, 0, 96, 20);
    PatBlt(dc, 0, 0, 96, 96, PATINVERT);
    RestoreDC(dc, -1);
    SetPixel(dc, 93, 93, RGB(1, 2, 3));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 90, 0));
    LOGFONTW lf{};
    lf.lfHeight = -14;
    wcscpy(lf.lfFaceName, L"DejaVu Sans");
    HFONT font = CreateFontIndirectW(&lf);
    SelectObject(dc, font);
    TextOutW(dc, 44, 30, L"Tx", 2);
    // Stock objects replace the scene's own before the deletes, since an object still selected
    // into a DC must not be deleted.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(red);
    DeleteObject(wide);
    DeleteObject(blue);
    DeleteObject(hatch);
    DeleteObject(font);
}

// Drawing only the enhanced form carries: curves, transforms, paths, bitmaps.
void EnhancedScene(HDC dc)
{
    CommonScene(dc);
    POINT bez[4] = {{5, 90}, {30, 60}, {60, 120}, {90, 70}};
    PolyBezier(dc, bez, 4);
    // The world transform needs advanced mode. The scene does not switch back, so a DC it draws on
    // directly stays in advanced mode.
    SetGraphicsMode(dc, GM_ADVANCED);
    XFORM x{0.5f, 0, 0, 0.5f, 48, 48};
    SetWorldTransform(dc, &x);
    // Halved and moved by 48, this covers device (48,48) to (68,68).
    Rectangle(dc, 0, 0, 40, 40);
    // Back to identity, so that the path and the bitmaps below are placed in plain device
    // coordinates.
    ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
    BeginPath(dc);
    MoveToEx(dc, 60, 60, nullptr);
    LineTo(dc, 80, 60);
    LineTo(dc, 70, 80);
    CloseFigure(dc);
    EndPath(dc);
    HBRUSH b = CreateSolidBrush(RGB(0, 200, 200));
    SelectObject(dc, b);
    // Filling uses up the path, and the brush has to be selected before this call.
    FillPath(dc);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(b);
    // The tile is destroyed when the scene returns, before a recording is closed or played, so the
    // records must carry its pixels themselves.
    Surface tile(8, 8, 0x0000FF00);
    tile.at(1, 1) = 0x00FF00FF;
    // Each tile pixel becomes 2 x 2, so the odd one at (1,1) covers x 72 to 73 and y 22 to 23.
    StretchBlt(dc, 70, 20, 16, 16, tile.dc(), 0, 0, 8, 8, SRCCOPY);
    BitBlt(dc, 4, 70, 8, 8, tile.dc(), 0, 0, SRCINVERT);
}

const RECT kFrame{0, 0, 2539, 2539};  // 96 pixels at 96 dpi, in .01 mm, inclusive
const RECT kPlace{0, 0, 96, 96};

// Records a scene in memory and hands the metafile to the caller, who must delete it. The
// description is two strings, each ended by a null, and the literal's own terminator closes the
// list.
HENHMETAFILE Record(void (*scene)(HDC))
{
    HDC rec = CreateEnhMetaFileW(nullptr, nullptr, &kFrame, L"test\0scene\0");
    scene(rec);
    return CloseEnhMetaFile(rec);
}

// Counts the positions whose full 32-bit words differ, top byte included. The loops follow a's
// size, so b must be at least as large.
int Differences(const Surface &a, const Surface &b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.at(x, y) != b.at(x, y);
    return n;
}

TEST(Metafile, EnhancedRecordingPlaysBackLikeDrawingDirectly)
{
    Surface direct(96, 96), played(96, 96);
    EnhancedScene(direct.dc());
    HENHMETAFILE emf = Record(EnhancedScene);
    ASSERT_NE(emf, nullptr);
    // The recorded frame is 96 pixels wide and so is the target rectangle, so playback runs at
    // scale 1 and can be compared exactly.
    ASSERT_TRUE(PlayEnhMetaFile(played.dc(), emf, &kPlace));
    EXPECT_EQ(Differences(direct, played), 0);
    // The DC comes back as it was.
    EXPECT_EQ(GetMapMode(played.dc()), MM_TEXT);
    // The scene recorded a switch to advanced mode, so finding the compatible mode here shows that
    // playback put the DC's state back.
    EXPECT_EQ(GetGraphicsMode(played.dc()), GM_COMPATIBLE);
    DeleteEnhMetaFile(emf);
}

TEST(Metafile, WindowsRecordingPlaysBackLikeDrawingDirectly)
{
    Surface direct(96, 96), played(96, 96);
    CommonScene(direct.dc());
    HDC rec = CreateMetaFileW(nullptr);
    CommonScene(rec);
    HMETAFILE wmf = CloseMetaFile(rec);
    ASSERT_NE(wmf, nullptr);
    // No target rectangle is given: the records run through the DC's own mapping, which is still
    // MM_TEXT, so the coordinates match the direct drawing.
    ASSERT_TRUE(PlayMetaFile(played.dc(), wmf));
    EXPECT_EQ(Differences(direct, played), 0);
    DeleteMetaFile(wmf);
}

TEST(Metafile, ConversionsBetweenTheFormsKeepTheDrawing)
{
    Surface direct(96, 96), played(96, 96);
    CommonScene(direct.dc());
    HENHMETAFILE emf = Record(CommonScene);
    // A null buffer asks for the size alone. The header of a Windows metafile takes 18 bytes, so a
    // larger answer means that records follow it.
    UINT n = GetWinMetaFileBits(emf, 0, nullptr, MM_TEXT, nullptr);
    ASSERT_GT(n, 18u);
    std::vector<BYTE> wmfBits(n);
    ASSERT_EQ(GetWinMetaFileBits(emf, n, wmfBits.data(), MM_TEXT, nullptr), n);
    HMETAFILE wmf = SetMetaFileBitsEx(n, wmfBits.data());
    ASSERT_NE(wmf, nullptr);
    PlayMetaFile(played.dc(), wmf);
    EXPECT_EQ(Differences(direct, played), 0);
    DeleteMetaFile(wmf);
    DeleteEnhMetaFile(emf);
}

TEST(Metafile, EnhancedBitsRoundTripWithTheirHeader)
{
    HENHMETAFILE emf = Record(CommonScene);
    UINT n = GetEnhMetaFileBits(emf, 0, nullptr);
    std::vector<BYTE> bits(n);
    // The copy is built from the bytes alone, so what is checked below must have survived in them.
    ASSERT_EQ(GetEnhMetaFileBits(emf, n, bits.data()), n);
    HENHMETAFILE copy = SetEnhMetaFileBits(n, bits.data());
    ASSERT_NE(copy, nullptr);
    ENHMETAHEADER h{};
    ASSERT_GT(GetEnhMetaFileHeader(copy, sizeof h, &h), 0u);
    EXPECT_EQ(h.dSignature, (DWORD)ENHMETA_SIGNATURE);
    EXPECT_EQ(h.nBytes, n);
    EXPECT_EQ(h.rclFrame.right, kFrame.right);
    EXPECT_GE(h.rclBounds.left, 0);
    EXPECT_LE(h.rclBounds.right, 96);
    wchar_t desc[32] = {};
    // The count covers both strings and their nulls: 4 + 1 + 5 + 1 + 1 = 12. The comparison below
    // stops at the first null and so sees the first string only.
    EXPECT_EQ(GetEnhMetaFileDescriptionW(copy, 32, desc), 12u);
    EXPECT_STREQ(desc, L"test");
    // Enumeration sees every record, header first and end last.
    std::vector<DWORD> types;
    // The callback must be a lambda without captures to convert to a function pointer, so the
    // vector travels through the LPARAM. Returning 1 continues the enumeration; 0 would stop it.
    EnumEnhMetaFile(nullptr, copy, [](HDC, HANDLETABLE *, const ENHMETARECORD *r, int, LPARAM p) -> int {
        reinterpret_cast<std::vector<DWORD> *>(p)->push_back(r->iType);
        return 1;
    }, &types, nullptr);
    // The header's record count includes the header itself and the end record.
    ASSERT_EQ(types.size(), h.nRecords);
    EXPECT_EQ(types.front(), (DWORD)EMR_HEADER);
    EXPECT_EQ(types.back(), (DWORD)EMR_EOF);
    DeleteEnhMetaFile(copy);
    DeleteEnhMetaFile(emf);
}

// Reads a whole file from the test data directory. A file that cannot be opened gives an empty
// vector, which the caller has to check for.
std::vector<BYTE> ReadFixture(const char *name)
{
    std::ifstream f(TestData(name), std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// What a stored file should yield: its exact sequence of record types, or an empty list when the
// sequence is not compared, and the colours of chosen pixels after playback.
struct Fixture {
    const char *file;
    std::vector<DWORD> records;
    std::vector<std::pair<POINT, COLORREF>> pixels;  // in a 100 x 100 placement
};

TEST(Metafile, EnhancedFilesFromAnotherProducerPlayAndEnumerate)
{
    const Fixture fixtures[] = {
        {"libemf_mapped.emf",
         {EMR_HEADER, EMR_SETMAPMODE, EMR_SETWINDOWEXTEX, EMR_SETVIEWPORTEXTEX, EMR_CREATEBRUSHINDIRECT,
          EMR_SELECTOBJECT, EMR_SELECTOBJECT, EMR_RECTANGLE, EMR_SELECTOBJECT, EMR_DELETEOBJECT, EMR_EOF},
         {{{60, 60}, RGB(255, 0, 0)}, {{10, 10}, RGB(255, 255, 255)}, {{96, 96}, RGB(255, 0, 0)}, {{99, 99}, RGB(255, 255, 255)}}},
        {"libemf_shapes.emf",
         {},
         {{{37, 37}, RGB(0, 0, 255)}, {{88, 88}, RGB(0, 255, 0)}, {{92, 20}, RGB(0, 0, 255)},
          {{5, 5}, RGB(255, 255, 255)}}},
    };
    for (const Fixture &fx : fixtures) {
        std::vector<BYTE> data = ReadFixture(fx.file);
        ASSERT_FALSE(data.empty()) << fx.file;
        HENHMETAFILE emf = SetEnhMetaFileBits((UINT)data.size(), data.data());
        ASSERT_NE(emf, nullptr) << fx.file;
        std::vector<DWORD> types;
        // This first pass collects types without a DC and draws nothing; the second pass below
        // does the playing.
        ASSERT_TRUE(EnumEnhMetaFile(nullptr, emf, [](HDC, HANDLETABLE *, const ENHMETARECORD *r, int, LPARAM p) -> int {
            reinterpret_cast<std::vector<DWORD> *>(p)->push_back(r->iType);
            return 1;
        }, &types, nullptr));
        if (!fx.records.empty()) {
            EXPECT_EQ(types, fx.records) << fx.file;
        }
        EXPECT_EQ(types.front(), (DWORD)EMR_HEADER);
        EXPECT_EQ(types.back(), (DWORD)EMR_EOF);
        Surface s(100, 100);
        RECT place{0, 0, 100, 100};
        // Played record by record through the enumeration callback, as callers do.
        struct Ctx { int played = 0; } ctx;
        // The handle table passed to the callback must go on to each record call, because records
        // that create and select objects refer to its slots. The rectangle scales the picture to
        // the 100 x 100 surface.
        ASSERT_TRUE(EnumEnhMetaFile(s.dc(), emf, [](HDC dc, HANDLETABLE *ht, const ENHMETARECORD *r, int n, LPARAM p) -> int {
            if (PlayEnhMetaFileRecord(dc, ht, r, (UINT)n)) ++reinterpret_cast<Ctx *>(p)->played;
            return 1;
        }, &ctx, &place));
        // One record may report failure without failing the test.
        EXPECT_GE(ctx.played, (int)types.size() - 1) << fx.file;
        for (const auto &[pt, color] : fx.pixels)
            EXPECT_EQ(s.at(pt.x, pt.y), Px(color)) << fx.file << " at " << pt.x << "," << pt.y;
        DeleteEnhMetaFile(emf);
    }
}

using Mutation = std::function<void(std::vector<BYTE> &)>;

// Overwrites four bytes with v, lowest byte first whatever the host's order: 0x00010000 becomes 00
// 00 01 00. The buffer must already reach at + 4.
void Put32(std::vector<BYTE> &b, size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = BYTE(v >> (8 * i));
}

// Offset of the n-th record after the header.
size_t EmfRecordAt(const std::vector<BYTE> &b, int n)
{
    // Starts past the header by its own size and adds one record size per step, so n = 0 is the
    // first record after the header. It reads three of the four size bytes, enough below 16 MB,
    // and does not check them against the buffer, so the records up to there must be intact.
    size_t pos = b[4] | (b[5] << 8) | (b[6] << 16);
    for (int i = 0; i < n; ++i) pos += b[pos + 4] | (b[pos + 5] << 8) | (b[pos + 6] << 16);
    return pos;
}

TEST(Metafile, DamagedEnhancedFilesAreRefused)
{
    // One good recording is the base, and each case spoils a single property of it, so a failure
    // names the check that let it through. Fixed offsets reach into the header: 40 is the
    // signature, 48 the stated byte count and 64 the description's offset. The last 20 bytes are
    // the end record.
    HENHMETAFILE emf = Record(EnhancedScene);
    std::vector<BYTE> good(GetEnhMetaFileBits(emf, 0, nullptr));
    GetEnhMetaFileBits(emf, (UINT)good.size(), good.data());
    DeleteEnhMetaFile(emf);
    const std::vector<std::pair<const char *, Mutation>> cases = {
        {"empty", [](auto &b) { b.clear(); }},
        {"header only half there", [](auto &b) { b.resize(60); }},
        {"cut in the middle", [](auto &b) { b.resize(b.size() / 2); }},
        {"cut before the end record", [](auto &b) { b.resize(b.size() - 20); }},
        {"cut inside the end record", [](auto &b) { b.resize(b.size() - 3); }},
        {"wrong signature", [](auto &b) { b[40] ^= 0xFF; }},
        {"not a header first", [](auto &b) { Put32(b, 0, EMR_EOF); }},
        {"header size past the data", [](auto &b) { Put32(b, 4, 0x7FFFFFF0); }},
        {"header size not aligned", [](auto &b) { Put32(b, 4, 110); }},
        {"stated bytes past the data", [](auto &b) { Put32(b, 48, (DWORD)b.size() + 100); }},
        {"description outside", [](auto &b) { Put32(b, 64, 100000); }},
        {"record of size zero", [](auto &b) { Put32(b, EmfRecordAt(b, 2) + 4, 0); }},
        {"record of size four", [](auto &b) { Put32(b, EmfRecordAt(b, 2) + 4, 4); }},
        {"record size not aligned", [](auto &b) { Put32(b, EmfRecordAt(b, 1) + 4, 13); }},
        {"record past the end", [](auto &b) { Put32(b, EmfRecordAt(b, 3) + 4, 0x10000000); }},
        {"no end record", [](auto &b) { Put32(b, b.size() - 20, EMR_GDICOMMENT); }},
    };
    for (const auto &[name, mutate] : cases) {
        // A fresh copy for each case keeps one kind of damage from hiding another.
        std::vector<BYTE> bad = good;
        mutate(bad);
        HENHMETAFILE h = SetEnhMetaFileBits((UINT)bad.size(), bad.data());
        EXPECT_EQ(h, nullptr) << name;
        if (h) DeleteEnhMetaFile(h);
    }
}

TEST(Metafile, NonsenseInsideWellFramedRecordsIsSkipped)
{
    HENHMETAFILE emf = Record(EnhancedScene);
    std::vector<BYTE> good(GetEnhMetaFileBits(emf, 0, nullptr));
    GetEnhMetaFileBits(emf, (UINT)good.size(), good.data());
    DeleteEnhMetaFile(emf);
    // Every byte after each record header overwritten with values meant to mislead.
    for (DWORD fill : {0x00000000u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x00010000u}) {
        std::vector<BYTE> bad = good;
        // The header stays intact, as do the type and size of each record, so the loader can still
        // walk the list. Only the payload words change.
        size_t pos = EmfRecordAt(bad, 0);
        while (pos + 8 <= bad.size()) {
            DWORD type = bad[pos] | (bad[pos + 1] << 8), size = bad[pos + 4] | (bad[pos + 5] << 8) | (bad[pos + 6] << 16);
            // The end record keeps its contents too, so that the file still closes properly.
            if (type == EMR_EOF) break;
            for (size_t i = pos + 8; i + 4 <= pos + size; i += 4) Put32(bad, i, fill);
            pos += size;
        }
        HENHMETAFILE h = SetEnhMetaFileBits((UINT)bad.size(), bad.data());
        // Framing alone decides whether the bits are accepted; bad values inside a record are left
        // for playback to deal with. No pixels are compared, since only the return of the call
        // matters.
        ASSERT_NE(h, nullptr);
        Surface s(96, 96);
        PlayEnhMetaFile(s.dc(), h, &kPlace);  // must simply come back
        DeleteEnhMetaFile(h);
    }
}

// A well-framed enhanced metafile of the given records.
std::vector<BYTE> MakeEmf(const std::vector<std::pair<DWORD, std::vector<BYTE>>> &records)
{
    // 88 bytes is the basic header without its later extensions. Fields not set below stay zero,
    // including the bounds and the description.
    std::vector<BYTE> out(88, 0);
    Put32(out, 0, EMR_HEADER);
    Put32(out, 4, 88);
    // The frame's right and bottom edges are in hundredths of a millimetre, so 2540 is one inch.
    Put32(out, 24 + 8, 2540);
    Put32(out, 24 + 12, 2540);
    Put32(out, 40, ENHMETA_SIGNATURE);
    Put32(out, 44, 0x10000);
    // Device size in pixels, then in millimetres: 1920 pixels over 508 mm, or 20 inches, is 96
    // dpi.
    Put32(out, 72, 1920);
    Put32(out, 76, 1080);
    Put32(out, 80, 508);
    Put32(out, 84, 286);
    // Payloads are padded with zeros to a multiple of four, as record sizes must be. Five bytes
    // become eight, and with type and size the record takes 16.
    auto add = [&](DWORD type, const std::vector<BYTE> &payload) {
        size_t at = out.size();
        out.resize(at + 8 + ((payload.size() + 3) & ~size_t(3)), 0);
        Put32(out, at, type);
        Put32(out, at + 4, (DWORD)(out.size() - at));
        std::copy(payload.begin(), payload.end(), out.begin() + (ptrdiff_t)at + 8);
    };
    for (const auto &[type, payload] : records) add(type, payload);
    // The end record holds no palette entries, and its last field repeats its own size of 20.
    add(EMR_EOF, std::vector<BYTE>{0, 0, 0, 0, 16, 0, 0, 0, 20, 0, 0, 0});
    // The totals can be filled in only now that the records are in place. The count adds two, for
    // the header and the end record.
    Put32(out, 48, (DWORD)out.size());
    Put32(out, 52, (DWORD)records.size() + 2);
    Put32(out, 56, 4);  // handles
    return out;
}

TEST(Metafile, RecordsCutShortAreSkippedByPlayerAndConverter)
{
    // Every record kind with no payload, a four-byte one and a misleading one.
    for (DWORD type = EMR_MIN + 1; type <= EMR_MAX; ++type) {
        if (type == EMR_EOF) continue;
        for (const std::vector<BYTE> &payload :
             {std::vector<BYTE>{}, std::vector<BYTE>{1, 0, 0, 0}, std::vector<BYTE>(40, 0xFF)}) {
            // The two records after the one under test use whatever it left behind: slot 1 may or
            // may not hold an object, and the rectangle has no coordinates.
            std::vector<BYTE> bits = MakeEmf({{type, payload}, {EMR_SELECTOBJECT, {1, 0, 0, 0}}, {EMR_RECTANGLE, {}}});
            HENHMETAFILE emf = SetEnhMetaFileBits((UINT)bits.size(), bits.data());
            ASSERT_NE(emf, nullptr) << type;
            Surface s(16, 16);
            RECT place{0, 0, 16, 16};
            PlayEnhMetaFile(s.dc(), emf, &place);
            // The converter walks the same records by its own route, and must still produce more
            // than a bare 18-byte header.
            UINT n = GetWinMetaFileBits(emf, 0, nullptr, MM_ANISOTROPIC, s.dc());
            EXPECT_GT(n, 18u) << type;
            DeleteEnhMetaFile(emf);
        }
    }
}

// Lays the values out as consecutive little-endian 32-bit fields, the form a record payload takes
// in MakeEmf.
std::vector<BYTE> Dwords(std::initializer_list<DWORD> v)
{
    std::vector<BYTE> b;
    for (DWORD d : v)
        for (int i = 0; i < 4; ++i) b.push_back(BYTE(d >> (8 * i)));
    return b;
}

TEST(Metafile, HugeCoordinatesDrawWhatFallsOnTheTarget)
{
    // The distance from small to big is 2 to the power 31, one more than a signed 32-bit integer
    // holds, so a width computed in that type would overflow.
    const DWORD big = 0x40000000, small = (DWORD)-0x40000000;
    // A 45 degree turn plus a shift by 8, in the field order of XFORM. With the turn, the
    // rectangle can no longer be handled as an upright box with its corners cut to the target.
    FLOAT turn[6] = {0.70710678f, 0.70710678f, -0.70710678f, 0.70710678f, 8, 8};
    std::vector<BYTE> xf(24);
    std::memcpy(xf.data(), turn, 24);
    std::vector<BYTE> bits = MakeEmf({
        {EMR_SETWORLDTRANSFORM, xf},
        {EMR_INTERSECTCLIPRECT, Dwords({small, small, big, big})},
        {EMR_SELECTOBJECT, Dwords({ENHMETA_STOCK_OBJECT | BLACK_BRUSH})},
        {EMR_RECTANGLE, Dwords({small, small, big, big})},
        {EMR_MOVETOEX, Dwords({small, small})},
        {EMR_LINETO, Dwords({big, big})},
    });
    HENHMETAFILE emf = SetEnhMetaFileBits((UINT)bits.size(), bits.data());
    ASSERT_NE(emf, nullptr);
    Surface s(16, 16);
    RECT place{0, 0, 16, 16};
    EXPECT_TRUE(PlayEnhMetaFile(s.dc(), emf, &place));
    // The rectangle reaches far past the surface on each side, so the white pixel must have turned
    // black.
    EXPECT_EQ(s.at(8, 8), 0u);
    DeleteEnhMetaFile(emf);
}

TEST(Metafile, DamagedWindowsFilesAreRefused)
{
    HDC rec = CreateMetaFileW(nullptr);
    CommonScene(rec);
    HMETAFILE wmf = CloseMetaFile(rec);
    std::vector<BYTE> good(GetMetaFileBitsEx(wmf, 0, nullptr));
    GetMetaFileBitsEx(wmf, (UINT)good.size(), good.data());
    DeleteMetaFile(wmf);
    // The first record follows the 18-byte header and begins with its size, so the offset is the
    // same for any input.
    auto firstRecordSize = [](std::vector<BYTE> &) { return (size_t)18; };
    // Sizes here count 16-bit words. Writing the byte count as the stated size therefore claims
    // twice the data, and a record of two words is shorter than its own size and function fields,
    // which take three. The end record is those three words, or 6 bytes.
    const std::vector<std::pair<const char *, Mutation>> cases = {
        {"empty", [](auto &b) { b.clear(); }},
        {"header cut", [](auto &b) { b.resize(12); }},
        {"cut in the middle", [](auto &b) { b.resize(b.size() / 2); }},
        {"cut before the end record", [](auto &b) { b.resize(b.size() - 6); }},
        {"wrong header size", [](auto &b) { b[2] = 8; }},
        {"unknown version", [](auto &b) { b[4] = 0x42; }},
        {"stated size past the data", [](auto &b) { Put32(b, 6, (DWORD)b.size()); }},
        {"record of size zero", [&](auto &b) { Put32(b, firstRecordSize(b), 0); }},
        {"record of size two", [&](auto &b) { Put32(b, firstRecordSize(b), 2); }},
        {"record past the end", [&](auto &b) { Put32(b, firstRecordSize(b), 0x01000000); }},
        {"placeable header in front", [](auto &b) {
             // Memory bits must begin with the plain header, so 22 bytes in front are refused
             // here, although GetMetaFileW accepts such a file.
             std::vector<BYTE> p(22, 0);
             Put32(p, 0, 0x9AC6CDD7);
             b.insert(b.begin(), p.begin(), p.end());
         }},
    };
    for (const auto &[name, mutate] : cases) {
        std::vector<BYTE> bad = good;
        mutate(bad);
        HMETAFILE h = SetMetaFileBitsEx((UINT)bad.size(), bad.data());
        EXPECT_EQ(h, nullptr) << name;
        if (h) DeleteMetaFile(h);
    }
}

TEST(Metafile, AnotherReaderDrawsOurWindowsMetafiles)
{
    std::string path = ::testing::TempDir() + "outside.wmf", svg = ::testing::TempDir() + "outside.svg";
    // Widening byte by byte is right only for an ASCII path.
    std::wstring wpath(path.begin(), path.end());
    HDC rec = CreateMetaFileW(wpath.c_str());
    CommonScene(rec);
    // Closing finishes the file, and deleting the handle leaves it on disk for the other program.
    DeleteMetaFile(CloseMetaFile(rec));
    // An SVG left from an earlier run must not be able to satisfy the checks below.
    std::remove(svg.c_str());
    std::string cmd = "wmf2svg -o '" + svg + "' '" + path + "' 2>&1";
    // Needs wmf2svg on the search path; if it is absent the command's status is not 0 and the test
    // fails.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream f(svg);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    for (const char *element : {"<rect", "<line", "<ellipse", "<polygon", "<text"})
        EXPECT_NE(text.find(element), std::string::npos) << element;
    // Each character at its own advance.
    EXPECT_NE(text.find(">T</text>"), std::string::npos);
    EXPECT_NE(text.find(">x</text>"), std::string::npos);
}

// The strings of the 16-bit text records of a Windows metafile.
std::vector<std::string> WmfTexts(HMETAFILE wmf)
{
    std::vector<BYTE> b(GetMetaFileBitsEx(wmf, 0, nullptr));
    GetMetaFileBitsEx(wmf, (UINT)b.size(), b.data());
    std::vector<std::string> texts;
    // The walk starts after the 18-byte header and moves by each record's size, given in words and
    // therefore doubled.
    for (size_t pos = 18; pos + 6 <= b.size();) {
        size_t words = b[pos] | (b[pos + 1] << 8) | (b[pos + 2] << 16);
        WORD f = WORD(b[pos + 4] | (b[pos + 5] << 8));
        // Function 0 is the end record. A size below three words also ends the walk, since a zero
        // would keep it in place for ever.
        if (f == 0 || words < 3) break;
        const BYTE *p = b.data() + pos + 6;
        if (f == META_EXTTEXTOUT) {
            // The parameters are y, x, the byte count and the options, two bytes each. With an
            // opaque or clipping option an 8-byte rectangle comes before the string, which moves
            // it from offset 8 to 16.
            WORD n = WORD(p[4] | (p[5] << 8)), opts = WORD(p[6] | (p[7] << 8));
            const BYTE *text = p + ((opts & (ETO_OPAQUE | ETO_CLIPPED)) ? 16 : 8);
            texts.emplace_back(reinterpret_cast<const char *>(text), n);
        }
        pos += words * 2;
    }
    return texts;
}

// The strings of the text records of an enhanced metafile.
std::vector<std::wstring> EmfTexts(HENHMETAFILE emf)
{
    std::vector<std::wstring> texts;
    EnumEnhMetaFile(nullptr, emf, [](HDC, HANDLETABLE *, const ENHMETARECORD *r, int, LPARAM p) -> int {
        if (r->iType != EMR_EXTTEXTOUTW) return 1;
        const BYTE *rec = reinterpret_cast<const BYTE *>(r);
        // The character count is at byte 44 of the record and the string's offset at 48, measured
        // from the start of the record. Characters are put together from two bytes each, so the
        // width of wchar_t does not matter.
        DWORD n = rec[44] | (rec[45] << 8), off = rec[48] | (rec[49] << 8);
        std::wstring s;
        for (DWORD i = 0; i < n; ++i) s += (wchar_t)(rec[off + 2 * i] | (rec[off + 2 * i + 1] << 8));
        reinterpret_cast<std::vector<std::wstring> *>(p)->push_back(s);
        return 1;
    }, &texts, nullptr);
    return texts;
}

// Fonts that differ in character set alone, so a difference in recorded bytes comes from the code
// page. The caller deletes the font.
HFONT FontOfCharset(BYTE charset)
{
    LOGFONTW lf{};
    lf.lfHeight = -12;
    lf.lfCharSet = charset;
    wcscpy(lf.lfFaceName, L"DejaVu Sans");
    return CreateFontIndirectW(&lf);
}

TEST(Metafile, WindowsTextIsInTheCodePageOfTheFontsCharacterSet)
{
    // The text drawn, the bytes expected in the 16-bit record, and the text those bytes give on
    // playback. The last two part from the first where the page lacks a character: U+4E2D is
    // stored as a question mark and stays one.
    struct Case {
        BYTE charset;
        const wchar_t *text;
        std::string bytes;
        const wchar_t *played;
    };
    const Case cases[] = {
        {ANSI_CHARSET, L"\u20AC", "\x80", L"\u20AC"},
        {DEFAULT_CHARSET, L"\u20AC\u00E9\u2019", "\x80\xE9\x92", L"\u20AC\u00E9\u2019"},
        {OEM_CHARSET, L"\u00E9\u2500", "\x82\xC4", L"\u00E9\u2500"},
        {SYMBOL_CHARSET, L"\u20AC", "\x80", L"\u20AC"},  // a page not converted here: the ANSI one
        {ANSI_CHARSET, L"\u4E2Da", "?a", L"?a"},           // one byte for each character
    };
    for (const Case &c : cases) {
        // The font is selected before the text is drawn because its character set picks the page
        // for the conversion to bytes.
        auto scene = [&](HDC dc) {
            HFONT font = FontOfCharset(c.charset);
            SelectObject(dc, font);
            TextOutW(dc, 2, 2, c.text, (int)wcslen(c.text));
            SelectObject(dc, GetStockObject(SYSTEM_FONT));
            DeleteObject(font);
        };
        HDC rec = CreateMetaFileW(nullptr);
        scene(rec);
        HMETAFILE wmf = CloseMetaFile(rec);
        ASSERT_NE(wmf, nullptr);
        EXPECT_EQ(WmfTexts(wmf), std::vector<std::string>{c.bytes}) << c.bytes;
        // Played back, the bytes are read through the same page.
        HDC again = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
        EXPECT_TRUE(PlayMetaFile(again, wmf));
        HENHMETAFILE emf = CloseEnhMetaFile(again);
        EXPECT_EQ(EmfTexts(emf), std::vector<std::wstring>{c.played}) << c.bytes;
        DeleteEnhMetaFile(emf);
        DeleteMetaFile(wmf);
        // An enhanced recording converted to the 16-bit form writes the same bytes.
        rec = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
        scene(rec);
        emf = CloseEnhMetaFile(rec);
        std::vector<BYTE> bits(GetWinMetaFileBits(emf, 0, nullptr, MM_TEXT, nullptr));
        GetWinMetaFileBits(emf, (UINT)bits.size(), bits.data(), MM_TEXT, nullptr);
        wmf = SetMetaFileBitsEx((UINT)bits.size(), bits.data());
        EXPECT_EQ(WmfTexts(wmf), std::vector<std::string>{c.bytes}) << c.bytes;
        DeleteMetaFile(wmf);
        DeleteEnhMetaFile(emf);
    }
}

TEST(Metafile, WindowsTextPageComesBackWithRestoredState)
{
    HDC rec = CreateMetaFileW(nullptr);
    HFONT oem = FontOfCharset(OEM_CHARSET), ansi = FontOfCharset(ANSI_CHARSET);
    // The same letter is drawn under three fonts: ANSI gives E9, the restored OEM font gives 82,
    // and the system font gives E9 again. The middle one fails if the recorder keeps the last
    // selected font instead of the saved one.
    SelectObject(rec, oem);
    SaveDC(rec);
    SelectObject(rec, ansi);
    TextOutW(rec, 2, 2, L"\u00E9", 1);
    RestoreDC(rec, -1);
    TextOutW(rec, 2, 2, L"\u00E9", 1);
    SelectObject(rec, GetStockObject(SYSTEM_FONT));
    TextOutW(rec, 2, 2, L"\u00E9", 1);
    HMETAFILE wmf = CloseMetaFile(rec);
    EXPECT_EQ(WmfTexts(wmf), (std::vector<std::string>{"\xE9", "\x82", "\xE9"}));
    DeleteMetaFile(wmf);
    // The fonts outlive the recording, so both are still valid when the restore brings one back.
    DeleteObject(oem);
    DeleteObject(ansi);
}

TEST(Metafile, FilesWrittenAreReadBack)
{
    std::string dir = ::testing::TempDir();
    std::wstring emfPath(dir.begin(), dir.end()), wmfPath(dir.begin(), dir.end());
    emfPath += L"scene.emf";
    wmfPath += L"scene.wmf";
    HDC rec = CreateEnhMetaFileW(nullptr, emfPath.c_str(), &kFrame, nullptr);
    CommonScene(rec);
    // The handle is dropped before the file is opened by name, so the next call has to read what
    // was written to disk.
    DeleteEnhMetaFile(CloseEnhMetaFile(rec));
    HENHMETAFILE emf = GetEnhMetaFileW(emfPath.c_str());
    ASSERT_NE(emf, nullptr);
    DeleteEnhMetaFile(emf);
    rec = CreateMetaFileW(wmfPath.c_str());
    CommonScene(rec);
    DeleteMetaFile(CloseMetaFile(rec));
    HMETAFILE wmf = GetMetaFileW(wmfPath.c_str());
    ASSERT_NE(wmf, nullptr);
    // A file with a placeable header in front reads the same.
    std::vector<BYTE> bits(GetMetaFileBitsEx(wmf, 0, nullptr));
    GetMetaFileBitsEx(wmf, (UINT)bits.size(), bits.data());
    std::vector<BYTE> placeable(22, 0);
    Put32(placeable, 0, VN_PLACEABLE_KEY);
    placeable.insert(placeable.end(), bits.begin(), bits.end());
    std::string apm = dir + "placeable.wmf";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is opened below.
    std::ofstream(apm, std::ios::binary).write(reinterpret_cast<const char *>(placeable.data()), (std::streamsize)placeable.size());
    std::wstring apmPath(apm.begin(), apm.end());
    HMETAFILE fromApm = GetMetaFileW(apmPath.c_str());
    ASSERT_NE(fromApm, nullptr);
    // The size matches the plain bits, which shows that the 22 bytes in front were not kept.
    EXPECT_EQ(GetMetaFileBitsEx(fromApm, 0, nullptr), bits.size());
    DeleteMetaFile(fromApm);
    DeleteMetaFile(wmf);
    EXPECT_EQ(GetEnhMetaFileW(L"/nonexistent/file.emf"), nullptr);
}

}  // namespace
