// A window that edits one story as plain running text: it lays the story
// out in a column as wide as the window at a zoom of its own, takes keys and
// the mouse as the text tool does on the page, keeps an undo history of its
// own, and cuts, copies and pastes through the clipboard. What it shows is
// drawn by a renderer the owner gives; the control adds the caret and the
// selection over it. After every change of the text, its attributes or the
// selection it tells its parent with a WM_COMMAND of code EN_STORYUPDATE.
//
// Read-only controls (previews) take no keys, mouse or clipboard edits and
// show no caret.
#pragma once

#include <Common/CmdStack.h>
#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>
#include <Q2DLtGeneral.h>
#include <Story/GlyphAtts.h>
#include <Story/Selection.h>
#include <Story/StoryForward.h>
#include <afxwin.h>

#include <memory>

class CCmdUI;
class QCCmd;

namespace QuiStory {

class CControllerMouse;
class CEditCtrl;

constexpr UINT EN_STORYUPDATE = 0x400;

// The on-off glyph attributes the control toggles: italic, and bold as a
// weight of 700 against 400.
enum GlyphBool { GlyphBoolItalic = 0, GlyphBoolBold = 201 };
// ApplyGlyphBool's modes: off, on, or on unless every glyph has it on.
enum GlyphBoolMode { GlyphBoolOff = 0, GlyphBoolOn = 1, GlyphBoolToggle = 2 };

class CEditCtrlRenderer : public Kernel::CRefCount
{
public:
    ~CEditCtrlRenderer() override = default;
    // Draws the control's text (its column through GetTransform) over rect,
    // background included.
    virtual void Draw(CDC& dc, const CRect& rect, CEditCtrl& ctrl) = 0;
};

class CEditCtrl : public CWnd
{
    DECLARE_DYNAMIC(CEditCtrl)
public:
    // The story is edited in place: the control adds a layout of its own to
    // it while it exists.
    CEditCtrl(Story::CStory* pStory, CEditCtrlRenderer* pRenderer);
    ~CEditCtrl() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* pParent, UINT id);

    Story::CStory* GetStory() const { return m_story; }
    Story::CColumn* GetColumn() const { return m_column; }
    Story::CLayout* GetLayout() const { return m_layout; }
    // The column's coordinates to client pixels, the column composed.
    Q2DLtGeneral GetTransform();

    const Story::CSelection& GetSelection() const { return m_selection; }
    void SetSelection(int first, int last);
    // What the selected glyphs share; for an empty selection, what typing takes.
    void GetGlyphAttsRange(Story::CGlyphAttsRange& range) const;

    // Percent of the text's real size at the screen's resolution.
    void SetZoom(int percent);
    int GetZoom() const { return m_zoom; }
    void SetFieldExpander(Story::CFieldExpander* pExpander);
    // The empty space around the text, pixels.
    void SetMargin(int pixels);
    // The text in the middle of the window's height (previews).
    void SetVCentre(bool on);
    void SetReadOnly(bool on) { m_readOnly = on; }
    bool IsReadOnly() const { return m_readOnly; }
    // Whether the control is in the active window: the caret shows only then.
    void SetActive(bool on);
    // Lays the story out and draws it again after it was changed from outside.
    void Refresh() { Changed(false); }

    // Each change is one step of the control's undo history; with an empty
    // selection the attributes are those typing takes next.
    void ApplyDelta(Story::CGlyphAttsDelta* pDelta);
    void ApplyGlyphBool(int flag, int mode);
    // A story command on the selection, recorded; takes the caller's reference.
    bool DoCommand(QCCmd* pCmd);
    QCCmdStack& GetUndoHistory() { return m_history; }

    void Cut();
    void Copy();
    void Paste();
    bool CanPaste() const;
    void OnUpdateCut(CCmdUI* pCmdUI) const;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnGetDlgCode(WPARAM wParam, LPARAM lParam);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnCancelMode();
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetTextLength(WPARAM wParam, LPARAM lParam);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    // Units of the story's root per inch (the text's real size).
    double UnitsPerInch() const;
    double Scale() const;
    // The column as wide as the window, composed.
    void Compose();
    // Redraws, keeps the caret in view and tells the parent.
    void Changed(bool scrollToCaret = true);
    void UpdateScrollBar();
    void ScrollTo(int y);
    // Undo (or redo) of the control's last step.
    void StepBack(bool undo);
    void ClampSelection();
    // The caret's line in client pixels: false when it is not laid out.
    bool CaretLine(CPoint& top, CPoint& bottom);
    void InvertSelection(CDC& dc);

    Kernel::CPtr<Story::CStory> m_story;
    Kernel::CPtr<Story::CLayout> m_layout;
    Kernel::CPtr<Story::CColumn> m_column;
    Kernel::CPtr<CEditCtrlRenderer> m_renderer;
    Story::CSelection m_selection;
    QCCmdStack m_history;
    std::unique_ptr<CControllerMouse> m_mouse;
    int m_zoom { 100 };
    int m_margin { 4 };
    int m_scroll { 0 };
    bool m_vCentre { false };
    bool m_readOnly { false };
    bool m_active { true };
    bool m_focused { false };
};

} // namespace QuiStory
