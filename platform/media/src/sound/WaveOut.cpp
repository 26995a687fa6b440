/*
 * Carries written headers through three queues under one lock. Write puts a header in m_queue,
 * Feed hands its samples to the sink and moves it to m_inFlight, and PlayerLoop turns it into a
 * report once the sink has played it. CompletionLoop takes the reports out one at a time and
 * delivers them with the lock released. Open must succeed before the other calls, since it starts
 * both threads. Close, Reset and CatchUp sleep on m_quiet until the reports are out, so none of
 * them may run on the completion thread.
 */
#include "WaveOut.h"

#include "SoundClock.h"

#include <synchapi.h>

#include <algorithm>

namespace vn::sound {
namespace {

thread_local bool t_completionThread = false;

} // namespace

UINT PlayableBlockAlign(const WAVEFORMATEX &format)
{
    const bool pcm = format.wFormatTag == WAVE_FORMAT_PCM;
    const bool ieee = format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT;
    // 22 bytes is what WAVEFORMATEXTENSIBLE adds to WAVEFORMATEX; a smaller cbSize cannot hold
    // those fields.
    const bool extensible = format.wFormatTag == WAVE_FORMAT_EXTENSIBLE && format.cbSize >= 22;
    if (!pcm && !ieee && !extensible)
        return 0;
    const WORD bits = format.wBitsPerSample;
    if (ieee ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return 0;
    if (format.nChannels < 1 || format.nChannels > 8)
        return 0;
    if (format.nSamplesPerSec < 1000 || format.nSamplesPerSec > 384000)
        return 0;
    // 16-bit stereo gives 2 * 16 / 8 = 4 bytes a frame, and the caller's nBlockAlign must agree.
    const UINT block = format.nChannels * bits / 8;
    if (format.nBlockAlign != block)
        return 0;
    return block;
}

WaveOut::WaveOut(std::unique_ptr<PcmSink> sink, const WAVEFORMATEX &format, Callback callback)
    : m_sink(std::move(sink)), m_format(format), m_callback(callback), m_block(PlayableBlockAlign(format))
{
    // Only the WAVEFORMATEX itself was copied, so no extra bytes follow it for cbSize to count.
    m_format.cbSize = 0;
}

WaveOut::~WaveOut()
{
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_playerWake.notify_all();
    m_reportWake.notify_all();
    // Neither thread is joinable when Open failed or Close has already joined them.
    if (m_player.joinable())
        m_player.join();
    if (m_completion.joinable())
        m_completion.join();
}

bool WaveOut::OnCompletionThread() { return t_completionThread; }

bool WaveOut::IsStepped() const { return m_sink->Clock().IsStepped(); }

MMRESULT WaveOut::Open(HWAVEOUT handle)
{
    // The threads start only after the sink has opened, so a failed Open leaves nothing to stop.
    if (MMRESULT result = m_sink->Open(m_format); result != MMSYSERR_NOERROR)
        return result;
    m_handle = handle;
    m_playerSaw = m_sink->Clock().Now();
    m_player = std::thread([this] { PlayerLoop(); });
    m_completion = std::thread([this] { CompletionLoop(); });
    std::unique_lock lock(m_lock);
    Post(WOM_OPEN, nullptr);
    return MMSYSERR_NOERROR;
}

MMRESULT WaveOut::Close()
{
    std::unique_lock lock(m_lock);
    if (!m_queue.empty() || !m_inFlight.empty())
        return WAVERR_STILLPLAYING;
    Post(WOM_CLOSE, nullptr);
    // This comes before m_stopping is set, because WaitReported stops waiting as soon as it sees
    // that flag.
    WaitReported(lock);
    m_stopping = true;
    // Both threads need the lock to leave their loops, so joining with it held would hang.
    lock.unlock();
    m_playerWake.notify_all();
    m_reportWake.notify_all();
    m_player.join();
    m_completion.join();
    return MMSYSERR_NOERROR;
}

MMRESULT WaveOut::Write(WAVEHDR *header)
{
    std::lock_guard guard(m_lock);
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    // Only a header that both begins and ends a loop is repeated; dwLoops 0 still plays it once.
    const bool looped = (header->dwFlags & (WHDR_BEGINLOOP | WHDR_ENDLOOP)) == (WHDR_BEGINLOOP | WHDR_ENDLOOP);
    m_queue.push_back({ header, 0, looped ? std::max<DWORD>(header->dwLoops, 1) : 1 });
    Feed(m_sink->Clock().Now());
    m_playerWake.notify_all();
    return MMSYSERR_NOERROR;
}

void WaveOut::Pause()
{
    std::lock_guard guard(m_lock);
    m_paused = true;
    m_sink->Pause(true, m_sink->Clock().Now());
    m_playerWake.notify_all();
}

void WaveOut::Restart()
{
    std::lock_guard guard(m_lock);
    const uint64_t now = m_sink->Clock().Now();
    m_paused = false;
    m_sink->Pause(false, now);
    Feed(now);
    m_playerWake.notify_all();
}

void WaveOut::Reset()
{
    std::unique_lock lock(m_lock);
    const uint64_t now = m_sink->Clock().Now();
    m_sink->Drop(now);
    m_sink->Pause(false, now);
    m_paused = false;
    // Headers in flight were written before those still queued, so finishing them first keeps the
    // reports in the order of writing.
    for (const InFlight &entry : m_inFlight)
        Finish(entry.header);
    for (const Queued &entry : m_queue)
        Finish(entry.header);
    m_inFlight.clear();
    m_queue.clear();
    // The sink counts frames since it was opened; taking its count after the drop makes Position
    // start again from 0.
    m_positionBase = m_sink->Played(now);
    m_playerWake.notify_all();
    WaitReported(lock);
}

uint64_t WaveOut::Position()
{
    std::lock_guard guard(m_lock);
    return m_sink->Played(m_sink->Clock().Now()) - m_positionBase;
}

void WaveOut::CatchUp(uint64_t now)
{
    std::unique_lock lock(m_lock);
    m_playerWake.notify_all();
    m_quiet.wait(lock, [&] {
        // A recent m_playerSaw is not enough: the player must also be back in its wait, having
        // posted what that time finished, and those reports must be delivered.
        return m_stopping || (m_playerWaiting && m_playerSaw >= now && m_reports.empty() && !m_delivering);
    });
}

// With the lock held: hands the sink what it takes now of the queued headers,
// and moves each header written whole to the headers in flight.
void WaveOut::Feed(uint64_t now)
{
    if (m_paused || m_block == 0)
        return;
    while (!m_queue.empty()) {
        Queued &entry = m_queue.front();
        // A partial frame at the end is left out: 10 bytes with 4-byte frames play as 8. A header
        // without a whole frame skips the writing and goes straight on to its loop count.
        const DWORD length = entry.header->dwBufferLength - entry.header->dwBufferLength % m_block;
        if (entry.offset < length) {
            const uint64_t room = m_sink->Room(now);
            const uint64_t frames = std::min<uint64_t>(room, (length - entry.offset) / m_block);
            if (frames == 0)
                break;
            const auto *data = reinterpret_cast<const BYTE *>(entry.header->lpData) + entry.offset;
            const uint64_t taken = m_sink->Write(data, frames, now);
            entry.offset += static_cast<DWORD>(taken * m_block);
            // The sink took less than it had room for, so the rest waits for a later call instead
            // of being retried here.
            if (taken < frames)
                break;
            if (entry.offset < length)
                continue;
        }
        // With 3 loops the count goes 2, 1, 0: the offset is rewound twice and the header leaves
        // the queue after the third pass.
        if (--entry.loopsLeft > 0) {
            entry.offset = 0;
            continue;
        }
        // Written now counts up to this header's last frame, so the header has been heard once
        // Played reaches that number.
        m_inFlight.push_back({ entry.header, m_sink->Written() });
        m_queue.pop_front();
    }
    m_sink->Kick(now);
}

void WaveOut::Finish(WAVEHDR *header)
{
    header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    Post(WOM_DONE, header);
}

void WaveOut::Post(UINT message, WAVEHDR *header)
{
    m_reports.push_back({ message, header });
    m_reportWake.notify_all();
}

void WaveOut::WaitReported(std::unique_lock<std::mutex> &lock)
{
    m_quiet.wait(lock, [&] { return m_stopping || (m_reports.empty() && !m_delivering); });
}

void WaveOut::PlayerLoop()
{
    SoundClock &clock = m_sink->Clock();
    std::unique_lock lock(m_lock);
    while (!m_stopping) {
        const uint64_t now = clock.Now();
        Feed(now);
        const uint64_t played = m_sink->Played(now);
        // The ends never decrease along the queue, so the first header not yet heard ends the
        // search.
        while (!m_inFlight.empty() && m_inFlight.front().end <= played) {
            Finish(m_inFlight.front().header);
            m_inFlight.pop_front();
        }
        // A sink that cannot pause plays out what it holds, so headers in
        // flight are watched while paused too.
        uint64_t deadline = m_inFlight.empty() ? kNever : m_sink->WakeFor(m_inFlight.front().end, now);
        if (!m_paused && !m_queue.empty())
            deadline = std::min(deadline, m_sink->WakeForRoom(now));
        // Set under the lock that WaitUntil releases, so CatchUp sees them only once the player is
        // waiting.
        m_playerSaw = now;
        m_playerWaiting = true;
        m_quiet.notify_all();
        clock.WaitUntil(lock, m_playerWake, deadline);
        m_playerWaiting = false;
    }
    m_quiet.notify_all();
}

void WaveOut::CompletionLoop()
{
    t_completionThread = true;
    std::unique_lock lock(m_lock);
    for (;;) {
        m_reportWake.wait(lock, [&] { return m_stopping || !m_reports.empty(); });
        // Reports still queued when the device stops are delivered first; the thread ends only
        // when none is left.
        if (m_reports.empty())
            break;
        const Report report = m_reports.front();
        m_reports.pop_front();
        // The report has left the queue but not yet reached the caller; this flag keeps
        // WaitReported from returning in between.
        m_delivering = true;
        lock.unlock();
        Deliver(report);
        lock.lock();
        m_delivering = false;
        m_quiet.notify_all();
    }
    m_quiet.notify_all();
}

void WaveOut::Deliver(const Report &report)
{
    switch (m_callback.kind) {
    case CALLBACK_FUNCTION:
        reinterpret_cast<LPWAVECALLBACK>(m_callback.target)(m_handle, report.message, m_callback.instance,
                                                             reinterpret_cast<DWORD_PTR>(report.header), 0);
        break;
    case CALLBACK_EVENT:
        // The event is set for opening, for each finished header and for closing alike; it does
        // not tell which.
        SetEvent(reinterpret_cast<HANDLE>(m_callback.target));
        break;
    default:
        break;
    }
}

} // namespace vn::sound
