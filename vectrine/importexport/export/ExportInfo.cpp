/*
 * Answers an export plug-in's questions about the document and draws its pages or layers into the
 * plug-in's render context. Layer queries go through GetLayer and page queries through IsSpread,
 * so a bad index or a null document gives an empty answer instead of a bad access. Both render
 * methods put the program's resource handle in force for the length of the call.
 */
#include "importexport/export/ExportInfo.h"

#include "importexport/export/PublishPdfStatusDlg.h"
#include "model/document/DrawingScale.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/host/AutosaveHold.h"

#include <QuarnGDI/contexts/RenderContextStack.h>

#include <afxwin.h>

namespace {

// The program's resources while the document renders, the plug-in's again
// on every way out.
class CResourceSwitch
{
public:
    explicit CResourceSwitch(HINSTANCE hResources) : m_hSaved(AfxGetResourceHandle()) { AfxSetResourceHandle(hResources); }
    ~CResourceSwitch() { AfxSetResourceHandle(m_hSaved); }
    CResourceSwitch(const CResourceSwitch&) = delete;
    CResourceSwitch& operator=(const CResourceSwitch&) = delete;

private:
    HINSTANCE m_hSaved;
};

} // namespace

// The document pointer is kept, not owned, so the document must outlive this object; null is
// allowed and is checked for by the methods that use it.
CExportInfo::CExportInfo(HWND hOwner, const QCFileName& fileName, CVectrineDoc* pDoc)
    : m_hOwner(hOwner), m_fileName(fileName), m_pDoc(pDoc), m_hResources(AfxGetResourceHandle())
{
}

CString CExportInfo::GetPathName() const
{
    return m_fileName.GetPathName();
}

CString CExportInfo::GetExtension() const
{
    return m_fileName.GetExt();
}

int CExportInfo::GetDrawingScaleUnit() const
{
    return m_pDoc != nullptr ? m_pDoc->GetDrawingScale().GetPageUnit() : 1;
}

int CExportInfo::GetLayerCount() const
{
    // Layers are counted on the first spread, whatever page is being exported.
    return m_pDoc != nullptr && m_pDoc->GetSpreadCount() > 0 ? m_pDoc->GetSpread(0)->GetLayerCount() : 0;
}

CLayer* CExportInfo::GetLayer(int layer) const
{
    // GetLayerCount is 0 without a document or spread, so the range check also guards the
    // dereferences after it.
    return layer >= 0 && layer < GetLayerCount() ? m_pDoc->GetSpread(0)->GetLayer(layer) : nullptr;
}

CString CExportInfo::GetLayerName(int layer) const
{
    const CLayer* pLayer = GetLayer(layer);
    return pLayer != nullptr ? pLayer->GetName() : CString();
}

int CExportInfo::GetLayerColour(int layer) const
{
    const CLayer* pLayer = GetLayer(layer);
    return pLayer != nullptr ? static_cast<int>(pLayer->GetColour()) : 0;
}

bool CExportInfo::IsLayerVisible(int layer) const
{
    const CLayer* pLayer = GetLayer(layer);
    return pLayer != nullptr && pLayer->HasFlag(CLayer::FlagVisible);
}

bool CExportInfo::IsLayerLocked(int layer) const
{
    const CLayer* pLayer = GetLayer(layer);
    return pLayer != nullptr && pLayer->HasFlag(CLayer::FlagLocked);
}

bool CExportInfo::IsLayerPrintable(int layer) const
{
    const CLayer* pLayer = GetLayer(layer);
    return pLayer != nullptr && pLayer->HasFlag(CLayer::FlagPrintable);
}

int CExportInfo::GetPageCount() const
{
    return m_pDoc != nullptr ? m_pDoc->GetPageCount() : 0;
}

bool CExportInfo::IsSpread(int page) const
{
    return m_pDoc != nullptr && page >= 0 && page < m_pDoc->GetSpreadCount() && m_pDoc->GetSpread(page)->GetPageCount() > 0;
}

// The size is that of the spread's first page; an index that names no spread gives 0 by 0.
CSize CExportInfo::GetPageSize(int page) const
{
    if (!IsSpread(page))
        return CSize(0, 0);
    const CRect rect = m_pDoc->GetSpread(page)->GetPageRect(0);
    return CSize(rect.Width(), rect.Height());
}

// A negative page asks for the whole document. With three pages, -1 draws 0 to 2, while 1 draws
// just that one.
bool CExportInfo::RenderPage(QuarnGDI::CRenderContextStack* pStack, int page, CString* pCaption)
{
    if (pStack == nullptr || m_pDoc == nullptr)
        return false;
    // Every page asked for must exist: a page count above the spreads (pages
    // side by side) names spreads that are not there.
    const int first = page < 0 ? 0 : page;
    const int last = page < 0 ? GetPageCount() - 1 : page;
    for (int i = first; i <= last; ++i)
        if (!IsSpread(i))
            return false;
    // An empty document asked for all pages has first 0 and last -1, so the loop above checks
    // nothing and this test refuses it.
    if (first > last)
        return false;
    // Declared before the status window, so the program's resources are in force when it is
    // created and still are when it is destroyed.
    CResourceSwitch resources(m_hResources);
    m_pDoc->InitPrintInfo();

    CPublishPdfStatusDlg status;
    if (!status.Create())
        return false;
    if (pCaption != nullptr)
        status.SetWindowText(*pCaption);
    status.ShowWindow(SW_SHOW);
    // However many pages, the window counts one.
    status.SetTotal(1);
    status.UpdateWindow();
    if (!status.PumpStatusMessages())
        return false;

    // A cancel stops before the next page; the pages drawn stay drawn, and
    // only a run that drew every page asked for answers true.
    // No recovery copy is written while pages render.
    CAutosaveHoldScope hold(dynamic_cast<IAutosaveHold*>(m_pDoc->GetRecoveryCopy()));
    for (int i = first; i <= last; ++i) {
        m_pDoc->GetSpread(i)->Render(*pStack, CSpread::DrawFlagLayers);
        // The page has already been drawn here. Of pages 0 to 2, a cancel noticed after page 1
        // answers false, one after page 2 answers true.
        if (status.IsCancelled())
            return i == last;
        status.Step();
        status.UpdateWindow();
        if (!status.PumpStatusMessages())
            return i == last;
    }
    return true;
}

// Draws one layer without a status window or a hold on the recovery copy. Unlike RenderPage, it
// takes no negative page, and the layer is checked against the spread asked for, not the first
// one.
bool CExportInfo::RenderLayer(QuarnGDI::CRenderContextStack* pStack, int page, int layer)
{
    if (pStack == nullptr || m_pDoc == nullptr || !IsSpread(page))
        return false;
    CSpread* pSpread = m_pDoc->GetSpread(page);
    if (layer < 0 || layer >= pSpread->GetLayerCount())
        return false;
    CResourceSwitch resources(m_hResources);
    pSpread->GetLayer(layer)->Render(*pStack);
    return true;
}
