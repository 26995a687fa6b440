#include "TilePool.h"
#include <algorithm>

#include <windows.h>

namespace QuarnGDI::Detail {

CTilePool::CTilePool(int workers)
{
    for (int i = 0; i < workers; ++i) m_workers.emplace_back([this] { Work(); });
}

CTilePool::~CTilePool()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
    }
    m_start.notify_all();
    for (std::thread &t : m_workers) t.join();
}

CTilePool &CTilePool::Shared()
{
    static CTilePool pool(AllowedCores() - 1);
    return pool;
}

int CTilePool::AllowedCores()
{
    // A process held to some cores (taskset, a container's cpuset) gains
    // nothing from more threads than those: they would only take turns. The
    // system counts the processors this process may run on.
    SYSTEM_INFO info {};
    GetSystemInfo(&info);
    return std::max(1, int(info.dwNumberOfProcessors));
}

// Takes jobs until none is left (m_lock held on entry and on return).
void CTilePool::Take()
{
    std::unique_lock<std::mutex> hold(m_lock, std::adopt_lock);
    while (m_next < m_count) {
        const int index = m_next++;
        hold.unlock();
        try {
            (*m_job)(index);
        } catch (...) {
            hold.lock();
            if (!m_error) m_error = std::current_exception();
            hold.unlock();
        }
        hold.lock();
    }
    hold.release();
}

void CTilePool::Work()
{
    unsigned seen = 0;
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        m_start.wait(hold, [&] { return m_stop || (m_generation != seen && m_wanted > 0); });
        if (m_stop) return;
        seen = m_generation;
        --m_wanted;
        ++m_busy;
        hold.release();
        Take();
        hold = std::unique_lock<std::mutex>(m_lock, std::adopt_lock);
        if (--m_busy == 0) m_done.notify_all();
    }
}

void CTilePool::Run(int count, int threads, const std::function<void(int)> &job)
{
    if (count <= 0) return;
    std::lock_guard<std::mutex> one(m_runLock);
    const int helpers = std::clamp(std::min(threads, count) - 1, 0, int(m_workers.size()));
    std::unique_lock<std::mutex> hold(m_lock);
    m_job = &job;
    m_count = count;
    m_next = 0;
    m_error = nullptr;
    m_wanted = helpers;
    ++m_generation;
    if (helpers > 0) m_start.notify_all();
    hold.release();
    Take();
    hold = std::unique_lock<std::mutex>(m_lock, std::adopt_lock);
    // Workers that never woke for this run do not join it late.
    m_wanted = 0;
    m_done.wait(hold, [&] { return m_busy == 0; });
    m_job = nullptr;
    const std::exception_ptr error = m_error;
    m_error = nullptr;
    hold.unlock();
    if (error) std::rethrow_exception(error);
}

}  // namespace QuarnGDI::Detail
