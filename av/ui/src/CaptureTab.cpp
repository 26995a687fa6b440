/*
 * Runs live capture on one tab: builds a preview graph for the chosen file type, records from it
 * and hands the finished file to the main window. Button presses go through SetCaptureState, which
 * runs a transition and then stores the new state. The end of a recording arrives later, as a
 * notice in OnMsg, and m_stopping covers the gap. Rebuilds keep one order: StopPreview,
 * OnPreDestroyGraph, teardown, creation, RestartPreview. Choices live in the manager's options
 * while a graph exists and are copied into the option pages before it goes.
 */
#include "AVUI/CaptureTab.h"

#include "AVUI/CaptureDeviceConfigDlg.h"
#include "AVUI/CaptureOptionPages.h"
#include "AVUI/ExportFile.h"
#include "AVUI/Module.h"
#include "AVUI/TimeText.h"
#include "export/capture/CaptureManager.h"
#include "export/capture/CapturedMedia.h"
#include "export/capture/DXDeviceSelector.h"
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"

#include "engine/time/TPos.h"

#include <AVPreview/CaptureSurface.h>
#include <Common/FileName.h>
#include <dbt.h>

#include "CapturePagesRes.h"
#include "CaptureUIRes.h"
#include "QuarnAVUIURes.h"

namespace QuarnAV::UI {

namespace {

constexpr UINT_PTR kEnumDevicesTimer = 998;
constexpr UINT_PTR kCaptureTimer = 999;
// The tab posts these to itself, so that a rebuild or refresh runs after the handler that asked
// for it has returned. For the reinit message a nonzero wParam keeps a failed restart quiet, and 0
// lets it be reported.
constexpr UINT WM_AVUI_REINIT_CAPTURE = WM_APP + 0x5E3;
constexpr UINT WM_AVUI_CAPTURE_OPTION_CHANGED = WM_APP + 0x5E4;
// Constructor and destructor both walk this list, so a notice added here is registered and removed
// without further code, but it does nothing until OnMsg has a case for it.
constexpr UINT kNotices[] = { kCaptureDoneMessage, kDeviceLostMessage, kPreviewAbortMessage,
                              kDevicesChangedMessage };
// Scale from milliseconds to CTPos units: 1000 ms become 8,820,000,000, which no longer fits 32
// bits, so OnTimer widens the elapsed time to LONGLONG before it multiplies.
constexpr LONGLONG kTicksPerMillisecond = 8820000;
constexpr UINT kGaugeStyle = 512;

// What each button asks for, by the state it is pressed in.
constexpr CCaptureAVTabDialog::CaptureState kOnRecord[] = {
    CCaptureAVTabDialog::RecordState, CCaptureAVTabDialog::PauseRecordState, CCaptureAVTabDialog::StopState,
    CCaptureAVTabDialog::StopState };
constexpr CCaptureAVTabDialog::CaptureState kOnPause[] = {
    CCaptureAVTabDialog::PauseState, CCaptureAVTabDialog::StopState, CCaptureAVTabDialog::RecordState,
    CCaptureAVTabDialog::PauseRecordState };

// Enabled and pressed, Capture, Standby and Stop, by state.
struct ButtonRow
{
    bool captureOn, capturePressed, standbyOn, standbyPressed, stopOn, stopPressed;
};
// Rows follow the values of CaptureState, as the two tables above do: rest, standby before a
// recording, standby within one, recording. Reordering the enum means reordering all three tables.
// An example path: Standby at rest gives PauseState, Capture then gives PauseRecordState, and
// Standby again gives RecordState.
constexpr ButtonRow kButtons[] = {
    { true, false, true, false, false, false },
    { true, false, true, true, false, false },
    { false, true, true, true, true, false },
    { false, true, true, false, true, false },
};

// A value outside 0 to 3 falls back to 0, the row for rest, so the four-entry tables are not read
// past their ends.
int StateIndex(LONG state)
{
    return state >= 0 && state <= 3 ? static_cast<int>(state) : 0;
}

CString Text(UINT id)
{
    // The scope has to be open while the string is loaded. The returned CString carries its own
    // text and can outlive it.
    CResourceScope scope;
    return ResourceString(id);
}

} // namespace

BEGIN_MESSAGE_MAP(CCaptureAVTabDialog, CGraphOptionUIPage)
    ON_COMMAND(ID_AVUI_CAPTURE_RECORD, &CCaptureAVTabDialog::OnRecord)
    ON_COMMAND(ID_AVUI_CAPTURE_STANDBY, &CCaptureAVTabDialog::OnPause)
    ON_COMMAND(ID_AVUI_CAPTURE_STOP, &CCaptureAVTabDialog::OnStop)
    ON_CBN_SELENDOK(IDC_AVUI_FILE_TYPE, &CCaptureAVTabDialog::OnSelectFileType)
    ON_NOTIFY(QuarnUiGdi::GN_AREACHANGED, IDC_AVUI_DISK_SPACE, &CCaptureAVTabDialog::OnNotifyDiskSpaceAreaChanged)
    ON_WM_TIMER()
    ON_MESSAGE(WM_DEVICECHANGE, &CCaptureAVTabDialog::OnDeviceChange)
    ON_MESSAGE(WM_AVUI_REINIT_CAPTURE, &CCaptureAVTabDialog::OnReinitCapture)
    ON_MESSAGE(WM_AVUI_CAPTURE_OPTION_CHANGED, &CCaptureAVTabDialog::OnCaptureOptionChanged)
    ON_MESSAGE(WM_AVUI_CONFIG_CAPTURE_DEVICE, &CCaptureAVTabDialog::OnConfigCaptureDevice)
    ON_MESSAGE(WM_AVUI_DEVICE_PROPERTIES, &CCaptureAVTabDialog::OnDeviceProperties)
END_MESSAGE_MAP()

CCaptureAVTabDialog::CCaptureAVTabDialog(CCaptureTabDialogPersist* persist, CCapturedMediaList* media,
                                         UINT dialogId)
    : CGraphOptionUIPage(dialogId, IDC_AVUI_OPTION_LIST, IDC_AVUI_OPTION_AREA), m_persist(persist), m_media(media)
{
    InstallCaptureSurfaces();
    m_manager = new CCaptureManager;
    for (UINT notice : kNotices)
        m_manager->GetNotifyWnd()->AddHandler(notice, this);
}

CCaptureAVTabDialog::~CCaptureAVTabDialog()
{
    // Notices are cut off first, so that none is delivered to a tab that is already partly taken
    // apart.
    for (UINT notice : kNotices)
        m_manager->GetNotifyWnd()->RemoveMsgHandler(notice);
    if (m_observed)
        m_observed->RemoveObserver(this);
    m_persist = nullptr;
    m_media = nullptr;
    // The current pages are detached before m_fileTypes is cleared, because that list is what
    // holds the option pages SelectFileType passed on.
    SetOptionPages(nullptr);
    m_fileTypes.clear();
    if (GetSafeHwnd())
        DestroyWindow();
}

// ---------------------------------------------------------------------------
// Start-up

BOOL CCaptureAVTabDialog::OnInitDialog()
{
    m_controls.Create(IDC_AVUI_CAP_BUTTONS, this, nullptr, true);
    m_controls.SetOwner(this);
    const DWORD style = WS_CHILD | WS_VISIBLE;
    // Each gauge takes over the rectangle and the id of a placeholder in the dialog template, so
    // layout stays in the template and ON_NOTIFY can still find the disk gauge by its id.
    CRect rect = DestroyStaticAndGetRect(this, IDC_AVUI_DISK_SPACE);
    m_diskSpace.Create(style, rect, this, IDC_AVUI_DISK_SPACE, kGaugeStyle);
    rect = DestroyStaticAndGetRect(this, IDC_AVUI_CAP_CPU);
    m_cpu.Create(style, rect, this, IDC_AVUI_CAP_CPU, kGaugeStyle);
    rect = DestroyStaticAndGetRect(this, IDC_AVUI_CAP_LEVELS);
    m_levels.Create(style, rect, this, IDC_AVUI_CAP_LEVELS);
    // The base call leads to DoDataExchange, which binds the combo and the elapsed field. The two
    // calls after it need those windows.
    CGraphOptionUIPage::OnInitDialog();
    PopulateFileTypesCombo();
    UpdateTime(m_elapsed, CTPos());
    return TRUE;
}

void CCaptureAVTabDialog::DoDataExchange(CDataExchange* pDX)
{
    CGraphOptionUIPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_AVUI_FILE_TYPE, m_fileTypeCombo);
    DDX_Control(pDX, IDC_AVUI_CAP_ELAPSED, m_elapsed);
}

void CCaptureAVTabDialog::AddFileType(CCaptureOptionPages* pages)
{
    m_fileTypes.emplace_back(pages);
}

void CCaptureAVTabDialog::PopulateFileTypesCombo()
{
    InitFileTypes();
    for (size_t i = 0; i < m_fileTypes.size(); ++i) {
        CString text;
        text.Format(L"%s (*.%s)", m_fileTypes[i]->GetFileDescription().GetString(),
                    m_fileTypes[i]->GetFileExtension().GetString());
        const int item = m_fileTypeCombo.AddString(text);
        // The entry carries its index into m_fileTypes, so a selection still finds the right pages
        // if the combo's order differs from the order of adding.
        m_fileTypeCombo.SetItemData(item, static_cast<DWORD_PTR>(i));
    }
    m_fileTypeCombo.SetCurSel(0);
    // With no file types GetCurSel gives -1 and no pages are selected; CreateGraph then answers
    // E_FAIL.
    if (m_fileTypeCombo.GetCurSel() >= 0)
        SelectFileType(static_cast<int>(m_fileTypeCombo.GetItemData(0)));
}

CCaptureOptionPages* CCaptureAVTabDialog::GetCaptureOptionPages(int index) const
{
    return index >= 0 && index < static_cast<int>(m_fileTypes.size()) ? m_fileTypes[index].Get() : nullptr;
}

void CCaptureAVTabDialog::SelectFileType(int index)
{
    CWaitCursor wait;
    CCaptureOptionPages* next = GetCaptureOptionPages(index);
    if (!next)
        return;
    // Settings travel from the old file type to the new one, so the user's choices survive the
    // change. Both streams are switched back on for capture and preview, so that one the old type
    // had turned off is not missing from the new type.
    if (CCaptureOptionPages* current = GetCurrentOptionPages()) {
        CCaptureSettings settings = current->GetCaptureSettings();
        settings.SetCaptureVideo(true);
        settings.SetPreviewVideo(true);
        settings.SetCaptureAudio(true);
        settings.SetPreviewAudio(true);
        next->SetCaptureSettings(settings);
    }
    SetOptionPages(next);
    m_current = index;
}

// ---------------------------------------------------------------------------
// The graph

long CCaptureAVTabDialog::CreateGraph()
{
    CWaitCursor wait;
    CCaptureOptionPages* pages = GetCurrentOptionPages();
    if (!pages)
        return E_FAIL;
    CCapturedMedia* media = nullptr;
    // The path from the media list has to be in the settings before the pages create the graph.
    // Without a list or an entry for this extension, the path already in the settings stays.
    if (m_media && SUCCEEDED(m_media->GetCapturedMedia(pages->GetFileExtension(), &media)) && media) {
        CCaptureSettings settings = pages->GetCaptureSettings();
        settings.SetCapturePathName(media->GetPathName());
        pages->SetCaptureSettings(settings);
    }
    const long hr = pages->CreateGraph();
    // Done on failure as well, so the tab is at rest whatever happened; the error itself travels
    // on in hr to RestartPreview.
    SetCaptureState(StopState);
    return hr;
}

long CCaptureAVTabDialog::DestroyGraph()
{
    CCaptureOptionPages* pages = GetCurrentOptionPages();
    if (!pages)
        return E_FAIL;
    pages->DestroyGraph();
    return 0;
}

void CCaptureAVTabDialog::OnGraphBuilt(long hr)
{
    // The options object may be a different one after a rebuild. Comparing it with m_observed
    // keeps the tab registered once on the current object and takes it off the previous one first.
    if (CGraphOptions* options = m_manager->GetCaptureOptions(); options && options != m_observed) {
        if (m_observed)
            m_observed->RemoveObserver(this);
        options->AddObserver(this);
        m_observed = options;
    }
    if (hr >= 0 && m_levels.GetSafeHwnd())
        m_levels.SetLevelsSampler(m_manager->GetLevelsSampler(), 0);
    if (CCaptureOptionPages* pages = GetCurrentOptionPages())
        pages->OnGraphBuilt(hr);
}

void CCaptureAVTabDialog::OnPreDestroyGraph()
{
    // Changes made while the graph ran sit in the manager's options. They are saved into the pages
    // here, before teardown, so that the next CreateGraph starts from them.
    if (CCaptureOptionPages* pages = GetCurrentOptionPages()) {
        CCaptureSettings settings = pages->GetCaptureSettings();
        if (CGraphOptions* options = m_manager->GetCaptureOptions())
            settings.CCaptureSettings::GetOptions(options);
        pages->SetCaptureSettings(settings);
    }
    if (m_levels.GetSafeHwnd())
        m_levels.SetLevelsSampler(nullptr, 0);
    if (CCaptureOptionPages* pages = GetCurrentOptionPages())
        pages->OnPreDestroyGraph();
    // Forgetting the observed object lets the next OnGraphBuilt register again, even if the
    // manager hands back the same options.
    if (m_observed) {
        m_observed->RemoveObserver(this);
        m_observed = nullptr;
    }
}

// Last step of each rebuild. A failed hr skips StartPreview but still passes through OnGraphBuilt,
// so the pages learn of it, and through UpdateCaptureControls, which greys the buttons while
// nothing is previewing. With quiet set the error is not shown.
void CCaptureAVTabDialog::RestartPreview(long hr, bool quiet)
{
    OnGraphBuilt(hr);
    if (hr >= 0)
        hr = m_manager->StartPreview();
    UpdateCaptureControls();
    if (hr < 0 && !quiet)
        ReportCaptureError(hr);
}

// ---------------------------------------------------------------------------
// Activation

BOOL CCaptureAVTabDialog::OnSetActive()
{
    CWaitCursor wait;
    if (!CGraphOptionUIPage::OnSetActive())
        return FALSE;
    m_mixer.MuteAll();
    // A page can become active before the sheet is on screen. Building then waits for
    // OnPropSheetVisible, so the graph is not created twice.
    if (IsPropSheetVisible()) {
        RestartPreview(CreateGraph());
        PostMessage(WM_AVUI_CAPTURE_OPTION_CHANGED);
    }
    return TRUE;
}

void CCaptureAVTabDialog::OnPropSheetVisible()
{
    CGraphOptionUIPage::OnPropSheetVisible();
    RestartPreview(CreateGraph());
    PostMessage(WM_AVUI_CAPTURE_OPTION_CHANGED);
}

BOOL CCaptureAVTabDialog::OnKillActive()
{
    CWaitCursor wait;
    if (m_state != StopState) {
        SetCaptureState(StopState);
        // The notice that the recording finished comes as a message; wait
        // for it, but never for good.
        const DWORD start = ::GetTickCount();
        while (m_stopping) {
            // Unsigned subtraction stays right when the tick count wraps: from 4294967290 to 10
            // gives 16 ms.
            const DWORD spent = ::GetTickCount() - start;
            if (spent >= kStopWaitMs)
                break;
            MSG msg;
            // Messages for all windows of this thread are pumped, because the notice that clears
            // m_stopping comes through the manager's own window. Once the queue is empty the
            // thread sleeps for what is left of the limit, or until new input comes.
            if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                ::MsgWaitForMultipleObjects(0, nullptr, FALSE, kStopWaitMs - spent, QS_ALLINPUT);
                continue;
            }
            // WM_QUIT has been taken off the queue here, so it is posted again for the outer
            // message loop, which would otherwise never end.
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        m_stopping = false;
    }
    // Runs after the wait, so that a recording can be completed and saved while its graph and
    // settings still exist.
    m_manager->StopPreview();
    OnPreDestroyGraph();
    DestroyGraph();
    m_mixer.UndoMuteAll();
    return CGraphOptionUIPage::OnKillActive();
}

void CCaptureAVTabDialog::OnSheetReset(bool activePage)
{
    // Cancelling a property sheet sends no kill-active notice, so the active page does its
    // teardown from here.
    if (activePage)
        OnKillActive();
    CGraphOptionUIPage::OnSheetReset(activePage);
}

// ---------------------------------------------------------------------------
// Recording

void CCaptureAVTabDialog::OnRecord()
{
    SetCaptureState(kOnRecord[StateIndex(m_state)]);
}

void CCaptureAVTabDialog::OnPause()
{
    SetCaptureState(kOnPause[StateIndex(m_state)]);
}

void CCaptureAVTabDialog::OnStop()
{
    SetCaptureState(StopState);
}

// The single way for a button to change state. The transitions read the old m_state to decide what
// to stop or ready, so it is overwritten after they return. An unknown state changes nothing and
// gives false.
bool CCaptureAVTabDialog::SetCaptureState(CaptureState state)
{
    bool done = false;
    switch (state) {
    case StopState: done = TransitionToStopState(); break;
    case PauseState: done = TransitionToPauseState(); break;
    case PauseRecordState: done = TransitionToPauseRecordState(); break;
    case RecordState: done = TransitionToRecordState(); break;
    default: return false;
    }
    if (done)
        m_state = state;
    // The clock runs in RecordState alone. Going to standby kills it, so the next stretch of
    // recording counts from zero again.
    if (m_state == RecordState)
        StartCaptureTimer();
    else if (m_captureTimer)
        KillCaptureTimer();
    UpdateCaptureControls();
    return done;
}

bool CCaptureAVTabDialog::TransitionToStopState()
{
    if (m_state == PauseRecordState || m_state == RecordState)
        StopCapturing();
    return true;
}

// Standby from rest asks nothing of the manager; the state is remembered so that a following
// Capture leads to PauseRecordState instead of straight to recording.
bool CCaptureAVTabDialog::TransitionToPauseState()
{
    return true;
}

bool CCaptureAVTabDialog::TransitionToPauseRecordState()
{
    // Coming from a recording, the manager cannot be readied yet because the file is still being
    // finished; OnMsg calls GetReady when the done notice arrives. Otherwise there is nothing to
    // wait for.
    if (m_state == RecordState)
        StopCapturing();
    else
        m_manager->GetReady();
    return true;
}

bool CCaptureAVTabDialog::TransitionToRecordState()
{
    // From PauseRecordState the manager is ready already, either through the transition into that
    // state or through the done notice, so it is readied here from rest only.
    if (m_state == StopState)
        m_manager->GetReady();
    SetCapturing(true);
    UpdateCaptureControls();
    if (m_fileTypeCombo.GetSafeHwnd())
        m_fileTypeCombo.EnableWindow(FALSE);
    m_manager->Record();
    OnStartCapture();
    return true;
}

void CCaptureAVTabDialog::StopCapturing()
{
    m_manager->Stop(true);
    // An idle manager (standing by before any recording) has nothing to
    // finish and sends no notice: nothing is stopping then.
    m_stopping = m_manager->GetState() != CCaptureManager::Idle;
    OnStopCapture();
}

void CCaptureAVTabDialog::SetCapturing(bool capturing)
{
    if (CGraphOptions* options = m_manager->GetCaptureOptions())
        options->Set(GO_Recording, capturing);
}

void CCaptureAVTabDialog::UpdateCaptureControls()
{
    if (!m_controls.GetSafeHwnd())
        return;
    const ButtonRow& row = kButtons[StateIndex(m_state)];
    // While a file is being finished, or without a running preview, all three buttons are disabled
    // whatever the row says. This keeps a new transition from starting before the done notice. The
    // pressed look still follows the state.
    const bool free = !m_stopping && m_manager->IsPreviewing();
    m_controls.EnableButton(ID_AVUI_CAPTURE_RECORD, free && row.captureOn);
    m_controls.EnableButton(ID_AVUI_CAPTURE_STANDBY, free && row.standbyOn);
    m_controls.EnableButton(ID_AVUI_CAPTURE_STOP, free && row.stopOn);
    m_controls.SetButtonPressed(ID_AVUI_CAPTURE_RECORD, row.capturePressed);
    m_controls.SetButtonPressed(ID_AVUI_CAPTURE_STANDBY, row.standbyPressed);
    m_controls.SetButtonPressed(ID_AVUI_CAPTURE_STOP, row.stopPressed);
}

// ---------------------------------------------------------------------------
// The manager's notices

LRESULT CCaptureAVTabDialog::OnMsg(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The result sits in the low 32 bits of wParam. Going through LONG restores its sign, so
    // 0x80004005 tests as negative in a 64-bit build too.
    const auto hr = static_cast<long>(static_cast<LONG>(wParam));
    switch (message) {
    case kCaptureDoneMessage:
        m_stopping = false;
        if (hr < 0) {
            // The recording is over already, so the state is set directly; SetCaptureState would
            // try to stop it once more.
            KillCaptureTimer();
            ReportExportError(hr);
            m_state = StopState;
        } else {
            SaveCapturedMedia();
            if (m_state == PauseRecordState) {
                // A recording was broken off into standby: this is the readying that
                // TransitionToPauseRecordState left until the file was done.
                m_manager->GetReady();
            } else if (lParam) {
                // A nonzero lParam means recording goes on: the manager is readied again, and the
                // early return leaves state, clock, buttons and the locked file type as they are.
                m_manager->GetReady();
                return 0;
            } else if (m_state != StopState) {
                // The recording ended without a button press, for instance after the low disk
                // stop, which leaves m_state alone. The tab catches up here and rebuilds its
                // preview quietly.
                KillCaptureTimer();
                m_state = StopState;
                PostMessage(WM_AVUI_REINIT_CAPTURE, 1);
            }
        }
        SetCapturing(false);
        UpdateCaptureControls();
        if (m_fileTypeCombo.GetSafeHwnd())
            m_fileTypeCombo.EnableWindow(TRUE);
        // A device change during the recording was only noted by the manager; now that nothing is
        // being written it can be acted on.
        if (m_manager->IsEnumDevicePending())
            StartEnumDevicesTimer();
        break;
    case kDeviceLostMessage:
        if (wParam == 0) {
            AfxMessageBox(Text(IDS_AVUI_CAPTURE_DEVICE_REMOVED), MB_OK | MB_ICONERROR);
            if (lParam)
                PostMessage(WM_AVUI_REINIT_CAPTURE, 1);
        }
        break;
    case kPreviewAbortMessage:
        if (hr < 0)
            ReportCaptureError(hr);
        if (lParam)
            PostMessage(WM_AVUI_REINIT_CAPTURE, 1);
        break;
    case kDevicesChangedMessage:
        // A scan tears the graph down, so it must not begin during a recording or while its file
        // is being finished. The done notice picks it up afterwards.
        if (m_manager->IsEnumDevicePending() && m_state != RecordState && !m_stopping)
            StartEnumDevicesTimer();
        break;
    default:
        break;
    }
    return 0;
}

void CCaptureAVTabDialog::SaveCapturedMedia()
{
    CCaptureOptionPages* pages = GetCurrentOptionPages();
    if (!pages || !m_media)
        return;
    const CString extension = pages->GetFileExtension();
    CCapturedMedia* media = nullptr;
    if (SUCCEEDED(m_media->GetCapturedMedia(extension, &media)) && media)
        media->SetDelete(false);
    // Sent, not posted, so the main window has dealt with the file before the next lookup. That
    // handler may change the list, which is why the pointer is fetched again instead of reused.
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
        main->SendMessage(WM_AVUI_CAPTURED_MEDIA, reinterpret_cast<WPARAM>(this), 0);
    media = nullptr;
    if (SUCCEEDED(m_media->GetCapturedMedia(extension, &media)) && media) {
        // The path goes to both places: the live options for a recording on the present graph, and
        // the page settings for the next graph.
        if (CGraphOptions* options = m_manager->GetCaptureOptions())
            options->Set(GO_FileName, media->GetPathName().GetString());
        CCaptureSettings settings = pages->GetCaptureSettings();
        settings.SetCapturePathName(media->GetPathName());
        pages->SetCaptureSettings(settings);
    }
}

// Reached through the options' observer list. Posting lets that notification finish before the
// graph is rebuilt, which removes this observer. A rebuild takes precedence, since OnReinitCapture
// posts the refresh itself; without a window the change is dropped.
long CCaptureAVTabDialog::OnOptionChanged(bool sendOptionsChanged, bool rebuildGraph)
{
    if (!GetSafeHwnd())
        return 0;
    if (rebuildGraph)
        PostMessage(WM_AVUI_REINIT_CAPTURE, 0);
    else if (sendOptionsChanged)
        PostMessage(WM_AVUI_CAPTURE_OPTION_CHANGED);
    return 0;
}

LRESULT CCaptureAVTabDialog::OnReinitCapture(WPARAM quiet, LPARAM)
{
    CWaitCursor wait;
    bool rebuild = false;
    CCaptureOptionPages* pages = GetCurrentOptionPages();
    CGraphOptions* options = m_manager->GetCaptureOptions();
    // The comparison has to come before OnPreDestroyGraph, which copies the options into the
    // settings and so removes the difference looked for here.
    if (pages && options) {
        const CString chosen = pages->GetCaptureSettings().GetVideoCaptureFilterName();
        CString device;
        options->Get(GO_VideoDevice, device);
        if (!device.IsEmpty() && device != chosen) {
            bool hasAudio = false;
            bool isDV = false;
            DX::CDXDeviceSelector::ValidateVideoCaptureDevice(device, hasAudio, isDV);
            // DV and other devices need different graphs. Changing from a webcam to a DV camera
            // gives true against false and rebuilds; from one webcam to another, initialising the
            // capturer again is enough.
            rebuild = isDV != m_manager->IsCapturingDV();
        }
    }
    m_manager->StopPreview();
    OnPreDestroyGraph();
    long hr = 0;
    if (rebuild) {
        DestroyGraph();
        hr = CreateGraph();
    } else {
        m_manager->UninitialiseCapturer();
        hr = m_manager->InitialiseCapturer();
    }
    RestartPreview(hr, quiet != 0);
    PostMessage(WM_AVUI_CAPTURE_OPTION_CHANGED);
    return 0;
}

LRESULT CCaptureAVTabDialog::OnCaptureOptionChanged(WPARAM, LPARAM)
{
    if (CCaptureOptionPages* pages = GetCurrentOptionPages())
        pages->UpdateControls();
    CString path;
    if (CGraphOptions* options = m_manager->GetCaptureOptions(); options && options->Get(GO_FileName, path) >= 0
        && !path.IsEmpty())
        m_diskSpace.SetFolder(QCFileName::GetPath(path));
    return 0;
}

LRESULT CCaptureAVTabDialog::OnConfigCaptureDevice(WPARAM, LPARAM)
{
    // The capturer is uninitialised for as long as the dialog is open, while the graph itself is
    // kept; afterwards the same capturer is initialised again and any failure reported.
    m_manager->StopPreview();
    OnPreDestroyGraph();
    m_manager->UninitialiseCapturer();
    CCaptureDeviceConfigDlg dialog(m_manager.Get(), this);
    dialog.DoModal();
    RestartPreview(m_manager->InitialiseCapturer());
    return 0;
}

LRESULT CCaptureAVTabDialog::OnDeviceProperties(WPARAM video, LPARAM format)
{
    CWaitCursor wait;
    m_manager->StopPreview();
    OnPreDestroyGraph();
    m_manager->UninitialiseCapturer();
    m_manager->ShowDeviceProperties(video != 0, format != 0, m_hWnd);
    RestartPreview(m_manager->InitialiseCapturer());
    return 0;
}

void CCaptureAVTabDialog::OnSelectFileType()
{
    const int item = m_fileTypeCombo.GetCurSel();
    if (item < 0)
        return;
    CWaitCursor wait;
    m_manager->StopPreview();
    OnPreDestroyGraph();
    DestroyGraph();
    // The old graph has to be gone by now, because CreateGraph and DestroyGraph both act on
    // whichever pages are current.
    SelectFileType(static_cast<int>(m_fileTypeCombo.GetItemData(item)));
    RestartPreview(CreateGraph());
    PostMessage(WM_AVUI_CAPTURE_OPTION_CHANGED);
}

// ---------------------------------------------------------------------------
// Devices, disk space and timers

LRESULT CCaptureAVTabDialog::OnDeviceChange(WPARAM event, LPARAM)
{
    if (event == DBT_DEVICEARRIVAL || event == DBT_DEVICEREMOVECOMPLETE)
        m_manager->EnumerateCaptureDevices();
    return TRUE;
}

void CCaptureAVTabDialog::StartEnumDevicesTimer()
{
    // Each notice restarts the one-second wait, so a burst leads to one scan: notices at 0 and 400
    // ms scan at about 1400 ms.
    KillEnumDevicesTimer();
    m_enumTimer = SetTimer(kEnumDevicesTimer, 1000, nullptr);
}

void CCaptureAVTabDialog::KillEnumDevicesTimer()
{
    if (m_enumTimer)
        KillTimer(m_enumTimer);
    m_enumTimer = 0;
}

void CCaptureAVTabDialog::EnumerateDevices()
{
    CWaitCursor wait;
    // Windows timers repeat, so this one is killed first to make it fire once per request.
    KillEnumDevicesTimer();
    m_manager->StopPreview();
    OnPreDestroyGraph();
    DestroyGraph();
    m_manager->EnumerateCaptureDevices();
    if (CCaptureOptionPages* pages = GetCurrentOptionPages())
        pages->UpdateControls();
    RestartPreview(CreateGraph());
    PostMessage(WM_AVUI_CAPTURE_OPTION_CHANGED);
}

void CCaptureAVTabDialog::OnNotifyDiskSpaceAreaChanged(NMHDR* header, LRESULT* result)
{
    *result = 1;
    const auto* area = reinterpret_cast<const QuarnUiGdi::NMGAUGEAREA*>(header);
    if (area->newArea == 2 && m_manager && m_state != StopState) {
        // Stops without SetCaptureState: m_state must still differ from StopState when the done
        // notice comes, for OnMsg to reset the tab and rebuild the preview. Stopping comes before
        // the message box, so nothing more is written while the box waits for an answer.
        StopCapturing();
        UpdateCaptureControls();
        AfxMessageBox(Text(IDS_AVUI_LOW_DISK_STOP), MB_OK | MB_ICONWARNING);
    }
}

void CCaptureAVTabDialog::UpdateTime(CWnd& edit, const CTPos& time)
{
    if (edit.GetSafeHwnd())
        edit.SetWindowText(TPosToString(time, 0));
}

void CCaptureAVTabDialog::StartCaptureTimer()
{
    // SetCaptureState may ask for the timer while it is running; returning here keeps the start
    // time and the elapsed display going.
    if (m_captureTimer)
        return;
    UpdateTime(m_elapsed, CTPos());
    m_captureStart = ::GetTickCount();
    m_captureTimer = SetTimer(kCaptureTimer, 1000, nullptr);
}

void CCaptureAVTabDialog::KillCaptureTimer()
{
    if (m_captureTimer)
        KillTimer(m_captureTimer);
    m_captureTimer = 0;
    UpdateTime(m_elapsed, CTPos());
}

void CCaptureAVTabDialog::OnTimer(UINT_PTR id)
{
    // A WM_TIMER message already queued can still arrive after KillTimer. The member is 0 by then,
    // so the late message goes to the base class instead of causing a scan or an update.
    if (id == kCaptureTimer && m_captureTimer) {
        const DWORD elapsed = ::GetTickCount() - m_captureStart;
        UpdateTime(m_elapsed, CTPos(static_cast<LONGLONG>(elapsed) * kTicksPerMillisecond));
    } else if (id == kEnumDevicesTimer && m_enumTimer) {
        EnumerateDevices();
    } else {
        CGraphOptionUIPage::OnTimer(id);
    }
}

} // namespace QuarnAV::UI
