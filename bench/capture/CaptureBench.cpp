// A capture of VN_CAPTURE_SECONDS (60 unless set) from the synthetic 720 x 576
// camera and the microphone through the capture sheet's video tab, with its
// meters and gauges running: the frames the capture dropped and the
// processor time the process used, as counters. No anchor: nothing else
// captures through this program's sheet.
#include "AVPreview/NotifyWindows.h"
#include "AVUI/CaptureDialog.h"
#include "AVUI/Module.h"
#include "engine/formats/StandardVideoRender.h"
#include "export/capture/CaptureManager.h"
#include "export/capture/CapturedMedia.h"
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"

#include <Common/FileName.h>
#include <benchmark/benchmark.h>
#include <objbase.h>
#include <vnpath.h>
#include <windows.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

using namespace QuarnAV;
using namespace QuarnAV::UI;

namespace {

// Opens the capture sheet with its video tab, waits for the preview, switches the output to DVD
// and measures the span between two commands sent to the tab. The benchmark's thread waits through
// PumpUntil, which goes on dispatching window messages so that the sheet stays live. Frame counts
// come from the manager's capture options, and processor time is that of the whole process.
// BenchMediaList supplies file names from the path and prefix given to it before the sheet exists.
class BenchMediaList : public CCapturedMediaList
{
protected:
    HRESULT MakeFileName(LPCWSTR extension, CString& pathName) override
    {
        CString name;
        // The counter goes up before it is used and a new list starts at 0, so with the prefix
        // Bench the first name is Bench001 and the second Bench002.
        name.Format(L"%ls%03d", GetPrefix().GetString(), ++m_next);
        pathName = QCFileName::Join(GetPath(), name, extension);
        return pathName.IsEmpty() ? E_FAIL : S_OK;
    }

private:
    int m_next { 0 };
};

bool PumpUntil(const std::function<bool()>& done, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        MSG msg;
        // The queue is emptied before the condition is asked, so the condition sees the effect of
        // messages already waiting.
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (done())
            return true;
        // The pause keeps this loop's own processor use small, since it counts towards the cpu_s
        // figure.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Asked once more for a condition met during the last sleep.
    return done();
}

double ProcessorSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    // Whole seconds and microseconds are summed apart: 1 s 750000 us of user time and 0 s 500000
    // us of system time give 1 + 1.25 = 2.25.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void CaptureThroughTheSheet(benchmark::State& state)
{
    setenv("VN_MEDIA_CAPTURE_DEVICES", "synthetic", 1);
    const char* wanted = std::getenv("VN_CAPTURE_SECONDS");
    const double seconds = wanted ? std::atof(wanted) : 60.0;
    ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    InstallNotifyWindows();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vn-capture-bench";
    std::filesystem::create_directories(folder);

    for (auto _ : state) {
        BenchMediaList list;
        list.SetPath(CString(VnFromNativePath(folder.string()).c_str()));
        list.SetPrefix(L"Bench");
        CCaptureTabDialogPersist persist;
        CCaptureVideoTabDialog tab(&persist, &list);
        CCaptureDlg sheet(L"Capture", 0, nullptr, 0);
        sheet.AddPage(&tab);
        {
            CResourceScope scope;
            sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE);
        }
        CCaptureManager* manager = tab.GetCaptureManager();
        if (!PumpUntil([manager] { return manager->IsPreviewing(); }, 10)) {
            state.SkipWithError("the preview did not start");
            break;
        }
        // The camera's full PAL picture.
        manager->GetCaptureOptions()->Set(GO_OutputMediaId, long(OutputMedia_DVD));
        // The old preview may still be running just after the option is set, and the next wait
        // would then pass at once. A condition that stays false makes this a fixed second of
        // message handling first.
        PumpUntil([] { return false; }, 1.0);
        PumpUntil([manager] { return manager->IsPreviewing(); }, 10);
        long standard = 0, media = 0;
        manager->GetCaptureOptions()->Get(GO_OutputStandard, standard);
        manager->GetCaptureOptions()->Get(GO_OutputMediaId, media);
        const tagVideoRender* render = GetStandardVideoRender(QuarnAnalogVideoStandardOutput(standard),
                                                              QuarnOutputMediaId(media));
        // The counts are read before the start and subtracted later, so frames counted during the
        // preview stay out: 2 before and 5 after give 3.
        long before_dropped = 0, before_delivered = 0;
        manager->GetCaptureOptions()->Get(GO_FramesDropped, before_dropped);
        manager->GetCaptureOptions()->Get(GO_FramesNotDropped, before_delivered);

        const double before = ProcessorSeconds();
        tab.SendMessage(WM_COMMAND, 32790);
        PumpUntil([] { return false; }, seconds);
        long dropped = 0, delivered = 0;
        manager->GetCaptureOptions()->Get(GO_FramesDropped, dropped);
        manager->GetCaptureOptions()->Get(GO_FramesNotDropped, delivered);
        tab.SendMessage(WM_COMMAND, 32791);
        // Stopping goes on after the command returns, so messages are pumped until the tab reports
        // the end, for at most 30 seconds. The processor time includes this work.
        PumpUntil([&tab] { return !tab.IsStopping(); }, 30);
        const double used = ProcessorSeconds() - before;

        state.counters["width"] = render ? render->width : 0;
        state.counters["height"] = render ? render->height : 0;
        state.counters["dropped"] = dropped - before_dropped;
        state.counters["delivered"] = delivered - before_delivered;
        state.counters["cpu_s"] = used;
        state.counters["cpu_share"] = used / seconds;
        sheet.DestroyWindow();
        list.RemoveAll();
    }
    std::filesystem::remove_all(folder);
}

} // namespace

// One iteration already lasts the whole capture. Real time is reported because the calling thread
// sleeps through much of it.
BENCHMARK(CaptureThroughTheSheet)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
