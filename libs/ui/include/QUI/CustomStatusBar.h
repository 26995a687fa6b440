// The main window's status bar with a progress display: while a long
// operation runs, its caption and a progress bar cover the message pane.
#pragma once

#include <afxcmn.h>
#include <afxext.h>
#include <afxwin.h>

class QUICustomStatusBar : public CStatusBar
{
    DECLARE_DYNAMIC(QUICustomStatusBar)
public:
    QUICustomStatusBar();
    ~QUICustomStatusBar() override;

    // Shows the caption and the bar over the first pane. The colours are
    // those of the bar, the caption text and the caption's background.
    void InitializeProgressControl(LPCTSTR caption, int start, int end, int pos, int step, int reserved,
                                   COLORREF barColour, COLORREF textColour, COLORREF backColour, BOOL smooth);
    void SetProgress(int pos);
    void ChangeProgressRange(int start, int end, int pos);
    // Removes the caption and the bar.
    void UninitializeProgressControl();

    bool IsProgressShown() const { return m_shown; }
    CString GetProgressCaption() const { return m_caption; }
    int GetProgressPos() const { return m_pos; }
    int GetProgressStart() const { return m_start; }
    int GetProgressEnd() const { return m_end; }

protected:
    void LayoutProgress();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    CStatic m_captionCtrl;
    CProgressCtrl m_progressCtrl;
    bool m_shown { false };
    CString m_caption;
    int m_start { 0 };
    int m_end { 0 };
    int m_pos { 0 };
};
