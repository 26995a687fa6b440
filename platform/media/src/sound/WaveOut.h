// One open wave-out device: a queue of written headers that a player thread
// feeds to the sink, and a completion thread that reports each finished
// header (WOM_DONE) in order, so that the caller's completion function never
// runs on the caller's own thread or under the device's lock.
#pragma once

#include "PcmSink.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace vn::sound {

class WaveOut {
public:
    struct Callback {
        DWORD kind = CALLBACK_NULL;  // CALLBACK_NULL, CALLBACK_FUNCTION or CALLBACK_EVENT
        DWORD_PTR target = 0;
        DWORD_PTR instance = 0;
    };

    WaveOut(std::unique_ptr<PcmSink> sink, const WAVEFORMATEX &format, Callback callback);
    ~WaveOut();

    MMRESULT Open(HWAVEOUT handle);
    // WAVERR_STILLPLAYING while headers are out; the device then stays open.
    MMRESULT Close();

    MMRESULT Write(WAVEHDR *header);
    void Pause();
    void Restart();
    // Every header out comes back finished, reported before this returns.
    void Reset();
    uint64_t Position();
    const WAVEFORMATEX &Format() const { return m_format; }

    bool IsStepped() const;
    // For the stepped clock: returns once the player has seen time now and
    // every finished header has been reported.
    void CatchUp(uint64_t now);

    // Set on completion threads: no wave-out call may be made there.
    static bool OnCompletionThread();

private:
    struct Queued {
        WAVEHDR *header;
        DWORD offset;
        DWORD loopsLeft;
    };
    struct InFlight {
        WAVEHDR *header;
        uint64_t end;  // the sink's frame count once it is heard
    };
    struct Report {
        UINT message;
        WAVEHDR *header;
    };

    void PlayerLoop();
    void CompletionLoop();
    void Feed(uint64_t now);
    void Finish(WAVEHDR *header);
    void Post(UINT message, WAVEHDR *header);
    void WaitReported(std::unique_lock<std::mutex> &lock);
    void Deliver(const Report &report);

    std::unique_ptr<PcmSink> m_sink;
    WAVEFORMATEX m_format;
    Callback m_callback;
    HWAVEOUT m_handle = nullptr;
    const UINT m_block;

    std::mutex m_lock;
    std::condition_variable m_playerWake;
    std::condition_variable m_reportWake;
    std::condition_variable m_quiet;  // the player waits, or a report went out
    std::deque<Queued> m_queue;
    std::deque<InFlight> m_inFlight;
    std::deque<Report> m_reports;
    bool m_paused = false;
    bool m_stopping = false;
    bool m_delivering = false;
    bool m_playerWaiting = false;
    uint64_t m_playerSaw = 0;
    uint64_t m_positionBase = 0;
    std::thread m_player;
    std::thread m_completion;
};

} // namespace vn::sound
