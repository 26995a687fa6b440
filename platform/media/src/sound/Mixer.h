// A mixer device as the mixer calls see it: destination lines, each with its
// source lines; a line has at most one control, its mute. A line's id is its
// destination index with (source index + 1) in the high word (0 for the
// destination itself); its mute control has the line's id.
#pragma once

#include <windef.h>

#include <memory>
#include <string>
#include <vector>

namespace vn::sound {

struct MixerLine {
    DWORD componentType = 0;
    DWORD targetType = 0;  // MIXERLINE_TARGETTYPE_
    std::wstring shortName;
    std::wstring name;
    DWORD channels = 2;
    bool hasMute = false;
};

struct MixerDestination {
    MixerLine line;
    std::vector<MixerLine> sources;
};

class Mixer {
public:
    virtual ~Mixer() = default;
    virtual std::wstring Name() const = 0;
    virtual const std::vector<MixerDestination> &Destinations() const = 0;
    // source -1 is the destination line itself. False when the line has no
    // mute or it cannot be read or set.
    virtual bool GetMute(size_t destination, int source, bool &muted) = 0;
    virtual bool SetMute(size_t destination, int source, bool muted) = 0;
};

// The mixer devices of the current setting.
std::vector<std::shared_ptr<Mixer>> Mixers();

std::shared_ptr<Mixer> SyntheticMixer();
void ResetSyntheticMixer();
std::vector<std::shared_ptr<Mixer>> AlsaMixers();

} // namespace vn::sound
