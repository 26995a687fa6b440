#include "studio/colour/ColourToolbarFlyout.h"

#include "studio/editors/FillSwatchFlyout.h"

#include <QuarnGDI/colour/Colour.h>

IMPLEMENT_DYNAMIC(CColourToolbarFlyout, CWnd)

BEGIN_MESSAGE_MAP(CColourToolbarFlyout, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CColourToolbarFlyout::CColourToolbarFlyout() = default;

CColourToolbarFlyout::~CColourToolbarFlyout() = default;

BOOL CColourToolbarFlyout::Create(DWORD style, const RECT& rect, CWnd* pParent, UINT id)
{
    return CWnd::CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), L"", style | WS_CHILD, rect,
                          pParent, id);
}

bool CColourToolbarFlyout::SetColour(const QuarnGDI::CColour* pColour)
{
    const bool same = pColour == nullptr ? m_pColour == nullptr
                                         : m_pColour != nullptr && m_pColour->GetRGB() == pColour->GetRGB();
    if (same)
        return false;
    m_pColour.reset(pColour != nullptr ? pColour->Clone() : nullptr);
    if (GetSafeHwnd() != nullptr)
        Invalidate();
    return true;
}

void CColourToolbarFlyout::Pick(const QuarnGDI::CColour& colour)
{
    m_pPicked.reset(colour.Clone());
    SetColour(&colour);
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), IColourFlyout::kPicked),
                             reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void CColourToolbarFlyout::Drop()
{
    if (!IsWindowEnabled())
        return;
    FillSwatchFlyout flyout(m_pDoc, CRect(0, 0, 136, 138), false);
    flyout.SetOwner(this, nullptr);
    if (m_pColour)
        flyout.SetRGB(m_pColour->GetRGB());
    CRect button;
    GetWindowRect(&button);
    flyout.TrackFlyout(button.left, button.bottom, this);
    if (const QuarnGDI::CColour* pChosen = flyout.GetChosenColour())
        Pick(*pChosen);
}

void CColourToolbarFlyout::OnLButtonDown(UINT, CPoint) { Drop(); }

void CColourToolbarFlyout::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, ::GetSysColor(COLOR_BTNFACE));
    // The colour in a framed square, a drop-down arrow beside it.
    CRect swatch(client.left + 3, client.top + 3, client.right - 12, client.bottom - 3);
    if (IsWindowEnabled() && m_pColour)
        dc.FillSolidRect(swatch, m_pColour->GetRGB());
    dc.FrameRect(swatch, CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH))));
    const int x = client.right - 9, y = client.top + client.Height() / 2 - 1;
    for (int i = 0; i < 3; ++i) {
        dc.MoveTo(x + i, y + i);
        dc.LineTo(x + 5 - i, y + i);
    }
}
