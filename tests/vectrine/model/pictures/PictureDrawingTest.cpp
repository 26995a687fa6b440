// Pictures drawn and recorded: DIBs through transforms, from bitmaps and
// drawing, shared between copies; masked bitmaps; clipboard media; toolkit
// bitmaps as pictures and the import filters' fallback.
#include "model/base/LtGeneral.h"
#include "model/objects/BaseDo.h"
#include "model/pictures/DIBitmap.h"
#include "model/pictures/EnhMetafile.h"
#include "importexport/LoadGdiFile.h"
#include "model/pictures/Metafile.h"
#include "model/pictures/QGdiBitmapFile.h"
#include "model/pictures/StandardPalette.h"
#include "model/stdobj/StdObjects.h"
#include "model/pictures/TransparentBitmap.h"
#include "model/objects/metafile/ImportGdiFile.h"

#include "GdiTestUtil.h"

#include <Kernel/Ptr.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <TestSupport/ArchiveBytes.h>
#include <TestSupport/TempFolder.h>
#include <vnimaging.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>

using TestSupport::Bytes;

namespace {

// Copies each char into one wchar_t without decoding, so the result is the same path as long as
// the text is plain ASCII.
std::wstring WidePath(const std::string& path) { return std::wstring(path.begin(), path.end()); }

// A 24-bit packed DIB, bottom-up, whose pixel (x, y from the bottom) is
// blue x, green y, red 7.
Bytes Dib24(LONG width, LONG height)
{
    Bytes b;
    // These are the BITMAPINFOHEADER fields in order. A positive height means the bottom row comes
    // first, and the image size may stay 0 because the data is uncompressed.
    b.Dword(40).Dword(DWORD(width)).Dword(DWORD(height)).Word(1).Word(24).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0);
    // DIB rows are padded to a multiple of four bytes. For width 3, (72 + 31) / 32 is 3, so a row
    // takes 12 bytes: 9 of pixels and 3 of zero padding.
    const LONG row = ((width * 24 + 31) / 32) * 4;
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < row; ++x)
            b.Byte(x < 3 * width ? BYTE(x % 3 == 0 ? x / 3 : x % 3 == 1 ? y : 7) : 0);
    return b;
}

// An 8-bit DIB whose palette's brightest entry is index 2 (of 4).
Bytes Dib8(LONG width, LONG height)
{
    Bytes b;
    // The colour count of 4 limits the palette to four entries, so the pixels begin at byte 40 +
    // 16 = 56.
    b.Dword(40).Dword(DWORD(width)).Dword(DWORD(height)).Word(1).Word(8).Dword(0).Dword(0).Dword(0).Dword(0).Dword(4).Dword(0);
    // Stored low byte first, each value becomes blue, green, red, reserved; the last entry is
    // therefore pure blue.
    b.Dword(0x000000).Dword(0x808080).Dword(0xF0F0F0).Dword(0x0000FF);
    const LONG row = ((width * 8 + 31) / 32) * 4;
    // Pixels all use index 3, so an index 2 in a transformed copy can only come from the
    // background fill.
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < row; ++x)
            b.Byte(BYTE(x < width ? 3 : 0));
    return b;
}

// Pixel (x, y from the bottom) of a 24-bit packed DIB: blue, green, red.
DWORD Pixel24(const CDIBitmap& dib, LONG x, LONG y)
{
    // Valid only for a 40-byte header with no colour table, and nothing here checks that or the
    // coordinates. The result is 0xRRGGBB: pixel (2, 1) of a Dib24 picture reads 2 | 1 << 8 | 7 <<
    // 16 = 0x070102.
    const auto* p = reinterpret_cast<const BYTE*>(dib.GetDib());
    const LONG width = reinterpret_cast<const BITMAPINFOHEADER*>(p)->biWidth;
    const BYTE* px = p + 40 + size_t(y) * (((width * 24 + 31) / 32) * 4) + 3 * x;
    return px[0] | (px[1] << 8) | (px[2] << 16);
}

} // namespace

TEST(DIBitmap, ClonesShareOneDibUntilOneIsDetached)
{
    const Bytes packed = Dib24(3, 2);
    CDIBitmap dib;
    ASSERT_TRUE(dib.LoadFromPacked(packed.data(), packed.size()));
    std::unique_ptr<CDIBitmap> clone(static_cast<CDIBitmap*>(dib.Clone()));
    // Equal pointers show that cloning copied no pixels; a comparison of contents alone would also
    // pass for a copy.
    EXPECT_EQ(clone->GetDib(), dib.GetDib());
    EXPECT_TRUE(dib.IsShared());
    EXPECT_EQ(clone->GetBounds(), dib.GetBounds());

    // Detaching a shared picture hands out a copy; the clone keeps its own.
    HANDLE handle = dib.DetachHandle();
    // Detaching empties the picture it is called on, which also ends the sharing. The caller owns
    // the handle and has to free it.
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(dib.IsValid());
    ASSERT_TRUE(clone->IsValid());
    EXPECT_FALSE(clone->IsShared());
    EXPECT_EQ(0, std::memcmp(clone->GetDib(), packed.data(), packed.size()));
    EXPECT_EQ(0, std::memcmp(::GlobalLock(handle), packed.data(), packed.size()));
    ::GlobalUnlock(handle);
    ::GlobalFree(handle);

    // The last holder's block is given up as it is.
    const void* bits = clone->GetDib();
    // With no other holder left no copy is needed, so the address must match the one read before
    // the detach.
    HANDLE own = clone->DetachHandle();
    EXPECT_EQ(::GlobalLock(own), bits);
    ::GlobalUnlock(own);
    ::GlobalFree(own);
    // dib was emptied by its own detach; cloning it still returns an object, only one without a
    // picture.
    clone.reset(static_cast<CDIBitmap*>(dib.Clone()));
    EXPECT_FALSE(clone->IsValid());
}

TEST(DIBitmap, ResamplesThroughTheLinearPart)
{
    // Blue holds x and green holds y, so no two pixels are alike and checking one destination
    // pixel is enough to tell which source pixel it came from.
    const Bytes packed = Dib24(4, 3);
    CDIBitmap dib;
    ASSERT_TRUE(dib.LoadFromPacked(packed.data(), packed.size()));
    struct Case {
        const char* name;
        CLtGeneral transform;
        LONG width, height;
        // Destination pixel (from the bottom) and the source pixel it shows.
        LONG dx, dy, sx, sy;
    };
    // The third and sixth arguments are the translation. The quarter turn maps x to -y and y to x,
    // counted upwards, so source (2, 2) in the top row lands in the left column at height 2.
    // Halving makes the height 1.5, which becomes 2 rows; the centre of destination pixel (1, 0)
    // is (1.5, 0.5), and dividing by 0.5 gives source (3, 1).
    const Case cases[] = {
        { "identity", CLtGeneral(1, 0, 0, 0, 1, 0), 4, 3, 2, 1, 2, 1 },
        { "translation ignored", CLtGeneral(1, 0, 50, 0, 1, -9), 4, 3, 3, 2, 3, 2 },
        { "mirrored", CLtGeneral(-1, 0, 0, 0, 1, 0), 4, 3, 0, 1, 3, 1 },
        { "quarter turn", CLtGeneral(0, -1, 0, 1, 0, 0), 3, 4, 0, 2, 2, 2 },
        { "halved", CLtGeneral(0.5f, 0, 0, 0, 0.5f, 0), 2, 2, 1, 0, 3, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDIBitmap> out(dib.CreateTransformed(c.transform, 0x11));
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->GetBounds(), CRect(0, 0, c.width, c.height));
        EXPECT_EQ(Pixel24(*out, c.dx, c.dy), Pixel24(dib, c.sx, c.sy));
    }
    // A 45-degree turn leaves the box's corners to the background.
    std::unique_ptr<CDIBitmap> turned(dib.CreateTransformed(CLtGeneral(0.7071f, -0.7071f, 0, 0.7071f, 0.7071f, 0), 0x11));
    ASSERT_NE(turned, nullptr);
    // The fill byte 0x11 is repeated in all three channels. Source pixels have red 7 and blue and
    // green below 4, so this colour cannot come from the picture.
    EXPECT_EQ(Pixel24(*turned, 0, 0), 0x111111u);
    // Flat or huge transforms give nothing.
    EXPECT_EQ(dib.CreateTransformed(CLtGeneral(1, 1, 0, 1, 1, 0), 0), nullptr);
    // The determinant here is about 1, unlike the flat transform above whose determinant is 0. It
    // is refused for its size: four pixels would become 400,000 wide.
    EXPECT_EQ(dib.CreateTransformed(CLtGeneral(100000, 0, 0, 0, 0.00001f, 0), 0), nullptr);
    CDIBitmap empty;
    EXPECT_EQ(empty.CreateTransformed(CLtGeneral(), 0), nullptr);
}

TEST(DIBitmap, BackgroundIsTheLightestPaletteColour)
{
    const Bytes eight = Dib8(3, 3);
    CDIBitmap dib;
    ASSERT_TRUE(dib.LoadFromPacked(eight.data(), eight.size()));
    // For a palette picture the background byte is an index, not a colour: entry 2, 0xF0F0F0, is
    // the lightest of the four.
    EXPECT_EQ(CDIBitmap::GetBackgroundByte(dib.GetDib()), 2);
    // Passing -1 instead of a byte leaves the choice of background to the picture, which should
    // then arrive at the same index 2.
    std::unique_ptr<CDIBitmap> turned(dib.CreateTransformed(CLtGeneral(0.7071f, -0.7071f, 0, 0.7071f, 0.7071f, 0), -1));
    ASSERT_NE(turned, nullptr);
    const auto* p = reinterpret_cast<const BYTE*>(turned->GetDib());
    // Skips the header and the four palette entries to reach the first pixel of the bottom row, a
    // corner the turned picture does not cover.
    EXPECT_EQ(p[40 + 16], 2);  // corner: background
    const Bytes deep = Dib24(2, 2);
    // Without a palette the byte fills every channel, so 0xFF gives white.
    EXPECT_EQ(CDIBitmap::GetBackgroundByte(reinterpret_cast<const BITMAPINFO*>(deep.data())), 0xFF);
}

TEST(DIBitmap, EnlargementsLetTheDeviceStretch)
{
    // 2 x 2 blocks of four colours; a transform doubling each side (det 4).
    Bytes b;
    b.Dword(40).Dword(2).Dword(2).Word(1).Word(24).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0);
    // Two pixels take 6 bytes, and the closing Word pads the row to 8.
    b.Byte(0xFF).Byte(0).Byte(0).Byte(0).Byte(0xFF).Byte(0).Word(0);     // bottom row: blue, green
    b.Byte(0).Byte(0).Byte(0xFF).Byte(0xFF).Byte(0xFF).Byte(0).Word(0);  // top row: red, cyan
    CDIBitmap dib;
    ASSERT_TRUE(dib.LoadFromPacked(b.data(), b.size()));
    Surface surface(4, 4, 0);
    dib.DrawTransformed(surface.dc(), CRect(0, 0, 4, 4), CLtGeneral(2, 0, 0, 0, 2, 0));
    // Surface rows count from the top while DIB rows count from the bottom, so the red pixel
    // stored in the second row appears at (0, 0). The mask drops the unused fourth byte.
    EXPECT_EQ(surface.at(0, 0) & 0xFFFFFF, 0xFF0000u);  // red top-left
    EXPECT_EQ(surface.at(3, 1) & 0xFFFFFF, 0x00FFFFu);
    EXPECT_EQ(surface.at(1, 3) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(surface.at(2, 2) & 0xFFFFFF, 0x00FF00u);
    // A shrunk one: the device gets its box unscaled.
    Surface small(4, 4, 0);
    dib.DrawTransformed(small.dc(), CRect(1, 1, 2, 2), CLtGeneral(0.5f, 0, 0, 0, 0.5f, 0));
    // Halving leaves a single pixel, whose centre 0.5 / 0.5 = 1 falls on source (1, 1) from the
    // bottom, the cyan one.
    EXPECT_EQ(small.at(1, 1) & 0xFFFFFF, 0x00FFFFu);  // the top-right pixel's centre
    // Just outside the one-pixel target box, so the surface must keep its initial 0.
    EXPECT_EQ(small.at(2, 2) & 0xFFFFFF, 0u);
}

TEST(DIBitmap, FromBitmapsAndDrawing)
{
    Surface surface(5, 3, 0x00336699);
    // One odd pixel in the top right corner reveals a picture that comes out flipped or mirrored.
    surface.at(4, 0) = 0x00FF0000;
    CDIBitmap dib;
    ASSERT_TRUE(dib.SetFromBitmap(surface.bitmap(), 24, nullptr, 300));
    EXPECT_EQ(dib.GetBounds(), CRect(0, 0, 5, 3));
    EXPECT_EQ(dib.GetUnitsPerInch(), 300);
    EXPECT_EQ(Pixel24(dib, 4, 2), 0xFF0000u);  // top row, from the bottom: 2
    EXPECT_EQ(Pixel24(dib, 0, 0), 0x336699u);
    EXPECT_FALSE(dib.SetFromBitmap(nullptr, 24));

    CDIBitmap drawn;
    // The rectangle's offset only sets the size, 20 x 10. Drawing starts at (0, 0) in the
    // picture's top left corner, and the finished bounds start at the origin too.
    HDC dc = drawn.BeginDraw(CRect(10, 10, 30, 20), 96);
    ASSERT_NE(dc, nullptr);
    ::SelectObject(dc, ::GetStockObject(BLACK_BRUSH));
    ::SelectObject(dc, ::GetStockObject(NULL_PEN));
    ::PatBlt(dc, 0, 0, 5, 5, BLACKNESS);
    ASSERT_TRUE(drawn.EndDraw(dc));
    EXPECT_EQ(drawn.GetBounds(), CRect(0, 0, 20, 10));
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(drawn.GetDib());
    ASSERT_EQ(header->biBitCount, 32);
    const BYTE* rows = reinterpret_cast<const BYTE*>(drawn.GetDib()) + 40;
    // Rows are stored bottom-up, and 32-bit rows need no padding. Point (2, 2) from the top is in
    // stored row 7, at byte (7 * 20 + 2) * 4 = 568. Only blue is read, which is enough to tell
    // black from white.
    auto at = [&](LONG x, LONG yFromTop) { return rows[(size_t(9 - yFromTop) * 20 + x) * 4]; };
    EXPECT_EQ(at(2, 2), 0);     // drawn black
    EXPECT_EQ(at(10, 8), 255);  // the rest white
    EXPECT_FALSE(drawn.EndDraw(nullptr));

    CDIBitmap mono;
    // The depth is chosen before BeginDraw; without this call the drawing above came out with 32
    // bits.
    mono.SetTargetBitCount(1);
    dc = mono.BeginDraw(CRect(0, 0, 9, 4), 72);
    ASSERT_NE(dc, nullptr);
    ASSERT_TRUE(mono.EndDraw(dc));
    EXPECT_EQ(reinterpret_cast<const BITMAPINFOHEADER*>(mono.GetDib())->biBitCount, 1);
}

TEST(GdiFile, StgMediumsGiveThePictureAway)
{
    const Bytes packed = Dib24(2, 2);
    CDIBitmap dib;
    ASSERT_TRUE(dib.LoadFromPacked(packed.data(), packed.size()));
    STGMEDIUM medium {};
    dib.GetStgMedium(medium, nullptr);
    EXPECT_EQ(medium.tymed, DWORD(TYMED_HGLOBAL));
    EXPECT_NE(medium.hGlobal, nullptr);
    // A null release pointer means the receiver frees the medium itself, which is why the picture
    // must no longer hold the handle afterwards.
    EXPECT_EQ(medium.pUnkForRelease, nullptr);
    EXPECT_FALSE(dib.IsValid());
    ::GlobalFree(medium.hGlobal);
    // The picture is already empty now, so the medium has to be marked as holding nothing instead
    // of keeping the freed handle from the first call.
    dib.GetStgMedium(medium, nullptr);
    EXPECT_EQ(medium.tymed, DWORD(TYMED_NULL));

    CMetafile metafile;
    HDC dc = metafile.BeginDraw(CRect(0, 0, 100, 50), 100);
    ::Rectangle(dc, 0, 0, 100, 50);
    ASSERT_TRUE(metafile.EndDraw(dc));
    FORMATETC asked { 0, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
    metafile.GetStgMedium(medium, &asked);
    EXPECT_EQ(medium.tymed, DWORD(TYMED_HGLOBAL));
    ASSERT_NE(medium.hGlobal, nullptr);
    // The block holds only a METAFILEPICT that refers to the metafile, so the metafile is deleted
    // through it before the block is freed.
    auto* picture = static_cast<METAFILEPICT*>(::GlobalLock(medium.hGlobal));
    EXPECT_EQ(picture->mm, MM_ANISOTROPIC);
    // Extents are in hundredths of a millimetre: 100 units at 100 per inch are one inch, 2540, and
    // 50 units are 1270.
    EXPECT_EQ(picture->xExt, 2540);
    EXPECT_EQ(picture->yExt, 1270);
    ::DeleteMetaFile(picture->hMF);
    ::GlobalUnlock(medium.hGlobal);
    ::GlobalFree(medium.hGlobal);
    EXPECT_FALSE(metafile.IsValid());

    CEnhMetafile enh;
    // The description is two names, each ended by a null, with one more null closing the list; the
    // literal's own terminator supplies that last one.
    dc = enh.BeginDraw(CRect(0, 0, 200, 100), 100, nullptr, L"Test\0Picture\0");
    ASSERT_NE(dc, nullptr);
    // A second recording cannot begin while one is open, and the refused call must leave the first
    // usable, since drawing goes on with dc.
    EXPECT_EQ(enh.BeginDraw(CRect(0, 0, 1, 1), 100), nullptr);
    ::Rectangle(dc, 0, 0, 200, 100);
    ASSERT_TRUE(enh.EndDraw(dc));
    // The bounds are the frame in hundredths of a millimetre.
    EXPECT_EQ(enh.GetBounds(), CRect(0, 0, 5080, 2540));
    EXPECT_EQ(enh.GetUnitsPerInch(), 2540);
    enh.GetStgMedium(medium, nullptr);
    EXPECT_EQ(medium.tymed, DWORD(TYMED_ENHMF));
    EXPECT_NE(medium.hEnhMetaFile, nullptr);
    ::DeleteEnhMetaFile(medium.hEnhMetaFile);
    EXPECT_FALSE(enh.IsValid());
}

TEST(TransparentBitmap, AlphaBecomesAMaskThePictureIsDrawnThrough)
{
    // 2 x 1, 32 bits: a blue opaque pixel and a transparent one.
    Bytes b;
    b.Dword(40).Dword(2).Dword(1).Word(1).Word(32).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0);
    // Bytes run blue, green, red, alpha. The transparent pixel is green on purpose: it would show
    // up on the surface if the mask were ignored.
    b.Byte(0xFF).Byte(0).Byte(0).Byte(0xFF).Byte(0).Byte(0xFF).Byte(0).Byte(0);
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, b.size());
    std::memcpy(::GlobalLock(block), b.data(), b.size());
    ::GlobalUnlock(block);
    CTransparentBitmap masked;
    // The test keeps ownership of the block and frees it straight after, while masked is still
    // used below, so the picture must not depend on it.
    ASSERT_TRUE(masked.SetFromHandle(block, true));
    ::GlobalFree(block);
    EXPECT_EQ(masked.GetBounds(), CRect(0, 0, 2, 1));
    EXPECT_EQ(reinterpret_cast<const BITMAPINFOHEADER*>(masked.GetColour().GetDib())->biBitCount, 24);
    // The mask is black where the picture is opaque and white where the background shows through.
    EXPECT_EQ(Pixel24(masked.GetMask(), 0, 0), 0u);
    EXPECT_EQ(Pixel24(masked.GetMask(), 1, 0), 0xFFFFFFu);

    Surface surface(4, 2, 0x00FF0000);
    // The 2 x 1 picture is stretched to 4 x 2, so columns 0 and 1 show the opaque pixel and
    // columns 2 and 3 the transparent one.
    masked.Draw(surface.dc(), CRect(0, 0, 4, 2));
    EXPECT_EQ(surface.at(0, 0) & 0xFFFFFF, 0x0000FFu);  // blue through the mask
    EXPECT_EQ(surface.at(1, 1) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(surface.at(2, 0) & 0xFFFFFF, 0xFF0000u);  // the background stays
    EXPECT_EQ(surface.at(3, 1) & 0xFFFFFF, 0xFF0000u);

    CTransparentBitmap refused;
    EXPECT_FALSE(refused.SetFromHandle(nullptr, true));
}

TEST(QGdiBitmapFile, ToolkitHandleOverTheBitmapAndImport)
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap(new QuarnGDI::CLtBitmap(3, 2, 32));
    bitmap->GetBits(CPoint(2, 1))[1] = 0x7F;
    CQGdiBitmapFile picture(bitmap.Get());
    // One reference belongs to the smart pointer and one to the picture, which therefore keeps the
    // bitmap alive by itself.
    EXPECT_EQ(bitmap->GetRefCount(), 2);
    ASSERT_TRUE(picture.IsValid());
    EXPECT_EQ(picture.GetBounds(), CRect(0, 0, 3, 2));
    const IMGBITMAPHANDLE* handle = picture.GetBitmapHandle();
    ASSERT_NE(handle, nullptr);
    // Reads back the byte set through the bitmap: column 2 at four bytes a pixel, second byte.
    // Finding it in row 1 shows that both sides number the rows alike.
    EXPECT_EQ(ImgGetRow(handle, 1)[2 * 4 + 1], 0x7F);

    CBaseDoVector objects;
    // Import leaves the picture usable, since its handle is detached further down.
    EXPECT_TRUE(ImportGdiFile(objects, CRect(0, 0, 7200, 4800), &picture, nullptr));
    EXPECT_EQ(objects.size(), 1u);
    objects.clear();

    IMGBITMAPHANDLE taken;
    // Detaching drops the picture's reference, bringing the count back to 1, and leaves the caller
    // with a handle to release through ImgFreeBitmap.
    picture.DetachBitmapHandle(taken);
    EXPECT_FALSE(picture.IsValid());
    EXPECT_EQ(bitmap->GetRefCount(), 1);
    ASSERT_NE(taken.Data, nullptr);
    EXPECT_EQ(ImgGetRow(&taken, 1)[2 * 4 + 1], 0x7F);
    ImgFreeBitmap(&taken);
}

TEST(LoadGdiFile, PictureFilesComeThroughTheImportFilters)
{
    TestSupport::TempFolder folder;
    IMGBITMAPHANDLE bitmap;
    ASSERT_EQ(ImgCreateBitmap(&bitmap, 6, 4, 24), IMG_SUCCESS);
    ImgFillBitmap(&bitmap, RGB(10, 200, 30));
    const struct {
        const char* name;
        int format;
    } files[] = { { "p.png", IMG_FILE_PNG }, { "p.tif", IMG_FILE_TIFF }, { "p.gif", IMG_FILE_GIF }, { "p.jp2", IMG_FILE_JP2 } };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::wstring path = WidePath(folder.Native(f.name));
        // GIF holds at most 8 bits per pixel, so the 24-bit bitmap is reduced for that format.
        ASSERT_EQ(ImgSaveFile(path.c_str(), &bitmap, f.format, f.format == IMG_FILE_GIF ? 8 : 0, 0), IMG_SUCCESS);
        std::unique_ptr<CGdiFile> loaded(LoadGdiFile(path.c_str()));
        // The cast fails if some other kind of picture was loaded, so it proves that the toolkit
        // bitmap class was used.
        auto* picture = dynamic_cast<CQGdiBitmapFile*>(loaded.get());
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetBounds(), CRect(0, 0, 6, 4));
        const BYTE* px = ImgGetRow(picture->GetBitmapHandle(), 3);
        // Reducing to a palette or compressing with loss can shift the colour a little, hence the
        // tolerance of 3.
        EXPECT_NEAR(px[1], 200, 3);
    }
    ImgFreeBitmap(&bitmap);
    // A damaged picture, or an extension no filter reads, gives nothing.
    std::ofstream(folder.Native("bad.png"), std::ios::binary) << "\x89PNG\r\n\x1a\nbroken";
    EXPECT_EQ(LoadGdiFile(WidePath(folder.Native("bad.png")).c_str()), nullptr);
    std::ofstream(folder.Native("x.xyz"), std::ios::binary) << "\x89PNG\r\n\x1a\nbroken";
    EXPECT_EQ(LoadGdiFile(WidePath(folder.Native("x.xyz")).c_str()), nullptr);
}

TEST(StandardPalette, SortedByHueOfTheEntriesBytesBlueFirst)
{
    // Hues on the 0 to 240 scale.
    EXPECT_EQ(CStandardPalette::Hue(255, 0, 0), 0);
    // The primaries lie a third of 240 apart, which gives 0, 80 and 160; yellow falls halfway
    // between red and green at 40. Grey has no hue and counts as 0.
    EXPECT_EQ(CStandardPalette::Hue(0, 255, 0), 80);
    EXPECT_EQ(CStandardPalette::Hue(0, 0, 255), 160);
    EXPECT_EQ(CStandardPalette::Hue(128, 128, 128), 0);
    EXPECT_EQ(CStandardPalette::Hue(255, 255, 0), 40);

    // The table's bytes are taken blue first: a red entry (blue byte 0)
    // sorts by the hue of blue (160), a blue one by the hue of red (0).
    std::vector<RGBQUAD> table = { { 0, 0, 255, 0 }, { 0, 255, 0, 0 }, { 255, 0, 0, 0 }, { 9, 9, 9, 0 } };
    CStandardPalette::SortByHue(table);
    // Blue and grey both have hue 0 and are expected in their input order, so the sort has to keep
    // equal entries in place.
    const BYTE blueBytes[] = { 255, 9, 0, 0 };
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(table[i].rgbBlue, blueBytes[i]) << i;
    // The last two entries both have blue 0, so the loop cannot tell them apart; green and red are
    // checked separately.
    EXPECT_EQ(table[2].rgbGreen, 255);  // green (80) before red (160)
    EXPECT_EQ(table[3].rgbRed, 255);

    auto* standard = dynamic_cast<CStandardPalette*>(StdObj::GetStandardPalette());
    ASSERT_NE(standard, nullptr);
    ASSERT_EQ(standard->GetToolkitPaletteCount(), 256u);
    // The palette itself keeps the built-in order its indexes name.
    PALETTEENTRY entry {};
    // Sorting applies to the table alone. If the palette were reordered as well, stored indexes
    // would select different colours.
    standard->GetPaletteEntries(1, 1, &entry);
    EXPECT_EQ(entry.peBlue, StdObj::GetStandardPaletteEntry(1).peBlue);
    // Comparing neighbours is enough to prove the whole table ordered. Hue gets the blue byte
    // first here, as in the sort; passing red first would test a different order.
    for (size_t i = 1; i < 256; ++i) {
        const RGBQUAD& a = standard->GetTable()[i - 1];
        const RGBQUAD& b = standard->GetTable()[i];
        ASSERT_LE(CStandardPalette::Hue(a.rgbBlue, a.rgbGreen, a.rgbRed), CStandardPalette::Hue(b.rgbBlue, b.rgbGreen, b.rgbRed)) << i;
    }
}
