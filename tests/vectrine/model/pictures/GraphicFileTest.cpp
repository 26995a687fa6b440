// Graphic-file objects on disk and on the clipboard: metafiles with and
// without the placeable header, enhanced metafiles and ".bmp" files, and
// files that lie about their sizes.
#include "model/file/KStorage.h"
#include "model/file/SummaryInfo.h"
#include "model/pictures/DIBitmap.h"
#include "model/pictures/EnhMetafile.h"
#include "importexport/LoadGdiFile.h"
#include "model/pictures/Metafile.h"

#include "GdiTestUtil.h"

#include <TestSupport/ArchiveBytes.h>
#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

using TestSupport::Bytes;

namespace {

// Widens char by char, which suits the plain ASCII paths used here.
std::wstring Wide(const std::string& path) { return std::wstring(path.begin(), path.end()); }

// A file that cannot be opened gives an empty array, not an error.
Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::vector<BYTE>(std::istreambuf_iterator<char>(in), {}));
}

// Replaces what the file held. The stream is a temporary that closes at the end of the statement,
// so the file is complete when the caller loads it.
void WriteBytes(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Reads the low byte first, as these formats store it. The caller must make sure that at + 1 lies
// inside the array.
WORD WordAt(const Bytes& b, size_t at) { return WORD(b[at] | (b[at + 1] << 8)); }
DWORD DwordAt(const Bytes& b, size_t at) { return WordAt(b, at) | (DWORD(WordAt(b, at + 2)) << 16); }

// A metafile of one black rectangle over its bounds.
void Record(CMetafile& metafile, const RECT& bounds, int units)
{
    // BeginDraw lends a device context that EndDraw takes back; the metafile has its picture only
    // after that. A failed ASSERT leaves just this helper, not the test that called it.
    HDC dc = metafile.BeginDraw(bounds, units);
    ASSERT_NE(dc, nullptr);
    ::SelectObject(dc, ::GetStockObject(BLACK_BRUSH));
    ::Rectangle(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    ASSERT_TRUE(metafile.EndDraw(dc));
}

// A plain metafile's bits: header and end record.
Bytes PlainMetafile(DWORD sizeInWords = 12)
{
    Bytes b;
    // The header is nine words long and the end record three, which makes the default size of 12
    // words. Other values let a test write a file that misstates its size.
    b.Word(1).Word(9).Word(0x300).Dword(sizeInWords).Word(0).Dword(3).Word(0);
    b.Dword(3).Word(0);  // end record
    return b;
}

// An 8-bit packed DIB with two colours: memory rows (bottom-up) alternate
// blue and white.
Bytes PackedDib(LONG width = 2, LONG height = 2)
{
    Bytes b;
    // A 40-byte header for an uncompressed picture, which may give its image size as 0. 2835
    // pixels per metre is 72 per inch, and two colours follow.
    b.Dword(40).Dword(DWORD(width)).Dword(DWORD(height)).Word(1).Word(8).Dword(0).Dword(0).Dword(2835).Dword(2835).Dword(2).Dword(0);
    b.Dword(0x000000FF).Dword(0x00FFFFFF);
    // Rows are padded to whole groups of four bytes: two pixels take (16 + 31) / 32 * 4 = 4 bytes.
    // The default picture is therefore 40 + 8 + 8 = 56 bytes.
    const LONG row = ((width * 8 + 31) / 32) * 4;
    for (LONG y = 0; y < std::abs(height); ++y)
        for (LONG x = 0; x < row; ++x)
            b.Byte(x < width ? BYTE(y & 1) : 0);
    return b;
}

// Puts the 14-byte file header in front. The offset is written as given, so a test can pass a
// false one; the true one for PackedDib is 14 + 40 + 8 = 62.
Bytes BmpFile(const Bytes& dib, DWORD offset)
{
    Bytes b;
    b.Byte('B').Byte('M').Dword(DWORD(dib.size() + 14)).Word(0).Word(0).Dword(offset);
    return b.Append(dib);
}

TEST(Metafile, PlaceableFileRoundTrip)
{
    TestSupport::TempFolder folder;
    const std::wstring path = Wide(folder.Native("picture.wmf"));
    CMetafile metafile;
    Record(metafile, CRect(0, 0, 2000, 1000), 1000);
    // The last argument chooses the form: 1 writes the placeable header, 0 the plain metafile.
    ASSERT_TRUE(metafile.SaveFile(path.c_str(), 1));

    const Bytes file = ReadBytes(folder.Native("picture.wmf"));
    // Makes sure that the 22-byte placeable header and the 18-byte metafile header are there
    // before fixed offsets are read.
    ASSERT_GT(file.size(), 22u + 18u);
    // The key that marks a placeable metafile. The right and bottom edges follow at 10 and 12, and
    // the units per inch at 14.
    EXPECT_EQ(DwordAt(file, 0), 0x9AC6CDD7u);
    EXPECT_EQ(WordAt(file, 10), 2000);
    EXPECT_EQ(WordAt(file, 12), 1000);
    EXPECT_EQ(WordAt(file, 14), 1000);
    // The checksum is the exclusive or of the ten words before it.
    WORD sum = 0;
    for (size_t i = 0; i < 20; i += 2)
        sum ^= WordAt(file, i);
    EXPECT_EQ(WordAt(file, 20), sum);
    // The metafile's own header gives its size in words, so twice that must equal the file without
    // the 22 bytes in front.
    EXPECT_EQ(DwordAt(file, 22 + 6) * 2, file.size() - 22);

    CMetafile loaded;
    ASSERT_TRUE(loaded.LoadFile(path.c_str()));
    EXPECT_TRUE(loaded.HasPlaceableBounds());
    EXPECT_EQ(loaded.GetBounds(), CRect(0, 0, 2000, 1000));
    EXPECT_EQ(loaded.GetUnitsPerInch(), 1000);
    // From 1000 to 2000 units an inch each coordinate doubles.
    EXPECT_EQ(loaded.GetBoundsInUnits(2000), CRect(0, 0, 4000, 2000));

    // Played into a rectangle, the picture fills it.
    Surface surface(40, 20);
    loaded.Draw(surface.dc(), CRect(0, 0, 40, 20));
    EXPECT_EQ(surface.at(20, 10) & 0xFFFFFF, 0u);

    // Another program reads the file too, but only where it is installed; elsewhere this part is
    // passed over.
    if (TestSupport::HasProgram("wmf2svg")) {
        std::string svg;
        EXPECT_EQ(TestSupport::RunProgram({ "wmf2svg", folder.Native("picture.wmf") }, &svg), 0);
        EXPECT_NE(svg.find("<svg"), std::string::npos);
    }

    // Plain form: no header, not sized.
    const std::wstring plain = Wide(folder.Native("plain.wmf"));
    // The plain form cannot carry bounds, so the loaded picture falls back to a square of 2540
    // units.
    ASSERT_TRUE(metafile.SaveFile(plain.c_str(), 0));
    CMetafile fromPlain;
    ASSERT_TRUE(fromPlain.LoadFile(plain.c_str()));
    EXPECT_FALSE(fromPlain.HasPlaceableBounds());
    EXPECT_EQ(fromPlain.GetBounds(), CRect(0, 0, 2540, 2540));
}

TEST(Metafile, PlaceableHeaderEdges)
{
    // Bounds reaching 40000 units: all five values scaled by 32767 / 40000.
    BYTE header[22];
    // Header fields have 16 bits and the largest coordinate is 40000, so it is brought down to
    // 32767. The units per inch shrink alike, from 2540 to 2081, which keeps the picture's real
    // size.
    CMetafile::MakePlaceableHeader(CRect(-100, 0, 40000, 20000), 2540, header);
    const Bytes h(std::vector<BYTE>(header, header + 22));
    // The field is read as signed because the left edge lies below zero.
    EXPECT_EQ(SHORT(WordAt(h, 6)), ::MulDiv(-100, 32767, 40000));
    EXPECT_EQ(WordAt(h, 10), 32767);
    EXPECT_EQ(WordAt(h, 12), ::MulDiv(20000, 32767, 40000));
    EXPECT_EQ(WordAt(h, 14), ::MulDiv(2540, 32767, 40000));

    // An empty rectangle in the file gives a square of one inch.
    TestSupport::TempFolder folder;
    // The corner is kept and one inch of 1440 units is added each way: 100 + 1440 = 1540 and 200 +
    // 1440 = 1640.
    CMetafile::MakePlaceableHeader(CRect(100, 200, 100, 200), 1440, header);
    Bytes file(std::vector<BYTE>(header, header + 22));
    file.Append(PlainMetafile());
    WriteBytes(folder.Native("empty.wmf"), file);
    CMetafile metafile;
    ASSERT_TRUE(metafile.LoadFile(Wide(folder.Native("empty.wmf")).c_str()));
    EXPECT_EQ(metafile.GetBounds(), CRect(100, 200, 1540, 1640));
}

TEST(Metafile, FilesThatLieAreRefused)
{
    TestSupport::TempFolder folder;
    BYTE header[22];
    CMetafile::MakePlaceableHeader(CRect(0, 0, 100, 100), 100, header);
    const Bytes placeable(std::vector<BYTE>(header, header + 22));
    // The sizes fail from both sides: 4 words is less than the header's nine, and 1000 is more
    // than the file has. 0x7FFFFFFF words doubled to bytes no longer fits a signed int, so the
    // comparison must hold for that as well.
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        { "empty", {} },
        { "larger than its file", PlainMetafile(1000) },
        { "size below the header", PlainMetafile(4) },
        { "placeable header alone", placeable },
        { "placeable, then a metafile larger than the file", Bytes(placeable).Append(PlainMetafile(0x7FFFFFFF)) },
        { "wrong version", Bytes().Word(1).Word(9).Word(0x200).Dword(12).Word(0).Dword(3).Word(0).Dword(3).Word(0) },
        { "text", Bytes().Ascii("not a picture at all, just some words") },
    };
    for (const Case& c : cases) {
        WriteBytes(folder.Native("bad.wmf"), c.bytes);
        CMetafile metafile;
        EXPECT_FALSE(metafile.LoadFile(Wide(folder.Native("bad.wmf")).c_str())) << c.what;
        // A refused file must leave the object empty and with its default bounds.
        EXPECT_FALSE(metafile.IsValid()) << c.what;
        EXPECT_EQ(metafile.GetBounds(), CRect(0, 0, 2540, 2540)) << c.what;
    }
    CMetafile missing;
    EXPECT_FALSE(missing.LoadFile(Wide(folder.Native("missing.wmf")).c_str()));
}

TEST(Metafile, SaveFailsWithoutTouchingTheOldFile)
{
    TestSupport::TempFolder folder;
    CMetafile metafile;
    // With no picture recorded there is nothing to write, and saving reports failure.
    EXPECT_FALSE(metafile.SaveFile(Wide(folder.Native("none.wmf")).c_str(), 1));  // nothing held
    Record(metafile, CRect(0, 0, 100, 100), 100);
    EXPECT_FALSE(metafile.SaveFile(Wide(folder.Native("no/such/folder/a.wmf")).c_str(), 1));
    EXPECT_FALSE(metafile.SaveFile(Wide(folder.Native("")).c_str(), 1));  // a folder

    // A save that replaces a file either completes or leaves it as it was.
    WriteBytes(folder.Native("old.wmf"), Bytes().Ascii("old"));
    ASSERT_TRUE(metafile.SaveFile(Wide(folder.Native("old.wmf")).c_str(), 1));
    // The new key at the start shows that the old text has been replaced.
    EXPECT_EQ(DwordAt(ReadBytes(folder.Native("old.wmf")), 0), 0x9AC6CDD7u);
}

TEST(Metafile, ClipboardPictures)
{
    // The mapping mode gives the units: 1440 an inch for twips, 254 for tenths of a millimetre,
    // and 2540 for the two free modes. Negative extents state only a ratio, so the longer side
    // becomes 2540 and 3000 to 1500 gives 2540 by 1270. Without extents a square is assumed.
    struct Case {
        const char* what;
        LONG mm, x, y;
        int units;
        CRect bounds;
        bool sized;
    } cases[] = {
        { "twips", MM_TWIPS, 1440, 720, 1440, { 0, 0, 1440, 720 }, true },
        { "low metric", MM_LOMETRIC, 254, 100, 254, { 0, 0, 254, 100 }, true },
        { "anisotropic with a size", MM_ANISOTROPIC, 500, 400, 2540, { 0, 0, 500, 400 }, true },
        { "aspect ratio only", MM_ANISOTROPIC, -3000, -1500, 2540, { 0, 0, 2540, 1270 }, false },
        { "no size at all", MM_ISOTROPIC, 0, 0, 2540, { 0, 0, 2540, 2540 }, false },
    };
    for (const Case& c : cases) {
        CMetafile source;
        Record(source, CRect(0, 0, 10, 10), 100);
        // The clipboard form is a movable block with a METAFILEPICT, which has to be locked before
        // it is filled in.
        HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
        auto* picture = static_cast<METAFILEPICT*>(::GlobalLock(block));
        *picture = METAFILEPICT { c.mm, c.x, c.y, source.GetHandle() };
        ::GlobalUnlock(block);
        CMetafile metafile;
        // With true the block stays the caller's, which is why this test frees it itself.
        ASSERT_TRUE(metafile.SetFromHandle(block, true)) << c.what;
        EXPECT_EQ(metafile.GetUnitsPerInch(), c.units) << c.what;
        EXPECT_EQ(metafile.GetBounds(), c.bounds) << c.what;
        EXPECT_EQ(metafile.HasPlaceableBounds(), c.sized) << c.what;
        ::GlobalFree(block);
    }

    // Out to the clipboard: hundredths of a millimetre, the handle given up.
    CMetafile metafile;
    // 720 units at 1440 an inch is half an inch, or 1270 hundredths of a millimetre; 360 gives
    // 635.
    Record(metafile, CRect(0, 0, 720, 360), 1440);
    // Afterwards the caller owns both the block and the metafile named in it. The metafile is
    // deleted first, while its handle can still be read from the locked block.
    HANDLE out = metafile.DetachHandle();
    ASSERT_NE(out, nullptr);
    EXPECT_FALSE(metafile.IsValid());
    const auto* picture = static_cast<const METAFILEPICT*>(::GlobalLock(out));
    EXPECT_EQ(picture->mm, MM_ANISOTROPIC);
    EXPECT_EQ(picture->xExt, 1270);
    EXPECT_EQ(picture->yExt, 635);
    ::DeleteMetaFile(picture->hMF);
    ::GlobalUnlock(out);
    ::GlobalFree(out);
    CMetafile tooSmall;
    // Four bytes cannot hold a METAFILEPICT, so the block's size has to be checked before its
    // fields are read.
    HGLOBAL small = ::GlobalAlloc(GMEM_MOVEABLE, 4);
    EXPECT_FALSE(tooSmall.SetFromHandle(small, true));
    ::GlobalFree(small);
}

TEST(EnhMetafile, FileRoundTripKeepsTheFrame)
{
    TestSupport::TempFolder folder;
    // The frame is in hundredths of a millimetre: two inches by one.
    const RECT frame { 0, 0, 5080, 2540 };
    HDC dc = ::CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    ASSERT_NE(dc, nullptr);
    ::Rectangle(dc, 0, 0, 20, 10);
    CEnhMetafile source;
    // With false the object takes the handle over, so the test does not delete it.
    ASSERT_TRUE(source.SetFromHandle(::CloseEnhMetaFile(dc), false));
    const std::wstring path = Wide(folder.Native("picture.emf"));
    ASSERT_TRUE(source.SaveFile(path.c_str(), 0));
    CEnhMetafile loaded;
    ASSERT_TRUE(loaded.LoadFile(path.c_str()));
    EXPECT_EQ(loaded.GetUnitsPerInch(), 2540);
    EXPECT_EQ(loaded.GetBounds().Width(), source.GetBounds().Width());
    std::unique_ptr<CGdiFile> copy(loaded.Clone());
    EXPECT_TRUE(copy->IsValid());

    Bytes truncated = ReadBytes(folder.Native("picture.emf"));
    // The header still states the full length while half the bytes are gone.
    truncated.resize(truncated.size() / 2);
    WriteBytes(folder.Native("short.emf"), truncated);
    CEnhMetafile bad;
    EXPECT_FALSE(bad.LoadFile(Wide(folder.Native("short.emf")).c_str()));
    EXPECT_FALSE(bad.IsValid());

    // A frame further across than an int reaches is damage, by bits and by handle.
    Bytes wide(::GetEnhMetaFileBits(source.GetHandle(), 0, nullptr));
    ::GetEnhMetaFileBits(source.GetHandle(), static_cast<UINT>(wide.size()), wide.data());
    // From INT_MIN down to the bottom edge is further than an int can count, so taking the
    // difference would overflow.
    const LONG top = INT_MIN;
    std::memcpy(wide.data() + offsetof(ENHMETAHEADER, rclFrame) + offsetof(RECTL, top), &top, sizeof top);
    CEnhMetafile beyond;
    EXPECT_FALSE(beyond.LoadFromBits(static_cast<UINT>(wide.size()), wide.data()));
    EXPECT_FALSE(beyond.IsValid());
    // The system accepts these bits and returns a handle, so it is the class that has to refuse
    // it. The handle remains the test's to delete.
    HENHMETAFILE handle = ::SetEnhMetaFileBits(static_cast<UINT>(wide.size()), wide.data());
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(beyond.SetFromHandle(handle, true));
    EXPECT_FALSE(beyond.IsValid());
    ::DeleteEnhMetaFile(handle);
}

TEST(DIBitmap, BmpFileRoundTrip)
{
    TestSupport::TempFolder folder;
    CDIBitmap dib;
    const Bytes packed = PackedDib();
    ASSERT_TRUE(dib.LoadFromPacked(packed.data(), packed.size()));
    EXPECT_EQ(dib.GetBounds(), CRect(0, 0, 2, 2));
    EXPECT_EQ(dib.GetUnitsPerInch(), 72);  // 2835 pixels per metre
    const std::wstring path = Wide(folder.Native("picture.bmp"));
    ASSERT_TRUE(dib.SaveBmp(path.c_str()));
    const Bytes file = ReadBytes(folder.Native("picture.bmp"));
    // The letters "BM", read low byte first.
    EXPECT_EQ(WordAt(file, 0), 0x4D42);
    EXPECT_EQ(DwordAt(file, 2), file.size());
    EXPECT_EQ(DwordAt(file, 10), 14u + 40u + 8u);
    // Saving only adds the file header: the packed bytes follow unchanged, with the rows in the
    // same order.
    EXPECT_EQ(Bytes(std::vector<BYTE>(file.begin() + 14, file.end())), packed);

    CDIBitmap loaded;
    ASSERT_TRUE(loaded.LoadFile(path.c_str()));
    ASSERT_EQ(loaded.GetDibSize(), packed.size());
    EXPECT_EQ(0, std::memcmp(loaded.GetDib(), packed.data(), packed.size()));

    if (TestSupport::HasProgram("identify")) {
        std::string out;
        EXPECT_EQ(TestSupport::RunProgram({ "identify", "-format", "%w %h", folder.Native("picture.bmp") }, &out), 0);
        EXPECT_EQ(out.substr(0, 3), "2 2");
    }
}

TEST(DIBitmap, BmpFilesThatLieAreRefused)
{
    TestSupport::TempFolder folder;
    const Bytes dib = PackedDib();
    Bytes notBm = BmpFile(dib, 62);
    notBm[0] = 'X';
    Bytes truncated = BmpFile(dib, 62);
    // The last row has four bytes, so a cut of three leaves it incomplete.
    truncated.resize(truncated.size() - 3);
    Bytes wide = BmpFile(PackedDib(), 62);
    // The width starts 4 bytes into the picture header, at 14 + 4 = 18 in the file.
    wide[18] = 0xFF, wide[19] = 0xFF, wide[20] = 0x00;  // width 65535
    Bytes bigHeader = BmpFile(dib, 62);
    // The header's own size is its first field; 65535 is far more than the 70 bytes of the file.
    bigHeader[14] = 0xFF, bigHeader[15] = 0xFF;  // header size larger than the file
    // An offset of 20 points before byte 62, where header and colours end, and the other false
    // offset points far past the end. Both have to be refused.
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        { "not BM", notBm },
        { "rows cut short", truncated },
        { "rows offset past the end", BmpFile(dib, 0x7FFFFFF0) },
        { "rows offset inside the colour table", BmpFile(dib, 20) },
        { "width beyond the data", wide },
        { "header larger than the file", bigHeader },
        { "file header alone", Bytes().Byte('B').Byte('M').Dword(14).Dword(0).Dword(14) },
    };
    for (const Case& c : cases) {
        WriteBytes(folder.Native("bad.bmp"), c.bytes);
        CDIBitmap picture;
        EXPECT_FALSE(picture.LoadFile(Wide(folder.Native("bad.bmp")).c_str())) << c.what;
        EXPECT_FALSE(picture.IsValid()) << c.what;
    }

    // Rows placed after a gap are found through the offset.
    Bytes gap = dib;
    // Six filler bytes go between the colours, which end at 40 + 8 = 48, and the rows. Loading
    // must close the gap, so the picture in memory equals the one without it.
    gap.insert(gap.begin() + 48, 6, 0xEE);
    CDIBitmap picture;
    WriteBytes(folder.Native("gap.bmp"), BmpFile(gap, 14 + 48 + 6));
    ASSERT_TRUE(picture.LoadFile(Wide(folder.Native("gap.bmp")).c_str()));
    EXPECT_EQ(0, std::memcmp(picture.GetDib(), dib.data(), dib.size()));
}

TEST(DIBitmap, DrawsInBandsScaledToTheRectangle)
{
    // A band holds as many rows as fit in 65536 bytes: 65536 / 3000 gives 21. A row larger than
    // that still gets a band of one, and a small picture never gets more rows than it has.
    EXPECT_EQ(CDIBitmap::GetBandRows(3000, 1000), 21);  // 24 bits, 1000 pixels wide
    EXPECT_EQ(CDIBitmap::GetBandRows(0x20000, 5), 1);
    EXPECT_EQ(CDIBitmap::GetBandRows(4, 3), 3);

    // A wide picture, so that 64 KB bands hold few rows.
    const LONG width = 20000, height = 8;
    const Bytes packed = PackedDib(width, height);
    CDIBitmap dib;
    ASSERT_TRUE(dib.LoadFromPacked(packed.data(), packed.size()));
    // 65536 / 20000 is 3, so eight rows are drawn in bands of 3, 3 and 2, and a misplaced band
    // would show in the colours below.
    ASSERT_EQ(CDIBitmap::GetBandRows(20000, height), 3);
    Surface surface(4, 8);
    dib.Draw(surface.dc(), CRect(0, 0, 4, 8));
    for (int y = 0; y < 8; ++y) {
        // Memory rows run from the bottom up, so the top line of the surface shows memory row 7.
        // Odd rows are white.
        const int memoryRow = height - 1 - y;
        const DWORD expected = (memoryRow & 1) ? 0xFFFFFF : 0x0000FF;
        EXPECT_EQ(surface.at(0, y) & 0xFFFFFF, expected) << y;
    }
}

TEST(DIBitmap, ClonesAndHandles)
{
    const Bytes packed = PackedDib();
    CDIBitmap dib;
    ASSERT_TRUE(dib.LoadFromPacked(packed.data(), packed.size()));
    std::unique_ptr<CGdiFile> clone(dib.Clone());
    // The handle now belongs to the test, until SetFromHandle with false takes it over further
    // down.
    HANDLE handle = dib.DetachHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(dib.IsValid());
    // The clone keeps its own picture.
    ASSERT_TRUE(clone->IsValid());
    EXPECT_EQ(0, std::memcmp(static_cast<CDIBitmap*>(clone.get())->GetDib(), packed.data(), packed.size()));
    CDIBitmap back;
    ASSERT_TRUE(back.SetFromHandle(handle, false));
    EXPECT_EQ(back.GetBounds(), CRect(0, 0, 2, 2));

    // 44 bytes hold the header and one of its two colours, while the header calls for 56.
    HGLOBAL lying = ::GlobalAlloc(GMEM_MOVEABLE, 44);
    std::memcpy(::GlobalLock(lying), packed.data(), 44);
    ::GlobalUnlock(lying);
    CDIBitmap refused;
    EXPECT_FALSE(refused.SetFromHandle(lying, true));
    // Even when asked to take the handle over, a refusal leaves it with the caller, who frees it.
    EXPECT_FALSE(refused.SetFromHandle(lying, false));
    ::GlobalFree(lying);
}

TEST(LoadGdiFile, TriesEachKindInTurn)
{
    TestSupport::TempFolder folder;
    CMetafile metafile;
    Record(metafile, CRect(0, 0, 100, 100), 100);
    ASSERT_TRUE(metafile.SaveFile(Wide(folder.Native("a.wmf")).c_str(), 1));
    const RECT frame { 0, 0, 100, 100 };
    HDC dc = ::CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    CEnhMetafile enh;
    ASSERT_TRUE(enh.SetFromHandle(::CloseEnhMetaFile(dc), false));
    ASSERT_TRUE(enh.SaveFile(Wide(folder.Native("b.emf")).c_str(), 0));
    WriteBytes(folder.Native("c.bmp"), BmpFile(PackedDib(), 62));
    WriteBytes(folder.Native("d.txt"), Bytes().Ascii("plain words"));

    // The caller owns what LoadGdiFile returns, and the casts below show which kind was made for
    // each file.
    std::unique_ptr<CGdiFile> a(LoadGdiFile(Wide(folder.Native("a.wmf")).c_str()));
    std::unique_ptr<CGdiFile> b(LoadGdiFile(Wide(folder.Native("b.emf")).c_str()));
    std::unique_ptr<CGdiFile> c(LoadGdiFile(Wide(folder.Native("c.bmp")).c_str()));
    EXPECT_NE(dynamic_cast<CMetafile*>(a.get()), nullptr);
    EXPECT_NE(dynamic_cast<CEnhMetafile*>(b.get()), nullptr);
    EXPECT_NE(dynamic_cast<CDIBitmap*>(c.get()), nullptr);
    EXPECT_EQ(LoadGdiFile(Wide(folder.Native("d.txt")).c_str()), nullptr);

    // A compound document gives the thumbnail of its summary information.
    {
        // The inner block closes the storage before the file is opened again for loading.
        CKStorage storage(Wide(folder.Native("e.doc")).c_str(), CKStorage::modeCreate);
        ASSERT_TRUE(storage.IsOpen());
        CSummaryInfo info(L"Vectrine");
        auto* thumbnail = new CMetafile;
        Record(*thumbnail, CRect(0, 0, 100, 100), 100);
        // The thumbnail is handed over here and is not deleted by the test.
        info.SetThumbnail(thumbnail);
        ASSERT_TRUE(info.WriteToStorage(storage));
        // The summary is written first and then committed, which is what puts the changes into the
        // file.
        storage.Commit();
    }
    std::unique_ptr<CGdiFile> e(LoadGdiFile(Wide(folder.Native("e.doc")).c_str()));
    EXPECT_NE(dynamic_cast<CMetafile*>(e.get()), nullptr);
    // A missing file, an empty name and a null name each give null and no exception.
    EXPECT_EQ(LoadGdiFile(Wide(folder.Native("missing.wmf")).c_str()), nullptr);
    EXPECT_EQ(LoadGdiFile(L""), nullptr);
    EXPECT_EQ(LoadGdiFile(nullptr), nullptr);
}

} // namespace
