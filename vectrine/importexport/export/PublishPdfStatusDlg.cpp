/*
 * Keeps the page count, label and cancel flag in members and copies the progress to the controls
 * when a window exists, so counting also works without one. SetTotal starts a count, Step advances
 * it, and PumpStatusMessages lets a click on Cancel be handled in between. A new total does not
 * clear an earlier cancel.
 */
#include "importexport/export/PublishPdfStatusDlg.h"

#include "Vectrine/ExportRes.h"

#include <commctrl.h>

namespace {

CPublishPdfStatusDlg::StepHook& Hook()
{
    static CPublishPdfStatusDlg::StepHook hook;
    return hook;
}

} // namespace

void CPublishPdfStatusDlg::SetStepHook(StepHook hook)
{
    Hook() = std::move(hook);
}

CPublishPdfStatusDlg::CPublishPdfStatusDlg() : CDialog(IDD_PUBLISH_PDF_STATUS, nullptr) {}

BOOL CPublishPdfStatusDlg::Create()
{
    return CDialog::Create(IDD_PUBLISH_PDF_STATUS, nullptr);
}

void CPublishPdfStatusDlg::ShowLabel()
{
    // The count starts at 0: with 3 pages and m_current 0 the label reads "Page 1 of 3".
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
    if (Hook())
        Hook()(*this, m_current);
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
    // The peek leaves the message queued, because PumpMessage or GetMessageW below removes it. The
    // flag is tested on each round, so pumping stops once Cancel has been handled.
    while (!m_cancelled && ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        // The quit stays in the queue for the program's own loop.
        if (msg.message == WM_QUIT)
            return false;
        if (CWinThread* pThread = AfxGetThread()) {
            if (!pThread->PumpMessage())
                return false;
            continue;
        }
        // No thread object (a plug-in's host without an application).
        if (!::GetMessageW(&msg, nullptr, 0, 0))
            return false;
        // A message the dialog has processed must not be translated and dispatched a second time.
        if (!::IsDialogMessageW(m_hWnd, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    return !m_cancelled;
}
