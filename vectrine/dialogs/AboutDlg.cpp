#include "dialogs/AboutDlg.h"

#include <afxdc.h>

#include <Common/VersionString.h>

namespace {

constexpr UINT kIdsVersionLine = 1506;

} // namespace

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg() : CDialog(static_cast<UINT>(IDD)) {}

CString CAboutDlg::GetVersionLine()
{
    CString format;
    format.LoadString(kIdsVersionLine);
    CString line;
    line.Format(QCVersionString::Expand(format), CString(__DATE__).GetString(), CString(__TIME__).GetString());
    return line;
}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWnd* pOK = GetDlgItem(IDOK))
        pOK->ShowWindow(SW_HIDE);
    SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow(AfxGetMainWnd());
    return TRUE;
}

void CAboutDlg::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // A plain backdrop in the program's colours stands where a picture
    // would go.
    dc.FillSolidRect(&client, RGB(32, 48, 96));
    dc.FillSolidRect(client.left, client.top, client.Width() * 2 / 7, client.Height(), RGB(64, 96, 160));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(255, 255, 255));
    CRect text(client.Width() * 2 / 7, static_cast<int>(client.Height() * 0.28), client.right, client.bottom);
    dc.DrawText(GetVersionLine(), &text, DT_CENTER | DT_TOP | DT_WORDBREAK);
}

void CAboutDlg::OnLButtonDown(UINT, CPoint) { EndDialog(IDOK); }
