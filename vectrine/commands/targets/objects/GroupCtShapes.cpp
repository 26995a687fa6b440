// CGroupCt's envelope, perspective, curve-text and blend commands, and the
// user's own envelope kept with the preferences.
#include "commands/targets/objects/GroupCt.h"
#include "model/settings/SettingsNames.h"

#include "Vectrine/ShapeEditRes.h"
#include "Vectrine/TextRes.h"
#include "Vectrine/ToolsRes.h"
#include "dialogs/objects/BlendStepsDlg.h"
#include "model/commands/CmdEnvelope.h"
#include "model/commands/CmdPerspective.h"
#include "model/document/DocHint.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/CombineDo.h"
#include "model/objects/GroupDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/blends/Blend.h"
#include "model/objects/containers/EnvelopeDo.h"
#include "model/objects/containers/PortholeDo.h"
#include "model/objects/containers/RoughenDo.h"
#include "model/objects/containers/Rotate3dDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/CurveTextDo.h"
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"
#include "model/stdobj/ContextIds.h"
#include "model/stdobj/PopupMenuDef.h"
#include "model/tables/gallery/CurveStyles.h"
#include "model/undo/ObjectPlacing.h"
#include "model/undo/UndoAdd.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoRem.h"
#include "view/VectrineView.h"

#include <Common/AppRegistry.h>
#include <Common/ResString.h>
#include <QUI/FlyoutBar.h>
#include <Q2DEnvelopeStyles.h>
#include <Q2DLtGeneral.h>

#include <utility>

namespace {

const wchar_t* const kObjectDefaults = SettingsNames::Commands::kObjectDefaults;
const wchar_t* const kEnvelopes = SettingsNames::Commands::kEnvelopes;

// The preset paths behind the curve-text flyout's items 1 to 15.
constexpr int kCurveTextPaths[] = { 0, 1, 2, 3, 4, 5, 6, 8, 7, 13, 12, 10, 11, 9, 14 };
// The path whose characters stay upright.
constexpr int kUprightPath = 14;

// Gives null for a null pointer as well as for an object of another class, so callers only test
// the result.
template <typename T> T* ObjectAs(CBaseDo* pObject) { return dynamic_cast<T*>(pObject); }

bool IsKindOneOf(int kind, std::initializer_list<int> kinds)
{
    for (int k : kinds)
        if (k == kind)
            return true;
    return false;
}

// The first object of the class in the list, looking inside containers.
template <typename T> T* FindFirstOf(CDoContainer& list, const CRuntimeClass* pClass)
{
    return dynamic_cast<T*>(list.FindFirstOfClass(pClass));
}

// Moves the object so that the centres of the outline bounds meet.
void CentreObjectOn(CBaseDo& object, const CBaseDo& on)
{
    // The target rectangle is the old one shifted, not resized, so the transform is a pure move.
    // With bounds from 0,0 to 100,50 and the other centre at 200,100, the shift is 150,75 and the
    // target runs from 150,75 to 250,125.
    const CRect from = object.GetBoundsRect(0);
    CRect to = from;
    const CPoint centre = on.GetBoundsRect(0).CenterPoint();
    to.OffsetRect(centre.x - from.CenterPoint().x, centre.y - from.CenterPoint().y);
    if (to != from)
        object.Transform(Q2DLtGeneral(to, from));
}

// The command of the flyout entry chosen, its entries being the commands
// first to last in order; 0 for an entry past them. The notification is answered.
UINT FlyoutCommand(NMHDR* pHeader, LRESULT* pResult, UINT first, UINT last)
{
    if (pResult != nullptr)
        *pResult = 0;
    // For first 100 and last 103, entry 3 gives 103, while entry 4 or a negative entry gives 0,
    // which the callers take as nothing to do. The ids from first to last must be consecutive and
    // in the order of the flyout.
    const int entry = reinterpret_cast<QUIFlyoutNotify*>(pHeader)->entry;
    return entry >= 0 && entry <= static_cast<int>(last - first) ? first + static_cast<UINT>(entry) : 0;
}

} // namespace

// --- the user's own envelope ------------------------------------------------------------------

CGroupCt::CGroupCt()
{
    // The objects this target makes have their own menus among the objects'
    // context menus.
    CPopupMenuDef& table = CPopupMenuDef::GetCommandGroupTable();
    const std::pair<UINT, UINT> menus[] = {
        { CGroupDo::ContextId, 5 },    { CCombineDo::ContextId, 6 },  { CEnvelopeDo::ContextId, 7 },
        { IDS_TEXT_CURVETEXT_CONTEXT, 9 }, { CPortholeDo::ContextId, 14 }, { CRotate3dDo::ContextId, 15 },
        { CRoughenDo::ContextId, 16 },
    };
    for (const auto& [context, item] : menus)
        table.SetItem(context, kObjectContextMenu, item);
    CPreferences::Instance()->AddPrefConfig(this, 2);
    // The preferences were read before the first view: its target brings the
    // stored envelope in once, and later views find it in the list.
    static bool s_loaded = false;
    if (!s_loaded) {
        // The flag is static and so shared by all targets, and it is set before Load, so a target
        // made during the load would not load again.
        s_loaded = true;
        Load();
    }
}

// The constructor handed the preferences the bare this pointer, so the entry has to go before the
// target does.
CGroupCt::~CGroupCt() { CPreferences::Instance()->RemovePrefConfig(this); }

CString CGroupCt::GetKeyName() const { return kObjectDefaults; }

// Writes only when the list has more than one style and its user slot is filled; otherwise it
// returns without touching the value stored earlier.
void CGroupCt::SaveTo(LPCTSTR key)
{
    Q2DEnvelopeStyles& styles = Q2DGetDefaultEnvelopeStyles();
    const Q2DEnvelope* pUser = styles.GetAt(Q2DEnvelopeStyles::UserDefined);
    if (styles.GetSize() <= 1 || pUser == nullptr)
        return;
    QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).Set(key, kEnvelopes, const_cast<Q2DEnvelope&>(*pUser));
}

// Resets the default style list and then puts the stored envelope into the user slot. When the
// registry gives no value, the list stays as Reinit left it.
void CGroupCt::LoadFrom(LPCTSTR key)
{
    Q2DEnvelopeStyles& styles = Q2DGetDefaultEnvelopeStyles();
    styles.Reinit();
    Kernel::CPtr<Q2DEnvelope> envelope(new Q2DEnvelope);
    if (QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).Get(key, kEnvelopes, *envelope))
        styles.SetAt(Q2DEnvelopeStyles::UserDefined, envelope.Get());
}

// --- envelopes --------------------------------------------------------------------------------

void CGroupCt::OnUpdateApplyEnvelope(CCmdUI* pCmdUI)
{
    const CSelection* pSelection = GetSelection();
    // Among the kinds left out are 3 and 4, which OnUpdateRemoveEnvelope accepts, and 11, which
    // OnRemovePerspective demands.
    pCmdUI->Enable(NoWeb() && pSelection->GetCount() > 0 && IsKindOneOf(Classify(), { 1, 2, 5, 6, 7, 8, 9, 10 }));
}

// Gives the selection a plain envelope. A single selected envelope is removed first, so the new
// one does not nest in it; with several objects selected nothing is removed. Both commands sit in
// one group and so undo as one step.
void CGroupCt::OnApplyEnvelope()
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr || pSelection->GetCount() == 0)
        return;
    m_pDoc->OpenCmdGroup();
    if (pSelection->GetCount() == 1 && ObjectAs<CEnvelopeDo>(pSelection->GetItem(0)) != nullptr)
        DoCmd(new CCmdEnvelope(CCmdEnvelope::Remove, 0));
    // Without a preset: the plain shape of the first style.
    DoCmd(new CCmdEnvelope(CCmdEnvelope::Apply, 0));
    m_pDoc->CloseCmdGroup();
    // The new envelope can be shaped at once.
    SendToMainWindow(ID_TOOL_NODE);
}

void CGroupCt::OnUpdateRemoveEnvelope(CCmdUI* pCmdUI) { pCmdUI->Enable(NoWeb() && IsKindOneOf(Classify(), { 3, 4 })); }

// Tests the kind again, because OnEnvelopePreset comes here as well, without a look at
// OnUpdateRemoveEnvelope.
void CGroupCt::OnRemoveEnvelope()
{
    CSelection* pSelection = GetSelection();
    if (m_pView == nullptr || pSelection == nullptr ||
        !m_pView->CheckCurrentLayerEditable(pSelection->GetSpreadIndex()) || !IsKindOneOf(Classify(), { 3, 4 }))
        return;
    DoCmd(new CCmdEnvelope(CCmdEnvelope::Remove, 0));
}

void CGroupCt::OnEnvelopePreset(UINT id)
{
    if (id == ID_ENVELOPE_PRESET_REMOVE) {
        OnRemoveEnvelope();
        return;
    }
    // The first preset id gives style 0, the next gives 2 and the one after it 3, so the preset
    // ids pass over style 1. The user's envelope has an id of its own and takes the UserDefined
    // slot.
    const int entry = id == ID_ENVELOPE_USER ? Q2DEnvelopeStyles::UserDefined
                      : id == ID_ENVELOPE_PRESET_FIRST ? 0
                                                       : static_cast<int>(id - ID_ENVELOPE_PRESET_FIRST) + 1;
    CSelection* pSelection = GetSelection();
    if (pSelection == nullptr || pSelection->GetCount() != 1)
        return;
    // An envelope takes the new shape instead of nesting in another.
    const bool envelope = ObjectAs<CEnvelopeDo>(pSelection->GetItem(0)) != nullptr;
    DoCmd(new CCmdEnvelope(envelope ? CCmdEnvelope::ChangeStyle : CCmdEnvelope::Apply, entry));
}

void CGroupCt::OnEnvelopeFlyout(NMHDR* pHeader, LRESULT* pResult)
{
    if (const UINT id = FlyoutCommand(pHeader, pResult, ID_ENVELOPE_USER, ID_ENVELOPE_PRESET_REMOVE))
        OnEnvelopePreset(id);
}

void CGroupCt::OnUpdateEnvelopeTool(CCmdUI* pCmdUI)
{
    const CSelection* pSelection = GetSelection();
    // OnUpdateEnvelopeMenu keeps the same condition, so a change here belongs there too.
    pCmdUI->Enable(NoWeb() && !pSelection->AnyInContainer() && pSelection->GetCount() > 0 && Classify() != 11);
    // The envelope tool is found by name: the tools lie above this folder.
    const CRuntimeClass* pEnvelopeTool = CRuntimeClass::FromName("CEnvelopeMt");
    // FromName gives null when no class of that name is registered; the button then stays
    // unchecked.
    pCmdUI->SetCheck(pEnvelopeTool != nullptr && m_pView != nullptr && m_pView->IsCurrentTool(pEnvelopeTool) ? 1 : 0);
}

void CGroupCt::OnUpdateEnvelopeMenu(CCmdUI* pCmdUI)
{
    const CSelection* pSelection = GetSelection();
    pCmdUI->Enable(NoWeb() && !pSelection->AnyInContainer() && pSelection->GetCount() > 0 && Classify() != 11);
}

void CGroupCt::OnEnvelopeMenu() { SendToMainWindow(ID_ENVELOPE_WIZARD); }

// --- perspective ------------------------------------------------------------------------------

void CGroupCt::OnRemovePerspective()
{
    CSelection* pSelection = GetSelection();
    if (m_pView == nullptr || pSelection == nullptr ||
        !m_pView->CheckCurrentLayerEditable(pSelection->GetSpreadIndex()) || Classify() != 11)
        return;
    // The actions of CCmdPerspective are plain numbers here: 2 takes the perspective away, while
    // OnPerspectivePreset uses 1 to apply a preset and 3 to change it on an object that already
    // has one.
    DoCmd(new CCmdPerspective(2, 0));
}

// The first id of the range is the remove entry, so the presets count from 1: the id after it
// gives preset 1. The envelope presets differ, as their first id is already a style.
void CGroupCt::OnPerspectivePreset(UINT id)
{
    if (id == ID_PERSPECTIVE_PRESET_FIRST) {
        OnRemovePerspective();
        return;
    }
    CSelection* pSelection = GetSelection();
    if (pSelection == nullptr || pSelection->GetCount() != 1)
        return;
    const int preset = static_cast<int>(id - ID_PERSPECTIVE_PRESET_FIRST);
    DoCmd(new CCmdPerspective(ObjectAs<CRotate3dDo>(pSelection->GetItem(0)) != nullptr ? 3 : 1, preset));
}

void CGroupCt::OnPerspectiveFlyout(NMHDR* pHeader, LRESULT* pResult)
{
    if (const UINT id = FlyoutCommand(pHeader, pResult, ID_PERSPECTIVE_PRESET_FIRST, ID_PERSPECTIVE_PRESET_LAST))
        OnPerspectivePreset(id);
}

// --- curve text -------------------------------------------------------------------------------

void CGroupCt::OnUpdateCurveTextMenu(CCmdUI* pCmdUI)
{
    // With the wizard preference on, the entry is enabled for any selection and keeps one fixed
    // text; otherwise both follow the kind of the selection.
    if (CPreferences::Wizards().IsCurveTextWizard()) {
        pCmdUI->Enable(TRUE);
        // m_pMenu is set only when a menu item is being updated, so a toolbar button keeps its own
        // text.
        if (pCmdUI->m_pMenu != nullptr)
            pCmdUI->SetText(QCResString(IDS_CURVE_TEXT_WIZARD_MENU));
        return;
    }
    const int kind = Classify();
    // Kind 6 is the selection that can be straightened and kind 7 one that can be fitted to a
    // curve, so the text offers the matching direction.
    pCmdUI->Enable(kind == 6 || kind == 7);
    if (pCmdUI->m_pMenu != nullptr)
        pCmdUI->SetText(QCResString(kind == 6 ? IDS_STRAIGHTEN_TEXT_MENU : IDS_CURVE_TEXT_MENU));
}

void CGroupCt::OnCurveTextMenu() { SendToMainWindow(ID_CURVE_TEXT_WIZARD); }

void CGroupCt::OnUpdateFitTextToCurve(CCmdUI* pCmdUI)
{
    const int kind = Classify();
    const CSelection* pSelection = GetSelection();
    // Item 0 is looked at only for kind 1, where an art text can go on a preset path through
    // OnFitTextToCurve.
    pCmdUI->Enable(kind == 7 || (kind == 1 && ObjectAs<CArtTextDo>(pSelection->GetItem(0)) != nullptr));
}

void CGroupCt::OnUpdateStraightenText(CCmdUI* pCmdUI) { pCmdUI->Enable(Classify() == 6); }

// Item 0 straightens the text; items 1 to 15 go through the table, so item 10 reads index 9 and
// picks path 13. Higher items do nothing.
void CGroupCt::OnCurveTextItem(UINT id)
{
    const int item = static_cast<int>(id - ID_CURVE_TEXT_PRESET_FIRST);
    if (item == 0)
        OnStraightenText();
    else if (item <= static_cast<int>(std::size(kCurveTextPaths)))
        CurveTextPreset(kCurveTextPaths[item - 1]);
}

void CGroupCt::OnCurveTextFlyout(NMHDR* pHeader, LRESULT* pResult)
{
    if (const UINT id = FlyoutCommand(pHeader, pResult, ID_CURVE_TEXT_PRESET_FIRST,
                                      ID_CURVE_TEXT_PRESET_FIRST + static_cast<UINT>(std::size(kCurveTextPaths))))
        OnCurveTextItem(id);
}

// Replaces the selected text by a curve text on a preset path. An existing curve text is first
// turned back to art text, so one path replaces the other; a plain art text is cloned. The tests
// that can end the method early all come before the command group opens, so neither the group nor
// the BeginChange hint is left without its end.
void CGroupCt::CurveTextPreset(int path)
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || m_pView == nullptr || pSelection == nullptr || pSelection->GetCount() == 0 ||
        !m_pView->CheckCurrentLayerEditable(pSelection->GetSpreadIndex()))
        return;
    const Q2DPolyCurve* pPath = CCurveStyles::Instance().GetAt(path);
    // The counted pointer keeps the object alive after it leaves the spread and the selection,
    // because its text and its bounds are still read further down.
    CBaseDoPtr original = pSelection->GetItem(0);
    auto* pCurveText = ObjectAs<CCurveTextDo>(original.Get());
    auto* pArtText = ObjectAs<CArtTextDo>(original.Get());
    if (pPath == nullptr || (pCurveText == nullptr && pArtText == nullptr))
        return;
    CSpread* pSpread = pSelection->GetSpread();
    const int spread = pSelection->GetSpreadIndex();
    m_pDoc->OpenCmdGroup();
    m_pDoc->BroadcastHint(DocHint::BeginChange);
    m_pDoc->BroadcastHint(DocHint::ObjectsRemoving);
    const CString description = QCResString(pCurveText != nullptr ? IDS_CMD_RECURVE_TEXT : IDS_CMD_CURVE_TEXT);
    // The removal is recorded while the selection still holds the old object; after RemoveAll
    // there would be nothing to record.
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoRem(*pSelection), &description);
    pSpread->RemoveObject(original.Get());
    pSelection->RemoveAll();
    Kernel::CPtr<CArtTextDo> text =
        pCurveText != nullptr ? pCurveText->ToArtText() : Kernel::CPtr<CArtTextDo>(ObjectAs<CArtTextDo>(pArtText->Clone()));

    Kernel::CPtr<CPolyCurveDo> pathObject(new CPolyCurveDo(*pPath));
    Kernel::CPtr<CCurveTextDo> onCurve(new CCurveTextDo(text.Get(), pathObject.Get()));
    onCurve->SetDocumentRoot(&m_pDoc->GetStoryRoot());
    // The object remembers its preset number. The hidden path also tells OnStraightenText later
    // not to bring the path back as a curve.
    onCurve->SetPresetPath(path);
    onCurve->SetUsePresetPath(true);
    onCurve->SetPathHidden(true);
    onCurve->SetEffects(text->GetEffectsHolder());
    if (path == kUprightPath)
        onCurve->SetUpright(true);
    // Centring comes last, when path, effects and the upright setting are in place, since it
    // measures the bounds of the finished object.
    CentreObjectOn(*onCurve, *original);

    pSpread->AddObject(onCurve.Get());
    // The selection must hold the new object before CUndoAdd is made from it. That event gets no
    // description, as the removal event has already given one.
    pSelection->SetSingle(onCurve.Get(), spread);
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoAdd(*pSelection), nullptr);
    m_pDoc->BroadcastHint(DocHint::ObjectsAdded);
    m_pDoc->BroadcastHint(DocHint::EndChange);
    m_pDoc->CloseCmdGroup();
}

// There are two ways through: a single text gets preset path 1, and a text together with a drawn
// curve is laid on that curve. Where no such pair is found, the group closes with no more done
// than DissolveFirst did.
void CGroupCt::OnFitTextToCurve()
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || m_pView == nullptr || pSelection == nullptr)
        return;
    if (pSelection->GetCount() == 1 && pSelection->GetItem(0)->IsText()) {
        CurveTextPreset(1);
        return;
    }
    if (!m_pView->CheckCurrentLayerEditable(pSelection->GetSpreadIndex()) || !CheckLocks())
        return;
    m_pDoc->OpenCmdGroup();
    // The count is tested after this call, on the selection that DissolveFirst leaves.
    DissolveFirst();
    if (pSelection->GetCount() == 2) {
        CArtTextDo* pText = FindFirstOf<CArtTextDo>(*pSelection, RUNTIME_CLASS(CArtTextDo));
        CPolyCurveDo* pCurve = FindFirstOf<CPolyCurveDo>(*pSelection, RUNTIME_CLASS(CPolyCurveDo));
        if (pText != nullptr && pCurve != nullptr) {
            // Both are cloned before DeleteSelection takes the originals out, so the curve text
            // holds objects of its own.
            Kernel::CPtr<CArtTextDo> text(ObjectAs<CArtTextDo>(pText->Clone()));
            Kernel::CPtr<CPolyCurveDo> path(ObjectAs<CPolyCurveDo>(pCurve->Clone()));
            Kernel::CPtr<CCurveTextDo> onCurve(new CCurveTextDo(text.Get(), path.Get()));
            onCurve->SetDocumentRoot(&m_pDoc->GetStoryRoot());
            // A drawn path stays visible.
            onCurve->SetPathHidden(false);
            const int spread = pSelection->GetSpreadIndex();
            const CString description = QCResString(IDS_CMD_CURVE_TEXT);
            DeleteSelection(*pSelection, &description);
            AddNewObject(m_pDoc, onCurve.Get(), spread, CString());
        }
    }
    m_pDoc->CloseCmdGroup();
}

// Takes a curve text, selected itself or found first in a selected container, back to plain art
// text. The order is that of CurveTextPreset: record the removal, remove, build, add, select,
// record the addition.
void CGroupCt::OnStraightenText()
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || m_pView == nullptr || pSelection == nullptr ||
        !m_pView->CheckCurrentLayerEditable(pSelection->GetSpreadIndex()) || pSelection->GetCount() != 1)
        return;
    CBaseDoPtr selected = pSelection->GetItem(0);
    // The counted pointer matters when the curve text sits in a container, which leaves the spread
    // before the text is read.
    Kernel::CPtr<CCurveTextDo> curveText = ObjectAs<CCurveTextDo>(selected.Get());
    if (curveText == nullptr)
        if (CDoContainer* pChildren = selected->GetContainer())
            curveText = FindFirstOf<CCurveTextDo>(*pChildren, RUNTIME_CLASS(CCurveTextDo));
    if (curveText == nullptr)
        return;
    CSpread* pSpread = pSelection->GetSpread();
    const int spread = pSelection->GetSpreadIndex();
    m_pDoc->OpenCmdGroup();
    m_pDoc->BroadcastHint(DocHint::BeginChange);
    m_pDoc->BroadcastHint(DocHint::ObjectsRemoving);
    const CString description = QCResString(IDS_CMD_UNCURVE_TEXT);
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoRem(*pSelection), &description);
    pSpread->RemoveObject(selected.Get());
    pSelection->RemoveAll();
    Kernel::CPtr<CArtTextDo> text = curveText->ToArtText();
    text->SetDocumentRoot(&m_pDoc->GetStoryRoot());
    pSpread->AddObject(text.Get());
    pSelection->Add(text.Get(), spread);
    // A drawn path comes back as a curve; a preset path was never shown.
    if (!curveText->IsPathHidden()) {
        // The path joins the text in the selection, so the one CUndoAdd below covers both.
        Kernel::CPtr<CPolyCurveDo> path = curveText->PathToCurveObject();
        pSpread->AddObject(path.Get());
        pSelection->Add(path.Get(), spread);
    }
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoAdd(*pSelection), nullptr);
    m_pDoc->BroadcastHint(DocHint::ObjectsAdded);
    m_pDoc->BroadcastHint(DocHint::EndChange);
    m_pDoc->CloseCmdGroup();
}

// --- blend ------------------------------------------------------------------------------------

void CGroupCt::OnUpdateBlend(CCmdUI* pCmdUI)
{
    const CSelection* pSelection = GetSelection();
    pCmdUI->Enable(pSelection != nullptr && pSelection->GetCount() == 2 && NoWeb());
}

// Replaces two objects by one blend group. The dialog runs before the command group opens, so a
// cancel leaves document and selection as they were.
void CGroupCt::OnBlend()
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr || pSelection->GetCount() != 2 ||
        pSelection->GetItem(0)->IsWebObject() || pSelection->GetItem(1)->IsWebObject() || !CheckLocks())
        return;
    CBlendStepsDlg dialog(m_pView);
    if (dialog.DoModal() != IDOK)
        return;
    CWaitCursor wait;
    CSpread* pSpread = pSelection->GetSpread();
    const int spread = pSelection->GetSpreadIndex();
    m_pDoc->OpenCmdGroup();
    // Sorting by stacking order makes the start and end of the blend depend on how the objects
    // lie, not on the order in which they were selected.
    pSelection->Sort(CSelection::SortStacking);
    CBaseDoPtr back = pSelection->GetItem(0), front = pSelection->GetItem(1);
    // The blend is built from copies, while the originals leave the spread and are named in the
    // undo event.
    CBaseDoPtr start(back->Clone()), end(front->Clone());
    m_pDoc->BroadcastHint(DocHint::BeginChange);
    m_pDoc->BroadcastHint(DocHint::ObjectsRemoving);
    const CString description = QCResString(IDS_CMD_BLEND);
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoRem(*pSelection), &description);
    pSpread->RemoveObject(back.Get());
    pSpread->RemoveObject(front.Get());
    CBlend blend(start.Get(), end.Get(), dialog.m_nSteps);
    CBaseDoPtr group = blend.CreateGroup();
    if (group != nullptr) {
        pSpread->AddObject(group.Get());
        pSelection->SetSingle(group.Get(), spread);
    } else {
        pSelection->RemoveAll();
    }
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoAdd(*pSelection), nullptr);
    m_pDoc->BroadcastHint(DocHint::ObjectsAdded);
    m_pDoc->BroadcastHint(DocHint::EndChange);
    m_pDoc->CloseCmdGroup();
}
