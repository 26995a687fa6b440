/*
 * Edits the corner colours of a gradient fill, each with its tint, and one tint for the whole
 * fill. OnCommand finds a control's corner by table lookup, and that index also picks the button,
 * the tint edit and the fill's corner. An edit builds a new colour from the corner's current one
 * or from the user's choice and hands it to SetCornerColour, while ShowCorner carries a colour
 * back to the controls.
 */
#include "dialogs/fills/ThreeAndFourColourFillDlg.h"

#include "dialogs/controls/EditUnit.h"
#include "studio/editors/FillSwatchFlyout.h"

#include "Vectrine/FillsRes.h"

#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/fills/FillGradient.h>

#include <cmath>
#include <memory>

namespace {

// The three tables run in parallel: entry n of each belongs to corner n, so their order must stay
// the same.
const UINT kColourButtons[4] = { IDC_CORNER0_COLOUR, IDC_CORNER1_COLOUR, IDC_CORNER2_COLOUR, IDC_CORNER3_COLOUR };
const UINT kTintEdits[4] = { IDC_CORNER0_TINT, IDC_CORNER1_TINT, IDC_CORNER2_TINT, IDC_CORNER3_TINT };
const UINT kTintSpins[4] = { IDC_CORNER0_TINT_SPIN, IDC_CORNER1_TINT_SPIN, IDC_CORNER2_TINT_SPIN, IDC_CORNER3_TINT_SPIN };

int CornerIn(const UINT (&ids)[4], UINT id)
{
    for (int corner = 0; corner < 4; ++corner)
        if (ids[corner] == id)
            return corner;
    return -1;
}

} // namespace

BEGIN_MESSAGE_MAP(CThreeAndFourColourFillDlg, CCornerDlgBase)
    ON_CONTROL(EUN_VALUECHANGED, IDC_FILL_TINT, &CThreeAndFourColourFillDlg::OnFillTint)
END_MESSAGE_MAP()

BOOL CThreeAndFourColourFillDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The corners' ids lie apart: each is looked up in its table.
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && CornerIn(kColourButtons, id) >= 0) {
        OnColourButton(id);
        return TRUE;
    }
    if (HIWORD(wParam) == EUN_VALUECHANGED && CornerIn(kTintEdits, id) >= 0) {
        OnCornerTint(id);
        return TRUE;
    }
    return CCornerDlgBase::OnCommand(wParam, lParam);
}

CThreeAndFourColourFillDlg::CThreeAndFourColourFillDlg(const QuarnGDI::CFillGradient& fill, CVectrineDoc* pDoc,
                                                       CWnd* pParent)
    : CCornerDlgBase(IDD_THREE_FOUR_FILL, fill, false, pParent), m_pDoc(pDoc)
{
}

std::vector<UINT> CThreeAndFourColourFillDlg::GetCornerControls(int corner) const
{
    return { kColourButtons[corner], kTintEdits[corner], kTintSpins[corner] };
}

void CThreeAndFourColourFillDlg::DoDataExchange(CDataExchange* pDX)
{
    CCornerDlgBase::DoDataExchange(pDX);
    // All four corners are attached even if the fill has fewer, because OnOK goes through every
    // tint edit and needs a window behind each.
    for (int corner = 0; corner < 4; ++corner) {
        DDX_Control(pDX, static_cast<int>(kColourButtons[corner]), m_buttons[corner]);
        m_tints[corner].Attach(pDX, static_cast<int>(kTintEdits[corner]));
    }
    m_fillTint.Attach(pDX, IDC_FILL_TINT);
}

void CThreeAndFourColourFillDlg::OnControlsReady()
{
    CCornerDlgBase::OnControlsReady();
    for (int corner = 0; corner < GetCornerCount() && corner < 4; ++corner)
        ShowCorner(corner);
    m_fillTint.SetTint(GetEditedFill().GetShade());
}

void CThreeAndFourColourFillDlg::ShowCorner(int corner)
{
    const QuarnGDI::CColour* pColour = GetCornerColour(corner);
    if (pColour == nullptr)
        return;
    const COLORREF rgb = pColour->GetRGB();
    CString text;
    // COLORREF keeps red in its lowest byte, so the parts are taken out one by one: red 255, green
    // 128, blue 0 gives FF8000, where the whole value in hex would read 0080FF.
    text.Format(L"%02X%02X%02X", GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
    m_buttons[corner].SetWindowText(text);
    // Rounded, since a plain cast would show a tint of 49.6 as 49 instead of 50.
    m_tints[corner].SetTint(static_cast<int>(std::lround(pColour->GetTint())));
}

void CThreeAndFourColourFillDlg::OnOK()
{
    // What is typed in a tint edit counts.
    for (CTintEditSpinCtrl* pEdit : { &m_tints[0], &m_tints[1], &m_tints[2], &m_tints[3], &m_fillTint }) {
        // An edit is committed only if its text differs from its current tint in display form;
        // hidden edits are passed over. This comes before the base's OnOK so that the typed tints
        // are in place when it runs.
        CString text;
        pEdit->GetWindowText(text);
        if (pEdit->IsWindowVisible() && text != CTintEditSpinCtrl::FormatTint(pEdit->GetTint()))
            pEdit->Commit();
    }
    CCornerDlgBase::OnOK();
}

void CThreeAndFourColourFillDlg::OnColourButton(UINT id)
{
    // OnCommand calls this only for ids it has found in the table, so the index is 0 to 3 here.
    const int corner = CornerIn(kColourButtons, id);
    const QuarnGDI::CColour* pColour = GetCornerColour(corner);
    if (pColour == nullptr)
        return;
    // A null result leaves the corner as it was. A chosen colour brings its own tint, so
    // ShowCorner renews the tint edit along with the button.
    if (const std::unique_ptr<QuarnGDI::CColour> chosen = ChooseColourUnder(m_buttons[corner], this, m_pDoc, pColour)) {
        SetCornerColour(corner, *chosen);
        ShowCorner(corner);
    }
}

void CThreeAndFourColourFillDlg::OnCornerTint(UINT id)
{
    const int corner = CornerIn(kTintEdits, id);
    const QuarnGDI::CColour* pColour = GetCornerColour(corner);
    if (pColour == nullptr)
        return;
    // The corner's colour is const, so the tint is set on a clone, which SetCornerColour then
    // receives.
    const std::unique_ptr<QuarnGDI::CColour> tinted(pColour->Clone());
    tinted->SetTint(m_tints[corner].GetTint());
    SetCornerColour(corner, *tinted);
}

void CThreeAndFourColourFillDlg::OnFillTint()
{
    // The overall tint goes into the fill's shade and not through SetCornerColour, so the preview
    // is refreshed here.
    GetEditedFill().SetShade(m_fillTint.GetTint());
    RefreshPreview();
}
