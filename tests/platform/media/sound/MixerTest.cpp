// The mixer calls on the synthetic mixer, and on the system's cards.
#include "SoundTestSupport.h"

#include <string>

using namespace soundtest;

namespace {

// Runs each test on the synthetic mixer, reset before and after so that a mute set in one test
// does not reach the next. The helpers pass a null mixer object without an object-type flag, which
// means device index 0, so they need no open handle.
class SyntheticMixer : public ::testing::Test {
protected:
    void SetUp() override
    {
        Devices("synthetic");
        VnSoundResetSyntheticMixer();
    }
    void TearDown() override { VnSoundResetSyntheticMixer(); }

    // A helper that returns a value cannot use ASSERT, so a failed query is recorded and the line
    // is returned as far as it was filled.
    static MIXERLINEW Source(DWORD index)
    {
        MIXERLINEW line {};
        line.cbStruct = sizeof line;
        line.dwDestination = 0;
        line.dwSource = index;
        EXPECT_EQ(mixerGetLineInfoW(nullptr, &line, MIXER_GETLINEINFOF_SOURCE), MMSYSERR_NOERROR);
        return line;
    }
    static MIXERCONTROLW MuteOf(const MIXERLINEW &line)
    {
        MIXERCONTROLW control {};
        MIXERLINECONTROLSW controls {};
        controls.cbStruct = sizeof controls;
        controls.dwLineID = line.dwLineID;
        // Room for exactly one control, which is enough because each source line reports a single
        // one, its mute.
        controls.cControls = 1;
        controls.cbmxctrl = sizeof control;
        controls.pamxctrl = &control;
        EXPECT_EQ(mixerGetLineControlsW(nullptr, &controls, MIXER_GETLINECONTROLSF_ALL), MMSYSERR_NOERROR);
        return control;
    }
    // Serves both directions: value goes into the flag that a set sends, and whatever the flag
    // holds after the call is copied back.
    static MMRESULT Value(DWORD control, LONG &value, bool set)
    {
        MIXERCONTROLDETAILS_BOOLEAN flag { value };
        MIXERCONTROLDETAILS details {};
        details.cbStruct = sizeof details;
        details.dwControlID = control;
        // One channel entry addresses the line as a whole, not its left and right sides.
        details.cChannels = 1;
        details.cbDetails = sizeof flag;
        details.paDetails = &flag;
        MMRESULT result = set ? mixerSetControlDetails(nullptr, &details, MIXER_SETCONTROLDETAILSF_VALUE)
                              : mixerGetControlDetailsW(nullptr, &details, MIXER_GETCONTROLDETAILSF_VALUE);
        value = flag.fValue;
        return result;
    }
};

TEST_F(SyntheticMixer, ShowsOneSpeakerDestinationWithFourMutableSources)
{
    ASSERT_EQ(mixerGetNumDevs(), 1u);
    MIXERCAPSW caps {};
    ASSERT_EQ(mixerGetDevCapsW(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_EQ(std::wstring(caps.szPname), L"Synthetic Mixer");
    EXPECT_EQ(caps.cDestinations, 1u);

    MIXERLINEW speakers {};
    speakers.cbStruct = sizeof speakers;
    ASSERT_EQ(mixerGetLineInfoW(nullptr, &speakers, MIXER_GETLINEINFOF_DESTINATION), MMSYSERR_NOERROR);
    EXPECT_EQ(speakers.dwComponentType, DWORD(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS));
    ASSERT_EQ(speakers.cConnections, 4u);

    // Listed in the order of the source indexes, which the loop relies on.
    const DWORD types[] = { MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE,
                            MIXERLINE_COMPONENTTYPE_SRC_LINE, MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC };
    for (DWORD s = 0; s < 4; ++s) {
        MIXERLINEW line = Source(s);
        EXPECT_EQ(line.dwComponentType, types[s]);
        EXPECT_TRUE(line.fdwLine & MIXERLINE_LINEF_SOURCE);
        EXPECT_EQ(line.cControls, 1u);
        MIXERCONTROLW mute = MuteOf(line);
        EXPECT_EQ(mute.dwControlType, DWORD(MIXERCONTROL_CONTROLTYPE_MUTE));

        // The line ID taken from the lookup by index must lead back to the same line.
        MIXERLINEW byId {};
        byId.cbStruct = sizeof byId;
        byId.dwLineID = line.dwLineID;
        ASSERT_EQ(mixerGetLineInfoW(nullptr, &byId, MIXER_GETLINEINFOF_LINEID), MMSYSERR_NOERROR);
        EXPECT_EQ(byId.dwComponentType, types[s]);
    }
    // The sources are 0 to 3, so 4 is the first index past the end.
    MIXERLINEW beyond {};
    beyond.cbStruct = sizeof beyond;
    beyond.dwSource = 4;
    EXPECT_EQ(mixerGetLineInfoW(nullptr, &beyond, MIXER_GETLINEINFOF_SOURCE), MMSYSERR_INVALPARAM);
    // Without a handle flag the cast 1 is read as a device index, and only device 0 exists.
    EXPECT_EQ(mixerGetLineInfoW(reinterpret_cast<HMIXEROBJ>(1), &beyond, MIXER_GETLINEINFOF_DESTINATION),
              MMSYSERR_BADDEVICEID);
}

TEST_F(SyntheticMixer, MutesAreKeptPerLineAndReadBack)
{
    // The control IDs are asked for, not assumed; the mute is set on one line and the other is
    // watched.
    const DWORD mic = MuteOf(Source(1)).dwControlID;
    const DWORD line = MuteOf(Source(2)).dwControlID;
    LONG value = 1;
    ASSERT_EQ(Value(line, value, true), MMSYSERR_NOERROR);
    // Overwritten first, so that the 1 read back can only have come from the mixer.
    value = -1;
    ASSERT_EQ(Value(line, value, false), MMSYSERR_NOERROR);
    EXPECT_EQ(value, 1);
    // value still holds 1 here, so the 0 below shows that the microphone kept its own state.
    ASSERT_EQ(Value(mic, value, false), MMSYSERR_NOERROR);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(Value(0x00FF0000, value, false), MMRESULT(MIXERR_INVALCONTROL));

    // Through an open handle, the same device.
    HMIXER handle = nullptr;
    ASSERT_EQ(mixerOpen(&handle, 0, 0, 0, MIXER_OBJECTF_MIXER), MMSYSERR_NOERROR);
    MIXERCONTROLDETAILS_BOOLEAN flag {};
    MIXERCONTROLDETAILS details {};
    details.cbStruct = sizeof details;
    details.dwControlID = line;
    details.cChannels = 1;
    details.cbDetails = sizeof flag;
    details.paDetails = &flag;
    // The flag says that the object is an open handle; without it the same argument would be taken
    // for a device index.
    ASSERT_EQ(mixerGetControlDetailsW(reinterpret_cast<HMIXEROBJ>(handle), &details,
                                      MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE),
              MMSYSERR_NOERROR);
    EXPECT_EQ(flag.fValue, 1);
    EXPECT_EQ(mixerClose(handle), MMSYSERR_NOERROR);
    // A closed handle is no longer known, so a second close is refused.
    EXPECT_EQ(mixerClose(handle), MMSYSERR_INVALHANDLE);
}

TEST(SystemMixer, ListsTheCardsItCanOpen)
{
    Devices("system");
    // No card on a build machine is fine; each card listed answers for its lines.
    const UINT count = mixerGetNumDevs();
    for (UINT i = 0; i < count; ++i) {
        MIXERCAPSW caps {};
        EXPECT_EQ(mixerGetDevCapsW(i, &caps, sizeof caps), MMSYSERR_NOERROR);
        EXPECT_EQ(caps.cDestinations, 1u);
    }
    MIXERCAPSW caps {};
    // count is one past the last card, which is index 0 when there are none.
    EXPECT_EQ(mixerGetDevCapsW(count, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
}

} // namespace
