/*
 * Joins the error lines into one string and fills a single text control with it when the dialog
 * opens.
 */
#include "importexport/export/OutputWindow.h"

#include "Vectrine/ExportRes.h"

COutputWindow::COutputWindow(const CStringArray& lines, CWnd* pParent)
    : CDialog(IDD_OUTPUT_ERRORS, pParent), m_lines(lines)
{
}

// An empty list gives an empty string.
CString COutputWindow::Text(const CStringArray& lines)
{
    CString text;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
        text += lines[i] + L"\r\n";
    return text;
}

BOOL COutputWindow::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_OUTPUT_TEXT, Text(m_lines));
    return TRUE;
}
