// The About box: a captionless window with the program's version line,
// closed with a click, Enter or Escape.
#pragma once

#include <afxwin.h>
#include <afxdialog.h>

class CAboutDlg : public CDialog
{
public:
    enum { IDD = 2539 };
    // The window's size in pixels.
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 332;

    CAboutDlg();

    BOOL OnInitDialog() override;
    // The version line: the product, version and maker, and when the
    // program was built.
    static CString GetVersionLine();
    // Where a window of the size stands, centred on a monitor's work area:
    // the main window's monitor when there is a main window, else the
    // monitor of the saved main-window placement, else the primary monitor.
    static CRect PlaceOnMonitor(CSize size, HWND hMainWnd);
    // How the saved main-window placement is read: installed by the
    // application, which owns the placement; none reads nothing.
    using PlacementReader = bool (*)(WINDOWPLACEMENT& placement);
    static void SetPlacementReader(PlacementReader reader);

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);

    DECLARE_MESSAGE_MAP()
};
