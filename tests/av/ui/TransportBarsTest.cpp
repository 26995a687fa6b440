// The transport bars: a device's transport driven by the press and release
// tables (with scans retried as plain winding), the device's own reports, and
// a graph bar's enabling, play and stop, and scanning by a stepped clock.
#include "AVUI/TransportBars.h"
#include "export/options/GraphOptionIds.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::UI;

namespace TransportBarsTests {

// Drives two kinds of transport bar and checks their buttons, the commands they send and the state
// they end in. For the device bar, presses come in as direct calls or mouse messages, the commands
// land in a fake deck that can refuse them, and the device's own reports are played in through
// NotifyStateChanged. For the graph bar, a subclass supplies position, duration, graph state and
// clock, so a long hold is simulated by messages and timer ticks without waiting. The device tests
// need the observer and the deck attached first, which the fixture does before each test.
constexpr UINT kStop = 32791, kRewind = 32792, kFForward = 32793, kFrameBack = 32794, kFrameForward = 32795,
               kPlay = 32796;

// A parent for the bars. It is created without WS_VISIBLE, so running the tests shows no window on
// the screen.
struct Host : CWnd
{
    Host() { CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP, 0, 0, 400, 100, nullptr, nullptr); }
    ~Host() override { DestroyWindow(); }
};

// A deck's option set: the transport values it was given, and those it refuses.
struct Deck : CGraphOptions
{
    using CGraphOptions::GetList;
    using CGraphOptions::Set;
    std::vector<long> sets;
    std::set<long> refused;
    bool controllable { true };
    long Set(const GUID& id, long value) override
    {
        if (!IsEqualGUID(id, GO_TransportState))
            return E_NOTIMPL;
        // The value is recorded before the refusal is looked up, so sets also holds the attempts
        // that failed. That is how a test can see a refused scan followed by its fallback.
        sets.push_back(value);
        return refused.count(value) ? E_FAIL : S_OK;
    }
    long GetList(const GUID& id, CList<long, long>& list) override
    {
        if (!IsEqualGUID(id, GO_TransportState))
            return E_NOTIMPL;
        // The list's one entry carries the answer: 1 for a deck that can be controlled, 0 for one
        // that cannot.
        list.AddTail(controllable ? 1 : 0);
        return S_OK;
    }
};

struct Observer : CExtDeviceObserver
{
    CExtDeviceController* controller { nullptr };
    void SetExtDeviceController(CExtDeviceController* c) override
    {
        controller = c;
        // The device is reported available as soon as a controller is attached, so the bar's
        // buttons are already enabled when a test body starts. A null controller means detaching
        // and gets no report.
        if (c != nullptr)
            c->NotifyStateChanged(QuarnExtDevice_Available);
    }
    CNotifyWnd* GetNotifyWnd() override { return nullptr; }
    void OnExtDeviceStateChange(QuarnExtDeviceTransport) override {}
};

// Collects the errors the bar would show, and lets a test put the bar in a state the way a device
// does, by a report and without a press.
struct Controls : CExtDeviceVideoControls
{
    std::vector<long> errors;
    void DeviceError(long hr) override { errors.push_back(hr); }
    void Force(State state) { NotifyStateChanged(static_cast<QuarnExtDeviceTransport>(StateReport(state))); }
    // Just three states can be forced: playing is 3, paused is 5, and whatever else is passed,
    // scanning states included, comes out as 4, the report for stopped.
    static long StateReport(State state) { return state == Playing ? 3 : state == Paused ? 5 : 4; }
};

struct DeviceFixture : ::testing::Test
{
    // The host is declared before the bar, so it is destroyed after it; the other way round the
    // parent window would take the bar's window down while the bar object was still alive.
    Host host;
    Kernel::CPtr<Deck> deck { new Deck };
    Observer observer;
    Controls bar;
    void SetUp() override
    {
        const CRect place(0, 0, 120, 24);
        ASSERT_TRUE(bar.Create(1400, &host, &place, false));
        bar.SetExtDeviceObserver(&observer, deck.Get());
    }
    // Detaches while the bar, the observer and the deck all still exist, as the observer keeps a
    // plain pointer to its controller.
    void TearDown() override { bar.SetExtDeviceObserver(nullptr, nullptr); }
};

TEST_F(DeviceFixture, ScansRefusedFallBackToWindingAndClicksToggleFreeze)
{
    ASSERT_TRUE(bar.IsDevicePresent());
    EXPECT_TRUE(bar.GetButton(0)->IsWindowEnabled());
    bar.Force(Controls::Playing);
    ASSERT_EQ(bar.GetState(), Controls::Playing);
    // Both scan commands are refused. Rewind pressed while playing tries 26, gets E_FAIL and goes
    // on to 8, which the deck accepts, so the state is Rewinding and not a scan.
    deck->refused = { 26, 24 };
    bar.ButtonDown(kRewind);
    EXPECT_EQ(deck->sets, (std::vector<long> { 26, 8 }));
    EXPECT_EQ(bar.GetState(), Controls::Rewinding);
    // Plain winding outlasts the button: the release sends nothing, so the deck still has just the
    // two commands from the press.
    bar.ButtonUp(kRewind);
    EXPECT_EQ(bar.GetState(), Controls::Rewinding);
    EXPECT_EQ(deck->sets.size(), 2u);

    // A click on Play from playing freezes; another plays again.
    deck->refused.clear();
    bar.Force(Controls::Playing);
    deck->sets.clear();
    // Real mouse messages to the button's own window, so the path from click to command is covered
    // too, not just the direct calls used below.
    bar.GetButton(1)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    bar.GetButton(1)->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(bar.GetState(), Controls::Paused);
    bar.ButtonDown(kPlay);
    bar.ButtonUp(kPlay);
    EXPECT_EQ(bar.GetState(), Controls::Playing);
    EXPECT_EQ(deck->sets, (std::vector<long> { 5, 3 }));

    // Refused outright: the error is shown and the state stays.
    deck->refused = { 4 };
    bar.ButtonDown(kStop);
    EXPECT_EQ(bar.GetState(), Controls::Playing);
    // Exactly one error is expected although the scan 26 was refused earlier in this test: a
    // refusal that the fallback makes good is not shown.
    EXPECT_EQ(bar.errors, std::vector<long> { E_FAIL });
}

TEST_F(DeviceFixture, ScanningStatesTakeNoPressAndReleaseToTheirState)
{
    bar.Force(Controls::Playing);
    bar.ButtonDown(kRewind);
    ASSERT_EQ(bar.GetState(), Controls::PlayScanBackward);
    deck->sets.clear();
    // During a scan each of these four presses is ignored, the scanning button's own included, and
    // no command reaches the deck.
    for (UINT id : { kStop, kPlay, kRewind, kFForward })
        bar.ButtonDown(id);
    EXPECT_EQ(bar.GetState(), Controls::PlayScanBackward);
    EXPECT_TRUE(deck->sets.empty());
    // Releasing a button other than the one that began the scan must not end it.
    bar.ButtonUp(kFForward);
    EXPECT_EQ(bar.GetState(), Controls::PlayScanBackward);
    bar.ButtonUp(kRewind);
    EXPECT_EQ(bar.GetState(), Controls::Playing);
    // The list was cleared during the scan, so this 3 comes from releasing Rewind: the deck is
    // told to play again, not merely the bar's state changed.
    EXPECT_EQ(deck->sets, std::vector<long> { 3 });

    // From paused the scans go back to paused.
    bar.Force(Controls::Paused);
    bar.ButtonDown(kFForward);
    EXPECT_EQ(bar.GetState(), Controls::PauseScanForward);
    bar.ButtonUp(kFForward);
    EXPECT_EQ(bar.GetState(), Controls::Paused);
}

TEST_F(DeviceFixture, DeviceReportsSetStatesAndPressedButtons)
{
    bar.Force(Controls::Playing);
    bar.ButtonDown(kFForward);
    ASSERT_EQ(bar.GetState(), Controls::PlayScanForward);
    // Report 24 is read against the state before it. Arriving while playing forward it leaves
    // PlayScanForward; arriving after a stop, further down, it gives PauseScanForward.
    bar.NotifyStateChanged(static_cast<QuarnExtDeviceTransport>(24));
    EXPECT_EQ(bar.GetState(), Controls::PlayScanForward);
    EXPECT_TRUE(bar.IsButtonPressed(kFForward));
    // Play stays pressed beside the scan button while scanning from playing, but with image 2;
    // plain playing gives it image 6.
    EXPECT_TRUE(bar.IsButtonPressed(kPlay));
    EXPECT_EQ(bar.GetButton(1)->GetNormalImage(), 2);
    bar.Force(Controls::Stopped);
    EXPECT_TRUE(bar.IsButtonPressed(kStop));
    EXPECT_FALSE(bar.IsButtonPressed(kPlay));
    bar.NotifyStateChanged(static_cast<QuarnExtDeviceTransport>(24));
    EXPECT_EQ(bar.GetState(), Controls::PauseScanForward);
    bar.NotifyStateChanged(QuarnExtDevice_Play);
    EXPECT_EQ(bar.GetButton(1)->GetNormalImage(), 6);
    EXPECT_EQ(bar.GetState(), Controls::Playing);
    bar.NotifyStateChanged(QuarnExtDevice_Rewind);
    EXPECT_TRUE(bar.IsButtonPressed(kRewind));
    EXPECT_FALSE(bar.IsButtonPressed(kPlay));

    // Unplugged: state 0, all released and disabled; controls follow the flag.
    bar.NotifyStateChanged(QuarnExtDevice_Unavailable);
    EXPECT_EQ(bar.GetState(), Controls::Stopped);
    EXPECT_FALSE(bar.IsButtonPressed(kRewind));
    EXPECT_FALSE(bar.GetButton(1)->IsWindowEnabled());
    bar.NotifyStateChanged(QuarnExtDevice_Available);
    EXPECT_TRUE(bar.GetButton(1)->IsWindowEnabled());
    // The flag works apart from the device: the buttons go off although the device has just been
    // reported available.
    bar.EnableControls(false);
    EXPECT_FALSE(bar.GetButton(1)->IsWindowEnabled());
    bar.EnableControls(true);

    // A capture starting presses Play; stopping presses it again.
    deck->sets.clear();
    bar.OnStartCapture();
    EXPECT_EQ(bar.GetState(), Controls::Playing);
    // A second start while already playing must send nothing. If it pressed Play again, the deck
    // would get 3, 5, 3 by the end and the bar would finish playing instead of paused.
    bar.OnStartCapture();
    bar.OnStopCapture();
    EXPECT_EQ(bar.GetState(), Controls::Paused);
    EXPECT_EQ(deck->sets, (std::vector<long> { 3, 5 }));
}

// A graph of a position and a duration in seconds, with a clock the test steps.
struct GraphBar : CFilterGraphVideoControls
{
    double position { 0 }, duration { 100 };
    QuarnGraphState state { QuarnGraphState_Paused };
    DWORD now { 1000 };
    std::vector<QuarnGraphState> states;
    long GetExcerptPosition(CTPos& p) const override
    {
        p = CTPos(position);
        return S_OK;
    }
    long GetExcerptDuration(CTPos& d) const override
    {
        d = CTPos(duration);
        return S_OK;
    }
    long ExcerptSeek(CTPos p) override
    {
        // Turns ticks back into seconds by dividing by the ticks of one second, so position stays
        // in the unit the tests compare.
        position = p.Ticks() / double(CTPos(1.0).Ticks());
        return S_OK;
    }
    long SetState(QuarnGraphState s) override
    {
        states.push_back(s);
        // The bar is told of the change within the call itself, so its buttons and IsPlaying are
        // up to date when SetState returns.
        OnStateChanged(state = s);
        return S_OK;
    }
    DWORD Now() const override { return now; }
    // Holds the button for the milliseconds, a timer tick every 200.
    void Hold(UINT id, DWORD milliseconds)
    {
        const LPARAM button = reinterpret_cast<LPARAM>(GetButton(FindButtonIndexFromId(id))->m_hWnd);
        SendMessage(WM_COMMAND, MAKEWPARAM(id, 1), button);
        // The clock moves before each tick, and the release comes at the time of the last one.
        // Holding for 3000 makes 15 ticks, for 1000 it makes 5.
        for (DWORD t = 200; t <= milliseconds; t += 200) {
            now += 200;
            SendMessage(WM_TIMER, kScanTimer, 0);
        }
        SendMessage(WM_COMMAND, MAKEWPARAM(id, 2), button);
    }
    void Click(UINT id)
    {
        // The handle is the first button's whichever id is sent, so the bar has to go by the id.
        SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetButton(0)->m_hWnd));
    }
};

TEST(FilterGraphVideoControls, HoldingAFrameButtonScansAtFourTimesRealTime)
{
    Host host;
    GraphBar bar;
    const CRect place(0, 0, 180, 24);
    ASSERT_TRUE(bar.Create(1500, &host, &place, false));
    bar.position = 60;
    bar.Click(kPlay);
    ASSERT_TRUE(bar.IsPlaying());
    EXPECT_EQ(bar.GetButton(2)->GetNormalImage(), 6);
    EXPECT_EQ(bar.GetButton(1)->GetNormalImage(), 0);
    // Three seconds at four times real time is 12 seconds back: 60 becomes 48. The recorded states
    // show the graph paused for the scan and set running again at the release.
    bar.Hold(kFrameBack, 3000);
    EXPECT_DOUBLE_EQ(bar.position, 48);
    EXPECT_FALSE(bar.IsScanning());
    EXPECT_EQ(bar.states, (std::vector<QuarnGraphState> { QuarnGraphState_Running, QuarnGraphState_Paused,
                                                          QuarnGraphState_Running }));
    // Reaching the start stops the scan paused at 0.
    bar.position = 5;
    // From 5 the start is reached before the hold ends: 1200 ms covers 4.8 seconds and the tick at
    // 1400 ms would cover 5.6, so the position is held at 0. The remaining ticks and the release
    // must not start the graph again.
    bar.Hold(kFrameBack, 3000);
    EXPECT_DOUBLE_EQ(bar.position, 0);
    EXPECT_EQ(bar.state, QuarnGraphState_Paused);
    EXPECT_FALSE(bar.IsPlaying());
    EXPECT_EQ(bar.GetButton(2)->GetNormalImage(), 2);
    // Forward to the end likewise; a press while paused scans nothing.
    bar.Click(kPlay);
    bar.position = 98;
    // From 98, 400 ms gives 99.6 and the tick at 600 ms would pass 100, so the duration is the
    // limit.
    bar.Hold(kFrameForward, 1000);
    EXPECT_DOUBLE_EQ(bar.position, 100);
    EXPECT_EQ(bar.state, QuarnGraphState_Paused);
    bar.position = 50;
    bar.Hold(kFrameForward, 1000);
    EXPECT_DOUBLE_EQ(bar.position, 50);

    // Stop goes back to where Play last started.
    bar.position = 20;
    bar.Click(kPlay);
    // Moved by hand to stand for ten seconds played. Stop must seek back to 20 and leave the graph
    // paused.
    bar.position = 30;
    bar.Click(kStop);
    EXPECT_DOUBLE_EQ(bar.position, 20);
    EXPECT_EQ(bar.state, QuarnGraphState_Paused);
}

TEST(FilterGraphVideoControls, ButtonsFollowTheFlagsAndAnEmptyExcerptDisablesThemAll)
{
    Host host;
    GraphBar bar;
    const CRect place(0, 0, 180, 24);
    ASSERT_TRUE(bar.Create(1500, &host, &place, false));
    bar.EnableFrameButtons(false);
    bar.OnVideoPosChanged(CTPos(), CFilterGraphVideoControls::CanPlay | CFilterGraphVideoControls::CanRewind);
    const bool expected[6] = { true, false, true, true, false, true };   // table order
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bar.GetButton(i)->IsWindowEnabled() != FALSE, expected[i]) << i;
    bar.duration = 0;
    // 15 sets the four lowest flag bits, yet a duration of 0 turns off each button, including
    // those enabled a moment ago.
    bar.OnVideoPosChanged(CTPos(), 15);
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(bar.GetButton(i)->IsWindowEnabled()) << i;
    // The plain bar has no graph: every operation is not implemented.
    CFilterGraphVideoControls plain;
    ASSERT_TRUE(plain.Create(1501, &host, &place, false));
    plain.OnVideoPosChanged(CTPos(), 15);
    EXPECT_FALSE(plain.GetButton(2)->IsWindowEnabled());
}

} // namespace TransportBarsTests
