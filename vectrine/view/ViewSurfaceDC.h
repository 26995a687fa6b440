// Drawing straight onto a view's window outside painting: CViewSurfaceDC
// gives the screen render context a device DC of the window for as long as
// it lives (and gives back the one it had, so that it nests inside a paint).
// Tool feedback drawn this way inverts, so drawing it twice takes it off.
#pragma once

#include <QuarnGDI/QuarnGDIForward.h>
#include <afxwin.h>

class CCellBitmap;
class CVectrineView;

class CViewSurfaceDC
{
public:
    explicit CViewSurfaceDC(CVectrineView* pView);
    ~CViewSurfaceDC();
    CViewSurfaceDC(const CViewSurfaceDC&) = delete;
    CViewSurfaceDC& operator=(const CViewSurfaceDC&) = delete;

    // The view's screen render context, drawing on the window; null when
    // the view has no window.
    QuarnGDI::CScreenRC* GetSurface() const { return m_hdc != nullptr ? m_pScreen : nullptr; }

private:
    HWND m_hWnd { nullptr };
    HDC m_hdc { nullptr };
    HDC m_hPrevious { nullptr };
    QuarnGDI::CScreenRC* m_pScreen { nullptr };
};

// Inverts one cell of the cell bitmap centred on the device pixel of the
// world point (x, y) under the surface's current transform: a second call at
// the same place takes it off. Markers such as a centre of rotation.
void DrawCellXorAtPoint(QuarnGDI::CRenderContextStack* pSurface, int x, int y, CCellBitmap& cells, int index);
