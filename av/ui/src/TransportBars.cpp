/*
 * Two button bars turn transport clicks into playback commands, one for a filter graph and one for
 * an external device. The graph bar requests state changes and seeks through its own SetState and
 * Excerpt calls, then learns the outcome from OnStateChanged and OnVideoPosChanged. Holding a
 * frame button during playback pauses the graph and runs a timed scan until release. The device
 * bar looks up presses and releases in two state tables, writes the matching transport value to
 * the graph options given to SetExtDeviceObserver, and follows the device through
 * NotifyStateChanged.
 */
#include "AVUI/TransportBars.h"

#include "AVUI/Module.h"
#include "CaptureUIRes.h"
#include "export/options/GraphOptionIds.h"

namespace QuarnAV::UI {

namespace {

constexpr UINT kStop = ID_AVUI_TRANSPORT_STOP;
constexpr UINT kRewind = ID_AVUI_TRANSPORT_REWIND;
constexpr UINT kFForward = ID_AVUI_TRANSPORT_FFORWARD;
constexpr UINT kFrameBack = ID_AVUI_TRANSPORT_FRAME_BACK;
constexpr UINT kFrameForward = ID_AVUI_TRANSPORT_FRAME_FORWARD;
constexpr UINT kPlay = ID_AVUI_TRANSPORT_PLAY;

// Four times real time: a millisecond held moves 40,000 hundred-nanosecond
// units of 882 ticks each.
constexpr LONGLONG kScanTicksPerMillisecond = 35280000LL;

} // namespace

// --- CFilterGraphVideoControls ------------------------------------------------

IMPLEMENT_DYNAMIC(CFilterGraphVideoControls, CButtonBar)

BEGIN_MESSAGE_MAP(CFilterGraphVideoControls, CButtonBar)
    ON_BN_CLICKED(ID_AVUI_TRANSPORT_REWIND, &CFilterGraphVideoControls::OnRewind)
    ON_BN_CLICKED(ID_AVUI_TRANSPORT_FFORWARD, &CFilterGraphVideoControls::OnFForward)
    ON_BN_CLICKED(ID_AVUI_TRANSPORT_PLAY, &CFilterGraphVideoControls::OnPlay)
    ON_BN_CLICKED(ID_AVUI_TRANSPORT_STOP, &CFilterGraphVideoControls::OnStop)
    ON_BN_CLICKED(ID_AVUI_TRANSPORT_FRAME_BACK, &CFilterGraphVideoControls::OnFrameBack)
    ON_BN_CLICKED(ID_AVUI_TRANSPORT_FRAME_FORWARD, &CFilterGraphVideoControls::OnFrameForward)
    ON_CONTROL(1, ID_AVUI_TRANSPORT_FRAME_BACK, &CFilterGraphVideoControls::OnFrameBackPressed)
    ON_CONTROL(1, ID_AVUI_TRANSPORT_FRAME_FORWARD, &CFilterGraphVideoControls::OnFrameForwardPressed)
    ON_CONTROL(2, ID_AVUI_TRANSPORT_FRAME_BACK, &CFilterGraphVideoControls::OnFrameReleased)
    ON_CONTROL(2, ID_AVUI_TRANSPORT_FRAME_FORWARD, &CFilterGraphVideoControls::OnFrameReleased)
    ON_WM_TIMER()
END_MESSAGE_MAP()

const CButtonBar::tagBar& CFilterGraphVideoControls::Description()
{
    // The second value of a row is the starting image, which SetButtonMode later swaps for the
    // play and frame buttons. The outer buttons carry the start and end strings because Rewind()
    // and FForward() jump to the excerpt's ends instead of winding.
    static const tagButton buttons[] = {
        { kRewind, 8, IDS_AVUI_TRANSPORT_START, 0 },
        { kFrameBack, 1, IDS_AVUI_TRANSPORT_BACKWARD, 0 },
        { kPlay, 2, IDS_AVUI_TRANSPORT_PLAY, 0 },
        { kStop, 3, IDS_AVUI_TRANSPORT_STOP, 0 },
        { kFrameForward, 4, IDS_AVUI_TRANSPORT_FORWARD, 0 },
        { kFForward, 9, IDS_AVUI_TRANSPORT_END, 0 },
    };
    static const tagBar bar { IDB_AVUI_TRANSPORT, 6, 22, buttons, 10, 20 };
    return bar;
}

BOOL CFilterGraphVideoControls::Create(UINT id, CWnd* parent, const RECT* rect, bool fit)
{
    CResourceScope resources;
    return CButtonBar::Create(id, Description(), parent, rect, fit);
}

void CFilterGraphVideoControls::Initialise()
{
    // Flags of 0 grant no movement, so with a non-zero duration only Stop comes up enabled, plus
    // Play if the graph is already running. With no duration the whole bar is disabled.
    OnVideoPosChanged(CTPos(), 0);
}

// Records where and when the scan began; OnTimer works out its positions from these two values. A
// non-zero m_scanTimer also serves as the sign that a scan is active.
void CFilterGraphVideoControls::StartScan(Seek::Type type)
{
    m_scanMode = type;
    m_scanStartTime = Now();
    GetExcerptPosition(m_scanStart);
    // Without a window, or when SetTimer fails and returns 0, kScanTimer is stored instead, so the
    // scan still counts as active and OnFrameReleased can end it.
    m_scanTimer = GetSafeHwnd() != nullptr ? SetTimer(kScanTimer, 200, nullptr) : kScanTimer;
    if (m_scanTimer == 0)
        m_scanTimer = kScanTimer;
}

void CFilterGraphVideoControls::StopScan()
{
    m_scanMode = Seek::None;
    if (m_scanTimer != 0 && GetSafeHwnd() != nullptr)
        KillTimer(m_scanTimer);
    m_scanTimer = 0;
    m_scanStartTime = 0;
    m_scanStart = CTPos();
}

void CFilterGraphVideoControls::SetSeeking(Seek::Type type)
{
    if (type != Seek::None)
        StartScan(type);
    else
        StopScan();
}

void CFilterGraphVideoControls::OnGraphBuilt(long hr)
{
    if (hr < 0)
        return;
    m_graphBuilt = true;
    EnableButtons(CanEnableButtons());
}

void CFilterGraphVideoControls::OnPreDestroyGraph()
{
    m_graphBuilt = false;
    EnableButtons(CanEnableButtons());
}

void CFilterGraphVideoControls::OnStateChanged(QuarnGraphState state)
{
    if (state == QuarnGraphState_Paused) {
        // A pause reported while a scan is active leaves the button images alone, so the held
        // button keeps its scanning look. m_playing still goes false.
        if (m_scanTimer == 0)
            SetButtonMode(1);
        m_playing = false;
    } else if (state == QuarnGraphState_Running) {
        SetButtonMode(2);
        m_playing = true;
    } else {
        m_playing = false;
    }
}

void CFilterGraphVideoControls::OnVideoPosChanged(const CTPos&, int flags)
{
    if (!CanEnableButtons()) {
        EnableButtons(false);
        return;
    }
    EnableButton(kRewind, (flags & CanRewind) != 0);
    EnableButton(kFrameBack, (flags & CanStepBack) != 0 && m_frameButtons);
    // Play stays enabled while running even without CanPlay, because the same button pauses.
    EnableButton(kPlay, (flags & CanPlay) != 0 || m_playing);
    EnableButton(kStop, true);
    EnableButton(kFrameForward, (flags & CanStepForward) != 0 && m_frameButtons);
    EnableButton(kFForward, (flags & CanPlay) != 0);
}

CTPos CFilterGraphVideoControls::Duration() const
{
    CTPos duration;
    // A failed query is turned into a zero length, which CanEnableButtons takes as a reason to
    // disable the bar.
    if (GetExcerptDuration(duration) < 0)
        duration = CTPos();
    return duration;
}

bool CFilterGraphVideoControls::CanEnableButtons()
{
    return Duration() != CTPos();
}

void CFilterGraphVideoControls::Rewind()
{
    ExcerptGotoStart();
}

void CFilterGraphVideoControls::FForward()
{
    SetState(QuarnGraphState_Paused);
    ExcerptGotoEnd();
}

// Works as a toggle. m_playing is not touched here: it changes when OnStateChanged reports the new
// state, so a refused request leaves it as it was.
void CFilterGraphVideoControls::Play()
{
    if (m_playing) {
        SetState(QuarnGraphState_Paused);
        return;
    }
    // Remembered for Stop. Resuming after a pause overwrites it: play from 0 s, pause at 10 s,
    // play again, and Stop goes back to 10 s.
    GetExcerptPosition(m_playStart);
    SetState(QuarnGraphState_Running);
}

void CFilterGraphVideoControls::Stop()
{
    SetState(QuarnGraphState_Paused);
    ExcerptSeek(m_playStart);
}

void CFilterGraphVideoControls::FrameBack()
{
    if (!m_playing)
        ExcerptFrameBack();
}

void CFilterGraphVideoControls::FrameForward()
{
    if (!m_playing)
        ExcerptFrameForward();
}

void CFilterGraphVideoControls::OnFrameBackPressed()
{
    if (!m_playing)
        return;
    SetState(QuarnGraphState_Paused);
    StartScan(Seek::Backward);
}

void CFilterGraphVideoControls::OnFrameForwardPressed()
{
    if (!m_playing)
        return;
    SetState(QuarnGraphState_Paused);
    StartScan(Seek::Forward);
}

void CFilterGraphVideoControls::OnFrameReleased()
{
    // No timer means that the press started no scan, or that OnTimer already ended it at a limit.
    // In the second case the graph stays paused instead of resuming.
    if (m_scanTimer == 0)
        return;
    StopScan();
    SetState(QuarnGraphState_Running);
}

void CFilterGraphVideoControls::OnTimer(UINT_PTR id)
{
    if (id != kScanTimer || m_scanTimer == 0) {
        CButtonBar::OnTimer(id);
        return;
    }
    const DWORD elapsed = Now() - m_scanStartTime;
    // Measured from the start of the scan, not from the last tick, so late or merged timer
    // messages cause no drift. Holding for 500 ms gives 500 * 35,280,000 = 17,640,000,000 ticks,
    // which is 2 seconds of video.
    const LONGLONG offset = LONGLONG(elapsed) * kScanTicksPerMillisecond;
    CTPos position(m_scanMode == Seek::Backward ? m_scanStart.Ticks() - offset : m_scanStart.Ticks() + offset);
    const CTPos duration = Duration();
    // Reaching a limit ends the scan and clamps the position to that limit, which the seek below
    // still applies. StopScan goes first because it zeroes m_scanTimer: a pause reported from
    // SetState is then treated as an ordinary one, and a later release does not restart playback.
    if (position < CTPos() || position >= duration) {
        position = position < CTPos() ? CTPos() : duration;
        StopScan();
        SetButtonMode(1);
        SetState(QuarnGraphState_Paused);
    }
    ExcerptSeek(position);
}

// Mode 1 is paused and mode 2 is playing; other values are ignored. In playing mode the frame
// buttons take images 0 and 5, which the device bar uses for backward and forward, since holding
// them then scans. Buttons absent from the bar are skipped.
void CFilterGraphVideoControls::SetButtonMode(int state)
{
    if (GetSafeHwnd() == nullptr || (state != 1 && state != 2))
        return;
    const bool playing = state == 2;
    if (FindButtonIndexFromId(kPlay) >= 0) {
        SetButtonImage(kPlay, playing ? 6 : 2);
        SetButtonPressed(kPlay, playing);
    }
    if (FindButtonIndexFromId(kFrameBack) >= 0)
        SetButtonImage(kFrameBack, playing ? 0 : 1);
    if (FindButtonIndexFromId(kFrameForward) >= 0)
        SetButtonImage(kFrameForward, playing ? 5 : 4);
}

// These defaults report failure. E_NOTIMPL is negative, so with them in place Duration() becomes
// zero and CanEnableButtons returns false.
long CFilterGraphVideoControls::GetState(QuarnGraphState&, long, bool*) const { return E_NOTIMPL; }
long CFilterGraphVideoControls::SetState(QuarnGraphState) { return E_NOTIMPL; }
long CFilterGraphVideoControls::GetExcerptPosition(CTPos&) const { return E_NOTIMPL; }
long CFilterGraphVideoControls::GetExcerptDuration(CTPos&) const { return E_NOTIMPL; }
long CFilterGraphVideoControls::ExcerptSeek(CTPos) { return E_NOTIMPL; }
long CFilterGraphVideoControls::ExcerptGotoStart() { return E_NOTIMPL; }
long CFilterGraphVideoControls::ExcerptGotoEnd() { return E_NOTIMPL; }
long CFilterGraphVideoControls::ExcerptFrameForward() { return E_NOTIMPL; }
long CFilterGraphVideoControls::ExcerptFrameBack() { return E_NOTIMPL; }

// --- CExtDeviceVideoControls --------------------------------------------------

using S = CExtDeviceVideoControls::State;

// A row holds the current state, a button and the state that pressing it leads to. Pressing rewind
// while Playing gives PlayScanBackward, and the release table brings it back to Playing. The four
// scan states have no rows here, so presses during a scan do nothing. ProcessButton walks the rows
// until EndOfTable, so that row must stay last.
const CExtDeviceVideoControls::tagStateTable CExtDeviceVideoControls::s_ButtonDownStateTable[] = {
    { S::Stopped, kStop, S::Stopped }, { S::Stopped, kPlay, S::Playing },
    { S::Stopped, kRewind, S::Rewinding }, { S::Stopped, kFForward, S::FastForwarding },
    { S::Playing, kStop, S::Stopped }, { S::Playing, kPlay, S::Paused },
    { S::Playing, kRewind, S::PlayScanBackward }, { S::Playing, kFForward, S::PlayScanForward },
    { S::Paused, kStop, S::Stopped }, { S::Paused, kPlay, S::Playing },
    { S::Paused, kRewind, S::PauseScanBackward }, { S::Paused, kFForward, S::PauseScanForward },
    { S::Rewinding, kStop, S::Stopped }, { S::Rewinding, kPlay, S::Playing },
    { S::Rewinding, kRewind, S::Rewinding }, { S::Rewinding, kFForward, S::FastForwarding },
    { S::FastForwarding, kStop, S::Stopped }, { S::FastForwarding, kPlay, S::Playing },
    { S::FastForwarding, kRewind, S::Rewinding }, { S::FastForwarding, kFForward, S::FastForwarding },
    { S::EndOfTable, 0, S::EndOfTable },
};

// Only scans react to a release, and only to the button of their own direction. Play and pause
// scans are separate states so that the release knows where to return.
const CExtDeviceVideoControls::tagStateTable CExtDeviceVideoControls::s_ButtonUpStateTable[] = {
    { S::PlayScanBackward, kRewind, S::Playing },
    { S::PlayScanForward, kFForward, S::Playing },
    { S::PauseScanBackward, kRewind, S::Paused },
    { S::PauseScanForward, kFForward, S::Paused },
    { S::EndOfTable, 0, S::EndOfTable },
};

IMPLEMENT_DYNAMIC(CExtDeviceVideoControls, CButtonBar)

BEGIN_MESSAGE_MAP(CExtDeviceVideoControls, CButtonBar)
    ON_BN_CLICKED(ID_AVUI_TRANSPORT_PLAY, &CExtDeviceVideoControls::OnPlayClick)
    ON_BN_CLICKED(ID_AVUI_TRANSPORT_STOP, &CExtDeviceVideoControls::OnStopClick)
    ON_CONTROL(1, ID_AVUI_TRANSPORT_REWIND, &CExtDeviceVideoControls::OnRewindPressed)
    ON_CONTROL(2, ID_AVUI_TRANSPORT_REWIND, &CExtDeviceVideoControls::OnRewindReleased)
    ON_CONTROL(1, ID_AVUI_TRANSPORT_FFORWARD, &CExtDeviceVideoControls::OnFForwardPressed)
    ON_CONTROL(2, ID_AVUI_TRANSPORT_FFORWARD, &CExtDeviceVideoControls::OnFForwardReleased)
END_MESSAGE_MAP()

const CButtonBar::tagBar& CExtDeviceVideoControls::Description()
{
    static const tagButton buttons[] = {
        { kRewind, 0, IDS_AVUI_TRANSPORT_BACKWARD, 0 },
        { kPlay, 2, IDS_AVUI_TRANSPORT_PLAY, 0 },
        { kStop, 3, IDS_AVUI_TRANSPORT_STOP, 0 },
        { kFForward, 5, IDS_AVUI_TRANSPORT_FORWARD, 0 },
    };
    static const tagBar bar { IDB_AVUI_TRANSPORT, 4, 22, buttons, 10, 20 };
    return bar;
}

CExtDeviceVideoControls::~CExtDeviceVideoControls()
{
    // The observer was handed a pointer to this bar, so it must be cleared before the bar is gone.
    if (m_observer != nullptr)
        m_observer->SetExtDeviceController(nullptr);
    m_observer = nullptr;
    m_options.Reset();
}

BOOL CExtDeviceVideoControls::Create(UINT id, CWnd* parent, const RECT* rect, bool fit)
{
    BOOL created = FALSE;
    {
        CResourceScope resources;
        created = CButtonBar::Create(id, Description(), parent, rect, fit);
    }
    m_controlsEnabled = true;
    UpdateControls();
    return created;
}

QUIHotButton* CExtDeviceVideoControls::CreateButton(bool styleFlag) const
{
    return new QUIHotButton(styleFlag ? 1 : 0);
}

void CExtDeviceVideoControls::SetExtDeviceObserver(CExtDeviceObserver* observer, CGraphOptions* options)
{
    if (m_observer != nullptr)
        m_observer->SetExtDeviceController(nullptr);
    m_options.Reset();
    m_observer = nullptr;
    if (observer != nullptr) {
        m_options = options;
        m_observer = observer;
        // Options and observer are stored before this call, so they are in place if the observer
        // reports back at once.
        m_observer->SetExtDeviceController(this);
        m_controlsEnabled = true;
    } else {
        m_devicePresent = false;
        m_controlsEnabled = false;
    }
    UpdateControls();
}

void CExtDeviceVideoControls::EnableControls(bool enable)
{
    m_controlsEnabled = enable;
    UpdateControls();
}

void CExtDeviceVideoControls::UpdateControls()
{
    const bool enable = m_devicePresent && m_controlsEnabled;
    for (UINT id : { kRewind, kPlay, kStop, kFForward })
        EnableButton(id, enable);
}

void CExtDeviceVideoControls::OnStartCapture()
{
    if (m_controlsEnabled && m_devicePresent && GetState() != Playing) {
        ButtonDown(kPlay);
        ButtonUp(kPlay);
    }
}

void CExtDeviceVideoControls::OnStopCapture()
{
    // Play pressed while Playing leads to Paused, so the end of a capture pauses the device and
    // does not stop it.
    if (m_controlsEnabled && m_devicePresent && GetState() == Playing) {
        ButtonDown(kPlay);
        ButtonUp(kPlay);
    }
}

void CExtDeviceVideoControls::OnPlayClick()
{
    ButtonDown(kPlay);
    ButtonUp(kPlay);
}

void CExtDeviceVideoControls::OnStopClick()
{
    ButtonDown(kStop);
    ButtonUp(kStop);
}

void CExtDeviceVideoControls::ButtonDown(UINT id)
{
    ProcessButton(id, s_ButtonDownStateTable);
}

void CExtDeviceVideoControls::ButtonUp(UINT id)
{
    ProcessButton(id, s_ButtonUpStateTable);
}

void CExtDeviceVideoControls::ProcessButton(UINT id, const tagStateTable* table)
{
    const State current = GetState();
    State next = current;
    bool found = false;
    for (const tagStateTable* row = table; row->current != EndOfTable; ++row)
        if (row->current == current && row->command == id) {
            next = row->next;
            found = true;
            break;
        }
    // No row, or a row leading back to the same state such as rewind while Rewinding, sends
    // nothing.
    if (!found || next == current)
        return;
    // Indexed by State, so the order must follow the enum. Play and pause scans share a value: 26
    // backward, 24 forward.
    static const long kTransport[] = { 4, 3, 5, 8, 7, 26, 24, 26, 24 };
    long transport = kTransport[next];
    long hr = m_options ? m_options->Set(GO_TransportState, transport) : E_POINTER;
    // When a scan is refused, plain winding is tried: 26 becomes 8 and 24 becomes 7. The state
    // changes to Rewinding or FastForwarding to match. Those have no release rows, so winding goes
    // on after the button is let go.
    if (hr < 0 && (transport == 26 || transport == 24)) {
        const bool backward = transport == 26;
        transport = backward ? 8 : 7;
        next = backward ? Rewinding : FastForwarding;
        hr = m_options ? m_options->Set(GO_TransportState, transport) : E_POINTER;
    }
    if (hr < 0) {
        DeviceError(hr);
        return;
    }
    // Assigned after the option call, so it overrides a state that a notification may have stored
    // meanwhile. On failure the old state stands.
    m_state = next;
}

void CExtDeviceVideoControls::DeviceError(long hr)
{
    CResourceScope resources;
    CString format, text;
    format.LoadString(IDS_AVUI_DEVICE_ERROR);
    text.Format(format, static_cast<unsigned>(hr));
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void CExtDeviceVideoControls::NotifyStateChanged(QuarnExtDeviceTransport transport)
{
    bool rewind = false, play = false, stop = false, fforward = false;
    if (transport == QuarnExtDevice_Available) {
        m_devicePresent = true;
        m_state = Stopped;
        CList<long, long> values;
        // The device counts as controllable only if the option's list of values contains 1.
        if (m_options && m_options->GetList(GO_TransportState, values) >= 0 && values.Find(1) != nullptr) {
            m_controllable = true;
            UpdateControls();
        }
    } else if (transport == QuarnExtDevice_Unavailable) {
        m_devicePresent = false;
        m_controllable = false;
        m_state = Stopped;
        UpdateControls();
    }
    if (m_devicePresent && m_controllable) {
        switch (static_cast<LONG>(transport)) {
        case 3:
            play = true;
            SetButtonImage(kPlay, 6);
            m_state = Playing;
            break;
        case 4:
            stop = true;
            SetButtonImage(kPlay, 2);
            m_state = Stopped;
            break;
        case 5:
            play = true;
            SetButtonImage(kPlay, 2);
            m_state = Paused;
            break;
        case 7:
            fforward = true;
            m_state = FastForwarding;
            break;
        case 8:
            rewind = true;
            m_state = Rewinding;
            break;
        case 24:
        case 25:
            SetButtonImage(kPlay, 2);
            fforward = play = true;
            // Both kinds of scan arrive as the same values, so a scan already known is kept.
            // Otherwise the pause variant is assumed, and releasing the button leads to Paused.
            if (m_state != PlayScanForward && m_state != PauseScanForward)
                m_state = PauseScanForward;
            break;
        case 26:
        case 27:
            SetButtonImage(kPlay, 2);
            rewind = play = true;
            if (m_state != PlayScanBackward && m_state != PauseScanBackward)
                m_state = PauseScanBackward;
            break;
        default:
            break;
        }
    }
    SetButtonPressed(kRewind, rewind);
    SetButtonPressed(kPlay, play);
    SetButtonPressed(kStop, stop);
    SetButtonPressed(kFForward, fforward);
}

} // namespace QuarnAV::UI
