// Mutes the system's mixer lines while something records, and gives each line
// its own state back afterwards.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <list>

namespace QuarnAV {

class CAudioMixer
{
public:
    // What to do with one mute control: 1 mute the line, 0 unmute it, any
    // other value leave it.
    using LineRule = int (*)(const MIXERLINEW& line, const MIXERCONTROLW& control, bool mutedNow, void* user);

    CAudioMixer() = default;
    CAudioMixer(const CAudioMixer& other) = default;
    CAudioMixer& operator=(const CAudioMixer& other) = default;
    // A mixer left muted restores its lines, so a recording that ends by an
    // error or an early return does not leave the user's sound switched off.
    ~CAudioMixer();

    // Mutes every source line but the wave-out one (which is unmuted, so that
    // playback stays audible), remembering each line's state.
    void MuteAll();
    void UndoMuteAll();
    bool IsMuted() const { return m_muted; }

    // Every mute control of every source line of every mixer device, forwards
    // (step +1) or exactly backwards (step -1).
    static void EnumerateMutableMixerLines(int step, LineRule rule, void* user);

private:
    static int MuteRule(const MIXERLINEW& line, const MIXERCONTROLW& control, bool mutedNow, void* user);
    static int RestoreRule(const MIXERLINEW& line, const MIXERCONTROLW& control, bool mutedNow, void* user);

    bool m_muted { false };
    std::list<DWORD> m_states;  // the state remembered last at the front
};

} // namespace QuarnAV
