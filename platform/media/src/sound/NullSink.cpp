// The null sound device: it hears every sample at the sample rate of its
// clock and keeps nothing (unless a test asks for a record of what it was
// given). Written samples wait in an unbounded queue; while
// it runs, the count heard grows with the clock until it catches up with the
// count written (an underrun), and starts again from the next write.
#include "PcmSink.h"
#include "SoundClock.h"

#include <vnsound.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace vn::sound {
namespace {

// What every null device was given and did not throw away, in the order given.
struct Record {
    std::mutex lock;
    bool on = false;
    std::vector<BYTE> bytes;
};
Record &TheRecord()
{
    static Record record;
    return record;
}

class NullSink final : public PcmSink {
public:
    explicit NullSink(SoundClock &clock) : m_clock(clock) {}

    MMRESULT Open(const WAVEFORMATEX &format) override
    {
        m_rate = format.nSamplesPerSec;
        m_block = PlayableBlockAlign(format);
        m_anchor = m_clock.Now();
        return MMSYSERR_NOERROR;
    }
    SoundClock &Clock() override { return m_clock; }
    uint64_t Room(uint64_t) override { return kNever; }

    uint64_t Write(const BYTE *data, uint64_t frames, uint64_t now) override
    {
        Record &record = TheRecord();
        {
            std::lock_guard guard(record.lock);
            if (record.on && data)
                record.bytes.insert(record.bytes.end(), data, data + frames * m_block);
        }
        const uint64_t played = Played(now);
        if (!m_paused && played == m_written) {
            // Drained: play resumes from now, not from when it ran dry.
            m_base = played;
            m_anchor = now;
        }
        m_written += frames;
        return frames;
    }

    uint64_t Written() const override { return m_written; }

    uint64_t Played(uint64_t now) override
    {
        if (m_paused || now <= m_anchor)
            return std::min(m_base, m_written);
        const unsigned __int128 elapsed = now - m_anchor;
        const uint64_t heard = static_cast<uint64_t>(elapsed * m_rate / 1000000000u);
        return std::min(m_base + heard, m_written);
    }

    void Pause(bool paused, uint64_t now) override
    {
        if (paused == m_paused)
            return;
        if (paused) {
            m_base = Played(now);
        } else {
            m_anchor = now;
        }
        m_paused = paused;
    }

    void Drop(uint64_t now) override
    {
        m_base = Played(now);
        Record &record = TheRecord();
        {
            std::lock_guard guard(record.lock);
            const uint64_t dropped = (m_written - m_base) * m_block;
            if (record.on)
                record.bytes.resize(record.bytes.size() - std::min<uint64_t>(dropped, record.bytes.size()));
        }
        m_written = m_base;
        m_anchor = now;
    }

    uint64_t WakeFor(uint64_t frame, uint64_t now) override
    {
        if (frame <= Played(now))
            return now;
        if (m_paused || frame > m_written || m_rate == 0)
            return kNever;
        // The first nanosecond at which the count heard reaches frame.
        const unsigned __int128 span = static_cast<unsigned __int128>(frame - m_base) * 1000000000u;
        return m_anchor + static_cast<uint64_t>((span + m_rate - 1) / m_rate);
    }
    uint64_t WakeForRoom(uint64_t) override { return kNever; }

private:
    SoundClock &m_clock;
    uint64_t m_rate = 0;
    uint64_t m_block = 0;
    uint64_t m_written = 0;
    uint64_t m_base = 0;    // heard at m_anchor
    uint64_t m_anchor = 0;  // clock time from which the count runs
    bool m_paused = false;
};

} // namespace

std::unique_ptr<PcmSink> MakeNullSink(SoundClock &clock) { return std::make_unique<NullSink>(clock); }

} // namespace vn::sound

void VnSoundRecordNullOutput(BOOL record)
{
    vn::sound::Record &kept = vn::sound::TheRecord();
    std::lock_guard guard(kept.lock);
    kept.on = record != FALSE;
    kept.bytes.clear();
    kept.bytes.shrink_to_fit();
}

SIZE_T VnSoundGetNullOutput(BYTE *buffer, SIZE_T size)
{
    vn::sound::Record &kept = vn::sound::TheRecord();
    std::lock_guard guard(kept.lock);
    if (buffer)
        std::memcpy(buffer, kept.bytes.data(), std::min<SIZE_T>(size, kept.bytes.size()));
    return kept.bytes.size();
}
