// Worker threads that did not end within their time limit when they were stopped:
// they are reported, and kept, with whatever they use, until they end on their own,
// so that exit never hangs on a stuck decoder and nothing is freed under it.
#pragma once

#include <Common/WorkerThread.h>
#include <Kernel/RefCount.h>

#include <mutex>
#include <vector>

namespace QuarnAV {

class CAbandonedThreads
{
public:
    static CAbandonedThreads& Instance();

    // Takes ownership of the thread object and a reference on keepAlive (may be null)
    // until the thread has ended.
    void Abandon(QCWorkerThread* thread, Kernel::CRefCount* keepAlive, const wchar_t* what);
    // Destroys the threads that have ended; answers how many still run.
    size_t Reap();

private:
    struct Item {
        QCWorkerThread* thread;
        Kernel::CRefCount* keepAlive;
    };

    std::mutex m_mutex;
    std::vector<Item> m_items;
};

} // namespace QuarnAV
