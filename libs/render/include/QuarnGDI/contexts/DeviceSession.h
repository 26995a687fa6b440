// CDeviceSession: for its lifetime, what the stack draws goes straight to the
// device DC of the context on top (a window, the screen buffer's bitmap DC)
// with a GDI pen, a brush and a raster operation: the feedback of tools,
// which in an inverting mode (R2_NOTXORPEN, R2_XORPEN) erases itself when
// drawn again. A null pen or brush selects the stock null one. Sessions
// nest; each puts back the pen, brush and mode it found.
#pragma once
#include "RenderContextStack.h"

namespace QuarnGDI {

class CDeviceSession {
public:
    CDeviceSession(CRenderContextStack *pStack, HPEN hPen, HBRUSH hBrush, int nROP2 = 13 /* R2_COPYPEN */);
    ~CDeviceSession();
    CDeviceSession(const CDeviceSession &) = delete;
    CDeviceSession &operator=(const CDeviceSession &) = delete;

    // The DC drawn on, null when the context has none.
    HDC GetDC() const;

private:
    CRenderContext *m_context { nullptr };
    HGDIOBJ m_oldPen { nullptr };
    HGDIOBJ m_oldBrush { nullptr };
    int m_oldROP2 { 0 };
};

}  // namespace QuarnGDI
