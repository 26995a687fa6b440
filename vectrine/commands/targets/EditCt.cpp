/*
 * Carries out the clipboard, delete and selection commands and decides what editing a selected
 * object means. Copy offers the selection through an OLE data source, paste is left to the view's
 * import manager, and deletion runs as a command object. The constructor fills a shared table that
 * pairs a selection context with a command; OnOleVerb falls back on it when the selected object
 * has no special treatment. Most handlers recheck the selection, view or document themselves
 * rather than rely on the update handlers.
 */
#include "commands/targets/EditCt.h"

#include "Vectrine/ClipboardRes.h"
#include "Vectrine/ShapeToolsRes.h"
#include "importexport/VectrineDataSource.h"
#include "importexport/import/ImportMan.h"
#include "model/bitmaps/FillSharedBitmap.h"
#include "model/commands/CmdDelete.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/ContainerDo.h"
#include "model/objects/FilledDo.h"
#include "model/objects/SelectionContextId.h"
#include "model/objects/ole/OleDo.h"
#include "model/objects/ole/OleDoCntrItem.h"
#include "model/objects/quickshapes/QShapeDo.h"
#include "model/objects/text/CurveTextDo.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionQueries.h"
#include "model/settings/Preferences.h"
#include "model/stdobj/PopupMenuDef.h"
#include "model/undo/DocChangeScope.h"
#include "view/VectrineView.h"

#include <afxole.h>
#include <objbase.h>

IMPLEMENT_DYNAMIC(CEditCt, CBaseCt)

BEGIN_MESSAGE_MAP(CEditCt, CBaseCt)
    ON_COMMAND(ID_EDIT_CLEAR, &CEditCt::OnErase)
    ON_UPDATE_COMMAND_UI(ID_EDIT_CLEAR, &CEditCt::OnUpdateErase)
    ON_COMMAND(ID_EDIT_COPY, &CEditCt::OnCopy)
    ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, &CEditCt::OnUpdateCopy)
    ON_COMMAND(ID_EDIT_CUT, &CEditCt::OnCut)
    ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, &CEditCt::OnUpdateErase)
    ON_COMMAND(ID_EDIT_PASTE, &CEditCt::OnPaste)
    ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, &CEditCt::OnUpdatePaste)
    ON_COMMAND(ID_EDIT_PASTE_LINK, &CEditCt::OnPasteLink)
    ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE_LINK, &CEditCt::OnUpdatePasteLink)
    ON_COMMAND(ID_EDIT_PASTE_SPECIAL, &CEditCt::OnPasteSpecial)
    ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE_SPECIAL, &CEditCt::OnUpdatePaste)
    ON_COMMAND(ID_EDIT_SELECT_ALL, &CEditCt::OnSelectAll)
    ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, &CEditCt::OnUpdateSelectAll)
    ON_COMMAND(CEditCt::IdCurrentSelection, &CEditCt::OnSelectAll)
    ON_UPDATE_COMMAND_UI(CEditCt::IdCurrentSelection, &CEditCt::OnUpdateCurrentSelection)
    ON_COMMAND(CEditCt::IdEditGroup, &CEditCt::OnEditGroup)
    ON_COMMAND(CEditCt::IdOpenOleObject, &CEditCt::OnOpenOleObject)
    ON_COMMAND_RANGE(CEditCt::IdFirstOleVerb, CEditCt::IdLastOleVerb, &CEditCt::OnOleVerb)
    ON_COMMAND(CEditCt::IdOutsideEdit, &CEditCt::OnOutsideEdit)
    ON_UPDATE_COMMAND_UI(CEditCt::IdOutsideEdit, &CEditCt::OnUpdateOutsideEdit)
    ON_COMMAND(CEditCt::IdOutsideEditToolbar, &CEditCt::OnOutsideEdit)
    ON_UPDATE_COMMAND_UI(CEditCt::IdOutsideEditToolbar, &CEditCt::OnUpdateOutsideEdit)
END_MESSAGE_MAP()

CEditCt::CEditCt()
{
    // What a double click on each kind of object runs; earlier ones stay.
    struct Default { UINT context; UINT command; };
    // The first number of each pair is a context id as GetSelectionContextId returns it, the
    // second the command sent for that context.
    static constexpr Default kDefaults[] = {
        { 32964, IdOpenOleObject }, { 32971, 33079 }, { 32969, IdEditGroup }, { 32970, ID_TEXT_STORY_EDITOR },
        { 33070, ID_TEXT_STORY_EDITOR }, { 33099, 33013 }, { 1522, ID_TEXT_STORY_EDITOR }, { 33069, 8061 },
    };
    CPopupMenuDef& table = CPopupMenuDef::GetCommandGroupTable();
    for (const Default& entry : kDefaults)
        table.SetDefault(entry.context, entry.command);
}

// The common test for Delete and Cut, used by both commands and by their shared update handler, so
// the menu and the action cannot disagree. One locked object is enough to refuse the whole
// selection.
bool CEditCt::CanErase() const
{
    const CSelection* pSelection = GetSelection();
    return pSelection != nullptr && pSelection->GetCount() > 0 && !pSelection->AnyLocked();
}

void CEditCt::OnUpdateErase(CCmdUI* pCmdUI) { pCmdUI->Enable(CanErase()); }

void CEditCt::OnErase()
{
    if (!CanErase())
        return;
    // The command object is handed over in a CPtr, so nothing is left to free here.
    DoCmd(Kernel::CPtr<QCCmd>(new CCmdDelete));
}

void CEditCt::OnUpdateCopy(CCmdUI* pCmdUI)
{
    const CSelection* pSelection = GetSelection();
    pCmdUI->Enable(pSelection != nullptr && pSelection->GetCount() > 0);
}

void CEditCt::OnCopy()
{
    CSelection* pSelection = GetSelection();
    if (pSelection == nullptr || pSelection->GetCount() == 0)
        return;
    // The data the document's server item offers for a selection.
    auto* pSource = new CVectrineDataSource(pSelection);
    // Until SetClipboard the data source belongs to this function. It is reference counted, so a
    // failure while offering formats is answered by InternalRelease rather than delete, and the
    // exception goes on to the caller.
    try {
        pSource->OfferFormats(nullptr, FALSE, nullptr, nullptr);
    } catch (...) {
        pSource->InternalRelease();
        throw;
    }
    // Hands the source over to the OLE clipboard, after which pSource must not be used. That is
    // why the source is fetched again below through GetClipboardOwner, which gives null when this
    // program does not own the clipboard.
    pSource->SetClipboard();
    // Later edits of the document must not change what was copied.
    if (auto* pOwn = dynamic_cast<CVectrineDataSource*>(COleDataSource::GetClipboardOwner()))
        pOwn->DetachFromDocument();
}

void CEditCt::OnCut()
{
    // Tested before copying, so a selection with a locked object leaves the clipboard as it was.
    if (!CanErase())
        return;
    // The copy must come first, as the objects leave the drawing in OnErase. If copying throws,
    // OnErase is not reached and nothing is deleted.
    OnCopy();
    OnErase();
}

// Serves both Paste and Paste Special.
void CEditCt::OnUpdatePaste(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pView != nullptr && m_pView->GetImportMan().CanPaste(nullptr, CImportMan::PasteCommand));
}

void CEditCt::OnUpdatePasteLink(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pView != nullptr &&
                   m_pView->GetImportMan().CanPaste(nullptr, CImportMan::PasteCommand | CImportMan::PasteLink));
}

void CEditCt::OnPaste()
{
    // A locked or hidden current layer: the view says why.
    if (m_pView == nullptr || !m_pView->CheckCurrentLayerEditable(m_pView->GetCurrentSpreadIndex()))
        return;
    m_pView->GetImportMan().PasteData(nullptr, CImportMan::PasteCommand);
}

void CEditCt::OnPasteLink()
{
    if (m_pView != nullptr)
        m_pView->GetImportMan().PasteData(nullptr, CImportMan::PasteCommand | CImportMan::PasteLink);
}

void CEditCt::OnPasteSpecial()
{
    if (m_pView != nullptr)
        m_pView->GetImportMan().PasteSpecial();
}

void CEditCt::OnUpdateSelectAll(CCmdUI* pCmdUI)
{
    CSpread* pSpread = m_pView != nullptr ? m_pView->GetCurrentSpread() : nullptr;
    // Looks at the spread's object count alone. Locks, hidden layers and the kind filter are
    // applied only in OnSelectAll, so the command can be enabled and still select nothing.
    pCmdUI->Enable(pSpread != nullptr && pSpread->GetObjectCount() > 0);
}

// Builds a new selection aside and gives it to the view in one step at the end. The ordinary
// layers are walked first, then the web layer, each from its last object to its first.
void CEditCt::OnSelectAll()
{
    CSelection* pSelection = GetSelection();
    CSpread* pSpread = m_pView != nullptr ? m_pView->GetCurrentSpread() : nullptr;
    if (pSelection == nullptr || pSpread == nullptr || m_pDoc == nullptr)
        return;
    const int spread = m_pView->GetCurrentSpreadIndex();
    // With Shift: objects of the kind of the first selected one.
    const CBaseDoPtr reference =
        (::GetKeyState(VK_SHIFT) & 0x8000) != 0 && pSelection->GetCount() > 0 ? CBaseDoPtr(pSelection->GetItem(0)) : CBaseDoPtr();
    const auto* pReferenceShape = dynamic_cast<const CQShapeDo*>(reference.Get());
    // Without a reference every object passes. Otherwise the class must be that of the reference
    // or derived from it, and where the reference is a CQShapeDo the shape kinds must be equal
    // too.
    auto takes = [&](const CBaseDo* pObject) {
        if (!reference)
            return true;
        if (!pObject->IsKindOf(reference->GetRuntimeClass()))
            return false;
        if (pReferenceShape == nullptr)
            return true;
        const auto* pShape = dynamic_cast<const CQShapeDo*>(pObject);
        return pShape != nullptr && pShape->GetKind() == pReferenceShape->GetKind();
    };
    // A working copy, emptied below: the reference object was taken from the view's own selection,
    // which stays as it is until ReplaceSelection.
    CSelection all(*pSelection);
    CDocChangeScope scope(*m_pDoc);
    all.RemoveAll();
    const bool allLayers = CPreferences::Layers().IsEditAllLayers() != FALSE;
    for (int l = pSpread->GetLayerCount() - 1; l >= 0; --l) {
        CLayer* pLayer = pSpread->GetLayer(l);
        // The web layer is left out here because it has its own loop below; taking it in both
        // would add its objects twice. Unless all layers are editable, only the current layer
        // remains.
        if (pLayer == nullptr || pLayer->IsWebLayer() || (!allLayers && pLayer != pSpread->GetCurrentLayer()))
            continue;
        if (pLayer->HasFlag(CLayer::FlagLocked) || !pLayer->HasFlag(CLayer::FlagVisible))
            continue;
        for (int i = pLayer->GetCount() - 1; i >= 0; --i)
            if (takes(pLayer->GetItem(i)))
                all.Add(pLayer->GetItem(i), spread);
    }
    // Kept apart from the loop above so that web objects are taken whichever layer is current.
    if (CLayer* pWeb = pSpread->GetWebLayer())
        for (int i = pWeb->GetCount() - 1; i >= 0; --i)
            if (takes(pWeb->GetItem(i)))
                all.Add(pWeb->GetItem(i), spread);
    m_pView->ReplaceSelection(all);
}

// Shows the state of the selection as the menu item's own text: nothing, one object with its type
// and depth, or a count.
void CEditCt::OnUpdateCurrentSelection(CCmdUI* pCmdUI)
{
    const CSelection* pSelection = GetSelection();
    const int count = pSelection != nullptr ? pSelection->GetCount() : 0;
    CString text;
    if (count == 0) {
        text.LoadString(IDS_EDIT_NOTHING_SELECTED);
    } else if (count == 1) {
        CBaseDo* pObject = pSelection->GetItem(0);
        int depth = 0;
        const CSpread* pSpread = pSelection->GetSpread();
        for (int l = 0; pSpread != nullptr && l < pSpread->GetLayerCount(); ++l) {
            const CLayer* pLayer = pSpread->GetLayer(l);
            // The depth is the number of objects lying above this one in its layer. In a layer of
            // 5, index 4 gives 0 and index 3 gives 1. It stays 0 if no layer of the spread holds
            // the object.
            if (const int index = pLayer->IndexOf(pObject); index >= 0)
                depth = pLayer->GetCount() - index - 1;
        }
        CString format;
        format.LoadString(IDS_EDIT_ONE_SELECTED);
        // Format takes untyped arguments, so the name is cast to a character pointer, and the
        // resource string must expect a string first and an integer second.
        text.Format(format, static_cast<LPCTSTR>(pObject->GetTypeName()), depth);
    } else {
        CString format;
        format.LoadString(IDS_EDIT_OBJECTS_SELECTED);
        text.Format(format, count);
    }
    pCmdUI->SetText(text);
}

void CEditCt::OnEditGroup()
{
    CSelection* pSelection = GetSelection();
    // Only the first selected object is tested; the rest of the selection does not matter.
    if (pSelection == nullptr || pSelection->GetCount() == 0 || !pSelection->GetItem(0)->IsKindOf(RUNTIME_CLASS(CContainerDo)))
        return;
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->SendMessage(WM_COMMAND, ID_TEXT_STORY_EDITOR, 0);
}

void CEditCt::OnOpenOleObject()
{
    CSelection* pSelection = GetSelection();
    // Every way of having no usable item ends in a null pItem: no selection, a first object that
    // is not a COleDo, or a COleDo without an item.
    auto* pOle = pSelection != nullptr && pSelection->GetCount() > 0 ? dynamic_cast<COleDo*>(pSelection->GetItem(0)) : nullptr;
    COleDoCntrItem* pItem = pOle != nullptr ? pOle->GetItem() : nullptr;
    if (pItem == nullptr)
        return;
    CWaitCursor wait;
    // In place unless Ctrl asks for a window of its own.
    if (pItem->CanActivate() && (::GetKeyState(VK_CONTROL) & 0x8000) == 0)
        pItem->DoVerb(0, m_pView);
    else
        pItem->DoVerb(OLEIVERB_OPEN, nullptr);
}

// Tries three things in turn: the verb on a single OLE object, character rotation for a single
// curve text, and for everything else the default command of the selection's context.
void CEditCt::OnOleVerb(UINT id)
{
    CSelection* pSelection = GetSelection();
    const int count = pSelection != nullptr ? pSelection->GetCount() : 0;
    // Null for none or several selected objects. The dynamic_casts below then give null as well,
    // so such selections go straight to the default command.
    CBaseDo* pOnly = count == 1 ? pSelection->GetItem(0) : nullptr;
    // The ids are consecutive: IdFirstOleVerb is verb 0, the object's primary verb, and the id
    // after it is verb 1.
    const LONG verb = static_cast<LONG>(id - IdFirstOleVerb);
    if (auto* pOle = dynamic_cast<COleDo*>(pOnly); pOle != nullptr && pOle->GetItem() != nullptr) {
        CWaitCursor wait;
        COleDoCntrItem* pItem = pOle->GetItem();
        // An item that cannot be activated in place gets no view. Its primary verb is replaced by
        // OLEIVERB_OPEN, which asks for a separate window, while other verbs keep their number.
        if (pItem->CanActivate())
            pItem->DoVerb(verb, m_pView);
        else
            pItem->DoVerb(verb == 0 ? OLEIVERB_OPEN : verb, nullptr);
        return;
    }
    if (dynamic_cast<CCurveTextDo*>(pOnly) != nullptr) {
        if (CWnd* pMain = AfxGetMainWnd())
            pMain->SendMessage(WM_COMMAND, IdRotateCharacters, 0);
        return;
    }
    // Anything else: what a double click on the selection runs.
    const UINT context = static_cast<UINT>(GetSelectionContextId(pSelection));
    CPopupMenuDef& table = CPopupMenuDef::GetCommandGroupTable();
    // HasDefault is asked first so that no command is sent for an unknown context. With the
    // constructor's pairs, context 32969 sends IdEditGroup, which this class maps to OnEditGroup.
    if (m_pView != nullptr && table.HasDefault(context))
        m_pView->SendMessage(WM_COMMAND, table.GetDefault(context), 0);
}

void CEditCt::OnUpdateOutsideEdit(CCmdUI* pCmdUI)
{
    CFilledDo* pFilled = GetSingleFilledDo(GetSelection());
    const auto* pFill =
        pFilled != nullptr ? dynamic_cast<const CFillSharedBitmap*>(&pFilled->GetFill(false, false)) : nullptr;
    // The cast gives null for any other type of fill, so the command needs one filled object whose
    // fill is a CFillSharedBitmap with a bitmap actually in it.
    pCmdUI->Enable(pFill != nullptr && pFill->GetSharedBitmap() != nullptr);
}

void CEditCt::OnOutsideEdit()
{
    CWaitCursor wait;
    CFilledDo* pFilled = GetSingleFilledDo(GetSelection());
    const auto* pFill =
        pFilled != nullptr ? dynamic_cast<const CFillSharedBitmap*>(&pFilled->GetFill(false, false)) : nullptr;
    if (pFill == nullptr || pFill->GetSharedBitmap() == nullptr)
        return;
    // The outside editor is an OLE server found by its ProgID.
    CLSID clsid;
    // This only looks the name up among the registered classes and starts nothing; failure means
    // that no server is registered under it.
    if (FAILED(::CLSIDFromProgID(L"RuzirUvirav", &clsid))) {
        AfxMessageBox(IDS_EDIT_SERVER_NOT_REGISTERED, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // No container item can be made for a server this program cannot start.
    AfxMessageBox(IDS_EDIT_NO_OLE_SERVER, MB_OK | MB_ICONEXCLAMATION);
}
