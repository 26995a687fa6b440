// How painting reaches the drawing layer (platform/gdi, below this one): device
// contexts over a window's backing image, and the region, bitmap, icon and
// font handles the window layer reads or makes. WindowDC.cpp makes each call
// with the drawing layer's own functions; the controls and common controls
// name them through this one table.
#pragma once
#include <windows.h>
#include <QFont>
#include <QImage>
#include <QRegion>
#include <memory>
#include <vngdi_surface.h>

namespace vn::user {

struct WindowDCBridge {
    // A DC drawing into image (a window's client area) clipped to clip, in
    // the image's coordinates. hwnd is what WindowFromDC answers. A null
    // image asks for a DC of the screen (GetDC(NULL)).
    HDC (*create)(QImage *image, const QRegion &clip, HWND hwnd) = nullptr;
    // A DC of a window's backing surface, usable on any thread, clipped to
    // clip, or to the whole surface at whatever size it has when null.
    HDC (*createForSurface)(const std::shared_ptr<VnGdi::WindowSurface> &surface, const QRegion *clip,
                            HWND hwnd) = nullptr;
    void (*release)(HDC hdc) = nullptr;
    HWND (*window)(HDC hdc) = nullptr;
    // FillRect with any brush, system-colour brushes ((HBRUSH)(COLOR_x + 1)) included.
    bool (*fillRect)(HDC hdc, const RECT &rect, HBRUSH brush) = nullptr;
    // Region handles: read one into a QRegion, set one from a QRegion.
    bool (*readRegion)(HRGN hrgn, QRegion &region) = nullptr;
    bool (*writeRegion)(HRGN hrgn, const QRegion &region) = nullptr;
    // A bitmap handle's pixels (tool bar images).
    bool (*readBitmap)(HBITMAP hbitmap, QImage &image) = nullptr;
    // Image lists: a premultiplied image laid over a DC at a logical point;
    // an icon's pixels and an icon made of pixels; a bitmap resource.
    bool (*drawImage)(HDC hdc, int x, int y, const QImage &image) = nullptr;
    bool (*readIcon)(HICON hicon, QImage &image) = nullptr;
    HICON (*makeIcon)(const QImage &image) = nullptr;
    bool (*loadBitmap)(HINSTANCE hInstance, LPCWSTR name, QImage &image) = nullptr;
    // A font handle as Qt's font (WM_SETFONT on the Qt-backed controls).
    bool (*readFont)(HFONT hfont, QFont &font) = nullptr;
};

// Every entry is set.
const WindowDCBridge &GetWindowDCBridge();

// FillRect on a window DC (the window layer's own fills).
bool FillWindowDCRect(HDC hDC, const RECT &rect, HBRUSH hbr);

// The colour of a system colour index as Qt sees it.
QRgb SysColorRgb(int index);

} // namespace vn::user
