// Wave-out into an ALSA PCM, non-blocking: the device's player thread looks
// again every few milliseconds while samples wait, so that no call ever waits
// on the sound card.
#include "PcmSink.h"
#include "SoundClock.h"

#include <alsa/asoundlib.h>

#include <algorithm>

namespace vn::sound {
namespace {

// Plays samples through a non-blocking ALSA PCM and reports how many frames have been heard. After
// a successful Open, Room tells how many frames fit, Write queues them, and Kick starts a PCM that
// is still waiting. Played subtracts the frames ALSA still holds from those written, and the wake
// calls tell the player when to look again. The written and heard counts are both in frames, with
// heard never above written. The class takes no lock, so its calls must not overlap.
constexpr uint64_t kPollEvery = 5'000'000;   // ns
// At 48000 Hz this asks for 4800 frames, while a poll comes every 240 frames, so the buffer can be
// refilled many times before it runs dry.
constexpr unsigned kLatency = 100'000;       // us of samples the PCM holds

snd_pcm_format_t AlsaFormat(const WAVEFORMATEX &format, bool isFloat)
{
    if (isFloat)
        return format.wBitsPerSample == 32 ? SND_PCM_FORMAT_FLOAT_LE : SND_PCM_FORMAT_UNKNOWN;
    switch (format.wBitsPerSample) {
    case 8: return SND_PCM_FORMAT_U8;
    case 16: return SND_PCM_FORMAT_S16_LE;
    // Packed samples of three bytes each, not 24 bits within a four-byte word.
    case 24: return SND_PCM_FORMAT_S24_3LE;
    case 32: return SND_PCM_FORMAT_S32_LE;
    default: return SND_PCM_FORMAT_UNKNOWN;
    }
}

bool IsFloat(const WAVEFORMATEX &format)
{
    if (format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT)
        return true;
    // 22 is the size of the fields that WAVEFORMATEXTENSIBLE adds. With a smaller cbSize,
    // SubFormat would lie beyond the caller's block.
    if (format.wFormatTag == WAVE_FORMAT_EXTENSIBLE && format.cbSize >= 22) {
        const auto &ext = reinterpret_cast<const WAVEFORMATEXTENSIBLE &>(format);
        // For wave subformats the first field of the GUID holds the plain format tag.
        return ext.SubFormat.Data1 == WAVE_FORMAT_IEEE_FLOAT;
    }
    return false;
}

class AlsaSink final : public PcmSink {
public:
    explicit AlsaSink(std::string name) : m_name(std::move(name)) {}
    ~AlsaSink() override
    {
        if (m_pcm) {
            snd_pcm_drop(m_pcm);
            snd_pcm_close(m_pcm);
        }
    }

    MMRESULT Open(const WAVEFORMATEX &format) override
    {
        const snd_pcm_format_t alsaFormat = AlsaFormat(format, IsFloat(format));
        if (alsaFormat == SND_PCM_FORMAT_UNKNOWN)
            return WAVERR_BADFORMAT;
        if (snd_pcm_open(&m_pcm, m_name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
            m_pcm = nullptr;
            return MMSYSERR_NODRIVER;
        }
        // The 1 lets ALSA resample, so a rate the card lacks can still play. On failure the PCM
        // stays open until the destructor closes it.
        if (snd_pcm_set_params(m_pcm, alsaFormat, SND_PCM_ACCESS_RW_INTERLEAVED, format.nChannels,
                               format.nSamplesPerSec, 1, kLatency) < 0)
            return WAVERR_BADFORMAT;
        snd_pcm_hw_params_t *params = nullptr;
        snd_pcm_hw_params_alloca(&params);
        if (snd_pcm_hw_params_current(m_pcm, params) == 0)
            m_canPause = snd_pcm_hw_params_can_pause(params) != 0;
        return MMSYSERR_NOERROR;
    }

    SoundClock &Clock() override { return MonotonicClock(); }

    uint64_t Room(uint64_t) override
    {
        snd_pcm_sframes_t avail = snd_pcm_avail_update(m_pcm);
        // After an underrun or a suspend, recovery prepares the PCM again and the room is asked
        // for anew. An error that stays counts as no room.
        if (avail < 0 && snd_pcm_recover(m_pcm, static_cast<int>(avail), 1) == 0)
            avail = snd_pcm_avail_update(m_pcm);
        return avail > 0 ? static_cast<uint64_t>(avail) : 0;
    }

    uint64_t Write(const BYTE *data, uint64_t frames, uint64_t) override
    {
        // ALSA may take fewer frames than offered. Only the returned count was queued, and the
        // caller still has the rest.
        snd_pcm_sframes_t done = snd_pcm_writei(m_pcm, data, frames);
        if (done == -EAGAIN)
            return 0;
        if (done < 0) {
            if (snd_pcm_recover(m_pcm, static_cast<int>(done), 1) < 0)
                return 0;
            // Recovery has emptied the PCM, so the same frames are offered once more.
            done = snd_pcm_writei(m_pcm, data, frames);
            if (done < 0)
                return 0;
        }
        m_written += static_cast<uint64_t>(done);
        return static_cast<uint64_t>(done);
    }

    // This also restarts play after an underrun, since recovery leaves the PCM prepared and not
    // running.
    void Kick(uint64_t) override
    {
        // The PCM starts by itself only once its buffer is full; a short
        // sound must start too.
        if (snd_pcm_state(m_pcm) == SND_PCM_STATE_PREPARED && m_written > m_played)
            snd_pcm_start(m_pcm);
    }

    uint64_t Written() const override { return m_written; }

    uint64_t Played(uint64_t) override
    {
        snd_pcm_sframes_t delay = 0;
        const snd_pcm_state_t state = snd_pcm_state(m_pcm);
        uint64_t played = m_written;
        if (state == SND_PCM_STATE_RUNNING || state == SND_PCM_STATE_PAUSED || state == SND_PCM_STATE_DRAINING ||
            state == SND_PCM_STATE_PREPARED) {
            // With 4800 frames written and a delay of 1200, 3600 have been heard. The min keeps a
            // delay larger than the count from wrapping below zero.
            if (snd_pcm_delay(m_pcm, &delay) == 0 && delay > 0)
                played = m_written - std::min<uint64_t>(static_cast<uint64_t>(delay), m_written);
        }
        // An underrun has played everything; the count never goes back.
        m_played = std::max(m_played, std::min(played, m_written));
        return m_played;
    }

    void Pause(bool paused, uint64_t) override
    {
        // Without pause support the PCM plays out what it holds and runs dry.
        const snd_pcm_state_t state = snd_pcm_state(m_pcm);
        if (paused && m_canPause && state == SND_PCM_STATE_RUNNING)
            m_held = snd_pcm_pause(m_pcm, 1) == 0;
        else if (!paused && state == SND_PCM_STATE_PAUSED)
            m_held = snd_pcm_pause(m_pcm, 0) != 0;
    }

    void Drop(uint64_t now) override
    {
        // Must come before the drop: a dropped PCM is in none of the states Played asks about the
        // delay, so everything written would count as heard.
        const uint64_t heard = Played(now);
        snd_pcm_drop(m_pcm);
        // A dropped PCM takes no frames until it is prepared again.
        snd_pcm_prepare(m_pcm);
        m_held = false;
        // The discarded frames leave the count: 4800 written and 3600 heard become 3600 for both,
        // and later writes count on from there.
        m_written = heard;
        m_played = heard;
    }

    uint64_t WakeFor(uint64_t frame, uint64_t now) override
    {
        if (frame <= Played(now))
            return now;
        // While the PCM is held the count stands still, so polling would be wasted. Otherwise the
        // card's own pace decides when the frame is reached, and the answer is to look again soon.
        return m_held ? kNever : now + kPollEvery;
    }
    uint64_t WakeForRoom(uint64_t now) override { return now + kPollEvery; }

private:
    std::string m_name;
    snd_pcm_t *m_pcm = nullptr;
    bool m_canPause = false;
    bool m_held = false;  // paused in the PCM itself
    uint64_t m_written = 0;
    uint64_t m_played = 0;
};

} // namespace

std::unique_ptr<PcmSink> MakeAlsaSink(const std::string &pcmName) { return std::make_unique<AlsaSink>(pcmName); }

// The PCM is really opened, then closed at once, so one that another program holds exclusively
// counts as unavailable.
bool AlsaPcmAvailable(const std::string &pcmName)
{
    snd_pcm_t *pcm = nullptr;
    if (snd_pcm_open(&pcm, pcmName.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return false;
    snd_pcm_close(pcm);
    return true;
}

} // namespace vn::sound
