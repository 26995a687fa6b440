/*
 * Runs one export from the settings sheet to the finished plotter file. Save brackets the run with
 * the plug-in's resources and turns anything thrown into a message and false. Export shows the
 * sheet, opens the file, writes the header and has the host render the chosen page into it. The
 * header must be written before rendering begins, and closing the file puts it under the chosen
 * name.
 */
#include <QuarnHPGL/HPGLExporter.h>
#include <QuarnHPGL/HPGLFile.h>
#include <QuarnHPGL/HPGLModule.h>
#include <QuarnHPGL/HPGLRenderContext.h>
#include <QuarnHPGL/HPGLSettingsDlg.h>

#include "QuarnHPGLImportExportRes.h"
#include "importexport/export/IExportInfo.h"

#include <QuarnGDI/contexts/RenderContextStack.h>

#include <afxwin.h>

#include <exception>

namespace QuarnHPGL {

namespace {

// The plug-in's resources while it runs, the host's again on every way out.
class CResourceScope
{
public:
    CResourceScope() : m_hSaved(AfxGetResourceHandle()) { AfxSetResourceHandle(GetResourceModule()); }
    ~CResourceScope() { AfxSetResourceHandle(m_hSaved); }
    CResourceScope(const CResourceScope&) = delete;
    CResourceScope& operator=(const CResourceScope&) = delete;

private:
    HINSTANCE m_hSaved;
};

bool Export(IExportInfo* pInfo)
{
    CHPGLSettings settings;
    settings.pageCount = pInfo->GetPageCount();
    settings.page = 0;
    settings.plotterUnits = kDefaultPlotterUnits;
    {
        CHPGLSettingsDlg sheet(&settings, nullptr);
        if (sheet.DoModal() != IDOK)
            return false;
    }
    // No selection in the page list comes back as -1. Save has checked that there is at least one
    // page, so the result lies between 0 and pageCount - 1.
    if (settings.page >= settings.pageCount)
        settings.page = settings.pageCount - 1;
    if (settings.page < 0)
        settings.page = 0;

    const CString path = pInfo->GetPathName();
    // Declared before the context, so the context's pointer to it stays valid to the end. If
    // rendering throws, the file's destructor removes the partial file and the target stays as it
    // was.
    CHPGLFile file;
    CFileException error(CFileException::none, -1, path);
    if (!file.Open(path, &error)) {
        error.ReportError(MB_OK);
        return false;
    }
    const CSize pageSize = pInfo->GetPageSize(settings.page);
    CHPGLRenderContext context(&settings, pageSize);
    file.SetPlotterUnits(settings.plotterUnits);
    file.WriteHeader(settings);
    context.SetFile(&file);
    {
        QuarnGDI::CRenderContextStack stack(&context);
        CString caption = LoadHPGLString(IDS_HPGL_PROGRESS);
        // A cancel still closes the file with its trailer.
        pInfo->RenderPage(&stack, settings.page, &caption);
    }
    // Throws when the file cannot be moved to its final name; Save reports it.
    file.Close();
    return true;
}

} // namespace

CHPGLExporter::CHPGLExporter() = default;
CHPGLExporter::CHPGLExporter(const CHPGLExporter&) : CExporter() {}
CHPGLExporter& CHPGLExporter::operator=(const CHPGLExporter&)
{
    return *this;
}
CHPGLExporter::~CHPGLExporter() = default;

bool CHPGLExporter::Save(IExportInfo* pInfo)
{
    CResourceScope resources;
    if (pInfo == nullptr || pInfo->GetPageCount() < 1)
        return false;
    // Nothing thrown here may cross into the host: a file error is reported
    // once and the export has failed.
    try {
        return Export(pInfo);
    } catch (CException* e) {
        e->ReportError(MB_OK);
        e->Delete();
    } catch (const std::exception&) {
        CFileException(CFileException::genericException, -1, pInfo->GetPathName()).ReportError(MB_OK);
    } catch (...) {
        CFileException(CFileException::genericException, -1, pInfo->GetPathName()).ReportError(MB_OK);
    }
    return false;
}

} // namespace QuarnHPGL
