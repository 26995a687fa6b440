/*
 * Mutes and restores mixer lines through one shared walk over devices, destinations, source lines
 * and controls, which asks a rule callback what to do with each mute control it can read. MuteAll
 * walks forwards and pushes one entry per control onto the front of a list. UndoMuteAll walks
 * backwards and pops from the front, so the last control muted is the first restored. No entry
 * names its line: state and control are matched by position alone, so both walks must meet the
 * same controls.
 */
#include "engine/devices/AudioMixer.h"

#include <vector>

namespace QuarnAV {

namespace {

constexpr DWORD kLeaveLine = 2;

// The mixer calls accept a device index in place of a handle when MIXER_OBJECTF_MIXER is passed,
// so no mixer is opened and none has to be closed.
HMIXEROBJ MixerObject(UINT device) { return reinterpret_cast<HMIXEROBJ>(static_cast<UINT_PTR>(device)); }

// The first index of a walk in the step's direction; an unsigned index that
// steps below 0 wraps past the count and ends the walk.
UINT First(UINT count, int step) { return step > 0 ? 0 : count - 1; }

// One channel, one 32-bit boolean: the form every mute is read and written in.
MIXERCONTROLDETAILS OneValue(const MIXERCONTROLW& control, MIXERCONTROLDETAILS_BOOLEAN& flag)
{
    // The result points at the caller's flag, which must therefore outlive every call made with
    // these details.
    MIXERCONTROLDETAILS details {};
    details.cbStruct = sizeof details;
    details.dwControlID = control.dwControlID;
    details.cChannels = 1;
    details.cbDetails = sizeof flag;
    details.paDetails = &flag;
    return details;
}

bool ReadMute(HMIXEROBJ mixer, const MIXERCONTROLW& control, LONG& value)
{
    MIXERCONTROLDETAILS_BOOLEAN flag {};
    MIXERCONTROLDETAILS details = OneValue(control, flag);
    if (mixerGetControlDetailsW(mixer, &details, MIXER_OBJECTF_MIXER | MIXER_GETCONTROLDETAILSF_VALUE)
        != MMSYSERR_NOERROR)
        return false;
    value = flag.fValue;
    return true;
}

void WriteMute(HMIXEROBJ mixer, const MIXERCONTROLW& control, bool mute)
{
    MIXERCONTROLDETAILS_BOOLEAN flag { mute ? LONG(0xFFFFFFFF) : 0 };
    MIXERCONTROLDETAILS details = OneValue(control, flag);
    mixerSetControlDetails(mixer, &details, MIXER_OBJECTF_MIXER | MIXER_SETCONTROLDETAILSF_VALUE);
}

} // namespace

CAudioMixer::~CAudioMixer()
{
    UndoMuteAll();
}

void CAudioMixer::MuteAll()
{
    m_muted = true;
    // Entries left from an earlier walk would shift every later match by their number.
    m_states.clear();
    EnumerateMutableMixerLines(+1, &CAudioMixer::MuteRule, this);
}

void CAudioMixer::UndoMuteAll()
{
    if (!m_muted)
        return;
    // Cleared before the walk, so a second undo, such as the destructor's, returns at once.
    m_muted = false;
    EnumerateMutableMixerLines(-1, &CAudioMixer::RestoreRule, this);
}

int CAudioMixer::MuteRule(const MIXERLINEW& line, const MIXERCONTROLW&, bool mutedNow, void* user)
{
    auto* self = static_cast<CAudioMixer*>(user);
    if (line.dwComponentType == MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT) {
        // The entry keeps the list in step with the walk although no state is kept for this line.
        // On the way back the 2 is neither mute nor unmute, so the line is not written.
        self->m_states.push_front(kLeaveLine);
        return 0;
    }
    self->m_states.push_front(mutedNow ? 1 : 0);
    return 1;
}

int CAudioMixer::RestoreRule(const MIXERLINEW&, const MIXERCONTROLW&, bool, void* user)
{
    auto* self = static_cast<CAudioMixer*>(user);
    // With no entry left for a control, it is left as it is.
    if (self->m_states.empty())
        return int(kLeaveLine);
    const DWORD state = self->m_states.front();
    self->m_states.pop_front();
    return int(state);
}

void CAudioMixer::EnumerateMutableMixerLines(int step, LineRule rule, void* user)
{
    const UINT devices = mixerGetNumDevs();
    // One buffer of controls for the whole walk, as large as the largest line needs.
    std::vector<MIXERCONTROLW> controls;
    // With three devices and step -1 the indices are 2, 1, 0; adding UINT(-1) to 0 then gives
    // 0xFFFFFFFF, which fails the test. With no devices the walk starts at that value and never
    // enters.
    for (UINT device = First(devices, step); device < devices; device += UINT(step)) {
        MIXERCAPSW caps {};
        if (mixerGetDevCapsW(device, &caps, sizeof caps) != MMSYSERR_NOERROR)
            continue;
        const HMIXEROBJ mixer = MixerObject(device);
        for (UINT dest = First(caps.cDestinations, step); dest < caps.cDestinations; dest += UINT(step)) {
            MIXERLINEW destination {};
            destination.cbStruct = sizeof destination;
            destination.dwDestination = dest;
            if (mixerGetLineInfoW(mixer, &destination, MIXER_OBJECTF_MIXER | MIXER_GETLINEINFOF_DESTINATION)
                != MMSYSERR_NOERROR)
                continue;
            const UINT sources = destination.cConnections;
            for (UINT src = First(sources, step); src < sources; src += UINT(step)) {
                MIXERLINEW line {};
                line.cbStruct = sizeof line;
                line.dwDestination = dest;
                line.dwSource = src;
                if (mixerGetLineInfoW(mixer, &line, MIXER_OBJECTF_MIXER | MIXER_GETLINEINFOF_SOURCE)
                        != MMSYSERR_NOERROR
                    || line.cControls == 0)
                    continue;
                // The buffer only grows, so after a larger line it still holds that line's
                // controls at the end; the loop below is bounded by line.cControls, not by the
                // vector's size.
                if (controls.size() < line.cControls)
                    controls.resize(line.cControls);
                MIXERLINECONTROLSW lineControls {};
                lineControls.cbStruct = sizeof lineControls;
                lineControls.dwLineID = line.dwLineID;
                lineControls.cControls = line.cControls;
                lineControls.cbmxctrl = sizeof(MIXERCONTROLW);
                lineControls.pamxctrl = controls.data();
                if (mixerGetLineControlsW(mixer, &lineControls, MIXER_OBJECTF_MIXER | MIXER_GETLINECONTROLSF_ALL)
                    != MMSYSERR_NOERROR)
                    continue;
                for (UINT c = First(line.cControls, step); c < line.cControls; c += UINT(step)) {
                    const MIXERCONTROLW& control = controls[c];
                    if (control.dwControlType != MIXERCONTROL_CONTROLTYPE_MUTE)
                        continue;
                    LONG value = 0;
                    // An unreadable control never reaches the rule, so it neither adds an entry
                    // nor uses one up.
                    if (!ReadMute(mixer, control, value))
                        continue;
                    const int verdict = rule(line, control, value != 0, user);
                    if (verdict == 0 || verdict == 1)
                        WriteMute(mixer, control, verdict == 1);
                }
            }
        }
    }
}

} // namespace QuarnAV
