/*
 * Runs the audio CD page of the capture dialog: the user picks a drive and a track, plays, scans
 * or seeks, and captures from the CD input. The tab owns one CCDControl, which the two combos, the
 * button bar and the slider share by plain pointer. User actions go to the control, and its
 * observers get media, track, state and time changes back. The combos are attached only while the
 * tab is active, the buttons and slider from OnInitDialog on; observers must let go of the control
 * before it is deleted.
 */
#include "AVUI/CaptureCDTab.h"

#include "AVUI/CaptureOptionPages.h"
#include "AVUI/Module.h"
#include "AVPreview/PopulateDriveCombo.h"
#include "export/capture/CaptureManager.h"
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"

#include "CapturePagesRes.h"
#include "CaptureUIRes.h"

#include <datetimeapi.h>

#include <iterator>
#include <new>

namespace QuarnAV::UI {

namespace {

// Engine ticks in one millisecond. A second is 8,820,000,000 ticks, more than 32 bits hold, so the
// arithmetic has to stay in LONGLONG.
constexpr LONGLONG kTicksPerMs = 8820000;
// Four times real time: engine ticks a scan moves for each millisecond held.
constexpr LONGLONG kScanTicksPerMs = 4 * kTicksPerMs;

} // namespace

// ---------------------------------------------------------------------------
// AutoPlay

UINT CDisableAutoRun::m_nMessage = ::RegisterWindowMessageW(L"QueryCancelAutoPlay");

// Answers the shell's question whether AutoPlay may start: a result of 1 cancels it. The message
// counts as handled even when m_disabled is false, and the result is then left as it came.
BOOL CDisableAutoRun::OnWndMsg(UINT message, WPARAM, LPARAM, LRESULT* result)
{
    // RegisterWindowMessage returns 0 on failure, and 0 is also WM_NULL, so an unregistered
    // message must not match.
    if (message == 0 || message != m_nMessage)
        return FALSE;
    if (m_disabled && result)
        *result = 1;
    return TRUE;
}

// ---------------------------------------------------------------------------
// Drives

BEGIN_MESSAGE_MAP(CCDDeviceCombo, CComboBox)
    ON_CONTROL_REFLECT_EX(CBN_SELENDOK, &CCDDeviceCombo::OnSelEndOk)
END_MESSAGE_MAP()

long CCDDeviceCombo::SetCDControl(CCDControl* control)
{
    m_control = control;
    if (GetSafeHwnd())
        EnableWindow(control != nullptr);
    return 0;
}

// Lists the CD drives, selects the first and opens it, so with a control attached, filling the
// combo also closes the device that was open. An empty list only disables the combo.
long CCDDeviceCombo::PopulateCombo()
{
    if (!GetSafeHwnd())
        return E_FAIL;
    ResetContent();
    CPopulateDriveCombo filler;
    filler.AddDriveType(DRIVE_CDROM);
    const long hr = filler.Populate(this);
    if (hr < 0)
        return hr;
    if (SetCurSel(0) != CB_ERR) {
        // SetCurSel sends no CBN_SELENDOK, so the drive has to be opened by hand.
        OpenSelected();
        EnableWindow(m_control != nullptr);
    } else {
        EnableWindow(FALSE);
    }
    return hr;
}

BOOL CCDDeviceCombo::OnSelEndOk()
{
    OpenSelected();
    return FALSE;
}

void CCDDeviceCombo::OpenSelected()
{
    // The old device is closed before another is opened; if closing fails, the switch is given up.
    if (!m_control || m_control->CloseDevice() < 0)
        return;
    const int item = GetCurSel();
    if (item == CB_ERR)
        return;
    CString name;
    if (CDriveVisitor::DriveNumberToString(int(GetItemData(item)), name) >= 0)
        m_control->OpenDevice(name, true);
}

// ---------------------------------------------------------------------------
// Tracks

BEGIN_MESSAGE_MAP(CCDTrackCombo, CComboBox)
    ON_CONTROL_REFLECT_EX(CBN_SELENDOK, &CCDTrackCombo::OnSelEndOk)
END_MESSAGE_MAP()

CCDTrackCombo::~CCDTrackCombo()
{
    if (m_control)
        m_control->RemoveObserver(this);
}

// Moves the observer registration from the old control to the new one, then fills the list. The
// result comes from the last registration call, not from PopulateCombo. With null the items stay
// and only the link is cut.
long CCDTrackCombo::SetCDControl(CCDControl* control)
{
    long hr = 0;
    if (m_control)
        hr = m_control->RemoveObserver(this);
    m_control = control;
    if (control) {
        hr = control->AddObserver(this);
        PopulateCombo();
    }
    return hr;
}

// Rebuilds the list by asking the control track by track, counting from 1. A failing GetTrack or
// GetDuration ends the loop but keeps the entries already added, and the combo is enabled if there
// are any.
long CCDTrackCombo::PopulateCombo()
{
    if (!GetSafeHwnd())
        return 0;
    CResourceScope scope;
    long hr = 0;
    try {
        ResetContent();
        unsigned long count = 0;
        if (m_control)
            hr = m_control->GetTrackCount(count);
        const CString timeFormat = ResourceString(IDS_AVUI_CD_TIME_FORMAT);
        const CString itemFormat = ResourceString(IDS_AVUI_CD_TRACK_ITEM);
        for (unsigned long i = 1; hr >= 0 && i <= count; ++i) {
            CCDControl::CTrack track;
            if ((hr = m_control->GetTrack(i, track)) < 0)
                break;
            bool audio = false;
            if (track.GetType(audio) < 0 || !audio)
                continue;
            CTPos duration;
            if ((hr = track.GetDuration(duration)) < 0)
                break;
            const LONGLONG ms = duration.GetSamples() / kTicksPerMs;
            // GetTimeFormat takes a time of day, so the length is written as one: 225,500 ms
            // becomes 3 minutes, 45 seconds and 500 ms.
            SYSTEMTIME time {};
            time.wMinute = WORD(ms / 60000);
            time.wSecond = WORD((ms / 1000) % 60);
            time.wMilliseconds = WORD(ms % 1000);
            if (time.wMinute > 59) {
                // Past an hour the system cannot write it; no audio CD is that long.
                hr = E_FAIL;
                break;
            }
            wchar_t text[64] = {};
            if (!::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &time, timeFormat, text, int(std::size(text))))
                return E_FAIL;
            CString item;
            item.Format(itemFormat, int(i), text);
            AddString(item);
        }
        EnableWindow(GetCount() > 0);
    } catch (CMemoryException* e) {
        // MFC throws its exceptions by pointer, so the handler has to delete this one.
        e->Delete();
        return E_OUTOFMEMORY;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return hr;
}

void CCDTrackCombo::OnMediaChanged(CCDControl::ChangeEvent)
{
    PopulateCombo();
}

// SetCurSel raises no CBN_SELENDOK, so following the player does not cause a seek back.
void CCDTrackCombo::OnTrackChanged(unsigned long track)
{
    if (GetSafeHwnd())
        SetCurSel(int(track) - 1);
}

BOOL CCDTrackCombo::OnSelEndOk()
{
    const int item = GetCurSel();
    if (m_control && item != CB_ERR)
        m_control->SeekToTrack(static_cast<unsigned long>(item + 1));
    return FALSE;
}

// ---------------------------------------------------------------------------
// Player buttons

BEGIN_MESSAGE_MAP(CCDButtons, CButtonBar)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

const CButtonBar::tagBar& CCDButtons::Description()
{
    static const tagButton buttons[] = {
        { ID_AVUI_TRANSPORT_FRAME_BACK, 1, 0, 0 },     // previous track
        { ID_AVUI_TRANSPORT_REWIND, 0, 0, 0 },         // scan backwards
        { ID_AVUI_TRANSPORT_PLAY, 2, 0, 0 },           // play; pause while playing
        { ID_AVUI_TRANSPORT_STOP, 3, 0, 0 },
        { ID_AVUI_TRANSPORT_FFORWARD, 5, 0, 0 },       // scan forwards
        { ID_AVUI_TRANSPORT_FRAME_FORWARD, 4, 0, 0 },  // next track
    };
    static const tagBar bar { IDB_AVUI_TRANSPORT, 6, 22, buttons, 10, 20 };
    return bar;
}

CCDButtons::~CCDButtons()
{
    if (m_control)
        m_control->RemoveObserver(this);
}

// The buttons start disabled and wait for OnMediaChanged to report a disc. Registration comes
// after the window exists, since the callbacks do nothing without one.
BOOL CCDButtons::Create(UINT id, CWnd* parent, CCDControl* control)
{
    m_control = control;
    const BOOL created = CButtonBar::Create(id, Description(), parent, nullptr, true);
    EnableButtons(false);
    if (control)
        control->AddObserver(this);
    return created;
}

void CCDButtons::OnMediaChanged(CCDControl::ChangeEvent event)
{
    if (GetSafeHwnd())
        EnableButtons(event == CCDControl::MediaArrived);
}

void CCDButtons::OnStateChanged(CCDControl::State newState, CCDControl::State)
{
    if (!GetSafeHwnd() || FindButtonIndexFromId(ID_AVUI_TRANSPORT_STOP) < 0
        || FindButtonIndexFromId(ID_AVUI_TRANSPORT_PLAY) < 0)
        return;
    // Only Playing and Stopped press a button; in other states both are up. Image 2 is the one
    // PLAY has in Description(), and 6 stands in for it while playing.
    bool playPressed = false, stopPressed = false;
    UINT playImage = 2;
    switch (newState) {
    case CCDControl::Playing:
        playPressed = true;
        playImage = 6;
        break;
    case CCDControl::Stopped: stopPressed = true; break;
    default: break;
    }
    SetButtonPressed(ID_AVUI_TRANSPORT_PLAY, playPressed);
    SetButtonPressed(ID_AVUI_TRANSPORT_STOP, stopPressed);
    SetButtonImage(ID_AVUI_TRANSPORT_PLAY, playImage);
}

// Handles the transport commands here instead of routing them on: code 0 is a click, while
// kPressed and kReleased start and end a scan. Other codes for these IDs are swallowed. A call
// with handlerInfo only asks who handles the command, so it must trigger nothing and goes to the
// base class.
BOOL CCDButtons::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    const bool ours = id == ID_AVUI_TRANSPORT_FRAME_BACK || id == ID_AVUI_TRANSPORT_PLAY
                      || id == ID_AVUI_TRANSPORT_STOP || id == ID_AVUI_TRANSPORT_FRAME_FORWARD
                      || id == ID_AVUI_TRANSPORT_REWIND || id == ID_AVUI_TRANSPORT_FFORWARD;
    if (!ours || handlerInfo)
        return CButtonBar::OnCmdMsg(id, code, extra, handlerInfo);
    if (!m_control)
        return TRUE;
    const ULONGLONG now = ::GetTickCount64();
    if (code == 0) {
        switch (id) {
        case ID_AVUI_TRANSPORT_FRAME_BACK: m_control->SeekToPreviousTrack(); break;
        case ID_AVUI_TRANSPORT_FRAME_FORWARD: m_control->SeekToNextTrack(); break;
        case ID_AVUI_TRANSPORT_STOP: m_control->Stop(); break;
        case ID_AVUI_TRANSPORT_PLAY: {
            CCDControl::State state = CCDControl::Undetermined;
            if (m_control->GetState(state) >= 0) {
                if (state == CCDControl::Playing)
                    m_control->Pause();
                else
                    m_control->Play();
            }
            break;
        }
        default: break;
        }
    } else if (code == QUIHotButton::kPressed && id == ID_AVUI_TRANSPORT_REWIND) {
        StartScanning(ScanBackwards, now);
    } else if (code == QUIHotButton::kPressed && id == ID_AVUI_TRANSPORT_FFORWARD) {
        StartScanning(ScanForwards, now);
    } else if (code == QUIHotButton::kReleased && (id == ID_AVUI_TRANSPORT_REWIND || id == ID_AVUI_TRANSPORT_FFORWARD)) {
        if (m_scanMode != NoScan)
            StopScanning();
    }
    return TRUE;
}

// Records where the scan began and the limits it may reach, since ScanStep measures from these and
// not from the last position. The lower limit is the start of track 1, which need not be position
// 0.
void CCDButtons::StartScanning(ScanMode mode, ULONGLONG now)
{
    if (!m_control)
        return;
    m_scanMode = mode;
    m_scanStartTick = now;
    m_control->GetPosition(m_scanStartPosition);
    CCDControl::CTrack first;
    m_firstTrackStart = CTPos();
    if (m_control->GetTrack(1, first) >= 0)
        first.GetStart(m_firstTrackStart);
    m_control->GetMediaDuration(m_duration);
    // ScanStep works from elapsed time, so timer ticks that come later than 200 ms do not slow the
    // scan.
    if (GetSafeHwnd())
        m_scanTimer = SetTimer(kScanTimer, 200, nullptr);
}

// Clears the scan state but leaves the player as the last step set it. It may be called with no
// scan running, as OnDestroy does.
void CCDButtons::StopScanning()
{
    if (m_scanTimer && GetSafeHwnd())
        KillTimer(m_scanTimer);
    m_scanTimer = 0;
    m_scanMode = NoScan;
    m_scanStartTick = 0;
    m_scanStartPosition = CTPos();
    m_firstTrackStart = CTPos();
    m_duration = CTPos();
}

// Puts the player four times the held time away from the start position: after 500 ms the offset
// is 500 * 35,280,000 = 17,640,000,000 ticks, or 2 seconds, negative when scanning backwards.
// Passing either limit stops the scan and pauses there.
void CCDButtons::ScanStep(ULONGLONG now)
{
    if (m_scanMode == NoScan || !m_control)
        return;
    LONGLONG offset = LONGLONG(now - m_scanStartTick) * kScanTicksPerMs;
    if (m_scanMode == ScanBackwards)
        offset = -offset;
    const CTPos target(m_scanStartPosition.GetSamples() + offset);
    if (target < m_firstTrackStart) {
        // The seek must come before StopScanning, which resets m_firstTrackStart and m_duration.
        m_control->SetPosition(m_firstTrackStart);
        StopScanning();
        m_control->Pause();
    } else if (target >= m_duration) {
        m_control->SetPosition(CTPos(m_duration.GetSamples() - 1));
        StopScanning();
        m_control->Pause();
    } else {
        m_control->SetPosition(target);
        m_control->Play();
    }
}

void CCDButtons::OnTimer(UINT_PTR id)
{
    if (id == kScanTimer && m_scanTimer)
        ScanStep(::GetTickCount64());
    else
        CWnd::OnTimer(id);
}

void CCDButtons::OnDestroy()
{
    // The timer has to be killed while the window handle still exists.
    StopScanning();
    CWnd::OnDestroy();
}

// ---------------------------------------------------------------------------
// Time slider

CCDTimeSlider::~CCDTimeSlider()
{
    if (m_control)
        m_control->RemoveObserver(this);
}

long CCDTimeSlider::SetCDControl(CCDControl* control)
{
    if (m_control)
        m_control->RemoveObserver(this);
    m_control = control;
    return control ? control->AddObserver(this) : 0;
}

void CCDTimeSlider::OnMediaChanged(CCDControl::ChangeEvent event)
{
    if (!GetSafeHwnd())
        return;
    const bool present = event == CCDControl::MediaArrived;
    EnableWindow(present);
    if (!present)
        SetPos(0.0);
}

// The slider covers the current track, not the disc: 30 s played with 90 s left gives 30 / 120 =
// 0.25. A zero total shows 0 instead of dividing. During a drag the user's position wins.
void CCDTimeSlider::OnTimeRemaining(const CTPos& inTrack, const CTPos& trackLeft, const CTPos&, const CTPos&)
{
    if (!GetSafeHwnd() || m_dragging)
        return;
    const double whole = double(inTrack.GetSamples()) + double(trackLeft.GetSamples());
    SetPos(whole > 0 ? double(inTrack.GetSamples()) / whole : 0.0);
}

// Pauses for the length of the drag and remembers whether DoDragEnd has to resume. An unreadable
// state counts as not playing, so playback is not started afterwards.
void CCDTimeSlider::DoDragBegin(UINT, CPoint)
{
    m_wasPlaying = false;
    CCDControl::State state = CCDControl::Undetermined;
    if (!m_control || m_control->GetState(state) < 0)
        return;
    m_wasPlaying = state == CCDControl::Playing;
    if (m_wasPlaying)
        m_control->Pause();
}

// Turns the point into a fraction of the current track and seeks there: in a track that starts at
// 120 s and lasts 200 s, 0.25 leads to 120 + 50 = 170 s. If the track cannot be read or has no
// length, nothing moves.
void CCDTimeSlider::DoDrag(UINT, CPoint point)
{
    if (!m_control)
        return;
    unsigned long index = 0;
    CTPos inTrack;
    if (m_control->GetPosition(index, inTrack) < 0)
        return;
    CCDControl::CTrack track;
    CTPos start, duration;
    if (m_control->GetTrack(index, track) < 0 || track.GetStart(start) < 0 || track.GetDuration(duration) < 0
        || duration.GetSamples() == 0)
        return;
    const double fraction = GetPosFromPoint(point);
    SetPos(fraction);
    CTPos position;
    position.SetSeconds(start.GetSeconds() + fraction * duration.GetSeconds());
    m_control->SetPosition(position);
}

void CCDTimeSlider::DoDragEnd(UINT, CPoint)
{
    if (m_control && m_wasPlaying)
        m_control->Play();
    m_wasPlaying = false;
}

// ---------------------------------------------------------------------------
// The tab

CCaptureCDTabDialog::CCaptureCDTabDialog(CCaptureTabDialogPersist* persist, CCapturedMediaList* media)
    : CCaptureAVTabDialog(persist, media, IDD_AVUI_CAPTURE_CD_TAB), m_cd(CreateCDControl())
{
}

// The order matters. The destructors of the track combo and the slider run after this body and
// call RemoveObserver on a control they still hold, so they are detached, and the buttons deleted,
// before m_cd goes.
CCaptureCDTabDialog::~CCaptureCDTabDialog()
{
    if (GetSafeHwnd())
        DestroyWindow();
    delete m_buttons;
    m_buttons = nullptr;
    m_tracks.SetCDControl(nullptr);
    m_drives.SetCDControl(nullptr);
    m_slider.SetCDControl(nullptr);
    if (m_cd) {
        m_cd->CloseDevice();
        delete m_cd;
        m_cd = nullptr;
    }
}

void CCaptureCDTabDialog::InitFileTypes()
{
    Kernel::CPtr<CCaptureOptionPages> wav(new CWavCaptureOptionPages(m_manager.Get()));
    wav->BuildPages();
    AddFileType(wav.Get());
}

void CCaptureCDTabDialog::DoDataExchange(CDataExchange* pDX)
{
    CCaptureAVTabDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_AVUI_CD_TRACK, m_tracks);
    DDX_Control(pDX, IDC_AVUI_CD_DRIVE, m_drives);
}

BOOL CCaptureCDTabDialog::OnInitDialog()
{
    const BOOL result = CCaptureAVTabDialog::OnInitDialog();
    // The static control only marks the place in the dialog template; its ID and rectangle pass to
    // the button bar.
    const CRect rect = DestroyStaticAndGetRect(this, IDC_AVUI_CD_PLAYER);
    m_buttons = new CCDButtons;
    if (m_buttons->Create(IDC_AVUI_CD_PLAYER, this, m_cd) && !rect.IsRectEmpty())
        m_buttons->MoveWindow(rect);
    m_slider.Create(IDC_AVUI_CD_SLIDER, this, nullptr, true);
    m_slider.SetCDControl(m_cd);
    return result;
}

// Attaches the track list before the drive list, because PopulateCombo opens the first drive and
// the track list is then already observing. Returning 0 keeps the page from becoming active.
BOOL CCaptureCDTabDialog::OnSetActive()
{
    const BOOL active = CCaptureAVTabDialog::OnSetActive();
    if (!active)
        return 0;
    const long tracks = m_tracks.SetCDControl(m_cd);
    if (tracks < 0)
        return 0;
    m_drives.SetCDControl(m_cd);
    const long drives = m_drives.PopulateCombo();
    // A failure still shows the page: the code is not zero.
    return tracks >= 0 && drives >= 0 ? 1 : BOOL(drives);
}

// The base class may refuse to leave, and then the player stays connected. Otherwise the combos
// let go first, so the track list gets no callbacks from the device being closed.
BOOL CCaptureCDTabDialog::OnKillActive()
{
    if (!CCaptureAVTabDialog::OnKillActive())
        return 0;
    m_tracks.SetCDControl(nullptr);
    m_drives.SetCDControl(nullptr);
    if (m_cd) {
        m_cd->Stop();
        m_cd->CloseDevice();
    }
    return 1;
}

// Once the base class has built the graph, selects the first audio input whose name contains the
// CD text from the resources. Finding none, or no options at all, is not an error, and the input
// in force stays.
long CCaptureCDTabDialog::CreateGraph()
{
    CResourceScope scope;
    const long hr = CCaptureAVTabDialog::CreateGraph();
    if (hr < 0)
        return hr;
    CExportOptions* options = m_manager->GetCaptureOptions();
    if (!options)
        return 0;
    CStringList inputs;
    if (options->GetList(GO_AudioInputSource, inputs) < 0)
        return 0;
    const CString cd = ResourceString(IDS_AVUI_CD_INPUT);
    for (POSITION at = inputs.GetHeadPosition(); at;) {
        const CString& input = inputs.GetNext(at);
        if (input.Find(cd) >= 0) {
            options->Set(GO_AudioInputSource, input.GetString());
            break;
        }
    }
    return 0;
}

BOOL CCaptureCDTabDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (m_autoRun.OnWndMsg(message, wParam, lParam, result))
        return TRUE;
    return CCaptureAVTabDialog::OnWndMsg(message, wParam, lParam, result);
}

} // namespace QuarnAV::UI
