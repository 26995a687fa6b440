/*
 * Plays warehouse frames through a DirectShow graph: the push source gets frames from the callback
 * and a windowless VMR9 draws them, with a colour converter in between when the two do not connect
 * directly. The constructor builds the filters unconnected; SetVideoFormat and SetDisplayWindow
 * each record their half and call ConnectIfReady, which joins the pins once both are in place. A
 * connected graph is run by StopToPause and stopped by PauseToStop, so it also runs while the
 * preview is paused.
 */
#include "engine/preview/ds/VideoPreviewDS.h"

#include "engine/bitmaps/BitmapAllocator.h"
#include "engine/state/EngineServices.h"
#include "engine/clock/RefClock.h"
#include "engine/devices/VideoDevice.h"
#include "engine/dshow/PinSearch.h"
#include "engine/module/LockNow.h"
#include "engine/module/MessageSink.h"
#include "engine/preview/PushSourceGraph.h"
#include "export/push/VideoSourceCallback.h"

#include <dshow.h>
#include <vmr9.h>

#include <cstdlib>

namespace QuarnAV::DShow {

namespace {

// Clearing out first means a failed query leaves null. A null source gives E_POINTER, which lets
// GetRenderedFrames ask without a renderer.
template <class T>
HRESULT Query(IUnknown* from, REFIID iid, T** out)
{
    *out = nullptr;
    return from ? from->QueryInterface(iid, reinterpret_cast<void**>(out)) : E_POINTER;
}

void Report(const wchar_t* what, HRESULT hr)
{
    CString text;
    text.Format(L"%ls (error 0x%08X)", what, unsigned(hr));
    ShowEngineMessage(text, MB_ICONWARNING | MB_OK);
}

} // namespace

CVideoPreviewDS::CVideoPreviewDS(IEngineServices* engine)
    : CBaseVideoPreview(engine), m_refClock(new CRefClock), m_callback(new CVideoSourceCallback)
{
    // Both are COM objects whose one reference this preview holds.
    m_refClock->NonDelegatingAddRef();
    m_callback->NonDelegatingAddRef();
    // An unsuccessful Build does not stop construction: the graph pointers are null afterwards,
    // and later calls check them and skip the graph work.
    const HRESULT hr = Build();
    if (FAILED(hr)) {
        TearDown();
        Report(L"The video renderer preview could not be set up.", hr);
    }
}

CVideoPreviewDS::~CVideoPreviewDS()
{
    TearDown();
    // The renderer's format binds the engine's bitmaps no longer.
    if (m_forced && GetEngine())
        GetEngine()->ForceVideoFormat(-1, -1, OriginType_Any, -1);
    // Released only after TearDown, which still calls both objects.
    m_callback->NonDelegatingRelease();
    m_refClock->NonDelegatingRelease();
}

HRESULT CVideoPreviewDS::Build()
{
    HRESULT hr = MakePushSourceGraph(&m_graph, &m_source, &m_push);
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                              reinterpret_cast<void**>(&m_renderer));
    if (SUCCEEDED(hr))
        hr = Query(m_graph, IID_IMediaControl, &m_control);
    if (SUCCEEDED(hr))
        hr = m_graph->AddFilter(m_renderer, L"Renderer");
    if (SUCCEEDED(hr)) {
        // The graph keeps time by the playback clock while there is one.
        IMediaFilter* filter = nullptr;
        hr = Query(m_graph, IID_IMediaFilter, &filter);
        if (SUCCEEDED(hr))
            hr = m_refClock->SetGraph(filter);
        ReleaseAndClear(filter);
    }
    if (SUCCEEDED(hr)) {
        IVMRFilterConfig9* config = nullptr;
        // Windowless mode has to be set while the renderer is unconnected and before the
        // windowless control is queried below, since the VMR9 offers that interface only in this
        // mode.
        hr = Query(m_renderer, IID_IVMRFilterConfig9, &config);
        if (SUCCEEDED(hr))
            hr = config->SetRenderingMode(VMR9Mode_Windowless);
        ReleaseAndClear(config);
    }
    if (SUCCEEDED(hr))
        hr = Query(m_renderer, IID_IVMRWindowlessControl9, &m_windowless);
    if (SUCCEEDED(hr))
        hr = m_windowless->SetBorderColor(GetEngineSysColor(COLOR_BTNFACE));
    return hr;
}

// Also runs on a half-built graph, hence the null checks; a second run from the destructor finds
// the pointers already cleared.
void CVideoPreviewDS::TearDown()
{
    CLockNow lock(&m_graphLock);
    // A fill waiting for frames ends before the graph stops its thread.
    m_callback->Abort();
    if (m_control)
        m_control->Stop();
    m_refClock->SetGraph(nullptr);
    if (m_push)
        m_push->SetCallback(nullptr);
    ReleaseAndClear(m_windowless);
    ReleaseAndClear(m_converter);
    ReleaseAndClear(m_renderer);
    ReleaseAndClear(m_push);
    ReleaseAndClear(m_source);
    ReleaseAndClear(m_control);
    ReleaseAndClear(m_graph);
    m_connected = false;
    m_windowTaken = false;
    m_formatTaken = false;
}

void CVideoPreviewDS::SetVideoWarehouse(CVideoWarehouse* warehouse)
{
    CBaseVideoPreview::SetVideoWarehouse(warehouse);
    m_callback->SetWarehouse(warehouse);
}

void CVideoPreviewDS::SetClock(CClock* clock)
{
    CBaseVideoPreview::SetClock(clock);
    const HRESULT hr = m_refClock->SetClock(clock);
    if (FAILED(hr))
        Report(L"The video renderer preview cannot keep time with the playback clock.", hr);
}

CClock* CVideoPreviewDS::GetClock()
{
    // Answers from the reference clock, by which the graph keeps time, not from the base class.
    return m_refClock->GetClock();
}

void CVideoPreviewDS::SetVideoFormat(const CVideoStreamInfo& format)
{
    CLockNow lock(&m_graphLock);
    m_format = format;
    if (!m_push)
        return;
    // A new format while stopped connects again with buffers of its size;
    // while running, frames carry their own type and what does not fit is
    // left out.
    if (m_connected && IsStop())
        Disconnect();
    // A format no renderer shows (no picture yet, DV) waits for the next.
    m_formatTaken = SUCCEEDED(m_callback->SetFormat(m_push, format));
    ConnectIfReady();
}

void CVideoPreviewDS::SetDisplayWindow(HWND window)
{
    CLockNow lock(&m_graphLock);
    m_window = window;
    if (!m_windowless)
        return;
    const HRESULT hr = m_windowless->SetVideoClippingWindow(window);
    // A null window clears the flag, so no new connection is made without a window; an existing
    // one stays.
    m_windowTaken = window && SUCCEEDED(hr);
    if (window && FAILED(hr))
        Report(L"The video renderer cannot draw into the preview window.", hr);
    ConnectIfReady();
}

void CVideoPreviewDS::ConnectIfReady()
{
    // The setters may come in either order; the second to succeed makes the connection. The flags
    // outlive a failed attempt, which is why the next format or window can try again.
    if (!m_graph || m_connected || !m_windowTaken || !m_formatTaken)
        return;
    IPin* out = nullptr;
    IPin* in = nullptr;
    HRESULT hr = FindPin(m_source, &out, false, 0);
    if (SUCCEEDED(hr))
        hr = FindPin(m_renderer, &in, true, 0);
    // ConnectDirect adds no filters by itself. A refusal leads to the converter, whose results
    // replace hr, so a failed direct try alone is not reported.
    if (SUCCEEDED(hr) && FAILED(m_graph->ConnectDirect(out, in, nullptr))) {
        // Pictures the renderer does not take go through the colour converter.
        IPin* converterIn = nullptr;
        IPin* converterOut = nullptr;
        hr = CoCreateInstance(CLSID_Colour, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                              reinterpret_cast<void**>(&m_converter));
        if (SUCCEEDED(hr))
            hr = m_graph->AddFilter(m_converter, L"Colour");
        if (SUCCEEDED(hr))
            hr = FindPin(m_converter, &converterIn, true, 0);
        if (SUCCEEDED(hr))
            hr = FindPin(m_converter, &converterOut, false, 0);
        if (SUCCEEDED(hr))
            hr = m_graph->ConnectDirect(out, converterIn, nullptr);
        if (SUCCEEDED(hr))
            hr = m_graph->ConnectDirect(converterOut, in, nullptr);
        ReleaseAndClear(converterIn);
        ReleaseAndClear(converterOut);
    }
    ReleaseAndClear(out);
    ReleaseAndClear(in);
    if (FAILED(hr)) {
        // Also clears up a half-made chain, such as a source joined to a converter that then could
        // not join the renderer.
        Disconnect();
        Report(L"The video renderer preview cannot show frames of this format.", hr);
        return;
    }
    m_connected = true;
    const CDIBFormat& dib = m_format.GetDIBFormat();
    if (IEngineServices* engine = GetEngine()) {
        // Holds the engine to the connected size, row order and depth. A height of -576 goes out
        // as 576, because the origin gives the row order.
        engine->ForceVideoFormat(dib.GetWidth(), std::abs(dib.GetHeight()),
                                 dib.IsBottomUp() ? OriginType_BottomUp : OriginType_TopDown, dib.GetBitsPerPixel());
        // Tells the destructor to lift the constraint; Disconnect leaves it in force.
        m_forced = true;
    }
}

void CVideoPreviewDS::Disconnect()
{
    // The graph's Disconnect breaks only the pin it is given, so both ends of each link are
    // visited. A converter that was never made is null and is skipped.
    for (IBaseFilter* filter : { m_source, m_converter, m_renderer }) {
        for (const bool input : { true, false }) {
            IPin* pin = nullptr;
            if (filter && SUCCEEDED(FindPin(filter, &pin, input, 0)))
                m_graph->Disconnect(pin);
            ReleaseAndClear(pin);
        }
    }
    // The converter goes too, so the next attempt starts with a direct connection again.
    if (m_converter)
        m_graph->RemoveFilter(m_converter);
    ReleaseAndClear(m_converter);
    m_connected = false;
}

void CVideoPreviewDS::RepaintFrame(HWND window, HDC dc)
{
    CLockNow lock(&m_graphLock);
    if (m_windowless && dc)
        m_windowless->RepaintVideo(window, dc);
}

CRect CVideoPreviewDS::GetDrawRect()
{
    CLockNow lock(&m_graphLock);
    RECT target {};
    if (!m_windowless || FAILED(m_windowless->GetVideoPosition(nullptr, &target)))
        return CRect(0, 0, 0, 0);
    return CRect(target);
}

void CVideoPreviewDS::SetViewTransform(const Q2DLtGeneral& transform, bool repaint)
{
    // Filled under the locks and used after them: the engine is called with neither lock held.
    CRect client(0, 0, 0, 0);
    {
        CLockNow graph(&m_graphLock);
        CLockNow lock(&m_drawLock);
        m_view = transform;
        const CDIBFormat& dib = m_format.GetDIBFormat();
        CRect target(0, 0, dib.GetWidth(), std::abs(dib.GetHeight()));
        transform.ApplyToMaxRect(target);
        // A mirroring view can swap the edges; this puts left before right and top before bottom
        // for the renderer.
        target.NormalizeRect();
        if (m_windowless) {
            RECT rect = target;
            m_windowless->SetVideoPosition(nullptr, &rect);
        }
        client = GetEngineClientRect(m_window);
    }
    if (IEngineServices* engine = GetEngine())
        engine->OnVideoDeviceParams(client, transform, repaint);
}

void CVideoPreviewDS::GetViewTransform(Q2DLtGeneral& transform)
{
    // Takes only the draw lock, so reading the view does not wait for graph work.
    CLockNow lock(&m_drawLock);
    transform = m_view;
}

int CVideoPreviewDS::GetRenderedFrames()
{
    CLockNow lock(&m_graphLock);
    IQualProp* quality = nullptr;
    int drawn = 0;
    // A missing renderer, a missing interface and a failed read all give 0.
    if (SUCCEEDED(Query(m_renderer, IID_IQualProp, &quality)) && FAILED(quality->get_FramesDrawn(&drawn)))
        drawn = 0;
    ReleaseAndClear(quality);
    return drawn;
}

bool CVideoPreviewDS::StopToPause()
{
    // Stays true without a connection: the preview then changes state while the graph stays still.
    bool ran = true;
    {
        CLockNow lock(&m_graphLock);
        // Lifts the Abort of an earlier PauseToStop, and has to come before Run sets the source
        // asking for frames.
        m_callback->ResetStop();
        if (m_control && m_connected) {
            const HRESULT hr = m_control->Run();
            ran = SUCCEEDED(hr);
            if (!ran)
                Report(L"The video renderer preview could not start.", hr);
        }
    }
    DoState(PlayState_Pause);
    return ran;
}

void CVideoPreviewDS::PauseToStop()
{
    {
        CLockNow lock(&m_graphLock);
        // Same order as in TearDown: Stop waits for the streaming thread, which may itself be
        // waiting in the callback.
        m_callback->Abort();
        if (m_control)
            m_control->Stop();
    }
    DoState(PlayState_Stop);
}

} // namespace QuarnAV::DShow
