// Muting the mixer's lines for a recording and restoring them, on the
// synthetic mixer of the media layer.
#include "engine/devices/AudioMixer.h"

#include <vnsound.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

using QuarnAV::CAudioMixer;

namespace {

// Drives the mixer's walk, mute and undo against four synthetic source lines and compares the
// resulting mute states. Both helpers go through the same walk: Mutes reads each line's state into
// a map keyed by component type, and Set changes the one type it is given. The synthetic mixer is
// shared by the whole process, so it is reset before and after each test; otherwise a line muted
// in one test would show up in the next. The tests set up states first, then mute, then undo,
// comparing the full map at each stage.
class AudioMixer : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("VN_MEDIA_DEVICES", "synthetic", 1);
        VnSoundResetSyntheticMixer();
    }
    void TearDown() override { VnSoundResetSyntheticMixer(); }

    // The source lines' mute states by component type, read through the walk.
    static std::map<DWORD, bool> Mutes()
    {
        std::map<DWORD, bool> mutes;
        CAudioMixer::EnumerateMutableMixerLines(
            +1,
            [](const MIXERLINEW& line, const MIXERCONTROLW&, bool muted, void* user) {
                (*static_cast<std::map<DWORD, bool>*>(user))[line.dwComponentType] = muted;
                // The callback's result decides what happens to the line: 0 unmutes it, 1 mutes
                // it, and 2 leaves it alone, so reading changes nothing.
                return 2;
            },
            &mutes);
        return mutes;
    }
    static void Set(DWORD type, bool mute)
    {
        // Type and state travel through the walk's user pointer because the lambda captures
        // nothing.
        struct Wanted {
            DWORD type;
            bool mute;
        } wanted { type, mute };
        CAudioMixer::EnumerateMutableMixerLines(
            +1,
            [](const MIXERLINEW& line, const MIXERCONTROLW&, bool, void* user) {
                auto* w = static_cast<Wanted*>(user);
                return line.dwComponentType == w->type ? int(w->mute) : 2;
            },
            &wanted);
    }

    static constexpr DWORD kWave = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
    static constexpr DWORD kMic = MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE;
    static constexpr DWORD kLine = MIXERLINE_COMPONENTTYPE_SRC_LINE;
    static constexpr DWORD kCd = MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC;
};

TEST_F(AudioMixer, MuteAllThenUndoGivesEachLineItsStateButKeepsWaveOutAudible)
{
    Set(kLine, true);
    Set(kWave, true);
    // Checks the starting point: one line muted besides wave-out, two not, so a wrong undo shows
    // in either direction.
    ASSERT_EQ(Mutes(), (std::map<DWORD, bool> { { kWave, true }, { kMic, false }, { kLine, true }, { kCd, false } }));

    CAudioMixer mixer;
    mixer.MuteAll();
    EXPECT_TRUE(mixer.IsMuted());
    // Wave-out was muted beforehand, and MuteAll unmutes it while muting the other three.
    EXPECT_EQ(Mutes(), (std::map<DWORD, bool> { { kWave, false }, { kMic, true }, { kLine, true }, { kCd, true } }));

    mixer.UndoMuteAll();
    EXPECT_FALSE(mixer.IsMuted());
    // The line input was muted before MuteAll and stays muted; wave-out does not go back to its
    // earlier mute.
    EXPECT_EQ(Mutes(), (std::map<DWORD, bool> { { kWave, false }, { kMic, false }, { kLine, true }, { kCd, false } }));

    // Undoing again does nothing: a line changed since stays as it is.
    Set(kMic, true);
    mixer.UndoMuteAll();
    EXPECT_TRUE(Mutes()[kMic]);
}

TEST_F(AudioMixer, AMixerDestroyedWhileMutedRestoresItsLines)
{
    Set(kCd, true);
    {
        CAudioMixer mixer;
        mixer.MuteAll();
        EXPECT_TRUE(Mutes()[kMic]);
    }
    // Leaving the block runs the destructor, which has to undo the muting without an explicit
    // UndoMuteAll.
    EXPECT_EQ(Mutes(), (std::map<DWORD, bool> { { kWave, false }, { kMic, false }, { kLine, false }, { kCd, true } }));
}

TEST_F(AudioMixer, MutingTwiceRemembersTheStatesOfTheSecondTime)
{
    CAudioMixer mixer;
    mixer.MuteAll();
    mixer.MuteAll();  // every line but wave-out is muted now, and that is what is remembered
    mixer.UndoMuteAll();
    EXPECT_EQ(Mutes(), (std::map<DWORD, bool> { { kWave, false }, { kMic, true }, { kLine, true }, { kCd, true } }));
}

TEST_F(AudioMixer, TheWalkBackwardsVisitsTheLinesInReverse)
{
    std::vector<DWORD> forwards, backwards;
    auto record = [](const MIXERLINEW& line, const MIXERCONTROLW&, bool, void* user) {
        static_cast<std::vector<DWORD>*>(user)->push_back(line.dwLineID);
        return 2;
    };
    CAudioMixer::EnumerateMutableMixerLines(+1, record, &forwards);
    CAudioMixer::EnumerateMutableMixerLines(-1, record, &backwards);
    // Without this check two empty lists would also compare as reversed.
    ASSERT_EQ(forwards.size(), 4u);
    EXPECT_EQ(backwards, std::vector<DWORD>(forwards.rbegin(), forwards.rend()));
}

} // namespace
