/*
 * Keeps the parties of a shared seek in a list and, at each withdrawal, decides under the lock
 * whether to end the seeking, wait or seek, then calls the derived class after the lock is
 * released.
 */
#include "readers/acquire/SyncSeekManager.h"

#include "readers/acquire/SyncSeekState.h"

#include "engine/module/LockNow.h"

namespace QuarnAV {

bool CSyncSeekManager::AddRequest(CSyncSeekState* state, DWORD key)
{
    {
        CLockNow lock(&m_lock);
        m_requests.push_back({ state, key });
    }
    SetSeeking(true);
    return true;
}

bool CSyncSeekManager::RemoveRequest(DWORD key)
{
    CTRange range;
    bool allReady = true;
    bool empty = false;
    {
        CLockNow lock(&m_lock);
        auto removed = m_requests.end();
        for (auto it = m_requests.begin(); it != m_requests.end(); ++it) {
            if (it->key == key) {
                removed = it;
            } else if (!it->state->IsReady()) {
                allReady = false;
            } else {
                // The first range stays unless a later one contains it.
                const CTRange r = it->state->GetRange();
                // With ranges 10-20, 5-30 and 0-15 in turn, the second replaces the first, and the
                // third, which does not contain 5-30, changes nothing.
                if (range.IsEmpty() || (r & range) == range)
                    range = r;
            }
            if (removed != m_requests.end() && !allReady)
                break;
        }
        if (removed != m_requests.end())
            m_requests.erase(removed);
        empty = m_requests.empty();
    }
    if (empty)
        return SetSeeking(false);
    // The withdrawal still succeeds without a seek; a later one checks the parties again.
    if (!allReady)
        return true;
    return SeekTo(range);
}

} // namespace QuarnAV
