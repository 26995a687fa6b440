/*
 * Drains the idle queue in slices: a pass pops and runs workers until the time budget is spent,
 * and clearing drops the rest without running them.
 */
#include "app/IdleTasks.h"

#include "app/IdleWorker.h"

#include <windows.h>

bool RunIdleTasks(CIdleTaskQueue& queue, const std::function<DWORD()>& tickCount)
{
    const auto now = [&tickCount] { return tickCount ? tickCount() : ::GetTickCount(); };
    const DWORD start = now();
    while (!queue.empty()) {
        // Popped before it runs, so work that the task itself appends waits behind the others.
        CIdleWorker* worker = queue.front();
        queue.pop_front();
        if (worker) {
            worker->DoIdleWork();
            if (worker->DeleteWhenDone())
                delete worker;
        }
        // Unsigned difference: right across the tick count's wrap.
        if (now() - start >= kIdleTaskBudgetMs)
            break;
    }
    return !queue.empty();
}

void ClearIdleTasks(CIdleTaskQueue& queue)
{
    while (!queue.empty()) {
        CIdleWorker* worker = queue.front();
        queue.pop_front();
        if (worker && worker->DeleteWhenDone())
            delete worker;
    }
}
