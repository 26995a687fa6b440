// Device contexts over Qt images and paint devices, and Qt values of handles,
// for the window layer.
#include "GdiInternal.h"

#include <QPainter>

namespace VnGdi {
// Makes device contexts for the window layer over Qt images, window surfaces and paint devices,
// and converts regions, bitmaps, fonts and icons to Qt values. The Create functions build a Dc,
// fill in the display defaults, point it at its target and pass it to NewDc for a handle; the
// setters look that handle up and change the Dc behind it. Image drawing goes straight into the
// QImage's memory through imagePx, so the image must outlive the DC or be exchanged through
// SetImageDCTarget.
HDC NewDc(std::shared_ptr<Dc> dc);
void InitDisplayCaps(Dc &dc);

// Points the pixel buffer at the image's own memory without copying it. Only the 32-bit formats
// below are taken, as the buffer is set up for 32 bits per pixel; on any other the DC is left as
// it was.
static bool ViewImage(Dc &dc, QImage *image)
{
    if (!image || image->isNull()) return false;
    QImage::Format f = image->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        return false;
    dc.image = image;
    PixelBuffer &px = dc.imagePx;
    px = PixelBuffer{};
    px.width = image->width();
    px.height = image->height();
    px.bpp = 32;
    px.stride = (int)image->bytesPerLine();
    px.bits = image->bits();
    // Window images are opaque; the top byte carries no colour when read.
    px.alphaOr = 0xFF000000;
    px.readMask = 0x00FFFFFF;
    return true;
}

HDC CreateImageDC(QImage *image, HWND hwnd)
{
    auto dc = std::make_shared<Dc>(DcKind::Image);
    InitDisplayCaps(*dc);
    if (!ViewImage(*dc, image)) {
        SetBadParam();
        return nullptr;
    }
    dc->hwnd = hwnd;
    return NewDc(dc);
}

HDC CreateSurfaceDC(const std::shared_ptr<WindowSurface> &surface, HWND hwnd)
{
    if (!surface) {
        SetBadParam();
        return nullptr;
    }
    auto dc = std::make_shared<Dc>(DcKind::Image);
    InitDisplayCaps(*dc);
    dc->surface = surface;
    dc->hwnd = hwnd;
    {
        // Keeps another thread that takes this mutex from changing the surface's image while its
        // address and size are read.
        std::lock_guard<std::recursive_mutex> lock(surface->Mutex());
        dc->ViewSurface();
    }
    return NewDc(dc);
}

// Brings the pixel view in line with the surface's current image and returns early when it already
// matches. New memory or a new size fails the comparison and leads to a fresh ViewImage.
void Dc::ViewSurface()
{
    QImage &target = surface->Image();
    if (target.isNull()) {
        // A window of no area: drawing goes into one pixel nobody sees.
        if (image == &target && imagePx.Owns()) return;
        image = &target;
        imagePx = PixelBuffer{};
        imagePx.Allocate(1, 1, 32, false);
        imagePx.alphaOr = 0xFF000000;
        imagePx.readMask = 0x00FFFFFF;
        return;
    }
    // bits() detaches an image shared with a copy; nobody keeps one of a surface's.
    if (image == &target && imagePx.bits == target.bits() && imagePx.width == target.width()
        && imagePx.height == target.height())
        return;
    ViewImage(*this, &target);
}

HDC CreatePaintDeviceDC(QPaintDevice *device, int dpiX, int dpiY)
{
    if (!device) return nullptr;
    auto dc = std::make_shared<Dc>(DcKind::PaintDevice);
    InitDisplayCaps(*dc);
    // Kept as a plain pointer, so the device must live as long as the DC. Its size and the given
    // resolution replace the display's.
    dc->device = device;
    dc->dpiX = dpiX;
    dc->dpiY = dpiY;
    dc->horzRes = device->width();
    dc->vertRes = device->height();
    return NewDc(dc);
}

BOOL SetImageDCTarget(HDC hdc, QImage *image)
{
    auto dc = GetDc(hdc);
    if (!dc || dc->kind != DcKind::Image) return FALSE;
    return ViewImage(*dc, image);
}

BOOL SetDCOrigin(HDC hdc, int x, int y)
{
    auto dc = GetDc(hdc);
    if (!dc) return FALSE;
    // Counted in device pixels: the blits add it after the logical mapping.
    dc->org = POINT{x, y};
    return TRUE;
}

BOOL SetDCVisibleRects(HDC hdc, const RECT *rects, int count)
{
    auto dc = GetDc(hdc);
    if (!dc) return FALSE;
    // Null lifts the limit, while a non-null array with a count of 0 leaves an empty region.
    if (!rects) {
        dc->visRgn.reset();
        return TRUE;
    }
    QRegion r;
    for (int i = 0; i < count; ++i)
        if (rects[i].right > rects[i].left && rects[i].bottom > rects[i].top)
            r += QRect(rects[i].left, rects[i].top, rects[i].right - rects[i].left, rects[i].bottom - rects[i].top);
    dc->visRgn = r;
    return TRUE;
}

BOOL SetDCWindow(HDC hdc, HWND hwnd)
{
    auto dc = GetDc(hdc);
    if (!dc) return FALSE;
    dc->hwnd = hwnd;
    return TRUE;
}

HWND GetDCWindow(HDC hdc)
{
    auto dc = GetDc(hdc);
    return dc ? dc->hwnd : nullptr;
}

BOOL SetDCDamageProc(HDC hdc, DamageProc proc, void *context)
{
    auto dc = GetDc(hdc);
    if (!dc) return FALSE;
    dc->damage = proc;
    dc->damageContext = context;
    return TRUE;
}

BOOL RegionToQRegion(HRGN hrgn, QRegion &region)
{
    auto r = Get<Region>(hrgn, OBJ_REGION);
    if (!r) return FALSE;
    region = r->rgn;
    return TRUE;
}

BOOL SetRegionFromQRegion(HRGN hrgn, const QRegion &region)
{
    auto r = Get<Region>(hrgn, OBJ_REGION);
    if (!r) return FALSE;
    r->rgn = region;
    return TRUE;
}

QImage ImageFromBitmap(HBITMAP hbm)
{
    auto bm = Get<Bitmap>(hbm, OBJ_BITMAP);
    if (!bm) return QImage();
    QImage img(bm->px.width, bm->px.height, QImage::Format_ARGB32);
    bool alpha = false;
    for (int y = 0; y < bm->px.height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < bm->px.width; ++x) {
            DWORD v = bm->px.Read(x, y);
            // Only these pixels can carry alpha. A single non-zero top byte makes the whole image
            // keep its alpha as stored; with none, the pass below makes every pixel opaque.
            if (bm->px.bpp == 32 && !bm->px.masks[0]) {
                line[x] = v;
                alpha |= (v >> 24) != 0;
            } else {
                line[x] = ToQRgb(bm->px.ToColor(v));
            }
        }
    }
    // Bitmaps drawn by GDI leave the top byte at zero: they are opaque.
    if (!alpha)
        for (int y = 0; y < img.height(); ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) line[x] |= 0xFF000000;
        }
    return img;
}

HBITMAP BitmapFromImage(const QImage &image)
{
    if (image.isNull()) return nullptr;
    QImage src = image.convertToFormat(QImage::Format_ARGB32);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = 40;
    bmi.bmiHeader.biWidth = src.width();
    // The negative height makes the section top-down, the row order of QImage, so row y starts at
    // y * width * 4. Rows of 32-bit pixels need no padding.
    bmi.bmiHeader.biHeight = -src.height();
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    HBITMAP h = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!h) return nullptr;
    for (int y = 0; y < src.height(); ++y)
        std::memcpy(static_cast<BYTE *>(bits) + (size_t)y * src.width() * 4, src.constScanLine(y), (size_t)src.width() * 4);
    return h;
}

QFont FontFromHandle(HFONT hfont, int dpiY)
{
    auto f = Get<Font>(hfont, OBJ_FONT);
    // ResolveFont reads the resolution from a Dc, so a temporary one carries it.
    Dc probe(DcKind::Info);
    probe.dpiX = probe.dpiY = dpiY;
    LOGFONTW lf = f ? f->lf : LOGFONTW{};
    if (!f) {
        lf.lfHeight = -12;
        wcsncpy(lf.lfFaceName, L"Sans", LF_FACESIZE - 1);
    }
    return ResolveFont(lf, probe);
}

QImage ImageFromIcon(HICON hicon)
{
    auto icon = Get<Icon>(hicon, kObjIcon);
    if (!icon) return QImage();
    const PixelBuffer &m = *icon->mask;
    // A mask without a colour bitmap stacks the AND half above the XOR half: a 32 by 64 mask makes
    // a 32 by 32 icon, whose row 5 takes its XOR bit from row 37.
    int w = m.width, h = icon->color ? m.height : m.height / 2;
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool transparent = m.Read(x, y) != 0;
            QRgb c;
            if (icon->color) {
                DWORD v = icon->color->Read(x, y);
                bool hasAlpha = icon->color->bpp == 32 && (v >> 24);
                // Decided pixel by pixel: a non-zero alpha wins over the mask, and otherwise the
                // mask chooses between fully clear and fully opaque.
                c = hasAlpha ? v : (transparent ? 0 : (ToQRgb(icon->color->ToColor(v)) | 0xFF000000));
            } else {
                bool xorBit = m.Read(x, y + h) != 0;
                c = transparent ? 0 : (xorBit ? 0xFFFFFFFF : 0xFF000000);
            }
            img.setPixel(x, y, c);
        }
    return img;
}

}  // namespace VnGdi
