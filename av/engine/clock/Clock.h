// The playback clock: where playback stands, in ticks, taken from the samples
// the sound device has played (held still while paused), and events signalled
// when playback reaches requested positions (advises), so that the video
// dispatch thread shows each frame as its sound is heard.
#pragma once

#include "engine/state/Playable.h"
#include "engine/time/TPos.h"

#include <Common/WorkerThread.h>
#include <Kernel/Ptr.h>
#include <afxmt.h>

#include <set>
#include <tuple>

namespace QuarnAV {

class CAudioDevice;

// Where a DV output tells its own position when it plays the sound.
class CClockPositionSource
{
public:
    virtual CTPos GetDevicePosition() = 0;

protected:
    ~CClockPositionSource() = default;
};

class CClock : public QCWorkerThread, public CPlayable
{
public:
    // The cookie of an advise that was signalled at once.
    static constexpr ULONGLONG kSignalledCookie = ~ULONGLONG(0);

    explicit CClock(IEngineServices* engine);
    ~CClock() override;

    virtual CTPos GetPlaybackTime();
    // Sets event when playback reaches position; false (nothing queued) while flushing.
    bool AdvisePlaybackTime(const CTPos& position, HANDLE event, ULONGLONG* cookie);
    // True when the request was removed or had been signalled at once.
    bool Unadvise(const ULONGLONG& cookie);

    void SetAllowPlayout(bool allow);
    bool IsAllowPlayout();
    void SetAudioDevice(CAudioDevice* device);
    CAudioDevice* GetAudioDevice();
    void SetDVPreview(CClockPositionSource* source);

    void StartFlush() override;
    void EndFlush() override;
    void Go() override;

    // Advises still queued.
    size_t GetAdviseCount();

protected:
    void PauseToStop() override;
    void PauseToPlay() override;
    bool StopToPause() override;
    void PlayToPause() override;

private:
    struct Advise
    {
        CTPos position;
        ULONGLONG cookie;
        HANDLE event;
        bool operator<(const Advise& other) const
        {
            return std::tie(position, cookie) < std::tie(other.position, other.cookie);
        }
    };

    // The device's (or DV output's) position now.
    CTPos GetDeviceTime();
    // Arms the timer for the earliest advise; the advise lock is held.
    void ArmTimer(const CTPos& now);
    void RunTimer();

    std::set<Advise> m_advises;
    ULONGLONG m_nextCookie { 0 };
    CCriticalSection m_adviseLock;
    HANDLE m_timer { nullptr };
    Kernel::CPtr<CAudioDevice> m_device;
    CCriticalSection m_deviceLock;
    CTPos m_held;
    bool m_allowPlayout { false };
    CCriticalSection m_positionLock;
    CClockPositionSource* m_dvPreview { nullptr };
};

} // namespace QuarnAV
