/*
 * Keeps a spread's web layer visible while a hotspot tool is active and places finished curves in
 * the document as hotspot objects. Activation and deactivation run the base tool's step first and
 * then one of two static helpers. These take the view, and where needed the document, as
 * arguments, so a tool outside this class can call them too.
 */
#include "tools/web/ImageMapMt.h"

#include "Vectrine/EffectToolsRes.h"
#include "model/document/DocHint.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/ImageMapDo.h"
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"
#include "model/undo/ObjectPlacing.h"
#include "model/web/WebLayer.h"
#include "tools/ToolText.h"
#include "view/VectrineView.h"

#include <Kernel/Ptr.h>

void CImageMapMt::ShowWebLayer(CVectrineView* pView, int spread)
{
    CSpread* pSpread = pView != nullptr && pView->GetDocument() != nullptr ? pView->GetDocument()->GetSpread(spread) : nullptr;
    CWebLayer* pWeb = pSpread != nullptr ? pSpread->GetWebLayer() : nullptr;
    // A layer that is already visible returns here, which spares the view a repaint.
    if (pWeb == nullptr || pWeb->HasFlag(CLayer::FlagVisible))
        return;
    pWeb->SetFlag(CLayer::FlagVisible, true);
    pView->InvalidateClient();
}

void CImageMapMt::HideWebLayer(CVectrineView* pView, CVectrineDoc* pDoc, int spread)
{
    // With the preference set, the selection is left alone as well as the layer.
    if (pView == nullptr || pDoc == nullptr || CPreferences::Layers().IsViewWebLayer())
        return;
    pDoc->OpenCmdGroup();
    pDoc->BroadcastHint(DocHint::BeginChange);
    pDoc->BroadcastHint(DocHint::ObjectsRemoving);
    // The selection is emptied before the layer goes, so that nothing stays selected on a layer
    // that can't be seen.
    pView->GetSelection()->RemoveAll();
    pDoc->BroadcastHint(DocHint::EndChange);
    pDoc->CloseCmdGroup();
    CSpread* pSpread = pDoc->GetSpread(spread);
    if (CWebLayer* pWeb = pSpread != nullptr ? pSpread->GetWebLayer() : nullptr)
        pWeb->SetFlag(CLayer::FlagVisible, false);
    pView->InvalidateClient();
}

void CImageMapMt::Activate(CVectrineView* pView)
{
    CBaseMt::Activate(pView);
    if (pView != nullptr)
        ShowWebLayer(pView, pView->GetCurrentSpreadIndex());
}

void CImageMapMt::Deactivate(CVectrineView* pView)
{
    CBaseMt::Deactivate(pView);
    if (pView != nullptr)
        HideWebLayer(pView, m_pDoc, pView->GetCurrentSpreadIndex());
}

void CImageMapMt::AddHotspot(int spread, const Q2DCurve& curve)
{
    if (m_pDoc == nullptr)
        return;
    Kernel::CPtr<CImageMapDo> hotspot(new CImageMapDo(curve));
    AddNewObject(m_pDoc, hotspot.Get(), spread, LoadToolText(IDS_WEB_CREATE_HOTSPOT));
}
