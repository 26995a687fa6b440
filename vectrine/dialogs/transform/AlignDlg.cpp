/*
 * Turns two groups of radio buttons into alignment mode numbers and edits the gaps that belong to
 * one choice in each. OnControlsReady greys what a single object cannot use, and EnableGaps then
 * runs again on clicks in either group. DoDataExchange fills the radio indexes that the mode
 * getters translate.
 */
#include "dialogs/transform/AlignDlg.h"

#include "Vectrine/CommandsRes.h"
#include "Vectrine/ObjectDialogsRes.h"
#include "model/units/Measure.h"

#include <utility>

CAlignDlg::CAlignDlg(CWnd* pParent) : CAnsweredDialog(IDD_ALIGN_OBJECTS, pParent) {}

void CAlignDlg::OnControlsReady()
{
    // Read once as the dialog opens, so the flag must be set before that.
    if (m_bSingleObject)
        for (const int id : { IDC_ALIGN_HSPACE, IDC_ALIGN_LEFT_TO_RIGHT, IDC_ALIGN_VSPACE, IDC_ALIGN_TOP_TO_BOTTOM,
                              IDC_ALIGN_INCLUDE_PAGE })
            if (CWnd* pControl = GetDlgItem(id))
                pControl->EnableWindow(FALSE);
    EnableGaps();
}

void CAlignDlg::EnableGaps()
{
    // Asks the buttons themselves, because the index fields change only at a data exchange.
    const BOOL across = !m_bSingleObject && IsDlgButtonChecked(IDC_ALIGN_LEFT_TO_RIGHT) == BST_CHECKED;
    const BOOL down = !m_bSingleObject && IsDlgButtonChecked(IDC_ALIGN_TOP_TO_BOTTOM) == BST_CHECKED;
    for (const auto& [id, on] : { std::pair { IDC_ALIGN_HGAP, across }, std::pair { IDC_ALIGN_HGAP_LABEL, across },
                                  std::pair { IDC_ALIGN_VGAP, down }, std::pair { IDC_ALIGN_VGAP_LABEL, down } })
        if (CWnd* pControl = GetDlgItem(id))
            pControl->EnableWindow(on);
}

BOOL CAlignDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // Clicks are recognised by id range, so the ids of each group must stay consecutive.
    if (HIWORD(wParam) == BN_CLICKED && ((id >= IDC_ALIGN_HNONE && id <= IDC_ALIGN_LEFT_TO_RIGHT) ||
                                         (id >= IDC_ALIGN_VNONE && id <= IDC_ALIGN_TOP_TO_BOTTOM)))
        EnableGaps();
    return CAnsweredDialog::OnCommand(wParam, lParam);
}

int CAlignDlg::GetHorizontalMode() const
{
    // Indexed by radio position: the third button, index 2, gives 5. DDX_Radio stores -1 when no
    // button is checked, which gives 0.
    static const int modes[] = { 0, 1, 5, 3, 9, 8 };
    return m_nHorizontal >= 0 && m_nHorizontal < 6 ? modes[m_nHorizontal] : 0;
}

int CAlignDlg::GetVerticalMode() const
{
    static const int modes[] = { 0, 2, 6, 4, 10, 7 };
    return m_nVertical >= 0 && m_nVertical < 6 ? modes[m_nVertical] : 0;
}

void CAlignDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_ALIGN_HNONE, m_nHorizontal);
    DDX_Radio(pDX, IDC_ALIGN_VNONE, m_nVertical);
    m_gapXEdit.DDX_Int(pDX, IDC_ALIGN_HGAP, m_nGapX, kUnitHorizontal);
    m_gapXEdit.DDV_MinMax(pDX, m_nGapX, -kMaxGap, kMaxGap);
    m_gapYEdit.DDX_Int(pDX, IDC_ALIGN_VGAP, m_nGapY, kUnitVertical);
    m_gapYEdit.DDV_MinMax(pDX, m_nGapY, -kMaxGap, kMaxGap);
    DDX_Check(pDX, IDC_ALIGN_INCLUDE_PAGE, m_bIncludePage);
}
