// The mouse side of editing a story in place, in one window: a press puts
// the caret where it falls, a drag selects from there, a double click
// selects a word (of a text with words), and a press inside the selected text that moves further
// than the system's drag distance asks the owner to start a text drag.
// Points are window pixels; the column's transform maps its coordinates to
// them.
#pragma once

#include <Q2DLtGeneral.h>
#include <Story/StoryForward.h>
#include <afxwin.h>

#include <functional>

namespace QuiStory {

class CControllerMouse
{
public:
    explicit CControllerMouse(HWND hWnd) : m_hWnd(hWnd) {}

    // The column the mouse works in (null: none).
    void SetColumn(Story::CColumn* pColumn, const Q2DLtGeneral& columnToWindow);
    Story::CColumn* GetColumn() const { return m_pColumn; }
    // The text selection the mouse changes (not owned).
    void SetSelection(Story::CSelection* pSelection) { m_pSelection = pSelection; }
    // Called once a drag of the selected text should start.
    void SetStartDragDrop(std::function<void()> handler) { m_startDragDrop = std::move(handler); }

    // Each answers whether the mouse message was the controller's.
    bool OnLButtonDown(UINT flags, const CPoint& window);
    bool OnMouseMove(UINT flags, const CPoint& window);
    bool OnLButtonUp(UINT flags, const CPoint& window);
    bool OnLButtonDblClk(UINT flags, const CPoint& window);
    bool OnCancelMode();

    // The caret position under a window point, -1 without a column.
    int GlyphAt(const CPoint& window) const;
    bool IsSelecting() const { return m_state == Selecting; }
    // Between a press the controller took and its release.
    bool IsTracking() const { return m_state != Idle; }

private:
    enum State { Idle, Selecting, MaybeDrag };

    HWND m_hWnd;
    Story::CColumn* m_pColumn { nullptr };
    Q2DLtGeneral m_columnToWindow;
    Story::CSelection* m_pSelection { nullptr };
    std::function<void()> m_startDragDrop;
    State m_state { Idle };
    int m_anchor { 0 };
    CPoint m_press { 0, 0 };
};

} // namespace QuiStory
