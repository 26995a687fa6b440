// The splash screen shown while the program starts: a small window with the
// product's name, gone at the first input or after a few seconds.
#pragma once

#include <afxwin.h>

class CSplashWnd : public CWnd
{
public:
    // The command line's splash switch decides whether it shows at all.
    static void EnableSplashScreen(bool enable);
    static bool IsEnabled();
    static void ShowSplashScreen(CWnd* pParentWnd);
    static void HideSplashScreen();
    static bool IsShowing();

protected:
    CSplashWnd() = default;
    ~CSplashWnd() override;
    BOOL Create(CWnd* pParentWnd);
    void PostNcDestroy() override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);

    DECLARE_MESSAGE_MAP()
};
