/*
 * Makes bitmaps and memory contexts in pairs, with the bitmap already selected for drawing. The
 * creating methods first drop any bitmap held, since a new handle can only be attached to an empty
 * object.
 */
#include "model/draw/BitmapWrite.h"

#include <algorithm>

CBitmapWrite::~CBitmapWrite()
{
    DeleteObject();
}

CDC* CBitmapWrite::CreateMemDC(int width, int height, CDC* reference)
{
    DeleteObject();
    HDC screen = reference ? nullptr : ::GetDC(nullptr);
    HDC compatible = reference ? reference->GetSafeHdc() : screen;
    // Made from the reference or screen, not the new memory context, which starts with a one-bit
    // bitmap and would give a monochrome result.
    HBITMAP bitmap = ::CreateCompatibleBitmap(compatible, std::max(width, 1), std::max(height, 1));
    HDC memory = ::CreateCompatibleDC(compatible);
    if (screen)
        ::ReleaseDC(nullptr, screen);
    if (!bitmap || !memory) {
        if (bitmap)
            ::DeleteObject(bitmap);
        if (memory)
            ::DeleteDC(memory);
        return nullptr;
    }
    Attach(bitmap);
    CDC* dc = new CDC;
    dc->Attach(memory);
    dc->SelectObject(this);
    return dc;
}

CDC* CBitmapWrite::CreateMonoDC(int width, int height)
{
    DeleteObject();
    if (!CreateBitmap(std::max(width, 1), std::max(height, 1), 1, 1, nullptr))
        return nullptr;
    CDC* dc = new CDC;
    if (!dc->CreateCompatibleDC(nullptr)) {
        delete dc;
        DeleteObject();
        return nullptr;
    }
    dc->SelectObject(this);
    return dc;
}

CDC* CBitmapWrite::CreateSelectedDC()
{
    CDC* dc = new CDC;
    if (!GetSafeHandle() || !dc->CreateCompatibleDC(nullptr)) {
        delete dc;
        // The object must come from new, and the caller must not touch it after a null result.
        delete this;
        return nullptr;
    }
    dc->SelectObject(this);
    return dc;
}
