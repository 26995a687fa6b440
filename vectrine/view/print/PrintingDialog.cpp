/*
 * Shows a print job's progress and records a cancel in a static flag, which stays set after the
 * dialog is gone until the next one is constructed. The texts go to child controls, so Create must
 * come first.
 */
#include "view/print/PrintingDialog.h"

#include <Vectrine/PrintRes.h>

CPrintingDialog::CPrintingDialog(CWnd* pParent) : CDialog(IDD_PRINTING, pParent), m_pParentWnd(pParent)
{
    s_cancelled = false;
    s_current = this;
}

CPrintingDialog::~CPrintingDialog()
{
    // A dialog constructed later may have taken over as current; it must stay registered.
    if (s_current == this)
        s_current = nullptr;
    if (m_hWnd)
        DestroyWindow();
}

BOOL CPrintingDialog::Create(CWnd* pParent)
{
    return CDialog::Create(IDD_PRINTING, pParent);
}

BOOL CPrintingDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(AfxGetAppName() ? AfxGetAppName() : L"");
    CenterWindow();
    return TRUE;
}

// The base handler is not called, so EndDialog does not hide the window here.
void CPrintingDialog::OnCancel()
{
    // The job ends at its next abort check; the window closes with it.
    s_cancelled = true;
}

void CPrintingDialog::SetTexts(LPCTSTR title, LPCTSTR printer, LPCTSTR destination)
{
    SetDlgItemText(IDC_PRINTING_TITLE, title);
    SetDlgItemText(IDC_PRINTING_PRINTER, printer);
    SetDestination(destination);
}

void CPrintingDialog::SetDestination(LPCTSTR destination)
{
    SetDlgItemText(IDC_PRINTING_DESTINATION, destination);
}

void CPrintingDialog::SetProgress(LPCTSTR progress)
{
    SetDlgItemText(IDC_PRINTING_PROGRESS, progress);
}
