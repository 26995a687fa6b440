// A host of the DV sheet for the desktop flows, as a program that writes its
// DV files back to a camera would have it: the sheet over the synthetic
// camcorder, with the write tab and the preview tab.
//
//   vn_dv_host FILE TAPE
//
// FILE is the DV file written; the camcorder plays it as its own tape and
// records what it is sent into TAPE. The log (standard output) names where
// the write tab's delay edit and button and the sheet's second tab lie on the
// screen once the camera's picture shows ("previewing"), says "written" when
// the tab shows the camera again after a write, and "cued" when the preview
// tab has cued the file.
#include "AVPreview/NotifyWindows.h"
#include "AVUI/DVTabs.h"

#include <objbase.h>
#include <vnpath.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace QuarnAV;
using namespace QuarnAV::UI;

namespace {

constexpr UINT_PTR kPollTimer = 1;

void Report(const char* what, const CRect& rect)
{
    std::printf("%s %d %d %d %d\n", what, int(rect.left), int(rect.top), int(rect.Width()), int(rect.Height()));
    std::fflush(stdout);
}

void Report(const char* what, CWnd* window)
{
    if (!window || !window->GetSafeHwnd())
        return;
    CRect rect;
    window->GetWindowRect(rect);
    Report(what, rect);
}

void Say(const char* what)
{
    std::printf("%s\n", what);
    std::fflush(stdout);
}

class HostWindow : public CWnd
{
public:
    HostWindow(CExportToDVPropSheet& sheet, CWriteToDeviceTabDlg& write, CPreviewOnDeviceTabDlg& preview)
        : m_sheet(sheet), m_write(write), m_preview(preview)
    {
        CreateEx(0, AfxRegisterWndClass(0), L"DV Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 80, nullptr,
                 nullptr);
        SetTimer(kPollTimer, 100, nullptr);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER && wParam == kPollTimer)
            Poll();
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    bool Showing(CDVTabDlg& tab, QuarnGraphState state) const
    {
        return tab.GetSafeHwnd() && m_sheet.GetActivePage() == &tab && tab.GetArchive()->GetState() == state;
    }
    void Poll()
    {
        if (!m_sheet.GetSafeHwnd())
            return;
        const bool cameraShown = Showing(m_write, QuarnGraphState_Running);
        if (cameraShown && !m_reported) {
            m_reported = true;
            Report("delay", m_write.GetDlgItem(4129));
            Report("write", m_write.GetDlgItem(4134));
            if (CTabCtrl* tabs = m_sheet.GetTabControl()) {
                CRect item;
                tabs->GetItemRect(1, item);
                tabs->ClientToScreen(item);
                Report("previewtab", item);
            }
            Say("previewing");
        }
        CWnd* write = m_write.GetSafeHwnd() ? m_write.GetDlgItem(4134) : nullptr;
        if (write && !write->IsWindowEnabled())
            m_writing = true;
        if (m_writing && cameraShown && write && write->IsWindowEnabled()) {
            m_writing = false;
            Say("written");
        }
        const bool cued = Showing(m_preview, QuarnGraphState_Paused);
        if (cued && !m_cued)
            Say("cued");
        m_cued = cued;
    }

    CExportToDVPropSheet& m_sheet;
    CWriteToDeviceTabDlg& m_write;
    CPreviewOnDeviceTabDlg& m_preview;
    bool m_reported { false };
    bool m_writing { false };
    bool m_cued { false };
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: vn_dv_host FILE TAPE\n");
        return 2;
    }
    setenv("VN_MEDIA_CAPTURE_DEVICES", "synthetic", 0);
    setenv("VN_MEDIA_CAMCORDER_FILE", argv[1], 1);
    setenv("VN_MEDIA_CAMCORDER_TAPE", argv[2], 1);
    CWinApp app(L"DV Host");
    ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    InstallNotifyWindows();

    CExportToDVPropSheet sheet(L"Write to DV", 0, nullptr, 0);
    sheet.SetPathName(CString(VnFromNativePath(argv[1]).c_str()));
    CWriteToDeviceTabDlg write;
    CPreviewOnDeviceTabDlg preview;
    sheet.AddPage(&write);
    sheet.AddPage(&preview);
    HostWindow main(sheet, write, preview);
    app.m_pMainWnd = &main;
    sheet.DoModal();
    Say("closed");
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
    return 0;
}
