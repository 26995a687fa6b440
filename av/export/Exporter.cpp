/*
 * Drives an export through two pumps or one thread and funnels every ending into Done, which lets
 * a single caller report. SetOptions fills the stream formats, the warehouse setters pass the
 * inputs on to the pumps, and StopToPause rearms the state flags and calls BeginExport before the
 * play state moves on. Pumped items then arrive in OnItem and stream ends in OnStreamEnded, while
 * the other kind runs Export from Run. Calls come from several threads, so the flags are atomic
 * and the observer is used only under its lock.
 */
#include "export/Exporter.h"

#include "Cmd/warehouses/AudioWarehouse.h"
#include "Cmd/warehouses/VideoWarehouse.h"
#include "engine/frames/AudioFrame.h"
#include "engine/frames/VideoFrame.h"
#include "engine/module/LockNow.h"
#include "export/ExportObserver.h"
#include "export/ExportPump.h"
#include "engine/state/PlayableThread.h"
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"

#include <winerror.h>

#include <utility>

namespace QuarnAV {

// The thread of an exporter that writes through its own output: runs the
// export once, then keeps the result until the export is stopped.
class CExporter::CThread : public CPlayableThread
{
public:
    explicit CThread(CExporter* owner) : CPlayableThread(nullptr), m_owner(owner) {}
    ~CThread() override
    {
        // The thread must have finished before this destructor returns, since it runs Go on this
        // very object and uses the owner through it.
        Abort();
        WaitUntilFinished(INFINITE);
    }
    void Go() override { m_owner->Run(); }
    void OnAbort() override { m_owner->OnAbort(); }

private:
    CExporter* m_owner;
};

CExporter::CExporter(Kind kind)
{
    if (kind == Kind::Pumped) {
        m_videoPump = new CExportPump(this, true);
        m_audioPump = new CExportPump(this, false);
    } else {
        m_thread = new CThread(this);
    }
    // No options are set yet, so this stores the defaults and the formats are usable before
    // SetOptions.
    ReadStreamOptions();
}

CExporter::~CExporter()
{
    // The pumps and the thread call back into this object: they end first.
    m_videoPump = nullptr;
    m_audioPump = nullptr;
    m_thread = nullptr;
}

HANDLE CExporter::GetAbortEvent() const
{
    return m_thread ? m_thread->GetAbortEvent() : nullptr;
}

void CExporter::ReadStreamOptions()
{
    double rate = 25.0;
    long interlacing = 0;
    SIZE size { 320, 240 };
    double aspect = 1.0;
    long samplesPerSecond = 44100, bits = 16, channels = 2;
    if (m_options) {
        // A missing option leaves the default where it is; so does one that
        // holds no usable value yet (an option kind's empty value is 0).
        auto take = [](auto& value, auto read) {
            // A bit depth option of 24 replaces the default 16, while one of 0 leaves it.
            if (SUCCEEDED(read.first) && read.second > 0)
                value = read.second;
        };
        double d = 0.0;
        long n = 0;
        take(rate, std::pair { m_options->Get(GO_FrameRate, d), d });
        // Tested by range instead of with take, which would reject 0, a value this field may hold.
        n = -1;
        if (SUCCEEDED(m_options->Get(GO_Interlacing, n)) && n >= Interlace_Progressive && n <= Interlace_Field1)
            interlacing = n;
        SIZE s {};
        if (SUCCEEDED(m_options->Get(GO_VideoSize, s)) && s.cx > 0 && s.cy > 0)
            size = s;
        d = 0.0;
        take(aspect, std::pair { m_options->Get(GO_PixelAspectRatio, d), d });
        n = 0;
        take(samplesPerSecond, std::pair { m_options->Get(GO_AudioSamplingRate, n), n });
        n = 0;
        take(bits, std::pair { m_options->Get(GO_AudioBitdepth, n), n });
        n = 0;
        take(channels, std::pair { m_options->Get(GO_AudioChannels, n), n });
    }
    m_videoFormat.SetFrameRate(rate);
    m_videoFormat.SetInterlacingType(static_cast<InterlaceType>(interlacing));
    CDIBFormat bitmap(CSize(size.cx, size.cy));
    bitmap.SetPixelFormat(PixelFormat(1));
    bitmap.SetPixelAspectRatio(aspect);
    m_videoFormat.SetDIBFormat(bitmap);
    m_audioFormat.GetPCMFormat() = CPCMFormat(samplesPerSecond, bits, channels);
}

void CExporter::ReportProgress(const CTPos& position)
{
    CLockNow lock(&m_observerLock);
    if (m_observer)
        m_observer->OnExportProgress(position);
}

bool CExporter::TakeNextItem(CWarehouse& warehouse, Kernel::CPtr<CMediaFrame>& item, CTRange& range)
{
    item = nullptr;
    // The abort event comes first because the wait reports the lowest signalled index, so an abort
    // wins over waiting data. A failed wait also ends the loop and answers false.
    const HANDLE wait[] = { GetAbortEvent(), warehouse.GetDataEvent() };
    while (::WaitForMultipleObjects(2, wait, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        // The event can be signalled with nothing to take; the loop then simply waits again.
        if (!warehouse.GetItem(item, &range))
            continue;
        warehouse.Remove(item.Get());
        return true;
    }
    return false;
}

bool CExporter::ReportPassAndWaitForRestart()
{
    HANDLE restarted = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!restarted)
        return false;
    {
        // The event is published before the observer is told, because the restart may follow at
        // once, even from within the callback. An EndFlush that found no event here would be lost
        // and the pass would wait out its full time.
        std::lock_guard lock(m_passLock);
        m_passEvent = restarted;
    }
    {
        CLockNow lock(&m_observerLock);
        if (m_observer)
            m_observer->OnExportDone(kPassFinished);
    }
    const HANDLE wait[] = { GetAbortEvent(), restarted };
    const DWORD woke = ::WaitForMultipleObjects(2, wait, FALSE, kRestartWaitMs);
    {
        // Cleared under the lock before the handle is closed, so EndFlush cannot signal a closed
        // handle.
        std::lock_guard lock(m_passLock);
        m_passEvent = nullptr;
    }
    ::CloseHandle(restarted);
    return woke == WAIT_OBJECT_0 || woke == WAIT_OBJECT_0 + 1;
}

void CExporter::Run()
{
    const long result = Export();
    Done(result);
    // The result stands until the engine stops the export.
    ::WaitForSingleObject(m_thread->GetAbortEvent(), INFINITE);
}

void CExporter::SetObserver(CExportObserver* observer)
{
    // Waits for a callback running on another thread to finish, so the old observer is no longer
    // in use once this returns.
    CLockNow lock(&m_observerLock);
    m_observer = observer;
}

bool CExporter::SetOptions(CExportOptions* options)
{
    // Null drops the old set and fails; the stream formats stay as last read.
    m_options = options;
    if (!options)
        return false;
    ReadStreamOptions();
    return true;
}

bool CExporter::HasVideo()
{
    bool include = false;
    return m_options && SUCCEEDED(m_options->Get(GO_IncludeVideo, include)) && include;
}

bool CExporter::HasAudio()
{
    bool include = false;
    return m_options && SUCCEEDED(m_options->Get(GO_IncludeAudio, include)) && include;
}

void CExporter::SetVideoWarehouse(CVideoWarehouse* warehouse)
{
    m_videoWarehouse = warehouse;
    if (m_videoPump)
        m_videoPump->SetInput(warehouse);
}

void CExporter::SetAudioWarehouse(CAudioWarehouse* warehouse)
{
    m_audioWarehouse = warehouse;
    if (m_audioPump)
        m_audioPump->SetInput(warehouse);
}

void CExporter::SetPreviewWarehouse(CVideoWarehouse* warehouse)
{
    m_previewWarehouse = warehouse;
    if (m_videoPump)
        m_videoPump->SetPreview(warehouse);
}

void CExporter::StartFlush()
{
    CPlayable::StartFlush();
    // One test covers both pumps, since the constructor makes them together or not at all.
    if (m_videoPump) {
        m_videoPump->StartFlush();
        m_audioPump->StartFlush();
    }
}

void CExporter::EndFlush()
{
    {
        // Wakes a pass waiting in ReportPassAndWaitForRestart; with no pass waiting there is
        // nothing to signal.
        std::lock_guard lock(m_passLock);
        if (m_passEvent)
            ::SetEvent(m_passEvent);
    }
    if (m_videoPump) {
        m_audioPump->EndFlush();
        m_videoPump->EndFlush();
    }
    CPlayable::EndFlush();
}

int CExporter::GetChildObjectCount()
{
    return m_thread ? 1 : 2;
}

CPlayable* CExporter::GetChildObject(int index)
{
    if (m_thread)
        return index == 0 ? static_cast<CPlayable*>(m_thread.Get()) : nullptr;
    return index == 0 ? static_cast<CPlayable*>(m_videoPump.Get())
        : index == 1  ? static_cast<CPlayable*>(m_audioPump.Get())
                      : nullptr;
}

bool CExporter::StopToPause()
{
    // Cleared before BeginExport, otherwise the flag left by the previous export would make Done
    // swallow this one's failure.
    m_done = false;
    m_failed = !BeginExport();
    if (m_failed) {
        Done(E_FAIL);
        return false;
    }
    return CPlayable::StopToPause();
}

void CExporter::OnItem(bool video, CMediaFrame* frame, const CTRange& range)
{
    // After a failure or the end, items are dropped without an error. The pump still removes them
    // from its warehouse, so the producer does not stall.
    if (m_failed.load() || m_done.load())
        return;
    // A frame whose class does not fit its stream leaves this false and fails the export like a
    // failed write.
    bool written = false;
    if (video) {
        if (auto* picture = dynamic_cast<CVideoFrame*>(frame))
            written = WriteVideo(picture, range);
    } else if (auto* sound = dynamic_cast<CAudioFrame*>(frame)) {
        written = WriteAudio(sound, range);
    }
    if (!written) {
        m_failed = true;
        Done(E_FAIL);
        return;
    }
    ReportProgress(range.GetLeft());
}

void CExporter::OnStreamEnded(bool)
{
    if (!m_videoPump)
        return;
    // A stream left out by the options counts as ended. With both included and video ending first,
    // the video pump's call finds audio still open and returns; the audio pump's later call
    // finishes the export.
    const bool videoDone = !HasVideo() || m_videoPump->IsEnded();
    const bool audioDone = !HasAudio() || m_audioPump->IsEnded();
    if (videoDone && audioDone)
        Done(S_OK);
}

void CExporter::Done(long result)
{
    // Both pumps can see their ends at once: only one reports.
    if (m_done.exchange(true))
        return;
    // Runs before the observer is told, so the output is closed by then, and may change the
    // result. It stays outside the lock so that a long finish does not hold up progress reports or
    // SetObserver.
    const long final = EndExport(result);
    CLockNow lock(&m_observerLock);
    if (m_observer)
        m_observer->OnExportDone(final);
}

} // namespace QuarnAV
