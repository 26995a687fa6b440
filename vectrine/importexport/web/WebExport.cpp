#include "importexport/web/WebExport.h"

#include "importexport/ExportOptions.h"
#include "importexport/FilterRegistry.h"
#include "importexport/VectrineDataSource.h"
#include "importexport/web/HTMLPage.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/pictures/QGdiBitmapFile.h"
#include "model/web/HTMLGenerator.h"
#include "model/web/WebObjectVisitor.h"

#include <Kernel/Ptr.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <algorithm>
#include <vector>

namespace {

// Shows the rollover layer of one state (the normal one for the normal
// state) and hides the other rollover layers while the page is rendered.
class CRolloverStateView
{
public:
    CRolloverStateView(CSpread& spread, int state) : m_spread(spread)
    {
        const CLayer* pShown = spread.GetRolloverLayer(state);
        for (int i = 0; i < spread.GetLayerCount(); ++i) {
            CLayer* pLayer = spread.GetLayer(i);
            if (!pLayer->HasFlag(CLayer::FlagRollover))
                continue;
            m_saved.push_back({ pLayer, pLayer->GetFlags() });
            pLayer->SetFlag(CLayer::FlagVisible, pLayer == pShown);
            pLayer->SetFlag(CLayer::FlagPrintable, pLayer == pShown);
        }
    }
    ~CRolloverStateView()
    {
        for (const Saved& saved : m_saved)
            saved.pLayer->SetFlags(saved.flags);
    }
    CRolloverStateView(const CRolloverStateView&) = delete;
    CRolloverStateView& operator=(const CRolloverStateView&) = delete;

private:
    struct Saved {
        CLayer* pLayer;
        int flags;
    };
    CSpread& m_spread;
    std::vector<Saved> m_saved;
};

// The folder (with its separator), base name and extension of a path.
void SplitTarget(const CString& path, CString& folder, CString& baseName, CString& extension)
{
    const int slash = std::max(path.ReverseFind(L'/'), path.ReverseFind(L'\\'));
    folder = path.Left(slash + 1);
    const CString name = path.Mid(slash + 1);
    const int dot = name.ReverseFind(L'.');
    baseName = dot >= 0 ? name.Left(dot) : name;
    extension = dot >= 0 ? name.Mid(dot + 1) : CString();
}

} // namespace

WebExportResult WriteWebExport(CVectrineDoc* pDoc, int spreadIndex, const CExportOptions& options,
                               const CString& targetPath)
{
    WebExportResult result;
    result.code = CFilter::ConversionFailed;
    if (pDoc == nullptr || spreadIndex < 0 || spreadIndex >= pDoc->GetSpreadCount() || targetPath.IsEmpty())
        return result;
    CSpread* pSpread = pDoc->GetSpread(spreadIndex);
    CVectrineDataSource source(pDoc, spreadIndex, options);

    CHTMLGenerator layout;
    CString folder, baseName, extension;
    SplitTarget(targetPath, folder, baseName, extension);
    layout.SetArea(source.GetRect());
    if (!folder.IsEmpty())
        layout.SetFolder(folder);
    layout.SetBaseName(baseName);
    layout.SetExtension(extension);
    if (options.m_bImageSlices) {
        CImageSliceAddVisitor slices(layout, pSpread);
        pSpread->GetWebLayer()->Accept(slices);
    }
    if (options.m_bImageMaps) {
        CImageMapAddVisitor hotspots(layout);
        pSpread->GetWebLayer()->Accept(hotspots);
    }

    CExportOptions imageOptions = options;
    static const int kStates[] = { CHTMLGenerator::StateNormal, CHTMLGenerator::StateOver, CHTMLGenerator::StateDown,
                                   CHTMLGenerator::StateDownOver };
    bool laidOut = false;
    result.code = CFilter::Done;
    for (const int state : kStates) {
        if (laidOut && !layout.HasStateAnywhere(state))
            continue;
        Kernel::CPtr<QuarnGDI::CLtBitmap> page;
        {
            CRolloverStateView view(*pSpread, state);
            page.Attach(source.RenderBitmapForOptions(options, true));
        }
        if (!page) {
            result.code = CFilter::ConversionFailed;
            break;
        }
        if (!laidOut) {
            // The page's pixel size is the layout's.
            layout.BuildLayout(page->Width(), page->Height());
            result.cells = layout.GetCellCount();
            laidOut = true;
        }
        for (int i = 0; i < layout.GetCellCount() && result.code == CFilter::Done; ++i) {
            if (!layout.SliceHasState(i, state))
                continue;
            Kernel::CPtr<QuarnGDI::CLtBitmap> cell;
            cell.Attach(layout.GetSliceBitmap(i, *page));
            if (!cell)
                continue;
            CQGdiBitmapFile picture(cell.Get());
            const int code = GetFilterRegistry().ExportPicture(layout.GetSliceFilePath(i, state), &picture, 0, nullptr, &imageOptions);
            if (code != CFilter::Done)
                result.code = code;
            else
                ++result.images;
        }
        if (result.code != CFilter::Done)
            break;
    }
    if (result.code != CFilter::Done || !options.m_bHtmlPage)
        return result;

    const CHTMLPage webPage(layout);
    result.pageWritten = webPage.WritePage();
    if (result.pageWritten && layout.GetCellCount() > 1) {
        result.shimWritten = webPage.WriteShim();
        if (!result.shimWritten)
            result.code = CFilter::ConversionFailed;
    }
    return result;
}
