// The audio CD control over MCI's audio CD device, on bin/cue images made
// here and given drive letters: the tracks, the notices of playing, pausing,
// stopping and moving by track, discs coming and going, and the sound the
// null device is given, which must be the image's own samples.
#include "export/cd/CDControl.h"
#include "export/cd/MciCDControl.h"

#include "AVPreview/NotifyWindows.h"
#include "ExportTestSupport.h"

#include <dbt.h>
#include <mmsystem.h>
#include <vncdaudio.h>
#include <vndrives.h>
#include <vnsound.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace QuarnAV;
namespace fs = std::filesystem;

namespace {

// Positions count 8,820,000 ticks to the millisecond, which makes one sample at 44100 exactly
// 200,000 ticks.
constexpr LONGLONG kTicksPerMs = 8820000;

// The form in which the control returns MCI errors: the code in the low word of a Win32 HRESULT,
// so 0x11A becomes 0x8007011A.
long MciError(DWORD error)
{
    return HRESULT(0x80070000u | error);
}

// A sector is 1/75 s: 588 stereo samples, or 2352 bytes.
struct TrackSpec {
    int sectors;
    bool audio;
};

// A bin/cue image whose every sample says where it is (the sample's number in
// the left channel, its track in the right), so any sample out of place
// shows; the bin's bytes.
std::string MakeImage(const fs::path& folder, const std::vector<TrackSpec>& tracks)
{
    fs::create_directories(folder);
    std::string bin;
    std::ofstream cue(folder / "disc.cue");
    cue << "FILE \"disc.bin\" BINARY\n";
    int sector = 0;
    for (size_t t = 0; t < tracks.size(); ++t) {
        char line[128];
        // The cue sheet gives a track's start as minutes, seconds and sectors: sector 700 is
        // 00:09:25. The starts follow from the sum of the lengths before, as there are no gaps.
        std::snprintf(line, sizeof line, "  TRACK %02zu %s\n    INDEX 01 %02d:%02d:%02d\n", t + 1,
                      tracks[t].audio ? "AUDIO" : "MODE1/2352", sector / 75 / 60, sector / 75 % 60, sector % 75);
        cue << line;
        // A data track gets the same pattern as an audio track; only its type in the cue sheet
        // sets it apart.
        for (int s = 0; s < tracks[t].sectors * 588; ++s) {
            const uint32_t frame = uint32_t(bin.size() / 4);
            // The left value repeats after 65,536 samples, about 1.5 s, and the right one after
            // 97. Together they repeat only after 65,536 x 97 samples, far more than these discs
            // hold, and the thousands keep the tracks apart.
            const int16_t left = int16_t(frame * 7), right = int16_t((t + 1) * 1000 + frame % 97);
            bin.append(reinterpret_cast<const char*>(&left), 2);
            bin.append(reinterpret_cast<const char*>(&right), 2);
        }
        sector += tracks[t].sectors;
    }
    std::ofstream(folder / "disc.bin", std::ios::binary) << bin;
    return bin;
}

// The control works through window messages and a timer, so its notices arrive only while this
// thread handles messages. The loop body runs at least once, even for 0 ms.
void Pump(int ms)
{
    const ULONGLONG end = GetTickCount64() + ULONGLONG(ms);
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(2);
    } while (GetTickCount64() < end);
}

// Plays on the stepped sound clock in small steps, so the device's player
// always has buffers waiting, pumping the control's window between them.
void PlayFor(int ms)
{
    // The clock is stepped in microseconds, 20 ms at a time, so 1000 ms take 50 steps.
    for (int at = 0; at < ms; at += 20) {
        VnSoundStepClock(20000);
        Pump(1);
    }
    Pump(250);  // a tick of the control's timer at least
}

// Writes each notice down as a line of text, so that a test can compare a whole sequence at once.
// Time notices always update lastTime, but enter the log only while logTimes is set.
struct Recorder : CCDControl::CCDControlEvents
{
    explicit Recorder(int priority = 0) : m_priority(priority) {}
    int GetObserverPriority() override { return m_priority; }
    void OnDeviceChanged(const wchar_t* now, const wchar_t* old) override
    {
        Add("device " + Narrow(now) + " " + Narrow(old));
    }
    void OnMediaChanged(CCDControl::ChangeEvent event) override { Add("media " + std::to_string(event)); }
    // The new state comes first, then the old one. In the tests 1 is playing, 2 paused, 3 stopped
    // and 5 an open door, so "state 1 3" is a start from rest.
    void OnStateChanged(CCDControl::State now, CCDControl::State old) override
    {
        Add("state " + std::to_string(now) + " " + std::to_string(old));
    }
    void OnTimeRemaining(const CTPos& inTrack, const CTPos& trackLeft, const CTPos& onDisc,
                         const CTPos& discLeft) override
    {
        lastTime = { inTrack.GetSamples() / kTicksPerMs, trackLeft.GetSamples() / kTicksPerMs,
                     onDisc.GetSamples() / kTicksPerMs, discLeft.GetSamples() / kTicksPerMs };
        if (logTimes)
            Add("time " + std::to_string(lastTime[0]) + " " + std::to_string(lastTime[1]) + " "
                + std::to_string(lastTime[2]) + " " + std::to_string(lastTime[3]));
    }
    void OnTrackChanged(unsigned long track) override { Add("track " + std::to_string(track)); }

    // Null becomes "-", which stands for no device in the expected lines. Each character is simply
    // cut to a char, which is enough for drive names.
    static std::string Narrow(const wchar_t* text)
    {
        if (!text)
            return "-";
        std::string out;
        for (; *text; ++text)
            out += char(*text);
        return out;
    }
    // Recorders that share one order vector each add their priority to it, which shows in what
    // order the control called them.
    void Add(const std::string& line)
    {
        log.push_back(line);
        if (order)
            order->push_back(m_priority);
    }
    // The notices since the last call, in order.
    std::vector<std::string> Take()
    {
        // The swap leaves the log empty, so each comparison covers only what happened since the
        // one before.
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }
    bool Saw(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

    std::vector<std::string> log;
    std::array<LONGLONG, 4> lastTime {};
    bool logTimes = true;
    std::vector<int>* order = nullptr;

private:
    int m_priority;
};

// Three audio tracks: 4 s, 5 s and 2 s.
const std::vector<TrackSpec> kThreeTracks = { { 300, true }, { 375, true }, { 150, true } };

// Gives drive E: an image of three tracks, 11 s in all, and puts sound on a clock that moves only
// when a test steps it. Played time is therefore exact, however slow the machine is.
struct CDControlTest : testing::Test
{
    void SetUp() override
    {
        // Set before anything here opens a sound device.
        setenv("VN_MEDIA_DEVICES", "synthetic", 1);
        exporttest::EnsureCom();
        InstallNotifyWindows();
        VnSoundUseSteppedClock(TRUE);
        VnSoundRecordNullOutput(TRUE);
        folder = fs::temp_directory_path() / ("vn-cd-" + std::to_string(::GetCurrentProcessId()));
        // The bytes are kept to compare with what the sound device receives.
        bin = MakeImage(folder / "one", kThreeTracks);
        VnMapDrive(L'E', (folder / "one" / "disc.cue").string(), DRIVE_CDROM);
    }
    void TearDown() override
    {
        // The control lets go of its drive before the drive is taken away, and of events before
        // the fixture's members go.
        control.reset();
        // Tests take discs out, and that state belongs to the drive letter rather than to the
        // fixture, so both are put back for the next test.
        VnSetDriveDiscPresent(L'E', TRUE);
        VnSetDriveDiscPresent(L'F', TRUE);
        VnMapDrive(L'E', std::string(), 0);
        VnMapDrive(L'F', std::string(), 0);
        VnSoundRecordNullOutput(FALSE);
        VnSoundUseSteppedClock(FALSE);
        Pump(10);
        // With an error code remove_all does not throw, so a file that cannot be deleted does not
        // fail the test.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // Opens the drive with events listening and throws away the notices of the opening, so a
    // test's first Take starts clean.
    CMciCDControl& Open(const wchar_t* drive = L"E:")
    {
        control.reset(static_cast<CMciCDControl*>(CreateCDControl()));
        EXPECT_EQ(control->AddObserver(&events), S_OK);
        EXPECT_EQ(control->OpenDevice(drive, true), S_OK);
        events.Take();
        return *control;
    }
    unsigned long Track()
    {
        unsigned long track = 0;
        CTPos in;
        EXPECT_EQ(control->GetPosition(track, in), S_OK);
        return track;
    }
    LONGLONG PositionMs()
    {
        // Whole disc position, cut to whole milliseconds by the integer division; Track uses the
        // other overload, which counts within a track.
        CTPos position;
        EXPECT_EQ(control->GetPosition(position), S_OK);
        return position.GetSamples() / kTicksPerMs;
    }

    fs::path folder;
    std::string bin;
    // Keeps a pointer to events, which is declared after it and so destroyed earlier; that is why
    // TearDown resets it by hand.
    std::unique_ptr<CMciCDControl> control;
    Recorder events;
};

TEST_F(CDControlTest, ListsTheDriveAndReadsTheImagesTracksStartsAndLengths)
{
    control.reset(static_cast<CMciCDControl*>(CreateCDControl()));
    CStringList drives;
    ASSERT_EQ(control->GetCDDrives(drives), S_OK);
    ASSERT_TRUE(drives.Find(L"E:")) << "E: is not listed";
    CString name;
    EXPECT_EQ(control->GetDefaultDevice(name), S_OK);
    // The default device is the first drive of the list, whichever that is on this machine.
    EXPECT_EQ(name, drives.GetHead());

    control->AddObserver(&events);
    events.logTimes = true;
    ASSERT_EQ(control->OpenDevice(L"E:", true), S_OK);
    // The stop rests the disc at its track's start, and the new disc puts it at the first.
    EXPECT_EQ(events.Take(), (std::vector<std::string> { "device E: -", "media 0", "state 3 0", "track 1",
                                                         "time 0 4000 0 11000", "track 1", "time 0 4000 0 11000" }));
    unsigned long count = 0;
    ASSERT_EQ(control->GetTrackCount(count), S_OK);
    ASSERT_EQ(count, 3u);
    // 300, 375 and 150 sectors at 75 a second; each start is the sum of the lengths before it.
    const LONGLONG starts[] = { 0, 4000, 9000 }, lengths[] = { 4000, 5000, 2000 };
    for (unsigned long i = 1; i <= 3; ++i) {
        CCDControl::CTrack track;
        ASSERT_EQ(control->GetTrack(i, track), S_OK);
        // The getters below read the copy, so the test covers copying a track as well.
        CCDControl::CTrack copy(track);
        unsigned long index = 0;
        CTPos start, duration;
        bool audio = false;
        copy.GetIndex(index);
        copy.GetStart(start);
        copy.GetDuration(duration);
        copy.GetType(audio);
        EXPECT_EQ(index, i);
        EXPECT_EQ(start.GetSamples(), starts[i - 1] * kTicksPerMs) << "track " << i;
        EXPECT_EQ(duration.GetSamples(), lengths[i - 1] * kTicksPerMs) << "track " << i;
        EXPECT_TRUE(audio);
    }
    // Tracks count from 1, so 0 and 4 are the nearest numbers outside a disc of three.
    CCDControl::CTrack none;
    EXPECT_EQ(control->GetTrack(0, none), E_FAIL);
    EXPECT_EQ(control->GetTrack(4, none), E_FAIL);
    EXPECT_EQ(control->PlayTrack(4), E_FAIL);
    EXPECT_EQ(control->SeekToTrack(0), E_FAIL);
    CTPos duration;
    control->GetMediaDuration(duration);
    EXPECT_EQ(duration.GetSamples(), 11000 * kTicksPerMs);

    CTPos length, start;
    CCDTotalLengthVisitor total;
    EXPECT_EQ(total.GetCDLength(*control, length), S_OK);
    EXPECT_EQ(length.GetSamples(), 11000 * kTicksPerMs);
    CCDTrackInfoVisitor info;
    EXPECT_EQ(info.GetTrackInfo(*control, 2, start, length), S_OK);
    EXPECT_EQ(start.GetSamples(), 4000 * kTicksPerMs);
    EXPECT_EQ(length.GetSamples(), 5000 * kTicksPerMs);
    // The visitor has an error of its own for a track it does not find, unlike the E_FAIL of the
    // control.
    EXPECT_EQ(info.GetTrackInfo(*control, 7, start, length), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));

    // Positions are whole milliseconds where Play starts: ten minutes is past this disc.
    control->SetPosition(CTPos(600.0));
    // SetPosition takes any position without complaint; the refusal comes when Play uses it.
    EXPECT_EQ(control->Play(), MciError(MCIERR_OUTOFRANGE));
    control->SetPosition(CTPos(5.25));
    ASSERT_EQ(control->Play(), S_OK);
    // Exactly 5250, because the clock has not been stepped since Play. Track 2 runs from 4 s to 9
    // s, so this lies inside it.
    EXPECT_EQ(PositionMs(), 5250);
    EXPECT_EQ(Track(), 2u);
    control->Stop();
    events.Take();

    // Closing tells the state even though it has not changed, then sends track and times to zero,
    // and names the device last.
    EXPECT_EQ(control->CloseDevice(), S_OK);
    EXPECT_EQ(events.Take(), (std::vector<std::string> { "media 1", "state 3 3", "track 0", "time 0 0 0 0",
                                                         "device - E:" }));
}

TEST_F(CDControlTest, PlaysTheWholeDiscAsTheImagesSamplesAndTellsEachChangeInOrder)
{
    Open();
    events.logTimes = false;
    ASSERT_EQ(control->Play(), S_OK);
    PlayFor(1000);
    EXPECT_EQ(events.Take(), (std::vector<std::string> { "state 1 3" }));
    // The times come from the control's timer, not from each clock step, hence the margin. The sum
    // below is exact, as both parts come from one notice.
    EXPECT_NEAR(double(events.lastTime[2]), 1000.0, 250.0);
    EXPECT_EQ(events.lastTime[2] + events.lastTime[3], 11000);

    // Paused: MCI says stopped, the control says paused, and stays where it was.
    ASSERT_EQ(control->Pause(), S_OK);
    Pump(300);
    EXPECT_EQ(events.Take(), (std::vector<std::string> { "state 2 1" }));
    const LONGLONG paused = PositionMs();
    // The clock goes on for 500 ms here, so a player that was still running would have moved.
    PlayFor(500);
    EXPECT_EQ(PositionMs(), paused);
    EXPECT_TRUE(events.Take().empty());

    // Stopped: back to the start of the current track.
    ASSERT_EQ(control->Stop(), S_OK);
    Pump(300);
    EXPECT_EQ(events.Take(), (std::vector<std::string> { "state 3 2", "track 1" }));
    EXPECT_EQ(events.lastTime[2], 0);

    // Seeking to a track while stopped moves the position only, and it stays
    // there while the disc stays stopped.
    ASSERT_EQ(control->SeekToTrack(2), S_OK);
    Pump(500);
    EXPECT_EQ(events.Take(), (std::vector<std::string> { "track 2" }));
    EXPECT_EQ(events.lastTime[2], 4000);
    ASSERT_EQ(control->SeekToTrack(1), S_OK);
    events.Take();

    // From the start to the end without a break: what the sound device was
    // given is the disc, sample for sample.
    VnSoundRecordNullOutput(TRUE);
    // Recording was switched on again just before, so that the second played ahead of the pause is
    // not counted; otherwise the sizes below could not agree.
    ASSERT_EQ(control->Play(), S_OK);
    // 400 ms more than the disc holds, so the end is sure to be reached.
    PlayFor(11400);
    const std::vector<std::string> seen = events.Take();
    // At its end the disc rests at the start of the last track.
    EXPECT_EQ(seen, (std::vector<std::string> { "state 1 3", "track 2", "track 3", "state 3 1", "track 3" }));
    EXPECT_EQ(events.lastTime[2], 9000);
    // The first call, without a buffer, only asks for the size; the second fetches the bytes. A
    // full disc is 825 sectors, 1,940,400 bytes.
    std::string heard(VnSoundGetNullOutput(nullptr, 0), '\0');
    VnSoundGetNullOutput(reinterpret_cast<BYTE*>(heard.data()), heard.size());
    ASSERT_EQ(heard.size(), bin.size());
    EXPECT_TRUE(heard == bin) << "the samples played are not the disc's";
}

TEST_F(CDControlTest, PreviousAndNextFollowTheTrackRules)
{
    Open();
    // Not playing, on track 1: previous goes round to the last track; next from the last to the first.
    EXPECT_EQ(control->SeekToPreviousTrack(), S_OK);
    EXPECT_EQ(events.lastTime[2], 9000);
    EXPECT_EQ(control->SeekToNextTrack(), S_OK);
    EXPECT_EQ(events.lastTime[2], 0);
    EXPECT_EQ(control->SeekToNextTrack(), S_OK);
    EXPECT_EQ(events.lastTime[2], 4000);

    struct Case {
        int playedMs;
        unsigned long after;
    };
    // Two seconds into track 2 go back to track 1; four seconds in restart track 2.
    for (const Case& c : { Case { 2000, 1 }, Case { 4000, 2 } }) {
        ASSERT_EQ(control->PlayFromTrack(2), S_OK);
        // Track 2 starts at 4 s on the disc, so the two cases stand at about 6 s and 8 s when the
        // move comes.
        PlayFor(c.playedMs);
        ASSERT_EQ(Track(), 2u);
        ASSERT_EQ(control->SeekToPreviousTrack(), S_OK);
        // A little time for the move to take effect; the position may have run on since, so below
        // it need only be within a second of the track's start.
        PlayFor(100);
        EXPECT_EQ(Track(), c.after) << c.playedMs << " ms in";
        CCDControl::State state = CCDControl::Undetermined;
        control->GetState(state);
        EXPECT_EQ(state, CCDControl::Playing) << "a move while playing keeps playing";
        EXPECT_LT(PositionMs() - LONGLONG(c.after == 1 ? 0 : 4000), 1000);
        // Each case starts from a stopped disc, with the timer given time to notice.
        control->Stop();
        Pump(250);
    }

    // One track alone plays to its end and stops there.
    ASSERT_EQ(control->PlayTrack(3), S_OK);
    // Track 3 lasts 2 s, so 2.4 s go past its end. It is also the last track, and the control
    // stays on it.
    PlayFor(2400);
    CCDControl::State state = CCDControl::Undetermined;
    control->GetState(state);
    EXPECT_EQ(state, CCDControl::Stopped);
    EXPECT_EQ(Track(), 3u);
}

TEST_F(CDControlTest, DiscsComingAndGoingReachOnlyTheControlOfTheirDrive)
{
    // Two audio tracks of 2 s and a data track of 1 s.
    MakeImage(folder / "two", { { 150, true }, { 150, true }, { 75, false } });
    VnMapDrive(L'F', (folder / "two" / "disc.cue").string(), DRIVE_CDROM);
    // The drive is given as a root path here, where the other tests give only letter and colon;
    // both must open.
    Open(L"F:\\");
    unsigned long count = 0;
    control->GetTrackCount(count);
    ASSERT_EQ(count, 3u);
    CCDControl::CTrack data;
    control->GetTrack(3, data);
    // Starts as the wrong answer, so the check fails if GetType leaves it alone.
    bool audio = true;
    data.GetType(audio);
    EXPECT_FALSE(audio) << "track 3 is data";

    // Another drive's disc changes nothing.
    ASSERT_TRUE(VnSetDriveDiscPresent(L'E', FALSE));
    Pump(300);
    EXPECT_TRUE(events.Take().empty());

    ASSERT_TRUE(VnSetDriveDiscPresent(L'F', FALSE));
    Pump(300);
    const std::vector<std::string> removed = events.Take();
    // An ASSERT, since front on an empty vector is undefined.
    ASSERT_FALSE(removed.empty());
    EXPECT_EQ(removed.front(), "media 1");
    // Only the first notice has a fixed place here; the door may be reported anywhere after it.
    EXPECT_NE(std::find(removed.begin(), removed.end(), "state 5 3"), removed.end()) << "the door is open";
    control->GetTrackCount(count);
    EXPECT_EQ(count, 0u);

    ASSERT_TRUE(VnSetDriveDiscPresent(L'F', TRUE));
    Pump(300);
    EXPECT_EQ(events.Take().front(), "media 0");
    control->GetTrackCount(count);
    EXPECT_EQ(count, 3u);
    EXPECT_FALSE(VnSetDriveDiscPresent(L'Q', TRUE)) << "Q: is no CD drive";
}

TEST_F(CDControlTest, ADriveWithoutDiscOpensEmptyAndObserversGoByPriority)
{
    VnSetDriveDiscPresent(L'E', FALSE);
    control.reset(static_cast<CMciCDControl*>(CreateCDControl()));
    std::vector<int> order;
    Recorder low(-1), high(5);
    // All three recorders write to one vector, and they are added in an order that differs from
    // their priorities.
    events.order = low.order = high.order = &order;
    control->AddObserver(&events);
    control->AddObserver(&low);
    control->AddObserver(&high);
    // S_FALSE, not an error: the device is open and named in the notices, there is just no disc.
    // Play then fails with a hardware error.
    EXPECT_EQ(control->OpenDevice(L"E:", false), S_FALSE);
    EXPECT_EQ(events.Take(), (std::vector<std::string> { "device E: -", "media 1", "state 3 0", "track 0",
                                                         "time 0 0 0 0" }));
    // The first three entries are one notice on its way round: highest priority first, although
    // that observer was added last.
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 3), (std::vector<int> { 5, 0, -1 }));
    EXPECT_EQ(control->RemoveObserver(&low), S_OK);
    EXPECT_EQ(control->RemoveObserver(&low), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    EXPECT_EQ(control->Play(), MciError(MCIERR_HARDWARE));

    // A second control cannot have the drive while the first holds it alone.
    std::unique_ptr<CCDControl> other(CreateCDControl());
    EXPECT_EQ(other->OpenDevice(L"E:", true), MciError(MCIERR_DEVICE_OPEN));
    // C: is no CD drive, so it is refused by name and not as being in use.
    EXPECT_EQ(other->OpenDevice(L"C:", true), MciError(MCIERR_INVALID_DEVICE_NAME));
}

TEST_F(CDControlTest, WithoutCDDrivesThereIsNoDefaultDevice)
{
    VnMapDrive(L'E', std::string(), 0);
    // Only E: is the test's own; a real or mapped drive at D: would be a default device, and the
    // test could not hold.
    if (!VnDriveDisc(L'D').empty())
        GTEST_SKIP() << "this machine has a CD drive";
    std::unique_ptr<CCDControl> none(CreateCDControl());
    // Filled beforehand, to show that the call empties the name when it finds no drive.
    CString name = L"x";
    EXPECT_EQ(none->GetDefaultDevice(name), S_FALSE);
    EXPECT_TRUE(name.IsEmpty());
}

// The MCI device itself: time formats, per-track answers and refusals.
TEST_F(CDControlTest, TheAudioCDDeviceAnswersInEachTimeFormat)
{
    MCI_OPEN_PARMSW open {};
    open.lpstrDeviceType = L"CDAudio";
    // The bare letter in lower case must do as a drive name.
    open.lpstrElementName = L"e";
    ASSERT_EQ(mciSendCommandW(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_WAIT, DWORD_PTR(&open)), 0u);
    const MCIDEVICEID id = open.wDeviceID;
    // Errors come back with their bits inverted, which puts them far outside the small values of
    // real answers, so the table can hold both in one column. Track 0 means a question about the
    // whole disc and leaves out MCI_TRACK.
    auto status = [&](DWORD item, DWORD track, DWORD_PTR flags = MCI_STATUS_ITEM) {
        MCI_STATUS_PARMS parms {};
        parms.dwItem = item;
        parms.dwTrack = track;
        const MCIERROR error = mciSendCommandW(id, MCI_STATUS, flags | (track ? MCI_TRACK : 0), DWORD_PTR(&parms));
        return error ? ~DWORD_PTR(error) : parms.dwReturn;
    };
    auto format = [&](DWORD f) {
        MCI_SET_PARMS set {};
        set.dwTimeFormat = f;
        return mciSendCommandW(id, MCI_SET, MCI_SET_TIME_FORMAT, DWORD_PTR(&set));
    };
    struct Case {
        DWORD format, item, track;
        DWORD_PTR expected;
    };
    // In TMSF a track's position names the track, but its length is still given as MSF. Track 3
    // starts at frame 300 + 375 = 675.
    const Case cases[] = {
        { MCI_FORMAT_MSF, MCI_STATUS_LENGTH, 0, MCI_MAKE_MSF(0, 11, 0) },
        { MCI_FORMAT_MSF, MCI_STATUS_POSITION, 2, MCI_MAKE_MSF(0, 4, 0) },
        { MCI_FORMAT_TMSF, MCI_STATUS_POSITION, 3, MCI_MAKE_TMSF(3, 0, 0, 0) },
        { MCI_FORMAT_TMSF, MCI_STATUS_LENGTH, 2, MCI_MAKE_MSF(0, 5, 0) },
        { MCI_FORMAT_FRAMES, MCI_STATUS_POSITION, 3, 675 },
        { MCI_FORMAT_MILLISECONDS, MCI_STATUS_LENGTH, 1, 4000 },
        { MCI_FORMAT_MILLISECONDS, MCI_STATUS_NUMBER_OF_TRACKS, 0, 3 },
        { MCI_FORMAT_MILLISECONDS, MCI_CDA_STATUS_TYPE_TRACK, 2, MCI_CDA_TRACK_AUDIO },
        { MCI_FORMAT_MILLISECONDS, MCI_STATUS_MODE, 0, MCI_MODE_STOP },
        { MCI_FORMAT_MILLISECONDS, MCI_STATUS_POSITION, 4, ~DWORD_PTR(MCIERR_OUTOFRANGE) },
        { MCI_FORMAT_MILLISECONDS, MCI_CDA_STATUS_TYPE_TRACK, 0, ~DWORD_PTR(MCIERR_MISSING_PARAMETER) },
    };
    for (const Case& c : cases) {
        ASSERT_EQ(format(c.format), 0u);
        EXPECT_EQ(status(c.item, c.track), c.expected) << "format " << c.format << " item " << c.item << " track "
                                                       << c.track;
    }
    EXPECT_EQ(format(7), DWORD(MCIERR_BAD_TIME_FORMAT));

    // Seek in TMSF to 2 s into track 2; past the end is refused.
    format(MCI_FORMAT_TMSF);
    MCI_SEEK_PARMS seek {};
    // The time counts from the start of the track: 2 s into track 2 is 6 s on the disc.
    seek.dwTo = MCI_MAKE_TMSF(2, 0, 2, 0);
    ASSERT_EQ(mciSendCommandW(id, MCI_SEEK, MCI_TO, DWORD_PTR(&seek)), 0u);
    EXPECT_EQ(status(MCI_STATUS_POSITION, 0), DWORD_PTR(MCI_MAKE_TMSF(2, 0, 2, 0)));
    EXPECT_EQ(status(MCI_STATUS_CURRENT_TRACK, 0), 2u);
    format(MCI_FORMAT_MILLISECONDS);
    // One millisecond past the 11,000 of the disc.
    seek.dwTo = 11001;
    EXPECT_EQ(mciSendCommandW(id, MCI_SEEK, MCI_TO, DWORD_PTR(&seek)), DWORD(MCIERR_OUTOFRANGE));
    MCI_PLAY_PARMS play {};
    // Both ends lie on the disc, but the start comes after the end, which is refused as well.
    play.dwFrom = 3000;
    play.dwTo = 2000;
    EXPECT_EQ(mciSendCommandW(id, MCI_PLAY, MCI_FROM | MCI_TO, DWORD_PTR(&play)), DWORD(MCIERR_OUTOFRANGE));
    EXPECT_EQ(mciSendCommandW(id, MCI_STATUS, MCI_STATUS_ITEM, 0), DWORD(MCIERR_NULL_PARAMETER_BLOCK));
    EXPECT_EQ(mciSendCommandW(id, 0x0999, 0, 0), DWORD(MCIERR_UNRECOGNIZED_COMMAND));

    // A short span played with MCI_WAIT: exactly its samples, then stopped at its end.
    VnSoundUseSteppedClock(FALSE);
    // The clock runs by itself from here on: MCI_WAIT blocks this thread, so nothing could step
    // it.
    VnSoundRecordNullOutput(TRUE);
    play.dwFrom = 4000;
    play.dwTo = 4100;
    ASSERT_EQ(mciSendCommandW(id, MCI_PLAY, MCI_FROM | MCI_TO | MCI_WAIT, DWORD_PTR(&play)), 0u);
    EXPECT_EQ(status(MCI_STATUS_POSITION, 0), 4100u);
    EXPECT_EQ(status(MCI_STATUS_MODE, 0), DWORD_PTR(MCI_MODE_STOP));
    std::string heard(VnSoundGetNullOutput(nullptr, 0), '\0');
    VnSoundGetNullOutput(reinterpret_cast<BYTE*>(heard.data()), heard.size());
    // 44.1 samples a millisecond, written as 441 / 10 to stay in integers, times 4 bytes: 4000 ms
    // start at byte 705,600 and 100 ms are 17,640 bytes.
    EXPECT_TRUE(heard == bin.substr(size_t(4000) * 441 / 10 * 4, size_t(100) * 441 / 10 * 4));

    MCI_GENERIC_PARMS close {};
    EXPECT_EQ(mciSendCommandW(id, MCI_CLOSE, MCI_WAIT, DWORD_PTR(&close)), 0u);
    // The first close gave up the id, so the second finds no device under it.
    EXPECT_EQ(mciSendCommandW(id, MCI_CLOSE, MCI_WAIT, DWORD_PTR(&close)), DWORD(MCIERR_INVALID_DEVICE_ID));
}

} // namespace
