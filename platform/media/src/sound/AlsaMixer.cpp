// The system's mixers: one device per sound card. Its one destination is the
// card's playback ("Master" when the card has a switch for it); every other
// simple element with a playback switch is a source, the switch its mute
// (switched off = muted), and the "PCM" element the wave-out source.
#include "Mixer.h"

#include <mmsystem.h>
#include <vntext.h>

#include <alsa/asoundlib.h>

#include <mutex>

namespace vn::sound {
namespace {

// Gives each sound card one Mixer and carries mute reads and writes to the card's playback
// switches. AlsaMixers walks the cards once and calls Load on each, which opens the card, turns
// its switched elements into lines, and keeps the element pointers in the same order as those
// lines. GetMute and SetMute turn a line position back into an element through Elem, holding the
// card's lock around the ALSA calls. Load must succeed before the other calls; after it the names
// and lines no longer change, so Name and Destinations read them without the lock.
DWORD ComponentOf(const std::string &name)
{
    struct Kind {
        const char *prefix;
        DWORD type;
    };
    static const Kind kinds[] = {
        { "PCM", MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT },     { "Mic", MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE },
        { "Line", MIXERLINE_COMPONENTTYPE_SRC_LINE },       { "CD", MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC },
        { "Aux", MIXERLINE_COMPONENTTYPE_SRC_AUXILIARY },   { "Synth", MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER },
        { "Beep", MIXERLINE_COMPONENTTYPE_SRC_PCSPEAKER },  { "PC Speaker", MIXERLINE_COMPONENTTYPE_SRC_PCSPEAKER },
        { "Phone", MIXERLINE_COMPONENTTYPE_SRC_TELEPHONE }, { "IEC958", MIXERLINE_COMPONENTTYPE_SRC_DIGITAL },
    };
    // rfind with position 0 matches at the start only and minds case: "Mic Boost" is a microphone,
    // while "Headphone" does not match "Phone" and ends as analog.
    for (const Kind &kind : kinds)
        if (name.rfind(kind.prefix, 0) == 0)
            return kind.type;
    return MIXERLINE_COMPONENTTYPE_SRC_ANALOG;
}

class AlsaCardMixer final : public Mixer {
public:
    ~AlsaCardMixer() override
    {
        // Closing the mixer also frees its elements, so the pointers kept in the element members
        // must not outlive it.
        if (m_mixer)
            snd_mixer_close(m_mixer);
    }

    bool Load(int card)
    {
        char hw[32];
        snprintf(hw, sizeof hw, "hw:%d", card);
        char *cardName = nullptr;
        // ALSA allocates the name with malloc, hence the free below. A card without a readable
        // name is called by its address, such as "hw:0".
        if (snd_card_get_name(card, &cardName) == 0 && cardName) {
            m_name = VnUtf8ToWide(cardName);
            free(cardName);
        } else {
            m_name = VnUtf8ToWide(hw);
        }
        if (snd_mixer_open(&m_mixer, 0) < 0) {
            m_mixer = nullptr;
            return false;
        }
        // A failure here leaves m_mixer open; the destructor closes it when the caller lets the
        // object go.
        if (snd_mixer_attach(m_mixer, hw) < 0 || snd_mixer_selem_register(m_mixer, nullptr, nullptr) < 0 ||
            snd_mixer_load(m_mixer) < 0)
            return false;
        MixerDestination playback;
        // The destination exists even on a card without a "Master" switch. It then keeps two
        // channels and no mute, and m_destinationElem stays null.
        playback.line = { MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, MIXERLINE_TARGETTYPE_WAVEOUT, L"Master", L"Master", 2,
                          false };
        for (snd_mixer_elem_t *elem = snd_mixer_first_elem(m_mixer); elem; elem = snd_mixer_elem_next(elem)) {
            if (!snd_mixer_selem_is_active(elem) || !snd_mixer_selem_has_playback_switch(elem))
                continue;
            const std::string name = snd_mixer_selem_get_name(elem);
            const DWORD channels = snd_mixer_selem_is_playback_mono(elem) ? 1 : 2;
            if (name == "Master") {
                playback.line.hasMute = true;
                playback.line.channels = channels;
                m_destinationElem = elem;
                continue;
            }
            const DWORD type = ComponentOf(name);
            std::wstring wide = VnUtf8ToWide(name);
            playback.sources.push_back({ type,
                                         type == MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT ? DWORD(MIXERLINE_TARGETTYPE_WAVEOUT)
                                                                                     : DWORD(MIXERLINE_TARGETTYPE_UNDEFINED),
                                         wide, wide, channels, true });
            // Pushed in step with playback.sources, so one index names both the line and its
            // element. An element skipped in one list must be skipped in the other.
            m_sourceElems.push_back(elem);
        }
        m_destinations.push_back(std::move(playback));
        return true;
    }

    std::wstring Name() const override { return m_name; }
    const std::vector<MixerDestination> &Destinations() const override { return m_destinations; }

    bool GetMute(size_t destination, int source, bool &muted) override
    {
        std::lock_guard guard(m_lock);
        snd_mixer_elem_t *elem = Elem(destination, source);
        if (!elem)
            return false;
        // ALSA keeps the switch values in memory. Handling the waiting events first takes in
        // changes other programs made since the last call.
        snd_mixer_handle_events(m_mixer);
        int on = 1;
        // One channel speaks for the line: SetMute switches all channels together, so front left
        // is enough unless another program set them apart.
        if (snd_mixer_selem_get_playback_switch(elem, SND_MIXER_SCHN_FRONT_LEFT, &on) < 0)
            return false;
        muted = on == 0;
        return true;
    }

    bool SetMute(size_t destination, int source, bool muted) override
    {
        std::lock_guard guard(m_lock);
        snd_mixer_elem_t *elem = Elem(destination, source);
        return elem && snd_mixer_selem_set_playback_switch_all(elem, muted ? 0 : 1) >= 0;
    }

private:
    // Null means that the line has no switch or does not exist, and both callers turn it into
    // false. They hold m_lock when they call this.
    snd_mixer_elem_t *Elem(size_t destination, int source) const
    {
        if (destination != 0)
            return nullptr;
        if (source == -1)
            return m_destinationElem;
        return source >= 0 && size_t(source) < m_sourceElems.size() ? m_sourceElems[size_t(source)] : nullptr;
    }

    std::wstring m_name;
    snd_mixer_t *m_mixer = nullptr;
    std::mutex m_lock;
    snd_mixer_elem_t *m_destinationElem = nullptr;
    std::vector<snd_mixer_elem_t *> m_sourceElems;
    std::vector<MixerDestination> m_destinations;
};

} // namespace

std::vector<std::shared_ptr<Mixer>> AlsaMixers()
{
    // The cards are looked at once; a card that comes later needs a restart,
    // as device lists of the mixer calls do.
    static const auto *mixers = [] {
        // The list is never freed, so the mixers stay usable until the process ends. Callers get a
        // copy of the list that shares the same mixers, which is why each one has a lock.
        auto *list = new std::vector<std::shared_ptr<Mixer>>;
        // -1 asks snd_card_next for the first card, and it gives -1 back after the last one.
        int card = -1;
        while (snd_card_next(&card) == 0 && card >= 0) {
            auto mixer = std::make_shared<AlsaCardMixer>();
            // A card that fails to load is left out, so a position in the list is not the ALSA
            // card number: if card 0 fails and card 1 loads, card 1 is at position 0.
            if (mixer->Load(card))
                list->push_back(std::move(mixer));
        }
        return list;
    }();
    return *mixers;
}

} // namespace vn::sound
