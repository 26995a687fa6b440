// Where a wave-out device's samples go: the null device or an ALSA PCM. The
// device calls a sink under its own lock, from its player thread and from the
// wave-out calls; a sink never blocks. Counts are sample frames since open.
#pragma once

#include <mmsystem.h>

#include <cstdint>
#include <memory>
#include <string>

namespace vn::sound {

class SoundClock;

class PcmSink {
public:
    virtual ~PcmSink() = default;

    // MMSYSERR_NOERROR, WAVERR_BADFORMAT or why the device is unavailable.
    virtual MMRESULT Open(const WAVEFORMATEX &format) = 0;
    virtual SoundClock &Clock() = 0;

    // Frames that Write takes now.
    virtual uint64_t Room(uint64_t now) = 0;
    // Takes up to frames frames; returns how many it took.
    virtual uint64_t Write(const BYTE *data, uint64_t frames, uint64_t now) = 0;
    // Starts output of what was written when the device has not started yet.
    virtual void Kick(uint64_t now) { (void)now; }
    // Frames written so far, and frames heard so far.
    virtual uint64_t Written() const = 0;
    virtual uint64_t Played(uint64_t now) = 0;
    virtual void Pause(bool paused, uint64_t now) = 0;
    // Throws away what was written and not yet heard.
    virtual void Drop(uint64_t now) = 0;
    // When Played will reach frame (kNever: not without a change), and when
    // Room may have grown.
    virtual uint64_t WakeFor(uint64_t frame, uint64_t now) = 0;
    virtual uint64_t WakeForRoom(uint64_t now) = 0;
};

std::unique_ptr<PcmSink> MakeNullSink(SoundClock &clock);
std::unique_ptr<PcmSink> MakeAlsaSink(const std::string &pcmName);
// Whether the PCM opens for playback now (a busy or missing card does not).
bool AlsaPcmAvailable(const std::string &pcmName);

// The frame size of a format the sinks play, or 0 when they cannot play it.
UINT PlayableBlockAlign(const WAVEFORMATEX &format);

} // namespace vn::sound
