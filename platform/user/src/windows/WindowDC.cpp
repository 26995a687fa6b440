// Device contexts of windows and the drawing the window layer asks of the
// drawing layer below it: a window DC is a DC of the window's backing
// surface, clipped to what may be painted; region, bitmap, icon and
// font handles become Qt values here and back.
#include "WindowDC.h"
#include <vngdi.h>
#include <vngdi_backend.h>
#include <vector>

namespace vn::user {

namespace {

// Where a window DC may draw, in the window's client coordinates.
void SetVisible(HDC hdc, const QRegion &clip)
{
    std::vector<RECT> rects;
    rects.reserve(clip.rectCount());
    // RECT leaves out its right and bottom edges while QRect::right() is the last column inside,
    // hence left plus width: a rectangle at 10,20 sized 30x40 becomes 10,20,40,60.
    for (const QRect &r : clip)
        rects.push_back({ r.left(), r.top(), r.left() + r.width(), r.top() + r.height() });
    VnGdi::SetDCVisibleRects(hdc, rects.data(), static_cast<int>(rects.size()));
}

// A null image gives a screen DC, for which clip and hwnd are ignored.
HDC BridgeCreate(QImage *image, const QRegion &clip, HWND hwnd)
{
    if (!image)
        return CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    HDC hdc = VnGdi::CreateImageDC(image, hwnd);
    if (!hdc)
        return nullptr;
    SetVisible(hdc, clip);
    return hdc;
}

// A null clip leaves the DC as CreateSurfaceDC made it; an empty region still goes to SetVisible,
// with a count of 0.
HDC BridgeCreateForSurface(const std::shared_ptr<VnGdi::WindowSurface> &surface, const QRegion *clip, HWND hwnd)
{
    HDC hdc = VnGdi::CreateSurfaceDC(surface, hwnd);
    if (hdc && clip)
        SetVisible(hdc, *clip);
    return hdc;
}

void BridgeRelease(HDC hdc) { DeleteDC(hdc); }

HWND BridgeWindow(HDC hdc) { return VnGdi::GetDCWindow(hdc); }

bool BridgeFillRect(HDC hdc, const RECT &rect, HBRUSH brush) { return FillRect(hdc, &rect, brush) != 0; }

bool BridgeReadRegion(HRGN hrgn, QRegion &region) { return VnGdi::RegionToQRegion(hrgn, region) != FALSE; }

bool BridgeWriteRegion(HRGN hrgn, const QRegion &region) { return VnGdi::SetRegionFromQRegion(hrgn, region) != FALSE; }

// image is overwritten even on failure, so the caller's old pixels are lost.
bool BridgeReadBitmap(HBITMAP hbm, QImage &image)
{
    image = VnGdi::ImageFromBitmap(hbm);
    return !image.isNull();
}

// Image lists hand over premultiplied pixels; the alpha blend takes them as they are.
bool BridgeDrawImage(HDC hdc, int x, int y, const QImage &image)
{
    if (image.isNull())
        return false;
    const QImage premul = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Labels the premultiplied bytes as plain ARGB32 without converting them, since a conversion
    // would divide the colour by alpha again: red 255 at alpha 128 is stored as 128 and must stay
    // so for AC_SRC_ALPHA. raw borrows premul's memory, so premul has to outlive it.
    const QImage raw(premul.constBits(), premul.width(), premul.height(), premul.bytesPerLine(),
                     QImage::Format_ARGB32);
    HBITMAP bitmap = VnGdi::BitmapFromImage(raw);
    HDC memory = CreateCompatibleDC(hdc);
    if (!bitmap || !memory) {
        if (bitmap)
            DeleteObject(bitmap);
        if (memory)
            DeleteDC(memory);
        return false;
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    const BLENDFUNCTION blend { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
    const BOOL ok = AlphaBlend(hdc, x, y, image.width(), image.height(), memory, 0, 0, image.width(), image.height(),
                               blend);
    // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
    // first.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return ok != FALSE;
}

bool BridgeReadIcon(HICON hicon, QImage &image)
{
    image = VnGdi::ImageFromIcon(hicon);
    return !image.isNull();
}

HICON BridgeMakeIcon(const QImage &image)
{
    if (image.isNull())
        return nullptr;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // The mask: set where the image shows nothing, rows padded to words.
    const int stride = ((argb.width() + 15) / 16) * 2;
    // A width of 16 takes 2 bytes a row, a width of 17 takes 4. The leftmost pixel is the highest
    // bit, so x = 10 sets 0x20 in byte 1 of its row.
    std::vector<BYTE> maskBits(static_cast<size_t>(stride) * argb.height(), 0);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) == 0)
                maskBits[static_cast<size_t>(y) * stride + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    ICONINFO info {};
    info.fIcon = TRUE;
    info.hbmMask = CreateBitmap(argb.width(), argb.height(), 1, 1, maskBits.data());
    info.hbmColor = VnGdi::BitmapFromImage(argb);
    // CreateIconIndirect copies both bitmaps, so the ones made here are deleted whether or not it
    // succeeds.
    HICON icon = info.hbmMask && info.hbmColor ? CreateIconIndirect(&info) : nullptr;
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    return icon;
}

bool BridgeLoadBitmap(HINSTANCE hInstance, LPCWSTR name, QImage &image)
{
    HBITMAP bitmap = LoadBitmapW(hInstance, name);
    if (!bitmap)
        return false;
    image = VnGdi::ImageFromBitmap(bitmap);
    DeleteObject(bitmap);
    return !image.isNull();
}

bool BridgeReadFont(HFONT hfont, QFont &font)
{
    if (GetObjectType(hfont) != OBJ_FONT)
        return false;
    font = VnGdi::FontFromHandle(hfont);
    return true;
}

// The entries are positional and must follow the field order of WindowDCBridge. A field added
// there without an entry here would stay null, and GetWindowDCBridge promises that none is.
const WindowDCBridge kBridge { &BridgeCreate,     &BridgeCreateForSurface, &BridgeRelease,    &BridgeWindow,
                               &BridgeFillRect,   &BridgeReadRegion,       &BridgeWriteRegion, &BridgeReadBitmap,
                               &BridgeDrawImage,  &BridgeReadIcon,         &BridgeMakeIcon,    &BridgeLoadBitmap,
                               &BridgeReadFont };

} // namespace

const WindowDCBridge &GetWindowDCBridge() { return kBridge; }

bool FillWindowDCRect(HDC hDC, const RECT &rect, HBRUSH hbr) { return hDC && hbr && BridgeFillRect(hDC, rect, hbr); }

QRgb SysColorRgb(int index)
{
    // COLORREF keeps red in the low byte and QRgb keeps blue there, so the channels swap:
    // 0x00112233 becomes 0x00332211.
    const COLORREF color = GetSysColor(index);
    // Without alpha, as the palette's entries always were.
    return static_cast<QRgb>(GetRValue(color)) << 16 | static_cast<QRgb>(GetGValue(color)) << 8 | GetBValue(color);
}

} // namespace vn::user
