/*
 * Shows a fill through a transparency in a child window that replaces a dialog's placeholder. Both
 * pointers are set from construction on, so painting and the getters can rely on them, and the
 * setters swap in clones.
 */
#include "studio/editors/FillPreviewWnd.h"

#include <QuarnUiGdi/FillPainting.h>

#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/transparency/TransparencyNone.h>

IMPLEMENT_DYNAMIC(CFillPreviewWnd, CWnd)

BEGIN_MESSAGE_MAP(CFillPreviewWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CFillPreviewWnd::CFillPreviewWnd()
    : m_pFill(std::make_unique<QuarnGDI::CFillSolid>()), m_pTransparency(std::make_unique<QuarnGDI::CTransparencyNone>())
{
}

CFillPreviewWnd::~CFillPreviewWnd()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CFillPreviewWnd::CreateInPlaceOf(CWnd* pDialog, UINT id)
{
    CWnd* pPlaceholder = pDialog != nullptr ? pDialog->GetDlgItem(static_cast<int>(id)) : nullptr;
    if (pPlaceholder == nullptr)
        return FALSE;
    CRect rect;
    // The rectangle must be read before the placeholder is destroyed, and converted because a
    // child window is placed in its parent's client coordinates.
    pPlaceholder->GetWindowRect(&rect);
    pDialog->ScreenToClient(&rect);
    pPlaceholder->DestroyWindow();
    const CString cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW));
    return CreateEx(WS_EX_CLIENTEDGE, cls, L"", WS_CHILD | WS_VISIBLE, rect, pDialog, id);
}

void CFillPreviewWnd::SetFill(const QuarnGDI::CFill& fill)
{
    m_pFill.reset(fill.Clone());
    // Before the window exists the clone is just stored for the first paint; afterwards
    // RDW_UPDATENOW repaints before the call returns.
    if (GetSafeHwnd() != nullptr)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CFillPreviewWnd::SetTransparency(const QuarnGDI::CFill& transparency)
{
    m_pTransparency.reset(transparency.Clone());
    if (GetSafeHwnd() != nullptr)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

BOOL CFillPreviewWnd::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased, which avoids flicker, as OnPaint covers the whole client
    // area.
    return TRUE;
}

void CFillPreviewWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    QuarnUiGdi::PaintFill(dc.GetSafeHdc(), client, m_pFill.get(), m_pTransparency.get(), true);
}
