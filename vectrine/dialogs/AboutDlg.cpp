/*
 * Shows a fixed-size box with version text over painted colours. OnInitDialog sizes and centres
 * the window through PlaceOnMonitor, which asks the installed placement reader only when there is
 * no usable main window. OnPaint builds the text anew each time, and a left click ends the dialog
 * with IDOK.
 */
#include "dialogs/AboutDlg.h"

#include <winuser_monitor.h>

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
    // The expanded text is itself the format string; it takes the date and then the time at which
    // this source was compiled.
    line.Format(QCVersionString::Expand(format), CString(__DATE__).GetString(), CString(__TIME__).GetString());
    return line;
}

namespace {

CAboutDlg::PlacementReader g_placementReader = nullptr;

} // namespace

void CAboutDlg::SetPlacementReader(PlacementReader reader)
{
    g_placementReader = reader;
}

CRect CAboutDlg::PlaceOnMonitor(CSize size, HWND hMainWnd)
{
    HMONITOR monitor = nullptr;
    if (hMainWnd != nullptr && ::IsWindow(hMainWnd)) {
        monitor = ::MonitorFromWindow(hMainWnd, MONITOR_DEFAULTTONEAREST);
    } else {
        WINDOWPLACEMENT placement {};
        if (g_placementReader != nullptr && g_placementReader(placement))
            monitor = ::MonitorFromRect(&placement.rcNormalPosition, MONITOR_DEFAULTTONEAREST);
    }
    // Reached when no reader is installed or it reports no placement.
    if (monitor == nullptr)
        monitor = ::MonitorFromPoint(POINT { 0, 0 }, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info {};
    info.cbSize = sizeof info;
    // The primary screen's full size stands in when the monitor's work area can't be read.
    CRect work(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    if (::GetMonitorInfoW(monitor, &info))
        work = info.rcWork;
    // A 640 by 332 window on a 1920 by 1040 work area starting at 0, 0 lands at 640, 354. A window
    // larger than the area gets a negative offset and overhangs on both sides.
    const CPoint at(work.left + (work.Width() - size.cx) / 2, work.top + (work.Height() - size.cy) / 2);
    return CRect(at, size);
}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The button is only hidden, so the IDOK control still exists in the dialog.
    if (CWnd* pOK = GetDlgItem(IDOK))
        pOK->ShowWindow(SW_HIDE);
    CWnd* pMain = AfxGetMainWnd();
    const CRect place = PlaceOnMonitor(CSize(kWidth, kHeight), pMain != nullptr ? pMain->GetSafeHwnd() : nullptr);
    SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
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
    // In a client 640 pixels wide the lighter strip takes 182, and the text is centred in what
    // remains.
    dc.FillSolidRect(client.left, client.top, client.Width() * 2 / 7, client.Height(), RGB(64, 96, 160));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(255, 255, 255));
    CRect text(client.Width() * 2 / 7, static_cast<int>(client.Height() * 0.28), client.right, client.bottom);
    dc.DrawText(GetVersionLine(), &text, DT_CENTER | DT_TOP | DT_WORDBREAK);
}

void CAboutDlg::OnLButtonDown(UINT, CPoint) { EndDialog(IDOK); }
