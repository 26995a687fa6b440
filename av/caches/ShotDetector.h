// The shot detector: one per process, made idle when the library loads. A
// client asks it where the scene changes of a video stream lie; an analysed
// stream is answered from its shot file at once, otherwise a detection run is
// started on request and observers hear its progress once a second and its
// end. Its own thread only watches the runs and tells the observers. It reads
// media through a request service of its own, whose sample memory comes from
// the global allocator; it keeps only that allocator's address, which stays
// valid for the life of the process.
#pragma once

#include "caches/MediaFileKey.h"
#include "caches/shots/ShotDetectThread.h"
#include "engine/time/TDur.h"
#include "engine/time/TPos.h"

#include <Common/WorkerThread.h>

#include <afxmt.h>
#include <windows.h>

#include <list>
#include <memory>
#include <vector>

namespace QuarnAV {

class CMemAllocator;
class CMine;

class CShotDetectorObserver
{
public:
    // result: a success code when the shot file is complete, else a failure
    // code and no new file.
    virtual void OnDetectionFinished(const CString& path, long stream, long result) = 0;
    // percent from 0 to 99, while the run goes on.
    virtual void OnDetectionProgress(const CString& path, long stream, long percent) = 0;

protected:
    ~CShotDetectorObserver() = default;
};

class CShotDetector : public QCWorkerThread, public IShotDetectRunOwner
{
public:
    // How long ShutDown waits for the service's thread and for each run.
    static constexpr DWORD kThreadWait = 10000;

    CShotDetector();
    ~CShotDetector() override;
    CShotDetector(const CShotDetector&) = delete;
    CShotDetector& operator=(const CShotDetector&) = delete;

    static CShotDetector* Instance() { return &s_Instance; }

    // An empty folder changes nothing; a second folder once running is ignored.
    void Initialise(const CString& folder, LONGLONG limit);
    CString GetShotFolder();
    // S_OK with the shots read from a shot file made for the file as it is
    // now; E_PENDING when a run goes on or was started (compute); E_FAIL when
    // not initialised, the file cannot be read, or there is no valid shot file
    // and compute was not asked for.
    long GetShots(const CString& path, long stream, std::vector<CTPos>& shots, double threshold, CTDur minimumGap,
                  bool compute);
    // Ends the first running run of the file (any letter case) and stream.
    void Cancel(const CString& path, long stream);
    void Register(CShotDetectorObserver* observer);
    void Unregister(CShotDetectorObserver* observer);
    void NotifyFinished(const CString& path, LONG stream, LONG result) override;
    // Ends the service's thread and every run, each within its limit, and
    // shuts the mine down; observers are not told.
    void ShutDown();

    HANDLE GetEvent() const { return m_event; }
    CMine* GetMine() const { return m_mine; }
    CMemAllocator* GetAllocator() const { return m_allocator; }

    static CShotDetector s_Instance;

protected:
    void Go() override;

private:
    // Aborts and ends a run within the limit; one that does not end is
    // reported and kept (its memory stays).
    void EndRun(std::unique_ptr<CShotDetectThread>& run);

    CMemAllocator* m_allocator;
    HANDLE m_event;  // auto reset: a run finished or started
    // Kept for the life of the process: at unload the readers' tables it would
    // empty on the way out may already be gone.
    CMine* m_mine;
    CCriticalSection m_lock;
    bool m_initialised { false };
    CString m_folder;
    LONGLONG m_limit { 0 };
    std::vector<CShotDetectorObserver*> m_observers;
    std::list<std::unique_ptr<CShotDetectThread>> m_runs;
    CMediaFileKeys m_keys;
};

} // namespace QuarnAV
