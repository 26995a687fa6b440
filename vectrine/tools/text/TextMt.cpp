/*
 * Edits text on the page and makes new text objects. One object at a time is the edited text, with
 * m_textSelection as the caret or range in its story; SetEdited changes both and tells the story
 * root. Keys, clipboard, drops and the story editor each produce a command that goes through
 * ApplyTextCommand, which runs it in an edit scope and redraws. SyncFrame must come before the
 * selection is used, because the object's story can be replaced under it, and BindMouseController
 * must follow a change of layout or view. A drag or click on empty space makes a new text, which
 * then becomes the edited one.
 */
#include "tools/text/TextMt.h"

#include "Vectrine/ShapeToolsRes.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/document/SpreadRect.h"
#include "model/undo/DocChangeScope.h"
#include "model/undo/DocEditScope.h"
#include "model/undo/ObjectPlacing.h"
#include "dialogs/StoryEditor.h"
#include "dialogs/controls/canvas/ViewSnapper.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "tools/TextSelectMt.h"
#include "tools/CreationRect.h"
#include "tools/ToolText.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionBox.h"
#include "view/VectrineView.h"
#include "view/hittest/HitTester.h"

#include <Common/Cmd.h>
#include <Q2DDblPoint.h>
#include <QuarnGDI/contexts/ScreenRC.h>
#include <QuiStory/ControllerMouse.h>
#include <QuiStory/StoryData.h>
#include <Story/Column.h>
#include <Story/CmdInsertStory.h>
#include <Story/ControllerKey.h>
#include <Story/Factory.h>
#include <Story/Formats.h>
#include <Story/GlyphAtts.h>
#include <Story/Layout.h>
#include <Story/Root.h>
#include <Story/Story.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

IMPLEMENT_DYNCREATE(CTextMt, CBaseMt)

BEGIN_MESSAGE_MAP(CTextMt, CBaseMt)
    ON_COMMAND(ID_EDIT_CLEAR, &CTextMt::OnEditClear)
    ON_COMMAND(ID_EDIT_SELECT_ALL, &CTextMt::OnEditSelectAll)
    ON_COMMAND(ID_EDIT_COPY, &CTextMt::OnEditCopy)
    ON_COMMAND(ID_EDIT_CUT, &CTextMt::OnEditCut)
    ON_COMMAND(ID_EDIT_PASTE, &CTextMt::OnEditPaste)
    ON_COMMAND(ID_TEXT_STORY_EDITOR, &CTextMt::OnStoryEditor)
    ON_UPDATE_COMMAND_UI(ID_EDIT_CLEAR, &CTextMt::OnUpdateEditClear)
    ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, &CTextMt::OnUpdateEditClear)
    ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, &CTextMt::OnUpdateEditClear)
    ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, &CTextMt::OnUpdateEditPaste)
    ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, &CTextMt::OnUpdateEditSelectAll)
END_MESSAGE_MAP()

namespace {

constexpr UINT kTextCreateCursor = 172;
// Ctrl+V, Ctrl+X and Ctrl+Y arrive as characters too; they are commands.
constexpr UINT kCommandCharacters[] = { 22, 24, 25 };

// The four arrow keys have consecutive codes, from VK_LEFT to VK_DOWN.
bool IsArrow(UINT key) { return key >= VK_LEFT && key <= VK_DOWN; }

// A text not yet in the drawing (or made by the step still open) takes the
// story editor's text without an undo step of its own.
void FillStory(Story::CStory& story, const Story::CStory& edited)
{
    story = edited;
}

} // namespace

CTextMt::CTextMt() = default;

CTextMt::~CTextMt() = default;

void CTextMt::OnAttach()
{
    // The mouse controller gets the address of m_textSelection and a callback on this tool, so it
    // works on the same caret as the keyboard and must not outlive the tool.
    m_pMouse = std::make_unique<QuiStory::CControllerMouse>(m_pView != nullptr ? m_pView->GetSafeHwnd() : nullptr);
    m_pMouse->SetSelection(&m_textSelection);
    m_pMouse->SetStartDragDrop([this] { StartTextDrag(); });
    m_pDropTarget = std::make_unique<QuiStory::CStoryDropTarget>(*this);
}

CArtTextDo* CTextMt::GetEditedText() const { return m_pEdited.Get(); }

void CTextMt::SetEdited(CArtTextDo* pText, bool caretAtEnd)
{
    m_pEdited = pText;
    Story::CRoot* pRoot = m_pDoc != nullptr ? &m_pDoc->GetStoryRoot() : nullptr;
    CTextAtt* pFrame = pText != nullptr ? pText->GetTextAtt() : nullptr;
    // The selection is tied to the new story before the caret is set, because the positions count
    // glyphs of that story. No text gives a null story and a caret at 0.
    m_textSelection.SetStory(pFrame != nullptr ? pFrame->GetStory() : nullptr);
    const int end = pFrame != nullptr && pFrame->GetStory() != nullptr ? pFrame->GetStory()->GetClientGlyphCount() : 0;
    m_textSelection.Select(caretAtEnd ? end : 0, caretAtEnd ? end : 0);
    if (pRoot != nullptr && m_pDoc != nullptr) {
        // The root's layout and selection change together with the broadcast inside one command
        // group. The root is handed the address of m_textSelection, so ending the edit must pass
        // null here.
        m_pDoc->OpenCmdGroup();
        pRoot->SetCurrentLayout(pFrame != nullptr ? pFrame->GetLayout() : nullptr);
        pRoot->SetCurrentSelection(pFrame != nullptr ? &m_textSelection : nullptr);
        m_pDoc->BroadcastHint(DocHint::TextLayout);
        m_pDoc->CloseCmdGroup();
    }
    // Last, because the mouse controller needs the column of the text just set, or none.
    BindMouseController();
}

Q2DLtGeneral CTextMt::GetColumnToWindow(const Story::CColumn&) const
{
    Q2DLtGeneral toWindow;
    CTextAtt* pFrame = m_pEdited ? m_pEdited->GetTextAtt() : nullptr;
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pFrame == nullptr || pSelection == nullptr)
        return toWindow;
    // Goes from the text's own coordinates to the spread, then the layout, then the window; the
    // order of the additions matters. Without an edited text or a selection the answer is the
    // identity.
    toWindow = pFrame->GetTransform();
    toWindow += GetSpreadToLayout(pSelection->GetSpreadIndex());
    toWindow += m_pView->m_ltLayoutToWindow;
    return toWindow;
}

void CTextMt::BindMouseController()
{
    if (!m_pMouse)
        return;
    // Only column 0 is used. The transform is worked out at the time of the call, so this runs
    // again after each scroll, zoom or edit; with no text a null column unbinds the controller.
    CTextAtt* pFrame = m_pEdited ? m_pEdited->GetTextAtt() : nullptr;
    Story::CColumn* pColumn = pFrame != nullptr ? pFrame->GetColumn(0) : nullptr;
    if (pColumn != nullptr)
        pFrame->GetOrigin();  // composes
    m_pMouse->SetColumn(pColumn, pColumn != nullptr ? GetColumnToWindow(*pColumn) : Q2DLtGeneral());
}

// Scrolling or zooming changes the last part of the column's transform, so the mouse would
// otherwise hit the wrong glyphs.
void CTextMt::OnViewChanged(CVectrineView*) { BindMouseController(); }

Story::CColumn* CTextMt::GetColumnAt(const CPoint& window) const
{
    CTextAtt* pFrame = m_pEdited ? m_pEdited->GetTextAtt() : nullptr;
    Story::CColumn* pColumn = pFrame != nullptr ? pFrame->GetColumn(0) : nullptr;
    if (pColumn == nullptr)
        return nullptr;
    pFrame->GetOrigin();  // composes
    Q2DDblPoint at(window.x, window.y);
    // The point is taken into the column's coordinates instead of the box into the window's, so
    // the test also holds for rotated or sheared text. Points on the box's edges count as inside.
    GetColumnToWindow(*pColumn).GetInverse().ApplyTo(at);
    CRect box = pColumn->GetBBox();
    box.NormalizeRect();
    return at.x >= box.left && at.x <= box.right && at.y >= box.top && at.y <= box.bottom ? pColumn : nullptr;
}

Story::CRoot* CTextMt::GetStoryRoot() const { return m_pDoc != nullptr ? &m_pDoc->GetStoryRoot() : nullptr; }

DROPEFFECT CTextMt::OnStoryDragScroll(CWnd*, DWORD, const CPoint&) { return DROPEFFECT_NONE; }

DROPEFFECT CTextMt::OnStoryDrop(CWnd*, COleDataObject* pData, DWORD keyState, DROPEFFECT, const CPoint& window)
{
    Story::CLayout* pLayout = nullptr;
    int glyph = -1;
    Story::CRoot* pRoot = GetStoryRoot();
    // Brings the selection to the object's present story before the drop position is compared with
    // it. A drop is accepted only in the layout of the edited text.
    CTextAtt* pFrame = SyncFrame();
    if (pData == nullptr || pRoot == nullptr || pFrame == nullptr || !m_pDropTarget ||
        !m_pDropTarget->GetPos(window, pLayout, glyph) || pLayout != pFrame->GetLayout())
        return DROPEFFECT_NONE;
    // Text dropped on itself stays where it is.
    if (!m_textSelection.IsEmpty() && glyph >= m_textSelection.GetFirst() && glyph <= m_textSelection.GetLast())
        return DROPEFFECT_NONE;
    const DROPEFFECT effect = QuiStory::CStoryDropTarget::PickDropEffect(keyState);
    // Damaged data makes no command: nothing goes in.
    QCCmd* pCmd = QuiStory::MakeInsertCommand(*pRoot, *pData);
    if (pCmd == nullptr)
        return DROPEFFECT_NONE;
    // The caret moves to the drop position so that the command inserts there; passing true leaves
    // the inserted text selected, and its range is what m_lastDrop records.
    m_textSelection.Select(glyph, glyph);
    ApplyTextCommand(pCmd, true);
    // StartTextDrag reads this after DoDragDrop to work out where the dragged text lies after the
    // insertion.
    m_lastDrop.pStory = m_textSelection.GetStory();
    m_lastDrop.first = m_textSelection.GetFirst();
    m_lastDrop.length = m_textSelection.GetLast() - m_textSelection.GetFirst();
    return effect;
}

void CTextMt::RenderSelectedText(COleDataSource& source) const
{
    Story::CRoot* pRoot = GetStoryRoot();
    if (pRoot != nullptr && m_textSelection.GetStory() != nullptr && !m_textSelection.IsEmpty())
        QuiStory::WriteText(*pRoot, *m_textSelection.GetStory(), m_textSelection.GetFirst(), m_textSelection.GetLast(), source);
}

void CTextMt::StartTextDrag()
{
    if (m_pDoc == nullptr || !m_pEdited || SyncFrame() == nullptr || m_textSelection.IsEmpty())
        return;
    // A copy, because a drop into this same text moves m_textSelection to the inserted glyphs
    // while the dragged range is still needed for deletion.
    Story::CSelection dragged(m_textSelection);
    COleDataSource* pSource = new COleDataSource;
    RenderSelectedText(*pSource);
    // Forgets the previous drop, so that a drag ending outside this text is not corrected by old
    // numbers.
    m_lastDrop = LastDrop();
    // Opened before DoDragDrop, so a drop in this document and the deletion of the dragged text
    // fall into the same group. The return above comes before it, so the close below is always
    // reached.
    m_pDoc->OpenCmdGroup();
    const DROPEFFECT effect = pSource->DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
    // Only a move deletes the dragged text. If the drop went in before it, the range shifts by the
    // length inserted: glyphs 10 to 14 dropped at 3 as four glyphs now lie at 14 to 18.
    if ((effect & DROPEFFECT_MOVE) != 0 && dragged.GetStory() != nullptr) {
        // Dropped before the dragged text in the same story: it moved along.
        if (m_lastDrop.pStory == dragged.GetStory() && m_lastDrop.first <= dragged.GetFirst())
            dragged.Select(dragged.GetFirst() + m_lastDrop.length, dragged.GetLast() + m_lastDrop.length);
        if (QCCmd* pDelete = Story::CControllerKey::OnChar(dragged, VK_BACK)) {
            const Story::CSelection kept(m_textSelection);
            // ApplyTextCommand works on m_textSelection, so the dragged range is put there for the
            // deletion. Afterwards the dropped range returns, moved back by the deleted length if
            // it lay behind: glyphs 2 to 6 dropped at 10 land at 10 to 14 and end at 6 to 10.
            m_textSelection = dragged;
            ApplyTextCommand(pDelete);
            // The dropped text stays selected where it landed.
            if (m_lastDrop.pStory == kept.GetStory() && m_lastDrop.first > dragged.GetFirst())
                m_textSelection.Select(kept.GetFirst() - (dragged.GetLast() - dragged.GetFirst()),
                                       kept.GetLast() - (dragged.GetLast() - dragged.GetFirst()));
            else
                m_textSelection = kept;
        }
    }
    m_pDoc->CloseCmdGroup();
    // An OLE data source is reference counted, so the creator's reference is released instead of
    // the object being deleted; another holder may still be using it.
    pSource->InternalRelease();
    m_pView->InvalidateSelection();
}

// --- the mouse in the edited text ------------------------------------------------------

void CTextMt::OnMouseMove(CVectrineView* pView, UINT flags, const CPoint& window)
{
    // While the controller is tracking a text selection it gets the moves, even outside the text;
    // the base class sees the others.
    if (m_pMouse && m_pMouse->IsTracking()) {
        m_pMouse->OnMouseMove(flags, window);
        return;
    }
    CBaseMt::OnMouseMove(pView, flags, window);
}

void CTextMt::OnLButtonDown(CVectrineView* pView, UINT flags, const CPoint& window)
{
    if (pView != nullptr && !m_bDragging && m_pMouse && m_pEdited) {
        // The hit is tested afresh at the press, since the last mouse move may have been
        // elsewhere. Only a press inside the edited text goes to the controller, and if it
        // declines the base class takes over.
        HitTest(flags, pView->WindowToLayout(window));
        if (m_nHitCode == HitInText && SyncFrame() != nullptr) {
            BindMouseController();
            if (m_pMouse->OnLButtonDown(flags, window))
                return;
        }
    }
    CBaseMt::OnLButtonDown(pView, flags, window);
}

void CTextMt::OnLButtonUp(CVectrineView* pView, UINT flags, const CPoint& window)
{
    // The release must reach the controller that took the press, or its tracking would not end.
    if (m_pMouse && m_pMouse->IsTracking()) {
        m_pMouse->OnLButtonUp(flags, window);
        return;
    }
    CBaseMt::OnLButtonUp(pView, flags, window);
}

void CTextMt::OnLButtonDblClk(CVectrineView* pView, UINT flags, const CPoint& window)
{
    if (pView != nullptr && !m_bDragging && m_pMouse && m_pEdited && m_nHitCode == HitInText && SyncFrame() != nullptr) {
        // A word of the text, or (nothing typed yet) the story editor.
        if (!m_pMouse->OnLButtonDblClk(flags, window))
            OnDoubleClick(pView->WindowToLayout(window));
        return;
    }
    CBaseMt::OnLButtonDblClk(pView, flags, window);
}

void CTextMt::OnEscape(CVectrineView* pView)
{
    // Escape first cancels what the controller is doing in the text; when it has nothing to
    // cancel, the base class gets the key.
    if (m_nHitCode == HitInText && m_pMouse && m_pMouse->OnCancelMode())
        return;
    CBaseMt::OnEscape(pView);
}

CTextAtt* CTextMt::SyncFrame()
{
    CTextAtt* pFrame = m_pEdited ? m_pEdited->GetTextAtt() : nullptr;
    if (pFrame == nullptr)
        return nullptr;
    // An undo puts a copy of the text back: the caret moves to its story.
    if (m_textSelection.GetStory() != pFrame->GetStory()) {
        // The range is read before the story is changed and then set again on the new one, so the
        // caret keeps its glyph positions.
        const int first = m_textSelection.GetFirst(), last = m_textSelection.GetLast();
        m_textSelection.SetStory(pFrame->GetStory());
        m_textSelection.Select(first, last);
    }
    return pFrame;
}

void CTextMt::ChooseLayoutFromSelection()
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    CArtTextDo* pText = nullptr;
    if (pSelection != nullptr && pSelection->GetCount() == 1 && pSelection->GetItem(0)->HasStoryPermission(4))
        pText = dynamic_cast<CArtTextDo*>(pSelection->GetItem(0));
    // If the text is already the edited one nothing is done, which keeps the caret in place. Any
    // other selection changes the edit: a single suitable text starts with the caret at its end,
    // and anything else ends the editing.
    if (pText == m_pEdited.Get())
        return;
    SetEdited(pText, true);
}

void CTextMt::OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint)
{
    CBaseMt::OnDocumentUpdate(pView, pSender, hint, pHint);
    // The edited text may be among the objects going, so the edit ends before they do. The hint is
    // a set of flags, and once the change is complete the selection decides again what is edited.
    if ((hint & DocHint::ObjectsRemoving) != 0 && m_pEdited)
        SetEdited(nullptr, false);
    // Not during a drag: OnDragStart has ended the edit on purpose, and OnDragEnd chooses the new
    // text itself.
    if ((hint & DocHint::EndChange) != 0 && !m_bDragging)
        ChooseLayoutFromSelection();
}

void CTextMt::Activate(CVectrineView* pView)
{
    CBaseMt::Activate(pView);
    ChooseLayoutFromSelection();
    CSelection* pSelection = pView != nullptr ? pView->GetSelection() : nullptr;
    // Objects that this tool cannot edit do not stay selected. The change scope encloses the
    // clearing of the selection, and nothing happens when a text was picked up for editing.
    if (!m_pEdited && pSelection != nullptr && pSelection->GetCount() > 0 && m_pDoc != nullptr) {
        CDocChangeScope scope(*m_pDoc);
        pView->ClearSelection();
    }
}

void CTextMt::Deactivate(CVectrineView* pView)
{
    // Ends the edit while the tool is still active, so the story root no longer points to this
    // tool's selection.
    if (m_pEdited)
        SetEdited(nullptr, false);
    CBaseMt::Deactivate(pView);
}

void CTextMt::FillContextToolbarIds()
{
    std::vector<UINT> ids;
    CTextSelectMt::FillTextIds(ids);
    for (UINT id : ids)
        AddContextToolbarId(id);
}

// --- typing ----------------------------------------------------------------------------

// Takes over the caller's reference to the command.
void CTextMt::ApplyTextCommand(QCCmd* pCmd, bool selectChanged)
{
    // Attach takes the reference without adding one, so it is released on every way out, including
    // the early return for a command that cannot run.
    Kernel::CPtr<QCCmd> hold;
    hold.Attach(pCmd);
    CTextAtt* pFrame = SyncFrame();
    if (pCmd == nullptr || pFrame == nullptr || m_pDoc == nullptr || !pCmd->CanBaseDo(&m_textSelection))
        return;
    CSelection* pSelection = m_pView->GetSelection();
    const int spread = pSelection != nullptr ? pSelection->GetSpreadIndex() : 0;
    // The bounds from before the command are kept, because the text may shrink: both the old and
    // the new area are invalidated below.
    const CSpreadRect before(spread, m_pEdited->GetBoundsRect(2));
    {
        const CString description = LoadToolText(IDS_TEXT_TYPING);
        // The braces end this scope before the caret, the mouse binding and the redraw are dealt
        // with, so those come after the edit is complete.
        CDocEditScope scope(*m_pDoc, &description);
        // A pasted or dropped story may carry the vertical advances of
        // older text: they become offsets of their runs before it goes in,
        // so that a redo inserts the same.
        if (auto* pInsert = dynamic_cast<Story::CCmdInsertStory*>(pCmd); pInsert != nullptr && pInsert->GetInserted() != nullptr)
            CTextAtt::ConvertAdvances(*pInsert->GetInserted());
        // The command gets the address of m_textSelection, so the selection reflects the inserted
        // or deleted range when it returns.
        pCmd->BaseDo(&m_textSelection);
        m_pEdited->InvalidateAll();
        // The selection's stored bounds no longer fit the changed text and must be worked out
        // again.
        if (pSelection != nullptr)
            pSelection->SetDirty();
    }
    // Typing and pasting leave the caret behind the new text; a drop passes true and keeps it
    // selected.
    if (!selectChanged)
        Story::CControllerKey::CollapseToEnd(m_textSelection);
    // The edit may have altered the column, so the controller is given it again together with a
    // new transform.
    BindMouseController();
    m_pView->InvalidateSpreadRect(before);
    m_pView->InvalidateSpreadRect(CSpreadRect(spread, m_pEdited->GetBoundsRect(2)));
}

BOOL CTextMt::OnChar(CVectrineView*, UINT key, UINT, UINT)
{
    // FALSE tells the caller that the character was not used, so without an edited text it stays
    // free for others.
    if (!m_pEdited)
        return FALSE;
    // Swallowed with TRUE, so these control characters are not inserted as text.
    for (UINT command : kCommandCharacters)
        if (key == command)
            return TRUE;
    if (SyncFrame() == nullptr)
        return FALSE;
    // Some characters give no command; the key still counts as used.
    if (QCCmd* pCmd = Story::CControllerKey::OnChar(m_textSelection, key))
        ApplyTextCommand(pCmd);
    return TRUE;
}

void CTextMt::OnKeyDown(CVectrineView* pView, UINT key, UINT repeat, UINT flags)
{
    if (m_pEdited && SyncFrame() != nullptr) {
        QCCmd* pCmd = nullptr;
        const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
        // A caret move is the selection's: the view's caret follows it.
        if (Story::CControllerKey::OnKeyDown(m_textSelection, key, shift, pCmd)) {
            // A caret move returns true without a command, so only editing keys go on to
            // ApplyTextCommand.
            if (pCmd != nullptr)
                ApplyTextCommand(pCmd);
            return;
        }
    }
    CBaseMt::OnKeyDown(pView, key, repeat, flags);
}

void CTextMt::OnKeyUp(CVectrineView* pView, UINT key, UINT repeat, UINT flags)
{
    // The arrows moved the caret: the object stays where it is.
    if (m_pEdited && IsArrow(key))
        return;
    CBaseMt::OnKeyUp(pView, key, repeat, flags);
}

void CTextMt::OnEditClear()
{
    // The empty case is stopped here because the deletion is made as a Backspace, which at a bare
    // caret would not mean the selected text.
    if (m_pEdited && SyncFrame() != nullptr && !m_textSelection.IsEmpty())
        ApplyTextCommand(Story::CControllerKey::OnChar(m_textSelection, VK_BACK));
}

void CTextMt::OnEditSelectAll()
{
    if (m_pEdited && SyncFrame() != nullptr)
        m_textSelection.SelectAll();
}

void CTextMt::OnEditCopy()
{
    Story::CRoot* pRoot = GetStoryRoot();
    if (!m_pEdited || SyncFrame() == nullptr || m_textSelection.IsEmpty() || pRoot == nullptr || m_pView == nullptr)
        return;
    // Another program may hold the clipboard, in which case nothing is written. Between opening
    // and closing there must be no return, or the clipboard would stay open for everyone.
    if (!::OpenClipboard(m_pView->GetSafeHwnd()))
        return;
    ::EmptyClipboard();
    // The same writer serves drags and copies; here its output goes to the clipboard through the
    // callback, format by format.
    QuiStory::WriteText(*pRoot, *m_textSelection.GetStory(), m_textSelection.GetFirst(), m_textSelection.GetLast(),
                        [](UINT format, const void* pBytes, size_t size) { QuiStory::WriteClipboardBytes(format, pBytes, size); });
    ::CloseClipboard();
}

void CTextMt::OnEditCut()
{
    OnEditCopy();
    OnEditClear();
}

void CTextMt::OnEditPaste()
{
    Story::CRoot* pRoot = GetStoryRoot();
    if (!m_pEdited || SyncFrame() == nullptr || pRoot == nullptr || m_pView == nullptr)
        return;
    if (!::OpenClipboard(m_pView->GetSafeHwnd()))
        return;
    // The first of the text formats that the clipboard holds decides:
    // damaged data of it pastes nothing.
    QCCmd* pCmd = QuiStory::MakeInsertCommand(*pRoot, QuiStory::ReadClipboardBytes);
    ::CloseClipboard();
    // The clipboard is already closed by now: the command carries what was read from it, so the
    // edit does not hold it open.
    if (pCmd != nullptr)
        ApplyTextCommand(pCmd);
}

void CTextMt::OnUpdateEditPaste(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pEdited && ::IsClipboardFormatAvailable(CF_UNICODETEXT)); }

void CTextMt::OnUpdateEditClear(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pEdited && SyncFrame() != nullptr && !m_textSelection.IsEmpty());
}

void CTextMt::OnUpdateEditSelectAll(CCmdUI* pCmdUI)
{
    const bool editing = m_pEdited && SyncFrame() != nullptr;
    pCmdUI->Enable(editing);
    // Drives the check mark: it is set when the whole of a non-empty story is selected, such as 0
    // to 12 of twelve glyphs. An empty story, where 0 to 0 would match too, stays unchecked.
    const int count = editing && m_textSelection.GetStory() != nullptr ? m_textSelection.GetStory()->GetClientGlyphCount() : 0;
    pCmdUI->SetCheck(editing && count > 0 && m_textSelection.GetFirst() == 0 && m_textSelection.GetLast() == count);
}

// --- the gesture -----------------------------------------------------------------------

void CTextMt::HitTest(UINT flags, const CPoint& layout)
{
    if (m_pView == nullptr)
        return;
    int code = HitEmpty;
    CSelection* pSelection = m_pView->GetSelection();
    // The edited text is tested first and by its whole outline box, so a press between its letters
    // places the caret and does not start a new text.
    if (m_pEdited && pSelection != nullptr && pSelection->GetCount() > 0) {
        pSelection->RecalcBounds();
        CRect bounds = pSelection->GetOutlineBounds();
        GetSpreadToLayout(pSelection->GetSpreadIndex()).ApplyToMaxRect(bounds);
        bounds.NormalizeRect();
        if (bounds.PtInRect(layout))
            code = HitInText;
    }
    if (code == HitEmpty) {
        CBaseDoVector hits;
        // Ctrl changes the permission asked of the objects, and the same test is used both to stop
        // the search and to check its result.
        const int permission = (flags & MK_CONTROL) != 0 ? 0 : 4;
        const auto text = [permission](CBaseDo& hit) { return hit.HasStoryPermission(permission); };
        // The search ends at the first object the test accepts, so that object is the last in the
        // list. The last one is tested again, because the search may also end without finding any.
        m_pView->HitTestPointUntil(layout, false, hits, CHitStop { text });
        if (!hits.empty() && text(*hits.back()))
            code = HitOverText;
    }
    m_nHitCode = code;
    m_pView->UpdateMouseFeedback(18);
}

void CTextMt::OnPress(UINT flags, const CPoint& layout)
{
    // Nothing starts, neither a new text nor a choice of text, when the layer under the point
    // cannot be edited.
    if (m_pView == nullptr || !IsCurrentLayerEditableAt(layout))
        return;
    switch (m_nHitCode) {
    // The drag gets its own code, HitCreating, by which the drag methods tell it from a base-class
    // drag.
    case HitEmpty:
        BeginDrag(HitCreating, flags, layout);
        return;
    case HitInText:
        // The caret stays; the text keeps the keys.
        return;
    case HitOverText:
        // The object is selected first and the edit follows from the selection, so both always
        // name the same text.
        SelectAtPoint(0, layout);
        ChooseLayoutFromSelection();
        return;
    default:
        CBaseMt::OnPress(flags, layout);
        return;
    }
}

void CTextMt::OnDragStart()
{
    if (m_nHitCode != HitCreating || m_pView == nullptr) {
        CBaseMt::OnDragStart();
        return;
    }
    // The old text stops being edited before the new one is drawn out, so keys typed during the
    // drag do not reach it.
    if (m_pEdited)
        SetEdited(nullptr, false);
    m_nSpread = m_pView->GetSpreadAtPoint(m_ptDragStart);
    // A drag may begin beside every spread; the text then goes to the current one, so m_nSpread is
    // valid for the later conversions.
    if (m_nSpread < 0)
        m_nSpread = m_pView->GetCurrentSpreadIndex();
    CPoint start = m_ptDragStart;
    GetLayoutToSpread(m_nSpread).ApplyTo(start);
    if (CViewSnapper* pSnapper = m_pView->GetSnapper()) {
        // The start is snapped before it becomes the anchor, so the rest of the drag is measured
        // from the point where the box really begins.
        pSnapper->SnapPosition(start, m_nSpread, 0);
        pSnapper->SetAnchorAndRatio(start, 0, 0);
    }
    // An empty box at the start point, which holds until the first move arrives.
    m_rect = CRect(start, start);
}

void CTextMt::OnDragUpdate(UINT flags)
{
    if (m_nHitCode != HitCreating || m_pView == nullptr) {
        CBaseMt::OnDragUpdate(flags);
        return;
    }
    // Both points are converted from layout units on each move, and GetCreationRect applies the
    // snapping and the modifier keys to them.
    const Q2DLtGeneral toSpread = GetLayoutToSpread(m_nSpread);
    CPoint first = m_ptDragStart, second = m_ptDragCurrent;
    toSpread.ApplyTo(first);
    toSpread.ApplyTo(second);
    m_rect = ::GetCreationRect(m_pView->GetSnapper(), m_nSpread, first, second, flags);
}

int CTextMt::GetDefaultSize() const
{
    // A throwaway text with size 0 leaves the document's defaults untouched, so the size at its
    // caret is the one new text would get.
    Kernel::CPtr<CArtTextDo> sample = MakeText(CPoint(0, 0), 0, 0.0);
    CTextAtt* pFrame = sample ? sample->GetTextAtt() : nullptr;
    if (pFrame == nullptr || pFrame->GetStory() == nullptr)
        return kClickHeight;
    Story::CSelection at(pFrame->GetStory());
    return at.GetCurrentGlyphAtts().GetInt(Story::GlyphIntSize);
}

Kernel::CPtr<CArtTextDo> CTextMt::MakeText(const CPoint& at, int size, double widthScale) const
{
    Kernel::CPtr<CArtTextDo> text = new CArtTextDo;
    // Without a document there is neither a story root nor defaults, so the caller gets a bare
    // object.
    if (m_pDoc == nullptr)
        return text;
    text->SetDocumentRoot(&m_pDoc->GetStoryRoot());
    text->SetText(CString());
    // The defaults go on first, so that a size or width given by the caller overrides them. A size
    // of 0 skips that step and keeps the defaults.
    m_pDoc->GetObjectDefaults().ApplyTo(text.Get(), false);
    CTextAtt* pFrame = text->GetTextAtt();
    if (pFrame != nullptr && pFrame->GetStory() != nullptr && size > 0) {
        Story::CSelection typing(pFrame->GetStory());
        Story::CGlyphAttsDelta delta;
        delta.SetInt(Story::GlyphIntSize, size);
        if (widthScale > 0)
            delta.SetFloat(Story::GlyphFloatWidth, widthScale);
        // An empty story takes them as its defaults: what is typed has them.
        typing.ApplyToGlyphAtts(delta);
    }
    // The layout is invalidated after the attributes have changed and before the origin is moved,
    // so the text is placed by its final size.
    text->InvalidateAll();
    text->MoveOriginTo(at.x, at.y);
    return text;
}

void CTextMt::OnDragEnd(UINT flags)
{
    if (m_nHitCode != HitCreating || m_pView == nullptr || m_pDoc == nullptr) {
        CBaseMt::OnDragEnd(flags);
        return;
    }
    int size = 0;
    double widthScale = 0.0;
    CRect rect = m_rect;
    // A small drag counts as a click: it edits the text under it, or makes one of the default
    // size. A larger one takes its size from the box.
    if (IsOverSmallDragRect()) {
        // A click on a text edits it instead of making one.
        CBaseDoVector hits;
        m_pView->HitTestPointUntil(m_ptDragStart, false, hits,
                                   CHitStop { [](CBaseDo& hit) { return dynamic_cast<CArtTextDo*>(&hit) != nullptr; } });
        if (!hits.empty()) {
            if (auto* pText = dynamic_cast<CArtTextDo*>(hits.back().Get())) {
                // A text that cannot be edited on the page (3-D effects)
                // opens in the story editor.
                m_pView->SelectObject(pText, m_nSpread, true);
                ChooseLayoutFromSelection();
                // Posted, not called, so that the story editor's modal loop starts after this drag
                // has been finished.
                m_pView->PostMessage(WM_COMMAND, ID_TEXT_STORY_EDITOR);
                return;
            }
        }
        CPoint start = m_ptDragStart;
        GetLayoutToSpread(m_nSpread).ApplyTo(start);
        if (CViewSnapper* pSnapper = m_pView->GetSnapper())
            pSnapper->SnapPosition(start, m_nSpread, 0);
        // An empty rectangle puts the new text's origin right at the snapped click, since left and
        // bottom are read from it below.
        rect = CRect(start, start);
        size = GetDefaultSize();
    } else {
        // The height of the box becomes the glyph size, in the same units.
        size = rect.Height();
        if ((flags & MK_SHIFT) != 0) {
            // Stretched so that an "A" of the new size fills the dragged width.
            const int defaultSize = std::max(GetDefaultSize(), 1);
            Kernel::CPtr<CArtTextDo> sample = MakeText(CPoint(0, 0), defaultSize, 0.0);
            sample->SetText(L"A");
            // The width of an "A" at the default size scales with the new size. If it is 120 at
            // size 200, a box 300 wide and 400 high gives 300 * 200 / (120 * 400) = 1.25: the "A"
            // would be 240 wide at size 400, and 1.25 times that fills 300.
            const int sampleWidth = sample->GetBoundsRect(1).Width();
            if (sampleWidth > 0)
                widthScale = static_cast<double>(rect.Width()) * defaultSize / (static_cast<double>(sampleWidth) * size);
        }
    }
    // The origin goes to the bottom-left corner, so the text stands on the lower edge of the
    // dragged box.
    Kernel::CPtr<CArtTextDo> text = MakeText(CPoint(rect.left, rect.bottom), size, widthScale);
    AddNewObject(m_pDoc, text.Get(), m_nSpread, LoadToolText(IDS_TEXT_CREATE));
    // Remembered so that OnDoubleClick can tell the empty text made by its own first click from
    // one that was there before.
    m_pJustCreated = text.Get();
    SetEdited(text.Get(), false);
}

void CTextMt::OnDoubleClick(const CPoint& layout)
{
    // There are three outcomes: a just made and still empty text is filled from the editor, any
    // other selection is left to the base class, and with nothing selected a new text is made
    // here.
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (m_pView != nullptr && m_pDoc != nullptr && pSelection != nullptr && pSelection->GetCount() == 1 &&
        pSelection->GetItem(0) == m_pJustCreated && m_pEdited.Get() == m_pJustCreated && SyncFrame() != nullptr &&
        m_textSelection.GetStory() != nullptr && m_textSelection.GetStory()->IsClientEmpty()) {
        // The double click's first click made an empty text: the editor's
        // words fill it, as part of its making.
        CTextAtt* pFrame = SyncFrame();
        CStoryEditor editor(pFrame->GetStory(), m_pView->GetZoom(), m_pView);
        if (editor.DoModal() != IDOK || editor.IsEmpty())
            return;
        FillStory(*pFrame->GetStory(), *editor.GetStory());
        m_pEdited->InvalidateAll();
        pSelection->SetDirty();
        // Filling the story replaced its glyphs, so the caret is set to the new end and the mouse
        // is bound to the new layout.
        m_textSelection.Select(pFrame->GetStory()->GetClientGlyphCount(), pFrame->GetStory()->GetClientGlyphCount());
        BindMouseController();
        m_pView->InvalidateClient();
        return;
    }
    if (m_pView == nullptr || m_pDoc == nullptr || pSelection == nullptr || pSelection->GetCount() > 0) {
        CBaseMt::OnDoubleClick(layout);
        return;
    }
    // New text typed in the story editor, placed at the double click.
    m_nSpread = m_pView->GetSpreadAtPoint(layout);
    if (m_nSpread < 0)
        m_nSpread = m_pView->GetCurrentSpreadIndex();
    CPoint at = layout;
    GetLayoutToSpread(m_nSpread).ApplyTo(at);
    // Size 0 keeps the default attributes, and the text stays outside the document until the
    // editor is confirmed; on cancel the pointer simply releases it.
    Kernel::CPtr<CArtTextDo> text = MakeText(at, 0, 0.0);
    CTextAtt* pFrame = text->GetTextAtt();
    CStoryEditor editor(pFrame != nullptr ? pFrame->GetStory() : nullptr, m_pView->GetZoom(), m_pView);
    if (editor.DoModal() != IDOK || editor.IsEmpty() || pFrame == nullptr || pFrame->GetStory() == nullptr)
        return;
    // The new text is not in the drawing yet: the insertion is part of adding it.
    FillStory(*pFrame->GetStory(), *editor.GetStory());
    text->InvalidateAll();
    AddNewObject(m_pDoc, text.Get(), m_nSpread, LoadToolText(IDS_TEXT_ADD));
    // The new text is picked up for editing through the selection, with the caret at its end.
    ChooseLayoutFromSelection();
}

void CTextMt::OnStoryEditor()
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    // Works on the single selected text even when it is not the one edited on the page, as with a
    // text opened from a click in OnDragEnd.
    CArtTextDo* pText = pSelection != nullptr && pSelection->GetCount() == 1 ? dynamic_cast<CArtTextDo*>(pSelection->GetItem(0)) : nullptr;
    CTextAtt* pFrame = pText != nullptr ? pText->GetTextAtt() : nullptr;
    if (pFrame == nullptr || pFrame->GetStory() == nullptr || m_pDoc == nullptr)
        return;
    CStoryEditor editor(pFrame->GetStory(), m_pView->GetZoom(), m_pView);
    if (editor.DoModal() != IDOK || !editor.IsChanged())
        return;
    // The text with its attributes is replaced as one step.
    Story::CSelection all(pFrame->GetStory());
    // The whole story is selected in a selection of its own, so the command covers all of it
    // whatever the caret in the page was doing.
    all.SelectAll();
    // An empty result becomes a deletion of everything, since there is no story to put in.
    QCCmd* pCmd = editor.IsEmpty() ? Story::CControllerKey::OnChar(all, VK_BACK) : new Story::CCmdReplaceStory(*editor.GetStory());
    if (pCmd == nullptr)
        return;
    // ApplyTextCommand takes over a reference without adding one. The command from OnChar brings
    // its own; the one made with new needs it added here.
    if (!editor.IsEmpty())
        pCmd->AddRef();
    // ApplyTextCommand acts on the edited text and its selection, so the chosen text takes their
    // place for the call. If another text or none was being edited, that state is put back
    // afterwards and the mouse bound to it again.
    const Kernel::CPtr<CArtTextDo> edited = m_pEdited;
    const Story::CSelection kept = m_textSelection;
    m_pEdited = pText;
    m_textSelection = all;
    ApplyTextCommand(pCmd);
    if (edited.Get() != pText) {
        m_pEdited = edited;
        m_textSelection = kept;
        BindMouseController();
    }
}

bool CTextMt::OnDragFinished()
{
    // Clears what OnDragStart set up in the snapper here and not in OnDragEnd, so it also happens
    // when the drag ends without a text.
    if (m_nHitCode == HitCreating && m_pView != nullptr)
        if (CViewSnapper* pSnapper = m_pView->GetSnapper())
            pSnapper->ClearAxis();
    return CBaseMt::OnDragFinished();
}

// --- feedback --------------------------------------------------------------------------

void CTextMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing)
{
    HDC hdc = pScreen != nullptr ? pScreen->GetDeviceDC() : nullptr;
    if (hdc == nullptr || pView == nullptr)
        return;
    CDC& dc = *CDC::FromHandle(hdc);
    if (m_bDragging && m_nHitCode == HitCreating) {
        // The box the text's height comes from.
        CRect box = m_rect;
        // The box is kept in spread units and is converted at each drawing.
        GetSpreadToLayout(m_nSpread).ApplyToMaxRect(box);
        const CRect window = LayoutToWindowRect(box);
        CPen pen(PS_SOLID, 1, m_handleColour);
        CPen* pOldPen = dc.SelectObject(&pen);
        CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
        // With this mode a second drawing of the same box restores the pixels, so erasing needs no
        // branch of its own.
        const int oldRop = dc.SetROP2(R2_NOTXORPEN);
        dc.Rectangle(window);
        // The mode, brush and pen are put back before the local pen is destroyed, as it must not
        // be deleted while selected.
        dc.SetROP2(oldRop);
        dc.SelectObject(pOldBrush);
        dc.SelectObject(pOldPen);
        return;
    }
    // The caret and the selected text are the view's caret.
    CBaseMt::DrawFeedback(pView, pScreen, erasing);
}

bool CTextMt::GetCursor(HCURSOR& cursor)
{
    switch (m_nHitCode) {
    case HitEmpty:
    case HitCreating:
        cursor = AfxGetApp() != nullptr ? AfxGetApp()->LoadCursor(kTextCreateCursor) : nullptr;
        // Falls back to the system cross when there is no application object or the cursor does
        // not load, so a cursor is always set.
        if (cursor == nullptr)
            cursor = ::LoadCursor(nullptr, IDC_CROSS);
        return true;
    case HitInText:
        cursor = ::LoadCursor(nullptr, IDC_IBEAM);
        return true;
    case HitOverText:
        cursor = ::LoadCursor(nullptr, IDC_ARROW);
        return true;
    default:
        return CBaseMt::GetCursor(cursor);
    }
}

bool CTextMt::GetStatusText(CString& text, CSelectionBox& box)
{
    switch (m_nHitCode) {
    case HitEmpty:
        // Over empty space the hint depends on whether a text is being edited, since keys then go
        // to that text.
        text = LoadToolText(m_pEdited ? IDS_TEXT_TYPE_HINT : IDS_TEXT_CREATE_HINT);
        return true;
    case HitCreating:
        text = LoadToolText(IDS_TEXT_DRAG_HINT);
        return true;
    case HitInText:
    case HitOverText:
        text = LoadToolText(IDS_TEXT_SELECT_HINT);
        return true;
    default:
        return CBaseMt::GetStatusText(text, box);
    }
}

bool CTextMt::SetupSelectionBox(CSelectionBox& box)
{
    // Only a running creation drag shows its own box; at other times the base class shows the
    // selection's.
    if (m_nHitCode != HitCreating || !m_bDragging)
        return CBaseMt::SetupSelectionBox(box);
    CRect rect = m_rect;
    // A click has almost no box, so the nominal click size is shown from its top-left corner. The
    // text's real size comes from GetDefaultSize at the release.
    if (IsOverSmallDragRect())
        rect = CRect(rect.TopLeft(), CSize(kClickWidth, kClickHeight));
    box.InitRectAndTransform(m_nSpread, rect, Q2DLtGeneral(), 0);
    return true;
}
