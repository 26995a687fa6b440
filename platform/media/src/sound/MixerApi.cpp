// The mixer calls of mmeapi.h over the mixers of Mixer.h.
#include "Mixer.h"
#include "settings/MediaSettings.h"

#include <mmsystem.h>
#include <vnsound.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace vn::sound {

// Answers the Windows mixer calls from Mixer objects, either the synthetic one or those of the
// sound cards. A call first turns its index or handle into a Mixer through Resolve or its two
// lookups, then finds the line by position, type or id and fills the caller's block. A mute
// control shares its line's id, so FindLine serves lines and controls alike. Open handles sit in
// one locked table shared by all threads. An index is looked up under the current setting at each
// call, whereas a handle keeps the mixer it was opened on.
std::vector<std::shared_ptr<Mixer>> Mixers()
{
    if (vn::media::UseSyntheticSoundDevices())
        return { SyntheticMixer() };
    return AlsaMixers();
}

} // namespace vn::sound

using vn::sound::Mixer;
using vn::sound::MixerLine;

namespace {

// The table owns a share of each open mixer, so a handle keeps working after the device setting
// changes. The lock guards the map only, not the mixers in it.
struct OpenMixers {
    std::mutex lock;
    std::map<HMIXER, std::shared_ptr<Mixer>> open;
};

OpenMixers &TheOpenMixers()
{
    // Never destroyed, so calls made while the process shuts down still find the table and its
    // lock.
    static auto *mixers = new OpenMixers;
    return *mixers;
}

std::shared_ptr<Mixer> ByIndex(UINT_PTR index)
{
    auto mixers = vn::sound::Mixers();
    return index < mixers.size() ? mixers[index] : nullptr;
}

// Returns its own share of the mixer, so a mixerClose on another thread cannot destroy it in the
// middle of a call.
std::shared_ptr<Mixer> ByHandle(HMIXER handle)
{
    OpenMixers &mixers = TheOpenMixers();
    std::lock_guard guard(mixers.lock);
    auto it = mixers.open.find(handle);
    return it == mixers.open.end() ? nullptr : it->second;
}

// The device an HMIXEROBJ names: an index, or a handle from mixerOpen.
MMRESULT Resolve(HMIXEROBJ object, DWORD flags, std::shared_ptr<Mixer> &mixer)
{
    // The top four bits tell what the object is; the low bits hold the query, which each call
    // masks for itself. MIXER_OBJECTF_MIXER is zero, so flags without an object kind mean an
    // index.
    const DWORD kind = flags & 0xF0000000L;
    if (kind == MIXER_OBJECTF_MIXER) {
        mixer = ByIndex(reinterpret_cast<UINT_PTR>(object));
        return mixer ? MMSYSERR_NOERROR : MMSYSERR_BADDEVICEID;
    }
    if (kind == MIXER_OBJECTF_HMIXER) {
        mixer = ByHandle(reinterpret_cast<HMIXER>(object));
        return mixer ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
    }
    return MMSYSERR_NOTSUPPORTED;
}

// Source 2 of destination 0 gives 0x00030000. The destination itself is source -1, which leaves
// the high word 0 and gives id 0.
DWORD LineId(size_t destination, int source) { return DWORD(destination) | (DWORD(source + 1) << 16); }

// The line of an id; false when there is none.
bool FindLine(const Mixer &mixer, DWORD id, size_t &destination, int &source)
{
    destination = id & 0xFFFF;
    // Undoes LineId: 0x00030000 gives 3 - 1 = source 2, and a high word of 0 gives -1, the
    // destination itself.
    source = int(id >> 16) - 1;
    const auto &destinations = mixer.Destinations();
    if (destination >= destinations.size())
        return false;
    // The size is cast to int so that -1 compares as a negative number and not as a huge unsigned
    // one.
    return source >= -1 && source < int(destinations[destination].sources.size());
}

// Checks no range: callers pass only positions that FindLine or their own tests have accepted. The
// reference points into the mixer and is good only while the caller holds its share.
const MixerLine &LineOf(const Mixer &mixer, size_t destination, int source)
{
    const auto &dest = mixer.Destinations()[destination];
    return source < 0 ? dest.line : dest.sources[size_t(source)];
}

template <size_t N>
void CopyName(WCHAR (&to)[N], const std::wstring &from)
{
    // Leaves room for the terminator. In a 16-character short name, "Headphone Playback" becomes
    // "Headphone Playb".
    const size_t n = std::min(from.size(), N - 1);
    std::copy_n(from.data(), n, to);
    to[n] = 0;
}

void FillLine(const Mixer &mixer, size_t destination, int source, MIXERLINEW &line)
{
    const MixerLine &info = LineOf(mixer, destination, source);
    // The memset clears the caller's whole block, including the fields that chose the line, so
    // those must be read before this call. Only the size is carried over.
    const DWORD cbStruct = line.cbStruct;
    std::memset(&line, 0, sizeof line);
    line.cbStruct = cbStruct;
    line.dwDestination = DWORD(destination);
    // A destination and its first source both report 0 here; the source flag in fdwLine and the
    // line id tell them apart.
    line.dwSource = source < 0 ? 0 : DWORD(source);
    line.dwLineID = LineId(destination, source);
    line.fdwLine = MIXERLINE_LINEF_ACTIVE | (source < 0 ? 0 : MIXERLINE_LINEF_SOURCE);
    line.dwComponentType = info.componentType;
    line.cChannels = info.channels;
    line.cConnections = source < 0 ? DWORD(mixer.Destinations()[destination].sources.size()) : 0;
    line.cControls = info.hasMute ? 1 : 0;
    CopyName(line.szShortName, info.shortName);
    CopyName(line.szName, info.name);
    line.Target.dwType = info.targetType;
    CopyName(line.Target.szPname, mixer.Name());
}

void FillMute(const Mixer &mixer, size_t destination, int source, MIXERCONTROLW &control)
{
    const MixerLine &info = LineOf(mixer, destination, source);
    std::memset(&control, 0, sizeof control);
    control.cbStruct = sizeof control;
    // The line's own id, which lets OnMute and the query by control id find the line again through
    // FindLine.
    control.dwControlID = LineId(destination, source);
    control.dwControlType = MIXERCONTROL_CONTROLTYPE_MUTE;
    // Uniform tells the caller that one value stands for all channels, which is how SetMute works.
    control.fdwControl = MIXERCONTROL_CONTROLF_UNIFORM;
    CopyName(control.szShortName, L"Mute");
    CopyName(control.szName, info.shortName + L" Mute");
    control.Bounds.dwMinimum = 0;
    control.Bounds.dwMaximum = 1;
}

// Runs call on the mute control a details call names, once it is checked
// against the caller's block; channels is how many values the block takes.
template <class Call>
MMRESULT OnMute(HMIXEROBJ object, LPMIXERCONTROLDETAILS details, DWORD flags, Call call)
{
    std::shared_ptr<Mixer> mixer;
    if (MMRESULT result = Resolve(object, flags, mixer); result != MMSYSERR_NOERROR)
        return result;
    if (!details || details->cbStruct < sizeof(MIXERCONTROLDETAILS))
        return MMSYSERR_INVALPARAM;
    size_t destination = 0;
    int source = -1;
    if (!FindLine(*mixer, details->dwControlID, destination, source) ||
        !LineOf(*mixer, destination, source).hasMute)
        return MIXERR_INVALCONTROL;
    // A mute has one value per channel and no list of items, so a nonzero item count is refused.
    // cbDetails is the size of one value, not of the whole array.
    if (details->cChannels == 0 || details->cMultipleItems != 0 ||
        details->cbDetails < sizeof(MIXERCONTROLDETAILS_BOOLEAN) || !details->paDetails)
        return MMSYSERR_INVALPARAM;
    // A caller that offers eight channels on a stereo line gets two values; one that offers a
    // single channel gets one.
    const DWORD channels = std::min(details->cChannels, LineOf(*mixer, destination, source).channels);
    return call(*mixer, destination, source, channels);
}

} // namespace

UINT mixerGetNumDevs() { return UINT(vn::sound::Mixers().size()); }

MMRESULT mixerGetDevCapsW(UINT_PTR uMxId, LPMIXERCAPSW pmxcaps, UINT cbmxcaps)
{
    std::shared_ptr<Mixer> mixer = ByIndex(uMxId);
    // A handle is a heap address, far above any index in the list, so trying the index first does
    // not confuse the two.
    if (!mixer)
        mixer = ByHandle(reinterpret_cast<HMIXER>(uMxId));
    if (!mixer)
        return MMSYSERR_BADDEVICEID;
    if (!pmxcaps)
        return MMSYSERR_INVALPARAM;
    MIXERCAPSW caps {};
    CopyName(caps.szPname, mixer->Name());
    caps.cDestinations = DWORD(mixer->Destinations().size());
    // Copies no more than the caller's size, so a smaller block receives just the leading fields.
    std::memcpy(pmxcaps, &caps, std::min<size_t>(cbmxcaps, sizeof caps));
    return MMSYSERR_NOERROR;
}

MMRESULT mixerOpen(LPHMIXER phmx, UINT uMxId, DWORD_PTR, DWORD_PTR, DWORD fdwOpen)
{
    if (!phmx)
        return MMSYSERR_INVALPARAM;
    std::shared_ptr<Mixer> mixer;
    if (MMRESULT result = Resolve(reinterpret_cast<HMIXEROBJ>(UINT_PTR(uMxId)), fdwOpen & 0xF0000000L, mixer);
        result != MMSYSERR_NOERROR)
        return result;
    // Line-change notifications to a window are not sent: nothing here
    // changes lines behind the caller's back.
    OpenMixers &mixers = TheOpenMixers();
    std::lock_guard guard(mixers.lock);
    // The byte is never read. Its address is what counts: it stays unique while the handle is
    // open, so opening one mixer twice gives two handles that close separately.
    auto handle = reinterpret_cast<HMIXER>(new char);
    mixers.open[handle] = mixer;
    *phmx = handle;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerClose(HMIXER hmx)
{
    OpenMixers &mixers = TheOpenMixers();
    std::lock_guard guard(mixers.lock);
    // Erasing comes first, so a value that is not in the table is never passed to delete.
    if (!mixers.open.erase(hmx))
        return MMSYSERR_INVALHANDLE;
    delete reinterpret_cast<char *>(hmx);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineInfoW(HMIXEROBJ hmxobj, LPMIXERLINEW pmxl, DWORD fdwInfo)
{
    std::shared_ptr<Mixer> mixer;
    if (MMRESULT result = Resolve(hmxobj, fdwInfo, mixer); result != MMSYSERR_NOERROR)
        return result;
    if (!pmxl || pmxl->cbStruct < sizeof(MIXERLINEW))
        return MMSYSERR_INVALPARAM;
    const auto &destinations = mixer->Destinations();
    size_t destination = 0;
    int source = -1;
    switch (fdwInfo & MIXER_GETLINEINFOF_QUERYMASK) {
    case MIXER_GETLINEINFOF_DESTINATION:
        destination = pmxl->dwDestination;
        if (destination >= destinations.size())
            return MMSYSERR_INVALPARAM;
        break;
    case MIXER_GETLINEINFOF_SOURCE:
        destination = pmxl->dwDestination;
        // The destination is tested first because the second test indexes the list with it.
        if (destination >= destinations.size() || pmxl->dwSource >= destinations[destination].sources.size())
            return MMSYSERR_INVALPARAM;
        source = int(pmxl->dwSource);
        break;
    case MIXER_GETLINEINFOF_LINEID:
        if (!FindLine(*mixer, pmxl->dwLineID, destination, source))
            return MIXERR_INVALLINE;
        break;
    case MIXER_GETLINEINFOF_COMPONENTTYPE: {
        bool found = false;
        // Looks at each destination before its sources, in list order, and takes the first match.
        // With two microphone lines, the second can be reached only by its source index or line
        // id.
        for (size_t d = 0; d < destinations.size() && !found; ++d) {
            for (int s = -1; s < int(destinations[d].sources.size()) && !found; ++s) {
                if (LineOf(*mixer, d, s).componentType == pmxl->dwComponentType) {
                    destination = d;
                    source = s;
                    found = true;
                }
            }
        }
        if (!found)
            return MIXERR_INVALLINE;
        break;
    }
    default:
        return MMSYSERR_INVALFLAG;
    }
    FillLine(*mixer, destination, source, *pmxl);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineControlsW(HMIXEROBJ hmxobj, LPMIXERLINECONTROLSW pmxlc, DWORD fdwControls)
{
    std::shared_ptr<Mixer> mixer;
    if (MMRESULT result = Resolve(hmxobj, fdwControls, mixer); result != MMSYSERR_NOERROR)
        return result;
    // The caller's array must have room for a whole MIXERCONTROLW, since FillMute writes one in
    // full whatever the query.
    if (!pmxlc || pmxlc->cbStruct < sizeof(MIXERLINECONTROLSW) || pmxlc->cbmxctrl < sizeof(MIXERCONTROLW) ||
        !pmxlc->pamxctrl)
        return MMSYSERR_INVALPARAM;
    size_t destination = 0;
    int source = -1;
    switch (fdwControls & MIXER_GETLINECONTROLSF_QUERYMASK) {
    case MIXER_GETLINECONTROLSF_ALL:
        if (!FindLine(*mixer, pmxlc->dwLineID, destination, source))
            return MIXERR_INVALLINE;
        // A line has at most one control, so room for one is enough. A line without a mute has
        // nothing to list and is refused.
        if (!LineOf(*mixer, destination, source).hasMute || pmxlc->cControls < 1)
            return MMSYSERR_INVALPARAM;
        break;
    case MIXER_GETLINECONTROLSF_ONEBYID:
        // The control id and the control type share storage in this structure, so each query may
        // read only the one that belongs to it.
        if (!FindLine(*mixer, pmxlc->dwControlID, destination, source) ||
            !LineOf(*mixer, destination, source).hasMute)
            return MIXERR_INVALCONTROL;
        // The caller gave only a control id, so the line it belongs to is handed back as well.
        pmxlc->dwLineID = LineId(destination, source);
        break;
    case MIXER_GETLINECONTROLSF_ONEBYTYPE:
        if (!FindLine(*mixer, pmxlc->dwLineID, destination, source))
            return MIXERR_INVALLINE;
        if (pmxlc->dwControlType != MIXERCONTROL_CONTROLTYPE_MUTE || !LineOf(*mixer, destination, source).hasMute)
            return MIXERR_INVALCONTROL;
        break;
    default:
        return MMSYSERR_INVALFLAG;
    }
    FillMute(*mixer, destination, source, *pmxlc->pamxctrl);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetControlDetailsW(HMIXEROBJ hmxobj, LPMIXERCONTROLDETAILS pmxcd, DWORD fdwDetails)
{
    // Asks for values only; a query for the texts of list items stops here, since a mute has none.
    if ((fdwDetails & MIXER_GETCONTROLDETAILSF_QUERYMASK) != MIXER_GETCONTROLDETAILSF_VALUE)
        return MMSYSERR_NOTSUPPORTED;
    return OnMute(hmxobj, pmxcd, fdwDetails, [&](Mixer &mixer, size_t destination, int source, DWORD channels) {
        bool muted = false;
        // Read once before the caller's block is touched, so a failure leaves the block as it was.
        if (!mixer.GetMute(destination, source, muted))
            return MMRESULT(MMSYSERR_ERROR);
        auto *bytes = static_cast<BYTE *>(pmxcd->paDetails);
        // Steps by the caller's cbDetails and not by the size of the value: with 4, channel 1 is
        // at byte 4.
        for (DWORD c = 0; c < channels; ++c)
            reinterpret_cast<MIXERCONTROLDETAILS_BOOLEAN *>(bytes + c * pmxcd->cbDetails)->fValue = muted ? 1 : 0;
        return MMRESULT(MMSYSERR_NOERROR);
    });
}

MMRESULT mixerSetControlDetails(HMIXEROBJ hmxobj, LPMIXERCONTROLDETAILS pmxcd, DWORD fdwDetails)
{
    if ((fdwDetails & MIXER_SETCONTROLDETAILSF_QUERYMASK) != MIXER_SETCONTROLDETAILSF_VALUE)
        return MMSYSERR_NOTSUPPORTED;
    return OnMute(hmxobj, pmxcd, fdwDetails, [&](Mixer &mixer, size_t destination, int source, DWORD) {
        // Only the first value counts, since the mute is uniform: values of 1 and 0 for two
        // channels mute both.
        const bool muted = static_cast<MIXERCONTROLDETAILS_BOOLEAN *>(pmxcd->paDetails)->fValue != 0;
        return MMRESULT(mixer.SetMute(destination, source, muted) ? MMSYSERR_NOERROR : MMSYSERR_ERROR);
    });
}

void VnSoundResetSyntheticMixer() { vn::sound::ResetSyntheticMixer(); }
