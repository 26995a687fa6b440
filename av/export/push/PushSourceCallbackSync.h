// Keeps the source callbacks of one graph in step for a multiplexer that
// needs its streams interleaved: a callback that has filled a sample ahead
// of the others waits, before delivering it, until every other one has
// reported a position at least as far; a callback whose stream ended leaves
// the group, which releases whoever waited for it.
#pragma once

#include <Kernel/RefCount.h>
#include <afxmt.h>
#include <windows.h>

#include <vector>

struct IMediaSample;

namespace QuarnAV {

class CAVPushSourceCallback;

class CPushSourceCallbackSync : public Kernel::CRefCount
{
public:
    CPushSourceCallbackSync() = default;
    ~CPushSourceCallbackSync() override;

    void Register(CAVPushSourceCallback* callback);
    void Unregister(CAVPushSourceCallback* callback);
    // Returns when no other participant is behind this one, or when the
    // abort event is signalled.
    void WaitTurn(CAVPushSourceCallback* callback, HANDLE abort);
    // The callback's position becomes the end of the sample it filled.
    void Report(CAVPushSourceCallback* callback, IMediaSample* sample);
    // The callback's position in engine ticks; -1 for a callback not in the group.
    LONGLONG GetPosition(CAVPushSourceCallback* callback);

private:
    struct Participant
    {
        CAVPushSourceCallback* callback; // not held
        LONGLONG position;
        HANDLE event; // manual reset
    };

    // Under the lock: this participant's event, reset, when another one is
    // behind it; null otherwise.
    HANDLE ShouldWait(CAVPushSourceCallback* callback);
    // Under the lock: signals the participant furthest behind, unless the
    // reporter is further behind still.
    void Wake(CAVPushSourceCallback* reporter, LONGLONG position);

    CCriticalSection m_lock;
    std::vector<Participant> m_participants;
};

} // namespace QuarnAV
