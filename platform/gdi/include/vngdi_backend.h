// The drawing layer's interface for the window layer and for tests: device
// contexts over Qt images and paint devices. Not for the program's own code. Only forward
// declarations of Qt types here, so that including it costs nothing.
#pragma once
#include <windef.h>
#include <memory>

class QImage;
class QPaintDevice;
class QFont;
class QRegion;

namespace VnGdi {

class WindowSurface;  // vngdi_surface.h

// A device context drawing into an image the caller keeps alive for the DC's
// lifetime: QImage::Format_RGB32 or Format_ARGB32_Premultiplied (pixels drawn
// there are opaque). Raster operations are exact on it. Delete with DeleteDC
// or ReleaseDC.
HDC CreateImageDC(QImage *image, HWND hwnd = nullptr);
// A device context over any other paint device (a printer, a picture): shapes
// and text go through QPainter; raster operations other than copies, fills
// and inversions are approximated.
HDC CreatePaintDeviceDC(QPaintDevice *device, int dpiX = 96, int dpiY = 96);
// Points the DC at another image (the caller reallocated it).
BOOL SetImageDCTarget(HDC hdc, QImage *image);
// A window's DC: draws into the surface, which it keeps alive, from any
// thread, under the surface's lock (vngdi_surface.h), and follows it when it
// is resized. Delete with DeleteDC or ReleaseDC.
HDC CreateSurfaceDC(const std::shared_ptr<WindowSurface> &surface, HWND hwnd);

// What a window DC adds to a plain image DC: where the window's client area
// lies in the image (device point 0,0 lands there), the visible region in
// device coordinates (nullptr: all of the image), and the window it belongs to.
BOOL SetDCOrigin(HDC hdc, int x, int y);
BOOL SetDCVisibleRects(HDC hdc, const RECT *rects, int count);
BOOL SetDCWindow(HDC hdc, HWND hwnd);
// The window a DC was made for (WindowFromDC); null for any other DC.
HWND GetDCWindow(HDC hdc);

// Called after each drawing call with the device-coordinate bounds it
// touched, so the window layer can schedule the widget update.
typedef void (*DamageProc)(void *context, HDC hdc, const RECT &bounds);
BOOL SetDCDamageProc(HDC hdc, DamageProc proc, void *context);

// The screen DC's pixels where the desktop cannot be grabbed (a compositor
// that keeps other programs' pixels to itself): the window layer reads its
// own windows there. The reader answers false where none of them shows.
typedef bool (*ScreenPixelReader)(int x, int y, COLORREF &colour);
void SetScreenPixelReader(ScreenPixelReader reader);

// Window DCs (GetDC, BeginPaint) are the window layer's, which sits above this
// library: it makes them as image DCs over a window's client area with the
// calls above.

// Region handles as Qt regions (update regions of windows); FALSE for a
// handle that is no region.
BOOL RegionToQRegion(HRGN hrgn, QRegion &region);
BOOL SetRegionFromQRegion(HRGN hrgn, const QRegion &region);

// The process's Qt application, made on first need (text, printing, the
// window layer's first window), on whichever thread needs it first.
void EnsureGuiApp();

// Conversions for the window layer's own drawing (icons, fonts of controls).
QImage ImageFromBitmap(HBITMAP hbm);          // Format_ARGB32 copy; null image on error
HBITMAP BitmapFromImage(const QImage &image);  // 32-bit DIB section
QFont FontFromHandle(HFONT hfont, int dpiY = 96);
QImage ImageFromIcon(HICON hicon);

// Bitmaps from bytes that came from outside (a file read, the clipboard),
// checked against their size: NULL with ERROR_INVALID_DATA when damaged.
// A .bmp file becomes a DIB section of the file's format; a packed DIB
// (header, colours, bits) a 32-bit DIB section.
HBITMAP BitmapFromBmpBytes(const BYTE *data, size_t size);
HBITMAP BitmapFromPackedDib(const BYTE *data, size_t size);

}  // namespace VnGdi
