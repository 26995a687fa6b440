/*
 * Plays a file out to a DV device from the tabs of one property sheet, either as a preview or as a
 * recording. CDVTabDlg owns the archive and sets the order for both: CreateGraph, OnGraphBuilt,
 * Ready, and on the way out Stop, OnPreDestroyGraph, DestroyGraph. The tabs extend these steps to
 * keep their control bars in line. When playback ends, the archive's notice reaches OnMsg, and
 * each tab posts itself a message to continue from there. The sheet carries the file path and the
 * pre-roll for the tabs.
 */
#include "AVUI/DVTabs.h"

#include "AVUI/Module.h"
#include "AVUI/TimeText.h"
#include "export/options/GraphOptionIds.h"

#include "CapturePagesRes.h"
#include "CaptureUIRes.h"
#include "DVTabsRes.h"

#include <algorithm>
#include <cwchar>

namespace QuarnAV::UI {

namespace {

// Posted by a tab to itself when playback has ended, so that the graph is stopped or replaced
// after the archive's notice has been handled and not inside it.
constexpr UINT WM_AVUI_RESTART_PREVIEW = WM_APP + 0x5E1;
constexpr UINT WM_AVUI_PREVIEW_DEVICE = WM_APP + 0x5DE;

} // namespace

// ---------------------------------------------------------------------------
// The sheet

CExportToDVPropSheet::CExportToDVPropSheet(const wchar_t* caption, UINT helpId, CWnd* parent, UINT firstPage)
    : CCaptureDlg(caption, helpId, parent, firstPage)
{
}

bool CExportToDVPropSheet::SetPathName(const wchar_t* path)
{
    // A null path is stored as an empty one, so readers of m_path need no null check.
    m_path = path ? path : L"";
    return true;
}

// ---------------------------------------------------------------------------
// What both tabs share

BEGIN_MESSAGE_MAP(CDVTabDlg, CGraphOptionsPropPage)
    ON_WM_PAINT()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CDVTabDlg::CDVTabDlg(UINT dialogId) : CGraphOptionsPropPage(dialogId), m_archive(new CDVArchive)
{
    CNotifyWnd* window = m_archive->GetNotifyWnd();
    window->AddHandler(kDVArchiveDoneMessage, static_cast<CNotifyWnd::CMsgHandler*>(this));
    window->AddHandler(kDVArchiveDeviceLostMessage, static_cast<CNotifyWnd::CMsgHandler*>(this));
}

CDVTabDlg::~CDVTabDlg()
{
    // The handlers go before the archive is released, so no notice can reach a page under
    // destruction. The options came from the archive and are let go ahead of it.
    CNotifyWnd* window = m_archive->GetNotifyWnd();
    window->RemoveMsgHandler(kDVArchiveDeviceLostMessage);
    window->RemoveMsgHandler(kDVArchiveDoneMessage);
    m_options = nullptr;
    m_archive = nullptr;
}

void CDVTabDlg::OnDestroy()
{
    // The graph's threads draw the deck's picture into this page: they end
    // before its windows go.
    if (m_archive->IsInitialised()) {
        m_archive->Stop();
        m_archive->Uninitialise(true);
    }
    CGraphOptionsPropPage::OnDestroy();
}

CExportToDVPropSheet* CDVTabDlg::GetPropSheet()
{
    // Gives null when the parent is not this kind of sheet. Callers check for it and fall back to
    // an empty path or a default pre-roll.
    return dynamic_cast<CExportToDVPropSheet*>(GetParent());
}

const CExportToDVPropSheet* CDVTabDlg::GetPropSheet() const
{
    return dynamic_cast<const CExportToDVPropSheet*>(GetParent());
}

void CDVTabDlg::DoDataExchange(CDataExchange* dx)
{
    CGraphOptionsPropPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_AVUI_DV_DURATION, m_duration);
}

BOOL CDVTabDlg::OnInitDialog()
{
    const BOOL result = CGraphOptionsPropPage::OnInitDialog();
    m_video.Create(WS_CHILD | WS_VISIBLE, IDC_AVUI_CAP_MONITOR, this, nullptr);
    m_info = new CTextVideoWndInfoHandler;
    m_video.SetInfoHandler(m_info);
    // Controls stay disabled until OnGraphBuilt, because there is nothing for them to act on
    // before then.
    EnableControls(false);
    UpdateDuration();
    return result;
}

void CDVTabDlg::UpdateDuration()
{
    const CExportToDVPropSheet* sheet = GetPropSheet();
    // The archive needs the path before it can tell a duration; without a sheet it is given an
    // empty one.
    m_archive->SetPath(sheet ? sheet->GetPathName() : CString());
    if (m_duration.GetSafeHwnd())
        m_duration.SetWindowText(TPosToString(m_archive->GetDuration(), 3));
}

void CDVTabDlg::SetInfoText(UINT stringId)
{
    if (!m_info)
        return;
    {
        CResourceScope scope;
        m_info->SetText(ResourceString(stringId));
    }
    if (m_video.GetSafeHwnd())
        m_video.Invalidate();
}

// OnGraphBuilt runs on failure too, since that is where the tabs show that there is no device.
// Ready is called only on a graph that exists.
void CDVTabDlg::BuildAndReady()
{
    const long hr = CreateGraph();
    OnGraphBuilt(hr);
    if (hr >= 0)
        Ready();
}

BOOL CDVTabDlg::OnSetActive()
{
    if (!CGraphOptionsPropPage::OnSetActive())
        return FALSE;
    // Asks for one extra refresh of the picture at the next WM_PAINT after the tab is shown;
    // OnPaint clears the flag again.
    m_repaintVideo = true;
    // When the sheet is not visible yet, OnPropSheetVisible does the building, so it happens once.
    if (IsPropSheetVisible())
        BuildAndReady();
    return TRUE;
}

void CDVTabDlg::OnPropSheetVisible()
{
    CGraphOptionsPropPage::OnPropSheetVisible();
    BuildAndReady();
}

BOOL CDVTabDlg::OnKillActive()
{
    const BOOL result = CGraphOptionsPropPage::OnKillActive();
    // The order matters: playback stops, then the page lets go of the picture and controls, and
    // only then is the graph they depend on destroyed.
    Stop();
    OnPreDestroyGraph();
    DestroyGraph();
    return result;
}

void CDVTabDlg::OnSheetReset(bool activePage)
{
    // A cancelled sheet does not deactivate its page, so the graph would otherwise keep running
    // until the window is destroyed.
    if (activePage)
        OnKillActive();
    CGraphOptionsPropPage::OnSheetReset(activePage);
}

void CDVTabDlg::OnPaint()
{
    // Default processing validates the window. Without it Windows would keep sending WM_PAINT.
    Default();
    if (m_repaintVideo && m_video.GetSafeHwnd()) {
        m_video.Refresh();
        m_repaintVideo = false;
    }
}

LRESULT CDVTabDlg::OnMsg(UINT message, WPARAM wParam, LPARAM)
{
    if (message == kDVArchiveDoneMessage)
        OnRenderComplete(LONG(wParam));
    else if (message == kDVArchiveDeviceLostMessage)
        OnDeviceLost(int(wParam));
    return 0;
}

void CDVTabDlg::OnGraphBuilt(long)
{
    double ratio = 1.0;
    // A failed read may leave ratio in any condition, so it is set back to 1.0, meaning square
    // pixels.
    if (!m_options || m_options->Get(GO_PixelAspectRatio, ratio) < 0)
        ratio = 1.0;
    if (m_video.GetSafeHwnd()) {
        if (QuarnAV::CVideoSurface* surface = m_archive->GetVideoSurface())
            m_video.SetVideoSurface(new CEngineVideoSurface(surface), ratio);
    }
    EnableControls(true);
}

void CDVTabDlg::OnPreDestroyGraph()
{
    EnableControls(false);
    // The surface belongs to the archive's graph, so the video window gives it up before
    // DestroyGraph runs.
    if (m_video.GetSafeHwnd())
        m_video.ReleaseVideoSurface();
}

// The graph is torn down in either case. A nonzero reconnect builds a new one straight away; with
// 0 the page stays without a graph and the user is told.
void CDVTabDlg::OnDeviceLost(int reconnect)
{
    Stop();
    OnPreDestroyGraph();
    DestroyGraph();
    if (reconnect) {
        BuildAndReady();
        return;
    }
    CResourceScope scope;
    AfxMessageBox(ResourceString(IDS_AVUI_DV_CONNECTION_LOST), MB_OK | MB_ICONWARNING);
}

long CDVTabDlg::Pause()
{
    return m_archive->Pause();
}

long CDVTabDlg::Ready()
{
    return m_archive->Ready();
}

long CDVTabDlg::Run()
{
    return m_archive->Run();
}

long CDVTabDlg::Stop()
{
    return m_archive->Stop();
}

long CDVTabDlg::CreateGraph(bool fileToDevice)
{
    const long hr = fileToDevice ? m_archive->CreateFileToDVGraph() : m_archive->CreateDVPreviewGraph();
    // Each graph brings its own options, so the pointer is fetched again after every creation,
    // failed ones included. Code that uses m_options therefore checks it for null.
    m_options = m_archive->GetOptions();
    return hr;
}

long CDVTabDlg::SwitchToDVPreviewGraph()
{
    return SwitchGraph(false);
}

long CDVTabDlg::SwitchToFileToDVGraph()
{
    return SwitchGraph(true);
}

// The file played out to the camera without a preview of its own, or the
// camera's picture with its sound.
long CDVTabDlg::SwitchGraph(bool fileToDevice)
{
    // Just one graph can exist in the archive, so a running one is taken down in the usual order
    // before the other kind is made.
    if (m_archive->IsInitialised()) {
        Stop();
        OnPreDestroyGraph();
        DestroyGraph();
    }
    const long hr = CreateGraph(fileToDevice);
    // A graph that was created but has no options cannot be set up, so success without options is
    // turned into E_FAIL.
    if (hr < 0 || !m_options)
        return hr < 0 ? hr : E_FAIL;
    // Path and preview switches are set between creation and Initialise, so that initialisation
    // already finds them. For a write both previews are off; for the camera's picture both are on.
    // Calling OnGraphBuilt with the result is left to the caller.
    if (fileToDevice)
        SetGraphSourcePathName();
    m_options->Set(GO_PreviewVideo, !fileToDevice);
    m_options->Set(GO_PreviewAudio, !fileToDevice);
    return m_archive->Initialise();
}

void CDVTabDlg::SetGraphSourcePathName()
{
    if (!m_options)
        return;
    const CExportToDVPropSheet* sheet = GetPropSheet();
    m_options->Set(GO_SourceFileName, sheet ? static_cast<const wchar_t*>(sheet->GetPathName()) : L"");
}

// ---------------------------------------------------------------------------
// The preview bar

const CButtonBar::tagBar& CDVPreviewControls::Description()
{
    // Both tables are static because the bar keeps a pointer to the buttons and the caller
    // receives a reference that must stay valid after the return.
    static const tagButton buttons[] = {
        { ID_AVUI_TRANSPORT_PLAY, 2, IDS_AVUI_TRANSPORT_PLAY, 0 },
        { ID_AVUI_TRANSPORT_STOP, 3, IDS_AVUI_TRANSPORT_STOP, 0 },
    };
    static const tagBar bar { IDB_AVUI_TRANSPORT, 2, 22, buttons, 10, 20 };
    return bar;
}

BOOL CDVPreviewControls::Create(UINT id, CWnd* parent, const RECT* rect, bool fit)
{
    // Stays open through Create, which loads the bar's bitmap and texts from the resources.
    CResourceScope scope;
    return CButtonBar::Create(id, Description(), parent, rect, fit);
}

void CDVPreviewControls::OnVideoPosChanged(const CTPos& position, int flags)
{
    // CanPlay is added whatever flags come in, so a position change does not take the Play button
    // away.
    CFilterGraphVideoControls::OnVideoPosChanged(position, flags | CanPlay);
}

void CDVPreviewControls::Play()
{
    // The bar then shows the state the archive reports, not the one asked for, so a Run that
    // failed does not appear as playing.
    m_archive->Run();
    OnStateChanged(m_archive->GetState());
}

void CDVPreviewControls::Stop()
{
    m_archive->Stop();
    OnStateChanged(m_archive->GetState());
}

// ---------------------------------------------------------------------------
// Preview on device

BEGIN_MESSAGE_MAP(CPreviewOnDeviceTabDlg, CDVTabDlg)
    ON_MESSAGE(WM_AVUI_RESTART_PREVIEW, &CPreviewOnDeviceTabDlg::OnAppRestartPreview)
END_MESSAGE_MAP()

CPreviewOnDeviceTabDlg::CPreviewOnDeviceTabDlg() : CDVTabDlg(IDD_AVUI_DV_PREVIEW_TAB), m_controls(m_archive.Get()) {}

BOOL CPreviewOnDeviceTabDlg::OnInitDialog()
{
    const BOOL result = CDVTabDlg::OnInitDialog();
    m_controls.Create(IDC_AVUI_CAP_DEVICE_CONTROLS, this, nullptr, true);
    return result;
}

BOOL CPreviewOnDeviceTabDlg::OnSetActive()
{
    // Said before the graph is built, so that a graph that cannot be built
    // leaves "No device" in its place.
    SetInfoText(IDS_AVUI_DV_PREVIEW_ON_DEVICE);
    return CDVTabDlg::OnSetActive();
}

void CPreviewOnDeviceTabDlg::OnGraphBuilt(long hr)
{
    if (hr < 0)
        SetInfoText(IDS_AVUI_DV_NO_DEVICE);
    if (m_controls.GetSafeHwnd()) {
        // The bar is initialised again for each graph before it hears the result, and on failure
        // as well, so that it can show that there is nothing to play.
        m_controls.Initialise();
        m_controls.OnGraphBuilt(hr);
    }
    CDVTabDlg::OnGraphBuilt(hr);
}

void CPreviewOnDeviceTabDlg::OnPreDestroyGraph()
{
    SetInfoText(IDS_AVUI_DV_NO_DEVICE);
    if (m_controls.GetSafeHwnd())
        m_controls.OnPreDestroyGraph();
    CDVTabDlg::OnPreDestroyGraph();
}

void CPreviewOnDeviceTabDlg::OnRenderComplete(long)
{
    // The result is not looked at: a finished or failed preview is rewound either way.
    PostMessage(WM_AVUI_RESTART_PREVIEW);
}

LRESULT CPreviewOnDeviceTabDlg::OnAppRestartPreview(WPARAM, LPARAM)
{
    // Stop, seek, ready: playback is halted before the position moves, and Ready then leaves the
    // file waiting at its start for the next Play.
    Stop();
    m_archive->SeekToStart();
    Ready();
    return 0;
}

// Refreshes the bar from the archive's state and passes hr through unchanged, so the four calls
// below can wrap the base versions in one line. The window check covers calls made before the bar
// is created.
long CPreviewOnDeviceTabDlg::Tell(long hr)
{
    if (m_controls.GetSafeHwnd())
        m_controls.OnStateChanged(m_archive->GetState());
    return hr;
}

long CPreviewOnDeviceTabDlg::Pause()
{
    return Tell(CDVTabDlg::Pause());
}

long CPreviewOnDeviceTabDlg::Ready()
{
    return Tell(CDVTabDlg::Ready());
}

long CPreviewOnDeviceTabDlg::Run()
{
    return Tell(CDVTabDlg::Run());
}

long CPreviewOnDeviceTabDlg::Stop()
{
    return Tell(CDVTabDlg::Stop());
}

// ---------------------------------------------------------------------------
// Write to device

BEGIN_MESSAGE_MAP(CWriteToDeviceTabDlg, CDVTabDlg)
    ON_BN_CLICKED(IDC_AVUI_DV_WRITE, &CWriteToDeviceTabDlg::OnWriteToDevice)
    ON_WM_TIMER()
    ON_MESSAGE(WM_AVUI_PREVIEW_DEVICE, &CWriteToDeviceTabDlg::OnAppPreviewDevice)
END_MESSAGE_MAP()

CWriteToDeviceTabDlg::CWriteToDeviceTabDlg() : CDVTabDlg(IDD_AVUI_DV_WRITE_TAB) {}

void CWriteToDeviceTabDlg::DoDataExchange(CDataExchange* dx)
{
    CDVTabDlg::DoDataExchange(dx);
    DDX_Control(dx, IDC_AVUI_DV_WRITE_DELAY, m_delay);
    DDX_Control(dx, IDC_AVUI_DV_WRITE, m_write);
    DDX_Control(dx, IDC_AVUI_DV_TIMECODE_IN, m_timecodes[0]);
    DDX_Control(dx, IDC_AVUI_DV_TIMECODE_OUT, m_timecodes[1]);
    DDX_Control(dx, IDC_AVUI_DV_TIMECODE_AT, m_timecodes[2]);
    DDX_Control(dx, IDC_AVUI_DV_SEARCH, m_search);
}

BOOL CWriteToDeviceTabDlg::OnInitDialog()
{
    const BOOL result = CDVTabDlg::OnInitDialog();
    m_controls.Create(IDC_AVUI_CAP_DEVICE_CONTROLS, this, nullptr, true);
    return result;
}

void CWriteToDeviceTabDlg::EnableControls(bool enable)
{
    // Controls without a window are skipped, so this may be called before they are all bound to
    // the dialog.
    for (CWnd* control : { static_cast<CWnd*>(&m_delay), static_cast<CWnd*>(&m_timecodes[0]),
                           static_cast<CWnd*>(&m_timecodes[1]), static_cast<CWnd*>(&m_timecodes[2]),
                           static_cast<CWnd*>(&m_search), static_cast<CWnd*>(&m_write) })
        if (control->GetSafeHwnd())
            control->EnableWindow(enable);
}

int CWriteToDeviceTabDlg::GetPreRoll()
{
    if (!m_delay.GetSafeHwnd())
        return 0;
    CString text;
    m_delay.GetWindowText(text);
    // Reads leading digits and never gives a negative delay: "5 s" gives 5, "abc" gives 0 and "-3"
    // gives 0.
    return std::max(0, static_cast<int>(std::wcstol(text, nullptr, 10)));
}

void CWriteToDeviceTabDlg::SetPreRoll(int seconds)
{
    if (!m_delay.GetSafeHwnd())
        return;
    CString text;
    text.Format(L"%i", std::max(seconds, 0));
    m_delay.SetWindowText(text);
}

BOOL CWriteToDeviceTabDlg::OnSetActive()
{
    if (!CDVTabDlg::OnSetActive())
        return FALSE;
    const CExportToDVPropSheet* sheet = GetPropSheet();
    // The sheet remembers the delay between visits: OnKillActive stores the field's value there
    // and this puts it back. Without such a sheet the field starts at 2 seconds.
    SetPreRoll(sheet ? sheet->GetPreRoll() : 2);
    return TRUE;
}

BOOL CWriteToDeviceTabDlg::OnKillActive()
{
    if (CExportToDVPropSheet* sheet = GetPropSheet())
        sheet->SetPreRoll(GetPreRoll());
    // A write waiting for its delay does not start once the tab is gone.
    if (m_writeTimer) {
        KillTimer(m_writeTimer);
        m_writeTimer = 0;
    }
    return CDVTabDlg::OnKillActive();
}

void CWriteToDeviceTabDlg::OnGraphBuilt(long hr)
{
    if (hr < 0)
        SetInfoText(IDS_AVUI_DV_NO_DEVICE);
    if (m_controls.GetSafeHwnd()) {
        // The bar watches the device through the archive and this graph's options, so it is
        // attached only when the graph was built. Otherwise both pointers are cleared and its
        // buttons disabled.
        if (hr >= 0)
            m_controls.SetExtDeviceObserver(m_archive.Get(), m_options);
        else
            m_controls.SetExtDeviceObserver(nullptr, nullptr);
        m_controls.EnableControls(hr >= 0);
    }
    CDVTabDlg::OnGraphBuilt(hr);
}

void CWriteToDeviceTabDlg::OnPreDestroyGraph()
{
    SetInfoText(IDS_AVUI_DV_NO_DEVICE);
    if (m_controls.GetSafeHwnd()) {
        // Detached before the graph is destroyed, so the bar holds no pointer to options that are
        // about to be replaced.
        m_controls.SetExtDeviceObserver(nullptr, nullptr);
        m_controls.EnableControls(false);
    }
    CDVTabDlg::OnPreDestroyGraph();
}

void CWriteToDeviceTabDlg::OnWriteToDevice()
{
    if (!WriteToDevice())
        SwitchToDVPreviewGraph();
}

bool CWriteToDeviceTabDlg::WriteToDevice()
{
    // Open for the whole method, as both the error text and the texts after it come from the
    // resources.
    CResourceScope scope;
    const long hr = SwitchToFileToDVGraph();
    if (hr < 0) {
        CString text;
        text.Format(ResourceString(IDS_AVUI_DV_WRITE_FAILED), static_cast<unsigned>(hr));
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
        return false;
    }
    OnGraphBuilt(hr);
    // Follows OnGraphBuilt on purpose. Switching graphs has put the "no device" text in the window
    // and OnGraphBuilt has enabled the controls, so the writing text and the disabling must come
    // last to hold during the write.
    SetInfoText(IDS_AVUI_DV_WRITING);
    EnableControls(false);
    if (m_controls.GetSafeHwnd())
        m_controls.EnableControls(false);
    // The deck is told to record before the delay begins, which gives it time to get going before
    // the first picture is sent.
    if (m_options)
        m_options->Set(GO_TransportState, long(QuarnExtDevice_Record));
    const int delay = GetPreRoll();
    // A delay of 2 sets a 2000 ms timer and the file starts from OnTimer; 0 starts at once. If no
    // timer can be had, the write starts without its delay instead of leaving the deck recording
    // nothing.
    if (delay < 1) {
        StartWriting();
    } else {
        m_writeTimer = SetTimer(kWriteTimer, UINT(delay) * 1000, nullptr);
        if (m_writeTimer == 0)
            StartWriting();
    }
    return true;
}

void CWriteToDeviceTabDlg::StartWriting()
{
    Run();
}

void CWriteToDeviceTabDlg::OnTimer(UINT_PTR id)
{
    // A tick that was queued before the timer was killed finds m_writeTimer at 0 and goes to the
    // base class, so a cancelled write does not start.
    if (id != kWriteTimer || m_writeTimer == 0) {
        CDVTabDlg::OnTimer(id);
        return;
    }
    // Killed before writing starts, because the timer would otherwise repeat and call Run again
    // during the write.
    KillTimer(m_writeTimer);
    m_writeTimer = 0;
    StartWriting();
}

void CWriteToDeviceTabDlg::OnRenderComplete(long)
{
    // The deck is stopped through the options of the graph that did the writing, so this comes
    // before the posted message replaces that graph and its options.
    if (m_options)
        m_options->Set(GO_TransportState, long(QuarnExtDevice_Stop));
    PostMessage(WM_AVUI_PREVIEW_DEVICE);
}

LRESULT CWriteToDeviceTabDlg::OnAppPreviewDevice(WPARAM, LPARAM)
{
    // The write graph gives way to the camera's picture, and the controls WriteToDevice disabled
    // come back. The deck buttons return only if the preview graph was built.
    const long hr = SwitchToDVPreviewGraph();
    OnGraphBuilt(hr);
    if (hr >= 0)
        Ready();
    EnableControls(true);
    if (m_controls.GetSafeHwnd())
        m_controls.EnableControls(hr >= 0);
    return 0;
}

} // namespace QuarnAV::UI
