// The main window's status bar with a progress display: while a long
// operation runs, its caption and a progress bar cover the message pane.
// The message pane is the pane whose id is ID_SEPARATOR, wherever it lies.
// Panes may carry a picture button that sends the pane's id as a command to
// the frame the bar belongs to; the button greys with its pane's disabled
// style and shows pressed with its pop-out (checked) style.
// Message texts mark the keys a user presses between vertical bars
// ("|Click| to select."): the message pane shows those words in bold, without
// the bars, and "&&" as "&".
#pragma once

#include <afxcmn.h>
#include <afxext.h>
#include <afxwin.h>

#include <memory>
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

class QUICustomStatusBar;

// Sent to the bar (wParam 1) when the system colours change: it repaints
// itself and its buttons in the new colours.
#define QUI_SB_COLOURSCHANGED 34368

// The button over one pane of the bar.
class QUIStatusButton : public CWnd
{
public:
    QUIStatusButton(QUICustomStatusBar& bar, int index, UINT bitmapId);
    int GetPaneIndex() const { return m_index; }
    UINT GetBitmapId() const { return m_bitmapId; }
    bool IsPressed() const { return m_pressed; }
    // The picture's size in the button's up and down states; an empty size
    // draws the picture at its own size.
    void SetSizes(CSize up, CSize down);
    CSize GetUpSize() const { return m_up; }
    CSize GetDownSize() const { return m_down; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    QUICustomStatusBar& m_bar;
    int m_index;
    UINT m_bitmapId;
    CSize m_up { 0, 0 };
    CSize m_down { 0, 0 };
    bool m_pressed { false };
    bool m_tracking { false };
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

    // The width the library gives a button's pane.
    static constexpr int kButtonWidth = 22;

    // Puts a button showing the bitmap resource over the pane; it sends the
    // pane's id. False for a pane that does not exist.
    BOOL AddButton(int index, UINT bitmapId);
    QUIStatusButton* GetButton(int index) const;
    // The picture sizes of a pane's button (see QUIStatusButton::SetSizes).
    void SetButtonSizes(int index, CSize up, CSize down);
    // Settings a pane keeps for its drawing: a style and a value. The
    // stretch bit of the style (SBPS_STRETCH) makes the pane stretch.
    void SetPaneExtended(int index, UINT style, UINT value);
    bool GetPaneExtended(int index, UINT& style, UINT& value) const;
    // The bar is never lower than this.
    void SetMinHeight(int height) { m_minHeight = height; }
    int GetMinHeight() const { return m_minHeight; }
    int GetMessagePaneIndex() const { return CommandToIndex(ID_SEPARATOR); }
    // The pane under a point of the bar's client area, -1 for none.
    int PaneFromPoint(CPoint point) const;
    // Places the buttons over their panes.
    void LayoutButtons();
    // Sends a pane's id to the bar's frame as a command.
    void SendPaneCommand(int index);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    // The panes as CStatusBar updates them; a button also greys while no
    // command handler takes its command, as a toolbar's does.
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

    bool IsProgressShown() const { return m_shown; }
    // The window showing a marked message; null until the first one.
    const QUIStatusMessagePane* GetMessagePane() const { return m_messagePane.m_hWnd ? &m_messagePane : nullptr; }
    CString GetProgressCaption() const { return m_caption; }
    int GetProgressPos() const { return m_pos; }
    int GetProgressStart() const { return m_start; }
    int GetProgressEnd() const { return m_end; }

protected:
    // The pointer moved over a pane that has no button (-1: over none), or
    // the left button went down there.
    virtual void OnPaneHover(int /*index*/) {}
    virtual void OnPaneClick(int /*index*/) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void LayoutProgress();
    void LayoutMessage();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    CStatic m_captionCtrl;
    CProgressCtrl m_progressCtrl;
    QUIStatusMessagePane m_messagePane;
    struct Extended
    {
        int index;
        UINT style;
        UINT value;
    };
    std::vector<Extended> m_extended;
    std::vector<std::unique_ptr<QUIStatusButton>> m_buttons;
    int m_minHeight { 0 };
    bool m_marked { false };
    bool m_shown { false };
    CString m_caption;
    int m_start { 0 };
    int m_end { 0 };
    int m_pos { 0 };
};
