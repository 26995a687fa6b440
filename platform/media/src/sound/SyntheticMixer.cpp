// The mixer of the synthetic devices: a fixed set of lines whose mutes are
// plain values, for tests and machines without sound.
#include "Mixer.h"

#include <mmsystem.h>

#include <map>
#include <mutex>

namespace vn::sound {
namespace {

// The lines are set once in the constructor and read without a lock; only the mutes change
// afterwards, under m_lock.
class Synthetic final : public Mixer {
public:
    Synthetic()
    {
        MixerDestination speakers;
        speakers.line = { MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, MIXERLINE_TARGETTYPE_WAVEOUT, L"Speakers", L"Speakers", 2,
                          true };
        speakers.sources = {
            { MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, MIXERLINE_TARGETTYPE_WAVEOUT, L"Wave", L"Wave", 2, true },
            { MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, MIXERLINE_TARGETTYPE_UNDEFINED, L"Microphone", L"Microphone", 1,
              true },
            { MIXERLINE_COMPONENTTYPE_SRC_LINE, MIXERLINE_TARGETTYPE_UNDEFINED, L"Line In", L"Line In", 2, true },
            { MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, MIXERLINE_TARGETTYPE_UNDEFINED, L"CD Audio", L"CD Audio", 2,
              true },
        };
        // The single destination has index 0, and its sources are numbered in the order above:
        // Wave is 0 and CD Audio is 3.
        m_destinations.push_back(std::move(speakers));
    }

    std::wstring Name() const override { return L"Synthetic Mixer"; }
    const std::vector<MixerDestination> &Destinations() const override { return m_destinations; }

    bool GetMute(size_t destination, int source, bool &muted) override
    {
        if (!Valid(destination, source))
            return false;
        std::lock_guard guard(m_lock);
        // A line whose mute was never set gets a new entry here, which is false, so it reads as
        // not muted.
        muted = m_muted[{ destination, source }];
        return true;
    }
    bool SetMute(size_t destination, int source, bool muted) override
    {
        if (!Valid(destination, source))
            return false;
        std::lock_guard guard(m_lock);
        m_muted[{ destination, source }] = muted;
        return true;
    }
    void Reset()
    {
        std::lock_guard guard(m_lock);
        // An absent entry reads as not muted, so emptying the map unmutes every line.
        m_muted.clear();
    }

private:
    bool Valid(size_t destination, int source) const
    {
        // The destination is tested first because the last test indexes with it. Source -1 names
        // no source but is accepted and has a mute of its own; with four sources, -1 to 3 pass.
        return destination < m_destinations.size() && source >= -1 &&
               source < static_cast<int>(m_destinations[destination].sources.size());
    }

    std::vector<MixerDestination> m_destinations;
    std::mutex m_lock;
    std::map<std::pair<size_t, int>, bool> m_muted;
};

// Each caller shares this one mixer, so a mute set through one pointer is seen through the others
// until a reset.
std::shared_ptr<Synthetic> TheSynthetic()
{
    static auto *mixer = new std::shared_ptr<Synthetic>(std::make_shared<Synthetic>());
    return *mixer;
}

} // namespace

std::shared_ptr<Mixer> SyntheticMixer() { return TheSynthetic(); }
void ResetSyntheticMixer() { TheSynthetic()->Reset(); }

} // namespace vn::sound
