// A test export plug-in in a library of its own: its exporter calls every
// operation of the export interface, renders into a bitmap context of its
// own and keeps what it saw in the test's run record.
#include "ExportPluginRun.h"

#include "importexport/export/Exporter.h"
#include "importexport/export/IExportInfo.h"

#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>

#include <afxwin.h>

namespace {

// Looks at the status window on each drawing, and cancels it when asked.
class CWatchingRC : public QuarnGDI::CBitmapRC
{
public:
    // The record is held by reference and has to outlive the context.
    explicit CWatchingRC(ExportPluginRun& run) : m_run(run) {}

protected:
    void FillDevicePath(const QuarnGDI::CDevicePath& path, bool evenOdd, const QuarnGDI::CFill& fill,
                        const QuarnGDI::CFill* pTransparency, const QuarnGDI::CDrawState& state) override
    {
        // The window is found by its title, the same caption that Save passes to RenderPage.
        HWND status = ::FindWindowW(nullptr, m_run.caption);
        wchar_t label[64] = {};
        if (status != nullptr)
            ::GetDlgItemTextW(status, 2720, label, 64);
        // The label is stored before the cancel test below, so a size of 1 there means the first
        // drawing.
        m_run.statusLabels.push_back(status != nullptr ? CString(label) : CString(L"(no status window)"));
        m_run.resourcesWhileDrawing.push_back(AfxGetResourceHandle());
        if (m_run.onDrawing)
            m_run.onDrawing();
        // Posted and not sent, so the cancel waits in the queue while this drawing is finished.
        // That is why the first square is still on the bitmap.
        if (m_run.cancelOnFirstDrawing && status != nullptr && m_run.statusLabels.size() == 1)
            ::PostMessageW(status, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        // The real fill must still happen, since Save reads the pixels afterwards.
        QuarnGDI::CBitmapRC::FillDevicePath(path, evenOdd, fill, pTransparency, state);
    }

private:
    ExportPluginRun& m_run;
};

class CTestExporter : public CExporter
{
public:
    explicit CTestExporter(ExportPluginRun& run) : m_run(run) {}

    bool Save(IExportInfo* pInfo) override
    {
        ExportPluginRun& r = m_run;
        // Switched before the first query, as a plug-in with resources of its own would do.
        // RenderPage then has to change to the program's handle and back.
        AfxSetResourceHandle(r.pluginResources);
        r.path = pInfo->GetPathName();
        r.extension = pInfo->GetExtension();
        r.owner = pInfo->GetOwnerWindow();
        r.scaleUnit = pInfo->GetDrawingScaleUnit();
        r.layerCount = pInfo->GetLayerCount();
        // One step beyond either end, to record the answers for indexes out of range.
        for (int i = -1; i <= r.layerCount; ++i) {
            r.layerNames.push_back(pInfo->GetLayerName(i));
            r.layerColours.push_back(pInfo->GetLayerColour(i));
            r.visible.push_back(pInfo->IsLayerVisible(i));
            r.locked.push_back(pInfo->IsLayerLocked(i));
            r.printable.push_back(pInfo->IsLayerPrintable(i));
        }
        r.pageCount = pInfo->GetPageCount();
        for (int i = -1; i <= r.pageCount; ++i)
            r.pageSizes.push_back(pInfo->GetPageSize(i));

        // A bitmap of one page, 30 pixels a side.
        const CSize size = pInfo->GetPageSize(0);
        CWatchingRC target(r);
        const CRect page(0, 0, size.cx, size.cy);
        if (!target.Create(30, 30, &page))
            return false;
        // A white ground lets any drawn pixel be told by not being white.
        target.Clear(RGB(255, 255, 255));
        QuarnGDI::CRenderContextStack stack(&target);
        if (r.quitBeforeRendering)
            ::PostQuitMessage(0);
        // The rendered spreads share this one bitmap, so their squares add up on it.
        r.rendered = pInfo->RenderPage(&stack, r.page, &r.caption);
        r.resourcesAfter = AfxGetResourceHandle();
        // Columns 5, 15 and 25 are the middles of the thirds. The mask drops the top byte, leaving
        // only the colour.
        for (int x : { 5, 15, 25 })
            r.pixels.push_back((target.GetPixel(x, 15) & 0xFFFFFF) != 0xFFFFFF);
        return true;
    }

private:
    ExportPluginRun& m_run;
};

} // namespace

// The caller owns the exporter, and the record must outlive it.
extern "C" __attribute__((visibility("default"))) CExporter* VnMakeTestExporter(ExportPluginRun* pRun)
{
    return new CTestExporter(*pRun);
}
