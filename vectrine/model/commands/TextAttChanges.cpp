/*
 * Changes the text of the selected objects in a way that can be undone. Engine commands go through
 * ApplyStoryChange, which counts the stories, keeps the objects' rotation centres in a relayout
 * step and then lets a visitor run the command, or a clone of it, on each story. Frame settings
 * and added or removed frames take another path: an undo event is given the old state first and
 * the object is changed afterwards. Both paths mark the selection dirty once the objects have
 * changed.
 */
#include "model/commands/TextAttChanges.h"

#include "Vectrine/TextPictureCmdsRes.h"
#include "model/commands/CmdDelete.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/defaults/TextAtts.h"
#include "model/document/DocHint.h"
#include "model/document/Spread.h"
#include "model/document/SpreadRect.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/DoContainer.h"
#include "model/objects/FilledDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/CurveTextDo.h"
#include "model/objects/text/StorySelectionHolder.h"
#include "model/objects/text/StoryVisitors.h"
#include "model/objects/text/TextAtt.h"
#include "model/selection/Selection.h"
#include "model/undo/DocCmdScope.h"
#include "model/undo/UndoAddTextAtt.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoTextAttAtts.h"

#include <Common/CmdStack.h>
#include <Common/ResString.h>
#include <Story/Cmd.h>
#include <Story/Root.h>
#include <Story/Story.h>

#include <functional>

namespace {

// Runs one engine command on each story of a walk; the last story takes
// the command itself, the others clones, and the document records each.
class CStoryApplyer : public CStoryVisitor
{
public:
    // The count has to come from the same walk over the same selection, as CStoryCounter gives it:
    // it decides which story is the last and so gets the original command.
    CStoryApplyer(CVectrineDoc& doc, QCCmd& cmd, int stories, bool wholeStory)
        : m_doc(doc), m_cmd(&cmd), m_remaining(stories), m_wholeStory(wholeStory)
    {
    }

protected:
    void VisitStory(CFilledDo& object, CTextAtt& frame) override
    {
        CStorySelectionHolder holder(frame, m_wholeStory);
        Story::CSelection* pSelection = holder.Get();
        if (pSelection == nullptr || m_remaining <= 0)
            return;
        --m_remaining;
        // With three stories the count goes 2, 1, 0 here: the first two run clones and the third
        // runs the original. The original is thus still unused whenever it is cloned, so no clone
        // starts from the state of an earlier run.
        const Kernel::CPtr<QCCmd> cmd = m_remaining == 0 ? m_cmd : Kernel::CPtr<QCCmd>(m_cmd->Clone());
        // A command that cannot work on this selection is neither run nor recorded, but its place
        // in the count is used up.
        if (!cmd || !cmd->CanBaseDo(pSelection))
            return;
        cmd->BaseDo(pSelection);
        // The first layout is done here, since the relayout step in the group acts only on undo
        // and redo.
        object.Relayout();
        m_doc.AddCmd(cmd);
    }

private:
    CVectrineDoc& m_doc;
    Kernel::CPtr<QCCmd> m_cmd;
    int m_remaining;
    bool m_wholeStory;
};

// The objects whose stories a change reaches.
class CStoryObjects : public CStoryVisitor
{
public:
    CBaseDoVector objects;

protected:
    void VisitStory(CFilledDo& object, CTextAtt&) override { objects.emplace_back(&object); }
};

// Engine commands change stories only; the objects showing them are laid
// out again after an undo or redo by this step, which the group holds
// before and after the engine commands (undo runs them last to first).
class CCmdTextRelayout : public QCCmd
{
public:
    // Keeps each object's rotation centre as it is before the change: a new
    // layout unsets it, and undoing the change puts it back as it was.
    CCmdTextRelayout(CVectrineDoc* pDoc, const CBaseDoVector& objects) : m_pDoc(pDoc), m_objects(objects)
    {
        // Entry i of m_centres belongs to entry i of m_objects, and Undo relies on that. The step
        // must be built before any command runs, or the centres kept would be those a new layout
        // has already unset.
        for (const CBaseDoPtr& object : m_objects)
            m_centres.push_back({ object->IsRotationCentreSet(), object->GetHeldRotationCentre() });
    }

    bool CanUndo() const override { return true; }
    bool IsEdit() const override { return true; }
    bool CanClone() const override { return false; }
    // Holds nothing of its own.
    long GetSize() const override { return 0; }
    // Puts the centres back only after the layout, which would unset them again. In a group this
    // runs twice, before the stories are undone and after; the second run leaves the final layout
    // and centres.
    void Undo() override
    {
        Relayout();
        for (size_t i = 0; i < m_objects.size(); ++i)
            m_objects[i]->RestoreRotationCentre(m_centres[i].second, m_centres[i].first);
    }
    void Redo() override { Relayout(); }
    QCCmd* Clone() const override { return nullptr; }

private:
    void Relayout()
    {
        // The objects need not be selected when a step is undone or redone:
        // the area each covered and covers now is drawn again.
        for (const CBaseDoPtr& object : m_objects) {
            CSpread* pSpread = GetSpreadOfObject(object.Get());
            const CRect before = object->GetBoundsRect(2);
            object->Relayout();
            if (m_pDoc == nullptr || pSpread == nullptr)
                continue;
            for (const CRect& rect : { before, object->GetBoundsRect(2) }) {
                CSpreadRect area(m_pDoc->GetSpreadIndex(pSpread), rect);
                m_pDoc->BroadcastHint(DocHint::InvalidateArea, &area);
            }
        }
        if (CSelection* pSelection = UndoDoc::GetSelection(m_pDoc))
            pSelection->SetDirty();
    }

    CVectrineDoc* m_pDoc;
    CBaseDoVector m_objects;
    std::vector<std::pair<bool, CPoint>> m_centres;
};

// The filled objects of a single selected object, from its last child to
// its first (a plain object is itself); other containers are opened.
void VisitOptionalText(CBaseDo& object, const std::function<void(CFilledDo&)>& visit)
{
    if (auto* pFilled = dynamic_cast<CFilledDo*>(&object)) {
        visit(*pFilled);
        return;
    }
    if (CDoContainer* pChildren = object.GetContainer())
        for (int i = pChildren->GetCount() - 1; i >= 0; --i)
            if (CBaseDo* pChild = pChildren->GetItem(i))
                VisitOptionalText(*pChild, visit);
}

void RecordTextFrame(CSelection& selection, CFilledDo& object, UINT descriptionId)
{
    const CString description = QCResString(descriptionId);
    UndoDoc::AddUndoEvent(selection.GetDocument(),
                          new CUndoAddTextAtt(selection.GetDocument(), selection.GetSpreadIndex(), &object), &description);
}

} // namespace

namespace TextAttChanges {

void ApplyStoryChange(CSelection& selection, QCCmd* pCmd, const CString& description, bool wholeStory)
{
    // Takes hold before the early returns, so that a command passed straight from new, as
    // ApplyGlyphDelta does, is released even when there is no story to run it on.
    Kernel::CPtr<QCCmd> hold(pCmd);
    CVectrineDoc* pDoc = selection.GetDocument();
    if (pDoc == nullptr || pCmd == nullptr)
        return;
    // Counted before the group is opened: with no story selected the function leaves without an
    // empty undo step, and the applyer needs the number to know its last story.
    CStoryCounter counter;
    counter.VisitSelection(&selection);
    if (counter.GetCount() == 0)
        return;
    CDocCmdScope group(*pDoc, description);
    const bool edit = pCmd->IsEdit();
    if (edit)
        pDoc->BroadcastHint(DocHint::BeginEdit);
    CStoryObjects changed;
    changed.VisitSelection(&selection);
    const Kernel::CPtr<QCCmd> relayout(new CCmdTextRelayout(pDoc, changed.objects));
    // The same step goes in twice. Undo reaches this entry after the stories have been restored,
    // redo reaches the later one after they have been changed, so in both directions a layout
    // follows the last engine command.
    pDoc->AddCmd(relayout);
    CStoryApplyer applyer(*pDoc, *pCmd, counter.GetCount(), wholeStory);
    applyer.VisitSelection(&selection);
    pDoc->AddCmd(relayout);
    selection.SetDirty();
    if (edit)
        pDoc->BroadcastHint(DocHint::EndEdit);
}

void ApplyGlyphDelta(CSelection& selection, Story::CGlyphAttsDelta* pDelta)
{
    ApplyStoryChange(selection, new Story::CCmdApplyGlyphDelta(pDelta), CString(), false);
}

void ApplyParaDelta(CSelection& selection, Story::CParaAttsDelta* pDelta)
{
    ApplyStoryChange(selection, new Story::CCmdApplyParaDelta(pDelta), CString(), false);
}

void ApplyTextFrameChange(CSelection& selection, const CTextFrameSettings& settings, int mask)
{
    CVectrineDoc* pDoc = selection.GetDocument();
    if (pDoc == nullptr)
        return;
    pDoc->OpenCmdGroup();
    pDoc->BroadcastHint(DocHint::BeginEdit);
    auto* pEvent = new CUndoTextAttAtts(pDoc);
    // The settings travel to the objects (containers pass them on) in a
    // frame of their own.
    CTextAtt carrier(!settings.IsFrameText());
    carrier.ApplySettings(settings, mask);
    for (int i = 0; i < selection.GetCount(); ++i) {
        CBaseDo* pObject = selection.GetItem(i);
        if (pObject == nullptr)
            continue;
        // The event gets the frame before the new settings reach it; the other way round it would
        // be handed the changed values.
        pEvent->AddTextAtt(pObject->GetTextAtt());
        pObject->SetTextAttributes(carrier, mask);
    }
    selection.SetDirty();
    const CString description = QCResString(IDS_CMD_TEXT_FORMATTING);
    UndoDoc::AddUndoEvent(pDoc, pEvent, &description);
    pDoc->BroadcastHint(DocHint::EndEdit);
    pDoc->CloseCmdGroup();
}

void CreateOptionalText(CSelection& selection)
{
    CVectrineDoc* pDoc = selection.GetDocument();
    if (pDoc == nullptr || selection.GetCount() != 1 || !selection.HasStoryPermission(0))
        return;
    pDoc->OpenCmdGroup();
    VisitOptionalText(*selection.GetItem(0), [&](CFilledDo& object) {
        RecordTextFrame(selection, object, IDS_CMD_ADD_TEXT);
        Kernel::CPtr<CTextAtt> frame(new CTextAtt(false));
        frame->SetRoot(&pDoc->GetStoryRoot());
        frame->SetColumnRect(object.GetBoundsRect(0), Q2DLtGeneral());
        // The defaults are laid on after the object has been given the frame, which the local
        // pointer keeps alive meanwhile. They depend on the object's kind, so a connector takes
        // its text defaults from another slot than a plain shape.
        object.SetTextAtt(frame.Get());
        pDoc->GetObjectDefaults().GetTextAtts(CObjectDefaults::GetKind(&object)).ApplyTo(*frame);
        object.InvalidateAll();
    });
    selection.SetDirty();
    pDoc->CloseCmdGroup();
}

void RemoveOptionalTextAtts(CSelection& selection, bool force)
{
    CVectrineDoc* pDoc = selection.GetDocument();
    if (pDoc == nullptr || selection.GetCount() != 1)
        return;
    CBaseDo* pSingle = selection.GetItem(0);
    // These objects are nothing but their text, so the whole object is deleted instead of being
    // left without a frame. A missing frame counts as empty.
    if (dynamic_cast<CArtTextDo*>(pSingle) != nullptr || dynamic_cast<CCurveTextDo*>(pSingle) != nullptr) {
        const CTextAtt* pFrame = pSingle->GetTextAtt();
        if (force || pFrame == nullptr || pFrame->IsEmpty())
            pDoc->DoCmd(Kernel::CPtr<QCCmd>(new CCmdDelete));
        return;
    }
    if (!selection.HasStoryPermission(1))
        return;
    pDoc->OpenCmdGroup();
    pDoc->BroadcastHint(DocHint::BeginEdit);
    VisitOptionalText(*pSingle, [&](CFilledDo& object) {
        CTextAtt* pFrame = object.GetTextAtt();
        if (pFrame == nullptr || !(force || pFrame->IsEmpty()))
            return;
        RecordTextFrame(selection, object, IDS_CMD_REMOVE_TEXT);
        // The frame leaves the story root while the object still holds it; once the object has let
        // go, pFrame may no longer be valid.
        pFrame->SetRoot(nullptr);
        object.SetTextAtt(nullptr);
    });
    selection.SetDirty();
    pDoc->BroadcastHint(DocHint::EndEdit);
    pDoc->CloseCmdGroup();
}

} // namespace TextAttChanges
