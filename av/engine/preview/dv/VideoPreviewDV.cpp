/*
 * Builds and runs the DirectShow graph that plays the engine's video, with sound if there is any,
 * on a DV device. Build joins a push source to the device's input pin and gives the callback its
 * clock, delay, formats and device; Reconnect wraps it between teardowns. The setters keep their
 * value here and also pass it to a live callback, so a later Build starts from the same values.
 * After that the state changes only steer the callback and the graph's media control.
 */
#include "engine/preview/dv/VideoPreviewDV.h"

#include "Cmd/warehouses/AudioWarehouse.h"
#include "Cmd/warehouses/VideoWarehouse.h"

#include "engine/dshow/PinSearch.h"
#include "engine/module/MessageSink.h"
#include "engine/preview/PushSourceGraph.h"
#include "engine/preview/dv/DVSourceCallback.h"
#include "export/dx/DXFindDVDevice.h"
#include "export/push/AVPushSource.h"

#include <dshow.h>

namespace QuarnAV::DShow {

namespace {

// LONGLONG makes the products with m_delayMs 64-bit; in 32 bits they would overflow from 244 ms on
// (244 * 8820000 = 2152080000).
constexpr LONGLONG kTicksPerMs = 8820000;

} // namespace

CVideoPreviewDV::CVideoPreviewDV(IEngineServices* engine) : CBaseVideoPreview(engine) {}

CVideoPreviewDV::~CVideoPreviewDV()
{
    TearDown();
}

void CVideoPreviewDV::SetVideoWarehouse(CVideoWarehouse* warehouse)
{
    CBaseVideoPreview::SetVideoWarehouse(warehouse);
    if (m_callback)
        m_callback->SetVideoWarehouse(warehouse);
}

void CVideoPreviewDV::SetClock(CClock* clock)
{
    CBaseVideoPreview::SetClock(clock);
    if (m_callback)
        m_callback->SetClock(clock);
}

void CVideoPreviewDV::SetAudioWarehouse(CAudioWarehouse* warehouse)
{
    // m_audio also decides in Build whether the callback gets a sound format and the clock a
    // position source, so going from no sound to sound takes a Reconnect too.
    m_audio = warehouse;
    if (m_callback)
        m_callback->SetAudioWarehouse(warehouse);
}

void CVideoPreviewDV::SetPreviewOptions(const CPreviewOptions& options)
{
    m_delayMs = options.dvDelay > 0 ? options.dvDelay : 0;
    if (m_callback)
        m_callback->SetDelay(m_delayMs * kTicksPerMs);
}

bool CVideoPreviewDV::Reconnect()
{
    // Build returns at once while m_built is set, so the old graph has to go first.
    TearDown();
    if (SUCCEEDED(Build()))
        return true;
    // A failed Build leaves whatever it had already made in the members; this releases it.
    TearDown();
    return false;
}

HRESULT CVideoPreviewDV::Build()
{
    if (m_built)
        return S_OK;
    IBaseFilter* source = nullptr;
    IAVPushSource* pushSource = nullptr;
    HRESULT hr = MakePushSourceGraph(&m_graph, &source, &pushSource);
    if (SUCCEEDED(hr)) {
        m_callback = new CDVSourceCallback(m_warehouse.Get(), m_audio.Get());
        // m_callback is a raw pointer: this reference is the one TearDown gives back.
        m_callback->NonDelegatingAddRef();
        m_callback->SetClock(m_clock.Get());
        m_callback->SetDelay(m_delayMs * kTicksPerMs);
        hr = m_callback->SetFormat(pushSource, m_format, m_audio ? &m_audioFormat : nullptr);
    }
    DX::CDXFilter device;
    if (SUCCEEDED(hr)) {
        hr = DX::CDXFindDVDevice::StaticFind(device);
        // Success with an empty filter counts as no device.
        if (SUCCEEDED(hr) && !device)
            hr = E_FAIL;
    }
    if (SUCCEEDED(hr))
        hr = m_graph->AddFilter(device, L"DV Device");
    if (SUCCEEDED(hr)) {
        IPin* out = nullptr;
        IPin* in = nullptr;
        hr = FindPin(source, &out, false, 0);
        if (SUCCEEDED(hr))
            hr = FindPin(device, &in, true, 0);
        // ConnectDirect puts no other filters in between, so the type set by SetFormat must suit
        // the device's pin as it is.
        if (SUCCEEDED(hr))
            hr = m_graph->ConnectDirect(out, in, nullptr);
        ReleaseAndClear(out);
        ReleaseAndClear(in);
    }
    IReferenceClock* deviceClock = nullptr;
    IGraphConfig* config = nullptr;
    if (SUCCEEDED(hr))
        hr = m_graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_control));
    if (SUCCEEDED(hr))
        hr = m_graph->QueryInterface(IID_IGraphConfig, reinterpret_cast<void**>(&config));
    if (SUCCEEDED(hr))
        hr = device->QueryInterface(IID_IReferenceClock, reinterpret_cast<void**>(&deviceClock));
    if (SUCCEEDED(hr))
        m_callback->SetDevice(deviceClock, config);
    ReleaseAndClear(deviceClock);
    ReleaseAndClear(config);
    ReleaseAndClear(pushSource);
    ReleaseAndClear(source);
    if (FAILED(hr)) {
        ShowEngineMessage(CString(L"The DV device preview could not be set up."), MB_ICONWARNING | MB_OK);
        return hr;
    }
    if (m_audio && m_clock)
        m_clock->SetDVPreview(this);
    m_built = true;
    return S_OK;
}

void CVideoPreviewDV::TearDown()
{
    // The clock asks this object for its position, so it is unlinked before the callback that
    // supplies the answer goes.
    if (m_clock)
        m_clock->SetDVPreview(nullptr);
    if (m_control)
        m_control->Stop();
    if (m_callback) {
        m_callback->Abort();
        m_callback->SetDevice(nullptr, nullptr);
    }
    ReleaseAndClear(m_control);
    ReleaseAndClear(m_graph);
    if (m_callback) {
        m_callback->NonDelegatingRelease();
        m_callback = nullptr;
    }
    m_built = false;
}

CTPos CVideoPreviewDV::GetPlaybackTime()
{
    return m_callback ? m_callback->GetPlaybackTime() : CTPos(0);
}

int CVideoPreviewDV::GetRenderedFrames()
{
    return m_callback ? int(m_callback->GetFramesSent()) : 0;
}

// The graph already runs in pause, so PauseToPlay and PlayToPause only flip the callback's playing
// flag. The state becomes Pause even when Run fails; the result tells the caller.
bool CVideoPreviewDV::StopToPause()
{
    bool ran = true;
    if (m_callback) {
        m_callback->SetNextFrame(0);
        m_callback->ResetStop();
    }
    if (m_control)
        ran = SUCCEEDED(m_control->Run());
    DoState(PlayState_Pause);
    return ran;
}

void CVideoPreviewDV::PauseToPlay()
{
    if (m_callback)
        m_callback->SetPlaying(true);
    DoState(PlayState_Play);
}

void CVideoPreviewDV::PlayToPause()
{
    if (m_callback)
        m_callback->SetPlaying(false);
    DoState(PlayState_Pause);
}

void CVideoPreviewDV::PauseToStop()
{
    // StopToPause undoes this Abort with ResetStop before it runs the graph again.
    if (m_callback)
        m_callback->Abort();
    if (m_control)
        m_control->Stop();
    DoState(PlayState_Stop);
}

void CVideoPreviewDV::StartFlush()
{
    CBaseVideoPreview::StartFlush();
    if (m_callback)
        m_callback->StartFlush();
}

void CVideoPreviewDV::EndFlush()
{
    // The reverse of StartFlush's order: the callback was flushed last and is let go first.
    if (m_callback)
        m_callback->EndFlush();
    CBaseVideoPreview::EndFlush();
}

} // namespace QuarnAV::DShow
