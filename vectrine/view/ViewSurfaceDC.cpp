/*
 * Swaps a window's device DC into the view's screen render context for the life of one object, and
 * inverts marker cells at device positions.
 */
#include "view/ViewSurfaceDC.h"

#include "model/draw/CellBitmap.h"
#include "view/VectrineView.h"

#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/contexts/ScreenRC.h>

CViewSurfaceDC::CViewSurfaceDC(CVectrineView* pView)
{
    // Any failure leaves m_hdc null, and the destructor then has nothing to undo.
    if (pView == nullptr || pView->GetSafeHwnd() == nullptr)
        return;
    m_hWnd = pView->GetSafeHwnd();
    m_hdc = ::GetDC(m_hWnd);
    if (m_hdc == nullptr)
        return;
    m_pScreen = &pView->GetScreen();
    m_hPrevious = m_pScreen->DetachDeviceDC();
    m_pScreen->AttachDeviceDC(m_hdc);
}

CViewSurfaceDC::~CViewSurfaceDC()
{
    if (m_hdc == nullptr)
        return;
    // The lent DC leaves the context before it is released, so no released handle stays attached.
    m_pScreen->DetachDeviceDC();
    m_pScreen->AttachDeviceDC(m_hPrevious);
    ::ReleaseDC(m_hWnd, m_hdc);
}

void DrawCellXorAtPoint(QuarnGDI::CRenderContextStack* pSurface, int x, int y, CCellBitmap& cells, int index)
{
    if (pSurface == nullptr)
        return;
    HDC hdc = pSurface->GetDeviceDC();
    POINT point { x, y };
    if (hdc == nullptr || !pSurface->LPtoDP(&point, 1))
        return;
    cells.DrawCellCentred(CDC::FromHandle(hdc), point.x, point.y, SRCINVERT, index);
}
