/*
 * Gives a docked window its title, its key and its visibility, and keeps its links to shed and
 * farm in order while it moves or dies. A visibility change here records the state and can hide
 * the window; showing it is left to the shed's Arrange. The limited kind adds three sizes and
 * keeps the initial ones for a reset.
 */
#include <QUI/Dock/LimitPane.h>

#include <QUI/Dock/Farm.h>
#include <QUI/Dock/Shed.h>

namespace QUI::Dock {

IMPLEMENT_DYNAMIC(Pane, CWnd)
IMPLEMENT_DYNAMIC(LimitPane, Pane)

Pane::Pane(UINT titleId, int collapseOrder) : m_titleId(titleId), m_collapseOrder(collapseOrder) {}

Pane::~Pane()
{
    // RemovePane also clears the shed's front, pending and pressed pointers to this pane.
    if (m_pShed)
        m_pShed->RemovePane(this);
    if (m_pFarm)
        m_pFarm->UnregisterPane(this);
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL Pane::Create(CWnd* pParent)
{
    const CString title = GetTitle();
    return CWnd::CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                                 reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)),
                          title, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0), pParent, 0);
}

CString Pane::GetTitle() const
{
    CString title;
    if (m_titleId != 0)
        title.LoadString(m_titleId);
    return title;
}

CString Pane::GetKey() const { return CString(GetRuntimeClass()->m_lpszClassName); }

void Pane::SetVisible(bool visible, bool remember, bool toFront)
{
    m_visible = visible;
    // Without remember, a passing hide leaves the remembered state as it was.
    if (remember)
        m_remembered = visible;
    if (m_pShed) {
        if (visible && toFront)
            m_pShed->SetFrontPane(this, true);
        m_pShed->Invalidate(FALSE);
    }
    if (!visible && GetSafeHwnd())
        ShowWindow(SW_HIDE);
}

void Pane::Detach()
{
    if (m_pShed)
        m_pShed->RemovePane(this);
    if (GetSafeHwnd()) {
        ShowWindow(SW_HIDE);
        // Windows destroys children with their parent, so the pane moves under the frame before
        // its shed's window goes.
        if (m_pFarm && m_pFarm->GetFrameWnd() && m_pFarm->GetFrameWnd()->GetSafeHwnd())
            SetParent(m_pFarm->GetFrameWnd());
    }
}

LimitPane::LimitPane(UINT titleId, int collapseOrder, CSize minimum, CSize best, CSize maximum)
    : Pane(titleId, collapseOrder), m_min(minimum), m_best(best), m_max(maximum), m_initialMin(minimum),
      m_initialBest(best), m_initialMax(maximum)
{
}

void LimitPane::SetSize(const CSize& minimum, const CSize& best, const CSize& maximum)
{
    m_min = minimum;
    m_best = best;
    m_max = maximum;
}

void LimitPane::ResetSize() { SetSize(m_initialMin, m_initialBest, m_initialMax); }

} // namespace QUI::Dock
