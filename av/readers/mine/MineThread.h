// The thread behind the mine: it sleeps until there is work, takes the next waiting
// entry (audio, then video, then stream descriptions) and gives it to a reader that
// can serve it, or to a new one. Readers call back into it to deliver, to ask whether
// held results answer a target, and to let results go.
#pragma once

#include "readers/mine/providers/AudioProvider.h"
#include "readers/mine/providers/FormatProvider.h"
#include "readers/mine/providers/FrameProvider.h"
#include "readers/mine/MineOptions.h"

#include <Common/WorkerThread.h>

#include <list>

namespace QuarnAV {

class CMineThread : public QCWorkerThread
{
public:
    static constexpr size_t ReaderCount = 10;
    static constexpr DWORD DefaultStopTimeout = 3000;

    CMineThread();
    ~CMineThread() override;

    void Go() override;

    // From reader threads. Deliver takes ownership of the entry.
    void Deliver(CMineRequest* entry, LONG result, Kernel::CRefCount* object, const CTRange& range);
    bool ServeFromCache(const CMineRequest& entry);
    void ReleaseTarget(const CMineRequestTarget& target);
    // Gives the thread another look at the waiting entries (a reader became free).
    void WakeUp();

    void SetOptions(const CMineOptions& options);
    void GetOptions(CMineOptions& options);
    void SetFrameAllocator(CBitmapAllocator* allocator) { m_frameAllocator = allocator; }
    CBitmapAllocator* GetFrameAllocator() const { return m_frameAllocator; }
    // How long stopping waits for a reader (and the mine for this thread) before the
    // thread is reported and left to end on its own.
    void SetStopTimeout(DWORD ms) { m_stopTimeout = ms; }
    DWORD GetStopTimeout() const { return m_stopTimeout; }

    // The readers alive now.
    size_t GetReaderCount() const { return m_readerCount; }

protected:
    // What keeps this object alive for a reader that did not stop in time; the mine
    // answers itself.
    virtual Kernel::CRefCount* GetKeepAlive() { return nullptr; }

    CFrameProvider m_video;
    CAudioProvider m_audio;
    CFormatProvider m_format;
    HANDLE m_workEvent;

private:
    bool HasReaderCapacity() const;
    bool DispatchOne();
    void GiveToReader(CMineRequest* entry);
    void AddReader(CMiner* reader);
    // Stops the readers with one shared time limit; readers that do not end are left.
    void StopReaders(std::list<CMiner*> readers);
    void StopAllReaders();

    CCriticalSection m_mineLock;
    std::list<CMiner*> m_readers;
    std::atomic<size_t> m_readerCount { 0 };
    CBitmapAllocator* m_frameAllocator { nullptr };
    CMineOptions m_options;
    bool m_optionsChanged { false };
    DWORD m_stopTimeout { DefaultStopTimeout };
};

} // namespace QuarnAV
