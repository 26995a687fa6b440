/*
 * Detects scene changes in background runs and answers queries from the shot files. After
 * Initialise, GetShots either starts a CShotDetectThread or reads a shot file whose key matches
 * the media file. The service's own thread, Go, wakes on m_event or, while there are runs, each
 * second; it tells the observers of progress and results and drops ended runs. m_lock guards the
 * runs, the observers and the settings between callers and that thread. ShutDown ends Go, which
 * ends the runs, and then shuts down the mine.
 */
#include "caches/ShotDetector.h"

#include "caches/CacheTemporaries.h"
#include "caches/shots/ShotFile.h"
#include "engine/memory/GlobalAllocator.h"
#include "engine/module/MessageSink.h"
#include "readers/mapped/FileMappingCache.h"
#include "readers/mine/caches/FormatCache.h"
#include "readers/mine/Mine.h"

#include <Common/FileName.h>

#include <algorithm>

namespace QuarnAV {

CShotDetector CShotDetector::s_Instance;

namespace {

bool SameRun(const CShotDetectThread& run, const CString& path, long stream)
{
    // Paths match whatever their case, so two spellings of one file share a run.
    return run.GetStream() == stream && run.GetPath().CompareNoCase(path) == 0;
}

} // namespace

CShotDetector::CShotDetector()
    // Asking for the allocator makes it when this object is built first, so
    // that it exists before, and outlives, everything holding its address.
    : m_allocator(GetGlobalAllocator()), m_event(::CreateEventW(nullptr, FALSE, FALSE, nullptr)), m_mine(nullptr)
{
    // The readers' shared tables likewise exist before, and outlive, this
    // object's mine.
    CFormatCache::Instance();
    CFileMappingCache::Instance();
    m_mine = new CMine;
    m_mine->AddRef();
}

CShotDetector::~CShotDetector()
{
    // At unload nothing is stopped: a client that started the service has
    // shut it down. Runs that never ended are left as they are.
    for (auto& run : m_runs)
        if (run && run->IsExecuting())
            run.release();
    if (m_event)
        ::CloseHandle(m_event);
}

void CShotDetector::Initialise(const CString& folder, LONGLONG limit)
{
    CSingleLock lock(&m_lock, TRUE);
    // Only the first call with a folder takes effect; later ones change nothing.
    if (folder.IsEmpty() || m_initialised)
        return;
    m_folder = folder;
    if (m_folder.Right(1) != _T("/") && m_folder.Right(1) != _T("\\"))
        m_folder += _T("/");
    QCFileName::CreateFolder(m_folder);
    // Done while GetShots still refuses to work, so no run of this object can be writing a
    // temporary yet.
    RemoveStaleTemporaries(m_folder, _T(".sht"));
    m_limit = limit;
    m_initialised = true;
    m_mine->StartUp();
    Start();
}

CString CShotDetector::GetShotFolder()
{
    CSingleLock lock(&m_lock, TRUE);
    return m_folder;
}

// Returns S_OK with the shots, E_PENDING when a run is under way, or E_FAIL. With compute set an
// existing shot file is not read: the caller asks again without it once the run has finished.
long CShotDetector::GetShots(const CString& path, long stream, std::vector<CTPos>& shots, double threshold,
                             CTDur minimumGap, bool compute)
{
    CSingleLock lock(&m_lock, TRUE);
    if (!m_initialised)
        return E_FAIL;
    CMediaFileKey key;
    if (!m_keys.Get(path, stream, key))
        return E_FAIL;
    const CString shotFile = MakeShotFileName(m_folder, key.GetShortHash());
    if (compute) {
        // A run that has ended but is still listed counts too, as Go has yet to report its result.
        const bool running = std::any_of(m_runs.begin(), m_runs.end(),
                                         [&](const auto& run) { return SameRun(*run, path, stream); });
        if (!running) {
            auto run = std::make_unique<CShotDetectThread>(this, path, stream, shotFile, key, m_mine);
            if (!run->Start())
                return E_FAIL;
            // Listed only once started, so Go never takes an unstarted run for a finished one. The
            // event set below ends Go's unlimited wait for a first run.
            m_runs.push_back(std::move(run));
        }
        ::SetEvent(m_event);
        return E_PENDING;
    }
    if (!QCFileName::Exists(shotFile))
        return E_FAIL;
    // Only a file made for this media file as it is now; another file whose
    // name shares the short hash, or a file since changed, is a miss.
    CShotFile file;
    if (!file.Open(shotFile, false))
        return E_FAIL;
    bool ok = false;
    try {
        // The key is compared first, so a file made for other media never gets to fill shots. An
        // exception from a damaged file counts as a miss.
        ok = file.GetKey() == key && file.ReadShots(shots, threshold, minimumGap);
    } catch (CException* e) {
        e->Delete();
        ok = false;
    }
    file.Close();
    return ok ? S_OK : E_FAIL;
}

void CShotDetector::Cancel(const CString& path, long stream)
{
    CSingleLock lock(&m_lock, TRUE);
    for (auto& run : m_runs)
        if (run->IsExecuting() && SameRun(*run, path, stream)) {
            // Only asks the run to stop; it stays listed until Go reports its end and removes it.
            run->Abort();
            return;
        }
}

void CShotDetector::Register(CShotDetectorObserver* observer)
{
    CSingleLock lock(&m_lock, TRUE);
    m_observers.push_back(observer);
}

// Go holds the lock while it tells observers, so a call from another thread returns only after the
// current round is over.
void CShotDetector::Unregister(CShotDetectorObserver* observer)
{
    CSingleLock lock(&m_lock, TRUE);
    auto it = std::find(m_observers.begin(), m_observers.end(), observer);
    if (it != m_observers.end())
        m_observers.erase(it);
}

// Takes no lock: Go holds m_lock while EndRun waits for a run, and a run reporting here would
// otherwise be stuck until that wait ran out.
void CShotDetector::NotifyFinished(const CString&, LONG, LONG)
{
    ::SetEvent(m_event);
}

void CShotDetector::EndRun(std::unique_ptr<CShotDetectThread>& run)
{
    run->Abort();
    if (run->WaitUntilFinished(kThreadWait))
        return;
    CString text;
    text.Format(_T("The scene detection of \"%s\" did not stop; it is left running."), run->GetPath().GetString());
    ShowEngineMessage(text, MB_ICONWARNING | MB_OK);
    // The thread still uses its object, so ownership is given up rather than letting the caller's
    // pop_front destroy it.
    run.release();
}

void CShotDetector::ShutDown()
{
    Abort();
    // Waits without m_lock, which Go needs to end its runs.
    if (!WaitUntilFinished(kThreadWait))
        ShowEngineMessage(CString(_T("The scene detection service did not stop.")), MB_ICONWARNING | MB_OK);
    bool initialised;
    {
        CSingleLock lock(&m_lock, TRUE);
        initialised = m_initialised;
    }
    if (initialised)
        m_mine->Shutdown();
}

void CShotDetector::Go()
{
    for (;;) {
        bool idle;
        {
            CSingleLock lock(&m_lock, TRUE);
            idle = m_runs.empty();
        }
        const HANDLE handles[] = { GetAbortEvent(), m_event };
        // A run added after idle was read is not missed, since the event stays set until a wait
        // takes it. The one-second limit paces progress reports and catches a run that signalled
        // just before its thread ended.
        const DWORD woken = ::WaitForMultipleObjects(2, handles, FALSE, idle ? INFINITE : 1000);
        CSingleLock lock(&m_lock, TRUE);
        // Abort is handle 0 and wins when both are set; a failed wait ends the service as well.
        if (woken != WAIT_OBJECT_0 + 1 && woken != WAIT_TIMEOUT) {
            while (!m_runs.empty()) {
                EndRun(m_runs.front());
                m_runs.pop_front();
            }
            return;
        }
        // Told over a copy: an observer may register or unregister others.
        const std::vector<CShotDetectorObserver*> observers = m_observers;
        for (auto it = m_runs.begin(); it != m_runs.end();) {
            CShotDetectThread& run = **it;
            if (run.IsExecuting()) {
                for (CShotDetectorObserver* observer : observers)
                    observer->OnDetectionProgress(run.GetPath(), run.GetStream(), run.GetProgress());
                ++it;
                continue;
            }
            // Told before the erase, because path, stream and result are read from the run itself.
            for (CShotDetectorObserver* observer : observers)
                observer->OnDetectionFinished(run.GetPath(), run.GetStream(), run.GetResult());
            it = m_runs.erase(it);
        }
    }
}

} // namespace QuarnAV
