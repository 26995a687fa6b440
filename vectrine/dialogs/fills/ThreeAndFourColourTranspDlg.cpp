/*
 * Turns typed percentages into corner colours and back, where a corner's level is the low byte of
 * its RGB. A change in an edit reaches OnCommand, which finds the corner by control id and lets
 * OnOpacityChanged store the new level. In the other direction ShowCorner writes a stored level
 * into the up-down and the edit. Both directions share m_settingCorner, which keeps the dialog's
 * own writes from being taken for typing.
 */
#include "dialogs/fills/ThreeAndFourColourTranspDlg.h"

#include "dialogs/fills/TranspDlgHelper.h"

#include "Vectrine/FillsRes.h"

#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/colour/MonoColour.h>
#include <QuarnGDI/fills/FillGradient.h>

#include <afxcmn.h>

#include <cwchar>

namespace {

const UINT kOpacityEdits[4] = { IDC_CORNER0_OPACITY, IDC_CORNER1_OPACITY, IDC_CORNER2_OPACITY, IDC_CORNER3_OPACITY };
const UINT kOpacitySpins[4] = { IDC_CORNER0_OPACITY_SPIN, IDC_CORNER1_OPACITY_SPIN, IDC_CORNER2_OPACITY_SPIN,
                         IDC_CORNER3_OPACITY_SPIN };

// Gives -1 for a control that is no opacity edit, the up-downs included, so OnCommand can leave
// those messages to the base class.
int OpacityCorner(UINT id)
{
    for (int corner = 0; corner < 4; ++corner)
        if (kOpacityEdits[corner] == id)
            return corner;
    return -1;
}

} // namespace

CThreeAndFourColourTranspDlg::CThreeAndFourColourTranspDlg(const QuarnGDI::CFillGradient& fill, CVectrineDoc*,
                                                           CWnd* pParent)
    : CCornerDlgBase(IDD_THREE_FOUR_TRANSP, fill, true, pParent)
{
}

std::vector<UINT> CThreeAndFourColourTranspDlg::GetCornerControls(int corner) const
{
    return { kOpacityEdits[corner], kOpacitySpins[corner] };
}

void CThreeAndFourColourTranspDlg::OnControlsReady()
{
    CCornerDlgBase::OnControlsReady();
    for (int corner = 0; corner < 4; ++corner) {
        SendDlgItemMessage(static_cast<int>(kOpacitySpins[corner]), UDM_SETRANGE32, 0, 100);
        SendDlgItemMessage(static_cast<int>(kOpacityEdits[corner]), EM_LIMITTEXT, 3, 0);
    }
    // Up to here the guard stood at kAllCorners and changes in the edits were ignored. It is
    // released only once ranges and text limits are set.
    m_settingCorner = -1;
    for (int corner = 0; corner < GetCornerCount() && corner < 4; ++corner)
        ShowCorner(corner);
}

void CThreeAndFourColourTranspDlg::ShowCorner(int corner)
{
    const QuarnGDI::CColour* pColour = GetCornerColour(corner);
    if (pColour == nullptr)
        return;
    const int percent = LevelToPercent(static_cast<int>(pColour->GetRGB() & 0xFF));
    // The edit reports EN_CHANGE during these writes. Unguarded, showing a corner could alter it:
    // level 100 shows as 39%, and 39% converts back to level 99.
    m_settingCorner = corner;
    SendDlgItemMessage(static_cast<int>(kOpacitySpins[corner]), UDM_SETPOS32, 0, percent);
    SetDlgItemInt(static_cast<int>(kOpacityEdits[corner]), static_cast<UINT>(percent), FALSE);
    m_settingCorner = -1;
}

BOOL CThreeAndFourColourTranspDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int corner = OpacityCorner(LOWORD(wParam));
    if (corner >= 0 && HIWORD(wParam) == EN_CHANGE) {
        OnOpacityChanged(corner);
        return TRUE;
    }
    if (corner >= 0 && HIWORD(wParam) == EN_KILLFOCUS) {
        OnOpacityKillFocus(corner);
        return TRUE;
    }
    return CCornerDlgBase::OnCommand(wParam, lParam);
}

void CThreeAndFourColourTranspDlg::OnOpacityChanged(int corner)
{
    if (m_settingCorner == corner || m_settingCorner == kAllCorners || corner >= GetCornerCount())
        return;
    CString text;
    GetDlgItemText(static_cast<int>(kOpacityEdits[corner]), text);
    text.Trim();
    wchar_t* pEnd = nullptr;
    const long percent = std::wcstol(text, &pEnd, 10);
    // Half-typed or unusable text such as "", "12x" or "150" leaves the corner's colour as it was,
    // and the edit is not corrected while the user types.
    if (text.IsEmpty() || pEnd == nullptr || *pEnd != L'\0' || percent < 0 || percent > 100)
        return;
    SetCornerColour(corner, QuarnGDI::CMonoColour(PercentToLevel(static_cast<int>(percent))));
}

void CThreeAndFourColourTranspDlg::OnOpacityKillFocus(int corner)
{
    const QuarnGDI::CColour* pColour = GetCornerColour(corner);
    BOOL ok = FALSE;
    const UINT shown = GetDlgItemInt(static_cast<int>(kOpacityEdits[corner]), &ok, FALSE);
    // Text refused while typing is replaced by the stored opacity once the edit loses the focus. A
    // valid number stays as typed.
    if (pColour != nullptr && (!ok || shown > 100))
        ShowCorner(corner);
}
