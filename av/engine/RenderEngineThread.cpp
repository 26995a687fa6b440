// The engine thread: its message loop, the merging of queued requests, state
// changes through pause, seeks, rates, refreshes and flushes.
#include "engine/RenderEngine.h"

#include "pipeline/AudioManufactureThread.h"
#include "pipeline/VideoManufactureThread.h"
#include "Cmd/warehouses/AudioWarehouse.h"
#include "Cmd/warehouses/VideoWarehouse.h"
#include "caches/AudioLevelsCache.h"
#include "caches/posters/PosterServer.h"
#include "caches/WaveformServer.h"
#include "readers/mine/Mine.h"
#include "records/Rec/RecList.h"

#include "engine/clock/Clock.h"
#include "export/AVExport.h"
#include "engine/devices/AudioDevice.h"
#include "engine/dispatch/AudioDispatchThread.h"
#include "engine/preview/AVPreview.h"
#include "engine/module/LockNow.h"
#include <vnthreadqueue.h>
#include "engine/module/MessageSink.h"

#include <objbase.h>
#include <windows.h>

#include <bit>
#include <cmath>
#include <exception>
#include <thread>

namespace QuarnAV {

namespace {

void Report(const wchar_t* text)
{
    ShowEngineMessage(CString(text), MB_ICONWARNING | MB_OK);
}

// A service whose thread would not end keeps a reference until it does, on a
// thread of its own: nothing frees it while it runs, nothing waits for it here.
void ReleaseWhenEnded(CIdleServer* server)
{
    // The reference is taken here and not on the new thread, because the caller may drop its own
    // before that thread first runs.
    server->AddRef();
    std::thread([server] {
        server->GetThread().WaitUntilFinished(INFINITE);
        server->Release();
    }).detach();
}

} // namespace

// Starting and ending the thread.

bool CRenderEngine::Init(bool noServers)
{
    if (m_thread)
        return false;
    // Set before the thread exists, since InitInstance reads it there; the event too must be ready
    // for ThreadEntry to signal.
    m_noServers = noServers;
    m_threadReady = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    DWORD id = 0;
    m_thread = ::CreateThread(nullptr, 0, &CRenderEngine::ThreadEntry, this, 0, &id);
    if (!m_thread)
        return false;
    // Messages can be posted once the thread has its queue.
    HANDLE wait[2] = { m_threadReady, m_thread };
    ::WaitForMultipleObjects(2, wait, FALSE, INFINITE);
    // Waiting on the thread handle as well ends the wait if the thread dies before it signals.
    // True means that messages can be posted, not that the mine and the servers have started:
    // InitInstance runs after the signal.
    return m_threadId.load() != 0;
}

DWORD WINAPI CRenderEngine::ThreadEntry(LPVOID parameter)
{
    auto* engine = static_cast<CRenderEngine*>(parameter);
    // The order matters: the queue must exist before the id is published, since other threads post
    // by that id, and the id must be stored before the event is set, since Init reads it as soon
    // as its wait ends.
    vn::win32::ThreadQueue::Create();
    engine->m_threadId = ::GetCurrentThreadId();
    ::SetEvent(engine->m_threadReady);
    int result = 0;
    if (engine->InitInstance())
        result = engine->Run();
    return DWORD(engine->ExitInstance() | result);
}

bool CRenderEngine::InitInstance()
{
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    // Format changes rebuild the DirectShow previews' graphs on this thread.
    m_comStarted = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    StartMine();
    if (!m_noServers) {
        if (m_posterServer)
            m_posterServer->Start();
        if (m_waveformServer)
            m_waveformServer->Start();
    }
    return true;
}

int CRenderEngine::Run()
{
    MSG msg;
    for (;;) {
        if (!vn::win32::ThreadQueue::Get(msg))
            return int(msg.wParam);
        // Each message is guarded on its own, so a std::exception costs that one request and the
        // loop goes on. Other exception types leave Run.
        try {
            Dispatch(msg);
        } catch (const std::exception& e) {
            ShowEngineMessage(CString(e.what()), MB_ICONERROR | MB_OK);
        }
    }
}

void CRenderEngine::Dispatch(const MSG& msg)
{
    switch (msg.message) {
    case WM_ENGINE_STATE: OnState(msg.wParam, msg.lParam); break;
    case WM_ENGINE_SEEK: OnSeek(msg.wParam, msg.lParam); break;
    case WM_ENGINE_SEEKFRAMES: OnSeekFrames(msg.wParam, msg.lParam); break;
    case WM_ENGINE_RATE: OnRate(msg.wParam, msg.lParam); break;
    case WM_ENGINE_REFRESH: OnRefresh(msg.wParam, msg.lParam); break;
    case WM_ENGINE_STARTFLUSH: OnStartFlush(msg.wParam, msg.lParam); break;
    case WM_ENGINE_ENDFLUSH: OnEndFlush(msg.wParam, msg.lParam); break;
    default: break;
    }
}

// The local pointers keep each server alive while its member is cleared, until ReleaseWhenEnded
// has taken a reference of its own. A server that ended in time stays in its member.
int CRenderEngine::ExitInstance()
{
    // Each server and the mine get a bounded wait: one that hangs is reported
    // and left running rather than freed under its own thread.
    Kernel::CPtr<CPosterServer> poster = m_posterServer;
    Kernel::CPtr<CWaveformServer> waveform = m_waveformServer;
    if (poster) {
        poster->Exit();
        if (!poster->GetThread().WaitUntilFinished(m_serverWait)) {
            Report(L"The poster service did not end in time.");
            m_posterServer = nullptr;
            ReleaseWhenEnded(poster.Get());
        }
    }
    if (waveform) {
        waveform->Exit();
        if (!waveform->GetThread().WaitUntilFinished(m_serverWait)) {
            Report(L"The waveform service did not end in time.");
            m_waveformServer = nullptr;
            ReleaseWhenEnded(waveform.Get());
        }
    }
    // The mine bounds its own wait and reports a thread that would not stop.
    StopMine();
    // COM wants one CoUninitialize on this thread for a successful CoInitializeEx, S_FALSE
    // included, and none after a failed one.
    if (m_comStarted)
        ::CoUninitialize();
    return 0;
}

bool CRenderEngine::IsThreadRunning() const
{
    return m_thread && ::WaitForSingleObject(m_thread, 0) == WAIT_TIMEOUT;
}

// Must be called from another thread, because both waits need the engine thread to go on reading
// its queue. The quit is posted even when the stop was not reached within 30 seconds; ms bounds
// only the second wait. After false the thread may still be using this object.
bool CRenderEngine::Exit(DWORD ms)
{
    if (!m_thread)
        return true;
    Stop();
    WaitForState(PlayState_Stop, 30000);
    vn::win32::ThreadQueue::PostQuit(m_threadId.load(), 0);
    if (::WaitForSingleObject(m_thread, ms) == WAIT_OBJECT_0)
        return true;
    m_threadStuck = true;
    Report(L"The render engine's thread did not end in time.");
    return false;
}

// Posting.

void CRenderEngine::Stop()
{
    vn::win32::ThreadQueue::Post(m_threadId.load(), WM_ENGINE_STATE, PlayState_Stop, 0);
}

bool CRenderEngine::Pause()
{
    vn::win32::ThreadQueue::Post(m_threadId.load(), WM_ENGINE_STATE, PlayState_Pause, 0);
    return true;
}

bool CRenderEngine::Play()
{
    vn::win32::ThreadQueue::Post(m_threadId.load(), WM_ENGINE_STATE, PlayState_Play, 0);
    return true;
}

void CRenderEngine::Seek(const CTPos& position, bool audition)
{
    auto* record = new SEEKSTRUCT(position, true, audition);
    // Once the post succeeds the record belongs to the message, and the engine thread frees it.
    // After a failed post nobody else knows of it, so it is freed here.
    if (!vn::win32::ThreadQueue::Post(m_threadId.load(), WM_ENGINE_SEEK, 0, reinterpret_cast<LPARAM>(record)))
        delete record;
}

void CRenderEngine::SeekFrames(int frames)
{
    if (IsPause())
        vn::win32::ThreadQueue::Post(m_threadId.load(), WM_ENGINE_SEEKFRAMES, 0, LPARAM(frames));
}

void CRenderEngine::SetPlayRate(double rate)
{
    // The double travels as two 32-bit halves, which fit the message parameters whatever the
    // pointer size. For 1.5, which is 0x3FF8000000000000, the high half is 0x3FF80000 and the low
    // half 0; OnRate joins them again.
    const auto bits = std::bit_cast<ULONGLONG>(rate);
    vn::win32::ThreadQueue::Post(m_threadId.load(), WM_ENGINE_RATE, WPARAM(bits >> 32), LPARAM(bits & 0xFFFFFFFFULL));
}

void CRenderEngine::Refresh()
{
    vn::win32::ThreadQueue::Post(m_threadId.load(), WM_ENGINE_REFRESH, 0, 0);
}

void CRenderEngine::StartFlush()
{
    vn::win32::ThreadQueue::Post(m_threadId.load(), WM_ENGINE_STARTFLUSH, 0, 0);
}

void CRenderEngine::EndFlush(DWORD ms)
{
    vn::win32::ThreadQueue::Post(m_threadId.load(), WM_ENGINE_ENDFLUSH, WPARAM(ms), 0);
}

bool CRenderEngine::IsMessage(UINT message)
{
    MSG msg;
    return vn::win32::ThreadQueue::Peek(msg, message, message, false);
}

// Merging.

int CRenderEngine::RemoveDuplicates(UINT message, WPARAM& first, LPARAM& second)
{
    int removed = 0;
    MSG msg;
    // Only the run at the head of the queue is taken: the first message of another kind ends the
    // loop, so the order between kinds holds. With seek A, seek B, stop and seek C waiting, A is
    // freed, B comes back in second, the result is 2 and C stays behind the stop.
    while (vn::win32::ThreadQueue::Peek(msg, 0, 0, false) && msg.message == message) {
        vn::win32::ThreadQueue::Peek(msg, 0, 0, true);
        if (message == WM_ENGINE_SEEK) {
            // The caller frees its own first record; records taken here are
            // freed as later ones replace them.
            if (removed > 0)
                delete reinterpret_cast<SEEKSTRUCT*>(second);
            second = msg.lParam;
        } else if (message == WM_ENGINE_STATE) {
            // A state message may carry a heap range, unread: the replaced one goes.
            if (removed > 0)
                delete reinterpret_cast<CTRange*>(second);
            second = msg.lParam;
        } else if (message == WM_ENGINE_SEEKFRAMES) {
            // Steps are relative, so they add up where other requests replace each other: from 0,
            // steps of 3, -1 and 2 give 4.
            second = LPARAM(int(second) + int(msg.lParam));
        } else {
            second = msg.lParam;
        }
        first = msg.wParam;
        ++removed;
    }
    return removed;
}

// State.

void CRenderEngine::OnState(WPARAM state, LPARAM range)
{
    delete reinterpret_cast<CTRange*>(range);
    LPARAM last = 0;
    if (RemoveDuplicates(WM_ENGINE_STATE, state, last) > 0)
        delete reinterpret_cast<CTRange*>(last);
    const auto requested = PlayState(state);
    if (requested == m_lastRequested)
        return;
    m_lastRequested = requested;
    // A change passes through pause first, so stop to play runs as stop, pause, play. The second
    // step is tried even when the first failed, but done then stays false.
    bool done = PrivateState(PlayState_Pause);
    if (requested != PlayState_Pause)
        done = PrivateState(requested) && done;
    // Whoever hears of the stop may take the engine's threads for gone: the
    // last of them may have reported and still be on its way out.
    if (done && requested == PlayState_Stop)
        WaitForThreadsEnded(StateWait);
    if (done)
        NotifyObservers(Notify_StateReached, requested);
    else
        // A failed change must not make a repeat of the request look done.
        m_lastRequested = GetReachedState();
}

bool CRenderEngine::PrivateState(PlayState state)
{
    if (GetState() == state && !IsTransitioning())
        return true;
    bool started = false;
    {
        CLockNow lock(&m_stateLock);
        if (m_videoThread)
            m_videoThread->m_realTime = state == PlayState_Play && !IsExportMode();
        // The base transitions: this object's own Stop, Pause and Play post.
        switch (state) {
        case PlayState_Stop:
            CPlayable::Stop();
            started = true;
            break;
        case PlayState_Pause:
            started = CPlayable::Pause();
            break;
        case PlayState_Play:
            started = CPlayable::Play();
            break;
        }
    }
    // The wait comes after the lock is released, so that others who need m_stateLock are not held
    // up for as long as StateWait.
    return started && WaitForState(state, StateWait);
}

void CRenderEngine::OnStateChange(PlayState state)
{
    if (state == PlayState_Stop)
        m_endOfStreamCount = 0;
    // The notification goes out from OnState, once both steps are done.
    MarkReached(state);
}

// Seeks.

void CRenderEngine::OnSeek(WPARAM, LPARAM record)
{
    auto* seek = reinterpret_cast<SEEKSTRUCT*>(record);
    DoSeek(seek, seek ? seek->position : CTPos());
}

void CRenderEngine::OnSeekFrames(WPARAM, LPARAM frames)
{
    DoSeek(nullptr, GetSeekFramePos(GetTimelineTime(), int(frames)));
}

// Takes over the record and frees whichever one is left at the end. A negative target means that
// the position stays as it is.
void CRenderEngine::DoSeek(SEEKSTRUCT* record, CTPos target)
{
    // A pass takes one run of seeks and then one run of steps, until neither is at the head. With
    // a step of 2, a seek to S and a step of -1 waiting, the first pass moves the target by 2, the
    // second replaces it with S and steps back one frame, and the third finds nothing.
    for (;;) {
        bool any = false;
        WPARAM first = 0;
        LPARAM second = 0;
        if (RemoveDuplicates(WM_ENGINE_SEEK, first, second) > 0) {
            any = true;
            delete record;
            record = reinterpret_cast<SEEKSTRUCT*>(second);
            if (record && record->position >= CTPos())
                target = record->position;
        }
        // After a merged seek, second still holds the record's address, which must not be added to
        // the frame count.
        second = 0;
        if (RemoveDuplicates(WM_ENGINE_SEEKFRAMES, first, second) > 0) {
            any = true;
            target = GetSeekFramePos(target, int(second));
        }
        if (!any)
            break;
    }
    Kernel::CPtr<Rec::CRecList> video, audio;
    CTRange range;
    {
        CLockNow lock(&m_engineLock);
        video = m_pendingVideo;
        audio = m_pendingAudio;
        m_pendingVideo = nullptr;
        m_pendingAudio = nullptr;
        range = m_playRange;
    }
    // While playing, a bare frame step does not move the position: that takes pause or stop, or a
    // record with alwaysSeek set.
    const bool seek = target >= CTPos() && ((record && record->alwaysSeek) || IsPause() || IsStop());
    const bool installed = record && (video || audio);
    if (installed) {
        // Opened before the new lists go in, this one flush covers both the lists and the
        // position: PrivateSeek finds it open and starts none of its own, and it is closed at the
        // end of this method.
        if (seek)
            PrivateStartFlush();
        if (video && m_videoThread)
            m_videoThread->SetPlayTree(video);
        if (audio && m_audioThread)
            m_audioThread->SetPlayTree(audio);
    }
    if (m_audioThread)
        m_audioThread->SetFullRange(range);
    if (m_videoThread)
        m_videoThread->SetFullRange(range);
    if (seek)
        PrivateSeek(target, 500, record && record->audition);
    if (installed && seek)
        PrivateEndFlush(500);
    delete record;
}

void CRenderEngine::PrivateSeek(const CTPos& target, DWORD ms, bool audition)
{
    NotifyObservers(Notify_SeekBegins, target.Ticks());
    bool flushed = false;
    // No flush is opened while stopped or inside a caller's flush, which the caller closes itself;
    // flushed remembers which case it is.
    if (GetReachedState() != PlayState_Stop && !IsFlushing()) {
        PrivateStartFlush();
        flushed = true;
    }
    {
        CLockNow lock(&m_rateLock);
        // The map starts over with one default entry at position zero, under the lock that OnRate
        // also takes, so no entry from before the jump survives.
        m_map.clear();
        m_map.emplace(CTPos(), CTimeXForm());
        UpdateTransform(target);
    }
    if (m_videoThread)
        m_videoThread->SetSeekTime(target);
    if (m_audioThread)
        m_audioThread->SetSeekTime(target);
    if (flushed) {
        // The user hears the new position once although playback stays paused.
        if (audition && m_preview && IsPause())
            if (CAudioDispatchThread* audio = m_preview->GetAudioThread())
                audio->SetSeekWhilePaused(true);
        PrivateEndFlush(ms);
    }
}

void CRenderEngine::OnRate(WPARAM high, LPARAM low)
{
    RemoveDuplicates(WM_ENGINE_RATE, high, low);
    const double rate = std::bit_cast<double>((ULONGLONG(DWORD(high)) << 32) | ULONGLONG(DWORD(low)));
    {
        CLockNow lock(&m_rateLock);
        if (std::fabs(rate - m_playRate) > 1e-6)
            UpdateTransform(rate);
    }
    if (IsPausing() && IsPause())
        PrivateSeek(GetTimelineTime(), 0, false);
}

void CRenderEngine::OnRefresh(WPARAM first, LPARAM second)
{
    RemoveDuplicates(WM_ENGINE_REFRESH, first, second);
    PrivateRefresh(500);
}

void CRenderEngine::PrivateRefresh(DWORD ms)
{
    // A refresh is a seek to where the timeline already stands, so that the current position is
    // made again. Outside pause it does nothing.
    if (IsPause())
        PrivateSeek(GetTimelineTime(), ms, false);
}

// Flushing.

void CRenderEngine::OnStartFlush(WPARAM, LPARAM)
{
    // Flush requests are not merged as seeks are: a start and an end belong together, and dropping
    // one would break the pair.
    PrivateStartFlush();
}

void CRenderEngine::OnEndFlush(WPARAM ms, LPARAM)
{
    PrivateEndFlush(DWORD(ms));
}

void CRenderEngine::PrivateStartFlush()
{
    // The engine's own flush begins first, then those of its parts, from the manufacture threads
    // to the clock. PrivateEndFlush goes through the same objects in exactly the reverse order, so
    // a new object has to be added to both lists.
    CPlayable::StartFlush();
    CPlayable* const order[] = { m_videoThread.Get(),          m_audioThread.Get(),          m_export.Get(),
                                 m_preview.Get(),              m_videoWarehouse.Get(),       m_audioWarehouse.Get(),
                                 m_exportVideoWarehouse.Get(), m_exportAudioWarehouse.Get(), m_clock.Get() };
    for (CPlayable* object : order)
        if (object)
            object->StartFlush();
}

void CRenderEngine::PrivateEndFlush(DWORD ms)
{
    m_endOfStreamCount = 0;
    // While playing, the sound device waits until the new position is ready
    // in every output, so that picture and sound restart together.
    CAudioDevice* paused = nullptr;
    if (m_preview && IsPlay())
        if (CAudioDevice* device = m_preview->GetAudioDevice()) {
            device->Pause();
            paused = device;
        }
    if (m_levels)
        m_levels->Flush();
    // The warehouses open before the manufacture threads restart, so that the
    // first item made after the flush is not refused.
    CPlayable* const order[] = { m_clock.Get(),          m_exportAudioWarehouse.Get(), m_exportVideoWarehouse.Get(),
                                 m_audioWarehouse.Get(), m_videoWarehouse.Get(),       m_preview.Get(),
                                 m_export.Get(),         m_audioThread.Get(),          m_videoThread.Get() };
    for (CPlayable* object : order)
        if (object)
            object->EndFlush();
    // The engine's own flush ends before IsFlushing is asked below, which then tells whether an
    // outer flush is still open. In that case, and while stopped, the output is not waited for.
    CPlayable::EndFlush();
    if (m_preview) {
        if (GetReachedState() != PlayState_Stop && !IsFlushing())
            m_preview->WaitForOutput(ms);
        // Resumed whatever the wait brought, so that a slow output can delay the sound but not
        // leave it paused.
        if (paused)
            paused->Resume();
    }
}

} // namespace QuarnAV
