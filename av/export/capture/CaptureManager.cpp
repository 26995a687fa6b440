/*
 * Forwards the user interface's calls to the current capturer and keeps the state that decides
 * which of them take effect. A recording goes through GetReady, Record and Stop, in that order,
 * but its end arrives later: NotifyDoneExport posts the writer's result to the window, and OnMsg
 * then releases the writer, settles the state and reports. Without a capturer these calls fail or
 * do nothing. Device changes just mark the device lists as stale; EnumerateCaptureDevices reads
 * them again on request.
 */
#include "export/capture/CaptureManager.h"

#include "engine/requests/VideoSurface.h"
#include "export/capture/Capturer.h"
#include "export/options/GraphOptionIds.h"

#include <dbt.h>

namespace QuarnAV {

namespace {
constexpr UINT kDeviceChange = WM_DEVICECHANGE;
constexpr WPARAM kDeviceArrival = DBT_DEVICEARRIVAL;
constexpr WPARAM kDeviceRemoveComplete = DBT_DEVICEREMOVECOMPLETE;
} // namespace

CCaptureManager::CCaptureManager() : m_previewFrames(new CCapturePreviewFrames)
{
    // The window has to exist before the registration below, which needs its handle. Without a
    // handle no registration is made and m_deviceNotification stays null, which the destructor
    // tests.
    m_window.Create();
    m_window.AddHandler(kWriterDoneMessage, static_cast<CNotifyWnd::CMsgHandler*>(this));
    m_window.AddHandler(kDeviceChange, static_cast<CNotifyWnd::CMsgHandler*>(this));
    // Capture devices that come or go reach the window as WM_DEVICECHANGE.
    DEV_BROADCAST_DEVICEINTERFACE filter {};
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = KSCATEGORY_CAPTURE;
    if (m_window.GetSafeHwnd())
        m_deviceNotification = ::RegisterDeviceNotificationW(m_window.GetSafeHwnd(), &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    m_enumPending = true;
    m_videoDevices.Enumerate();
    m_audioDevices.Enumerate();
    m_enumPending = false;
}

CCaptureManager::~CCaptureManager()
{
    // The capturer's graph and writer post to the window and call back into
    // this object: they end before either goes.
    if (m_capturer) {
        // Calls the capturer directly rather than this class's Stop, so no state changes and no
        // done message is posted while the object is being destroyed.
        if (m_state == Recording || m_state == Ready)
            m_capturer->Stop(true);
        m_capturer->ReleaseWriter(false);
        m_capturer->Uninitialise(true);
        m_capturer = nullptr;
    }
    // The registration names the window as its target, so it ends before the window does. The
    // handlers go next, so that messages handled during DestroyWindow don't reach this object
    // through them.
    if (m_deviceNotification)
        ::UnregisterDeviceNotification(m_deviceNotification);
    m_window.RemoveMsgHandler(kDeviceChange);
    m_window.RemoveMsgHandler(kWriterDoneMessage);
    m_window.DestroyWindow();
    m_videoSurface = nullptr;
}

void CCaptureManager::CreateAviCapturer()
{
    // Assigning drops the reference to a former capturer without calling Uninitialise on it;
    // ReleaseCapturer does both.
    m_capturer = new DX::CAVCapturer(this);
}

void CCaptureManager::CreateDVCapturer()
{
    m_capturer = new DX::CDVCapturer(this);
}

bool CCaptureManager::IsCapturingDV() const
{
    // The cast of a null pointer gives null, so this is false without a capturer.
    return dynamic_cast<DX::CDVCapturer*>(m_capturer.Get()) != nullptr;
}

void CCaptureManager::CreateWavCapturer()
{
    m_capturer = new DX::CWavCapturer(this);
}

void CCaptureManager::ReleaseCapturer()
{
    // The controller isn't owned here. It is forgotten before the graph goes, so a transport
    // change reported during Uninitialise isn't passed on to it.
    m_controller = nullptr;
    m_transport = QuarnExtDevice_Unavailable;
    m_videoSurface = nullptr;
    if (m_capturer) {
        m_capturer->Uninitialise(true);
        m_capturer = nullptr;
    }
}

HRESULT CCaptureManager::InitialiseCapturer()
{
    return m_capturer ? m_capturer->Initialise() : E_FAIL;
}

HRESULT CCaptureManager::UninitialiseCapturer()
{
    m_controller = nullptr;
    m_transport = QuarnExtDevice_Unavailable;
    m_videoSurface = nullptr;
    // Unlike ReleaseCapturer, this keeps the capturer object, so InitialiseCapturer still has
    // something to work on.
    return m_capturer ? m_capturer->Uninitialise(false) : E_FAIL;
}

HRESULT CCaptureManager::StartPreview()
{
    if (!m_capturer)
        return E_FAIL;
    const HRESULT hr = m_capturer->StartPreview();
    // A failed start leaves the flag as it was, whereas StopPreview clears it whatever the
    // capturer returns.
    if (SUCCEEDED(hr))
        m_previewing = true;
    return hr;
}

HRESULT CCaptureManager::StopPreview()
{
    if (!m_capturer)
        return E_FAIL;
    const HRESULT hr = m_capturer->StopPreview();
    m_previewing = false;
    return hr;
}

// From Idle this leads to Ready. While recording, the state stays Recording and shot detection
// starts again, because OnMsg ended it along with the previous file. In Ready and Stopping nothing
// happens.
void CCaptureManager::GetReady()
{
    if (!m_capturer)
        return;
    if (m_state == Idle) {
        m_capturer->GetReady();
        m_state = Ready;
    } else if (m_state == Recording) {
        // The next file of a split capture.
        m_capturer->GetReady();
        m_capturer->StartShotDetection();
    }
}

void CCaptureManager::Record()
{
    if (!m_capturer || m_state != Ready)
        return;
    m_capturer->StartShotDetection();
    m_capturer->Record();
    m_state = Recording;
}

// From Recording this just asks the capturer to stop; Idle follows when the writer's message
// reaches OnMsg. From Ready no recording was started, so the writer is released and the done
// message posted here, with result 0. In Idle or Stopping the call has no effect, so a second Stop
// changes nothing.
void CCaptureManager::Stop(bool flush)
{
    if (!m_capturer)
        return;
    if (m_state == Recording) {
        m_capturer->Stop(flush);
        m_state = Stopping;
    } else if (m_state == Ready) {
        m_capturer->ReleaseWriter(false);
        m_state = Idle;
        Post(kCaptureDoneMessage, 0, 0);
    }
}

const CExportOptions* CCaptureManager::GetCaptureOptions() const
{
    // The cast picks the const overload of the capturer's method.
    return m_capturer ? static_cast<const CCapturer*>(m_capturer.Get())->GetCaptureOptions() : nullptr;
}

CExportOptions* CCaptureManager::GetCaptureOptions()
{
    return m_capturer ? m_capturer->GetCaptureOptions() : nullptr;
}

void CCaptureManager::ShowDeviceProperties(bool video, bool pin, HWND owner)
{
    if (m_capturer)
        m_capturer->ShowDeviceProperties(video, pin, owner);
}

bool CCaptureManager::CanShowDeviceProperties(bool video, bool pin)
{
    return m_capturer && m_capturer->CanShowDeviceProperties(video, pin);
}

void CCaptureManager::SetSplitByShot(bool on)
{
    if (m_capturer)
        m_capturer->SetSplitByShot(on);
}

bool CCaptureManager::GetSplitByShot()
{
    return m_capturer && m_capturer->GetSplitByShot();
}

CLevelsSampler* CCaptureManager::CapturerSampler() const
{
    return m_capturer ? m_capturer->GetLevelsSampler() : nullptr;
}

CLevelsSampler* CCaptureManager::GetLevelsSampler()
{
    // Hands out this object instead of the capturer's own sampler. The methods below look the
    // sampler up again on each call, so a pointer kept after the capturer is released yields 0 or
    // false.
    return CapturerSampler() ? static_cast<CLevelsSampler*>(this) : nullptr;
}

unsigned short CCaptureManager::GetChannelCount(unsigned long stream) const
{
    CLevelsSampler* sampler = CapturerSampler();
    return sampler ? sampler->GetChannelCount(stream) : 0;
}

double CCaptureManager::GetLevel(unsigned long stream, unsigned short channel, CTPos* time) const
{
    CLevelsSampler* sampler = CapturerSampler();
    return sampler ? sampler->GetLevel(stream, channel, time) : 0.0;
}

void CCaptureManager::Enable(bool on)
{
    if (CLevelsSampler* sampler = CapturerSampler())
        sampler->Enable(on);
}

bool CCaptureManager::IsEnabled() const
{
    CLevelsSampler* sampler = CapturerSampler();
    return sampler && sampler->IsEnabled();
}

void CCaptureManager::SetVideoSurface(CVideoSurface* surface)
{
    m_videoSurface = surface;
}

void CCaptureManager::EnumerateCaptureDevices()
{
    // Set by OnMsg when a device came or went; otherwise the lists from the last enumeration still
    // serve.
    if (!m_enumPending)
        return;
    m_videoDevices.Enumerate();
    m_audioDevices.Enumerate();
    m_enumPending = false;
}

void CCaptureManager::GetVideoCaptureDevices(CStringList& names) const
{
    m_videoDevices.GetNames(names);
}

void CCaptureManager::GetAudioCaptureDevices(CStringList& names) const
{
    m_audioDevices.GetNames(names);
}

void CCaptureManager::Post(UINT message, WPARAM wParam, LPARAM lParam)
{
    PostToWindow(m_window.GetSafeHwnd(), message, wParam, lParam);
}

void CCaptureManager::SetExtDeviceController(CExtDeviceController* controller)
{
    m_controller = controller;
    // A controller set late learns the last known transport at once instead of waiting for the
    // next change.
    if (m_controller)
        m_controller->NotifyStateChanged(m_transport);
}

void CCaptureManager::OnExtDeviceStateChange(QuarnExtDeviceTransport state)
{
    m_transport = state;
    if (m_controller)
        m_controller->NotifyStateChanged(state);
}

void CCaptureManager::NotifyDoneExport(long hr)
{
    // The result is sign-extended into wParam: in a 64-bit build 0x80004005 travels as
    // 0xFFFFFFFF80004005, and OnMsg cuts it back to 32 bits. No member state is changed here, as
    // the call may come from the writer's thread.
    Post(kWriterDoneMessage, WPARAM(LONG(hr)), 0);
}

void CCaptureManager::NotifyPreviewAbort(long hr)
{
    const State was = m_state;
    // Posted before Stop, so that from Ready the abort message is queued ahead of the done message
    // Stop posts.
    Post(kPreviewAbortMessage, WPARAM(LONG(hr)), was == Idle || was == Stopping ? 1 : 0);
    if (was == Ready || was == Recording)
        Stop(false);
}

// Stopping counts like Recording here: lParam is 0 in both.
void CCaptureManager::NotifyDeviceLost(int available)
{
    // A recording goes on (with what the other devices give) until the user
    // stops it; otherwise the user interface builds the graph again.
    Post(kDeviceLostMessage, WPARAM(available), m_state == Idle || m_state == Ready ? 1 : 0);
}

LRESULT CCaptureManager::OnMsg(UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    if (message == kWriterDoneMessage) {
        // An HRESULT is 32 bits whatever the width of wParam.
        const HRESULT hr = HRESULT(LONG(wParam));
        // A failed writer ends the whole recording, even a split one: Stop turns Recording into
        // Stopping, so continuing is false below and the state becomes Idle. With a good result
        // Recording stays, and lParam 1 announces a further file.
        if (hr < 0)
            Stop(true);
        // Idle means the end was already reported, for example by Stop from Ready just above;
        // going on would post the done message twice.
        if (m_state == Idle)
            return 0;
        const bool continuing = m_state == Recording;
        if (!continuing)
            m_state = Idle;
        if (m_capturer) {
            m_capturer->ReleaseWriter(continuing);
            CString fileName;
            if (CExportOptions* options = m_capturer->GetCaptureOptions())
                options->Get(GO_FileName, fileName);
            m_capturer->EndShotDetection(hr >= 0, fileName);
        }
        Post(kCaptureDoneMessage, WPARAM(hr), continuing ? 1 : 0);
    } else if (message == kDeviceChange && (wParam == kDeviceArrival || wParam == kDeviceRemoveComplete)) {
        // Several devices may change in a row, so the lists aren't read here; the flag makes the
        // next EnumerateCaptureDevices do it.
        m_enumPending = true;
        Post(kDevicesChangedMessage, 0, 0);
    }
    return 0;
}

} // namespace QuarnAV
