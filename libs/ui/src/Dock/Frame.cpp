/*
 * Shows one shed in a floating popup window and keeps it filled. SetShed links frame and shed both
 * ways and gives the shed to the farm, and Arrange then sets the caption, size and visibility from
 * the shed's panes. The frame hides itself when no pane is visible.
 */
#include <QUI/Dock/Frame.h>

#include <QUI/Dock/Farm.h>
#include <QUI/Dock/Pane.h>
#include <QUI/Dock/Shed.h>

namespace QUI::Dock {

IMPLEMENT_DYNAMIC(Frame, CWnd)

BEGIN_MESSAGE_MAP(Frame, CWnd)
    ON_WM_SIZE()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

Frame::Frame(Farm& farm) : m_farm(farm) {}

Frame::~Frame()
{
    // The farm owns the shed, which can outlive this frame and must not point back to it.
    if (m_pShed)
        m_pShed->m_pFrame = nullptr;
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL Frame::Create(CWnd* pOwner, const CRect& rect)
{
    return CWnd::CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                                                reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)),
                          L"", WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_CLIPCHILDREN, rect, pOwner, 0);
}

void Frame::SetShed(Shed* pShed)
{
    m_pShed = pShed;
    if (!pShed)
        return;
    m_farm.AdoptShed(pShed);
    pShed->m_pFrame = this;
    // A new shed gets its window here; one that was docked before just moves its window over.
    if (!pShed->GetSafeHwnd())
        pShed->Create(this);
    else
        pShed->SetParent(this);
    for (Pane* pPane : pShed->GetPanes())
        if (pPane->GetSafeHwnd())
            pPane->SetParent(pShed);
    Arrange();
}

void Frame::Arrange()
{
    if (!GetSafeHwnd() || !m_pShed)
        return;
    if (!m_pShed->HasVisiblePane()) {
        ShowWindow(SW_HIDE);
        return;
    }
    if (Pane* pShown = m_pShed->GetShownPane())
        SetWindowText(pShown->GetTitle());
    CRect client;
    GetClientRect(&client);
    m_pShed->Arrange(client);
    if (!IsWindowVisible())
        ShowWindow(SW_SHOWNOACTIVATE);
}

void Frame::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // WM_SIZE also arrives while the window is being created, before a shed is set.
    if (m_pShed && m_pShed->GetSafeHwnd() && m_pShed->HasVisiblePane())
        m_pShed->Arrange(CRect(0, 0, cx, cy));
}

void Frame::OnClose()
{
    // Closing a floating frame hides its panes; their tab commands bring
    // them back here.
    if (m_pShed)
        for (Pane* pPane : m_pShed->GetPanes())
            pPane->SetVisible(false, true, false);
    // CWnd::OnClose is not called, as it would destroy the window.
    ShowWindow(SW_HIDE);
}

} // namespace QUI::Dock
