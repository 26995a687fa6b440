/*
 * Builds the DirectShow graph that records from capture devices. The graph asks its capturer for a
 * builder and an option set, and one of three builders fills it: separate picture and sound, a DV
 * device's interleaved stream, or sound alone. BuildGraph first runs CreateCaptureFilters, which
 * makes the device filters and hands their output pins to the capturer. The recorded stream then
 * passes through a tee into a renderer, and the tee's preview output can feed the meter or the
 * preview picture. Formats and buffer sizes are set while the device pins are still unconnected,
 * and renderers are joined to their callbacks last.
 */
#include "export/capture/CaptureGraph.h"

#include "engine/dshow/MinerRenderer.h"
#include "engine/formats/StandardVideoRender.h"
#include "export/capture/CaptureManager.h"
#include "export/capture/CaptureRendererCallback.h"
#include "export/capture/Capturer.h"
#include "export/capture/DXStreamConfigVisitor.h"
#include "export/dx/FourCC.h"
#include "export/graph/DXLevelsSampler.h"
#include "export/options/GraphOptionIds.h"

#include <cmath>
#include <new>

namespace QuarnAV::DX {

CDXCaptureGraph::CDXCaptureGraph(CDShowCapturer* capturer) : CDXFilterGraph(capturer), m_capturer(capturer)
{
    m_passOptions = true;
}

// Runs the normal build with a flag that makes the builder return right after
// CreateCaptureFilters, so no tee or renderer is added. The builder must exist already: a null or
// foreign m_builder fails the cast and gives E_FAIL.
HRESULT CDXCaptureGraph::CreateCaptureDevices()
{
    auto* builder = dynamic_cast<CDXCaptureGraphBuilder*>(m_builder);
    if (!builder)
        return E_FAIL;
    builder->SetOnlyCreateCaptureFilters(true);
    const HRESULT hr = BuildGraph();
    // Cleared on failure too, since hr is only returned afterwards. Left set, it would cut the
    // next full build short after the device filters.
    builder->SetOnlyCreateCaptureFilters(false);
    return hr;
}

CNotifyWnd* CDXCaptureGraph::GetNotifyWnd()
{
    return m_capturer->GetManager()->GetNotifyWnd();
}

// The capturer chooses the builder, so this graph class stays the same whichever kind of recording
// is made.
HRESULT CDXCaptureGraph::CreateGraphBuilder(CDXGraphBuilder** builder)
{
    return m_capturer->CreateGraphBuilder(builder);
}

HRESULT CDXCaptureGraph::CreateGraphOptions(Kernel::CPtr<CGraphOptions>& options)
{
    return m_capturer->CreateGraphOptions(options);
}

CDXCaptureGraphBuilder::CDXCaptureGraphBuilder(CDShowCapturer* capturer, CDXFilterGraph* graph,
                                               CCaptureManager* manager)
    : CDXStandardGraphBuilder(graph), m_manager(manager), m_capturer(capturer)
{
}

// A missing option set, an option that cannot be read and a stored false all count as off.
bool CDXCaptureGraphBuilder::Flag(const GUID& id) const
{
    bool value = false;
    return m_options && SUCCEEDED(m_options->Get(id, value)) && value;
}

HRESULT CDXCaptureGraphBuilder::DestroyGraph()
{
    ReleaseFilterCreators();
    return m_graph->RemoveAllFilters();
}

// Both pointers may name the same creator, when one device gives picture and sound. The builders
// call this at the start of CreateCaptureFilters, so that a rebuild does not take a creator left
// from the previous device: CreateAudioCaptureFilter reuses whatever m_videoCreator holds.
void CDXCaptureGraphBuilder::ReleaseFilterCreators()
{
    m_videoCreator = nullptr;
    m_audioCreator = nullptr;
}

HRESULT CDXCaptureGraphBuilder::CreateVideoCaptureFilter()
{
    CString name;
    if (m_options)
        m_options->Get(GO_VideoDevice, name);
    // No device named is a success without a creator. Callers therefore have to test
    // m_videoCreator as well as the result.
    if (name.IsEmpty())
        return S_OK;
    // A deck's transport reaches the manager through the creator's option.
    m_videoCreator = new (std::nothrow) CDXCreateVideoCaptureFilter(name, m_manager);
    if (!m_videoCreator)
        return E_OUTOFMEMORY;
    return m_videoCreator->Create();
}

// Chooses between a creator of its own and the video device's creator by comparing the two device
// names. As with video, an empty name returns S_OK and leaves m_audioCreator null.
HRESULT CDXCaptureGraphBuilder::CreateAudioCaptureFilter()
{
    CString name, video;
    if (m_options) {
        m_options->Get(GO_AudioDevice, name);
        m_options->Get(GO_VideoDevice, video);
    }
    if (name.IsEmpty())
        return S_OK;
    // The names are compared exactly, letter case included. A separate audio creator is only
    // allocated here, and its Create call is left to the caller, whereas CreateVideoCaptureFilter
    // calls Create itself.
    if (name != video) {
        m_audioCreator = new (std::nothrow) CDXCreateAudioCaptureFilter(name);
        return m_audioCreator ? S_OK : E_OUTOFMEMORY;
    }
    // One device serves both streams.
    if (!m_videoCreator) {
        // Reached when no picture was asked for, as in the WAV builder, yet the sound comes from
        // the video device. The name is known to be non-empty here, so success means that
        // m_videoCreator is set.
        const HRESULT hr = CreateVideoCaptureFilter();
        if (FAILED(hr))
            return hr;
    }
    m_audioCreator = m_videoCreator.Get();
    return S_OK;
}

HRESULT CDXCaptureGraphBuilder::AddLevelsMeter()
{
    CDXAddLevelsMeterBeforeAudioRenderer visitor(m_graph);
    // The graph's builder comes with a reference of its own.
    CComPtr<IGraphBuilder> builder;
    builder.Attach(m_graph->GetIGraphBuilder());
    visitor.Traverse(builder);
    return S_OK;
}

// Connects the tee's preview pin to a renderer without a callback, then has the graph add its
// levels sampler at that pin. The renderer gives the branch an end, so samples can flow past the
// meter.
HRESULT CDXCaptureGraphBuilder::AddAudioPreviewBranch(CDXCreateFilter* tee)
{
    if (!tee)
        return E_POINTER;
    CComPtr<IPin> preview;
    HRESULT hr = tee->GetOutputPin(&PIN_CATEGORY_PREVIEW, &MEDIATYPE_Audio, &preview);
    if (FAILED(hr) || !preview)
        return FAILED(hr) ? hr : E_FAIL;
    Kernel::CPtr<CDXCreateMinerRendererFilter> sink(new (std::nothrow) CDXCreateMinerRendererFilter);
    if (!sink)
        return E_OUTOFMEMORY;
    if (FAILED(hr = sink->Create()) || FAILED(hr = m_graph->Connect(preview, sink.Get())))
        return hr;
    CDXFilter filter;
    sink->GetFilter(filter);
    CComPtr<IMinerRenderer> renderer;
    // A sink without this interface is tolerated here, unlike in the picture branch, because no
    // callback has to be installed on it.
    if (filter.p && SUCCEEDED(filter->QueryInterface(IID_IMinerRenderer, reinterpret_cast<void**>(&renderer))))
        renderer->NotifyMinerReady(true);
    // Called once the pin is connected. Its outcome is judged by whether the graph now has a
    // sampler, so a branch without a meter is reported as E_FAIL.
    m_graph->AddLevelsSamplerFilter(preview);
    return m_graph->GetLevelsSampler() ? S_OK : E_FAIL;
}

// Works like the sound branch, but the renderer delivers its frames to the manager's preview frame
// store. Without a manager or that store there is nowhere to put the picture, and the call fails
// before touching the graph.
HRESULT CDXCaptureGraphBuilder::AddVideoPreviewBranch(CDXCreateFilter* tee)
{
    CCapturePreviewFrames* frames = m_manager ? m_manager->GetPreviewFrames() : nullptr;
    if (!tee || !frames)
        return E_POINTER;
    CComPtr<IPin> preview;
    HRESULT hr = tee->GetOutputPin(&PIN_CATEGORY_PREVIEW, &MEDIATYPE_Video, &preview);
    if (FAILED(hr) || !preview)
        return FAILED(hr) ? hr : E_FAIL;
    Kernel::CPtr<CDXCreateMinerRendererFilter> sink(new (std::nothrow) CDXCreateMinerRendererFilter);
    if (!sink)
        return E_OUTOFMEMORY;
    if (FAILED(hr = sink->Create()))
        return hr;
    CDXFilter filter;
    sink->GetFilter(filter);
    CComPtr<IMinerRenderer> renderer;
    if (!filter.p || FAILED(filter->QueryInterface(IID_IMinerRenderer, reinterpret_cast<void**>(&renderer))))
        return E_NOINTERFACE;
    // The callback and the capture setup are in place before the pins are connected, and the
    // renderer is told it is ready only after the connection has succeeded.
    renderer->SetCallback(frames);
    renderer->ConfigureForCapture();
    if (FAILED(hr = m_graph->Connect(preview, sink.Get())))
        return hr;
    renderer->NotifyMinerReady(true);
    // m_manager needs no test here, because frames could not be non-null without it. When no
    // surface can be made the branch still succeeds.
    if (CVideoSurface* surface = MakeCaptureSurface(frames))
        m_manager->SetVideoSurface(surface);
    return S_OK;
}

// Reads the pin's current format, replaces only the frame duration and sets it again. Only
// FORMAT_VideoInfo blocks are handled; another format type or a rate that is not positive returns
// E_FAIL and leaves the device unchanged.
HRESULT CDXCaptureGraphBuilder::SetVideoFrameRate(IAMStreamConfig* config, double rate)
{
    if (!config)
        return E_INVALIDARG;
    AM_MEDIA_TYPE* type = nullptr;
    HRESULT hr = config->GetFormat(&type);
    if (FAILED(hr))
        return hr;
    hr = E_FAIL;
    if (type && type->formattype == FORMAT_VideoInfo && type->pbFormat && rate > 0) {
        // The duration is in units of 100 ns, cut to a whole number: 25 frames per second give
        // 400000, and 30 give 333333.
        reinterpret_cast<VIDEOINFOHEADER*>(type->pbFormat)->AvgTimePerFrame = LONGLONG(10000000.0 / rate);
        hr = config->SetFormat(type);
    }
    // GetFormat allocates the media type and its format block for the caller, so it is freed
    // whether or not SetFormat succeeded.
    if (type)
        DeleteMediaType(type);
    return hr;
}

// Finds the picture's output pin, reports it to the capturer and sets the format that the options
// ask for. Only a missing creator or pin is an error: where the pin has no format interface, or no
// suitable format is found, the device keeps its own and S_OK is returned. m_options is used
// untested, so callers must have checked it.
HRESULT CDXCaptureGraphBuilder::ConfigureVideoStream()
{
    if (!m_videoCreator)
        return E_FAIL;
    // A device with a video port has its preview option switched on and then locked against
    // change.
    if (m_videoCreator->HasVideoPort() == S_OK) {
        m_options->Set(GO_PreviewVideo, true);
        m_options->SetReadOnly(GO_PreviewVideo, true);
    }
    CComPtr<IPin> pin;
    HRESULT hr = m_videoCreator->GetOutputPin(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, &pin);
    if (FAILED(hr) || !pin) {
        // The pointer must be empty before its address is passed again, or a pin held from the
        // first try would be leaked. The second try drops the category and accepts a pin by its
        // media type alone.
        pin.Release();
        hr = m_videoCreator->GetOutputPin(nullptr, &MEDIATYPE_Video, &pin);
        if (FAILED(hr) || !pin)
            return FAILED(hr) ? hr : E_FAIL;
    }
    CDXFilter filter;
    m_videoCreator->GetFilter(filter);
    // Done before the format is looked at, so the capturer knows the filter and pin even when one
    // of the early returns below is taken.
    m_capturer->SetVideoCapture(filter.p, pin);

    CComPtr<IAMStreamConfig> config;
    if (FAILED(pin->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config))) || !config)
        return S_OK;
    long standard = 0, media = 0;
    m_options->Get(GO_OutputStandard, standard);
    m_options->Get(GO_OutputMediaId, media);
    const tagVideoRender* row = GetStandardVideoRender(QuarnAnalogVideoStandardOutput(standard),
                                                       QuarnOutputMediaId(media));
    if (!row)
        return S_OK;
    const SIZE size { row->width, row->height };
    long code = 0, analogue = 0;
    m_options->Get(GO_VideoFourCC, code);
    if (FAILED(m_options->Get(GO_VideoStandard, analogue)))
        return S_OK;
    CFourCC fourcc { QuarnFourCC(code) };
    // When the device cannot deliver the wanted code at this size and standard, a preferred one is
    // looked up and written back, so the option names the code really requested.
    if (!CDXStreamConfigVisitorGetPreferredFourCC::IsFourCCAvailable(config, analogue, size, fourcc)) {
        CDXStreamConfigVisitorGetPreferredFourCC preferred;
        if (preferred.Get(config, analogue, size, fourcc) != S_OK)
            return S_OK;
        m_options->Set(GO_VideoFourCC, long(fourcc.GetQuarnFourCC()));
    }
    CDXStreamConfigVisitorSetVideoFormat().Set(config, fourcc, QuarnAnalogVideoStandardOutput(standard), size);
    // Comes after the format is set, because it reads the current format back and changes only the
    // frame time. Neither result is passed on, so a refusal does not stop the build.
    SetVideoFrameRate(config, row->frameRate);
    return S_OK;
}

// Finds the sound pin as the video method does, sets channels, depth and rate, then asks for
// buffers one video frame long. The buffer request has to come before the pin is connected, which
// BuildGraph does later through ConnectTee.
HRESULT CDXCaptureGraphBuilder::ConfigureAudioStream()
{
    if (!m_audioCreator)
        return E_FAIL;
    CComPtr<IPin> pin;
    HRESULT hr = m_audioCreator->GetOutputPin(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Audio, &pin);
    if (FAILED(hr) || !pin) {
        pin.Release();
        hr = m_audioCreator->GetOutputPin(nullptr, &MEDIATYPE_Audio, &pin);
        if (FAILED(hr) || !pin)
            return FAILED(hr) ? hr : E_FAIL;
    }
    CDXFilter filter;
    m_audioCreator->GetFilter(filter);
    m_capturer->SetAudioCapture(filter.p, pin);

    CComPtr<IAMStreamConfig> config;
    if (FAILED(pin->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config))) || !config)
        return S_OK;
    long channels = 2, bits = 16, rate = 44100;
    if (SUCCEEDED(m_options->Get(GO_AudioChannels, channels)) && SUCCEEDED(m_options->Get(GO_AudioBitdepth, bits))
        && SUCCEEDED(m_options->Get(GO_AudioSamplingRate, rate)))
        CDXSetAudioFormat::StaticSet(config, WORD(channels), WORD(bits), DWORD(rate));
    // The format is read back because the device may have kept another one. The real values
    // replace the requested ones in the options and in the buffer calculation below.
    AM_MEDIA_TYPE* type = nullptr;
    if (SUCCEEDED(config->GetFormat(&type)) && type) {
        if (type->formattype == FORMAT_WaveFormatEx && type->pbFormat && type->cbFormat >= sizeof(WAVEFORMATEX)) {
            const auto& wave = *reinterpret_cast<const WAVEFORMATEX*>(type->pbFormat);
            channels = wave.nChannels;
            bits = wave.wBitsPerSample;
            rate = LONG(wave.nSamplesPerSec);
            m_options->Set(GO_AudioChannels, channels);
            m_options->Set(GO_AudioBitdepth, bits);
            m_options->Set(GO_AudioSamplingRate, rate);
        }
        DeleteMediaType(type);
    }
    CComPtr<IAMBufferNegotiation> negotiation;
    if (FAILED(pin->QueryInterface(IID_IAMBufferNegotiation, reinterpret_cast<void**>(&negotiation))) || !negotiation)
        return S_OK;
    // One video frame of sound per buffer.
    double fps = 25.0;
    long standard = 0, media = 0;
    m_options->Get(GO_OutputStandard, standard);
    m_options->Get(GO_OutputMediaId, media);
    if (const tagVideoRender* row =
            GetStandardVideoRender(QuarnAnalogVideoStandardOutput(standard), QuarnOutputMediaId(media)))
        fps = row->frameRate;
    // At 44100 Hz and 25 frames per second this is 1764 samples; with 16 bits and 2 channels, 7056
    // bytes.
    const long samplesPerFrame = std::lround(double(rate) / fps);
    const long bytesPerFrame = samplesPerFrame * bits * channels / 8;
    // A format can report 0 bits per sample, as compressed ones may. There is then no frame size
    // to ask for, and the division below would be by zero.
    if (bytesPerFrame <= 0)
        return S_OK;
    ALLOCATOR_PROPERTIES current {};
    if (FAILED(negotiation->GetAllocatorProperties(&current))) {
        // With no current values to go by, about four seconds of sound are requested: 100 buffers
        // at 25 frames per second.
        ALLOCATOR_PROPERTIES wanted { LONG(std::lround(4 * fps)), LONG(bytesPerFrame), 1, 0 };
        negotiation->SuggestAllocatorProperties(&wanted);
    } else if (bytesPerFrame < current.cbBuffer) {
        // Smaller buffers are matched by more of them, to keep roughly the same total. Four
        // buffers of 88200 bytes become 88200 / 7056 = 12, times 4, so 48 buffers of 7056 bytes.
        // Buffers already at or below one frame are left alone.
        ALLOCATOR_PROPERTIES wanted { LONG(current.cbBuffer / bytesPerFrame * current.cBuffers), LONG(bytesPerFrame), 1,
                                      0 };
        negotiation->SuggestAllocatorProperties(&wanted);
    }
    return S_OK;
}

// The new tee is stored in the output argument before the connection is tried, so a non-null tee
// does not mean that it is connected; the result tells that.
HRESULT CDXCaptureGraphBuilder::ConnectTee(CDXCreateFilter* device, const GUID& type, bool retryWithoutCategory,
                                           Kernel::CPtr<CDXCreateFilter>& tee)
{
    tee = new (std::nothrow) CDXCreateSmartTeeFilter;
    if (!tee)
        return E_OUTOFMEMORY;
    HRESULT hr = m_graph->Connect(device, tee.Get(), &PIN_CATEGORY_CAPTURE, &type);
    if (FAILED(hr) && retryWithoutCategory)
        hr = m_graph->Connect(device, tee.Get(), nullptr, &type);
    return hr;
}

// Prepares a renderer fully, callback first, and only then connects it to the tee. The renderer is
// returned so that the caller can pass it to Attach once the rest of the graph is built.
HRESULT CDXCaptureGraphBuilder::AddRecordingBranch(CDXCreateFilter* tee, const GUID& type,
                                                   CCaptureRendererCallback* callback,
                                                   CComPtr<IMinerRenderer>& renderer)
{
    Kernel::CPtr<CDXCreateMinerRendererFilter> creator(new (std::nothrow) CDXCreateMinerRendererFilter);
    if (!creator)
        return E_OUTOFMEMORY;
    HRESULT hr = creator->Create();
    if (FAILED(hr))
        return hr;
    CDXFilter filter;
    creator->GetFilter(filter);
    // Empties the caller's pointer before its address is passed to QueryInterface, which would
    // otherwise overwrite a held reference.
    renderer.Release();
    if (!filter.p || FAILED(filter->QueryInterface(IID_IMinerRenderer, reinterpret_cast<void**>(&renderer))))
        return E_NOINTERFACE;
    renderer->SetCallback(callback);
    hr = renderer->ConfigureForCapture();
    if (FAILED(hr))
        return hr;
    return m_graph->Connect(tee, creator.Get(), &PIN_CATEGORY_CAPTURE, &type);
}

// Does nothing when either side is null, so callers can pass the renderer of a stream that is not
// recorded. The callback learns its renderer before the renderer is told it is ready.
void CDXCaptureGraphBuilder::Attach(CCaptureRendererCallback* callback, IMinerRenderer* renderer)
{
    if (!callback || !renderer)
        return;
    callback->AttachRenderer(renderer);
    renderer->NotifyMinerReady(true);
}

CDXAviCaptureGraphBuilder::CDXAviCaptureGraphBuilder(CDShowCapturer* capturer, CDXFilterGraph* graph,
                                                     CCaptureManager* manager, CCaptureRendererCallback* video,
                                                     CCaptureRendererCallback* audio)
    : CDXCaptureGraphBuilder(capturer, graph, manager), m_video(video), m_audio(audio)
{
}

// Makes only the devices that the four flags call for, and fails when all are off. Picture comes
// first, so that a shared device already has its creator when the sound is set up.
HRESULT CDXAviCaptureGraphBuilder::CreateCaptureFilters()
{
    ReleaseFilterCreators();
    if (!m_graph || !m_options)
        return E_FAIL;
    const bool videoCapture = IsVideoCapture(), audioCapture = IsAudioCapture();
    const bool videoPreview = IsVideoPreview(), audioPreview = IsAudioPreview();
    if (!videoCapture && !audioCapture && !videoPreview && !audioPreview)
        return E_FAIL;
    HRESULT hr = S_OK;
    if (videoCapture || videoPreview) {
        hr = CreateVideoCaptureFilter();
        if (FAILED(hr))
            return hr;
        if (m_videoCreator) {
            if (FAILED(hr = m_graph->AddToGraph(m_videoCreator)) || FAILED(hr = ConfigureVideoStream()))
                return hr;
        }
        if (!audioCapture && !audioPreview)
            return S_OK;
    }
    hr = CreateAudioCaptureFilter();
    // With no audio device named, hr is S_OK and the build goes on without sound.
    if (FAILED(hr) || !m_audioCreator)
        return hr;
    if (FAILED(hr = m_audioCreator->Create()))
        return hr;
    return ConfigureAudioStream();
}

HRESULT CDXAviCaptureGraphBuilder::BuildGraph()
{
    HRESULT hr = CreateCaptureFilters();
    if (FAILED(hr) || m_onlyCaptureFilters)
        return hr;
    CComPtr<IMinerRenderer> videoRenderer, audioRenderer;
    hr = S_OK;
    if (IsVideoCapture() || IsAudioCapture()) {
        if (m_videoCreator) {
            Kernel::CPtr<CDXCreateFilter> tee;
            ConnectTee(m_videoCreator, MEDIATYPE_Video, false, tee);
            if (IsVideoCapture())
                hr = AddRecordingBranch(tee, MEDIATYPE_Video, m_video, videoRenderer);
            if (SUCCEEDED(hr) && IsVideoPreview())
                AddVideoPreviewBranch(tee);
        }
        if (SUCCEEDED(hr) && m_audioCreator) {
            Kernel::CPtr<CDXCreateFilter> tee;
            hr = ConnectTee(m_audioCreator, MEDIATYPE_Audio, true, tee);
            if (SUCCEEDED(hr) && IsAudioCapture())
                hr = AddRecordingBranch(tee, MEDIATYPE_Audio, m_audio, audioRenderer);
            // The meters are a help, not a condition of recording.
            if (SUCCEEDED(hr) && IsAudioPreview())
                AddAudioPreviewBranch(tee);
        }
    }
    // The sound's preview goes to the meter only.
    Attach(m_video, videoRenderer);
    Attach(m_audio, audioRenderer);
    return hr;
}

CDXDVCaptureGraphBuilder::CDXDVCaptureGraphBuilder(CDShowCapturer* capturer, CDXFilterGraph* graph,
                                                   CCaptureManager* manager, CCaptureRendererCallback* dv)
    : CDXCaptureGraphBuilder(capturer, graph, manager), m_dv(dv)
{
}

// Unlike the AVI builder, it treats a missing device name as an error. The sound travels inside
// the interleaved stream, so no audio creator is made, and the device's format is not changed.
HRESULT CDXDVCaptureGraphBuilder::CreateCaptureFilters()
{
    ReleaseFilterCreators();
    if (!m_graph || !m_options)
        return E_FAIL;
    if (!IsVideoCapture() && !IsVideoPreview())
        return E_FAIL;
    HRESULT hr = CreateVideoCaptureFilter();
    if (FAILED(hr))
        return hr;
    if (!m_videoCreator)
        return E_FAIL;
    if (FAILED(hr = m_graph->AddToGraph(m_videoCreator)))
        return hr;
    CComPtr<IPin> pin;
    hr = m_videoCreator->GetOutputPin(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Interleaved, &pin);
    if (FAILED(hr) || !pin)
        return FAILED(hr) ? hr : E_FAIL;
    CDXFilter filter;
    m_videoCreator->GetFilter(filter);
    m_capturer->SetVideoCapture(filter.p, pin);
    return S_OK;
}

HRESULT CDXDVCaptureGraphBuilder::BuildGraph()
{
    HRESULT hr = CreateCaptureFilters();
    if (FAILED(hr) || m_onlyCaptureFilters)
        return hr;
    CComPtr<IMinerRenderer> renderer;
    if (IsVideoCapture()) {
        Kernel::CPtr<CDXCreateFilter> tee;
        hr = ConnectTee(m_videoCreator, MEDIATYPE_Interleaved, true, tee);
        if (SUCCEEDED(hr))
            hr = AddRecordingBranch(tee, MEDIATYPE_Interleaved, m_dv, renderer);
        if (FAILED(hr))
            return hr;
    }
    // When only preview is on, renderer is still null and this call has no effect.
    Attach(m_dv, renderer);
    return S_OK;
}

CDXWavCaptureGraphBuilder::CDXWavCaptureGraphBuilder(CDShowCapturer* capturer, CDXFilterGraph* graph,
                                                     CCaptureManager* manager, CCaptureRendererCallback* audio)
    : CDXCaptureGraphBuilder(capturer, graph, manager), m_audio(audio)
{
}

HRESULT CDXWavCaptureGraphBuilder::CreateCaptureFilters()
{
    ReleaseFilterCreators();
    if (!m_graph || !m_options)
        return E_FAIL;
    if (!IsAudioCapture() && !IsAudioPreview())
        return E_FAIL;
    HRESULT hr = CreateAudioCaptureFilter();
    if (FAILED(hr) || !m_audioCreator)
        return hr;
    if (FAILED(hr = m_audioCreator->Create()))
        return hr;
    return ConfigureAudioStream();
}

HRESULT CDXWavCaptureGraphBuilder::BuildGraph()
{
    HRESULT hr = CreateCaptureFilters();
    if (FAILED(hr) || m_onlyCaptureFilters)
        return hr;
    CComPtr<IMinerRenderer> renderer;
    // The creator is tested because CreateCaptureFilters also succeeds when no audio device is
    // named; the graph then stays without a recording branch.
    if (IsAudioCapture() && m_audioCreator) {
        Kernel::CPtr<CDXCreateFilter> tee;
        ConnectTee(m_audioCreator, MEDIATYPE_Audio, true, tee);
        hr = AddRecordingBranch(tee, MEDIATYPE_Audio, m_audio, renderer);
        if (FAILED(hr))
            return hr;
        if (IsAudioPreview())
            AddAudioPreviewBranch(tee);
    }
    Attach(m_audio, renderer);
    return hr;
}

} // namespace QuarnAV::DX
