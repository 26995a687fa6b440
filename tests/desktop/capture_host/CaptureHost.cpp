// A host of the capture sheet for the desktop flows, as a program that
// captures would have it: a main window that hears of kept files, a list of
// captured files in a folder, and the sheet with its video tab over the
// synthetic devices.
//
//   vn_capture_host FOLDER KEPT
//
// Files kept are listed in KEPT, one path a line, as the main window hears
// of them. The log (standard output) names where the tab's buttons and the
// prefix edit lie on the screen once the preview runs, for the flows'
// clicks. SIGUSR1 unplugs the synthetic camera; SIGUSR2 makes the disk
// gauge count the disk as nearly full.
//
// With VN_CAPTURE_HOST_CD naming a bin/cue image, the image is drive D:, the
// sheet opens on its audio-CD tab, the log names the CD player's places once
// the tracks are listed ("cd-item:" for each), and what the CD control reports
// ("cdstate", "cdpos" in ms on the disc, "cdmedia" with whether the play
// button is enabled after it); SIGUSR1 then opens the drive's door.
//
// With VN_MEDIA_CAMCORDER_FILE naming a .dv file the synthetic camcorder is
// among the sources: the log names the quick start page's source combo and
// "Split files by scene" box, says "dv-previewing" (with whether the box is
// checked) once the tab previews the camcorder, and "kept N" each
// time the main window hears of kept files.
#include "AVPreview/NotifyWindows.h"
#include "AVUI/CaptureCDTab.h"
#include "AVUI/CaptureDialog.h"
#include "AVUI/CaptureOptionPages.h"
#include "export/capture/CaptureManager.h"
#include "export/capture/CapturedMedia.h"

#include <Common/FileName.h>
#include <objbase.h>
#include <vnpath.h>
#include <vncdaudio.h>
#include <vndrives.h>
#include <vnsysdevices.h>
#include <windows.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

using namespace QuarnAV;
using namespace QuarnAV::UI;

namespace {

std::atomic<bool> g_unplug { false };
std::atomic<bool> g_lowDisk { false };

constexpr UINT_PTR kPollTimer = 1;

class HostMediaList : public CCapturedMediaList
{
protected:
    HRESULT MakeFileName(LPCWSTR extension, CString& pathName) override
    {
        CString name;
        name.Format(L"%ls%03d", GetPrefix().GetString(), ++m_next);
        pathName = QCFileName::Join(GetPath(), name, extension);
        return pathName.IsEmpty() ? E_FAIL : S_OK;
    }

private:
    int m_next { 0 };
};

void Report(const char* what, CWnd* window)
{
    if (!window || !window->GetSafeHwnd())
        return;
    CRect rect;
    window->GetWindowRect(rect);
    std::printf("%s %d %d %d %d\n", what, int(rect.left), int(rect.top), rect.Width(), rect.Height());
}

// What the CD control tells, in the log.
class CDLog : public CCDControl::CCDControlEvents
{
public:
    explicit CDLog(CCaptureCDTabDialog& tab) : m_tab(tab) {}
    void OnStateChanged(CCDControl::State now, CCDControl::State) override { Say("cdstate %d\n", int(now)); }
    void OnTimeRemaining(const CTPos&, const CTPos&, const CTPos& onDisc, const CTPos&) override
    {
        Say("cdpos %lld\n", static_cast<long long>(onDisc.GetSamples() / 8820000));
    }
    void OnMediaChanged(CCDControl::ChangeEvent event) override
    {
        CCDButtons* buttons = m_tab.GetCDButtons();
        const bool enabled = buttons && buttons->GetButton(2) && buttons->GetButton(2)->IsWindowEnabled();
        Say("cdmedia %d %d\n", int(event), enabled ? 1 : 0);
    }

private:
    template <typename... Args>
    static void Say(const char* format, Args... args)
    {
        std::printf(format, args...);
        std::fflush(stdout);
    }
    CCaptureCDTabDialog& m_tab;
};

class HostWindow : public CWnd
{
public:
    HostWindow(CCaptureVideoTabDialog& tab, CCaptureCDTabDialog* cd, HostMediaList& list, std::string kept)
        : m_tab(tab), m_cd(cd), m_list(list), m_kept(std::move(kept))
    {
        CreateEx(0, AfxRegisterWndClass(0), L"Capture Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 80,
                 nullptr, nullptr);
        SetTimer(kPollTimer, 100, nullptr);
    }
    ~HostWindow() override
    {
        if (m_cdLog && m_cd->GetCDControl())
            m_cd->GetCDControl()->RemoveObserver(m_cdLog.get());
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_AVUI_CAPTURED_MEDIA)
            WriteKept();
        else if (message == WM_TIMER && wParam == kPollTimer)
            Poll();
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    void WriteKept()
    {
        std::ofstream out(m_kept, std::ios::trunc);
        int count = 0;
        for (POSITION at = m_list.GetHeadPosition(); at;) {
            CCapturedMedia* media = m_list.GetNext(at);
            if (!media->IsDelete()) {
                out << VnToNativePath(media->GetPathName().GetString()) << "\n";
                ++count;
            }
        }
        out.close();
        std::printf("kept %d\n", count);
        std::fflush(stdout);
    }
    void PollCD()
    {
        if (g_unplug.exchange(false))
            VnSetDriveDiscPresent(L'D', FALSE);
        if (m_cdReported || !m_cd->GetSafeHwnd() || m_cd->GetTrackCombo().GetCount() == 0)
            return;
        m_cdReported = true;
        m_cdLog = std::make_unique<CDLog>(*m_cd);
        m_cd->GetCDControl()->AddObserver(m_cdLog.get());
        for (int i = 0; i < m_cd->GetTrackCombo().GetCount(); ++i) {
            CString text;
            m_cd->GetTrackCombo().GetLBText(i, text);
            std::printf("cd-item: %ls\n", text.GetString());
        }
        const char* names[] = { "cdprevious", "cdscanback", "cdplay", "cdstop", "cdscanforward", "cdnext" };
        for (int i = 0; i < 6; ++i)
            Report(names[i], m_cd->GetCDButtons()->GetButton(i));
        Report("cdslider", &m_cd->GetTimeSlider());
        CCaptureControls& controls = m_cd->GetCaptureControls();
        Report("capture", controls.GetDlgItem(32790));
        Report("stop", controls.GetDlgItem(32791));
        std::printf("cdready\n");
        std::fflush(stdout);
    }
    void Poll()
    {
        if (m_cd) {
            PollCD();
            return;
        }
        if (!m_reported && m_tab.GetSafeHwnd() && m_tab.GetCaptureManager()->IsPreviewing()) {
            m_reported = true;
            CCaptureControls& controls = m_tab.GetCaptureControls();
            Report("standby", controls.GetDlgItem(32789));
            Report("capture", controls.GetDlgItem(32790));
            Report("stop", controls.GetDlgItem(32791));
            if (CCaptureOptionPages* pages = m_tab.GetCurrentOptionPages())
                if (CGraphOptionPage* quick = pages->GetPageFromPageID(0)) {
                    Report("prefix", quick->GetDlgItem(4113));
                    Report("source", quick->GetDlgItem(1201));
                    Report("split", quick->GetDlgItem(1044));
                }
            Report("types", m_tab.GetDlgItem(4052));
            Report("pages", m_tab.GetDlgItem(4062));
            std::printf("previewing\n");
            std::fflush(stdout);
        }
        if (!m_dvReported && m_reported && m_tab.GetCaptureManager()->IsCapturingDV()
            && m_tab.GetCaptureManager()->IsPreviewing()) {
            m_dvReported = true;
            CWnd* split = nullptr;
            if (CCaptureOptionPages* pages = m_tab.GetCurrentOptionPages())
                if (CGraphOptionPage* quick = pages->GetPageFromPageID(0))
                    split = quick->GetDlgItem(1044);
            // The page enables the box on its idle update: a moment later.
            std::printf("dv-previewing split %d\n",
                        split && ::SendMessageW(split->GetSafeHwnd(), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0);
            std::fflush(stdout);
        }
        if (g_unplug.exchange(false))
            VnPlugSyntheticDevice(L"Synthetic Camera", FALSE);
        if (g_lowDisk.exchange(false) && m_tab.GetSafeHwnd()) {
            m_tab.GetDiskSpaceGauge().SetLimits(INT_MAX / 8, INT_MAX / 4);
            m_tab.GetDiskSpaceGauge().Sample();
        }
    }

    CCaptureVideoTabDialog& m_tab;
    CCaptureCDTabDialog* m_cd;
    HostMediaList& m_list;
    std::string m_kept;
    bool m_reported { false };
    bool m_cdReported { false };
    bool m_dvReported { false };
    std::unique_ptr<CDLog> m_cdLog;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: vn_capture_host FOLDER KEPT\n");
        return 2;
    }
    setenv("VN_MEDIA_CAPTURE_DEVICES", "synthetic", 0);
    std::signal(SIGUSR1, [](int) { g_unplug = true; });
    std::signal(SIGUSR2, [](int) { g_lowDisk = true; });
    CWinApp app(L"Capture Host");
    ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    InstallNotifyWindows();

    HostMediaList list;
    list.SetPath(CString(VnFromNativePath(argv[1]).c_str()));
    list.SetPrefix(L"Capture");
    CCaptureTabDialogPersist persist;
    CCaptureVideoTabDialog tab(&persist, &list);
    const char* image = std::getenv("VN_CAPTURE_HOST_CD");
    std::unique_ptr<CCaptureCDTabDialog> cd;
    if (image && *image) {
        VnMapDrive(L'D', image, DRIVE_CDROM);
        cd = std::make_unique<CCaptureCDTabDialog>(&persist, &list);
    }
    HostWindow main(tab, cd.get(), list, argv[2]);
    app.m_pMainWnd = &main;
    CCaptureDlg sheet(L"Capture", 0, &main, cd ? 1 : 0);
    sheet.AddPage(&tab);
    if (cd)
        sheet.AddPage(cd.get());
    sheet.DoModal();
    std::printf("closed\n");
    std::fflush(stdout);
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
    return 0;
}
