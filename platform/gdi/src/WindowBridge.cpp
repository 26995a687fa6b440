// What makes a window's DC a real device context of this library: the window
// layer asks through its bridge for a DC over the window's client-area image
// clipped to what may be painted, and for region and bitmap handles as Qt
// values. Installed when this library loads.
#include "GdiInternal.h"
#include <user/WindowDC.h>

#include <cwchar>
#include <vector>

namespace VnGdi {
HDC NewDc(std::shared_ptr<Dc> dc);
void InitDisplayCaps(Dc &dc);
}  // namespace VnGdi

using namespace VnGdi;

namespace {

// Without an image the result is a plain screen DC, and clip and hwnd go unused. With one, the DC
// draws into the window's image, and the clip rectangles become its visible area.
HDC BridgeCreate(QImage *image, const QRegion &clip, HWND hwnd)
{
    if (!image) {
        auto dc = std::make_shared<Dc>(DcKind::Screen);
        InitDisplayCaps(*dc);
        return NewDc(dc);
    }
    HDC hdc = CreateImageDC(image, hwnd);
    if (!hdc) return nullptr;
    std::vector<RECT> rects;
    rects.reserve(clip.rectCount());
    // QRect::right() is left + width - 1 while RECT edges are exclusive, so the edges are computed
    // from the size: left 5 and width 10 give right 15, not 14.
    for (const QRect &r : clip) rects.push_back({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    SetDCVisibleRects(hdc, rects.data(), (int)rects.size());
    return hdc;
}

void BridgeRelease(HDC hdc) { DeleteDC(hdc); }

HWND BridgeWindow(HDC hdc)
{
    auto dc = GetDc(hdc);
    return dc ? dc->hwnd : nullptr;
}

bool BridgeFillRect(HDC hdc, const RECT &rect, HBRUSH brush) { return FillRect(hdc, &rect, brush) != 0; }

bool BridgeReadRegion(HRGN hrgn, QRegion &region)
{
    auto r = Get<Region>(hrgn, OBJ_REGION);
    if (!r) return false;
    region = r->rgn;
    return true;
}

bool BridgeWriteRegion(HRGN hrgn, const QRegion &region)
{
    auto r = Get<Region>(hrgn, OBJ_REGION);
    if (!r) return false;
    r->rgn = region;
    return true;
}

// The image is overwritten even on failure, when it comes back null; the result only says which
// case it was.
bool BridgeReadBitmap(HBITMAP hbm, QImage &image)
{
    image = ImageFromBitmap(hbm);
    return !image.isNull();
}

// Image lists hand over premultiplied pixels; the alpha blend takes them as they are.
bool BridgeDrawImage(HDC hdc, int x, int y, const QImage &image)
{
    if (image.isNull()) return false;
    const QImage premul = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Relabels the premultiplied bytes as plain ARGB32, so that converting to that format does not
    // divide the alpha out again. This image borrows the pixels of premul, which must therefore
    // outlive it.
    const QImage raw(premul.constBits(), premul.width(), premul.height(), premul.bytesPerLine(), QImage::Format_ARGB32);
    HBITMAP bitmap = BitmapFromImage(raw);
    HDC memory = CreateCompatibleDC(hdc);
    if (!bitmap || !memory) {
        if (bitmap) DeleteObject(bitmap);
        if (memory) DeleteDC(memory);
        return false;
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    // A constant alpha of 255 leaves the blend to the alpha of each pixel alone.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const BOOL ok = AlphaBlend(hdc, x, y, image.width(), image.height(), memory, 0, 0, image.width(), image.height(), blend);
    // The bitmap has to leave the memory DC before it is deleted, since GDI does not delete a
    // bitmap that is still selected.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return ok != FALSE;
}

bool BridgeReadIcon(HICON hicon, QImage &image)
{
    image = ImageFromIcon(hicon);
    return !image.isNull();
}

HICON BridgeMakeIcon(const QImage &image)
{
    if (image.isNull()) return nullptr;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // The mask: set where the image shows nothing, rows padded to words.
    const int stride = ((argb.width() + 15) / 16) * 2;
    // The stride is in bytes and always even: a width of 17 gives ((17 + 15) / 16) * 2 = 4. Bits
    // run from the high end of each byte, so x = 10 sets 0x20 in byte 1 of its row.
    std::vector<BYTE> maskBits((size_t)stride * argb.height(), 0);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) == 0) maskBits[(size_t)y * stride + x / 8] |= (BYTE)(0x80 >> (x % 8));
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = CreateBitmap(argb.width(), argb.height(), 1, 1, maskBits.data());
    info.hbmColor = BitmapFromImage(argb);
    HICON icon = info.hbmMask && info.hbmColor ? CreateIconIndirect(&info) : nullptr;
    // CreateIconIndirect leaves both bitmaps with its caller, so they are deleted here whether or
    // not an icon was made.
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return icon;
}

bool BridgeLoadBitmap(HINSTANCE hInstance, LPCWSTR name, QImage &image)
{
    HBITMAP bitmap = LoadBitmapW(hInstance, name);
    if (!bitmap) return false;
    image = ImageFromBitmap(bitmap);
    DeleteObject(bitmap);
    return !image.isNull();
}

bool BridgeReadFont(HFONT hfont, QFont &font)
{
    // Checked first so that font stays untouched when the handle is something else.
    if (GetObjectType(hfont) != OBJ_FONT) return false;
    font = FontFromHandle(hfont);
    return true;
}

// Dialogs give their controls font handles of this library.
HFONT MakeDialogFont(LPCWSTR face, int height, int weight, BOOL italic, BYTE charset)
{
    LOGFONTW lf {};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfCharSet = charset;
    // The structure starts zeroed and one element less than the array is copied, so even a face
    // name that is too long ends in a null.
    if (face) wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectW(&lf);
}

void DeleteDialogFont(HFONT font) { DeleteObject(font); }

// The lambda runs while the library's static objects are initialized. The functions above have
// internal linkage, so other code reaches them through the pointers handed over here.
const bool g_installed = [] {
    vn::user::WindowDCBridge bridge;
    bridge.create = &BridgeCreate;
    bridge.release = &BridgeRelease;
    bridge.window = &BridgeWindow;
    bridge.fillRect = &BridgeFillRect;
    bridge.readRegion = &BridgeReadRegion;
    bridge.writeRegion = &BridgeWriteRegion;
    bridge.readBitmap = &BridgeReadBitmap;
    bridge.drawImage = &BridgeDrawImage;
    bridge.readIcon = &BridgeReadIcon;
    bridge.makeIcon = &BridgeMakeIcon;
    bridge.loadBitmap = &BridgeLoadBitmap;
    bridge.readFont = &BridgeReadFont;
    vn::user::SetWindowDCBridge(bridge);
    VnSetDialogFontMaker(&MakeDialogFont, &DeleteDialogFont);
    return true;
}();

}  // namespace
