/*
 * Draws a gradient strip, as colour or as transparency, in place of a dialog's placeholder
 * control. The setters store their values and request a repaint; OnPaint then passes the update
 * area to Draw, which picks one of four painters from the two flags.
 */
#include "studio/editors/GradientBar.h"

#include "studio/editors/GradientPainters.h"

#include <QuarnGDI/fills/GradientFill.h>

BEGIN_MESSAGE_MAP(CGradientBar, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CGradientBar::CreateInPlaceOf(CWnd* pDialog, UINT id)
{
    CWnd* pPlaceholder = pDialog != nullptr ? pDialog->GetDlgItem(static_cast<int>(id)) : nullptr;
    if (pPlaceholder == nullptr)
        return FALSE;
    CRect rect;
    pPlaceholder->GetWindowRect(&rect);
    pDialog->ScreenToClient(&rect);
    pPlaceholder->DestroyWindow();
    // A class registered with no arguments beyond 0 has no background brush, so OnEraseBkgnd
    // supplies the colour.
    return CreateEx(0, AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE, rect, pDialog, id);
}

BOOL CGradientBar::OnEraseBkgnd(CDC* pDC)
{
    // Where no gradient is drawn the bar shows the dialog's face.
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

void CGradientBar::SetVertical(bool vertical)
{
    m_vertical = vertical;
    Repaint();
}

void CGradientBar::SetTransparencyMode(bool on)
{
    m_transparencyMode = on;
    Repaint();
}

void CGradientBar::SetGradient(const Kernel::CPtr<QuarnGDI::CGradientFill>& gradient, double from, double to)
{
    m_gradient = gradient;
    m_from = from;
    m_to = to;
    Repaint();
}

void CGradientBar::Repaint()
{
    // Setters may run before the window exists; their values then wait for the first paint.
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

void CGradientBar::Draw(CDC& dc, const CRect& update) const
{
    if (m_gradient.Get() == nullptr || update.IsRectEmpty())
        return;
    CRect client;
    GetClientRect(&client);
    const GradientPaint paint { *m_gradient, client, update, m_from, m_to };
    // Both flags together must be tested first, or the plain vertical case would catch a
    // transparency and paint it as colour.
    if (m_vertical && m_transparencyMode)
        PaintTransparencyVertical(dc, paint, true);
    else if (m_vertical)
        PaintGradientVertical(dc, paint, true);
    else if (m_transparencyMode)
        PaintTransparencyHorizontal(dc, paint, 4);
    else
        PaintGradientHorizontal(dc, paint);
}

void CGradientBar::OnPaint()
{
    CPaintDC dc(this);
    // rcPaint is filled in by the CPaintDC constructor, so it can be read only after that.
    Draw(dc, CRect(dc.m_ps.rcPaint));
}
