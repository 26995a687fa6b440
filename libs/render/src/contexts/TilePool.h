// CTilePool: the worker threads that render a screen's tiles at once, one
// per core the process may run on beside the calling thread, shared by every screen context of the
// process. Run hands out the jobs and takes its share on the calling thread;
// it returns when every job is done, rethrowing the first exception a job
// threw. One Run at a time: a second caller waits for the first.
#pragma once
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace QuarnGDI::Detail {

class CTilePool {
public:
    explicit CTilePool(int workers);
    ~CTilePool();
    CTilePool(const CTilePool &) = delete;
    CTilePool &operator=(const CTilePool &) = delete;

    // The threads that can work at once (the workers and the caller).
    int GetThreads() const { return int(m_workers.size()) + 1; }
    // job(i) for every i below count, on at most threads threads.
    void Run(int count, int threads, const std::function<void(int)> &job);

    // The process's pool (one thread per core it may run on, as counted
    // when first asked).
    static CTilePool &Shared();
    // The cores the calling thread may run on (its affinity; the machine's
    // count where that cannot be read), at least 1.
    static int AllowedCores();

private:
    void Work();
    void Take();

    std::vector<std::thread> m_workers;
    std::mutex m_runLock;  // one Run at a time
    std::mutex m_lock;
    std::condition_variable m_start, m_done;
    const std::function<void(int)> *m_job { nullptr };
    int m_count { 0 };
    int m_next { 0 };
    int m_wanted { 0 };  // workers still to join this run
    int m_busy { 0 };    // workers inside this run
    unsigned m_generation { 0 };
    bool m_stop { false };
    std::exception_ptr m_error;
};

}  // namespace QuarnGDI::Detail
