// The splash window shown while the program starts: the product's name on
// a small captionless window, gone once the main window is there.
#pragma once

#include <afxwin.h>

class CSplashWnd : public CWnd
{
public:
    // The command line's splash switch; clearing it hides a splash at once.
    static void EnableSplash(bool enable);
    static bool IsSplashEnabled();
    // Shows one splash (none when disabled or one is showing).
    static void ShowSplash(CWnd* pParentWnd);
    static void HideSplash();
    static bool IsSplashShowing();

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
