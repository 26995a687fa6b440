// Source callbacks of the tests, a window for the renderer, and what the
// push-source tests share.
#pragma once
#include "export/push/AVPushSource.h"
#include "export/push/AVPushSourceCallback.h"
#include "export/ExportObserver.h"
#include "engine/module/NotifyWnd.h"
#include <Kernel/Ptr.h>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace QuarnAV {
class CExporter;
class CAudioWarehouse;
class CVideoWarehouse;
}

namespace exporttest {

// Counts the exporter's completions and sees whether progress went back.
struct DoneObserver : QuarnAV::CExportObserver {
    std::atomic<int> done { 0 };
    std::atomic<long> result { 1 };
    std::atomic<LONGLONG> last { -1 };
    std::atomic<bool> backwards { false };
    void OnExportDone(long r) override
    {
        result = r;
        ++done;
    }
    void OnExportProgress(const QuarnAV::CTPos &position) override
    {
        if (position.Ticks() < last.load()) backwards = true;
        last = position.Ticks();
    }
    // True when the export reported done once within the time.
    bool WaitDone(int ms = 20000) const;
};

// Interleaved 16-bit frames of a sine per channel (440 Hz left, 660 Hz
// right; mono takes the left), `samples` per frame, pushed in timeline order; the sound's bytes.
std::string PushSines(QuarnAV::CAudioWarehouse &warehouse, LONG rate, int frames, LONG samples, int channels = 2,
                      int bits = 16);

// Pictures of 24 bits that carry their number (a grey level that steps with
// the frame, a bright bar that moves across), pushed in timeline order at the
// rate, then the end; their bottom-up rows.
// With numbers, frame f carries picture numbers[f].
std::vector<std::string> PushPictures(QuarnAV::CVideoWarehouse &warehouse, int frames, LONG width, LONG height,
                                      double rate, const std::vector<int> &numbers = {});
// A picture's rows from the top, as a decoder gives them.
std::string TopDown(const std::string &bottomUp, LONG width, LONG height);
double MeanDifference(const std::string &a, const std::string &b);
// Whether each decoded frame (bgr24, from the top) is nearer its own source
// than any other and within the mean difference; the worst difference.
double CheckFramesNearSources(const std::string &decoded, const std::vector<std::string> &pictures, LONG width,
                              LONG height, double within);


// Stops the exporter, waits until its threads are gone (as the engine does
// before it lets one go: the last may still be on its way out when the stop
// is reported) and lets it go; nothing for none.
void StopAndRelease(Kernel::CPtr<QuarnAV::CExporter> &exporter);

// Environment variables (the media settings) changed for one test: each is
// put back as the process had it, a value or none, when the guard goes,
// however the test ends, so later tests in the process find it as before.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;
    ~ScopedEnvironment();
    void Set(const char *name, const std::string &value);
    void Unset(const char *name);

private:
    void Remember(const char *name);
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

void EnsureCom();
void Pump();
bool PumpUntil(const std::function<bool()> &done, int timeoutMs = 5000);
HWND MakeVideoWindow(int width, int height, std::function<void(HWND, HDC)> repaint);
// The program's standard output; started with an argument vector.
std::string RunProgram(const std::vector<std::string> &args);
// The checksums of a file's DV frames as they are stored (ffmpeg's framemd5
// of the picture stream, copied).
std::vector<std::string> DVFrameSums(const std::string &file);

// A message posted to an engine window, as the user interface receives it.
struct Posted {
    UINT message;
    long wParam;
    long lParam;
};

// Keeps the messages it handles on a notification window.
struct MessageListener : QuarnAV::CNotifyWnd::CMsgHandler {
    std::vector<Posted> posted;
    LRESULT OnMsg(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Those of one message, in order.
    std::vector<Posted> Of(UINT message) const;
};

// A callback handing out the given frames one per sample (25 per second),
// then the end of the stream.
class FramesCallback : public QuarnAV::CAVPushSourceCallback {
public:
    explicit FramesCallback(std::vector<std::string> frames) : m_frames(std::move(frames)) {}
    bool FillSample(IMediaSample *pSample) override;
    int Filled() const { return m_filled; }

private:
    std::vector<std::string> m_frames;
    std::atomic<int> m_filled { 0 };
};

// The push source's media type for uncompressed video of that depth.
CMediaType VideoType(int width, int height, int bits);
// Bottom-up rows of the test pattern: red left half, blue right half, a
// green bar at frame * 8.
std::string PatternFrame(int frame, int width, int height, int bits);
unsigned PatternColour(int frame, int x, int width);

} // namespace exporttest
