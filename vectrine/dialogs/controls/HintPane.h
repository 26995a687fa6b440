// CHintPane: the hint box that dialog templates place by its window class
// "HintPane": a box in the tooltip colours showing a bold heading and a
// word-wrapped hint, both from the window text ("Heading\nHint"; without a
// line feed the whole text is the hint). The class makes its own framework
// object for each window, which goes with the window.
#pragma once

#include <afxwin.h>

class CHintPane : public CWnd
{
    DECLARE_DYNCREATE(CHintPane)
public:
    CHintPane() = default;

    // Heading and hint of a window text.
    static void SplitText(const CString& text, CString& heading, CString& hint);
    void Paint(CDC& dc);

protected:
    void PostNcDestroy() override;
    afx_msg void OnPaint();
    afx_msg LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetFont(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    friend LRESULT CALLBACK HintPaneClassProc(HWND, UINT, WPARAM, LPARAM);

    HFONT m_hFont { nullptr };
    bool m_bOwnedByClass { false };
};

// Registers "HintPane" once; the program calls it at start-up.
BOOL RegisterHintPaneClass();
