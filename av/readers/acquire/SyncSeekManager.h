// Coordinates one seek among several parties: each registers under a key;
// when one withdraws and every other is ready, the manager seeks once to the
// range worked out from theirs, and the last one's withdrawal ends the
// seeking. The derived class seeks and switches the seeking on and off; it is
// told outside the manager's lock.
#pragma once

#include "engine/time/TRange.h"

#include <afxmt.h>

#include <list>

namespace QuarnAV {

class CSyncSeekState;

class CSyncSeekManager
{
public:
    CSyncSeekManager() = default;
    virtual ~CSyncSeekManager() = default;

    virtual bool AddRequest(CSyncSeekState* state, DWORD key);
    virtual bool RemoveRequest(DWORD key);

protected:
    virtual bool SetSeeking(bool seeking) = 0;
    virtual bool SeekTo(const CTRange& range) = 0;

private:
    struct Request {
        CSyncSeekState* state;
        DWORD key;
    };

    CCriticalSection m_lock;
    std::list<Request> m_requests;
};

} // namespace QuarnAV
