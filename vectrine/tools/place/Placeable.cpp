/*
 * Turns a waiting picture, drawing object or OLE object into objects on a spread, as one undoable
 * addition. BeginPlace makes the place tool current and gives it the placeable; a later Place call
 * fits the content to a rectangle and passes it to the shared AddObjects. AddObjects inserts and
 * selects the objects, asks the virtual OnAdded whether they may stay, and records the undo step
 * only after a yes. CPlaceableOleDo uses that hook to create its OLE item at the last moment. Once
 * Place has handed on a picture or OLE object, another call returns false.
 */
#include "tools/place/Placeable.h"

#include "Vectrine/ClipboardRes.h"
#include "Vectrine/EditToolsRes.h"
#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/GroupDo.h"
#include "model/objects/metafile/ImportGdiFile.h"
#include "model/objects/ole/OleDo.h"
#include "model/objects/ole/VectrineCntrItem.h"
#include "model/pictures/GdiFile.h"
#include "model/selection/Selection.h"
#include "model/undo/UndoAdd.h"
#include "model/undo/UndoDoc.h"
#include "tools/ToolText.h"
#include "tools/place/PlaceMt.h"
#include "view/VectrineView.h"

#include <Q2DLtGeneral.h>
#include <afxodlgs.h>

// --- adding ------------------------------------------------------------------------------

bool CPlaceable::AddObjects(CVectrineView* pView, int spread, const CBaseDoVector& objects, int position)
{
    CVectrineDoc* pDoc = pView != nullptr ? pView->GetDocument() : nullptr;
    CSpread* pSpread = pDoc != nullptr ? pDoc->GetSpread(spread) : nullptr;
    CSelection* pSelection = pView != nullptr ? pView->GetSelection() : nullptr;
    if (pSpread == nullptr || pSelection == nullptr || objects.empty())
        return false;
    // The command group and the BeginChange hint are closed at the end on both outcomes. A return
    // added in between would leave them open.
    pDoc->OpenCmdGroup();
    pDoc->BroadcastHint(DocHint::BeginChange);
    CLayer* pInsertLayer = nullptr;
    if (position != -1)
        if (CSpread* pCurrent = pView->GetCurrentSpread())
            pInsertLayer = pCurrent->GetCurrentLayer();
    // The index climbs with each object, so they keep their order, and it is clamped to the
    // layer's count at that moment. Position 5 in a layer of three objects gives 3 for the first
    // object and 4 for the second.
    int at = position;
    for (const CBaseDoPtr& object : objects) {
        if (pInsertLayer != nullptr)
            pInsertLayer->InsertAt(object, std::clamp(at++, 0, pInsertLayer->GetCount()));
        else
            pSpread->AddObject(object.Get());
    }
    // Has to come before the undo step below, because CUndoAdd is built from the selection.
    pView->SetSelection(objects, spread, true);
    const bool ok = OnAdded(objects);
    if (ok) {
        const CString description = LoadToolText(IDS_UNDO_PASTE);
        UndoDoc::AddUndoEvent(pDoc, new CUndoAdd(*pSelection), &description);
        pDoc->BroadcastHint(DocHint::ObjectsAdded);
    } else {
        // The selection is emptied first, so that it does not refer to objects leaving the spread.
        // No undo step exists yet on this path, so none has to be withdrawn.
        pSelection->RemoveAll();
        for (const CBaseDoPtr& object : objects)
            pSpread->RemoveObject(object.Get());
    }
    pDoc->BroadcastHint(DocHint::EndChange);
    pDoc->CloseCmdGroup();
    return ok;
}

bool CPlaceable::AddObject(CVectrineView* pView, int spread, CBaseDo* pObject, int position)
{
    CBaseDoVector objects;
    objects.emplace_back(pObject);
    return AddObjects(pView, spread, objects, position);
}

// --- a picture -----------------------------------------------------------------------------

CPlaceableGdiFile::CPlaceableGdiFile(CGdiFile* pPicture) : m_pPicture(pPicture) {}

CPlaceableGdiFile::~CPlaceableGdiFile() = default;

CString CPlaceableGdiFile::GetDescription() const { return LoadToolText(IDS_PLACE_PICTURE); }

CSize CPlaceableGdiFile::GetNaturalSize() const
{
    // (0, 0) stands for no natural size. The test also keeps a zero out of the divisions below.
    if (!m_pPicture || m_pPicture->GetUnitsPerInch() <= 0)
        return CSize(0, 0);
    const CRect& bounds = m_pPicture->GetBounds();
    const int units = m_pPicture->GetUnitsPerInch();
    // A frame 5080 units wide at 2540 units per inch becomes 5080 * 72000 / 2540 = 144000, two
    // inches. MulDiv keeps the product in 64 bits, where a plain int product would soon overflow.
    return CSize(::MulDiv(bounds.Width(), 72000, units), ::MulDiv(bounds.Height(), 72000, units));
}

bool CPlaceableGdiFile::Place(CVectrineView* pView, int spread, const CRect& rect, int position)
{
    CVectrineDoc* pDoc = pView != nullptr ? pView->GetDocument() : nullptr;
    if (pDoc == nullptr || !m_pPicture)
        return false;
    CBaseDoVector objects;
    ImportGdiFile(objects, rect, m_pPicture.get(), &pDoc->GetStoryRoot());
    // The picture is freed whether or not the import gave objects, so a failed import cannot be
    // tried again with this placeable.
    m_pPicture.reset();
    if (objects.empty()) {
        AfxMessageBox(IDS_PLACE_NOTHING_IMPORTABLE, MB_OK);
        return false;
    }
    if (!m_group)
        return AddObjects(pView, spread, objects, position);
    // A group of one is just its object.
    if (objects.size() == 1)
        return AddObject(pView, spread, objects.front().Get(), position);
    Kernel::CPtr<CGroupDo> group = new CGroupDo(objects, 2);
    return AddObject(pView, spread, group.Get(), position);
}

// --- an object built beforehand ------------------------------------------------------------

CPlaceableBaseDo::CPlaceableBaseDo(CBaseDo* pObject) : m_object(pObject) {}

CPlaceableBaseDo::~CPlaceableBaseDo() = default;

CString CPlaceableBaseDo::GetDescription() const { return m_object ? m_object->GetTypeName() : CString(); }

CSize CPlaceableBaseDo::GetNaturalSize() const
{
    return m_object ? m_object->GetBoundsRect(0).Size() : CSize(0, 0);
}

bool CPlaceableBaseDo::Place(CVectrineView* pView, int spread, const CRect& rect, int position)
{
    if (!m_object)
        return false;
    const CRect bounds = m_object->GetBoundsRect(0);
    // The mapping scales by the ratio of the sides, and bounds without width or height give no
    // ratio. Such an object is added at its own position and size.
    if (bounds.Width() != 0 && bounds.Height() != 0)
        m_object->Transform(Q2DLtGeneral(rect, bounds));
    return AddObject(pView, spread, m_object.Get(), position);
}

// --- handing over ------------------------------------------------------------------------

bool BeginPlace(CVectrineView* pView, CPlaceable* pPlaceable, int width, int height, UINT commandId)
{
    // Owned from the first line, so that each early return deletes the placeable; the caller must
    // not use it after a false.
    std::unique_ptr<CPlaceable> placeable(pPlaceable);
    if (pView == nullptr)
        return false;
    CWnd* pMain = AfxGetMainWnd();
    // SendMessage returns only when the command has been handled, so the view can be asked for its
    // new tool straight away. A posted command would still find the old one.
    if (pMain != nullptr && pMain->GetSafeHwnd() != nullptr && pMain != pView)
        pMain->SendMessage(WM_COMMAND, ID_TOOL_OLE);
    else
        pView->OnCmdMsg(ID_TOOL_OLE, CN_COMMAND, nullptr, nullptr);
    auto* pTool = dynamic_cast<CPlaceMt*>(pView->GetTool());
    if (pTool == nullptr)
        return false;
    pTool->SetPlaceable(placeable.release(), width, height, commandId);
    return true;
}

// --- a new embedded object -----------------------------------------------------------------

CPlaceableOleDo::CPlaceableOleDo(CVectrineDoc* pDoc, REFCLSID clsid, bool openAfterPlacing)
    : m_bOpen(openAfterPlacing), m_nKind(KindNew), m_clsid(clsid)
{
    MakeObject(pDoc);
}

CPlaceableOleDo::CPlaceableOleDo(CVectrineDoc* pDoc, const COleInsertDialog& dialog)
    : m_clsid(dialog.GetClassID()), m_nAspect(dialog.GetDrawAspect()), m_hIcon(dialog.GetIconicMetafile())
{
    // The cast relies on MFC's order createNewItem, insertFromFile, linkToFile (0, 1, 2), which
    // matches KindNew, KindFromFile and KindLink.
    m_nKind = static_cast<int>(dialog.GetSelectionType());
    m_bOpen = m_nKind == KindNew;
    if (m_nKind != KindNew)
        m_fileName = dialog.GetPathName();
    MakeObject(pDoc);
}

CPlaceableOleDo::~CPlaceableOleDo() = default;

void CPlaceableOleDo::MakeObject(CVectrineDoc* pDoc)
{
    // The item has no OLE object behind it yet; m_lpObject stays null until CreateItem fills it.
    m_object = new COleDo;
    m_object->SetItem(new CVectrineCntrItem(pDoc, -1));
}

COleDo* CPlaceableOleDo::GetOleObject() const { return m_object.Get(); }

CString CPlaceableOleDo::GetDescription() const { return m_object ? m_object->GetTypeName() : CString(); }

bool CPlaceableOleDo::CreateItem()
{
    COleDoCntrItem* pItem = m_object ? m_object->GetItem() : nullptr;
    if (pItem == nullptr)
        return false;
    // Makes the call repeatable: GetExtent may have created the item already when OnAdded asks
    // again.
    if (pItem->m_lpObject != nullptr)
        return true;
    BOOL made = FALSE;
    TRY {
        switch (m_nKind) {
        case KindFromFile:
            made = pItem->CreateFromFile(m_fileName, CLSID_NULL, OLERENDER_DRAW, 0);
            break;
        case KindLink:
            made = pItem->CreateLinkFromFile(m_fileName, OLERENDER_DRAW, 0);
            break;
        default:
            made = pItem->CreateNewItem(m_clsid, OLERENDER_DRAW, 0);
            break;
        }
    }
    // An exception becomes a plain failure here, so that AddObjects can still take the object back
    // and close its command group.
    CATCH_ALL(e) { made = FALSE; }
    END_CATCH_ALL
    // An icon the item cannot show leaves it showing its content.
    return made != FALSE;
}

bool CPlaceableOleDo::OpenItem()
{
    COleDoCntrItem* pItem = m_object ? m_object->GetItem() : nullptr;
    if (pItem == nullptr)
        return false;
    CWaitCursor wait;
    bool opened = true;
    // SetExtent wants hundredths of a millimetre, 2540 to the inch, while bounds have 72000 to the
    // inch: a width of 144000 becomes 5080.
    TRY {
        const CRect bounds = m_object->GetBoundsRect(0);
        pItem->SetExtent(CSize(::MulDiv(bounds.Width(), 2540, 72000), ::MulDiv(bounds.Height(), 2540, 72000)));
        pItem->DoVerb(OLEIVERB_SHOW, m_pView, nullptr);
    }
    CATCH_ALL(e) { opened = false; }
    END_CATCH_ALL
    return opened;
}

CSize CPlaceableOleDo::GetExtent()
{
    // The kind is tested first, so asking for the extent does not create a new item.
    if (m_nKind == KindNew || !CreateItem())
        return CSize(0, 0);
    CSize extent(0, 0);
    COleDoCntrItem* pItem = m_object->GetItem();
    if (!pItem->GetExtent(&extent, pItem->GetDrawAspect()))
        return CSize(0, 0);
    // The reverse of the conversion in OpenItem: 5080 hundredths of a millimetre become 144000.
    return CSize(::MulDiv(extent.cx, 72000, 2540), ::MulDiv(extent.cy, 72000, 2540));
}

bool CPlaceableOleDo::Place(CVectrineView* pView, int spread, const CRect& rect, int position)
{
    if (!m_object)
        return false;
    // The view and the bounds must be set before AddObject, because OnAdded runs inside that call
    // and OpenItem reads both.
    m_pView = pView;
    m_nSpread = spread;
    m_object->SetBounds(rect);
    const Kernel::CPtr<COleDo> object = m_object;
    const bool added = AddObject(pView, spread, object.Get(), position);
    // Cleared only now: CreateItem and OpenItem reach the item through m_object while AddObject
    // runs. The local pointer keeps the object alive past this line.
    m_object = nullptr;
    return added;
}

// Called by AddObjects when the object is on the spread and selected but not yet recorded for
// undo, so a failure here leaves no step behind.
bool CPlaceableOleDo::OnAdded(const CBaseDoVector& objects)
{
    auto* pObject = objects.empty() ? nullptr : dynamic_cast<COleDo*>(objects.front().Get());
    if (pObject == nullptr)
        return false;
    if (auto* pItem = dynamic_cast<CVectrineCntrItem*>(pObject->GetItem()))
        pItem->UpdateSpread();
    if (!CreateItem())
        return false;
    // Without a wish to open, a created item is enough; otherwise OpenItem decides whether the
    // object stays.
    return !m_bOpen || OpenItem();
}
