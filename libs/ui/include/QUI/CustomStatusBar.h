// The main window's status bar with a progress display: while a long
// operation runs, its caption and a progress bar cover the message pane.
// Message texts mark the keys a user presses between vertical bars
// ("|Click| to select."): the message pane shows those words in bold, without
// the bars, and "&&" as "&".
#pragma once

#include <afxcmn.h>
#include <afxext.h>
#include <afxwin.h>

#include <vector>

// One piece of a message: plain words or the name of a key.
struct QUIStatusRun
{
    CString text;
    bool key { false };
    bool operator==(const QUIStatusRun& other) const { return key == other.key && text == other.text; }
};

// The pieces of a marked message, empty pieces left out. A bar without its
// partner marks the rest of the text as a key.
std::vector<QUIStatusRun> QUISplitStatusText(LPCTSTR text);
// The message as plain words: no bars, "&&" as "&".
CString QUIPlainStatusText(LPCTSTR text);

// Shows a marked message over the status bar's message pane.
class QUIStatusMessagePane : public CWnd
{
public:
    void SetRuns(std::vector<QUIStatusRun> runs);
    const std::vector<QUIStatusRun>& GetRuns() const { return m_runs; }

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    std::vector<QUIStatusRun> m_runs;
};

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
    // The window showing a marked message; null until the first one.
    const QUIStatusMessagePane* GetMessagePane() const { return m_messagePane.m_hWnd ? &m_messagePane : nullptr; }
    CString GetProgressCaption() const { return m_caption; }
    int GetProgressPos() const { return m_pos; }
    int GetProgressStart() const { return m_start; }
    int GetProgressEnd() const { return m_end; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void LayoutProgress();
    void LayoutMessage();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    CStatic m_captionCtrl;
    CProgressCtrl m_progressCtrl;
    QUIStatusMessagePane m_messagePane;
    bool m_marked { false };
    bool m_shown { false };
    CString m_caption;
    int m_start { 0 };
    int m_end { 0 };
    int m_pos { 0 };
};
