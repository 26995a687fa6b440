/*
 * Cuts a spread into cell images, one set for each rollover state, and writes the web page that
 * joins them. The layout object is the shared state: it is given the area, the names and the
 * slices and hotspots, then built from the size of the first rendered bitmap, and afterwards
 * supplies cell bitmaps, file paths and the page. For each state the spread's layers are switched
 * briefly, the whole spread is rendered once, and the cells are cut from that bitmap. The first
 * failure ends the work.
 */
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

// Shows a rollover state as the view does when its layer is made current
// (that layer alone); the normal state without a layer of its own shows the
// drawing's own layers. Everything is put back afterwards. A spread without
// rollover layers is left alone.
class CRolloverStateView
{
public:
    // Saves the current layer and every layer's flags before changing anything, then picks the
    // layer to show. Three cases follow: the state has a layer of its own; it has none and a
    // rollover layer (or no layer) is current; or it has none and one of the drawing's own layers
    // is current.
    CRolloverStateView(CSpread& spread, int state) : m_spread(spread), m_current(spread.GetCurrentLayerIndex())
    {
        bool rollovers = false;
        for (int i = 0; i < spread.GetLayerCount(); ++i) {
            m_flags.push_back(spread.GetLayer(i)->GetFlags());
            rollovers = rollovers || spread.GetLayer(i)->HasFlag(CLayer::FlagRollover);
        }
        if (!rollovers)
            return;
        int shown = spread.FindRolloverLayer(state);
        const CLayer* pCurrent = spread.GetCurrentLayer();
        // Here the own layers may have been hidden, so all of them are turned on and all rollover
        // layers off. The first own layer becomes the current one.
        if (shown < 0 && (pCurrent == nullptr || pCurrent->HasFlag(CLayer::FlagRollover))) {
            // The rollover layer made current hid the others.
            for (int i = 0; i < spread.GetLayerCount(); ++i) {
                CLayer* pLayer = spread.GetLayer(i);
                const bool own = !pLayer->HasFlag(CLayer::FlagRollover);
                pLayer->SetFlag(CLayer::FlagVisible, own);
                pLayer->SetFlag(CLayer::FlagPrintable, own);
                if (own && shown < 0)
                    shown = i;
            }
        } else if (shown < 0) {
            // An own layer is current, so only the rollover layers are hidden. The own layers keep
            // their flags, and one the user has hidden stays hidden.
            for (int i = 0; i < spread.GetLayerCount(); ++i)
                if (spread.GetLayer(i)->HasFlag(CLayer::FlagRollover)) {
                    spread.GetLayer(i)->SetFlag(CLayer::FlagVisible, false);
                    spread.GetLayer(i)->SetFlag(CLayer::FlagPrintable, false);
                }
            shown = m_current;
        }
        // Making a rollover layer current is what shows it alone. If the wanted layer is current
        // already, nothing is touched.
        if (shown != m_current) {
            spread.SetCurrentLayer(shown);
            m_changedCurrent = true;
        }
    }
    ~CRolloverStateView()
    {
        // The current layer goes back first, because changing it can alter the visibility of
        // others; the saved flags then have the last word.
        if (m_changedCurrent)
            m_spread.SetCurrentLayer(m_current);
        for (int i = 0; i < m_spread.GetLayerCount() && i < static_cast<int>(m_flags.size()); ++i)
            m_spread.GetLayer(i)->SetFlags(m_flags[static_cast<size_t>(i)]);
    }
    // A copy would put the layers back a second time, possibly over later changes.
    CRolloverStateView(const CRolloverStateView&) = delete;
    CRolloverStateView& operator=(const CRolloverStateView&) = delete;

private:
    CSpread& m_spread;
    int m_current;
    bool m_changedCurrent { false };
    std::vector<int> m_flags;
};

// The folder (with its separator), base name and extension of a path.
void SplitTarget(const CString& path, CString& folder, CString& baseName, CString& extension)
{
    // The later of the two separators counts, and only a dot in the name itself starts an
    // extension: "C:\web\a.b\menu.gif" gives "C:\web\a.b\", "menu" and "gif". Without a separator
    // both searches give -1, so the folder is empty and the whole path is the name.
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
    // The failure code is set first, so the early return for bad arguments reports it.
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
    // Slices and hotspots must be in the layout before BuildLayout, which runs once the first
    // bitmap is there.
    if (options.m_bImageSlices) {
        CImageSliceAddVisitor slices(layout, pSpread);
        pSpread->GetWebLayer()->Accept(slices);
    }
    if (options.m_bImageMaps) {
        CImageMapAddVisitor hotspots(layout);
        pSpread->GetWebLayer()->Accept(hotspots);
    }

    // The filter takes its options through a pointer it may write to, so it gets a copy and the
    // caller's options stay unchanged.
    CExportOptions imageOptions = options;
    static const int kStates[] = { CHTMLGenerator::StateNormal, CHTMLGenerator::StateOver, CHTMLGenerator::StateDown,
                                   CHTMLGenerator::StateDownOver };
    bool laidOut = false;
    result.code = CFilter::Done;
    for (const int state : kStates) {
        // The first pass always renders, since the layout needs a bitmap's size before it can be
        // asked about states. Later states are rendered only if some cell has them.
        if (laidOut && !layout.HasStateAnywhere(state))
            continue;
        Kernel::CPtr<QuarnGDI::CLtBitmap> page;
        {
            // The view lives for this block alone: the layers are back in place before any cell is
            // cut or written, whether or not a bitmap came back.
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
        // Stops at the first image that fails. If four cells have the normal state and two of them
        // also the over state, six images are counted.
        for (int i = 0; i < layout.GetCellCount() && result.code == CFilter::Done; ++i) {
            if (!layout.SliceHasState(i, state))
                continue;
            Kernel::CPtr<QuarnGDI::CLtBitmap> cell;
            cell.Attach(layout.GetSliceBitmap(i, *page));
            // A cell without a bitmap is passed over; it is neither a failure nor counted.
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
    // The page is written only after every image has succeeded, so it is not made for a
    // half-written set.
    if (result.code != CFilter::Done || !options.m_bHtmlPage)
        return result;

    const CHTMLPage webPage(layout);
    result.pageWritten = webPage.WritePage();
    // A single cell needs no spacer to hold the table in shape.
    if (result.pageWritten && layout.GetCellCount() > 1) {
        result.shimWritten = webPage.WriteShim();
        if (!result.shimWritten)
            result.code = CFilter::ConversionFailed;
    }
    return result;
}

// No slices or hotspots are added, so the layout is one cell of the given size. The picture file
// itself is not opened; only its path is used, for the names.
bool WriteAnimationWebPage(const CString& picturePath, int width, int height)
{
    CHTMLGenerator layout;
    CString folder, baseName, extension;
    SplitTarget(picturePath, folder, baseName, extension);
    if (!folder.IsEmpty())
        layout.SetFolder(folder);
    layout.SetBaseName(baseName);
    layout.SetExtension(extension);
    layout.BuildLayout(width, height);
    return CHTMLPage(layout).WritePage();
}
