#include "studio/colour/ColourToolbarFlyout.h"

#include "studio/editors/FillSwatchFlyout.h"

#include <QuarnGDI/colour/Colour.h>

IMPLEMENT_DYNAMIC(CColourToolbarFlyout, QUITwoPartDynamicFlyoutButton)

CColourToolbarFlyout::CColourToolbarFlyout() = default;

CColourToolbarFlyout::~CColourToolbarFlyout() = default;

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
    if (!IsWindowEnabled() || m_pDoc == nullptr)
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

void CColourToolbarFlyout::DrawFace(CDC& dc, const CRect& face)
{
    // The colour in a square framed in the button shadow, centred in the face;
    // the button face's colour when there is none or the button is disabled.
    CRect swatch(CPoint(face.left + (face.Width() - kSwatchSize) / 2, face.top + (face.Height() - kSwatchSize) / 2),
                 CSize(kSwatchSize, kSwatchSize));
    dc.FillSolidRect(swatch, IsWindowEnabled() && m_pColour ? m_pColour->GetRGB() : ::GetSysColor(COLOR_BTNFACE));
    CBrush frame(::GetSysColor(COLOR_BTNSHADOW));
    dc.FrameRect(swatch, &frame);
}
