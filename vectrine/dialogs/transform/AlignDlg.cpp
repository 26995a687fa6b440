#include "dialogs/transform/AlignDlg.h"

#include "Vectrine/CommandsRes.h"

CAlignDlg::CAlignDlg(CWnd* pParent) : CAnsweredDialog(IDD_ALIGN_OBJECTS, pParent) {}

void CAlignDlg::OnControlsReady()
{
    if (!m_bSingleObject)
        return;
    for (const int id : { IDC_ALIGN_HSPACE, IDC_ALIGN_LEFT_TO_RIGHT, IDC_ALIGN_VSPACE, IDC_ALIGN_TOP_TO_BOTTOM,
                          IDC_ALIGN_HGAP, IDC_ALIGN_VGAP })
        if (CWnd* pControl = GetDlgItem(id))
            pControl->EnableWindow(FALSE);
}

int CAlignDlg::GetHorizontalMode() const
{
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
    DDX_Text(pDX, IDC_ALIGN_HGAP, m_nGapX);
    DDX_Text(pDX, IDC_ALIGN_VGAP, m_nGapY);
    DDX_Check(pDX, IDC_ALIGN_INCLUDE_PAGE, m_bIncludePage);
}
