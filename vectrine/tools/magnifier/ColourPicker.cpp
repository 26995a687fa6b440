/*
 * Samples a colour in one of two ways. Over a drawing view, the drawing is run through a one-pixel
 * colour context and blended over white; elsewhere, or when that yields nothing, a pixel is copied
 * from the desktop. Start sets up the context and the magnifier, PickAt replaces the picked colour
 * and moves the magnifier, and Stop releases the lot. The picker owns the picked colour, so a
 * pointer from GetPicked lasts until the next PickAt or Stop.
 */
#include "tools/magnifier/ColourPicker.h"

#include "model/colour/ColourTableVn.h"
#include "model/document/VectrineDoc.h"
#include "view/VectrineView.h"

#include <QuarnGDI/contexts/ColourRC.h>
#include <QuarnGDI/colour/CMYKColour.h>
#include <QuarnGDI/colour/RGBColour.h>

BEGIN_MESSAGE_MAP(CColourPickerZoomWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CColourPickerZoomWnd::Create()
{
    const CString windowClass = AfxRegisterWndClass(0);
    CWnd* pOwner = AfxGetMainWnd();
    // Owned by the main window, the popup stays above it; with no main window it has no owner.
    return CreateEx(0, windowClass, L"", WS_POPUP | WS_BORDER, 0, 0, kSize, kSize,
                    pOwner != nullptr ? pOwner->GetSafeHwnd() : nullptr, nullptr);
}

void CColourPickerZoomWnd::MoveTo(int x, int y)
{
    if (GetSafeHwnd() == nullptr)
        return;
    // The right and bottom edges are exclusive: x = 100 gives 95 to 106, 11 pixels with the
    // sampled one in the middle.
    m_source = CRect(x - kReach, y - kReach, x + kReach + 1, y + kReach + 1);
    // An offset of 30 keeps the popup clear of the pointer and of the square it magnifies, which
    // reaches 5 pixels. It is shown without being activated, so the focus stays where it was.
    SetWindowPos(nullptr, x + 30, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Invalidate(TRUE);
    UpdateWindow();
    // Repainted at once as well, so that what the popup has just uncovered is redrawn during the
    // drag.
    if (CWnd* pMain = AfxGetMainWnd(); pMain != nullptr && pMain->GetSafeHwnd() != nullptr) {
        pMain->Invalidate(TRUE);
        pMain->UpdateWindow();
    }
}

void CColourPickerZoomWnd::OnPaint()
{
    // Constructed before the early return, because it validates the window; otherwise the paint
    // message would keep coming back.
    CPaintDC dc(this);
    HDC hDesktop = ::GetDC(nullptr);
    if (hDesktop == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    ::StretchBlt(dc.GetSafeHdc(), 0, 0, client.Width(), client.Height(), hDesktop, m_source.left, m_source.top,
                 m_source.Width(), m_source.Height(), SRCCOPY);
    ::ReleaseDC(nullptr, hDesktop);
    // A cross-hair that leaves the sampled pixel itself uncovered.
    const CPoint c = client.CenterPoint();
    // One source pixel fills about 8 window pixels (90 / 11), so arms that stop 4 short of the
    // centre leave it open.
    const POINT ends[4][2] = { { { c.x - 20, c.y }, { c.x - 4, c.y } },
                               { { c.x, c.y - 20 }, { c.x, c.y - 4 } },
                               { { c.x + 20, c.y }, { c.x + 4, c.y } },
                               { { c.x, c.y + 20 }, { c.x, c.y + 4 } } };
    for (const auto& segment : ends) {
        dc.MoveTo(segment[0]);
        dc.LineTo(segment[1]);
    }
}

CColourPicker::CColourPicker() = default;

CColourPicker::~CColourPicker() { Stop(); }

void CColourPicker::Start()
{
    m_pZoom = std::make_unique<CColourPickerZoomWnd>();
    // Without its window the picker still picks.
    if (!m_pZoom->Create())
        m_pZoom.reset();
    m_pContext = std::make_unique<QuarnGDI::CColourRC>();
    m_pContext->SetScreenRect(CRect(0, 0, 1, 1));
    m_pContext->AttachBitmapDC();
}

// Works before Start and when called twice, since the pointers are tested first. The bitmap DC is
// released before its context goes, and the window is destroyed before its object.
void CColourPicker::Stop()
{
    if (m_pContext) {
        m_pContext->ReleaseBitmapDC();
        m_pContext.reset();
    }
    if (m_pZoom) {
        if (m_pZoom->GetSafeHwnd() != nullptr)
            m_pZoom->DestroyWindow();
        m_pZoom.reset();
    }
    m_pPicked.reset();
}

QuarnGDI::CColour* CColourPicker::PickFromView(CVectrineView& view, const CPoint& client)
{
    CRect rect;
    view.GetClientRect(&rect);
    if (!rect.PtInRect(client))
        return nullptr;
    // Lets this method work without a preceding Start.
    if (!m_pContext) {
        m_pContext = std::make_unique<QuarnGDI::CColourRC>();
        m_pContext->SetScreenRect(CRect(0, 0, 1, 1));
        m_pContext->AttachBitmapDC();
    }
    // The context's one pixel is the client point.
    Q2DLtGeneral toPixel = view.m_ltLayoutToWindow;
    // Shifts the view's transform so that the client point lands on (0, 0): for (120, 45) the
    // shift is -120, -45.
    toPixel += Q2DLtGeneral(1, 0, -client.x, 0, 1, -client.y);
    m_pContext->SetViewTransform(toPixel);
    m_pContext->SetTarget(CPoint(0, 0));
    const CPoint layout = view.WindowToLayout(client);
    // Zoomed far in, a window pixel can round to 0 layout units; at least 1 keeps the rectangle
    // from being empty.
    const int pixel = std::max(view.WindowToLayoutLength(1), 1);
    m_pContext->AddInvalidRect(CRect(layout, CSize(pixel, pixel)));
    m_pContext->UpdateInvalidRegions(&view);
    QuarnGDI::CPickedColourStack* pStack = m_pContext->GetPickedColourStack();
    // Where the drawing is transparent the paper shows: white, in CMYK when
    // the document's palette is.
    CVectrineDoc* pDoc = view.GetDocument();
    const QuarnGDI::CColour* pFirst =
        pDoc != nullptr && pDoc->GetColourTable().GetCount() > 0 ? pDoc->GetColourTable().GetAt(0) : nullptr;
    const QuarnGDI::CRGBColour rgbWhite(RGB(255, 255, 255));
    const QuarnGDI::CCMYKColour cmykWhite(0, 0, 0, 0);
    // Without a document, or with an empty colour table, the paper counts as CMYK. The background
    // has to be set before the blend below.
    if (pFirst == nullptr || pFirst->IsCMYKPreferred())
        pStack->SetBackground(&cmykWhite);
    else
        pStack->SetBackground(&rgbWhite);
    QuarnGDI::CColour* pColour = pStack->GetBlended();
    // Cleared so that the next pick does not draw this point's region again.
    m_pContext->RemoveInvalidRegions();
    return pColour;
}

void CColourPicker::PickAt(int x, int y)
{
    m_pPicked.reset();
    const CPoint screen(x, y);
    // Looks among the program's own permanent windows; for another program's window the result is
    // null, the cast fails and the desktop is read.
    CWnd* pWnd = CWnd::FromHandlePermanent(::WindowFromPoint(screen));
    if (auto* pView = dynamic_cast<CVectrineView*>(pWnd)) {
        CPoint client = screen;
        pView->ScreenToClient(&client);
        m_pPicked.reset(PickFromView(*pView, client));
    }
    if (!m_pPicked) {
        HDC hDesktop = ::GetDC(nullptr);
        if (hDesktop == nullptr) {
            // The picked colour was reset above, so it stays null here.
            if (m_pZoom && m_pZoom->GetSafeHwnd() != nullptr)
                m_pZoom->ShowWindow(SW_HIDE);
            return;
        }
        HDC hMemory = ::CreateCompatibleDC(hDesktop);
        HBITMAP hBitmap = ::CreateCompatibleBitmap(hDesktop, 1, 1);
        // The old bitmap is kept to be selected back, as a bitmap still selected in a DC cannot be
        // deleted.
        HGDIOBJ hOld = ::SelectObject(hMemory, hBitmap);
        ::BitBlt(hMemory, 0, 0, 1, 1, hDesktop, x, y, SRCCOPY);
        const COLORREF colour = ::GetPixel(hMemory, 0, 0);
        ::SelectObject(hMemory, hOld);
        ::DeleteObject(hBitmap);
        ::DeleteDC(hMemory);
        ::ReleaseDC(nullptr, hDesktop);
        m_pPicked = std::make_unique<QuarnGDI::CRGBColour>(colour);
    }
    // Moved last, once the colour has been read.
    if (m_pZoom)
        m_pZoom->MoveTo(x, y);
}
