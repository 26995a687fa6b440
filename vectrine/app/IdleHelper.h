// Runs another worker that may be destroyed while its task is queued: the
// owner detaches the helper in its destructor and the helper then runs as a
// no-op, to be deleted by the queue.
#pragma once

#include "app/IdleWorker.h"

#include <functional>
#include <utility>

class CIdleHelper : public CIdleWorker
{
public:
    explicit CIdleHelper(CIdleWorker* worker) : m_worker(worker) {}

    void DoIdleWork() override
    {
        if (m_worker)
            m_worker->DoIdleWork();
    }
    bool DeleteWhenDone() override { return true; }
    void Detach() { m_worker = nullptr; }

private:
    CIdleWorker* m_worker;
};

// Runs one call once, for those below the application that queue plain
// calls (the idle-drawn swatch cells); deleted by the queue.
class CIdleCall : public CIdleWorker
{
public:
    explicit CIdleCall(std::function<void()> call) : m_call(std::move(call)) {}

    void DoIdleWork() override
    {
        if (m_call)
            m_call();
    }
    bool DeleteWhenDone() override { return true; }

private:
    std::function<void()> m_call;
};
