// CTextMt: the text tool. A click on empty space makes new free text whose
// baseline starts at the click; a drag makes it with the dragged height as
// its point size (and, with Shift, its width stretched to the drag). A
// click on a text object edits it in place: typed characters and the caret
// keys go to the text, never to the object (arrows do not nudge it); the
// mouse places the caret, selects, and drags selected text elsewhere, and
// text dropped on the edited text goes in at the drop position.
#pragma once

#include "model/objects/ObjectsForward.h"
#include "tools/BaseMt.h"

#include <QuiStory/StoryDropTarget.h>
#include <Story/Selection.h>

#include <memory>

namespace QuiStory {
class CControllerMouse;
}

class CArtTextDo;
class CTextAtt;
class QCCmd;

class CTextMt : public CBaseMt, public QuiStory::CStoryDropTargetOwner
{
    DECLARE_DYNCREATE(CTextMt)
public:
    // Empty space, the creation drag, inside the text being edited, over a
    // text object.
    enum { HitEmpty = HitStartsRect, HitCreating = HitRectDrag, HitInText = 14, HitOverText = 15 };
    static constexpr int kClickWidth = 216000;
    static constexpr int kClickHeight = 72000;

    CTextMt();
    ~CTextMt() override;

    void OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint) override;
    void OnAttach() override;
    void OnMouseMove(CVectrineView* pView, UINT flags, const CPoint& window) override;
    void OnLButtonDown(CVectrineView* pView, UINT flags, const CPoint& window) override;
    void OnLButtonUp(CVectrineView* pView, UINT flags, const CPoint& window) override;
    void OnLButtonDblClk(CVectrineView* pView, UINT flags, const CPoint& window) override;
    void OnEscape(CVectrineView* pView) override;
    void OnViewChanged(CVectrineView* pView) override;
    bool AcceptsTyping() const override { return true; }
    int IsCreationTool() const override { return 1; }
    void Activate(CVectrineView* pView) override;
    void Deactivate(CVectrineView* pView) override;
    void DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    void FillContextToolbarIds() override;
    void OnKeyDown(CVectrineView* pView, UINT key, UINT repeat, UINT flags) override;
    void OnKeyUp(CVectrineView* pView, UINT key, UINT repeat, UINT flags) override;
    BOOL OnChar(CVectrineView* pView, UINT key, UINT repeat, UINT flags) override;
    bool OnKeyPreview(UINT, UINT, UINT) override { return false; }
    void HitTest(UINT flags, const CPoint& layout) override;
    void OnPress(UINT flags, const CPoint& layout) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT flags) override;
    void OnDragEnd(UINT flags) override;
    bool OnDragFinished() override;
    void OnDoubleClick(const CPoint& layout) override;

    bool GetCursor(HCURSOR& cursor) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;
    bool SetupSelectionBox(CSelectionBox& box) override;

    // The text being edited in place, or null.
    CArtTextDo* GetEditedText() const;
    const Story::CSelection& GetTextSelection() const { return m_textSelection; }
    // The creation rectangle, spread units.
    const CRect& GetDragRectangle() const { return m_rect; }
    // The view's drop target hands drags to this first while the tool is current.
    QuiStory::CStoryDropTarget* GetStoryDropTarget() const { return m_pDropTarget.get(); }
    QuiStory::CControllerMouse* GetMouseController() const { return m_pMouse.get(); }

    // The drop target's owner.
    Q2DLtGeneral GetColumnToWindow(const Story::CColumn& column) const override;
    Story::CColumn* GetColumnAt(const CPoint& window) const override;
    DROPEFFECT OnStoryDrop(CWnd* pWnd, COleDataObject* pData, DWORD keyState, DROPEFFECT effect,
                           const CPoint& window) override;
    DROPEFFECT OnStoryDragScroll(CWnd* pWnd, DWORD keyState, const CPoint& window) override;
    Story::CRoot* GetStoryRoot() const override;

    // The selected text as a data source (what a drag of it carries).
    void RenderSelectedText(COleDataSource& source) const;

protected:
    afx_msg void OnEditClear();
    afx_msg void OnEditSelectAll();
    afx_msg void OnEditCopy();
    afx_msg void OnEditCut();
    afx_msg void OnEditPaste();
    // The story editor on the selected text: what it gives replaces the words.
    afx_msg void OnStoryEditor();
    afx_msg void OnUpdateEditClear(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditPaste(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditSelectAll(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    // The selected text becomes the one edited (none unless exactly one
    // object that edits its text in place is selected).
    void ChooseLayoutFromSelection();
    void SetEdited(CArtTextDo* pText, bool caretAtEnd);
    // The edited text's frame with the selection kept on its present story.
    CTextAtt* SyncFrame();
    // Applies a text command to the edited text as one undo step; the caret
    // then follows the change, or the changed text stays selected.
    void ApplyTextCommand(QCCmd* pCmd, bool selectChanged = false);
    // The mouse controller works in the edited text's first column.
    void BindMouseController();
    // A drag of the selected text (the mouse controller's start-drag event).
    void StartTextDrag();
    // The artistic text a creation gives at the baseline-left point.
    Kernel::CPtr<CArtTextDo> MakeText(const CPoint& at, int size, double widthScale) const;
    // The default point size of new text.
    int GetDefaultSize() const;

    int m_nSpread { -1 };
    CRect m_rect { 0, 0, 0, 0 };
    Kernel::CPtr<CArtTextDo> m_pEdited;
    Story::CSelection m_textSelection;
    std::unique_ptr<QuiStory::CControllerMouse> m_pMouse;
    std::unique_ptr<QuiStory::CStoryDropTarget> m_pDropTarget;
    // The last drop into the edited text: where it went and how long it was,
    // so that a move within the same text deletes the right glyphs.
    // The text the last click made (compared, never followed): a double
    // click's first click makes it empty, and the story editor fills it.
    const CArtTextDo* m_pJustCreated { nullptr };
    struct LastDrop {
        const Story::CStory* pStory { nullptr };
        int first { 0 };
        int length { 0 };
    } m_lastDrop;
};
