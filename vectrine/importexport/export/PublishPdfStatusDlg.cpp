#include "importexport/export/PublishPdfStatusDlg.h"

#include "Vectrine/ExportRes.h"

#include <commctrl.h>

CPublishPdfStatusDlg::CPublishPdfStatusDlg() : CDialog(IDD_PUBLISH_PDF_STATUS, nullptr) {}

BOOL CPublishPdfStatusDlg::Create()
{
    return CDialog::Create(IDD_PUBLISH_PDF_STATUS, nullptr);
}

void CPublishPdfStatusDlg::ShowLabel()
{
    m_label.Format(L"Page %u of %u", m_current + 1, m_total);
    if (GetSafeHwnd() != nullptr)
        SetDlgItemText(IDC_STATUS_LABEL, m_label);
}

void CPublishPdfStatusDlg::SetTotal(UINT total)
{
    m_total = total;
    m_current = 0;
    if (GetSafeHwnd() != nullptr) {
        SendDlgItemMessage(IDC_STATUS_PROGRESS, PBM_SETRANGE32, 0, static_cast<LPARAM>(total));
        SendDlgItemMessage(IDC_STATUS_PROGRESS, PBM_SETSTEP, 1);
        SendDlgItemMessage(IDC_STATUS_PROGRESS, PBM_SETPOS, 0);
    }
    ShowLabel();
}

void CPublishPdfStatusDlg::Step()
{
    // The label never counts past the last page, however often it is stepped.
    if (m_current + 1 < m_total)
        ++m_current;
    if (GetSafeHwnd() != nullptr)
        SendDlgItemMessage(IDC_STATUS_PROGRESS, PBM_STEPIT);
    ShowLabel();
}

void CPublishPdfStatusDlg::OnCancel()
{
    m_cancelled = true;
    CDialog::OnCancel();
}

bool CPublishPdfStatusDlg::PumpStatusMessages()
{
    MSG msg;
    while (!m_cancelled && ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (!AfxGetThread()->PumpMessage())
            return false;
    }
    return !m_cancelled;
}
