// The drawing view's drop target. While the text tool is current, its story
// drop target has the first say over every drag (text dropped into the edited
// text). A drag of the view's own selection that leaves the view and comes
// back shows the selection's outline where it would land and moves (copies
// with Ctrl) the selection there when dropped; Shift keeps the move to one
// axis. Data from other programs that the import manager can read (pictures,
// metafiles, files, drawings) shows a box of its size and is copied in where
// it is dropped; what it cannot read places nothing. Near the view's edges
// the view scrolls after a short wait.
#pragma once

#include "tools/BaseFbS.h"

#include <Q2DLtGeneral.h>
#include <Q2DPolyPolyCurve.h>
#include <afxole.h>

class CVectrineView;
namespace QuiStory {
class CStoryDropTarget;
}

// While a drag is inside, the view asks this target for the status text and
// the selection box (the feedback surface) before it asks the tool.
class CVnOleDropTarget : public COleDropTarget, public CBaseFbS
{
public:
    // Own drags: none, an outline drag, a real-time drag.
    enum { DragNone = 0, DragOutline = 1, DragRealTime = 2 };

    explicit CVnOleDropTarget(CVectrineView* pView) : m_pView(pView) {}
    ~CVnOleDropTarget() override = default;

    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
    void OnDragLeave(CWnd* pWnd) override;
    DROPEFFECT OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint point) override;

    // The drag of the view's own selection: its mode and the layout point it
    // was taken at. A drop here clears the mode, which tells the drag's
    // starter that the drop was handled in the view.
    void SetOwnDrag(int mode, const CPoint& anchor);
    int GetOwnDragMode() const { return m_nOwnDrag; }
    void ClearOwnDrag() { m_nOwnDrag = DragNone; }

    bool IsInside() const { return m_bInside; }
    // "Moving"/"Copying"/... and what is dragged, with the frame where it
    // would land; only while a drag is inside.
    bool GetStatusText(CString& text, CSelectionBox& box) override;
    // The dragged selection's box where it would land; only while inside over
    // a spread.
    bool SetupSelectionBox(CSelectionBox& box) override;
    bool StoryOwnsDrag() const { return m_bStoryOwnsDrag; }
    // Where the dragged selection's box would land, layout coordinates.
    const CRect& GetFeedbackRect() const { return m_feedback; }
    // The data's size (document units) as the import manager describes it.
    const CSize& GetDataSize() const { return m_dataSize; }
    // The direction being scrolled at the view's edge (0xFFFF none).
    WORD GetScrollCode() const { return m_nScrollCode; }

private:
    QuiStory::CStoryDropTarget* GetStoryTarget() const;
    void DrawDragFeedback();
    void EndDragFeedback();
    CPoint ToLayout(const CPoint& window) const;
    // Whether the view can still scroll that way (SB_LINEUP or SB_LINEDOWN,
    // 0xFF for none on the axis).
    bool CanScroll(BYTE horizontal, BYTE vertical) const;
    // The move from the selection's place to the feedback's, spread units.
    Q2DLtGeneral GetDragTransform() const;

    CVectrineView* m_pView;
    bool m_bStoryOwnsDrag { false };
    bool m_bInside { false };
    bool m_bShown { false };
    bool m_bCopyMoveAllowed { false };
    // Data from elsewhere that the import manager can read.
    bool m_bImportable { false };
    DROPEFFECT m_effect { DROPEFFECT_NONE };
    int m_nSpread { -1 };
    CRect m_feedback { 0, 0, 0, 0 };
    CRect m_start { 0, 0, 0, 0 };
    // The data's size in document units and where it was grabbed.
    CSize m_dataSize { 0, 0 };
    CPoint m_grab { 0, 0 };
    CString m_description;
    // The dragged selection's outline, layout coordinates.
    Q2DPolyPolyCurve m_outline;
    int m_nOwnDrag { DragNone };
    CPoint m_anchor { 0, 0 };
};
