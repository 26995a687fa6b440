// Sound capture through ALSA. The PCM is recorded without blocking: a read
// waits on the PCM's poll descriptors for at most its timeout, so that the
// capture pin can stop at any time. The inputs are found among the card's
// simple mixer elements: a card with a choice of source ("Input Source",
// "Capture Source") records from one of its items at a time; otherwise each
// element with a recording switch is an input (the "Capture" element is the
// card's whole recording and an input only when it is the one switch). An
// input's level is its own recording volume, else that of "Capture" for the
// items of a choice.
#include <vnalsacapture.h>
#include <vntext.h>
#include <alsa/asoundlib.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <mutex>

namespace vn::devices {
namespace {

using vn::dshow::AudioCaptureDevice;
using vn::dshow::AudioCaptureLine;
using vn::dshow::AudioCaptureRange;

// Bounds on what a mixer may answer.
constexpr size_t kMaxElements = 256;
// The items call stops one past this bound, so FindLines sees 65 items and passes the element over
// instead of listing a shortened choice.
constexpr size_t kMaxItems = 64;
// In microseconds: 0.2 s, about 9,600 frames at 48,000 Hz. A reader that stays away longer than
// the buffer lasts causes an overrun.
constexpr unsigned kLatencyUs = 200'000;
constexpr WORD kMaxChannels = 2;
constexpr DWORD kMinRate = 8000, kMaxRate = 192000;

// One recording input. minimum and maximum are the raw range of the volume element and mean
// something only when volume is 0 or more; Volume sets the three together, with maximum above
// minimum.
struct Line {
    std::wstring name;
    int element = -1;        // the switch, or the choice
    int item = -1;           // the item of the choice; -1 for a switch
    int volume = -1;         // the element whose recording volume is its level
    long minimum = 0, maximum = 0;
};

// Invokes a call of the mixer table, or answers false, 0 or an empty list when the table lacks it,
// since invoking an empty std::function would throw. An empty table thus makes a device without
// inputs.
template <class F, class... A> auto Call(const F &f, A... args) -> decltype(f(args...))
{
    if (!f) return {};
    return f(args...);
}

// The PCM stays open only between Start and Stop; Range opens one of its own while it asks. The
// inputs are found once, at construction, and the later calls look theirs up by index and go
// through the mixer table.
class AlsaCaptureDevice final : public AudioCaptureDevice {
public:
    AlsaCaptureDevice(std::string pcm, AlsaMixerCalls mixer) : m_pcmName(std::move(pcm)), m_mixer(std::move(mixer))
    {
        FindLines();
    }
    ~AlsaCaptureDevice() override { Stop(); }

    // bits is emptied first, so a PCM that cannot be opened, or takes neither 8-bit unsigned nor
    // 16-bit samples, answers no sample size at all.
    AudioCaptureRange Range() override
    {
        AudioCaptureRange range;
        range.bits.clear();
        snd_pcm_t *pcm = nullptr;
        if (snd_pcm_open(&pcm, m_pcmName.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0) return range;
        snd_pcm_hw_params_t *params = nullptr;
        snd_pcm_hw_params_alloca(&params);
        if (snd_pcm_hw_params_any(pcm, params) >= 0) {
            unsigned minChannels = 1, maxChannels = 2, minRate = kMinRate, maxRate = kMaxRate;
            int dir = 0;
            snd_pcm_hw_params_get_channels_min(params, &minChannels);
            snd_pcm_hw_params_get_channels_max(params, &maxChannels);
            snd_pcm_hw_params_get_rate_min(params, &minRate, &dir);
            snd_pcm_hw_params_get_rate_max(params, &maxRate, &dir);
            // The lower end is clamped first and is then the floor of the upper one, so the range
            // cannot come out reversed: at least 4 channels gives 2 to 2, and rates of 4,000 to
            // 400,000 Hz give 8,000 to 192,000.
            range.minChannels = WORD(std::clamp<unsigned>(minChannels, 1, kMaxChannels));
            range.maxChannels = WORD(std::clamp<unsigned>(maxChannels, range.minChannels, kMaxChannels));
            range.minRate = std::clamp<DWORD>(minRate, kMinRate, kMaxRate);
            range.maxRate = std::clamp<DWORD>(maxRate, range.minRate, kMaxRate);
            if (snd_pcm_hw_params_test_format(pcm, params, SND_PCM_FORMAT_U8) == 0) range.bits.push_back(8);
            if (snd_pcm_hw_params_test_format(pcm, params, SND_PCM_FORMAT_S16_LE) == 0) range.bits.push_back(16);
        }
        snd_pcm_close(pcm);
        return range;
    }

    bool Start(const WAVEFORMATEX &format) override
    {
        Stop();
        const snd_pcm_format_t sampleFormat = format.wBitsPerSample == 8    ? SND_PCM_FORMAT_U8
                                              : format.wBitsPerSample == 16 ? SND_PCM_FORMAT_S16_LE
                                                                            : SND_PCM_FORMAT_UNKNOWN;
        if (sampleFormat == SND_PCM_FORMAT_UNKNOWN || format.nChannels == 0 || format.nSamplesPerSec == 0) return false;
        if (snd_pcm_open(&m_pcm, m_pcmName.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0) {
            m_pcm = nullptr;
            return false;
        }
        // The 1 lets alsa-lib resample when the hardware lacks the rate. The explicit start is
        // needed because Read waits for data before its first read, and a PCM that is not running
        // gathers none.
        if (snd_pcm_set_params(m_pcm, sampleFormat, SND_PCM_ACCESS_RW_INTERLEAVED, format.nChannels,
                               format.nSamplesPerSec, 1, kLatencyUs) < 0
            || snd_pcm_start(m_pcm) < 0) {
            Stop();
            return false;
        }
        m_overruns = 0;
        return true;
    }

    // Returns the frames read, 0 when there are none yet, -1 when no PCM is open or it cannot be
    // brought back. data needs room for that many frames of all channels, not bytes.
    long Read(BYTE *data, size_t frames, int timeoutMs) override
    {
        if (!m_pcm) return -1;
        if (frames == 0) return 0;
        const int ready = snd_pcm_wait(m_pcm, timeoutMs);
        if (ready == 0) return 0;
        // An overrun can show up in the wait as well as in the read; once it is mended, the read
        // still goes ahead.
        if (ready < 0 && !Recover(ready)) return -1;
        const snd_pcm_sframes_t read = snd_pcm_readi(m_pcm, data, snd_pcm_uframes_t(frames));
        if (read == -EAGAIN) return 0;
        if (read < 0) return Recover(int(read)) ? 0 : -1;
        return long(std::min<snd_pcm_sframes_t>(read, snd_pcm_sframes_t(frames)));
    }

    void Stop() override
    {
        if (!m_pcm) return;
        snd_pcm_drop(m_pcm);
        snd_pcm_close(m_pcm);
        m_pcm = nullptr;
    }

    LONG Overruns() override { return m_overruns; }

    std::vector<AudioCaptureLine> Lines() override
    {
        std::vector<AudioCaptureLine> lines;
        for (const Line &line : m_lines) lines.push_back({ line.name, line.volume >= 0 });
        return lines;
    }

    bool GetEnabled(int index, bool *enabled) override
    {
        const Line *line = Find(index);
        if (!line || !enabled) return false;
        std::lock_guard<std::mutex> guard(m_lock);
        if (line->item >= 0) {
            unsigned item = 0;
            if (!Call(m_mixer.getItem, line->element, &item)) return false;
            *enabled = item == unsigned(line->item);
            return true;
        }
        return Call(m_mixer.getSwitch, line->element, enabled);
    }

    bool SetEnabled(int index, bool enabled) override
    {
        const Line *line = Find(index);
        if (!line) return false;
        std::lock_guard<std::mutex> guard(m_lock);
        // An item has no switch of its own: disabling it succeeds without touching the mixer, and
        // it stops being the source when another item is enabled.
        if (line->item >= 0) return !enabled || Call(m_mixer.setItem, line->element, unsigned(line->item));
        return Call(m_mixer.setSwitch, line->element, enabled);
    }

    bool GetLevel(int index, double *level) override
    {
        const Line *line = Find(index);
        if (!line || line->volume < 0 || !level) return false;
        std::lock_guard<std::mutex> guard(m_lock);
        long value = 0;
        if (!Call(m_mixer.getVolume, line->volume, &value)) return false;
        // Held to the range read at construction, so the level stays within 0 to 1: in a range of
        // 0 to 63, a value of 21 gives 0.333 and 70 gives 1.
        value = std::clamp(value, line->minimum, line->maximum);
        *level = double(value - line->minimum) / double(line->maximum - line->minimum);
        return true;
    }

    bool SetLevel(int index, double level) override
    {
        const Line *line = Find(index);
        // The negated test also refuses a NaN level, which fails both comparisons.
        if (!line || line->volume < 0 || !(level >= 0.0 && level <= 1.0)) return false;
        std::lock_guard<std::mutex> guard(m_lock);
        // The reverse of GetLevel, rounded to a whole step: 0.5 in a range of 0 to 63 is 31.5 and
        // sets 32.
        const long value = line->minimum + std::lround(level * double(line->maximum - line->minimum));
        return Call(m_mixer.setVolume, line->volume, value);
    }

private:
    // Mends the PCM after an overrun, a suspend or an interrupted call; other errors are final.
    // After an overrun snd_pcm_recover leaves the PCM prepared but not started, so it is started
    // here, unless it is already running, when a second start would fail. An overrun counts even
    // if mending fails.
    bool Recover(int error)
    {
        if (error == -EPIPE) ++m_overruns;
        return (error == -EPIPE || error == -ESTRPIPE || error == -EINTR) && snd_pcm_recover(m_pcm, error, 1) == 0
               && (snd_pcm_state(m_pcm) == SND_PCM_STATE_RUNNING || snd_pcm_start(m_pcm) == 0);
    }

    // Null for an index outside the list. The pointer stays good while the device lives, as
    // m_lines does not change after construction.
    const Line *Find(int index) const
    {
        return index >= 0 && size_t(index) < m_lines.size() ? &m_lines[size_t(index)] : nullptr;
    }

    // The element's recording volume as a level, when its range holds one.
    bool Volume(int element, Line &line)
    {
        // line is untouched on failure, so FindLines can try another element or keep the input
        // without a level. A range of one value, such as 0 to 0, counts as no volume, as GetLevel
        // would divide by 0.
        long minimum = 0, maximum = 0;
        if (!(Call(m_mixer.capabilities, element) & kAlsaCaptureVolume)
            || !Call(m_mixer.volumeRange, element, &minimum, &maximum) || maximum <= minimum)
            return false;
        line.volume = element, line.minimum = minimum, line.maximum = maximum;
        return true;
    }

    // Fills m_lines in up to three steps: a choice of source, then the separate switches, then
    // "Capture" alone. A later step counts only when the earlier ones found nothing.
    void FindLines()
    {
        std::vector<std::string> names = Call(m_mixer.elements);
        // Cutting off the tail keeps the remaining names at their indexes, which are the element
        // numbers the mixer calls take.
        if (names.size() > kMaxElements) names.resize(kMaxElements);
        const auto named = [&](const std::string &name) {
            const auto it = std::find(names.begin(), names.end(), name);
            return it == names.end() ? -1 : int(it - names.begin());
        };
        const int master = named("Capture");
        // Ends with the first choice that gives lines, so a second choice is not listed. If
        // element 3 offers "Mic" and "Line", the lines are element 3 with items 0 and 1. A choice
        // with no items or too many is passed over.
        for (size_t e = 0; e < names.size() && m_lines.empty(); ++e) {
            if (!(Call(m_mixer.capabilities, int(e)) & kAlsaCaptureEnum)) continue;
            const std::vector<std::string> items = Call(m_mixer.items, int(e));
            if (items.empty() || items.size() > kMaxItems) continue;
            for (size_t i = 0; i < items.size(); ++i) {
                Line line { VnUtf8ToWide(items[i]), int(e), int(i) };
                // An item finds its own level by name alone: "Mic" takes the recording volume of
                // an element called "Mic". If neither that nor "Capture" has one, volume stays -1.
                const int own = named(items[i]);
                if (!(own >= 0 && Volume(own, line)) && master >= 0) Volume(master, line);
                m_lines.push_back(std::move(line));
            }
        }
        if (!m_lines.empty()) return;
        for (size_t e = 0; e < names.size(); ++e) {
            if (int(e) == master || !(Call(m_mixer.capabilities, int(e)) & kAlsaCaptureSwitch)) continue;
            Line line { VnUtf8ToWide(names[e]), int(e) };
            // The result can be ignored: an input without a volume is still listed, and unlike an
            // item it does not borrow that of "Capture".
            Volume(int(e), line);
            m_lines.push_back(std::move(line));
        }
        if (m_lines.empty() && master >= 0 && (Call(m_mixer.capabilities, master) & kAlsaCaptureSwitch)) {
            Line line { VnUtf8ToWide(names[size_t(master)]), master };
            Volume(master, line);
            m_lines.push_back(std::move(line));
        }
    }

    std::string m_pcmName;
    AlsaMixerCalls m_mixer;
    std::vector<Line> m_lines;
    std::mutex m_lock;
    snd_pcm_t *m_pcm = nullptr;
    LONG m_overruns = 0;
};

// A card's mixer, open while any table of its calls lives.
struct CardMixer {
    std::mutex lock;
    snd_mixer_t *mixer = nullptr;
    std::vector<snd_mixer_elem_t *> elements;
    ~CardMixer()
    {
        if (mixer) snd_mixer_close(mixer);
    }
    // The caller must hold lock. Pending events are handled first because alsa-lib answers from
    // values it keeps, which would otherwise miss changes other programs made to the card.
    snd_mixer_elem_t *At(int element)
    {
        if (element < 0 || size_t(element) >= elements.size()) return nullptr;
        snd_mixer_handle_events(mixer);
        return elements[size_t(element)];
    }
};

} // namespace

// The calls of the table share one CardMixer, so copies of the table use the same open mixer and
// the last to go closes it. A failure on the way drops the only share, closing what was opened.
AlsaMixerCalls SystemAlsaMixerCalls(const std::string &card)
{
    auto mixer = std::make_shared<CardMixer>();
    if (snd_mixer_open(&mixer->mixer, 0) < 0) {
        mixer->mixer = nullptr;
        return {};
    }
    if (snd_mixer_attach(mixer->mixer, card.c_str()) < 0 || snd_mixer_selem_register(mixer->mixer, nullptr, nullptr) < 0
        || snd_mixer_load(mixer->mixer) < 0)
        return {};
    // Inactive elements are left out before numbering, so the names and the other calls agree on
    // the numbers.
    for (snd_mixer_elem_t *elem = snd_mixer_first_elem(mixer->mixer); elem; elem = snd_mixer_elem_next(elem))
        if (snd_mixer_selem_is_active(elem)) mixer->elements.push_back(elem);

    AlsaMixerCalls calls;
    calls.elements = [mixer] {
        std::lock_guard<std::mutex> guard(mixer->lock);
        std::vector<std::string> names;
        for (snd_mixer_elem_t *elem : mixer->elements) names.emplace_back(snd_mixer_selem_get_name(elem));
        return names;
    };
    calls.capabilities = [mixer](int element) {
        std::lock_guard<std::mutex> guard(mixer->lock);
        snd_mixer_elem_t *elem = mixer->At(element);
        if (!elem) return 0u;
        unsigned caps = 0;
        if (snd_mixer_selem_has_capture_switch(elem)) caps |= kAlsaCaptureSwitch;
        if (snd_mixer_selem_has_capture_volume(elem)) caps |= kAlsaCaptureVolume;
        if (snd_mixer_selem_is_enum_capture(elem)) caps |= kAlsaCaptureEnum;
        return caps;
    };
    calls.items = [mixer](int element) {
        std::lock_guard<std::mutex> guard(mixer->lock);
        std::vector<std::string> items;
        snd_mixer_elem_t *elem = mixer->At(element);
        const int count = elem ? snd_mixer_selem_get_enum_items(elem) : 0;
        for (int i = 0; i < count && size_t(i) <= kMaxItems; ++i) {
            char name[64] = {};
            // A missing name would shift the numbers of the items after it, so one failure empties
            // the list and FindLines passes the choice over.
            if (snd_mixer_selem_get_enum_item_name(elem, unsigned(i), sizeof name - 1, name) < 0) return std::vector<std::string>();
            items.emplace_back(name);
        }
        return items;
    };
    calls.getItem = [mixer](int element, unsigned *item) {
        std::lock_guard<std::mutex> guard(mixer->lock);
        snd_mixer_elem_t *elem = mixer->At(element);
        // The front left channel speaks for the whole element, here and where the switch and the
        // volume are read.
        return elem && snd_mixer_selem_get_enum_item(elem, SND_MIXER_SCHN_FRONT_LEFT, item) >= 0;
    };
    calls.setItem = [mixer](int element, unsigned item) {
        std::lock_guard<std::mutex> guard(mixer->lock);
        snd_mixer_elem_t *elem = mixer->At(element);
        if (!elem) return false;
        // The choice is set channel by channel; the first refusal ends the loop and leaves the
        // earlier channels on the new item.
        for (int c = 0; c <= SND_MIXER_SCHN_LAST; ++c)
            if (snd_mixer_selem_has_capture_channel(elem, snd_mixer_selem_channel_id_t(c)))
                if (snd_mixer_selem_set_enum_item(elem, snd_mixer_selem_channel_id_t(c), item) < 0) return false;
        return true;
    };
    calls.getSwitch = [mixer](int element, bool *on) {
        std::lock_guard<std::mutex> guard(mixer->lock);
        snd_mixer_elem_t *elem = mixer->At(element);
        int value = 0;
        if (!elem || snd_mixer_selem_get_capture_switch(elem, SND_MIXER_SCHN_FRONT_LEFT, &value) < 0) return false;
        *on = value != 0;
        return true;
    };
    calls.setSwitch = [mixer](int element, bool on) {
        std::lock_guard<std::mutex> guard(mixer->lock);
        snd_mixer_elem_t *elem = mixer->At(element);
        return elem && snd_mixer_selem_set_capture_switch_all(elem, on ? 1 : 0) >= 0;
    };
    calls.volumeRange = [mixer](int element, long *minimum, long *maximum) {
        std::lock_guard<std::mutex> guard(mixer->lock);
        snd_mixer_elem_t *elem = mixer->At(element);
        return elem && snd_mixer_selem_get_capture_volume_range(elem, minimum, maximum) >= 0;
    };
    calls.getVolume = [mixer](int element, long *value) {
        std::lock_guard<std::mutex> guard(mixer->lock);
        snd_mixer_elem_t *elem = mixer->At(element);
        return elem && snd_mixer_selem_get_capture_volume(elem, SND_MIXER_SCHN_FRONT_LEFT, value) >= 0;
    };
    calls.setVolume = [mixer](int element, long value) {
        std::lock_guard<std::mutex> guard(mixer->lock);
        snd_mixer_elem_t *elem = mixer->At(element);
        return elem && snd_mixer_selem_set_capture_volume_all(elem, value) >= 0;
    };
    return calls;
}

std::unique_ptr<AudioCaptureDevice> OpenAlsaCaptureDevice(const std::string &pcm, const AlsaMixerCalls &mixer)
{
    // A trial opening only, as the device opens the PCM again when it starts. Without blocking, a
    // PCM in use elsewhere fails at once instead of waiting to be free.
    snd_pcm_t *probe = nullptr;
    if (snd_pcm_open(&probe, pcm.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0) return nullptr;
    snd_pcm_close(probe);
    return std::make_unique<AlsaCaptureDevice>(pcm, mixer);
}

std::vector<vn::dshow::AudioCaptureDeviceEntry> ListAlsaCaptureDevices()
{
    std::vector<vn::dshow::AudioCaptureDeviceEntry> devices;
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0) {
        const std::string hw = "hw:" + std::to_string(card);
        snd_ctl_t *ctl = nullptr;
        if (snd_ctl_open(&ctl, hw.c_str(), 0) < 0) continue;
        int device = -1;
        bool found = false;
        snd_pcm_info_t *info = nullptr;
        snd_pcm_info_alloca(&info);
        // Stops at the first PCM device that answers for the capture stream; device then keeps its
        // number for the PCM name below.
        while (!found && snd_ctl_pcm_next_device(ctl, &device) == 0 && device >= 0) {
            snd_pcm_info_set_device(info, unsigned(device));
            snd_pcm_info_set_subdevice(info, 0);
            snd_pcm_info_set_stream(info, SND_PCM_STREAM_CAPTURE);
            found = snd_ctl_pcm_info(ctl, info) == 0;
        }
        snd_ctl_close(ctl);
        if (!found) continue;
        char *cardName = nullptr;
        std::wstring name = VnUtf8ToWide(hw);
        if (snd_card_get_name(card, &cardName) == 0 && cardName) {
            name = VnUtf8ToWide(cardName);
            free(cardName);
        }
        const std::string pcm = "plughw:" + std::to_string(card) + "," + std::to_string(device);
        // Cards of the same name would be listed alike, so the later one gets its card number: a
        // second "USB Audio" on card 2 becomes "USB Audio (hw:2)".
        for (const auto &listed : devices)
            if (listed.friendlyName == name) name += L" (" + VnUtf8ToWide(hw) + L")";
        devices.push_back({ name, VnUtf8ToWide(pcm),
                            [pcm, hw] { return OpenAlsaCaptureDevice(pcm, SystemAlsaMixerCalls(hw)); } });
    }
    return devices;
}

} // namespace vn::devices

extern "C" void VnListAudioCaptureDevices(const char *pcm, std::vector<vn::dshow::AudioCaptureDeviceEntry> *devices)
{
    if (!devices) return;
    // A PCM named by the caller is listed ahead of the cards if it opens for capture; the trial
    // device is dropped at once. Its mixer table is empty, so it has no inputs. Null or empty text
    // lists the cards only.
    if (pcm && *pcm && vn::devices::OpenAlsaCaptureDevice(pcm, {})) {
        const std::string name = pcm;
        devices->push_back({ L"Sound Capture (" + VnUtf8ToWide(name) + L")", VnUtf8ToWide(name),
                             [name] { return vn::devices::OpenAlsaCaptureDevice(name, {}); } });
    }
    for (auto &device : vn::devices::ListAlsaCaptureDevices()) devices->push_back(std::move(device));
}
