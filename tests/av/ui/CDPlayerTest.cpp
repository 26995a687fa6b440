// The audio-CD tab's player parts over a scripted CD control: the track list
// (data tracks left out, durations as mm:ss), the buttons' states and
// scanning at four times real time, the slider dragged to mid-track, a disc
// taken out disabling the player, and the AutoPlay answer.
#include "AVUI/CaptureCDTab.h"

#include <gtest/gtest.h>
#include <vndrives.h>
#include <windows.h>

#include <string>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::UI;

namespace CDPlayerTests {

// Ms multiplies by this and SetPosition divides by it, so script times stay in milliseconds. The
// product needs 64 bits: the scripted disc's end, 475400 ms, is about 4.2e12 samples.
constexpr LONGLONG kTicksPerMs = 8820000;

CTPos Ms(LONGLONG ms)
{
    return CTPos(ms * kTicksPerMs);
}

// A disc of tracks in the control's memory; what the player asks of it is logged.
struct ScriptedCD : CCDControl
{
    // Start and length are in milliseconds, the start counted from the beginning of the disc.
    struct Track {
        LONGLONG start, length;
        bool audio;
    };
    std::vector<Track> tracks;
    // Only the tests change this. Play, Pause and Stop just log, so a test that needs another
    // state must set it itself.
    State state { Stopped };
    LONGLONG position { 0 };  // ms, where Play starts and what GetPosition says
    std::vector<std::string> calls;
    CObserverList observers;

    long GetCDDrives(CStringList&) override { return 0; }
    long GetDefaultDevice(CString&) override { return S_FALSE; }
    // Cutting each wide character to a char is enough for drive names such as "M:\", which are
    // plain ASCII.
    long OpenDevice(const wchar_t* name, bool shareable) override
    {
        std::string narrow;
        for (; *name; ++name)
            narrow += char(*name);
        return Log("open " + narrow + (shareable ? " shared" : ""));
    }
    long CloseDevice() override { return Log("close"); }
    long GetTrackCount(unsigned long& count) override
    {
        count = static_cast<unsigned long>(tracks.size());
        return 0;
    }
    // Track numbers count from 1 and the vector from 0: index 3 reads tracks[2], the data track.
    // Index 0 fails before the subtraction could wrap round.
    long GetTrack(unsigned long index, CTrack& track) override
    {
        if (index == 0 || index > tracks.size())
            return E_FAIL;
        track.SetIndex(index);
        track.SetStart(Ms(tracks[index - 1].start));
        track.SetDuration(Ms(tracks[index - 1].length));
        track.SetType(tracks[index - 1].audio);
        return 0;
    }
    // The end of the last track stands for the whole disc, 445400 + 30000 = 475400 ms, so the
    // tracks must be kept in disc order. An empty disc lasts 0.
    long GetMediaDuration(CTPos& duration) override
    {
        duration = Ms(tracks.empty() ? 0 : tracks.back().start + tracks.back().length);
        return 0;
    }
    long Accept(CVisitor*) override { return 0; }
    // The position is logged as it is at the call, which lets a test prove that the disc was moved
    // before it was played.
    long Play() override { return Log("play " + std::to_string(position)); }
    long Pause() override { return Log("pause"); }
    long Stop() override { return Log("stop"); }
    // These three succeed without a log entry, so the expected call lists would not show a player
    // using them.
    long PlayTrack(const CTPos&, const CTPos&) override { return 0; }
    long PlayTrack(unsigned long) override { return 0; }
    long PlayFromTrack(unsigned long) override { return 0; }
    long SeekToTrack(unsigned long index) override { return Log("seek " + std::to_string(index)); }
    long SeekToPreviousTrack() override { return Log("previous"); }
    long SeekToNextTrack() override { return Log("next"); }
    // Whole milliseconds are kept and the rest is cut off. The move is not logged; tests read
    // position instead.
    long SetPosition(const CTPos& at) override
    {
        position = at.GetSamples() / kTicksPerMs;
        return 0;
    }
    long GetPosition(CTPos& at) override
    {
        at = Ms(position);
        return 0;
    }
    // A track's end is not part of it: 205400 is track 2 at 0, and 206400 is track 2 at 1000. From
    // 475400 on no track matches and the call fails.
    long GetPosition(unsigned long& track, CTPos& inTrack) override
    {
        for (size_t i = 0; i < tracks.size(); ++i)
            if (position >= tracks[i].start && position < tracks[i].start + tracks[i].length) {
                track = static_cast<unsigned long>(i + 1);
                inTrack = Ms(position - tracks[i].start);
                return 0;
            }
        return E_FAIL;
    }
    long GetState(State& now) override
    {
        now = state;
        return 0;
    }
    long AddObserver(CCDControlEvents* observer) override { return observers.Add(observer); }
    long RemoveObserver(CCDControlEvents* observer) override { return observers.Remove(observer); }

    // Returns 0, so an override can log and report success in one expression.
    long Log(const std::string& call)
    {
        calls.push_back(call);
        return 0;
    }
    // Plays the control's part in sending an event: f is wrapped in a visitor and run on the
    // registered observers. It leaves the script's own fields alone, so a test sets those
    // separately.
    template <typename F>
    void Tell(F f)
    {
        struct Each : CObserverList::CVisitor {
            F f;
            explicit Each(F g) : f(g) {}
            long Visit(CCDControlEvents* observer) override
            {
                f(observer);
                return 0;
            }
        } each(f);
        observers.Visit(each);
    }
};

struct Host : CWnd
{
    Host() { CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP, 0, 0, 400, 200, nullptr, nullptr); }
    ~Host() override { DestroyWindow(); }
};

// The host and the disc are fixture members and so outlive the controls a test body declares,
// which are children of the one and hold a pointer to the other.
struct CDPlayer : ::testing::Test
{
    Host host;
    ScriptedCD cd;
    // Each start is the sum of the lengths before it: 205400 + 240000 = 445400. Changing a length
    // means changing the later starts, and the 205400 and 240000 written out in the slider test.
    void SetUp() override
    {
        // 3:25.4, 4:00 and a data track.
        cd.tracks = { { 0, 205400, true }, { 205400, 240000, true }, { 445400, 30000, false } };
    }
};

TEST_F(CDPlayer, TheTrackListShowsTheAudioTracksWithTheirDurations)
{
    CCDTrackCombo combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 200, 200), &host, 4126));
    EXPECT_EQ(combo.SetCDControl(&cd), S_OK);
    ASSERT_EQ(combo.GetCount(), 2) << "track 3 is data";
    CString first, second;
    combo.GetLBText(0, first);
    combo.GetLBText(1, second);
    // 205400 ms is 3 minutes and 25.4 seconds; the fraction is not shown.
    EXPECT_EQ(first, L"01 - Track (03:25)");
    EXPECT_EQ(second, L"02 - Track (04:00)");
    EXPECT_TRUE(combo.IsWindowEnabled());

    // Track number 2 is the item at index 1.
    cd.Tell([](CCDControl::CCDControlEvents* o) { o->OnTrackChanged(2); });
    EXPECT_EQ(combo.GetCurSel(), 1);

    // The disc taken out: the list empties and is disabled.
    cd.tracks.clear();
    // The script is emptied before the event, so a combo that reads the tracks again on hearing it
    // finds none.
    cd.Tell([](CCDControl::CCDControlEvents* o) { o->OnMediaChanged(CCDControl::MediaRemoved); });
    EXPECT_EQ(combo.GetCount(), 0);
    EXPECT_FALSE(combo.IsWindowEnabled());
    // Letting go of the control must also take the combo off its observer list, or later events
    // would go to a combo that no longer exists.
    EXPECT_EQ(combo.SetCDControl(nullptr), S_OK);
    EXPECT_EQ(cd.observers.GetCount(), 0);
}

TEST_F(CDPlayer, ButtonsFollowTheDiscAndScanAtFourTimesRealTime)
{
    CCDButtons buttons;
    ASSERT_TRUE(buttons.Create(4061, &host, &cd));
    ASSERT_EQ(buttons.GetButtonCount(), 6);
    // GetButton takes a place in the bar, IsButtonPressed a command id. The script already has
    // tracks here, so it is the arrival event that enables the button.
    EXPECT_FALSE(buttons.GetButton(2)->IsWindowEnabled()) << "no disc yet";
    cd.Tell([](CCDControl::CCDControlEvents* o) { o->OnMediaChanged(CCDControl::MediaArrived); });
    EXPECT_TRUE(buttons.GetButton(2)->IsWindowEnabled());

    // The new state comes first, the old one second. The script's state is still Stopped, so the
    // pressed look follows the event.
    cd.Tell([](CCDControl::CCDControlEvents* o) { o->OnStateChanged(CCDControl::Playing, CCDControl::Stopped); });
    EXPECT_TRUE(buttons.IsButtonPressed(32796));
    EXPECT_FALSE(buttons.IsButtonPressed(32791));
    cd.Tell([](CCDControl::CCDControlEvents* o) { o->OnStateChanged(CCDControl::Stopped, CCDControl::Playing); });
    EXPECT_FALSE(buttons.IsButtonPressed(32796));
    EXPECT_TRUE(buttons.IsButtonPressed(32791));

    // Play toggles with the state; the other clicks go to the control.
    buttons.SendMessage(WM_COMMAND, MAKEWPARAM(32796, 0), 0);
    // Set by hand because Play only logged. No event is sent either, so the second click can pause
    // only by asking the control for its state.
    cd.state = CCDControl::Playing;
    buttons.SendMessage(WM_COMMAND, MAKEWPARAM(32796, 0), 0);
    buttons.SendMessage(WM_COMMAND, MAKEWPARAM(32794, 0), 0);
    buttons.SendMessage(WM_COMMAND, MAKEWPARAM(32795, 0), 0);
    buttons.SendMessage(WM_COMMAND, MAKEWPARAM(32791, 0), 0);
    EXPECT_EQ(cd.calls, (std::vector<std::string> { "play 0", "pause", "previous", "next", "stop" }));
    cd.calls.clear();

    // Held one second forwards from 10 s: the disc is 4 s on, heard in bursts.
    cd.position = 10000;
    // The times are passed in, so nothing waits: 2000 - 1000 = 1000 ms held, times four, takes
    // 10000 to 14000.
    buttons.StartScanning(CCDButtons::ScanForwards, 1000);
    buttons.ScanStep(2000);
    EXPECT_EQ(cd.position, 14000);
    EXPECT_EQ(cd.calls, (std::vector<std::string> { "play 14000" }));
    buttons.StopScanning();
    cd.calls.clear();

    // Backwards past the first track's start: there, paused, and the scan ends.
    cd.position = 2000;
    buttons.StartScanning(CCDButtons::ScanBackwards, 1000);
    // 600 ms held is 2400 ms of disc, more than the 2000 left before the start, so the position
    // stops at 0.
    buttons.ScanStep(1600);
    EXPECT_EQ(cd.position, 0);
    EXPECT_EQ(cd.calls, (std::vector<std::string> { "pause" }));
    EXPECT_EQ(buttons.GetScanMode(), CCDButtons::NoScan);

    // The door opened: every button off.
    cd.Tell([](CCDControl::CCDControlEvents* o) { o->OnMediaChanged(CCDControl::MediaRemoved); });
    for (int i = 0; i < buttons.GetButtonCount(); ++i)
        EXPECT_FALSE(buttons.GetButton(i)->IsWindowEnabled()) << "button " << i;
    buttons.DestroyWindow();
}

// Makes the drag handlers public, so a test can drive a drag without mouse messages.
struct Slider : CCDTimeSlider
{
    using CCDTimeSlider::DoDrag;
    using CCDTimeSlider::DoDragBegin;
    using CCDTimeSlider::DoDragEnd;
};

TEST_F(CDPlayer, TheSliderDraggedToMidTrackMovesTheDiscAndResumesOnlyWhenItPlayed)
{
    Slider slider;
    CRect place(0, 0, 200, 20);
    ASSERT_TRUE(slider.Create(4127, &host, &place, false));
    EXPECT_EQ(slider.SetCDControl(&cd), S_OK);
    const CRect& track = slider.GetTrackRect();
    // The division drops half pixels, so the result below is only near 0.5.
    const CPoint middle((track.left + track.right) / 2, track.CenterPoint().y);

    for (const bool playing : { true, false }) {
        cd.calls.clear();
        cd.state = playing ? CCDControl::Playing : CCDControl::Paused;
        // The slider spans the current track, not the disc: its middle is 205400 + 120000 = 325400
        // ms, where half the disc would be 237700.
        cd.position = 205400 + 1000;  // in track 2
        slider.DoDragBegin(0, middle);
        slider.DoDrag(0, middle);
        slider.DoDragEnd(0, middle);
        const double fraction = slider.GetPos();
        EXPECT_NEAR(fraction, 0.5, 0.02);
        // Worked out from the fraction the slider really reached; the 1 ms allows for the cut in
        // SetPosition.
        EXPECT_NEAR(double(cd.position), 205400 + fraction * 240000, 1.0);
        const std::vector<std::string> expected = playing
            ? std::vector<std::string> { "pause", "play " + std::to_string(cd.position) }
            : std::vector<std::string> {};
        EXPECT_EQ(cd.calls, expected) << (playing ? "playing" : "paused");
    }

    // Time reports move it; the disc taken out disables it at 0.
    cd.Tell([](CCDControl::CCDControlEvents* o) { o->OnTimeRemaining(Ms(1000), Ms(3000), Ms(0), Ms(0)); });
    // Elapsed over elapsed plus remaining: 1000 / (1000 + 3000).
    EXPECT_DOUBLE_EQ(slider.GetPos(), 0.25);
    cd.Tell([](CCDControl::CCDControlEvents* o) { o->OnMediaChanged(CCDControl::MediaRemoved); });
    EXPECT_FALSE(slider.IsWindowEnabled());
    EXPECT_DOUBLE_EQ(slider.GetPos(), 0.0);
    slider.SetCDControl(nullptr);
    slider.DestroyWindow();
}

TEST_F(CDPlayer, TheDriveListHoldsTheCDDrivesAndOpensTheChosenOne)
{
    // The removable drive between two CD drives must be left out of the list.
    VnMapDrive(L'M', "/tmp", DRIVE_CDROM);
    VnMapDrive(L'N', "/tmp", DRIVE_REMOVABLE);
    VnMapDrive(L'O', "/tmp", DRIVE_CDROM);
    CCDDeviceCombo combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 100, 200), &host, 4125));
    combo.SetCDControl(&cd);
    EXPECT_EQ(combo.PopulateCombo(), S_OK);
    std::vector<std::string> items;
    for (int i = 0; i < combo.GetCount(); ++i) {
        CString text;
        combo.GetLBText(i, text);
        std::string narrow;
        for (wchar_t c : std::wstring(text.GetString()))
            narrow += char(c);
        items.push_back(narrow);
    }
    // Other drives (the system's own optical drives) may come first.
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(items.end() - 2, items.end()), (std::vector<std::string> { "M:\\", "O:\\" }));
    EXPECT_TRUE(combo.IsWindowEnabled());
    EXPECT_EQ(cd.calls.front(), "close");
    // Filling the list also opens its first drive, which need not be M.
    EXPECT_EQ(cd.calls[1], "open " + items.front() + " shared");

    // Choosing a drive closes the open one and opens it.
    cd.calls.clear();
    // SetCurSel sends no notification, so the next line sends the parent the one a user's choice
    // would cause.
    combo.SetCurSel(combo.GetCount() - 1);
    host.SendMessage(WM_COMMAND, MAKEWPARAM(4125, CBN_SELENDOK), LPARAM(combo.GetSafeHwnd()));
    EXPECT_EQ(cd.calls, (std::vector<std::string> { "close", "open O:\\ shared" }));

    for (wchar_t letter : { L'M', L'N', L'O' })
        VnMapDrive(letter, std::string(), 0);
    cd.calls.clear();
    combo.PopulateCombo();
    // An optical drive of the system's own would keep the list from being empty.
    if (VnDriveDisc(L'D').empty()) {
        EXPECT_EQ(combo.GetCount(), 0);
        EXPECT_FALSE(combo.IsWindowEnabled()) << "no CD drive";
        // With no drive to choose, nothing is closed or opened.
        EXPECT_TRUE(cd.calls.empty());
    }
}

TEST_F(CDPlayer, AutoPlayIsRefusedWhileDisabledAndOtherMessagesPass)
{
    CDisableAutoRun blocker;
    ASSERT_NE(CDisableAutoRun::m_nMessage, 0u);
    // Registering the same text again gives the same number, so the two can be compared.
    EXPECT_EQ(CDisableAutoRun::m_nMessage, ::RegisterWindowMessageW(L"QueryCancelAutoPlay"));
    LRESULT result = 0;
    // TRUE says the message was handled; the 1 in result is the answer that cancels AutoPlay.
    EXPECT_TRUE(blocker.OnWndMsg(CDisableAutoRun::m_nMessage, 0, 0, &result));
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(blocker.OnWndMsg(WM_PAINT, 0, 0, &result));
    CDisableAutoRun copy(blocker);
    EXPECT_TRUE(copy.IsDisabled());
}

} // namespace CDPlayerTests
