/*
 * Runs one detection from Go: three direct ways are tried in turn, then a filter graph. Whichever
 * way applies writes a header, hands the pictures to the base class in order and gets the values
 * back through OnFrameDifference, which appends them to m_file. The header is written again at the
 * end, when the number of records is known. In the graph way the pictures arrive at ReceiveSample
 * while RunDetectionGraph waits, and m_stopEvent carries a failure from one to the other.
 */
#include "caches/shots/ShotDetectThread.h"

#include "caches/CacheTemporaries.h"
#include "caches/MineAnswers.h"
#include "engine/bitmaps/Bitmap.h"
#include "engine/formats/MediaFileStreamsInfo.h"
#include "engine/formats/VideoStreamInfo.h"
#include "engine/frames/VideoFrame.h"
#include "engine/module/MediaSwitches.h"
#include "engine/time/TPos.h"
#include "readers/MinerTypes.h"
#include "readers/avi/AviDVType1Stream.h"
#include "readers/avi/AviFile.h"
#include "readers/avi/AviVideoStream.h"
#include "readers/dshow/StreamGraphBuilder.h"
#include "readers/mine/Mine.h"

#include <QuarnQuickTime.h>
#include <amvideo.h>
#include <dvdmedia.h>
#include <readingif.h>

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

namespace QuarnAV {

namespace {

// The low byte comes first in the file, so its bytes read d, v, s, d.
constexpr DWORD kDVHandler = 0x64737664;  // 'dvsd'
constexpr LONG kAviVideo = 2;
constexpr LONG kAviInterleavedDV = 3;
constexpr LONG kMaxLong = std::numeric_limits<LONG>::max();

// Clearing the pointer makes a second call harmless: OnExit and the destructor both go through
// ReleaseGraph.
template <class T>
void ReleaseInterface(T*& p)
{
    if (p)
        p->Release();
    p = nullptr;
}

} // namespace

// The mine is kept by a reference of its own, while the owner is a plain pointer and must outlive
// the run. The event is manual-reset, so it stays set once ReceiveSample has signalled it.
CShotDetectThread::CShotDetectThread(IShotDetectRunOwner* owner, const wchar_t* path, LONG stream,
                                     const wchar_t* shotFile, const CMediaFileKey& key, CMine* mine)
    : m_owner(owner),
      m_path(path),
      m_stream(stream),
      m_shotFileName(shotFile),
      m_key(key),
      m_mine(mine),
      m_stopEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    if (m_mine)
        m_mine->AddRef();
}

// The run has to end before anything is released, because Go uses the graph, the event and the
// mine. The wait has no time limit.
CShotDetectThread::~CShotDetectThread()
{
    Abort();
    WaitUntilFinished(INFINITE);
    ReleaseGraph();
    if (m_stopEvent)
        ::CloseHandle(m_stopEvent);
    if (m_mine)
        m_mine->Release();
}

// The zero timeout makes this a poll, cheap enough to call before each picture.
bool CShotDetectThread::Aborted() const
{
    return ::WaitForSingleObject(m_hAbortEvent, 0) == WAIT_OBJECT_0;
}

// Position and m_total share a unit, which each way chooses: frames, samples or ticks. Position
// 150 of 600 gives 25. At or past the total, or with a total of 0, progress is held at 99, which
// also avoids dividing by zero. A failed append only sets a flag here, and the run is failed at
// its end.
void CShotDetectThread::OnFrameDifference(LONGLONG position, double value)
{
    m_progress = position < m_total ? static_cast<LONG>(position * 100 / m_total) : 99;
    if (value > kKeptValue && !m_file.AppendShot(position, value))
        m_writeFailed = true;
}

void CShotDetectThread::Go()
{
    m_result = S_OK;
    m_progress = 0;
    const HRESULT com = CoInitialize(nullptr);
    if (FAILED(com)) {
        m_result = com;
        if (m_owner)
            m_owner->NotifyFinished(m_path, m_stream, com);
        return;
    }
    // Set only after CoInitialize succeeded, so that OnExit balances it exactly once.
    m_comStarted = true;
    Reset();
    // Written beside its final name and put in place once complete: a run
    // that stops early leaves the shot file that was there.
    const CString temporary = MakeTemporaryName(m_shotFileName);
    m_writeFailed = false;
    if (!m_file.Open(temporary, true)) {
        m_result = E_FAIL;
        if (m_owner)
            m_owner->NotifyFinished(m_path, m_stream, E_FAIL);
        return;
    }
    bool ok = false;
    HRESULT result = S_OK;
    // A way that returns false did not apply and lets the next one try; the first to return true
    // ends the chain, and ok then tells how it went. The graph is built only when all three
    // decline.
    if (DetectDVAvi(ok) || DetectWindowsMedia(ok) || DetectQuickTime(ok))
        result = ok ? S_OK : (Aborted() ? E_ABORT : E_FAIL);
    else
        result = RunDetectionGraph();
    // A lost record does not stop the direct ways, so it has to be turned into a failure here,
    // before the file could be put in place.
    if (SUCCEEDED(result) && m_writeFailed)
        result = E_FAIL;
    // The file is open for exclusive use, so it must be closed before it can be renamed or
    // deleted.
    m_file.Close();
    if (FAILED(result) || !::MoveFileExW(temporary, m_shotFileName, MOVEFILE_REPLACE_EXISTING)) {
        ::DeleteFileW(temporary);
        if (SUCCEEDED(result))
            result = E_FAIL;
    }
    // Stored before the owner is told, so GetResult already gives the final value inside
    // NotifyFinished.
    m_result = result;
    if (m_owner)
        m_owner->NotifyFinished(m_path, m_stream, result);
}

// The interfaces have to be released while COM is still running, hence this order.
void CShotDetectThread::OnExit()
{
    ReleaseGraph();
    if (m_comStarted)
        CoUninitialize();
    m_comStarted = false;
}

void CShotDetectThread::ReleaseGraph()
{
    ReleaseInterface(m_renderer);
    ReleaseInterface(m_control);
    ReleaseInterface(m_events);
    ReleaseInterface(m_graph);
}

// Returning false hands the file to the next way, even after a header was written: the next
// WriteHeader starts again at the beginning of the file with a count of 0.
bool CShotDetectThread::DetectDVAvi(bool& ok)
{
    CAviFile avi;
    if (!avi.Open(m_path))
        return false;
    // A file of one interleaved DV stream asked for as stream 0, or the DV
    // video stream asked for.
    CAviStream* stream = nullptr;
    if (avi.GetStreamCount() == 1 && m_stream == 0) {
        CAviStream* only = avi.GetStream(0);
        if (only && only->GetStreamType() == kAviInterleavedDV && only->GetHandler() == kDVHandler)
            stream = only;
    }
    if (!stream) {
        CAviStream* asked = avi.GetStream(m_stream);
        if (asked && asked->GetStreamType() == kAviVideo && asked->GetHandler() == kDVHandler)
            stream = asked;
    }
    if (!stream)
        return false;
    const LONG index = m_stream;
    // The length is unsigned, so it is held at the largest LONG to keep the loop counter from
    // overflowing.
    const LONG count = static_cast<LONG>(std::min<DWORD>(stream->GetLength(), kMaxLong));
    m_total = count;
    if (!m_file.WriteHeader(m_key)) {
        ok = false;
        return true;
    }
    std::vector<BYTE> frame;  // only grows
    bool analysed = false, stopped = false;
    for (LONG i = 0; i < count; ++i) {
        if (Aborted()) {
            stopped = true;
            break;
        }
        // A frame without a usable size, or one that cannot be read, is passed over, but the later
        // ones keep their numbers: if frame 7 fails, frame 8 is still reported at position 8.
        DWORD size = 0;
        if (!avi.GetFrameSize(index, i, size) || size == 0 || size > DWORD(kMaxLong))
            continue;
        if (frame.size() < size)
            frame.resize(size);
        if (!avi.ReadFrame(index, i, frame.data(), static_cast<DWORD>(frame.size())))
            continue;
        // The call stands on the left of the || on purpose. The other way round, the first success
        // would short-circuit it and no later frame would be measured. The frame's own size is
        // passed because the buffer may be larger, left from an earlier frame.
        analysed = AnalyseDVFrame(i, frame.data(), static_cast<LONG>(size)) || analysed;
    }
    avi.Close();
    if (!analysed && !stopped)
        return false;  // not a file of DV frames after all: the next way
    // A cancelled run still counts as this way having applied, so Go reports the abort instead of
    // trying the other ways.
    ok = !stopped && m_file.RewriteHeader();
    return true;
}

bool CShotDetectThread::DetectWindowsMedia(bool& ok)
{
    const CVideoStreamInfo* video = nullptr;
    const Kernel::CPtr<CMediaFileStreamsInfo> streams = GetVideoOfStream(m_mine, m_path, m_stream, kMineWait, video);
    if (!video || video->GetMinerType() != Miner_WindowsMedia || !ConfigureFromDIBFormat(video->GetDIBFormat()))
        return false;
    m_total = video->GetSampleCount();
    ok = m_file.WriteHeader(m_key);
    for (LONG i = 0; ok && i < m_total; ++i) {
        // A cancel, a picture not given in time or one that cannot be read
        // ends the run without a file.
        if (Aborted()) {
            ok = false;
            break;
        }
        const CContextPtr<CVideoFrame> frame = FetchVideoFrame(m_mine, m_path, m_stream, *video, i, kMineWait);
        // A null at any step of this chain leaves bits null, which fails the run just below.
        const CBitmap* bitmap = frame ? frame->GetBitmap() : nullptr;
        const BYTE* bits = bitmap ? bitmap->GetBits() : nullptr;
        if (!bits || !AnalyseFrame(i, bits, static_cast<LONG>(std::min<DWORD>(bitmap->GetByteCount(), kMaxLong))))
            ok = false;
    }
    ok = ok && m_file.RewriteHeader();
    return true;
}

// Until the movie is opened, a false return leaves the file to the filter graph, and each such
// exit undoes the QuickTime calls made so far in reverse order. After that the function returns
// true and ok carries the outcome.
bool CShotDetectThread::DetectQuickTime(bool& ok)
{
    const CVideoStreamInfo* video = nullptr;
    const Kernel::CPtr<CMediaFileStreamsInfo> streams = GetVideoOfStream(m_mine, m_path, m_stream, kMineWait, video);
    if (!video || video->GetMinerType() != Miner_QuickTime || !ConfigureFromDIBFormat(video->GetDIBFormat()))
        return false;
    m_total = video->GetMediaEnd().Ticks();
    if (QQT_InitializeQTML(0) != noErr)
        return false;
    if (QQT_EnterMovies() != noErr) {
        QQT_TerminateQTML();
        return false;
    }
    if (!QuickTime::IsQuickTimeInstalled() || !QuickTime::IsMovieFile(m_path)) {
        QQT_ExitMovies();
        QQT_TerminateQTML();
        return false;
    }
    // From here the way applies: a movie or world that cannot be made fails
    // the run rather than leaving a file without a header.
    ok = false;
    Movie movie = nullptr;
    SInt16 fileRef = 0;
    GWorldPtr world = nullptr;
    RgnHandle clip = QQT_NewRgn();
    if (clip && QuickTime::OpenMovieFile(m_path, movie, fileRef)) {
        Rect box {};
        QQT_GetMovieBox(movie, &box);
        const TimeScale scale = QQT_GetMovieTimeScale(movie);
        // The scale is the divisor that turns movie times into positions, so a movie without a
        // positive one is not measured.
        if (scale > 0 && QQT_QTNewGWorld(&world, k32BGRAPixelFormat, &box, nullptr, nullptr, 0) == noErr && world) {
            PixMapHandle pixels = QQT_GetGWorldPixMap(world);
            // The pixels must be locked before their address is taken, since base is used for
            // every picture of the loop.
            if (pixels && QQT_LockPixels(pixels)) {
                const BYTE* base = reinterpret_cast<const BYTE*>(QQT_GetPixBaseAddr(pixels));
                QQT_SetMovieGWorld(movie, world, nullptr);
                const LONG width = box.right - box.left, height = box.bottom - box.top;
                // The top bits of rowBytes are flags and not length. For example 0x8A00 masked
                // gives 0x0A00, 2560 bytes, a row of 640 four-byte pixels.
                const LONG stride = (*pixels)->rowBytes & 0x3FFF;
                // Replaces the geometry taken from the stream's format, because the pictures are
                // drawn into this world and its rows may be padded.
                SetFrameGeometry(width, height, stride);
                const LONG bytes = stride * height;
                ok = base && m_file.WriteHeader(m_key);
                TimeValue time = 0;
                // The first pass measures time 0 as it is. Each later pass asks for the next media
                // sample after the current time, and a negative answer means there is none, which
                // ends the loop with ok still true.
                for (bool first = true; ok; first = false) {
                    if (Aborted()) {
                        ok = false;
                        break;
                    }
                    if (!first) {
                        OSType visual = VisualMediaCharacteristic;
                        TimeValue next = -1;
                        QQT_GetMovieNextInterestingTime(movie, nextTimeMediaSample, 1, &visual, time, 0x10000, &next,
                                                        nullptr);
                        if (next < 0)
                            break;
                        time = next;
                    }
                    QQT_SetMovieTimeValue(movie, time);
                    {
                        // The clip is saved, narrowed to the movie's box for the drawing and put
                        // back, all under the lock. The update and the task call make the movie
                        // draw the picture at the time just set.
                        CLockQuickTime lock;
                        QQT_GetClip(clip);
                        QQT_ClipRect(&box);
                        QQT_UpdateMovie(movie);
                        QQT_MoviesTask(movie, 0);
                        QQT_SetClip(clip);
                    }
                    // Converted to ticks, the unit of m_total: time 1200 at a scale of 600 is the
                    // position at 2 seconds.
                    CTPos position;
                    position.SetSamplesAtRate(time, scale);
                    if (!AnalyseFrame(position.Ticks(), base, bytes))
                        ok = false;
                }
                ok = ok && m_file.RewriteHeader();
            }
        }
    }
    // Failures above fall through to here, so each item is tested before it is freed. The movie
    // goes before the world it draws into.
    if (fileRef)
        QQT_CloseMovieFile(fileRef);
    if (movie)
        QQT_DisposeMovie(movie);
    if (world)
        QQT_DisposeGWorld(world);
    if (clip)
        QQT_DisposeRgn(clip);
    QQT_ExitMovies();
    QQT_TerminateQTML();
    return true;
}

// Interfaces are stored in members as they are obtained, so a failure halfway leaves them for
// ReleaseGraph. A success code of the stream builder is passed on.
HRESULT CShotDetectThread::BuildDetectionGraph()
{
    m_sampleCount = 0;
    CComPtr<IGraphBuilder> builder;
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&builder)))
        || !builder)
        return E_FAIL;
    builder->QueryInterface(IID_IFilterGraph, reinterpret_cast<void**>(&m_graph));
    builder->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&m_events));
    builder->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_control));
    if (!m_graph || !m_events || !m_control)
        return E_FAIL;
    // Without a reference clock the pictures come as fast as they decode.
    CComPtr<IMediaFilter> filter;
    if (FAILED(builder->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&filter))) || !filter
        || FAILED(filter->SetSyncSource(nullptr)))
        return E_FAIL;

    HRESULT hr = S_OK;
    auto* renderer = new (std::nothrow) CMinerRenderer(nullptr, nullptr, &hr);
    if (!renderer)
        return E_FAIL;
    CComPtr<IBaseFilter> rendererFilter;
    renderer->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&rendererFilter));
    if (FAILED(hr) || !rendererFilter)
        return E_FAIL;
    rendererFilter->QueryInterface(IID_IMinerRenderer, reinterpret_cast<void**>(&m_renderer));
    if (!m_renderer)
        return E_FAIL;
    // The callback is in place before the graph is connected, so no picture can arrive without a
    // receiver.
    m_renderer->SetCallback(this);
    hr = m_renderer->ConfigureForShotDetection();
    if (FAILED(hr))
        return hr;

    CComPtr<IBaseFilter> source;
    if (FAILED(builder->AddSourceFilter(m_path, L"Source", &source)) || !source)
        return E_FAIL;
    if (FAILED(builder->AddFilter(rendererFilter, L"MinerRenderer")))
        return E_FAIL;
    CStreamGraphBuilder graphBuilder;
    const HRESULT connected = graphBuilder.BuildGraph(m_graph, source, rendererFilter, m_stream);
    if (FAILED(connected))
        return E_FAIL;
    // The picture format is settled only when the filters connect, so it is read after BuildGraph.
    CMediaType type;
    if (FAILED(m_renderer->GetConnectedMediaType(&type)) || !ConfigureFromMediaType(type))
        return E_FAIL;

    // Estimates the number of pictures, used only for progress, so a failure here does not fail
    // the run. A duration of 600000000 (60 seconds in 100 ns units) at 400000 per frame gives a
    // rate of 25 and a total of 1500. Without a frame time the rate stays 1.
    CComPtr<IMediaSeeking> seeking;
    if (SUCCEEDED(builder->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking))) && seeking) {
        LONGLONG duration = 0;
        seeking->GetDuration(&duration);
        double rate = 1.0;
        REFERENCE_TIME perFrame = 0;
        if (type.formattype == FORMAT_VideoInfo && type.pbFormat && type.cbFormat >= sizeof(VIDEOINFOHEADER))
            perFrame = reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat)->AvgTimePerFrame;
        else if (type.formattype == FORMAT_VideoInfo2 && type.pbFormat && type.cbFormat >= sizeof(VIDEOINFOHEADER2))
            perFrame = reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat)->AvgTimePerFrame;
        if (perFrame > 0)
            rate = 10000000.0 / static_cast<double>(perFrame);
        m_total = static_cast<LONGLONG>(static_cast<double>(duration) * 1e-7 * rate);
    }
    return connected;
}

HRESULT CShotDetectThread::RunDetectionGraph()
{
    HRESULT result = BuildDetectionGraph();
    if (FAILED(result))
        return result;
    // The header must be in the file before the graph runs, since ReceiveSample appends records
    // behind it.
    if (!m_file.WriteHeader(m_key))
        return E_FAIL;
    m_renderer->NotifyMinerReady(true);
    result = m_control->Run();
    OAEVENT graphEvent = 0;
    if (SUCCEEDED(result) && FAILED(m_events->GetEventHandle(&graphEvent)))
        result = E_FAIL;
    bool complete = false;
    while (SUCCEEDED(result) && !complete) {
        // When several are signalled the wait reports the lowest index, so a cancel wins over a
        // failed picture, and both win over graph events.
        const HANDLE handles[] = { m_hAbortEvent, m_stopEvent, reinterpret_cast<HANDLE>(graphEvent) };
        const DWORD woken = ::WaitForMultipleObjects(3, handles, FALSE, INFINITE);
        if (woken == WAIT_OBJECT_0) {
            result = E_ABORT;
        } else if (woken == WAIT_OBJECT_0 + 1) {
            // A picture that could not be measured: the run ends without a file.
            result = E_FAIL;
        } else if (woken == WAIT_OBJECT_0 + 2) {
            long code = 0;
            LONG_PTR first = 0, second = 0;
            // Takes all queued events without waiting, as one wake-up may stand for several. A
            // failure found here is kept even if a completion follows in the same queue, because
            // nothing sets result back to success.
            while (m_events->GetEvent(&code, &first, &second, 0) == S_OK) {
                m_events->FreeEventParams(code, first, second);
                if (code == EC_COMPLETE && second == 0) {
                    complete = true;
                } else if (code == EC_USERABORT || code == EC_ERRORABORT || code == EC_DEVICE_LOST) {
                    result = E_FAIL;
                    complete = true;
                }
            }
        } else {
            result = E_FAIL;
        }
    }
    // The graph is stopped before the header is rewritten: a picture still arriving could append a
    // record after the count was encoded, or write where the header's seek left the file.
    m_control->Stop();
    if (SUCCEEDED(result) && (m_writeFailed || !m_file.RewriteHeader()))
        result = E_FAIL;
    return result;
}

// The return value is S_OK even on failure, which is reported through m_stopEvent instead.
// Positions are sample numbers, not times. Once a cancel is seen, pictures are dropped unmeasured.
HRESULT CShotDetectThread::ReceiveSample(IMediaSample* sample, REFERENCE_TIME, REFERENCE_TIME)
{
    if (Aborted())
        return S_OK;
    BYTE* data = nullptr;
    if (sample && SUCCEEDED(sample->GetPointer(&data)) && data) {
        AM_MEDIA_TYPE* type = nullptr;
        bool usable = true;
        // A sample carries a type only when the format changes, and the receiver has to free it.
        if (sample->GetMediaType(&type) == S_OK && type) {
            usable = ConfigureFromMediaType(*type);
            DeleteMediaType(type);
        }
        if (usable && AnalyseFrame(m_sampleCount++, data, sample->GetActualDataLength()))
            return S_OK;
    }
    // Reached for a sample without data, a format that cannot be read and a picture that cannot be
    // measured.
    if (m_renderer)
        m_renderer->NotifyMinerReady(false);
    ::SetEvent(m_stopEvent);
    return S_OK;
}

} // namespace QuarnAV
