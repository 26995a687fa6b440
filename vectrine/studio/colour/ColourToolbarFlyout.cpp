#include "studio/colour/ColourToolbarFlyout.h"

#include "studio/editors/FillSwatchFlyout.h"

#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/colour/RefColour.h>

IMPLEMENT_DYNAMIC(CColourToolbarFlyout, QUITwoPartDynamicFlyoutButton)

BEGIN_MESSAGE_MAP(CColourToolbarFlyout, QUITwoPartDynamicFlyoutButton)
    ON_CONTROL(FillSwatchFlyout::ChosenCode, FillSwatchFlyout::IdSwatch, &CColourToolbarFlyout::OnSwatchChosen)
END_MESSAGE_MAP()

CColourToolbarFlyout::CColourToolbarFlyout() = default;

CColourToolbarFlyout::~CColourToolbarFlyout() = default;

bool CColourToolbarFlyout::SetColour(const QuarnGDI::CColour* pColour)
{
    const bool same = pColour == nullptr ? m_pColour == nullptr : m_pColour != nullptr && *m_pColour == *pColour;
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
    NotifyOwner(IColourFlyout::kPicked);
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

void CColourToolbarFlyout::OnSwatchChosen() { m_chosen = true; }

void CColourToolbarFlyout::Drop()
{
    if (!IsWindowEnabled() || m_pDoc == nullptr || !BeginDropDown())
        return;
    FillSwatchFlyout flyout(m_pDoc, CRect(0, 0, 136, 136), false);
    flyout.SetOwner(this, m_pColour ? m_pColour->Clone() : nullptr);
    CRect button;
    GetWindowRect(&button);
    m_chosen = false;
    flyout.TrackFlyout(button.left, button.bottom, this);
    EndDropDown();
    // Closed without a choice: the flyout still holds the colour it opened on.
    if (m_chosen && flyout.GetChosenColour() != nullptr)
        Pick(*flyout.GetChosenColour());
}

void CColourToolbarFlyout::DrawFace(CDC& dc, const CRect& face)
{
    // The colour in a square framed in the button shadow, centred in the face;
    // the button face's colour when there is none or the button is disabled.
    // A linked colour shows the colour it follows.
    CRect swatch(CPoint(face.left + (face.Width() - kSwatchSize) / 2, face.top + (face.Height() - kSwatchSize) / 2),
                 CSize(kSwatchSize, kSwatchSize));
    const auto* pLinked = dynamic_cast<const QuarnGDI::CRefColour*>(m_pColour.get());
    const QuarnGDI::CColour* pShown = pLinked != nullptr && pLinked->GetBase() != nullptr ? pLinked->GetBase()
                                                                                          : m_pColour.get();
    const bool enabled = IsWindowEnabled() != FALSE;
    dc.FillSolidRect(swatch, enabled && pShown != nullptr ? pShown->GetRGB() : ::GetSysColor(COLOR_BTNFACE));
    CBrush frame(::GetSysColor(COLOR_BTNSHADOW));
    dc.FrameRect(swatch, &frame);
    if (!enabled || pLinked == nullptr)
        return;
    // The linked colour's mark: a white triangle in the bottom-right corner,
    // half the square's height.
    const int side = kSwatchSize / 2;
    const POINT corner[3] = { { swatch.right - 1, swatch.bottom - 1 - side },
                              { swatch.right - 1, swatch.bottom - 1 },
                              { swatch.right - 1 - side, swatch.bottom - 1 } };
    CPen outline(PS_SOLID, 1, RGB(128, 128, 128));
    CBrush white(RGB(255, 255, 255));
    CPen* pOldPen = dc.SelectObject(&outline);
    CBrush* pOldBrush = dc.SelectObject(&white);
    dc.Polygon(corner, 3);
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}
