/*
 * Holds threads that missed their stop limit until they are found to have ended. Abandon adds a
 * thread and then calls Reap, which collects the ended ones under the lock and destroys them after
 * it.
 */
#include "readers/mine/AbandonedThreads.h"

#include "readers/mine/MineMessages.h"

namespace QuarnAV {

CAbandonedThreads& CAbandonedThreads::Instance()
{
    // Never destroyed: a thread still running at exit keeps what it uses.
    static auto* threads = new CAbandonedThreads;
    return *threads;
}

void CAbandonedThreads::Abandon(QCWorkerThread* thread, Kernel::CRefCount* keepAlive, const wchar_t* what)
{
    // The reference is taken before the item is listed, since another thread's Reap could release
    // it at once.
    if (keepAlive)
        keepAlive->AddRef();
    {
        std::lock_guard lock(m_mutex);
        m_items.push_back({ thread, keepAlive });
    }
    ReportMineMessage(CString(what) + L" did not stop in time; it is left to end on its own.");
    Reap();
}

size_t CAbandonedThreads::Reap()
{
    std::vector<Item> ended;
    size_t running = 0;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_items.begin(); it != m_items.end();) {
            // A wait of 0 only asks whether the thread has ended.
            if (it->thread->WaitUntilFinished(0)) {
                ended.push_back(*it);
                it = m_items.erase(it);
            } else {
                ++it;
            }
        }
        running = m_items.size();
    }
    // Done outside the lock because a last Release can run a whole destructor. The thread object
    // goes before the reference on what it uses.
    for (Item& item : ended) {
        delete item.thread;
        if (item.keepAlive)
            item.keepAlive->Release();
    }
    return running;
}

} // namespace QuarnAV
