/*
 * Keeps a slider, an up-down, an edit and a preview in step with one flat transparency. Each
 * control's message ends in SetPercent, which stores the percentage, converts it to a level and
 * updates the preview and the other controls. m_bFollowing is set during setup and during those
 * updates, so that the messages they cause do not start another change.
 */
#include "dialogs/fills/TransparencySolidEditorDlg.h"

#include "studio/editors/FillPreviewWnd.h"

#include "Vectrine/FillsRes.h"

#include <QuarnGDI/transparency/TransparencyFlat.h>

#include <afxcmn.h>

#include <algorithm>
#include <cwchar>

BEGIN_MESSAGE_MAP(CTransparencySolidEditorDlg, CAnsweredDialog)
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_EN_CHANGE(IDC_SOLID_TRANSP_OPACITY, &CTransparencySolidEditorDlg::OnEditChanged)
END_MESSAGE_MAP()

namespace {

// numerator / denominator to the nearest integer, ties to the even one.
int RoundedQuotient(int numerator, int denominator)
{
    const int quotient = numerator / denominator;
    const int twice = 2 * (numerator % denominator);
    return twice > denominator || (twice == denominator && quotient % 2 != 0) ? quotient + 1 : quotient;
}

} // namespace

int CTransparencySolidEditorDlg::LevelToPercent(int level) { return RoundedQuotient(std::clamp(level, 0, 255) * 100, 255); }

int CTransparencySolidEditorDlg::PercentToLevel(int percent) { return RoundedQuotient(std::clamp(percent, 0, 100) * 255, 100); }

// The dialog edits and owns a clone, so the caller's transparency stays unchanged whichever way
// the dialog closes.
CTransparencySolidEditorDlg::CTransparencySolidEditorDlg(const QuarnGDI::CTransparencyFlat& transparency, CWnd* pParent)
    : CAnsweredDialog(IDD_SOLID_TRANSP, pParent),
      m_pTransparency(static_cast<QuarnGDI::CTransparencyFlat*>(transparency.Clone()))
{
}

// Defined here rather than in the header, where CFillPreviewWnd is only declared and its
// unique_ptr could not delete it.
CTransparencySolidEditorDlg::~CTransparencySolidEditorDlg() = default;

CString CTransparencySolidEditorDlg::GetDescription() const
{
    CString format;
    if (!format.LoadString(IDS_OPACITY_DESCRIPTION))
        format = L"Opacity %d%%";
    CString text;
    text.Format(format, m_percent);
    return text;
}

void CTransparencySolidEditorDlg::OnControlsReady()
{
    m_pPreview = std::make_unique<CFillPreviewWnd>();
    m_pPreview->CreateInPlaceOf(this, IDC_EDITOR_PREVIEW);
    m_pPreview->SetTransparency(*m_pTransparency);
    SendDlgItemMessage(IDC_KEY_LEVEL_SLIDER, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
    SendDlgItemMessage(IDC_KEY_LEVEL_SPIN, UDM_SETRANGE32, 0, 100);
    SendDlgItemMessage(IDC_SOLID_TRANSP_OPACITY, EM_LIMITTEXT, 3, 0);
    // Only the display is rounded here. Level 100 shows as 39% but stays 100 in the transparency
    // until the user changes something, as 39% would store 99.
    m_percent = LevelToPercent(m_pTransparency->GetLevel());
    SendDlgItemMessage(IDC_KEY_LEVEL_SLIDER, TBM_SETPOS, TRUE, m_percent);
    SendDlgItemMessage(IDC_KEY_LEVEL_SPIN, UDM_SETPOS32, 0, m_percent);
    SetDlgItemInt(IDC_SOLID_TRANSP_OPACITY, static_cast<UINT>(m_percent), FALSE);
    // Released last, since the writes above can send the same messages as the user's own input.
    m_bFollowing = false;
}

void CTransparencySolidEditorDlg::SetPercent(int percent, UINT sender)
{
    // Clamped first, so the level, the preview and the controls all work from a value between 0
    // and 100.
    m_percent = std::clamp(percent, 0, 100);
    m_pTransparency->SetLevel(PercentToLevel(m_percent));
    if (m_pPreview)
        m_pPreview->SetTransparency(*m_pTransparency);
    // The others follow without answering back.
    m_bFollowing = true;
    if (sender != IDC_KEY_LEVEL_SLIDER)
        SendDlgItemMessage(IDC_KEY_LEVEL_SLIDER, TBM_SETPOS, TRUE, m_percent);
    if (sender != IDC_KEY_LEVEL_SPIN)
        SendDlgItemMessage(IDC_KEY_LEVEL_SPIN, UDM_SETPOS32, 0, m_percent);
    if (sender != IDC_SOLID_TRANSP_OPACITY)
        SetDlgItemInt(IDC_SOLID_TRANSP_OPACITY, static_cast<UINT>(m_percent), FALSE);
    m_bFollowing = false;
}

void CTransparencySolidEditorDlg::OnHScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    // A trackbar reports its moves as scroll messages. The position is read from the control
    // itself, not from the message's arguments.
    if (!m_bFollowing && pScrollBar != nullptr && pScrollBar->GetDlgCtrlID() == IDC_KEY_LEVEL_SLIDER)
        SetPercent(static_cast<int>(SendDlgItemMessage(IDC_KEY_LEVEL_SLIDER, TBM_GETPOS, 0, 0)), IDC_KEY_LEVEL_SLIDER);
}

void CTransparencySolidEditorDlg::OnVScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    if (!m_bFollowing && pScrollBar != nullptr && pScrollBar->GetDlgCtrlID() == IDC_KEY_LEVEL_SPIN)
        SetPercent(static_cast<int>(SendDlgItemMessage(IDC_KEY_LEVEL_SPIN, UDM_GETPOS32, 0, 0)), IDC_KEY_LEVEL_SPIN);
}

void CTransparencySolidEditorDlg::OnEditChanged()
{
    CWnd* pEdit = GetDlgItem(IDC_SOLID_TRANSP_OPACITY);
    // An emptied edit is taken as typing in progress and keeps the last percentage.
    if (m_bFollowing || pEdit == nullptr || pEdit->GetWindowTextLength() == 0)
        return;
    CString text;
    pEdit->GetWindowText(text);
    // Text without a leading number reads as 0, and a negative number is raised to 0 by
    // SetPercent.
    const long percent = std::wcstol(text, nullptr, 10);
    // Above 100 counts as 100; the edit shows what counts once it is left.
    SetPercent(static_cast<int>(std::min(percent, 100L)), IDC_SOLID_TRANSP_OPACITY);
}
