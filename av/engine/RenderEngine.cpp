/*
 * Builds the engine's set of objects, wires them together and takes them down, and answers a
 * client's calls for recorders, formats, time mapping, preview settings and export. Record lists
 * go from a recorder to the manufacture threads, whose warehouses the preview reads; export mode
 * puts a driver on those warehouses and gives the preview a pair of its own. EnterExportMode,
 * ConfigureExport and LeaveExportMode belong in that order, and Connect restores the normal wiring
 * at the end. m_engineLock covers the recorders, the pending lists and the play range, while
 * m_rateLock covers the playback map, the play rate, the frame size and the render settings.
 */
#include "engine/RenderEngine.h"

#include "Cmd/core/DataCache.h"
#include "pipeline/AudioManufactureThread.h"
#include "pipeline/VideoManufactureThread.h"
#include "Cmd/warehouses/AudioWarehouse.h"
#include "Cmd/warehouses/VideoWarehouse.h"
#include "caches/AudioLevelsCache.h"
#include "caches/MpegCache.h"
#include "caches/posters/PosterServer.h"
#include "caches/WaveformServer.h"
#include "readers/mine/requests/FormatRequest.h"
#include "readers/mine/Mine.h"
#include "records/Rec/AV/Audio/RecTree.h"
#include "records/Rec/AV/Video/RecTree.h"
#include "records/Rec/RecList.h"

#include "engine/clock/Clock.h"
#include "export/AVExport.h"
#include "engine/devices/AudioWaveDevice.h"
#include "engine/formats/MediaFileStreamsInfo.h"
#include "engine/dispatch/AudioDispatchThread.h"
#include "engine/frames/VideoFrame.h"
#include "engine/memory/GlobalAllocator.h"
#include "engine/preview/AVPreview.h"
#include "engine/module/EngineModule.h"
#include "engine/module/LockNow.h"
#include <vnthreadqueue.h>
#include "engine/module/MessageSink.h"
#include "engine/module/RefEvent.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

namespace QuarnAV {

namespace {

// Runs when the mine has answered a format request. The user value is the event GetFileFormats
// waits on, carrying a reference taken for this call, so the event is still there even when the
// waiter has timed out and gone.
void FormatsArrived(LONG, const CMineRequestTarget&, LONG, ULONG_PTR user)
{
    auto* event = reinterpret_cast<CRefEvent*>(user);
    // Set comes before Release, because Release may drop the last reference and free the event.
    event->Set();
    event->Release();
}

// Atomic because records are made on a client's thread and freed on the engine's.
std::atomic<LONG> g_seekRecords { 0 };

// The string that SetAudioFormat shows when the audio format could not be set.
constexpr UINT kNoAudioDeviceText = 7011;

// The ranges of the play range when nothing limits it.
const CTRange kEverything(CTPos(-4611686018427387904LL), CTPos(4611686018427387903LL), true, false);

} // namespace

SEEKSTRUCT::SEEKSTRUCT(const CTPos& target, bool always, bool auditionFirst)
    : position(target), alwaysSeek(always), audition(auditionFirst)
{
    ++g_seekRecords;
}

SEEKSTRUCT::~SEEKSTRUCT()
{
    --g_seekRecords;
}

LONG SEEKSTRUCT::GetLiveCount()
{
    return g_seekRecords.load();
}

namespace {

// The engines alive in this process: the index cache that their MPEG readers
// started stops with the last of them, before the process's end takes the
// records its thread needs.
std::atomic<int> g_liveEngines { 0 };

} // namespace

// The bitmap allocator is built from m_memAllocator, and members are initialised in the order the
// class declares them, so m_memAllocator must stay declared before m_bitmapAllocator.
CRenderEngine::CRenderEngine()
    : m_cache(new Cmd::CDataCache), m_playRange(kEverything), m_memAllocator(GetGlobalAllocator()),
      m_bitmapAllocator(new CBitmapAllocator(m_memAllocator))
{
    ++g_liveEngines;
    // The map must hold at least one entry at all times: the lookups use the entry they find
    // without testing for the end.
    m_map.emplace(CTPos(), CTimeXForm());
    m_audioDevice = new CAudioWaveDevice;
    m_clock = new CClock(this);
    m_clock->SetAudioDevice(m_audioDevice.Get());
    m_posterServer = new CPosterServer(this);
    m_waveformServer = new CWaveformServer(this);
    m_preview = new CAVPreview(this);
    // A few recent results are all that playback reuses: the frames around
    // the current one.
    m_cache->SetMaxCount(ResultCacheLimit);
    // Comes after the clock, the device and the preview are made, since it ends in Connect, which
    // hands them to one another and to the new objects.
    CreateDefaultObjects();
    CAVQuality quality;
    InitQuality(quality, ManufactureQuality_Preview);
    m_audioThread->SetAudioQuality(quality.audio);
    m_videoThread->SetVideoQuality(quality.video);
}

CRenderEngine::~CRenderEngine()
{
    // A thread that would not end still uses this object: wait for it rather
    // than free what it runs on.
    if (m_thread) {
        // A wait of zero only asks whether the thread has already ended; if it has not, a quit
        // message is posted and the wait has no limit.
        if (::WaitForSingleObject(m_thread, 0) != WAIT_OBJECT_0) {
            vn::win32::ThreadQueue::PostQuit(m_threadId.load(), 0);
            ::WaitForSingleObject(m_thread, INFINITE);
        }
        ::CloseHandle(m_thread);
    }
    if (m_threadReady)
        ::CloseHandle(m_threadReady);
    // The recorders are plain pointers owned here, so one left open by the client is freed by
    // hand.
    delete m_videoRecorder;
    delete m_audioRecorder;
    m_preview = nullptr;
    m_savedPreview = nullptr;
    m_export = nullptr;
    // The threads go first: they read the warehouses, the clock, the cache and the mine.
    m_videoThread = nullptr;
    m_audioThread = nullptr;
    m_savedVideoThread = nullptr;
    m_savedAudioThread = nullptr;
    m_clock = nullptr;
    // The mine is shut down only after the threads that read from it are let go.
    StopMine();
    // The decrement and its result are one atomic step, so of several engines going at once just
    // one sees zero and shuts the index cache down.
    if (--g_liveEngines == 0)
        CMpegCache::Instance().ShutDown();
}

void CRenderEngine::SetServers(CPosterServer* poster, CWaveformServer* waveform)
{
    // Ignored once the engine thread has been started, as it may be using the servers already.
    if (m_thread)
        return;
    m_posterServer = poster;
    m_waveformServer = waveform;
}

void CRenderEngine::CreateDefaultObjects()
{
    // Assigning a new object drops the engine's reference to the old one; other holders of a
    // reference keep theirs. The new objects are not wired until Connect runs at the end.
    m_mine = new CMine;
    // MPEG files are read with index files when the indexer is installed:
    // the first read of a file starts it, later reads seek through its index.
    if (!CMpegCache::FindIndexer().IsEmpty()) {
        CMineOptions options;
        // The mine's options are read first so that only the index flag changes and the rest keep
        // their values.
        m_mine->GetOptions(options);
        options.useMpegIndexCache = true;
        m_mine->SetOptions(options);
    }
    m_videoThread = new CVideoManufactureThread(this);
    m_audioThread = new CAudioManufactureThread(this);
    m_videoWarehouse = new CVideoWarehouse;
    m_audioWarehouse = new CAudioWarehouse;
    m_levels = new CAudioLevelsCache;
    Connect();
}

void CRenderEngine::SetMineOptions(const CMineOptions& options)
{
    if (m_mine)
        m_mine->SetOptions(options);
}

void CRenderEngine::GetMineOptions(CMineOptions& options) const
{
    // Without a mine the caller's options are left as they were.
    if (m_mine)
        m_mine->GetOptions(options);
}

// Hands the shared objects to whichever of the threads, the mine and the preview exist. It only
// sets pointers and options, so it can be repeated: LeaveExportMode uses it to undo the preview's
// export wiring.
void CRenderEngine::Connect()
{
    if (m_videoThread) {
        m_videoThread->SetFrameAllocator(m_bitmapAllocator.get());
        m_videoThread->SetWarehouse(m_videoWarehouse.Get());
        m_videoThread->SetDataCache(m_cache.get());
        m_videoThread->SetVideoRenderOptions(m_options);
    }
    if (m_audioThread)
        m_audioThread->SetWarehouse(m_audioWarehouse.Get());
    if (m_mine)
        m_mine->SetFrameAllocator(m_bitmapAllocator.get());
    // A limit of 0 keeps no repeats, so that an export gets every frame.
    if (m_videoWarehouse)
        m_videoWarehouse->SetMergeLimit(IsExportMode() ? 0 : DefaultMergeLimit);
    if (m_preview) {
        m_preview->SetVideoWarehouse(m_videoWarehouse.Get());
        m_preview->SetAudioWarehouse(m_audioWarehouse.Get());
        m_preview->SetAudioDevice(m_audioDevice.Get());
        m_preview->SetClock(m_clock.Get());
    }
}

bool CRenderEngine::StartMine()
{
    return m_mine && m_mine->StartUp();
}

void CRenderEngine::StopMine()
{
    if (m_mine)
        m_mine->Shutdown();
}

void CRenderEngine::SetPlayTree(Rec::CRecList* list)
{
    if (m_videoThread)
        m_videoThread->SetPlayTree(list);
    if (m_audioThread)
        m_audioThread->SetPlayTree(list);
}

CClock* CRenderEngine::GetClock() const
{
    return m_clock.Get();
}

CAudioDevice* CRenderEngine::GetAudioDevice() const
{
    return m_audioDevice.Get();
}

// Counts by asking for index 0, 1, 2 and so on until null comes back. This works because
// GetChildObject skips empty slots, leaving no gaps in the numbering: outside export mode the
// three export slots are empty and the full set gives 6.
int CRenderEngine::GetChildObjectCount()
{
    int count = 0;
    while (GetChildObject(count))
        ++count;
    return count;
}

CPlayable* CRenderEngine::GetChildObject(int index)
{
    CPlayable* const children[] = { m_preview.Get(),        m_clock.Get(),          m_exportAudioWarehouse.Get(),
                                    m_exportVideoWarehouse.Get(), m_export.Get(), m_audioWarehouse.Get(),
                                    m_audioThread.Get(),    m_videoWarehouse.Get(), m_videoThread.Get() };
    // The index goes down only at a child that exists, since the null test comes first. With the
    // three export slots empty, index 0 is the preview, 1 the clock and 2 the audio warehouse. A
    // negative index or one past the last child gives null. The pointer carries no reference for
    // the caller.
    for (CPlayable* child : children)
        if (child && index-- == 0)
            return child;
    return nullptr;
}

// Recorders.

CVideoRenderUser* CRenderEngine::OpenVideoRender()
{
    // Opening again deletes a recorder still open, with what it recorded, so a pointer from an
    // earlier call must not be used afterwards. The result is null when there is no memory for a
    // new one.
    CLockNow lock(&m_engineLock);
    delete m_videoRecorder;
    m_videoRecorder = new (std::nothrow) Rec::AV::Video::CRecTree;
    return m_videoRecorder;
}

CAudioRenderUser* CRenderEngine::OpenAudioRender()
{
    CLockNow lock(&m_engineLock);
    delete m_audioRecorder;
    m_audioRecorder = new (std::nothrow) Rec::AV::Audio::CRecTree;
    return m_audioRecorder;
}

// The recorder argument is not looked at: the one the engine holds is closed, and a second close
// does nothing. Unless discarded, its list goes to the video thread before the recorder is
// deleted.
void CRenderEngine::CloseVideoRender(CVideoRenderUser*, bool discard)
{
    CLockNow lock(&m_engineLock);
    if (!m_videoRecorder)
        return;
    if (m_videoThread && !discard)
        m_videoThread->SetPlayTree(m_videoRecorder->GetRecList());
    delete m_videoRecorder;
    m_videoRecorder = nullptr;
}

void CRenderEngine::CloseAudioRender(CAudioRenderUser*, bool discard)
{
    CLockNow lock(&m_engineLock);
    if (!m_audioRecorder)
        return;
    if (m_audioThread && !discard)
        m_audioThread->SetPlayTree(m_audioRecorder->GetRecList());
    delete m_audioRecorder;
    m_audioRecorder = nullptr;
}

void CRenderEngine::CloseAndSeek(CAudioRenderUser*, CVideoRenderUser*, const CTPos& position, const CTRange* range)
{
    auto* record = new SEEKSTRUCT(position, false, false);
    {
        CLockNow lock(&m_engineLock);
        // The list is stored in a counted pointer before its recorder is deleted, so it lives on
        // until the seek takes it. A kind with no open recorder leaves its pending list as it was.
        if (m_videoRecorder) {
            m_pendingVideo = m_videoRecorder->GetRecList();
            delete m_videoRecorder;
            m_videoRecorder = nullptr;
        }
        if (m_audioRecorder) {
            m_pendingAudio = m_audioRecorder->GetRecList();
            delete m_audioRecorder;
            m_audioRecorder = nullptr;
        }
        if (range)
            m_playRange = *range;
    }
    // Posted after the lock is released, with the lists and the range already in place for the
    // engine thread to find. A successful post passes the record to that thread; after a failed
    // one it still belongs to this call and is freed here.
    if (!vn::win32::ThreadQueue::Post(m_threadId.load(), WM_ENGINE_SEEK, 0, reinterpret_cast<LPARAM>(record)))
        delete record;
}

void CRenderEngine::SetEndTime(const CTPos& end)
{
    CLockNow lock(&m_engineLock);
    // Only the end moves; the start set by an earlier CloseAndSeek stays. Both threads get the
    // whole range while the lock is held, so two callers cannot leave them with different ends.
    m_playRange.SetRange(m_playRange.GetLeft(), end);
    if (m_audioThread)
        m_audioThread->SetFullRange(m_playRange);
    if (m_videoThread)
        m_videoThread->SetFullRange(m_playRange);
}

CTRange CRenderEngine::GetPlayRange()
{
    CLockNow lock(&m_engineLock);
    return m_playRange;
}

// Timeline time.

CTPos CRenderEngine::MapLocked(const CTPos& playback) const
{
    // The caller holds m_rateLock. upper_bound finds the first segment that starts after the time,
    // and one step back gives the segment the time lies in. With starts at 0, 100 and 250, time
    // 100 finds 250 and steps back to 100, so a start belongs to its own segment. A time before
    // the first start uses the first segment.
    auto it = m_map.upper_bound(playback);
    if (it != m_map.begin())
        --it;
    // The arithmetic is done in 128 bits and rounded to a whole tick only at the end.
    CDouble128 value(playback.Ticks());
    it->second.ApplyTo(value);
    return CTPos(value.Round(Round_NearestTiesUp));
}

CTPos CRenderEngine::MapPlaybackToTimeline(const CTPos& playback)
{
    CLockNow lock(&m_rateLock);
    return MapLocked(playback);
}

CTPos CRenderEngine::GetTimelineTime()
{
    Kernel::CPtr<CAVPreview> preview = m_preview;
    // The preview's clock is asked, not m_clock, because EnterExportMode takes the clock away from
    // the preview; without one the time is a default CTPos.
    CClock* clock = preview ? preview->GetClock() : nullptr;
    if (!clock)
        return CTPos();
    return MapPlaybackToTimeline(clock->GetPlaybackTime());
}

void CRenderEngine::GetPlaybackToTimelineTransform(CTimeXForm& out, const CTPos& playback)
{
    CLockNow lock(&m_rateLock);
    auto it = m_map.upper_bound(playback);
    if (it != m_map.begin())
        --it;
    out = it->second;
}

size_t CRenderEngine::GetPlaybackMapSize()
{
    CLockNow lock(&m_rateLock);
    return m_map.size();
}

void CRenderEngine::ClearPlaybackSegments()
{
    CLockNow lock(&m_rateLock);
    // The start entry goes back in under the same lock, so no lookup meets an empty map.
    m_map.clear();
    m_map.emplace(CTPos(), CTimeXForm());
}

void CRenderEngine::AddPlaybackSegment(const CTPos& start, const CTimeXForm& transform)
{
    CLockNow lock(&m_rateLock);
    // A segment with the same start replaces the earlier one.
    m_map[start] = transform;
    TrimMap();
}

// Drops the segments with the lowest starts until 16 are left. Times before the first start that
// remains are then mapped by that segment. The caller holds m_rateLock.
void CRenderEngine::TrimMap()
{
    while (m_map.size() > MapLimit)
        m_map.erase(m_map.begin());
}

CTPos CRenderEngine::GetNextPlaybackStartPos()
{
    // An export without sound has no audio thread: production then starts
    // where the video thread stands.
    if (m_audioThread)
        return m_audioThread->GetNextPlaybackStartPos();
    if (m_videoThread)
        return m_videoThread->GetNextPlaybackStartPos();
    return CTPos();
}

// Starts a new segment at the point where production goes on, pairing that playback time with the
// given timeline position at the current rate. Segments before it stay, so sound already produced
// still maps to the old timeline. The caller holds m_rateLock.
void CRenderEngine::UpdateTransform(const CTPos& timeline)
{
    const CTPos p = GetNextPlaybackStartPos();
    CTimeXForm x;
    x.SetFromAB(m_playRate, timeline, p);
    m_map[p] = x;
    TrimMap();
}

void CRenderEngine::UpdateTransform(double rate)
{
    const CTPos p = GetNextPlaybackStartPos();
    // Read from the old map before the new segment goes in. Pairing this timeline time with p
    // keeps the position continuous where the rate changes; only the pace differs from there on.
    const CTPos t = MapLocked(p);
    CTimeXForm x;
    x.SetFromAB(rate, t, p);
    m_map[p] = x;
    TrimMap();
    // Kept for the next seek, whose segment is built with this rate.
    m_playRate = rate;
}

double CRenderEngine::GetPlayRate()
{
    CLockNow lock(&m_rateLock);
    return m_playRate;
}

// Turns the position into a frame number, adds the step and turns the sum back into time, so the
// result lies on a frame boundary. At 25 frames a second, 2 seconds is frame 50: a step of 5 gives
// frame 55, or 2.2 seconds, and a step of -60 would give -10 and is held at frame 0.
CTPos CRenderEngine::GetSeekFramePos(const CTPos& position, int frames)
{
    const double rate = m_frameRate.load();
    CTPos count = position;
    count.SetFromStandardRate(rate);
    LONGLONG k = count.Ticks() + frames;
    if (k < 0)
        k = 0;
    CTPos result(k);
    result.SetToStandardRate(rate);
    return result;
}

int CRenderEngine::GetStreamCount() const
{
    return IsExportMode() && !m_videoThread ? 1 : 2;
}

void CRenderEngine::NotifyEndOfStream()
{
    // The count goes back to zero before the observers are told, so a run they start from the
    // notification counts afresh.
    if (++m_endOfStreamCount >= GetStreamCount()) {
        m_endOfStreamCount = 0;
        NotifyObservers(Notify_StreamsEnded, 0);
    }
}

void CRenderEngine::NotifyDoneExport(long result)
{
    NotifyObservers(Notify_ExportDone, result);
}

// Formats and settings.

bool CRenderEngine::SetFormats(const CAudioStreamInfo* audio, const CVideoStreamInfo* video)
{
    // The client's formats are kept before they are tried, since ConfigureExport builds on them
    // and LeaveExportMode returns to them. A null argument leaves that stream alone. A refused
    // audio format ends the call before the video format is applied and before observers are told.
    if (audio)
        m_clientAudioFormat = *audio;
    if (video)
        m_clientVideoFormat = *video;
    if (audio && !SetAudioFormat(*audio))
        return false;
    if (video && !SetVideoFormat(*video))
        return false;
    NotifyObservers(Notify_FormatsChanged, 0);
    return true;
}

bool CRenderEngine::SetVideoFormat(const CVideoStreamInfo& format)
{
    if (m_videoThread) {
        if (m_preview)
            m_preview->SetVideoFormat(format);
        m_videoThread->SetVideoFormat(format);
    }
    // The rate and the size are kept even without a video thread, as frame stepping and the
    // visible-area calculation use them. The rate is atomic and needs no lock; width and height
    // are set together under it so that a reader never gets one old and one new.
    m_frameRate = format.GetFrameRate();
    CLockNow lock(&m_rateLock);
    m_frameWidth = format.GetDIBFormat().GetWidth();
    m_frameHeight = format.GetDIBFormat().GetHeight();
    return true;
}

bool CRenderEngine::SetAudioFormat(const CAudioStreamInfo& format)
{
    // The device is test-opened with the format: a card that refuses it is
    // told to the user once, through the sink, never by a box on this thread.
    const bool accepted = !m_preview || m_preview->SetAudioFormat(format.GetPCMFormat());
    if (m_audioThread && accepted) {
        m_audioThread->SetAudioFormat(format);
        return true;
    }
    CString text = LoadEngineString(kNoAudioDeviceText);
    // Without the localised library the engine has its own English text.
    if (text.IsEmpty())
        text = L"No suitable audio device could be found. Please check that a soundcard is installed.";
    ShowEngineMessage(text, MB_ICONERROR | MB_OK);
    return false;
}

void CRenderEngine::SetAVQuality(const CAVQuality& quality, bool refresh)
{
    if (m_audioThread)
        m_audioThread->SetAudioQuality(quality.audio);
    if (m_videoThread)
        m_videoThread->SetVideoQuality(quality.video);
    if (refresh)
        Refresh();
}

CAVQuality CRenderEngine::GetAVQuality()
{
    // A stream without a thread keeps the values of a default CAVQuality.
    CAVQuality quality;
    if (m_audioThread)
        quality.audio = m_audioThread->GetAudioQuality();
    if (m_videoThread)
        quality.video = m_videoThread->GetVideoQuality();
    return quality;
}

void CRenderEngine::SetVideoRenderOptions(const CVideoRenderOptions& options)
{
    {
        CLockNow lock(&m_rateLock);
        m_options = options;
        m_fullFrame = options.flag != FALSE;
        // Whole-number division: 96 gives 1, 192 gives 2 and 384 gives 4, while anything from 1 to
        // 95 gives 0, which OnVideoDeviceParams takes as 1.
        m_divisor = options.resolution / 96;
    }
    if (m_videoThread)
        m_videoThread->SetVideoRenderOptions(options);
}

CVideoRenderOptions CRenderEngine::GetVideoRenderOptions()
{
    CVideoRenderOptions options = m_videoThread ? m_videoThread->GetVideoRenderOptions() : CVideoRenderOptions();
    CLockNow lock(&m_rateLock);
    // The flag and the resolution come from the engine's own fields, not from the thread. In
    // export mode the flag is therefore set whatever the client chose, and a resolution of 100
    // comes back as 96.
    options.flag = m_fullFrame;
    options.resolution = m_divisor * 96;
    return options;
}

CSize CRenderEngine::GetFrameSize() const
{
    CLockNow lock(&m_rateLock);
    return CSize(m_frameWidth, m_frameHeight);
}

double CRenderEngine::GetVideoManufactureRate()
{
    return m_videoThread ? m_videoThread->GetManufactureRate() : 0.0;
}

void CRenderEngine::SetVideoOptimizePipeline(bool optimise)
{
    if (m_videoThread)
        m_videoThread->m_optimizePipeline = optimise;
}

bool CRenderEngine::IsVideoOptimizePipeline()
{
    return m_videoThread && m_videoThread->m_optimizePipeline.load();
}

void CRenderEngine::SetAllowAlpha(bool allow)
{
    // Remembered here as well as in the thread, because export mode turns alpha off there and
    // LeaveExportMode restores it from this field.
    m_allowAlpha = allow;
    if (m_videoThread)
        m_videoThread->m_allowAlpha = allow;
}

void CRenderEngine::ApplyOutputOptions(bool exporter, bool alpha, bool fixedOutput, LONG outputMode)
{
    if (!m_videoThread)
        return;
    m_videoThread->m_extraOutputFormat = exporter;
    m_videoThread->m_allowAlpha = alpha;
    m_videoThread->m_singleOutputFormat = fixedOutput;
    m_videoThread->m_outputOrigin = outputMode;
}

CVideoWindowHandler* CRenderEngine::SetPreviewOptions(const CPreviewOptions& options)
{
    if (!m_preview)
        return nullptr;
    // Stop only posts a request, so the state is waited for before the outputs are rewired. The
    // engine thread carries out the stop, so this must be called from another thread.
    Stop();
    WaitForState(PlayState_Stop, 30000);
    return m_preview->SetPreviewOptions(options);
}

void CRenderEngine::SetPreviewBorders(const Q2DDblRect& rect, DWORD colour, bool refresh)
{
    if (!m_preview)
        return;
    Q2DDblRect current;
    DWORD currentColour = 0;
    m_preview->GetPreviewBorders(current, currentColour);
    if (current == rect && currentColour == colour)
        return;
    m_preview->SetPreviewBorders(rect, colour);
    if (refresh)
        Refresh();
}

LONG CRenderEngine::GetVideoPreviewMode()
{
    return m_preview ? m_preview->GetPreviewOptions().displayMode : -1;
}

void CRenderEngine::GetVideoPreviewFrame(CVideoFrame** out)
{
    // Without a preview the caller's pointer is not written, so it should be null beforehand.
    if (m_preview)
        *out = m_preview->GetVideoPreviewFrame();
}

int CRenderEngine::GetRenderedFrames()
{
    return m_preview ? m_preview->GetRenderedFrames() : 0;
}

// Works out which part of the frame has to be made, and at what scale, from what the window shows,
// and passes both to the video thread. With refresh set it also has the current frame made again
// when that frame does not cover the new area.
void CRenderEngine::OnVideoDeviceParams(const CRect& visible, const Q2DLtGeneral& transform, bool refresh)
{
    // A window not known yet shows nothing to go by: the frame is made as before.
    if (visible.IsRectEmpty())
        return;
    LONG divisor = 1;
    bool fullFrame = false;
    CRect frame;
    {
        // Copies are taken under the lock and the calls into the preview and the thread are made
        // after it is released.
        CLockNow lock(&m_rateLock);
        divisor = m_divisor > 0 ? m_divisor : 1;
        fullFrame = m_fullFrame;
        frame.SetRect(0, 0, m_frameWidth, m_frameHeight);
    }
    // The part of the frame the window shows, at the scale it shows it (never
    // above the render resolution).
    const double most = 1.0 / divisor;
    // These values stand when the full frame is wanted or the transform cannot be inverted: the
    // whole frame, at the highest scale allowed.
    Q2DLtGeneral scale(most, 0, 0, 0, most, 0);
    CRect render = frame;
    if (!fullFrame && transform.HasInverse()) {
        CRect shown = visible;
        // The inverse takes the window's area back to the picture. For a 720 x 480 frame with
        // divisor 1, shown at half size in 360 x 240, it gives the whole picture, and the scale of
        // 0.5 makes the render area 360 x 240. Zoomed to twice the size in a 720 x 480 window, it
        // gives a 360 x 240 part, and the scale is held at 1.
        transform.GetInverse().ApplyToMaxRect(shown);
        shown &= CRect(0, 0, frame.Width() * divisor, frame.Height() * divisor);
        scale.Set(std::min(most, transform.GetM11()), 0, 0, 0, std::min(most, transform.GetM22()), 0);
        render = shown;
        scale.ApplyToMaxRect(render);
    }
    // A frame on screen that lacks part of the new area is made again.
    bool again = false;
    if (refresh && m_preview && scale.HasInverse()) {
        Kernel::CPtr<CVideoFrame> shown;
        // Attach takes over the reference that came with the frame; a plain assignment would add a
        // second one and the frame would never be freed.
        shown.Attach(m_preview->GetVideoPreviewFrame());
        if (shown) {
            CRect needed = render;
            scale.GetInverse().ApplyToMaxRect(needed);
            needed &= frame;
            // The overlap equals the needed area only when the frame on screen covers all of it.
            again = (needed & shown->GetLogicalRect()) != needed;
        }
    }
    // Comes before the refresh, so that the frame made again uses the new area.
    if (m_videoThread)
        m_videoThread->OnVideoDeviceParams(render, scale);
    if (again)
        Refresh();
}

void CRenderEngine::EnterExportMode()
{
    if (m_export)
        return;
    // The driver is wired through a local pointer and stored in m_export only near the end, so
    // GetExport does not hand out a half-connected one. A call while an export is already set up
    // does nothing.
    Kernel::CPtr<CAVExport> driver(new CAVExport(this));
    driver->SetVideoWarehouse(m_videoWarehouse.Get());
    driver->SetAudioWarehouse(m_audioWarehouse.Get());
    m_exportVideoWarehouse = new CVideoWarehouse;
    m_exportAudioWarehouse = new CAudioWarehouse;
    if (m_preview) {
        // The preview shows what the exporter passes on, as soon as it comes:
        // an export runs as fast as it can, not at the clock's pace.
        driver->SetPreviewWarehouse(m_exportVideoWarehouse.Get());
        m_preview->SetVideoWarehouse(m_exportVideoWarehouse.Get());
        m_preview->SetAudioWarehouse(m_exportAudioWarehouse.Get());
        m_preview->SetClock(nullptr);
    }
    // The extra output format stays on if it was on already; alpha goes off and the output is
    // fixed to a single format.
    ApplyOutputOptions(m_videoThread && m_videoThread->m_extraOutputFormat.load(), false, true, 0);
    if (m_videoWarehouse)
        m_videoWarehouse->SetMergeLimit(0);
    if (m_audioWarehouse)
        m_audioWarehouse->SetMergeLimit(0);
    {
        CLockNow lock(&m_rateLock);
        // Keeps OnVideoDeviceParams from cutting exported frames down to what the preview window
        // shows. m_options is not touched, so the client's choice can be restored.
        m_fullFrame = true;
    }
    m_export = driver;
    m_exportMode = true;
}

bool CRenderEngine::ConfigureExport(CExportConfig* config, CExportOptions* options)
{
    if (!m_export || !m_export->Configure(config, options))
        return false;
    const bool writesVideo = m_export->HasVideo();
    const bool writesAudio = m_export->HasAudio();
    // A stream the file does not have keeps the client's format rather than
    // test the sound card with an empty one.
    if (writesAudio) {
        // Starts from the client's format and replaces only the PCM part with the export's.
        CAudioStreamInfo audio = m_clientAudioFormat;
        audio.GetPCMFormat() = m_export->GetAudioFormat();
        SetAudioFormat(audio);
    }
    if (writesVideo) {
        CVideoStreamInfo video = m_clientVideoFormat;
        m_export->GetVideoFormat(video);
        SetVideoFormat(video);
    }
    if (m_videoThread && m_export->IsDVOutput())
        m_videoThread->m_extraOutputFormat = true;
    NotifyObservers(Notify_FormatsChanged, 0);
    // Saved before any is cleared, and after the formats above were set, since those calls reach
    // the threads through the members cleared below.
    m_savedAudioThread = m_audioThread;
    m_savedVideoThread = m_videoThread;
    m_savedPreview = m_preview;
    if (!writesAudio)
        m_audioThread = nullptr;
    if (!writesVideo) {
        m_videoThread = nullptr;
        // With no video written there is nothing to show, so the preview goes with the video
        // thread. GetStreamCount then expects one stream to end, not two.
        m_preview = nullptr;
    }
    return true;
}

void CRenderEngine::LeaveExportMode()
{
    // Each is put back only if it was saved, so leaving without a successful ConfigureExport keeps
    // the current ones. They return first because the wiring and the formats below are applied
    // through these members.
    if (m_savedVideoThread)
        m_videoThread = m_savedVideoThread;
    if (m_savedAudioThread)
        m_audioThread = m_savedAudioThread;
    if (m_savedPreview)
        m_preview = m_savedPreview;
    m_savedVideoThread = nullptr;
    m_savedAudioThread = nullptr;
    m_savedPreview = nullptr;
    // Cleared before Connect, which picks the video warehouse's merge limit by this flag.
    m_exportMode = false;
    m_export = nullptr;
    m_exportVideoWarehouse = nullptr;
    m_exportAudioWarehouse = nullptr;
    // Back to the engine's warehouses, sound device and clock.
    Connect();
    const LONG mode = GetVideoPreviewMode();
    // The DV outputs keep the thread in their own output configuration.
    if (mode != DisplayMode_DV && mode != DisplayMode_WindowAndDV) {
        ApplyOutputOptions(false, m_allowAlpha, false, -1);
        CLockNow lock(&m_rateLock);
        m_fullFrame = m_options.flag != FALSE;
    }
    if (m_videoWarehouse)
        m_videoWarehouse->SetMergeLimit(DefaultMergeLimit);
    if (m_audioWarehouse)
        m_audioWarehouse->SetMergeLimit(DefaultMergeLimit);
    // The export's formats are replaced by the client's once the threads, the warehouses and the
    // clock are back in place.
    SetVideoFormat(m_clientVideoFormat);
    SetAudioFormat(m_clientAudioFormat);
    NotifyObservers(Notify_FormatsChanged, 0);
}

CTPos CRenderEngine::GetExportProgress()
{
    // The local reference keeps the driver alive during the call.
    Kernel::CPtr<CAVExport> driver = m_export;
    return driver ? driver->GetProgress() : CTPos();
}

bool CRenderEngine::GetFileFormats(CMediaFileStreamsInfo** out, LPCWSTR path, DWORD timeout)
{
    *out = nullptr;
    CMine* mine = m_mine.Get();
    if (!mine || !path)
        return false;
    Kernel::CPtr<CRefEvent> event(new CRefEvent(true, false));
    // The callback's own reference, given back when it runs.
    event->AddRef();
    LONG id = 0;
    // The mine fills in the id, which is then used to fetch the result or to withdraw the request.
    mine->RequestFormats(CFormatRequest(CString(path), 0, &FormatsArrived, ULONG_PTR(event.Get()), 0, 2), id);
    if (::WaitForSingleObject(event->GetHandle(), timeout) != WAIT_OBJECT_0) {
        mine->RevokeFormatRequest(id);
        return false;
    }
    // A null result means that the mine has answered but has no description for the file.
    Kernel::CPtr<CMediaFileStreamsInfo> info = mine->FetchFormats(id);
    if (!info)
        return false;
    // The local pointer gives up its reference on return; this one goes to the caller.
    info->AddRef();
    *out = info.Get();
    return true;
}

} // namespace QuarnAV
