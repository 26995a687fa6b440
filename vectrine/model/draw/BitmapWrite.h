// A bitmap that owns the off-screen surface it is drawn on: made with a
// memory device context compatible with a reference context or the screen.
#pragma once

#include <afxgdi.h>

class CBitmapWrite : public CBitmap
{
public:
    CBitmapWrite() = default;
    ~CBitmapWrite() override;

    // At least 1 x 1 pixels; the caller deletes the context with DeleteMemDC.
    // Null (and no bitmap) when either could not be made.
    CDC* CreateMemDC(int width, int height, CDC* reference = nullptr);
    // A one-bit bitmap and a context holding it.
    CDC* CreateMonoDC(int width, int height);
    // A screen-compatible context holding this bitmap; on failure the object
    // deletes itself and the result is null.
    CDC* CreateSelectedDC();
};
