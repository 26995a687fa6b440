/*
 * Feeds known sound and pictures to the code under test and measures what comes back. The push
 * helpers make their data by formula, give it to a warehouse with positions that join without
 * gaps, and return the same bytes, which the comparing helpers later match with decoded output.
 * Other helpers run a program and collect its output, change environment variables for a limited
 * time, and keep the thread's messages moving while a test waits. The window procedure and the
 * function that makes windows share one map of repaint functions, so both belong on the same
 * thread.
 */
#include "ExportTestSupport.h"
#include "Cmd/warehouses/AudioWarehouse.h"
#include "Cmd/warehouses/VideoWarehouse.h"
#include "engine/bitmaps/Bitmap.h"
#include "engine/frames/VideoFrame.h"
#include "engine/frames/AudioFrame.h"
#include "export/Exporter.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Handed to the programs started below, so they see the variables a ScopedEnvironment has changed.
extern char **environ;

namespace exporttest {

// The result is ignored because a repeated call on the same thread only raises COM's count.
void EnsureCom() { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }

// Keeps only the first value seen for a name. If a second Set saved again, the destructor would
// restore the test's own value. A variable that did not exist is kept as nullopt, which is
// different from an empty one.
void ScopedEnvironment::Remember(const char *name)
{
    for (const auto &saved : m_saved)
        if (saved.first == name) return;
    const char *value = std::getenv(name);
    m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
}

void ScopedEnvironment::Set(const char *name, const std::string &value)
{
    // Must come before setenv, which replaces the value to be saved.
    Remember(name);
    setenv(name, value.c_str(), 1);
}

void ScopedEnvironment::Unset(const char *name)
{
    Remember(name);
    unsetenv(name);
}

// Puts back each saved value and removes the variables that were not there before.
ScopedEnvironment::~ScopedEnvironment()
{
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
        else unsetenv(it->first.c_str());
    }
}

// Handles what is waiting for this thread's windows and returns without blocking when the queue is
// empty.
void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool PumpUntil(const std::function<bool()> &done, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is asked before the clock, so one that came true during the last sleep still
    // counts, and one already true succeeds even with a timeout of 0.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

namespace {

std::map<HWND, std::function<void(HWND, HDC)>> &Repaints()
{
    static std::map<HWND, std::function<void(HWND, HDC)>> repaints;
    return repaints;
}

LRESULT CALLBACK VideoWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Claims that the background is erased, so nothing is painted over the picture between
    // repaints.
    if (message == WM_ERASEBKGND) return 1;
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        // BeginPaint marks the area as painted even when no repaint function is found. Without it
        // Windows would keep producing WM_PAINT and Pump would not come to an end.
        HDC hdc = BeginPaint(hwnd, &ps);
        auto found = Repaints().find(hwnd);
        if (found != Repaints().end() && found->second) found->second(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

HWND MakeVideoWindow(int width, int height, std::function<void(HWND, HDC)> repaint)
{
    // The class is registered once for the process, on the first call. If that fails, the zero is
    // kept and each later call returns null as well.
    static const ATOM atom = [] {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &VideoWindowProc;
        wc.lpszClassName = L"PreviewTestWindow";
        return RegisterClassExW(&wc);
    }();
    if (!atom) return nullptr;
    HWND hwnd = CreateWindowExW(0, L"PreviewTestWindow", L"Preview", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                                nullptr, nullptr, nullptr);
    // Stored before the Pump below, which delivers the first WM_PAINT, so the window's first
    // picture is drawn by the caller's function.
    Repaints()[hwnd] = std::move(repaint);
    Pump();
    return hwnd;
}

// Returns what the program writes to its standard output. The exit code is not reported, and a
// program that cannot be started gives an empty string. The first argument is the program name,
// looked up in PATH.
std::string RunProgram(const std::vector<std::string> &args)
{
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // The pointers borrow from args, which outlives the call, and the list must end with a null.
    std::vector<char *> argv;
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to be closed, or the read loop would never see the
    // end of the output.
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t got;
    while (rc == 0 && (got = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(got));
    close(fds[0]);
    // Waits only after all output is read. The other way round, a program that fills the pipe
    // would block and never end.
    if (rc == 0) waitpid(pid, nullptr, 0);
    return out;
}

// One checksum for each video frame as it is stored, since the packets are copied and not decoded.
// Lines starting with # are headers; in the others the sum follows the last comma and a space,
// hence the + 2.
std::vector<std::string> DVFrameSums(const std::string &file)
{
    const std::string text =
        RunProgram({ "ffmpeg", "-v", "error", "-i", file, "-map", "0:v", "-c", "copy", "-f", "framemd5", "-" });
    std::vector<std::string> sums;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#') sums.push_back(line.substr(line.rfind(',') + 2));
    return sums;
}

LRESULT MessageListener::OnMsg(UINT message, WPARAM wParam, LPARAM lParam)
{
    posted.push_back({ message, LONG(wParam), long(lParam) });
    return 0;
}

// Keeps the order in which the messages came.
std::vector<Posted> MessageListener::Of(UINT message) const
{
    std::vector<Posted> found;
    std::copy_if(posted.begin(), posted.end(), std::back_inserter(found),
                 [&](const Posted &p) { return p.message == message; });
    return found;
}

// Gives out the frames one by one; false means there are no more, the stop event is set, or the
// frame does not fit. The size is checked before the copy, and the counter moves only after a
// complete sample.
bool FramesCallback::FillSample(IMediaSample *pSample)
{
    const int n = m_filled;
    if (n >= static_cast<int>(m_frames.size())) return false;
    if (WaitForSingleObject(GetStopEvent(), 0) == WAIT_OBJECT_0) return false;
    BYTE *data = nullptr;
    pSample->GetPointer(&data);
    const std::string &frame = m_frames[n];
    if (frame.size() > static_cast<size_t>(pSample->GetSize())) return false;
    std::memcpy(data, frame.data(), frame.size());
    pSample->SetActualDataLength(static_cast<LONG>(frame.size()));
    // 400000 units of 100 ns are 40 ms, or 25 frames a second: frame 3 runs from 1200000 to
    // 1600000.
    REFERENCE_TIME start = n * 400000LL, end = start + 400000;
    pSample->SetTime(&start, &end);
    pSample->SetMediaTime(&start, &end);
    pSample->SetSyncPoint(TRUE);
    ++m_filled;
    return true;
}

// Red on the left half, blue on the right, and a green bar 8 pixels wide that moves on by its own
// width each frame. At width 320, frame 5 has it at 40 to 47 and frame 40 is back at 0.
unsigned PatternColour(int frame, int x, int width)
{
    const int bar = (frame * 8) % width;
    if (x >= bar && x < bar + 8) return 0x00FF00;
    return x < width / 2 ? 0xFF0000 : 0x0000FF;
}

CMediaType VideoType(int width, int height, int bits)
{
    CMediaType mt(&MEDIATYPE_Video);
    mt.SetSubtype(bits == 24 ? &MEDIASUBTYPE_RGB24 : &MEDIASUBTYPE_RGB32);
    mt.SetFormatType(&FORMAT_VideoInfo);
    auto *vih = reinterpret_cast<VIDEOINFOHEADER *>(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    vih->bmiHeader.biWidth = width;
    // A positive height means that the bottom row comes first, which is the order PatternFrame
    // writes.
    vih->bmiHeader.biHeight = height;
    vih->bmiHeader.biPlanes = 1;
    vih->bmiHeader.biBitCount = static_cast<WORD>(bits);
    vih->bmiHeader.biCompression = BI_RGB;
    vih->bmiHeader.biSizeImage = VnDibImageSize(vih->bmiHeader);
    vih->AvgTimePerFrame = 400000;
    vih->rcSource = vih->rcTarget = { 0, 0, width, height };
    mt.SetSampleSize(vih->bmiHeader.biSizeImage);
    return mt;
}

std::string PatternFrame(int frame, int width, int height, int bits)
{
    const int bytes = bits / 8;
    // Rows are padded to a multiple of 4 bytes: 322 pixels of 24 bits are 966 bytes and take 968.
    const int stride = ((width * bits + 31) / 32) * 4;
    std::string data(static_cast<size_t>(stride) * height, '\0');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned c = PatternColour(frame, x, width);
            // Row 0 of the pattern is the top, so it goes last in memory. The bytes follow as
            // blue, green and red.
            char *p = &data[static_cast<size_t>(height - 1 - y) * stride + x * bytes];
            p[0] = static_cast<char>(c);
            p[1] = static_cast<char>(c >> 8);
            p[2] = static_cast<char>(c >> 16);
            if (bytes == 4) p[3] = static_cast<char>(0xFF);
        }
    return data;
}

} // namespace exporttest

namespace exporttest {

bool DoneObserver::WaitDone(int ms) const
{
    // Looks every 10 ms, so the timeout is rounded down to tens. The result is true only for a
    // count of exactly 1: a second completion makes it false.
    for (int i = 0; i < ms / 10 && done.load() == 0; ++i) ::Sleep(10);
    return done.load() == 1;
}

// Pushes sines of 440 Hz in the first channel and 660 Hz in the others, and returns the same bytes
// for comparison. It does not mark the end of the stream; that is left to the caller.
std::string PushSines(QuarnAV::CAudioWarehouse &warehouse, LONG rate, int frames, LONG samples, int channels, int bits)
{
    using namespace QuarnAV;
    std::string all;
    for (int f = 0; f < frames; ++f) {
        Kernel::CPtr<CAudioBuffer> buffer = new CAudioBuffer(nullptr);
        EXPECT_TRUE(buffer->Create(DWORD(samples), channels, bits == 8 ? AudioSample_UInt8 : AudioSample_Int16,
                                   AudioLayout_Interleaved, false));
        auto *bytes = reinterpret_cast<char *>(buffer->GetInterleavedData(0));
        for (LONG i = 0; i < samples; ++i) {
            // Time is counted from the start of the stream and not of the buffer, so the wave runs
            // on without a jump from one frame to the next.
            const double t = double(LONGLONG(f) * samples + i) / rate;
            for (int c = 0; c < channels; ++c) {
                const double v = c == 0 ? 12000 * std::sin(2 * M_PI * 440 * t) : 9000 * std::sin(2 * M_PI * 660 * t);
                // 8-bit sound is unsigned around 128: the peak of 12000 becomes 128 + 47 = 175.
                // Any other bit count is written as signed 16-bit.
                if (bits == 8)
                    bytes[size_t(i) * channels + c] = char(BYTE(128 + std::lround(v / 256)));
                else
                    reinterpret_cast<short *>(bytes)[size_t(i) * channels + c] = short(std::lround(v));
            }
        }
        all.append(bytes, size_t(samples) * size_t(channels) * size_t(bits / 8));
        Kernel::CPtr<CAudioFrame> frame = new CAudioFrame;
        frame->SetBuffer(buffer.Get());
        frame->SetSampleRate(rate);
        frame->SetValidRange(Kernel::CInterval<LONG>(0, samples));
        CTDur from, to;
        // Both ends are computed from total sample counts, so one frame's end equals the next
        // one's start and rounding does not add up.
        from.SetSamplesAtRate(LONGLONG(f) * samples, rate);
        to.SetSamplesAtRate(LONGLONG(f + 1) * samples, rate);
        EXPECT_TRUE(warehouse.Push(frame.Get(), CTRange(CTPos(0) + from, CTPos(0) + to)));
    }
    return all;
}

} // namespace exporttest

namespace exporttest {

namespace {

// Ticks (8,820,000,000 a second) of one frame at the rate.
LONGLONG FrameTicks(double rate)
{
    // 29.97 stands for 30000/1001, which gives exactly 294,294,000 ticks; dividing by 29.97 would
    // give 294,294,294. A rate of 25 gives 352,800,000.
    return std::fabs(rate - 29.97) < 1e-6 ? 294294000 : LONGLONG(std::llround(8820000000.0 / rate));
}

// Makes pictures that can be told apart. The bar has 25 places, and the blue of the rest changes
// by 7 a frame modulo 150: frames 0 and 25 have the bar in the same place but blue of 30 and 55.
// The pictures repeat after 150 frames.
std::string NumberedPicture(int frame, LONG width, LONG height)
{
    const LONG stride = (width * 3 + 3) & ~3;
    std::string bits(size_t(stride) * height, '\0');
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) {
            BYTE *p = reinterpret_cast<BYTE *>(&bits[size_t(y) * stride + size_t(x) * 3]);
            const bool bar = (x / 16) % 25 == frame % 25;
            p[0] = bar ? 230 : BYTE(30 + (frame * 7) % 150);
            p[1] = bar ? 230 : BYTE(60 + (y * 100) / height);
            p[2] = bar ? 40 : BYTE(90 + (x * 100) / width);
        }
    return bits;
}

} // namespace

// Without numbers, frame f shows picture f. Otherwise numbers must have an entry for each frame,
// and repeating one pushes the same picture again.
std::vector<std::string> PushPictures(QuarnAV::CVideoWarehouse &warehouse, int frames, LONG width, LONG height,
                                      double rate, const std::vector<int> &numbers)
{
    using namespace QuarnAV;
    std::vector<std::string> pictures;
    for (int f = 0; f < frames; ++f) {
        pictures.push_back(NumberedPicture(numbers.empty() ? f : numbers[size_t(f)], width, height));
        Kernel::CPtr<CBitmap> bitmap(new CBitmap);
        EXPECT_TRUE(bitmap->CreateEx(width, height, Kernel::PixelFormat_24, false, false));
        std::copy(pictures.back().begin(), pictures.back().end(), bitmap->GetBits());
        Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
        frame->SetBitmap(bitmap.Get());
        const CRect rect(0, 0, width, height);
        frame->SetLogicalRect(rect);
        frame->SetHighResRect(rect);
        frame->SetValidRect(rect);
        const LONGLONG ticks = FrameTicks(rate);
        EXPECT_TRUE(warehouse.Push(frame.Get(), CTRange(CTPos(f * ticks), CTPos((f + 1) * ticks))));
    }
    // The null frame tells the warehouse that no more pictures will come.
    EXPECT_TRUE(warehouse.Push(nullptr, CTRange()));
    return pictures;
}

// Turns the rows over for comparison with decoded output. It takes rows as width * 3 bytes without
// padding, which holds for widths that are multiples of 4.
std::string TopDown(const std::string &bottomUp, LONG width, LONG height)
{
    const size_t row = size_t(width) * 3;
    std::string out;
    for (LONG y = height - 1; y >= 0; --y) out.append(bottomUp, size_t(y) * row, row);
    return out;
}

double MeanDifference(const std::string &a, const std::string &b)
{
    double sum = 0;
    // Through BYTE, because a signed char would make 255 and 0 differ by 1. The second string must
    // be at least as long as the first, and the first must not be empty.
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(BYTE(a[i])) - int(BYTE(b[i])));
    return sum / double(a.size());
}

double CheckFramesNearSources(const std::string &decoded, const std::vector<std::string> &pictures, LONG width,
                              LONG height, double within)
{
    const size_t frameBytes = size_t(width) * height * 3;
    EXPECT_EQ(decoded.size(), frameBytes * pictures.size());
    std::vector<std::string> sources;
    for (const std::string &p : pictures) sources.push_back(TopDown(p, width, height));
    double worst = 0;
    // A wrong size has been reported but does not end the check; the loop covers only the whole
    // frames that are there.
    for (size_t f = 0; f < pictures.size() && (f + 1) * frameBytes <= decoded.size(); ++f) {
        const std::string got = decoded.substr(f * frameBytes, frameBytes);
        size_t nearest = 0;
        double best = 1e9;
        for (size_t g = 0; g < sources.size(); ++g) {
            const double d = MeanDifference(got, sources[g]);
            // Only a smaller difference replaces the best, so of two equal pictures the earlier
            // one is found. The pictures must therefore all be different, or the later copy fails
            // the index check.
            if (d < best) best = d, nearest = g;
        }
        EXPECT_EQ(nearest, f);
        EXPECT_LT(best, within) << "frame " << f;
        worst = std::max(worst, best);
    }
    return worst;
}

// Stops first, then gives the threads up to 30 seconds to end before the reference is dropped. The
// caller's pointer becomes null, so a second call does nothing.
void StopAndRelease(Kernel::CPtr<QuarnAV::CExporter> &exporter)
{
    if (!exporter) return;
    exporter->Stop();
    exporter->WaitForThreadsEnded(30000);
    exporter = nullptr;
}

} // namespace exporttest
