// Text dropped into a story shown in a window. The window's own drop target
// hands every drag to this first while text is being edited: a drag that
// holds text over the edited column is this target's, shown by the drop
// position and answered with a move or a copy; anything else is left to the
// window. The owner maps columns to the window and does the drop.
#pragma once

#include <Q2DLtGeneral.h>
#include <Story/StoryForward.h>
#include <afxole.h>

namespace QuiStory {

class CStoryDropTargetOwner
{
public:
    virtual ~CStoryDropTargetOwner() = default;
    // The column's coordinates to window pixels.
    virtual Q2DLtGeneral GetColumnToWindow(const Story::CColumn& column) const = 0;
    // The column being edited when the window point lies in it, else null.
    virtual Story::CColumn* GetColumnAt(const CPoint& window) const = 0;
    virtual DROPEFFECT OnStoryDrop(CWnd* pWnd, COleDataObject* pData, DWORD keyState, DROPEFFECT effect,
                                   const CPoint& window) = 0;
    virtual DROPEFFECT OnStoryDragScroll(CWnd* pWnd, DWORD keyState, const CPoint& window) = 0;
    // The text root whose formats the data is read in.
    virtual Story::CRoot* GetStoryRoot() const = 0;
};

class CStoryDropTarget
{
public:
    explicit CStoryDropTarget(CStoryDropTargetOwner& owner) : m_owner(owner) {}

    // DROPEFFECT_NONE: not this target's drag (here).
    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pData, DWORD keyState, const CPoint& window);
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pData, DWORD keyState, const CPoint& window);
    void OnDragLeave(CWnd* pWnd);
    DROPEFFECT OnDrop(CWnd* pWnd, COleDataObject* pData, DROPEFFECT effect, const CPoint& window);
    DROPEFFECT OnDragScroll(CWnd* pWnd, DWORD keyState, const CPoint& window);

    // The layout and caret position at a window point; false outside the
    // edited column.
    bool GetPos(const CPoint& window, Story::CLayout*& pLayout, int& glyph) const;
    // Ctrl copies; otherwise text moves, as within an editor.
    static DROPEFFECT PickDropEffect(DWORD keyState);
    // Where the drop would go, -1 while no drag is over the text.
    int GetDropGlyph() const { return m_nDropGlyph; }

private:
    CStoryDropTargetOwner& m_owner;
    bool m_bHoldsText { false };
    DWORD m_keyState { 0 };
    int m_nDropGlyph { -1 };
};

} // namespace QuiStory
