// The synthetic microphone: a live sound source whose recorded input (one of
// "Microphone", "LINE IN" and "CD", chosen through the inputs' mixers) is a
// sine of its own. Sample k of the stream is the sine at k / rate, so what
// was recorded can be compared sample for sample. Buffers are those the
// graph suggested through IAMBufferNegotiation (else ten of 40 ms), paced by
// the wall clock.
#include "dshow/ClassRegistration.h"
#include "AudioCapturePin.h"
#include "dshow/Filters.h"
#include <streams.h>
#include <vnsysdevices.h>
#include <dshow.h>
#include <mmreg.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace vn::dshow {
namespace {

constexpr double kPi = 3.14159265358979323846;

class SyntheticMicrophone;

// An input line of the card: never connected, it carries the mixer.
class LineIn : public AudioLinePin {
public:
    LineIn(CBaseFilter *filter, CCritSec *lock, HRESULT *phr, LPCWSTR name, double frequency, bool enabled)
        : AudioLinePin(L"Line", filter, lock, phr, name), m_frequency(frequency), m_enabled(enabled)
    {
    }

    HRESULT STDMETHODCALLTYPE put_Enable(BOOL enable) override;
    HRESULT STDMETHODCALLTYPE get_Enable(BOOL *enable) override
    {
        *enable = m_enabled;
        return S_OK;
    }
    // Stored for the getter alone, as are loudness, pan, treble and bass: Recorded() passes on
    // just the frequency and level, so none of these alters the samples.
    HRESULT STDMETHODCALLTYPE put_Mono(BOOL mono) override
    {
        m_mono = mono != FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Mono(BOOL *mono) override
    {
        *mono = m_mono;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_MixLevel(double level) override
    {
        // A level outside 0 to 1 is refused and the old one kept. The upper bound also keeps the
        // sine that FillBuffer scales by it inside the sample range.
        if (level < 0.0 || level > 1.0) return E_INVALIDARG;
        m_level = level;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_MixLevel(double *level) override
    {
        *level = m_level;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Pan(double pan) override
    {
        if (pan < -1.0 || pan > 1.0) return E_INVALIDARG;
        m_pan = pan;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Pan(double *pan) override
    {
        *pan = m_pan;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Loudness(BOOL loudness) override
    {
        m_loudness = loudness != FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Loudness(BOOL *loudness) override
    {
        *loudness = m_loudness;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Treble(double treble) override
    {
        // The limit is the one get_TrebleRange reports, applied to both signs, so -12 and 12 are
        // both accepted.
        if (std::fabs(treble) > 12.0) return E_INVALIDARG;
        m_treble = treble;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Treble(double *treble) override
    {
        *treble = m_treble;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_TrebleRange(double *range) override
    {
        *range = 12.0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Bass(double bass) override
    {
        if (std::fabs(bass) > 12.0) return E_INVALIDARG;
        m_bass = bass;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Bass(double *bass) override
    {
        *bass = m_bass;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_BassRange(double *range) override
    {
        *range = 12.0;
        return S_OK;
    }

    double Frequency() const { return m_frequency; }
    double Level() const { return m_level; }
    bool Enabled() const { return m_enabled; }
    // Sets the flag alone, without touching the other lines. SyntheticMicrophone::Enabled relies
    // on this; going through put_Enable would suit a caller choosing a line, not one clearing the
    // rest.
    void SetEnabled(bool enabled) { m_enabled = enabled; }

private:
    double m_frequency;
    // The enabled flag and the level are atomic because FillBuffer reads them, through Recorded(),
    // without a lock while an application may be setting them.
    std::atomic<bool> m_enabled;
    std::atomic<double> m_level { 1.0 };
    double m_pan { 0.0 }, m_treble { 0.0 }, m_bass { 0.0 };
    bool m_mono { false }, m_loudness { false };
};

// 8 or 16 bits, one or two channels, 8 to 48 kHz.
AudioCaptureRange MicrophoneRange()
{
    AudioCaptureRange range;
    // FillBuffer writes 8-bit samples for 8 and 16-bit samples for anything else, so another depth
    // added here needs a branch there.
    range.bits = { 16, 8 };
    return range;
}

class MicrophonePin : public AudioCapturePin {
public:
    MicrophonePin(HRESULT *phr, SyntheticMicrophone *microphone);
    HRESULT OnThreadStartPlay() override
    {
        // The zero point of the pacing: FillBuffer adds each buffer's position in the stream to
        // this time to find when it is due.
        m_started = std::chrono::steady_clock::now();
        return S_OK;
    }
    HRESULT FillBuffer(IMediaSample *sample) override;

private:
    SyntheticMicrophone *m_microphone;
    std::chrono::steady_clock::time_point m_started;
};

class SyntheticMicrophone : public AudioLineSource<LineIn> {
public:
    SyntheticMicrophone(LPUNKNOWN pUnk, HRESULT *phr) : AudioLineSource(L"Synthetic Microphone", pUnk, CLSID_SyntheticMicrophone, phr)
    {
        m_pin = new MicrophonePin(phr, this);
        // Exactly one line starts enabled. The three frequencies differ, so the pitch of a
        // recording shows which line was chosen.
        m_lines.push_back(std::make_unique<LineIn>(this, pStateLock(), phr, L"Microphone", 440.0, true));
        m_lines.push_back(std::make_unique<LineIn>(this, pStateLock(), phr, L"LINE IN", 660.0, false));
        m_lines.push_back(std::make_unique<LineIn>(this, pStateLock(), phr, L"CD", 880.0, false));
    }
    // The recorded line: its frequency and level; 0 when none is enabled.
    void Recorded(double &frequency, double &level) const
    {
        // Cleared first, so that with no line enabled FillBuffer computes a sine of level 0, which
        // is silence, and still delivers buffers on time.
        frequency = level = 0.0;
        // The first enabled line in creation order wins. That matters while put_Enable is
        // switching, when two lines can be enabled for a moment.
        for (const auto &line : m_lines)
            if (line->Enabled()) {
                frequency = line->Frequency();
                level = line->Level();
                return;
            }
    }
    // Enabling a line disables the others.
    void Enabled(LineIn *enabled)
    {
        for (auto &line : m_lines)
            if (line.get() != enabled) line->SetEnabled(false);
    }

private:
    MicrophonePin *m_pin;
};

// Defined down here because the cast and the call need the complete SyntheticMicrophone.
HRESULT STDMETHODCALLTYPE LineIn::put_Enable(BOOL enable)
{
    // Set before the others are cleared, so a switch never passes through a state with no line
    // enabled. Disabling the enabled line picks no replacement and leaves the recording silent.
    m_enabled = enable != FALSE;
    if (m_enabled) static_cast<SyntheticMicrophone *>(m_pFilter)->Enabled(this);
    return S_OK;
}

MicrophonePin::MicrophonePin(HRESULT *phr, SyntheticMicrophone *microphone)
    : AudioCapturePin(L"Synthetic microphone pin", phr, microphone, MicrophoneRange()), m_microphone(microphone)
{
}

// Waits until the buffer's first frame is due, then computes its samples from their absolute
// position in the stream.
HRESULT MicrophonePin::FillBuffer(IMediaSample *sample)
{
    const WAVEFORMATEX &wave = Wave();
    // Whole frames only: 7056 bytes of 16-bit stereo, 4 bytes a frame, give 1764 frames, which is
    // 40 ms at 44100 Hz.
    const LONG frames = sample->GetSize() / wave.nBlockAlign;
    for (;;) {
        // Computed from the whole position rather than by adding up buffer lengths, so rounding to
        // microseconds does not accumulate. Position 1764 at 44100 Hz is due 40000 microseconds
        // after the start.
        const auto due = m_started + std::chrono::microseconds(Position() * 1000000 / wave.nSamplesPerSec);
        while (std::chrono::steady_clock::now() < due) {
            // Checked between short sleeps, so a stop need not wait for a long buffer to fall due.
            // S_FALSE ends the stream.
            if (StopRequested()) return S_FALSE;
            // The clock is read again here, so the due time may have just passed; the negative
            // duration then returns at once.
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                due - std::chrono::steady_clock::now(), std::chrono::milliseconds(5)));
        }
        // Unplugged, the sound of the time passes unheard.
        if (VnIsSyntheticDevicePlugged(L"Synthetic Microphone")) break;
        // Nothing is returned while unplugged: the same sample is kept and filled once the device
        // is back.
        Skip(frames);
    }
    double frequency = 0.0, level = 0.0;
    // Read once a buffer, so a change of line or level takes effect at the next buffer and never
    // inside one.
    m_microphone->Recorded(frequency, level);
    BYTE *data = nullptr;
    sample->GetPointer(&data);
    for (LONG f = 0; f < frames; ++f) {
        // Counting from the stream's start keeps the phase running across buffers. At level 1 the
        // peak is half of full scale: about 16384 in 16 bits, and 64 either side of the middle in
        // 8 bits.
        const double value = 0.5 * level * std::sin(2.0 * kPi * frequency * double(Position() + f) / wave.nSamplesPerSec);
        for (WORD c = 0; c < wave.nChannels; ++c) {
            if (wave.wBitsPerSample == 8) {
                // 8-bit PCM is unsigned, with silence at 128; 16-bit PCM is signed, with silence
                // at 0.
                data[f * wave.nBlockAlign + c] = BYTE(128 + std::lround(value * 127.0));
            } else {
                const int16_t v = int16_t(std::lround(value * 32767.0));
                std::memcpy(data + f * wave.nBlockAlign + c * 2, &v, 2);
            }
        }
    }
    Stamp(sample, frames);
    return S_OK;
}

} // namespace

HRESULT CreateSyntheticMicrophone(REFIID riid, void **ppv)
{
    return CreateUnknown<SyntheticMicrophone>(riid, ppv);
}

namespace {
// Constructed during static initialisation, tying the class identifier to the factory above.
ClassRegistration g_syntheticMicrophone(CLSID_SyntheticMicrophone, &CreateSyntheticMicrophone);
}

} // namespace vn::dshow
