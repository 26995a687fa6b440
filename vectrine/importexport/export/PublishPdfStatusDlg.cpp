#include "importexport/export/PublishPdfStatusDlg.h"

#include "Vectrine/ExportStatusRes.h"

#include <afxcmn.h>

CPublishPdfStatusDlg::CPublishPdfStatusDlg() : CDialog(IDD_PUBLISH_PDF_STATUS, nullptr)
{
}

CPublishPdfStatusDlg::~CPublishPdfStatusDlg()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
}

BOOL CPublishPdfStatusDlg::Create()
{
    return CDialog::Create(IDD_PUBLISH_PDF_STATUS, nullptr);
}

void CPublishPdfStatusDlg::SetTotal(UINT total)
{
    m_nTotal = total;
    m_nStep = 0;
    if (CWnd* pBar = GetDlgItem(IDC_PUBLISH_PDF_PROGRESS)) {
        pBar->SendMessage(PBM_SETRANGE32, 0, static_cast<LPARAM>(total));
        pBar->SendMessage(PBM_SETSTEP, 1);
        pBar->SendMessage(PBM_SETPOS, 0);
    }
    ShowPage();
}

void CPublishPdfStatusDlg::Step()
{
    if (m_nTotal > 0 && m_nStep < m_nTotal - 1)
        ++m_nStep;
    if (CWnd* pBar = GetDlgItem(IDC_PUBLISH_PDF_PROGRESS))
        pBar->SendMessage(PBM_STEPIT);
    ShowPage();
}

void CPublishPdfStatusDlg::ShowPage()
{
    CString format, text;
    if (!format.LoadString(IDS_PUBLISH_PDF_PAGE))
        format = L"Page %u of %u";
    text.Format(format, m_nStep + 1, m_nTotal);
    SetDlgItemText(IDC_PUBLISH_PDF_PAGE, text);
}

void CPublishPdfStatusDlg::OnCancel()
{
    m_bCancelled = true;
}

bool CPublishPdfStatusDlg::PumpStatusMessages()
{
    MSG msg;
    while (!m_bCancelled && ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (msg.message == WM_QUIT)
            return false;
        CWinThread* pThread = AfxGetThread();
        if (pThread != nullptr) {
            if (!pThread->PumpMessage())
                return false;
            continue;
        }
        if (!::GetMessageW(&msg, nullptr, 0, 0))
            return false;
        if (!::IsDialogMessageW(m_hWnd, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    return !m_bCancelled;
}
