// Drawing objects, handles and the framework's wrappers.
#include "GdiTestUtil.h"

#include <vngdi_backend.h>

#include <QImage>

#include <climits>
#include <utility>

namespace {

// Each call after the first delete passes a handle that is stale, of the wrong kind or invented,
// and expects a plain failure result instead of a crash.
TEST(Objects, DeletedHandlesAreRefusedNotFollowed)
{
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    ASSERT_TRUE(DeleteObject(pen));
    // Clearing the error code first shows that the invalid-handle code comes from GetObjectType
    // and not from an earlier call.
    SetLastError(0);
    EXPECT_EQ(GetObjectType(pen), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_FALSE(DeleteObject(pen));
    // A handle of one kind is not taken for another; made-up values are refused.
    HBRUSH brush = CreateSolidBrush(0);
    EXPECT_EQ(GetCurrentObject((HDC)brush, OBJ_PEN), nullptr);
    EXPECT_EQ(SelectObject((HDC)(uintptr_t)0x12345678, brush), nullptr);
    EXPECT_FALSE(PatBlt((HDC)brush, 0, 0, 1, 1, BLACKNESS));
    DeleteObject(brush);
    // Stock objects survive being deleted.
    HGDIOBJ black = GetStockObject(BLACK_BRUSH);
    EXPECT_TRUE(DeleteObject(black));
    EXPECT_EQ(GetObjectType(black), (DWORD)OBJ_BRUSH);
}

// GetObjectW returns the number of bytes it wrote, and the layout it fills depends on the kind of
// object: LOGPEN, LOGBRUSH or LOGFONTW here.
TEST(Objects, GetObjectDescribesEachKind)
{
    HPEN pen = CreatePen(PS_DASH, 3, RGB(9, 8, 7));
    LOGPEN lp{};
    EXPECT_EQ(GetObjectW(pen, sizeof lp, &lp), (int)sizeof lp);
    EXPECT_EQ(lp.lopnStyle, (UINT)PS_DASH);
    EXPECT_EQ(lp.lopnWidth.x, 3);
    // A negative width counts by its size, the most negative one (read from a file) too.
    for (const auto &[width, kept] : {std::pair{-3, 3}, std::pair{INT_MIN, INT_MAX}}) {
        // INT_MIN has no positive counterpart in an int, so negating it would overflow; the width
        // is expected to stop at INT_MAX, while -3 simply becomes 3.
        HPEN wide = CreatePen(PS_SOLID, width, 0);
        LOGPEN got{};
        GetObjectW(wide, sizeof got, &got);
        EXPECT_EQ(got.lopnWidth.x, kept) << width;
        DeleteObject(wide);
    }
    LOGBRUSH lb{BS_SOLID, RGB(0, 0, 0), 0};
    // With PS_USERSTYLE the array gives alternating dash and gap lengths, and the count of 2
    // passed to ExtCreatePen must match its size.
    DWORD dashes[2] = {4, 2};
    HPEN ext = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 5, &lb, 2, dashes);
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(GetObjectType(ext), (DWORD)OBJ_EXTPEN);
    EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_SOLID, 3, &lb, 0, nullptr), nullptr);  // cosmetic pens are one pixel
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(1, 1, 1));
    LOGBRUSH got{};
    GetObjectW(hatch, sizeof got, &got);
    EXPECT_EQ(got.lbStyle, (UINT)BS_HATCHED);
    EXPECT_EQ(got.lbHatch, (ULONG_PTR)HS_CROSS);
    LOGFONTW lf{};
    // A negative height asks for a character height rather than a cell height, so the sign has to
    // survive the round trip.
    lf.lfHeight = -17;
    wcscpy(lf.lfFaceName, L"DejaVu Serif");
    HFONT font = CreateFontIndirectW(&lf);
    LOGFONTW back{};
    GetObjectW(font, sizeof back, &back);
    EXPECT_EQ(back.lfHeight, -17);
    EXPECT_STREQ(back.lfFaceName, L"DejaVu Serif");
    for (HGDIOBJ h : {(HGDIOBJ)pen, (HGDIOBJ)ext, (HGDIOBJ)hatch, (HGDIOBJ)font}) DeleteObject(h);
}

// Brush patterns repeat from the DC's brush origin, not from the corner of the filled rectangle,
// so moving the origin shifts the pattern even when the same area is filled again.
TEST(Objects, HatchAndPatternBrushesTileFromTheBrushOrigin)
{
    Surface s(16, 16);
    HBRUSH h = CreateHatchBrush(HS_VERTICAL, RGB(0, 0, 0));
    SelectObject(s.dc(), h);
    // The gaps of a hatch take the background colour. RGB(255, 0, 0) is a COLORREF with red in the
    // low byte, while the surface holds red in the high colour byte, hence 0x00FF0000 below.
    SetBkColor(s.dc(), RGB(255, 0, 0));
    PatBlt(s.dc(), 0, 0, 16, 16, PATCOPY);
    EXPECT_EQ(s.at(4, 3), 0u);
    EXPECT_EQ(s.at(5, 3), 0x00FF0000u);
    // Moving the origin right by one moves the black line from column 4 to column 5, which was
    // background a moment ago.
    SetBrushOrgEx(s.dc(), 1, 0, nullptr);
    PatBlt(s.dc(), 0, 0, 16, 16, PATCOPY);
    EXPECT_EQ(s.at(5, 3), 0u);
    // GDI wants an object out of every DC before it is deleted, so a stock brush takes its place
    // first.
    SelectObject(s.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(h);
    // A pattern brush keeps its pixels after the bitmap is gone.
    Surface tile(2, 1);
    tile.at(0, 0) = 0x00123456;
    tile.at(1, 0) = 0x00654321;
    // The brush is built from a copy, so that bitmap can be deleted before the brush is used while
    // the tile keeps its own.
    HBITMAP copy = (HBITMAP)CopyImage(tile.bitmap(), IMAGE_BITMAP, 0, 0, 0);
    HBRUSH pattern = CreatePatternBrush(copy);
    DeleteObject(copy);
    SetBrushOrgEx(s.dc(), 0, 0, nullptr);
    SelectObject(s.dc(), pattern);
    // The tile is two pixels wide, so columns 2 and 3 show its columns 0 and 1 again.
    PatBlt(s.dc(), 0, 0, 4, 1, PATCOPY);
    EXPECT_EQ(s.at(2, 0), 0x00123456u);
    EXPECT_EQ(s.at(3, 0), 0x00654321u);
    SelectObject(s.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(pattern);
}

TEST(Objects, PalettesAnswerNearestColours)
{
    // LOGPALETTE already contains one entry, so room for two more makes the three that
    // palNumEntries announces.
    std::vector<BYTE> buf(sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY));
    auto *lp = reinterpret_cast<LOGPALETTE *>(buf.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 3;
    lp->palPalEntry[0] = {0, 0, 0, 0};
    lp->palPalEntry[1] = {250, 10, 10, 0};
    lp->palPalEntry[2] = {10, 10, 250, 0};
    HPALETTE pal = CreatePalette(lp);
    // Nearness is distance in colour: from (200, 0, 0) to entry 1 the squared distance is 50² +
    // 10² + 10² = 2700, against 40000 to black.
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(200, 0, 0)), 1u);
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(0, 0, 180)), 2u);
    Surface s(1, 1);
    SelectPalette(s.dc(), pal, FALSE);
    EXPECT_EQ(RealizePalette(s.dc()), 0u);
    EXPECT_EQ(GetNearestColor(s.dc(), RGB(1, 2, 3)), RGB(1, 2, 3));  // true colour keeps it
    // PALETTERGB asks for a match within the selected palette, unlike the plain RGB value above,
    // so the answer is entry 1 and not the colour requested.
    EXPECT_EQ(GetNearestColor(s.dc(), PALETTERGB(200, 0, 0)), RGB(250, 10, 10));
    SetPixel(s.dc(), 0, 0, PALETTEINDEX(2));
    // PALETTEINDEX(2) picks the entry (10, 10, 250), stored as 0x0A, 0x0A, 0xFA in red, green,
    // blue order.
    EXPECT_EQ(s.at(0, 0), 0x000A0AFAu);
    SelectPalette(s.dc(), (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
    DeleteObject(pal);
}

TEST(Objects, FrameworkWrappersOwnOrBorrowTheirHandles)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bm;
    ASSERT_TRUE(bm.CreateBitmap(8, 8, 1, 32, nullptr));
    CBitmap *oldBm = dc.SelectObject(&bm);
    ASSERT_NE(oldBm, nullptr);
    // A temporary wrapper lasts until the temporary map goes; its handle stays.
    const HGDIOBJ oldBitmap = *oldBm;
    CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
    CPen *oldPen = dc.SelectObject(&pen);
    // The previous pen comes back as a wrapper that does not own it.
    EXPECT_EQ((HGDIOBJ)*oldPen, GetStockObject(BLACK_PEN));
    // A handle owned by a living wrapper maps back to that same object, so no second, temporary
    // wrapper is made for it.
    EXPECT_EQ(CGdiObject::FromHandle(pen.m_hObject), &pen);
    dc.MoveTo(0, 0);
    // LineTo leaves out its end point, so the line covers columns 0 to 7 of the 8 pixel wide
    // bitmap.
    dc.LineTo(8, 0);
    EXPECT_EQ(dc.GetPixel(3, 0), RGB(255, 0, 0));
    // The old pen has to go back before the temporary map is emptied, because oldPen points to a
    // temporary wrapper that is destroyed with it.
    dc.SelectObject(oldPen);
    CGdiObject::DeleteTempMap();
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), (DWORD)OBJ_PEN);
    CRgn a, b;
    a.CreateRectRgn(0, 0, 4, 4);
    b.CreateRectRgn(2, 2, 6, 6);
    // The region is both a source and the destination. The point (5, 5) lies only in the second
    // rectangle, so finding it proves that the union was stored.
    a.CombineRgn(&a, &b, RGN_OR);
    EXPECT_TRUE(a.PtInRegion(5, 5));
    CFont font;
    // The size is in tenths of a point, so 120 means 12 points, and 12 * 96 / 72 gives the 16
    // pixels checked below.
    ASSERT_TRUE(font.CreatePointFont(120, L"DejaVu Sans", &dc));
    LOGFONT lf{};
    font.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -16);  // 12 points at 96 dpi
    CSize ext = dc.GetTextExtent(CString(L"abc"));
    EXPECT_GT(ext.cx, 0);
    // oldBm died with the temporary map, so a new wrapper is made from the saved handle. Locals
    // are destroyed in reverse order, bm before dc, so bm must be out of the DC by then.
    dc.SelectObject(static_cast<CBitmap *>(CGdiObject::FromHandle(oldBitmap)));
    CGdiObject::DeleteTempMap();
}

// Drawing a drag rectangle inverts pixels, so drawing the same one again restores them; passing
// the last rectangle makes one call erase the old position and draw the new.
TEST(Objects, DragRectanglesUndrawThemselves)
{
    Surface s(40, 40);
    // Every pixel gets a different value, so a pixel that is not restored exactly shows up in the
    // comparison.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) s.at(x, y) = (uint32_t)(x * 977 + y * 131);
    std::vector<uint32_t> before = s.Pixels();
    CDC *dc = CDC::FromHandle(s.dc());
    CRect a(5, 5, 20, 20), b(8, 6, 30, 25);
    SIZE thick{2, 2};
    dc->DrawDragRect(&a, thick, nullptr, thick);
    EXPECT_TRUE(before != s.Pixels());
    dc->DrawDragRect(&b, thick, &a, thick);  // moves it
    dc->DrawDragRect(&b, thick, nullptr, thick);  // and takes it away
    EXPECT_TRUE(before == s.Pixels());
    CDC::DeleteTempMap();
}

TEST(Objects, SolidRectanglesAndEdgesLandOnTheirPixels)
{
    Surface s(20, 20);
    CDC *dc = CDC::FromHandle(s.dc());
    // Width and height exclude the far edge: columns 2 to 6 and rows 3 to 6 are filled, and 7
    // stays white both ways.
    dc->FillSolidRect(2, 3, 5, 4, RGB(10, 20, 30));
    EXPECT_EQ(s.at(2, 3), 0x000A141Eu);
    EXPECT_EQ(s.at(6, 6), 0x000A141Eu);
    EXPECT_EQ(s.at(7, 6), 0x00FFFFFFu);
    EXPECT_EQ(s.at(6, 7), 0x00FFFFFFu);
    // The first colour goes to the top and left sides, the second to the bottom and right; the
    // last pixel is 10 + 6 - 1 = 15 and the inside is left alone.
    dc->Draw3dRect(10, 10, 6, 6, RGB(255, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(s.at(10, 10), 0x00FF0000u);
    EXPECT_EQ(s.at(15, 15), 0x000000FFu);
    EXPECT_EQ(s.at(12, 12), 0x00FFFFFFu);
    RECT r{0, 0, 8, 8};
    s.Fill(0);
    // A sunken edge is two pixels thick, an outer and an inner line. BF_ADJUST shrinks the
    // rectangle by that much on each side, from 0..8 to 2..6.
    DrawEdge(s.dc(), &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.right, 6);
    EXPECT_EQ(s.at(0, 0), Px(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(s.at(7, 7), Px(GetSysColor(COLOR_BTNHIGHLIGHT)));
    EXPECT_EQ(s.at(1, 1), Px(GetSysColor(COLOR_3DDKSHADOW)));
    CDC::DeleteTempMap();
}

TEST(Backend, ImageDcsDrawIntoTheWindowImageWithItsOriginAndVisibleArea)
{
    QImage image(50, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    HDC dc = VnGdi::CreateImageDC(&image);
    ASSERT_NE(dc, nullptr);
    VnGdi::SetDCOrigin(dc, 10, 5);
    RECT vis{0, 0, 20, 20};
    // The visible area is relative to the DC origin, so 0..20 covers image columns 10 to 29 and
    // rows 5 to 24, the corners checked below.
    VnGdi::SetDCVisibleRects(dc, &vis, 1);
    struct Damage { RECT r{0, 0, 0, 0}; int calls = 0; } damage;
    // The callback is a lambda without captures, so the counter reaches it through the context
    // pointer and has to live as long as the DC may draw.
    VnGdi::SetDCDamageProc(dc, [](void *ctx, HDC, const RECT &r) {
        auto *d = static_cast<Damage *>(ctx);
        d->r = r;
        ++d->calls;
    }, &damage);
    PatBlt(dc, 0, 0, 100, 100, BLACKNESS);
    EXPECT_EQ(image.pixel(10, 5), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(29, 24), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(30, 24), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(9, 5), qRgb(255, 255, 255));
    // GDI colours have no alpha, so drawing black must still leave the image pixel opaque.
    EXPECT_EQ(qAlpha(image.pixel(12, 12)), 255);
    EXPECT_GT(damage.calls, 0);
    RECT box;
    GetClipBox(dc, &box);
    // The clip box is reported in the DC's own coordinates: 20, not the image column 30.
    EXPECT_EQ(box.right, 20);
    // Pixels read from the image carry no alpha.
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 0));
    DeleteDC(dc);
    HBITMAP bm = VnGdi::BitmapFromImage(image);
    QImage back = VnGdi::ImageFromBitmap(bm);
    EXPECT_EQ(back.pixel(10, 5), qRgb(0, 0, 0));
    DeleteObject(bm);
}

TEST(Backend, ScreenDcAnswersDisplayCapabilities)
{
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(screen, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    // A DC from GetDC is given back with ReleaseDC, whereas the DCs created in other tests end
    // with DeleteDC.
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

}  // namespace
