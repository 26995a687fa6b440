// Runs another worker that may be destroyed while its task is queued: the
// owner detaches the helper in its destructor and the helper then runs as a
// no-op, to be deleted by the queue.
#pragma once

#include "app/IdleWorker.h"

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
