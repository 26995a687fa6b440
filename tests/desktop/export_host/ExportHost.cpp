// A host of the export sheet for the desktop flows, as a program that exports
// a timeline would have it: the sheet's Basic and Advanced tabs over the five
// shipped template files (copied into the folder given, so template edits stay
// there), then the export run under its progress dialog, as often as the user
// confirms the sheet. The timeline is one grey still an hour long (a
// flat picture encodes quickly: a run over all of it lasts long enough to
// cancel).
//
//   vn_export_host FOLDER
//
// The log (standard output) gives, once the sheet shows, where its tabs lie on
// the screen ("tab0 x y w h", "tab1 ..."), for the flows' clicks; after each
// run "exported STATE RANGE FILETYPE|TEMPLATE|PATH" (STATE 1 cancelled,
// 2 complete, 3 failed; RANGE the seconds exported); "closed" at the end.
// Before each run "exporting RANGE", so a flow can stop a run it did not ask;
// "pass N" when a run in passes starts its Nth.
#include "AVUI/ExportAdvanced.h"
#include "AVUI/ExportDialog.h"
#include "AVUI/ExportFile.h"
#include "AVUI/GraphExport.h"

#include "engine/RenderEngine.h"
#include "engine/formats/AudioStreamInfo.h"
#include "engine/formats/VideoStreamInfo.h"
#include "records/AudioRenderUser.h"
#include "records/VideoRenderUser.h"

#include <afxcmn.h>
#include <vnimaging.h>
#include <vnpath.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::UI;
namespace fs = std::filesystem;

namespace {

constexpr UINT_PTR kPollTimer = 1;
const char* const kTemplateFiles[] = { "AVI.xml", "MPG.xml", "WAV.xml", "WMV.xml", "MOV.xml" };

CString Wide(const fs::path& path) { return CString(VnFromNativePath(path.string()).c_str()); }

std::string Narrow(const CString& text) { return VnToNativePath(text.GetString()); }

// The five file types over the folder's copies of the template files.
class HostFactory : public CExportFileTypeFactory
{
public:
    explicit HostFactory(fs::path templates) : CExportFileTypeFactory(m_video, m_audio), m_templates(std::move(templates))
    {
    }
    bool Init() override { return true; }
    int GetFileTypeCount() const override { return int(std::size(kTemplateFiles)); }
    CExportFileType* CreateFileType(int index) const override
    {
        if (index < 0 || index >= GetFileTypeCount())
            return nullptr;
        auto* type = new CGraphExportFileType(Wide(m_templates / kTemplateFiles[index]));
        type->Init(nullptr);
        return type;
    }

private:
    CVideoStreamInfo m_video;
    CAudioStreamInfo m_audio;
    fs::path m_templates;
};

class Owner : public CExportDialogOwner
{
public:
    ExportAction CheckCache(CExportTemplate&) override { return CExportDialogOwner::Export; }
};

// The program's main window: it tells where the sheet's tabs lie once shown.
class HostWindow : public CWnd
{
public:
    HostWindow()
    {
        CreateEx(0, AfxRegisterWndClass(0), L"Export Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 80, nullptr,
                 nullptr);
        SetTimer(kPollTimer, 100, nullptr);
    }
    void Watch(CPropertySheet* sheet)
    {
        m_sheet = sheet;
        m_reported = false;
        m_seen.clear();
        m_steady = 0;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER && wParam == kPollTimer)
            Poll();
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    void Poll()
    {
        if (m_reported || m_sheet == nullptr || m_sheet->GetSafeHwnd() == nullptr || !m_sheet->IsWindowVisible())
            return;
        CTabCtrl* tabs = m_sheet->GetTabControl();
        if (tabs == nullptr || tabs->GetItemCount() < 2)
            return;
        std::vector<CRect> items;
        for (int i = 0; i < tabs->GetItemCount(); ++i) {
            CRect item;
            tabs->GetItemRect(i, item);
            tabs->ClientToScreen(item);
            items.push_back(item);
        }
        // Told once the places have stayed put for three polls: a sheet shown
        // again is placed and framed by the desktop a moment after it shows.
        m_steady = items == m_seen ? m_steady + 1 : 0;
        m_seen = items;
        if (m_steady < 3)
            return;
        for (size_t i = 0; i < items.size(); ++i)
            std::printf("tab%zu %d %d %d %d\n", i, int(items[i].left), int(items[i].top), items[i].Width(),
                        items[i].Height());
        std::fflush(stdout);
        m_reported = true;
    }

    CPropertySheet* m_sheet { nullptr };
    bool m_reported { false };
    std::vector<CRect> m_seen;
    int m_steady { 0 };
};

// A grey still, shown for the whole timeline, with silence beside it.
Kernel::CPtr<CRenderEngine> MakeEngine(const fs::path& folder, CTRange& range)
{
    IMGBITMAPHANDLE bitmap {};
    bitmap.uStructSize = sizeof(bitmap);
    ImgCreateBitmap(&bitmap, 320, 240, 24);
    std::fill_n(bitmap.Data, bitmap.BytesPerLine * 240, 90);
    const CString still = Wide(folder / "still.png");
    const bool saved = ImgSaveFile(still, &bitmap, IMG_FILE_PNG, 0, 0) == IMG_SUCCESS;
    ImgFreeBitmap(&bitmap);
    Kernel::CPtr<CRenderEngine> engine = new CRenderEngine;
    if (!saved || !engine->Init(true))
        return nullptr;
    CVideoStreamInfo video;
    video.SetFrameRate(25.0);
    CAudioStreamInfo audio;
    engine->SetFormats(&audio, &video);
    CVideoRenderUser* pictures = engine->OpenVideoRender();
    CAudioRenderUser* sound = engine->OpenAudioRender();
    const CTPos end(3600.0);
    pictures->PushClipRange(CTRange(CTPos(), end));
    pictures->Compose(still, 0, CTPos(), end, true, nullptr);
    pictures->PopClipRange();
    engine->CloseVideoRender(pictures, false);
    engine->CloseAudioRender(sound, false);
    range = CTRange(CTPos(), end);
    return engine;
}

// The progress dialog, telling each pass it starts ("pass N") once it shows it.
class LoggedProgress : public CGraphExportProgressDlg
{
public:
    using CGraphExportProgressDlg::CGraphExportProgressDlg;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const int pass = GetPass();
        const LRESULT result = CGraphExportProgressDlg::WindowProc(message, wParam, lParam);
        if (message == WM_AVUI_EXPORT_NOTICE && GetPass() != pass) {
            std::printf("pass %d\n", GetPass());
            std::fflush(stdout);
        }
        return result;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: vn_export_host FOLDER\n");
        return 2;
    }
    const fs::path folder = argv[1];
    const fs::path templates = folder / "templates";
    std::error_code error;
    fs::create_directories(templates, error);
    for (const char* name : kTemplateFiles)
        if (!fs::exists(templates / name))
            fs::copy_file(fs::path(VN_SHIPPED_TEMPLATES) / name, templates / name, error);

    // The template files are read on this thread, which stays out of COM's
    // multithreaded apartment.
    CWinApp app(L"Export Host");
    CTRange timeline;
    Kernel::CPtr<CRenderEngine> engine = MakeEngine(folder, timeline);
    if (!engine) {
        std::fprintf(stderr, "no engine\n");
        return 1;
    }
    HostWindow main;
    app.m_pMainWnd = &main;
    HostFactory factory(templates);
    factory.SelectFileType(0);
    factory.GetCurrentFileType()->SelectExporter(0);
    factory.SetPathName(Wide(folder / "movie"));
    Owner owner;
    CExportDialogData data(factory, &owner);
    data.SetExportRange(timeline);
    for (;;) {
        INT_PTR confirmed = IDCANCEL;
        {
            CExportBasicTabDlg basic(data);
            CExportAdvancedTabDlg advanced(data);
            CExportDlg sheet(L"Export", 0, &main, 0);
            sheet.AddPage(&basic);
            sheet.AddPage(&advanced);
            main.Watch(&sheet);
            confirmed = sheet.DoModal();
            main.Watch(nullptr);
        }
        if (confirmed != IDOK)
            break;
        CExportFileType* type = factory.GetCurrentFileType();
        CExportTemplate* preset = type != nullptr ? type->GetCurrentTemplate() : nullptr;
        if (preset == nullptr)
            break;
        const CString path = data.GetExportPathName().GetPathName();
        std::printf("exporting %.2f-%.2f\n", data.GetExportRange().GetLeft().GetSeconds(),
                    data.GetExportRange().GetRight().GetSeconds());
        std::fflush(stdout);
        std::unique_ptr<CExportFile> file(preset->CreateExportFile(path));
        file->Prepare(engine.Get(), data.GetExportRange(), data.GetQuality());
        CSimpleExportProgressDlg::RunState state = CSimpleExportProgressDlg::Running;
        {
            LoggedProgress progress(*file);
            progress.DoModal();
            state = progress.GetRunState();
        }
        file->Restore();
        const CTRange& range = data.GetExportRange();
        std::printf("exported %d %.2f-%.2f %s|%s|%s\n", int(state), range.GetLeft().GetSeconds(),
                    range.GetRight().GetSeconds(), Narrow(type->GetFileTypeInfo().GetType()).c_str(),
                    Narrow(preset->GetName()).c_str(), Narrow(path).c_str());
        std::fflush(stdout);
    }
    std::printf("closed\n");
    std::fflush(stdout);
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
    engine->Exit(30000);
    return 0;
}
