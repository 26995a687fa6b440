/*
 * Turns the selection into a compound object or back, with Classify deciding which commands are
 * enabled and what they do. The toggles only route to another command through the main window.
 * Group and Crop share one path: DissolveFirst takes a single compound apart, the acceptable
 * objects are counted, and BuildContainer moves copies into the new container. Dissolve runs the
 * other way, while SplitCurve and OnCombine work on sub-curves. Edits replace objects by clones
 * and record the removal before the addition, inside a command group that may be nested. The last
 * crop command is shared by all instances.
 */
#include "commands/targets/objects/GroupCt.h"

#include "model/commands/CmdJoin.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "model/undo/DocChangeScope.h"
#include "model/undo/ObjectPlacing.h"

#include "Vectrine/CommandsRes.h"
#include "Vectrine/ShapeEditRes.h"
#include "dialogs/EventTip.h"
#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/FilledDo.h"
#include "model/objects/GroupDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/undo/UndoAdd.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoRem.h"
#include "model/undo/UndoUnconnect.h"
#include <Q2DPolyCurve.h>
#include <QUI/ToolBar.h>
#include "model/objects/connectors/ReconnectionVisitors.h"
#include "model/objects/containers/BorderDo.h"
#include "model/objects/containers/EnvelopeDo.h"
#include "model/objects/containers/PortholeDo.h"
#include "model/objects/containers/Rotate3dDo.h"
#include "model/objects/containers/RoughenDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/CurveTextDo.h"
#include "model/selection/Selection.h"
#include "view/VectrineView.h"

#include <Common/ResString.h>

#include <utility>
#include <vector>

// The range entries hand the command id to one handler, which works out the variant from it, so
// the ids from ID_JOIN_ADD to ID_JOIN_INTERSECT and from ID_CROP_TO_TOP to ID_CLIP_TO_BOTTOM must
// stay consecutive.
IMPLEMENT_DYNAMIC(CGroupCt, CBaseCt)

BEGIN_MESSAGE_MAP(CGroupCt, CBaseCt)
    ON_COMMAND(ID_ARRANGE_GROUP_TOGGLE, &CGroupCt::OnGroupToggle)
    ON_COMMAND(ID_ARRANGE_GROUP, &CGroupCt::OnGroup)
    ON_COMMAND(ID_ARRANGE_UNGROUP, &CGroupCt::OnUngroup)
    ON_UPDATE_COMMAND_UI(ID_ARRANGE_GROUP_TOGGLE, &CGroupCt::OnUpdateGroupToggle)
    ON_UPDATE_COMMAND_UI(ID_ARRANGE_GROUP, &CGroupCt::OnUpdateGroup)
    ON_UPDATE_COMMAND_UI(ID_ARRANGE_UNGROUP, &CGroupCt::OnUpdateUngroup)
    ON_COMMAND(ID_ARRANGE_BREAK_APART, &CGroupCt::OnBreakApart)
    ON_UPDATE_COMMAND_UI(ID_ARRANGE_BREAK_APART, &CGroupCt::OnUpdateBreakApart)
    ON_COMMAND(ID_ARRANGE_COMBINE_TOGGLE, &CGroupCt::OnCombineToggle)
    ON_UPDATE_COMMAND_UI(ID_ARRANGE_COMBINE_TOGGLE, &CGroupCt::OnUpdateCombineToggle)
    ON_COMMAND(ID_ARRANGE_COMBINE, &CGroupCt::OnCombine)
    ON_UPDATE_COMMAND_UI(ID_ARRANGE_COMBINE, &CGroupCt::OnUpdateCombine)
    ON_COMMAND_RANGE(ID_JOIN_ADD, ID_JOIN_INTERSECT, &CGroupCt::OnJoin)
    ON_UPDATE_COMMAND_UI_RANGE(ID_JOIN_ADD, ID_JOIN_INTERSECT, &CGroupCt::OnUpdateJoin)
    ON_COMMAND(ID_ARRANGE_CROP_TOGGLE, &CGroupCt::OnCropToggle)
    ON_UPDATE_COMMAND_UI(ID_ARRANGE_CROP_TOGGLE, &CGroupCt::OnUpdateCropToggle)
    ON_COMMAND(ID_ARRANGE_CROP, &CGroupCt::OnCropLast)
    ON_UPDATE_COMMAND_UI(ID_ARRANGE_CROP, &CGroupCt::OnUpdateCrop)
    ON_COMMAND_RANGE(ID_CROP_TO_TOP, ID_CLIP_TO_BOTTOM, &CGroupCt::OnCrop)
    ON_UPDATE_COMMAND_UI_RANGE(ID_CROP_TO_TOP, ID_CLIP_TO_BOTTOM, &CGroupCt::OnUpdateCropKind)
    ON_COMMAND(ID_ARRANGE_UNCROP, &CGroupCt::OnUncrop)
    ON_UPDATE_COMMAND_UI(ID_ARRANGE_UNCROP, &CGroupCt::OnUpdateUncrop)
    ON_COMMAND(ID_ARRANGE_UNROUGHEN, &CGroupCt::OnUnroughen)
    ON_UPDATE_COMMAND_UI(ID_ARRANGE_UNROUGHEN, &CGroupCt::OnUpdateUnroughen)
    ON_COMMAND(ID_ENVELOPE_APPLY, &CGroupCt::OnApplyEnvelope)
    ON_UPDATE_COMMAND_UI(ID_ENVELOPE_APPLY, &CGroupCt::OnUpdateApplyEnvelope)
    ON_COMMAND(ID_ENVELOPE_REMOVE, &CGroupCt::OnRemoveEnvelope)
    ON_UPDATE_COMMAND_UI(ID_ENVELOPE_REMOVE, &CGroupCt::OnUpdateRemoveEnvelope)
    ON_COMMAND_RANGE(ID_ENVELOPE_USER, ID_ENVELOPE_PRESET_REMOVE, &CGroupCt::OnEnvelopePreset)
    ON_UPDATE_COMMAND_UI(ID_ENVELOPE_PRESETS, &CGroupCt::EnableAlways)
    ON_NOTIFY(QUI_TBN_FLYOUT, IDC_ENVELOPE_FLYOUT, &CGroupCt::OnEnvelopeFlyout)
    ON_UPDATE_COMMAND_UI(ID_ENVELOPE_TOOL, &CGroupCt::OnUpdateEnvelopeTool)
    ON_COMMAND(ID_ENVELOPE_MENU, &CGroupCt::OnEnvelopeMenu)
    ON_UPDATE_COMMAND_UI(ID_ENVELOPE_MENU, &CGroupCt::OnUpdateEnvelopeMenu)
    ON_COMMAND(ID_PERSPECTIVE_REMOVE, &CGroupCt::OnRemovePerspective)
    ON_COMMAND_RANGE(ID_PERSPECTIVE_PRESET_FIRST, ID_PERSPECTIVE_PRESET_LAST, &CGroupCt::OnPerspectivePreset)
    ON_UPDATE_COMMAND_UI(ID_PERSPECTIVE_PRESETS, &CGroupCt::EnableAlways)
    ON_NOTIFY(QUI_TBN_FLYOUT, IDC_PERSPECTIVE_FLYOUT, &CGroupCt::OnPerspectiveFlyout)
    ON_COMMAND(ID_CURVE_TEXT_MENU, &CGroupCt::OnCurveTextMenu)
    ON_UPDATE_COMMAND_UI(ID_CURVE_TEXT_MENU, &CGroupCt::OnUpdateCurveTextMenu)
    ON_COMMAND(ID_CURVE_TEXT_FIT, &CGroupCt::OnFitTextToCurve)
    ON_UPDATE_COMMAND_UI(ID_CURVE_TEXT_FIT, &CGroupCt::OnUpdateFitTextToCurve)
    ON_COMMAND(ID_CURVE_TEXT_STRAIGHTEN, &CGroupCt::OnStraightenText)
    ON_UPDATE_COMMAND_UI(ID_CURVE_TEXT_STRAIGHTEN, &CGroupCt::OnUpdateStraightenText)
    ON_COMMAND_RANGE(ID_CURVE_TEXT_PRESET_FIRST, ID_CURVE_TEXT_PRESET_LAST, &CGroupCt::OnCurveTextItem)
    ON_NOTIFY(QUI_TBN_FLYOUT, IDC_CURVE_TEXT_FLYOUT, &CGroupCt::OnCurveTextFlyout)
    ON_UPDATE_COMMAND_UI(ID_CURVE_TEXT_PRESETS, &CGroupCt::EnableAlways)
    ON_COMMAND(ID_ARRANGE_BLEND, &CGroupCt::OnBlend)
    ON_UPDATE_COMMAND_UI(ID_ARRANGE_BLEND, &CGroupCt::OnUpdateBlend)
END_MESSAGE_MAP()

namespace {

bool IsClosedCurve(const CBaseDo* pObject)
{
    const auto* pCurve = dynamic_cast<const CPolyCurveDo*>(pObject);
    return pCurve != nullptr && pCurve->IsClosed();
}

// The cast also matches derived classes and gives false for a null pointer. Where one tested class
// derives from another, the order of the tests decides the result.
template <typename T> bool Is(const CBaseDo* pObject) { return dynamic_cast<const T*>(pObject) != nullptr; }

bool KindIn(int kind, std::initializer_list<int> kinds)
{
    for (int k : kinds)
        if (k == kind)
            return true;
    return false;
}

// Walks a list and hands each object to the reconnect visitor.
void Reconnect(CDoContainer& treeA, const CDoContainer& treeB, CUndoUnconnect* pEvent)
{
    CVReconnectAll visitor(&treeA, &treeB, pEvent);
    visitor.VisitChildren(&treeA);
}

// Whether the object or anything inside it is a connector.
bool HoldsConnector(const CBaseDo* pObject)
{
    // The object itself is tested first because the search below covers only what its container
    // holds.
    if (Is<CConnectorDo>(pObject))
        return true;
    const CDoContainer* pChildren = pObject->GetContainer();
    return pChildren != nullptr && pChildren->FindFirstOfClass(RUNTIME_CLASS(CConnectorDo)) != nullptr;
}

UINT g_lastCrop = ID_CROP_TO_TOP;

} // namespace

UINT CGroupCt::GetLastCropCommand() { return g_lastCrop; }

// An id outside the crop range is ignored and the old value stays, so OnCropLast has a valid crop
// command to send.
void CGroupCt::SetLastCropCommand(UINT id)
{
    if (id >= ID_CROP_TO_TOP && id <= ID_CLIP_TO_BOTTOM)
        g_lastCrop = id;
}

// The first matching test wins, and the numbers are used throughout the update handlers,
// DissolveFirst and DissolveKind, so a new kind has to be considered in all of them. A result
// other than 0 also tells callers that there is a selection with an item 0.
int CGroupCt::Classify() const
{
    CSelection* pSelection = GetSelection();
    if (pSelection == nullptr || pSelection->GetCount() == 0)
        return 0;
    const int count = pSelection->GetCount();
    if (count == 1) {
        const CBaseDo* pObject = pSelection->GetItem(0);
        // An envelope counts as 4 only with exactly one child; an empty one, or one without a
        // container, gives 3.
        if (const auto* pEnvelope = dynamic_cast<const CEnvelopeDo*>(pObject))
            return pEnvelope->GetContainer() != nullptr && pEnvelope->GetContainer()->GetCount() == 1 ? 4 : 3;
        if (Is<CBorderDo>(pObject))
            return 13;
        if (Is<CPortholeDo>(pObject))
            return 10;
        if (Is<CRotate3dDo>(pObject))
            return 11;
        if (Is<CRoughenDo>(pObject))
            return 12;
        if (Is<CGroupDo>(pObject))
            return 2;
        if (Is<CCurveTextDo>(pObject))
            return 6;
        // A curve object with a single sub-curve falls through to 1, as there is nothing to break
        // apart.
        if (const auto* pCurve = dynamic_cast<const CPolyCurveDo*>(pObject); pCurve && pCurve->GetCurveCount() > 1)
            return 8;
        return 1;
    }
    if (count == 2) {
        const CBaseDo* a = pSelection->GetItem(0);
        const CBaseDo* b = pSelection->GetItem(1);
        // The pair is recognised in either selection order, and before the loop below, which would
        // report it as 5.
        if ((Is<CArtTextDo>(a) && Is<CPolyCurveDo>(b)) || (Is<CArtTextDo>(b) && Is<CPolyCurveDo>(a)))
            return 7;
    }
    // One object that is not a closed curve is enough for 5. Three closed curves give 9; two
    // closed curves and a group give 5.
    for (int i = 0; i < count; ++i)
        if (!IsClosedCurve(pSelection->GetItem(i)))
            return 5;
    return 9;
}

// False without a selection as well, so a true result lets callers use the selection pointer
// without testing it again.
bool CGroupCt::NoWeb() const
{
    const CSelection* pSelection = GetSelection();
    return pSelection != nullptr && !pSelection->ContainsWebObjects(true, true);
}

void CGroupCt::OnUpdateGroupToggle(CCmdUI* pCmdUI)
{
    const int kind = Classify();
    // Kind 2 is enabled for ungrouping, the other three for grouping. A menu item shows the action
    // in its text, a toolbar button shows the state by being pressed.
    pCmdUI->Enable(NoWeb() && KindIn(kind, { 2, 5, 7, 9 }));
    if (pCmdUI->m_pMenu != nullptr)
        pCmdUI->SetText(QCResString(kind == 2 ? IDS_UNGROUP_MENU : IDS_GROUP_MENU));
    else
        pCmdUI->SetCheck(kind == 2 ? 1 : 0);
}

// A single object (1) is enabled too: OnGroup then finds fewer than two objects and shows the tip
// that explains grouping.
void CGroupCt::OnUpdateGroup(CCmdUI* pCmdUI) { pCmdUI->Enable(NoWeb() && KindIn(Classify(), { 1, 4, 5, 7, 8, 9 })); }

void CGroupCt::OnUpdateUngroup(CCmdUI* pCmdUI) { pCmdUI->Enable(NoWeb() && Classify() == 2); }

void CGroupCt::OnGroupToggle() { SendToMainWindow(Classify() == 2 ? ID_ARRANGE_UNGROUP : ID_ARRANGE_GROUP); }

// Kinds without a case here, such as 1, 5 or 11, are left as they are. Callers look at the
// selection again right afterwards, so they depend on the sent command having replaced it by the
// parts before this returns.
void CGroupCt::DissolveFirst()
{
    switch (Classify()) {
    case 2: SendToMainWindow(ID_ARRANGE_UNGROUP); break;
    case 3:
    case 4: SendToMainWindow(ID_ENVELOPE_REMOVE); break;
    case 6: SendToMainWindow(ID_CURVE_TEXT_STRAIGHTEN); break;
    case 8: SendToMainWindow(ID_ARRANGE_BREAK_APART); break;
    case 10: SendToMainWindow(ID_ARRANGE_UNCROP); break;
    default: break;
    }
}

void CGroupCt::OnGroup()
{
    if (m_pDoc == nullptr || GetSelection() == nullptr)
        return;
    // Opened before DissolveFirst so that dissolving and regrouping are undone together; the group
    // that BuildContainer opens nests inside this one.
    m_pDoc->OpenCmdGroup();
    DissolveFirst();
    Kernel::CPtr<CGroupDo> group(new CGroupDo);
    CSelection& selection = *GetSelection();
    int accepted = 0;
    // Counted after the dissolve, on the new selection. The empty group serves for the test and is
    // then the container that gets filled. With two objects selected and one refused, the count is
    // 1 and only the tip appears.
    for (int i = 0; i < selection.GetCount(); ++i)
        if (group->CanAccept(selection.GetItem(i)))
            ++accepted;
    if (accepted < 2)
        ShowEventTip(IDS_TIP_GROUPING, IDS_TIP_GROUPING_TITLE, AfxGetMainWnd());
    else if (CheckLocks())
        BuildContainer(group.Get(), *group, IDS_CMD_GROUP, false);
    m_pDoc->CloseCmdGroup();
}

// Needs a document, a selection and at least one object the container accepts, because item 0 is
// used without a test; both callers make sure of two. pContainer and children are the same object
// seen through two base classes.
void CGroupCt::BuildContainer(CBaseDo* pContainer, CDoContainer& children, UINT descriptionId, bool no3d)
{
    CVectrineDoc& doc = *m_pDoc;
    CSelection& selection = *GetSelection();
    CSpread* pSpread = selection.GetSpread();
    if (pSpread == nullptr)
        return;
    const int spread = selection.GetSpreadIndex();
    doc.OpenCmdGroup();
    doc.BroadcastHint(DocHint::BeginChange);
    doc.BroadcastHint(DocHint::ObjectsRemoving, &selection);
    // Refused objects are only deselected and stay where they are. The loop runs backwards because
    // RemoveAt shifts the later items down.
    for (int i = selection.GetCount() - 1; i >= 0; --i)
        if (!children.CanAccept(selection.GetItem(i)))
            selection.RemoveAt(i);
    selection.Sort(CSelection::SortStacking);
    // The places of all of them found in one pass; all but the first (which
    // the container replaces) leave their layers together.
    auto* pRemoved = new CUndoRem(selection);
    // Held by a counted pointer because the object is still needed for ReplaceObject after the
    // loop, when its copy is already in the container.
    CBaseDoPtr first = selection.GetItem(0);
    CBaseDoVector leaving;
    // Copies are added in stacking order, so the container keeps the objects' order. With A, B and
    // C selected, copies of all three go in, B and C are listed as leaving, and A stays as the
    // placeholder for the container.
    for (int i = 0; i < selection.GetCount(); ++i) {
        CBaseDo* pObject = selection.GetItem(i);
        CBaseDoPtr copy(pObject->Clone());
        if (no3d)
            copy->Set3dEffectsEnabled(false);
        if (i > 0)
            leaving.emplace_back(pObject);
        children.Add(copy.Get());
    }
    pSpread->RemoveObjects(leaving);
    auto* pUnconnect = new CUndoUnconnect(&doc, spread);
    // The selection still holds the originals here and the container their copies, so the visitor
    // can match both sides. This has to come before SetSingle drops the originals.
    Reconnect(selection, children, pUnconnect);
    children.OnChildrenChanged();
    // Only the first event of the step carries the description; the later ones pass null.
    const CString description = QCResString(descriptionId);
    UndoDoc::AddUndoEvent(&doc, pRemoved, &description);
    UndoDoc::AddUndoEvent(&doc, pUnconnect, nullptr);
    pSpread->ReplaceObject(first.Get(), pContainer);
    // CUndoAdd is built from the selection, so the container must be selected before the event is
    // made.
    selection.SetSingle(pContainer, spread);
    UndoDoc::AddUndoEvent(&doc, new CUndoAdd(selection), nullptr);
    doc.BroadcastHint(DocHint::ObjectsAdded, &selection);
    doc.BroadcastHint(DocHint::EndChange);
    doc.CloseCmdGroup();
}

void CGroupCt::OnUngroup()
{
    if (m_pView == nullptr || !m_pView->CheckCurrentLayerEditable())
        return;
    if (Classify() == 2)
        Dissolve(IDS_CMD_UNGROUP);
}

// Works for any object with a container, whatever its kind; the callers check the kind and the
// layer. It needs a document and a non-empty selection.
void CGroupCt::Dissolve(UINT descriptionId)
{
    CVectrineDoc& doc = *m_pDoc;
    CSelection& selection = *GetSelection();
    CSpread* pSpread = selection.GetSpread();
    // The counted pointer keeps the container, and with it pChildren, alive after it has left the
    // spread and the selection.
    CBaseDoPtr object = selection.GetItem(0);
    CDoContainer* pChildren = object->GetContainer();
    if (pSpread == nullptr || pChildren == nullptr)
        return;
    const int spread = selection.GetSpreadIndex();
    doc.OpenCmdGroup();
    doc.BroadcastHint(DocHint::BeginChange);
    doc.BroadcastHint(DocHint::ObjectsRemoving, &selection);
    const CString description = QCResString(descriptionId);
    UndoDoc::AddUndoEvent(&doc, new CUndoRem(selection), &description);
    // Layer and index have to be read before RemoveObject, since afterwards the object can no
    // longer be found in a layer.
    int index = -1;
    CLayer* pLayer = pSpread->FindLayerOfObject(object.Get(), index);
    pSpread->RemoveObject(object.Get());
    selection.RemoveAll();
    CBaseDoVector copies;
    copies.reserve(static_cast<size_t>(pChildren->GetCount()));
    for (int i = 0; i < pChildren->GetCount(); ++i)
        copies.emplace_back(pChildren->GetAt(i)->Clone());
    selection.SetObjects(copies, spread);
    auto* pUnconnect = new CUndoUnconnect(&doc, spread);
    // The reverse of BuildContainer: the children inside the container are the old side and the
    // selected copies the new one.
    Reconnect(*pChildren, selection, pUnconnect);
    // The copies take the container's place in their order, in one merge;
    // web objects go to the end of the web layer as adding them puts them.
    std::vector<std::pair<int, CBaseDoPtr>> placed;
    // The number of copies placed so far is added to the container's old index. With the container
    // at 5 and copies A, W and B, where W is a web object, A gets 5 and B gets 6; W takes no place
    // and leaves no gap.
    for (int i = 0; i < selection.GetCount(); ++i) {
        CBaseDo* pCopy = selection.GetItem(i);
        if (pLayer != nullptr && !pCopy->IsWebObject())
            placed.emplace_back(index + static_cast<int>(placed.size()), CBaseDoPtr(pCopy));
    }
    // Handles what the merge below does not: every copy when no layer was found, otherwise just
    // the web objects. It goes from the last copy to the first.
    for (int i = selection.GetCount() - 1; i >= 0; --i) {
        CBaseDo* pCopy = selection.GetItem(i);
        if (pLayer == nullptr)
            pSpread->AddObject(pCopy);
        else if (pCopy->IsWebObject())
            pSpread->AddObject(pCopy, pLayer);
    }
    if (pLayer != nullptr)
        pLayer->InsertObjects(placed);
    UndoDoc::AddUndoEvent(&doc, pUnconnect, nullptr);
    UndoDoc::AddUndoEvent(&doc, new CUndoAdd(selection), nullptr);
    doc.BroadcastHint(DocHint::ObjectsAdded, &selection);
    doc.BroadcastHint(DocHint::EndChange);
    doc.CloseCmdGroup();
}

void CGroupCt::OnUpdateBreakApart(CCmdUI* pCmdUI) { pCmdUI->Enable(NoWeb() && Classify() == 8); }

// Also serves kinds for which the menu item is disabled: anything other than 8 that has a
// container is dissolved under this command's name.
void CGroupCt::OnBreakApart()
{
    if (m_pView == nullptr || m_pDoc == nullptr || !m_pView->CheckCurrentLayerEditable())
        return;
    const int kind = Classify();
    // Testing for 0 before GetItem(0) matters, because 0 stands for a missing or empty selection.
    if (kind == 8)
        SplitCurve();
    else if (kind != 0 && GetSelection()->GetItem(0)->GetContainer() != nullptr)
        Dissolve(IDS_CMD_BREAK_APART);
}

void CGroupCt::SplitCurve()
{
    CVectrineDoc& doc = *m_pDoc;
    CSelection& selection = *GetSelection();
    CSpread* pSpread = selection.GetSpread();
    // A failed cast leaves the pointer empty and the method returns before changing anything.
    // Otherwise the pointer keeps the curve alive as the template for the parts after it has left
    // the spread.
    Kernel::CPtr<CPolyCurveDo> curve(dynamic_cast<CPolyCurveDo*>(selection.GetItem(0)));
    if (pSpread == nullptr || !curve || curve->GetCurveCount() < 2)
        return;
    const int spread = selection.GetSpreadIndex();
    doc.OpenCmdGroup();
    doc.BroadcastHint(DocHint::BeginChange);
    doc.BroadcastHint(DocHint::ObjectsRemoving, &selection);
    const CString description = QCResString(IDS_CMD_BREAK_APART);
    UndoDoc::AddUndoEvent(&doc, new CUndoRem(selection), &description);
    pSpread->RemoveObject(curve.Get());
    selection.RemoveAll();
    // Each part is a copy of the curve keeping one sub-curve, so that its
    // attributes and placement are the curve's own.
    const int count = curve->GetCurveCount();
    CBaseDoVector parts;
    // With three sub-curves and keep = 1, the inner loop removes 2 and then 0, leaving the middle
    // one. Going down keeps the indexes still to be visited valid.
    for (int keep = 0; keep < count; ++keep) {
        Kernel::CPtr<CBaseDo> copy(curve->Clone());
        auto* pPart = static_cast<CPolyCurveDo*>(copy.Get());
        // The sub-curves are changed only between BeginCurveEdit and EndCurveEdit, and the part
        // joins the spread once the edit is closed.
        Q2DPolyCurve* pCurves = pPart->BeginCurveEdit();
        for (int i = count - 1; i >= 0; --i)
            if (i != keep)
                pCurves->RemoveAt(i);
        pPart->EndCurveEdit();
        pSpread->AddObject(pPart);
        parts.push_back(copy);
    }
    // The parts must be selected before CUndoAdd, which records the selection as the added
    // objects.
    selection.SetObjects(parts, spread);
    UndoDoc::AddUndoEvent(&doc, new CUndoAdd(selection), nullptr);
    doc.BroadcastHint(DocHint::ObjectsAdded, &selection);
    doc.BroadcastHint(DocHint::EndChange);
    doc.CloseCmdGroup();
}

// NoWeb comes first because it also rules out a null selection, which the loop relies on.
bool CGroupCt::NoWebNoConnector() const
{
    const CSelection* pSelection = GetSelection();
    if (!NoWeb())
        return false;
    for (int i = 0; i < pSelection->GetCount(); ++i)
        if (HoldsConnector(pSelection->GetItem(i)))
            return false;
    return true;
}

// The kind is tested again because a command can arrive when its update handler has not just run;
// another selection is left untouched.
void CGroupCt::DissolveKind(int kind, UINT descriptionId)
{
    if (m_pView == nullptr || m_pDoc == nullptr || !m_pView->CheckCurrentLayerEditable())
        return;
    if (Classify() == kind)
        Dissolve(descriptionId);
}

// --- combine ------------------------------------------------------------------------------

void CGroupCt::OnUpdateCombineToggle(CCmdUI* pCmdUI)
{
    const int kind = Classify();
    // Kind 8 is in the list for the break-apart half of the toggle, 2 because a group is dissolved
    // before its objects are combined.
    pCmdUI->Enable(NoWeb() && KindIn(kind, { 1, 2, 5, 7, 8, 9, 10, 11 }));
    if (pCmdUI->m_pMenu != nullptr)
        pCmdUI->SetText(QCResString(kind == 8 ? IDS_BREAK_APART_MENU : IDS_COMBINE_MENU));
    else
        pCmdUI->SetCheck(kind == 8 ? 1 : 0);
}

void CGroupCt::OnCombineToggle() { SendToMainWindow(Classify() == 8 ? ID_ARRANGE_BREAK_APART : ID_ARRANGE_COMBINE); }

void CGroupCt::OnUpdateCombine(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(NoWebNoConnector() && KindIn(Classify(), { 1, 2, 5, 7, 8, 9, 10, 11 }));
}

void CGroupCt::OnCombine()
{
    // Of the kinds let through, only a group (2) is changed by DissolveFirst; the others go
    // straight to combining.
    if (m_pDoc == nullptr || GetSelection() == nullptr || !KindIn(Classify(), { 1, 2, 5, 7, 9 }))
        return;
    CVectrineDoc& doc = *m_pDoc;
    // Dissolving first and combining are one step.
    doc.OpenCmdGroup();
    DissolveFirst();
    int counted = 0;
    {
        // The inner braces end this scope before CloseCmdGroup, so the change is finished while
        // the command group is still open.
        CDocChangeScope scope(doc);
        CSelection& selection = *GetSelection();
        // Sorting makes item 0 the back-most object, and the first filled one becomes pSource,
        // whose attributes the results take.
        selection.Sort(CSelection::SortStacking);
        Q2DPolyCurve closed;
        Q2DPolyCurve open;
        const CFilledDo* pSource = nullptr;
        // Objects that are not filled objects leave the selection, which also spares them from
        // DeleteSelection below. It makes the static_cast in the next loop valid.
        for (int i = selection.GetCount() - 1; i >= 0; --i)
            if (dynamic_cast<CFilledDo*>(selection.GetItem(i)) == nullptr)
                selection.RemoveAt(i);
        for (int i = 0; i < selection.GetCount(); ++i) {
            const auto* pFilled = static_cast<const CFilledDo*>(selection.GetItem(i));
            ++counted;
            if (pSource == nullptr)
                pSource = pFilled;
            // Any filled object is turned into curves through a temporary. Its sub-curves are
            // cloned because the temporary ends with each pass.
            const CPolyCurveDo outline(*pFilled, false);
            const Q2DPolyCurve* pCurves = outline.GetEditCurves();
            for (INT_PTR c = 0; pCurves != nullptr && c < pCurves->GetSize(); ++c) {
                const Q2DCurve* pCurve = pCurves->GetAt(c);
                (pCurve->IsClosed() ? closed : open).Add(pCurve->Clone());
            }
        }
        CBaseDoVector made;
        // Open and closed sub-curves are kept apart, so the command can produce two objects: a
        // line and two circles give one open curve object and one closed object with two
        // sub-curves.
        if (open.GetSize() > 0) {
            Kernel::CPtr<CPolyCurveDo> part(new CPolyCurveDo(open));
            part->CopyAttributes(pSource);
            made.emplace_back(part.Get());
        }
        if (closed.GetSize() > 0) {
            if (counted == 1) {
                // One shape alone becomes a hole in a rectangle a tenth
                // larger on every side.
                CRect box = closed.GetBBox();
                // A box of 200 by 100 gives 20 and 10, and InflateRect moves both opposite sides,
                // so the rectangle is 240 by 120. Both steps are taken before the box changes.
                const int dx = box.Width() / 10;
                const int dy = box.Height() / 10;
                box.InflateRect(dx, dy);
                closed.AddRect(box);
            }
            Kernel::CPtr<CPolyCurveDo> part(new CPolyCurveDo(closed));
            part->CopyAttributes(pSource);
            made.emplace_back(part.Get());
        }
        // The selection is deleted only now because pSource points to one of its objects and was
        // needed for CopyAttributes. If no curves came out, the objects stay.
        if (!made.empty()) {
            const int spread = selection.GetSpreadIndex();
            const CString description = QCResString(IDS_CMD_COMBINE);
            DeleteSelection(selection, &description);
            AddNewObjects(&doc, made, spread, CString());
        }
    }
    doc.CloseCmdGroup();
    // Shown after the step is closed, and only when a single filled object went in, to explain the
    // unexpected result.
    if (counted == 1)
        ShowEventTip(IDS_TIP_SINGLE_COMBINE, IDS_TIP_SINGLE_COMBINE_TITLE, AfxGetMainWnd());
}

// --- join ---------------------------------------------------------------------------------

void CGroupCt::OnUpdateJoin(CCmdUI* pCmdUI)
{
    const CSelection* pSelection = GetSelection();
    pCmdUI->Enable(pSelection != nullptr && CCmdJoin::CanJoin(*pSelection));
}

void CGroupCt::OnJoin(UINT id)
{
    if (m_pDoc == nullptr)
        return;
    // The operation is the distance from the first join id: ID_JOIN_ADD gives 0 and the id after
    // it 1.
    CCmdJoin join(*m_pDoc, static_cast<int>(id - ID_JOIN_ADD));
    join.Execute();
}

// --- crop ---------------------------------------------------------------------------------

void CGroupCt::OnUpdateCropToggle(CCmdUI* pCmdUI)
{
    // The enabled state comes from the handler of the command the toggle would send; text and
    // check mark are set here.
    const int kind = Classify();
    if (kind == 10)
        OnUpdateUncrop(pCmdUI);
    else
        OnUpdateCrop(pCmdUI);
    if (pCmdUI->m_pMenu != nullptr)
        pCmdUI->SetText(QCResString(kind == 10 ? ID_ARRANGE_UNCROP : ID_ARRANGE_CROP));
    else
        pCmdUI->SetCheck(kind == 10 ? 1 : 0);
}

void CGroupCt::OnCropToggle() { SendToMainWindow(Classify() == 10 ? ID_ARRANGE_UNCROP : ID_ARRANGE_CROP); }

void CGroupCt::OnUpdateCrop(CCmdUI* pCmdUI)
{
    const CSelection* pSelection = GetSelection();
    // NoWebNoConnector is false without a selection, so the count is read only when there is one.
    pCmdUI->Enable(NoWebNoConnector() && pSelection->GetCount() >= 2);
}

void CGroupCt::OnCropLast() { SendToMainWindow(g_lastCrop); }

void CGroupCt::OnUpdateCropKind(CCmdUI* pCmdUI)
{
    OnUpdateCrop(pCmdUI);
    // A single porthole shows its own settings; otherwise the last used.
    UINT ticked = g_lastCrop;
    const CSelection* pSelection = GetSelection();
    if (pSelection != nullptr && pSelection->GetCount() == 1)
        if (const auto* pPorthole = dynamic_cast<const CPortholeDo*>(pSelection->GetItem(0))) {
            const bool clip = pPorthole->GetPortholeKind() == CPortholeDo::KindClipView;
            // The mask's place picks top or bottom and the porthole kind picks crop or clip; a
            // cropped porthole with its mask at the back ticks ID_CROP_TO_BOTTOM.
            ticked = pPorthole->IsMaskAtBack() ? (clip ? ID_CLIP_TO_BOTTOM : ID_CROP_TO_BOTTOM)
                                               : (clip ? ID_CLIP_TO_TOP : ID_CROP_TO_TOP);
        }
    pCmdUI->SetCheck(pCmdUI->m_nID == ticked ? 1 : 0);
}

void CGroupCt::OnCrop(UINT id)
{
    if (m_pDoc == nullptr || GetSelection() == nullptr)
        return;
    // Remembered before the objects are checked, so the choice becomes the next default even if
    // only the tip is shown.
    SetLastCropCommand(id);
    // The id carries two independent choices: ID_CLIP_TO_BOTTOM sets both flags, ID_CROP_TO_TOP
    // neither.
    const bool bottom = id == ID_CROP_TO_BOTTOM || id == ID_CLIP_TO_BOTTOM;
    const bool clip = id == ID_CLIP_TO_TOP || id == ID_CLIP_TO_BOTTOM;
    m_pDoc->OpenCmdGroup();
    // A single porthole is taken apart here, so its contents can go into a new one with the chosen
    // settings.
    DissolveFirst();
    Kernel::CPtr<CPortholeDo> porthole(new CPortholeDo);
    porthole->SetMaskAtBack(bottom);
    porthole->SetPortholeKind(clip ? CPortholeDo::KindClipView : CPortholeDo::KindCropped);
    CSelection& selection = *GetSelection();
    int accepted = 0;
    for (int i = 0; i < selection.GetCount(); ++i)
        if (porthole->CanAccept(selection.GetItem(i)))
            ++accepted;
    if (accepted < 2) {
        ShowEventTip(IDS_TIP_CROPPING, IDS_TIP_CROPPING_TITLE, AfxGetMainWnd());
    } else if (CheckLocks()) {
        // Unlike grouping, cropping passes true for no3d, so the copies in the porthole have their
        // 3-D effects switched off.
        BuildContainer(porthole.Get(), *porthole, IDS_CMD_CROP, true);
    }
    m_pDoc->CloseCmdGroup();
}

void CGroupCt::OnUpdateUncrop(CCmdUI* pCmdUI) { pCmdUI->Enable(NoWeb() && Classify() == 10); }

void CGroupCt::OnUncrop() { DissolveKind(10, IDS_CMD_UNCROP); }

void CGroupCt::OnUpdateUnroughen(CCmdUI* pCmdUI) { pCmdUI->Enable(Classify() == 12); }

void CGroupCt::OnUnroughen() { DissolveKind(12, IDS_CMD_UNROUGHEN); }
