#include "commands/targets/styles/EffectCt.h"

#include "commands/targets/StudioNotify.h"
#include "commands/targets/styles/DragFeedback.h"
#include "dialogs/effects/ConvertToBitmapDlg.h"
#include "dialogs/effects/LayerEffectsDlg.h"
#include "dialogs/effects/ThreeDDlg.h"
#include "importexport/ExportOptions.h"
#include "importexport/VectrineDataSource.h"

#include "Vectrine/AttributesRes.h"
#include "Vectrine/MainFrameRes.h"
#include "Vectrine/ViewRes.h"
#include "model/commands/CmdDelete.h"
#include "model/document/Layer.h"
#include "model/document/SpreadRect.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/effects/DoFX.h"
#include "model/objects/BaseDo.h"
#include "model/objects/WebDo.h"
#include "model/objects/ole/OleDo.h"
#include "model/objects/containers/EnvelopeDo.h"
#include "model/objects/pictures/NewBitmapDo.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionQueries.h"
#include "model/stdobj/CommandFunctions.h"
#include "model/undo/DocChangeScope.h"
#include "model/undo/DocEditScope.h"
#include "model/undo/UndoAdd.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoNothing.h"
#include "view/VectrineView.h"

#include <Common/ResString.h>
#include <QuarnGDI/bitmaps/BitmapResource.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <Raster/LayerEffects.h>

IMPLEMENT_DYNAMIC(CEffectCt, CBaseCt)

BEGIN_MESSAGE_MAP(CEffectCt, CBaseCt)
    ON_COMMAND(ID_REMOVE_3D_EFFECTS, &CEffectCt::OnRemove3dEffects)
    ON_UPDATE_COMMAND_UI(ID_REMOVE_3D_EFFECTS, &CEffectCt::EnableAlways)
    ON_COMMAND(ID_FORMAT_FILTER_EFFECTS, &CEffectCt::OnFilterEffects)
    ON_UPDATE_COMMAND_UI(ID_FORMAT_FILTER_EFFECTS, &CEffectCt::OnUpdateSelectionNotEmpty)
    ON_COMMAND(ID_FORMAT_INSTANT_3D, &CEffectCt::OnInstant3d)
    ON_UPDATE_COMMAND_UI(ID_FORMAT_INSTANT_3D, &CEffectCt::OnUpdateSelectionNotEmpty)
    ON_COMMAND(ID_TOOLS_CONVERT_TO_BITMAP, &CEffectCt::OnConvertToBitmap)
    ON_UPDATE_COMMAND_UI(ID_TOOLS_CONVERT_TO_BITMAP, &CEffectCt::OnUpdateSelectionNotEmpty)
    ON_NOTIFY(40, StudioNotifyId, &CEffectCt::OnApplyFilterEffects)
    ON_NOTIFY(41, StudioNotifyId, &CEffectCt::OnEffectDragFeedback)
    ON_NOTIFY(42, StudioNotifyId, &CEffectCt::OnEffectDrop)
END_MESSAGE_MAP()

namespace {

// The curve conversion command, which this target's curve commands answer.
constexpr UINT kConvertToCurves = 32845;
// Where the options of Convert to Bitmap are kept; it always starts as PNG.
constexpr wchar_t kConvertToBitmapKey[] = L"ExportOptionsConvertToBitmap";
constexpr int kPngFormat = 75;

// Filter effects do not go with web objects or instant 3-D; instant 3-D
// takes closed shapes that are neither web nor OLE objects.
bool CanHaveLayerEffects(const CBaseDo& object)
{
    return object.IsEffectsCapable() && dynamic_cast<const CWebDo*>(&object) == nullptr && !object.Has3dEffects();
}

bool CanHave3d(const CBaseDo& object)
{
    return object.Is3dCapable() && dynamic_cast<const CWebDo*>(&object) == nullptr &&
           dynamic_cast<const COleDo*>(&object) == nullptr;
}

} // namespace

void CEffectCt::OnRemove3dEffects()
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr)
        return;
    const CSpreadRect before(pSelection->GetSpreadIndex(), pSelection->GetDisplayBounds());
    {
        const CString description(_T("Remove 3D Effects"));
        CDocEditScope scope(*m_pDoc, &description);
        for (const CBaseDoPtr& object : pSelection->GetObjects()) {
            if (!object)
                continue;
            object->Set3dEffectsEnabled(false);
            object->InvalidateCaches();
        }
        pSelection->RecalcBounds();
    }
    if (m_pView != nullptr) {
        m_pView->InvalidateSpreadRect(before);
        m_pView->InvalidateSpreadRect(CSpreadRect(pSelection->GetSpreadIndex(), pSelection->GetDisplayBounds()));
    }
}

void CEffectCt::OnUpdateSelectionNotEmpty(CCmdUI* pCmdUI)
{
    const CSelection* pSelection = GetSelection();
    pCmdUI->Enable(pSelection != nullptr && pSelection->GetCount() > 0);
}

// --- filter effects and instant 3-D --------------------------------------------------------------

bool CEffectCt::ConfirmSelection(const std::function<bool(const CBaseDo&)>& test, UINT messageId)
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr)
        return false;
    int passing = 0;
    for (int i = 0; i < pSelection->GetCount(); ++i)
        if (const CBaseDo* pObject = pSelection->GetItem(i); pObject != nullptr && test(*pObject))
            ++passing;
    if (passing == pSelection->GetCount())
        return true;
    if (passing > 0) {
        CDocChangeScope scope(*m_pDoc);
        for (int i = pSelection->GetCount() - 1; i >= 0; --i)
            if (const CBaseDo* pObject = pSelection->GetItem(i); pObject == nullptr || !test(*pObject))
                pSelection->RemoveAt(i);
        return true;
    }
    if (pSelection->GetCount() > 0)
        AfxMessageBox(QCResString(messageId), MB_OK);
    return false;
}

void CEffectCt::OnFilterEffects()
{
    if (!ConfirmSelection(CanHaveLayerEffects, IDS_LAYER_EFFECTS_REFUSED))
        return;
    CSelection* pSelection = GetSelection();
    if (pSelection->GetCount() == 0)
        return;
    pSelection->Sort(CSelection::SortStacking);
    CVectrineLayerEffectsDlg dialog(*m_pDoc, m_pView);
    dialog.DoModal();
}

void CEffectCt::OnInstant3d()
{
    if (!ConfirmSelection(CanHave3d, IDS_INSTANT_3D_REFUSED))
        return;
    CSelection* pSelection = GetSelection();
    pSelection->Sort(CSelection::SortStacking);
    if (pSelection->GetCount() > 0 && dynamic_cast<CEnvelopeDo*>(pSelection->GetItem(0)) != nullptr) {
        if (AfxMessageBox(QCResString(IDS_ENVELOPE_TO_CURVES_FOR_3D), MB_YESNO) != IDYES)
            return;
        // The envelope becomes curves first, in a step of its own.
        SendMainWindowCommand(ID_TOOL_POINTER);
        SendMainWindowCommand(kConvertToCurves);
        pSelection = GetSelection();
        pSelection->Sort(CSelection::SortStacking);
    }
    CThreeDDlg dialog(*m_pDoc, m_pView);
    dialog.DoModal();
}

void CEffectCt::OnApplyFilterEffects(NMHDR* pHeader, LRESULT*)
{
    const auto* pEffects = reinterpret_cast<const Raster::CLayerEffects*>(StudioPayload(pHeader));
    if (pEffects != nullptr && !ConfirmSelection(CanHaveLayerEffects, IDS_LAYER_EFFECTS_REFUSED))
        return;
    CSelection* pSelection = GetSelection();
    if (pSelection == nullptr || pSelection->GetCount() == 0)
        return;
    pSelection->Sort(CSelection::SortStacking);
    const CString description = QCResString(IDS_CMD_FILTER_EFFECT);
    CDocEditScope scope(*m_pDoc, &description);
    for (int i = 0; i < pSelection->GetCount(); ++i) {
        CBaseDo* pObject = pSelection->GetItem(i);
        if (pObject == nullptr || !CanHaveLayerEffects(*pObject))
            continue;
        // A new holder: the given effects, or none for a null payload.
        CDoFX effects(pObject);
        if (pEffects != nullptr)
            effects.SetEffects(*pEffects);
        pObject->SetEffects(&effects);
    }
}

void CEffectCt::OnEffectDragFeedback(NMHDR*, LRESULT* pResult)
{
    if (HCURSOR cursor = DragFeedbackCursor(m_pView, IDC_DROP_EFFECT))
        *pResult = reinterpret_cast<LRESULT>(cursor);
}

void CEffectCt::OnEffectDrop(NMHDR* pHeader, LRESULT* pResult)
{
    SelectAtPoint(GetCursorScreenPos());
    OnApplyFilterEffects(pHeader, pResult);
}

// --- convert to bitmap ---------------------------------------------------------------------------

void CEffectCt::OnConvertToBitmap()
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || m_pView == nullptr || pSelection == nullptr || pSelection->GetCount() == 0)
        return;
    const int spreadIndex = pSelection->GetSpreadIndex();
    CSpread* pSpread = m_pDoc->GetSpread(spreadIndex);
    CLayer* pLayer = pSpread != nullptr ? pSpread->GetCurrentLayer() : nullptr;
    if (pLayer == nullptr)
        return;
    // The picture goes where the lowest of the objects was.
    int position = -1;
    for (int i = 0; i < pSelection->GetCount(); ++i) {
        const int index = pLayer->IndexOf(pSelection->GetItem(i));
        if (index >= 0 && (position < 0 || index < position))
            position = index;
    }

    CExportOptions options;
    ReadExportOptions(options, kConvertToBitmapKey);
    options.m_nFormat = kPngFormat;
    const auto boundsWithEffects = [&] {
        CRect bounds(0, 0, 0, 0);
        for (int i = 0; i < pSelection->GetCount(); ++i)
            if (const CBaseDo* pObject = pSelection->GetItem(i))
                bounds.UnionRect(bounds, pObject->GetBoundsRect(2));
        return bounds;
    };
    pSelection->RecalcBounds();
    const CRect bounds = boundsWithEffects();
    CConvertToBitmapDlg dialog(options, bounds, m_pView);
    if (dialog.DoModal() != IDOK)
        return;
    options = dialog.GetOptions();
    WriteExportOptions(options, kConvertToBitmapKey);

    CWaitCursor wait;
    const CSize size = dialog.GetPixelSize();
    const bool keepAlpha = options.m_nBitDepth == 32 || options.m_bTransparent != 0;
    Kernel::CPtr<QuarnGDI::CLtBitmap> picture;
    {
        CVectrineDataSource source(m_pDoc, spreadIndex, pSelection, bounds);
        picture = source.RenderBitmap(size.cx, size.cy, options.m_nResolution, options.m_bAntiAliased != 0, keepAlpha);
    }
    // The render's reference is ours now.
    if (picture)
        picture->Release();
    if (!picture || !picture->IsValid()) {
        AfxMessageBox(QCResString(IDS_UNABLE_TO_CREATE_BITMAP), MB_ICONEXCLAMATION);
        return;
    }
    if (!keepAlpha && options.m_nBitDepth < 24)
        picture->AdjustBitmapDepth(options.m_nBitDepth);

    m_pDoc->OpenCmdGroup();
    const CString description = QCResString(IDS_CMD_CONVERT_TO_BITMAP);
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoNothing, &description);
    const CRect place = boundsWithEffects();
    m_pDoc->DoCmd(Kernel::CPtr<QCCmd>(new CCmdDelete));
    Kernel::CPtr<CNewBitmapDo> pictureObject(new CNewBitmapDo(new QuarnGDI::BitmapResource(picture.Get())));
    pictureObject->SetBounds(place);
    position = std::min(position < 0 ? pLayer->GetCount() : position, pLayer->GetCount());
    pLayer->InsertAt(CBaseDoPtr(pictureObject.Get()), position);
    {
        CDocChangeScope scope(*m_pDoc);
        m_pDoc->GetSelection().SetSingle(pictureObject.Get(), spreadIndex);
    }
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoAdd(m_pDoc->GetSelection()), nullptr);
    m_pDoc->CloseCmdGroup();
}
