/*
 * Wraps capture devices, renderers, a file source and tees as filters that can be put into a
 * DirectShow graph, and publishes a capture device's controls as graph options. Adding a device
 * runs in a fixed order: the filter enters the graph, its crossbars follow, and then the video and
 * sound classes look up interfaces and register options for what they find. Dropped-frame options
 * wait until the graph is connected. Pins are looked up by category and media type: for devices
 * through ids kept in the registry, for tees by pin name or by the first free output. Success
 * codes other than S_OK carry meaning here, so results are often compared exactly.
 */
#include "export/graph/DXCreateCaptureFilter.h"

#include "export/capture/CapturePinRoles.h"
#include "export/capture/DXCaptureOptions.h"
#include "export/dx/DXAudioInputs.h"
#include "export/dx/DXPinFinders.h"
#include "export/dx/DXPinMediaTypes.h"
#include "export/graph/DXFilterGraph.h"
#include "export/options/DXGraphOptions.h"
#include "export/options/GraphOptionIds.h"

#include <Common/AppRegistry.h>
#include <afx.h>
#include <uuids.h>

#include <new>

namespace QuarnAV::DX {

namespace {

// Works out to 0x80070490, a failure code kept apart from other errors so that a caller can tell
// "no such pin" from a device that failed. DoGetCustomOutputPin compares against it exactly before
// it falls back.
const HRESULT kPinNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

// Registers a removable option; one whose registration failed is deleted.
HRESULT Register(CGraphOptions* options, const GUID& id, CGraphOption* option)
{
    // Callers pass the result of a nothrow new straight in, so a failed allocation arrives here as
    // null.
    if (!option)
        return E_OUTOFMEMORY;
    // The pointer goes in by address, so what it holds after the call decides the delete: null
    // makes it a no-op, anything left is destroyed. Callers must not touch the option afterwards.
    HRESULT hr = options->RegisterOption(id, true, &option);
    delete option;
    return hr;
}

// The result code is dropped, so callers test the returned pointer. A null object and an
// unsupported interface both give an empty one.
template <class I> CComPtr<I> Query(IUnknown* object)
{
    CComPtr<I> found;
    if (object)
        object->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&found));
    return found;
}

// S_OK means the pin's major type matches, 1 that it differs, and a failure code that it could not
// be read. Since 1 passes SUCCEEDED, callers compare with S_OK. A null type accepts the pin
// without asking it.
HRESULT MajorTypeCheck(const GUID* type, IPin* pin)
{
    if (!type)
        return S_OK;
    GUID major = GUID_NULL;
    HRESULT hr = CDXPinGetMajorType::StaticGetMajorType(pin, major);
    if (FAILED(hr))
        return hr;
    return major == *type ? S_OK : 1;
}

} // namespace

// --- capture devices ------------------------------------------------------------

HRESULT CDXCreateCaptureFilter::GetPin(const wchar_t* role, IPin** pin)
{
    if (!pin)
        return E_INVALIDARG;
    *pin = nullptr;
    // The device is created on demand, because its friendly name, needed below for the registry
    // section, comes from the filter itself.
    HRESULT hr = Create();
    if (FAILED(hr))
        return hr;
    if (!m_filter)
        return E_FAIL;
    try {
        CString name;
        hr = m_filter.GetFriendlyName(name);
        if (FAILED(hr))
            return hr;
        if (name.IsEmpty() || !role)
            return kPinNotFound;
        const CString section = CapturePinSection(name);
        CString id;
        QCAppRegistry& registries = QCAppRegistry::Instance();
        // The machine's entry is read only when the user's registry has none, so a user's choice
        // of pin overrides the machine-wide one.
        if (!registries.GetRegistry(QCAppRegistry::User).Get(section, role, id) &&
            !registries.GetRegistry(QCAppRegistry::Machine).Get(section, role, id))
            return kPinNotFound;
        // Only S_OK together with a pin counts. A pin that came with another code is released and
        // cleared, so the caller gets no reference alongside a failure. A stored id that the
        // device does not have thus ends like a missing entry, which lets the fallback by type
        // run.
        if (CDXFindPinFromId::StaticFind(m_filter, id, false, pin) != S_OK || !*pin) {
            if (*pin) {
                (*pin)->Release();
                *pin = nullptr;
            }
            return kPinNotFound;
        }
        return S_OK;
    } catch (CMemoryException* e) {
        // MFC throws its memory exception as a pointer, which the catcher has to free with Delete.
        e->Delete();
        return E_OUTOFMEMORY;
    }
}

HRESULT CDXCreateCaptureFilter::DoGetOutputPin(const wchar_t* pinId, IPin** pin)
{
    return CDXFindPinFromId::StaticFind(m_filter, pinId, false, pin);
}

// The registry's pin is preferred. The search by type runs only for the capture category, with
// fallBack set and a plain "not found": a preview pin without an entry stays kPinNotFound, and a
// creation failure is returned as it is. The search's own code is passed on, and HasVideoPort
// shows that it can be 2 on success, so test with SUCCEEDED and check the pin.
HRESULT CDXCreateCaptureFilter::DoGetCustomOutputPin(const GUID* category, const GUID* type, IPin** pin, bool fallBack)
{
    const wchar_t* role = CapturePinValueName(category, type);
    if (!role)
        return kPinNotFound;
    HRESULT hr = GetPin(role, pin);
    if (hr == kPinNotFound && fallBack && *category == PIN_CATEGORY_CAPTURE)
        return CDXFindPinFromType::StaticFind(m_filter, category, type, false, pin);
    return hr;
}

// AddFilter has to come first, since AddCrossBars refuses a filter outside the graph. If the
// crossbars fail, the filter is taken out again, so a failed add does not leave the device behind.
HRESULT CDXCreateCaptureFilter::DoAddToGraph()
{
    HRESULT hr = m_graph->AddFilter(this);
    if (FAILED(hr))
        return hr;
    hr = AddCrossBars();
    if (FAILED(hr))
        RemoveFromGraph();
    return hr;
}

HRESULT CDXCreateCaptureFilter::AddCrossBars()
{
    if (!IsCreated() || !IsInGraph())
        return E_FAIL;
    CComPtr<ICaptureGraphBuilder2> builder;
    HRESULT hr = m_graph->GetICaptureGraphBuilder2(&builder);
    if (FAILED(hr))
        return hr;
    if (!builder)
        return E_FAIL;
    // The interface found is not used. The search is made for its effect on the graph, where the
    // capture builder brings in the crossbar filters upstream of the device, and its code becomes
    // the result.
    CComPtr<IBaseFilter> found;
    hr = builder->FindInterface(&PIN_CATEGORY_CAPTURE, nullptr, m_filter, IID_IBaseFilter,
                                reinterpret_cast<void**>(&found));
    return hr;
}

// --- video ----------------------------------------------------------------------------

CDXCreateVideoCaptureFilter::CDXCreateVideoCaptureFilter(const wchar_t* friendlyName, CExtDeviceObserver* observer)
    : m_observer(observer)
{
    m_helper.CreateFromName(CLSID_VideoInputDeviceCategory, friendlyName);
}

CDXCreateVideoCaptureFilter::CDXCreateVideoCaptureFilter(IMoniker* moniker, CExtDeviceObserver* observer)
    : m_observer(observer)
{
    m_helper.CreateFromMoniker(moniker);
}

CDXCreateVideoCaptureFilter::CDXCreateVideoCaptureFilter(const CDXFilter& filter, CExtDeviceObserver* observer)
    : m_observer(observer)
{
    // The filter exists already, so it is stored directly and the creation helper is given
    // nothing.
    m_filter = filter;
}

CDXCreateVideoCaptureFilter::CDXCreateVideoCaptureFilter(const GUID& clsid, const wchar_t* name)
{
    m_helper.CreateFromClsid(clsid, &CLSID_VideoInputDeviceCategory, name);
}

HRESULT CDXCreateVideoCaptureFilter::SupportsAudio()
{
    HRESULT hr = Create();
    return FAILED(hr) ? hr : FilterSupportsAudio(m_filter);
}

HRESULT CDXCreateVideoCaptureFilter::IsDVSource()
{
    HRESULT hr = Create();
    return FAILED(hr) ? hr : FilterIsDVSource(m_filter);
}

HRESULT CDXCreateVideoCaptureFilter::HasVideoPort()
{
    HRESULT hr = Create();
    if (FAILED(hr))
        return hr;
    CComPtr<IPin> pin;
    // A failed search also gives S_FALSE, which passes SUCCEEDED, so callers must compare with
    // S_OK.
    return CDXFindPinFromType::StaticFind(m_filter, &PIN_CATEGORY_VIDEOPORT, nullptr, false, &pin) == 2 && pin
               ? S_OK
               : S_FALSE;
}

HRESULT CDXCreateVideoCaptureFilter::DoAddToGraph()
{
    // The base class goes first because the lookup below searches the graph. Without an option set
    // there is nothing to publish and the add is complete.
    HRESULT hr = CDXCreateCaptureFilter::DoAddToGraph();
    if (FAILED(hr) || !m_options)
        return hr;
    try {
        CComPtr<IAMVideoProcAmp> amp;
        // The result is not checked: a device without this interface leaves `amp` null, and the
        // three options are registered with that null.
        m_graph->FindInterface(&PIN_CATEGORY_CAPTURE, nullptr, m_filter, IID_IAMVideoProcAmp,
                               reinterpret_cast<void**>(&amp));
        const std::pair<const GUID*, LONG> controls[] = { { &GO_Brightness, VideoProcAmp_Brightness },
                                                          { &GO_Contrast, VideoProcAmp_Contrast },
                                                          { &GO_Saturation, VideoProcAmp_Saturation } };
        for (const auto& [id, property] : controls)
            if (FAILED(hr = Register(m_options, *id, new (std::nothrow) CDXCaptureOptionVideoProcAmp(amp, property))))
                return hr;
        CComPtr<IPin> analogue;
        // Any answer but 2 empties the pointer, so the crossbar option receives either a matched
        // analogue input or null.
        if (CDXFindPinFromType::StaticFind(m_filter, &PIN_CATEGORY_ANALOGVIDEOIN, nullptr, true, &analogue) != 2)
            analogue.Release();
        if (FAILED(hr = Register(m_options, GO_VideoInput, new (std::nothrow) CDXCaptureOptionCrossbar(analogue))))
            return hr;
        CComPtr<IAMAnalogVideoDecoder> decoder = Query<IAMAnalogVideoDecoder>(m_filter);
        if (FAILED(hr = Register(m_options, GO_VideoStandard, new (std::nothrow) CDXCaptureOptionVideoStandard(decoder))))
            return hr;
        // A deck's transport, followed for the observer.
        if (m_observer)
            Register(m_options, GO_TransportState,
                     new (std::nothrow) CDXOptionExtTransportState(m_observer, 0, Query<IAMExtDevice>(m_filter),
                                                                   Query<IAMExtTransport>(m_filter)));
        // From here on the options are extras: a missing pin, a missing interface or a failed
        // registration is passed over and the method still ends in S_OK.
        CComPtr<IPin> capture;
        if (SUCCEEDED(GetOutputPin(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, &capture)) && capture) {
            if (CComPtr<IAMStreamConfig> config = Query<IAMStreamConfig>(capture)) {
                Register(m_options, GO_DeviceOutputMediaId,
                         new (std::nothrow) CDXCaptureOptionVideoOutputMediaIdDynamic(m_options, config));
                Register(m_options, GO_DeviceOutputStandard,
                         new (std::nothrow) CDXCaptureOptionVideoOutputStandardDynamic(m_options, config));
                Register(m_options, GO_DeviceFourCC,
                         new (std::nothrow) CDXCaptureOptionVideoFourCCDynamic(m_options, config));
            }
        }
    } catch (CMemoryException* e) {
        e->Delete();
        return E_OUTOFMEMORY;
    } catch (const std::bad_alloc&) {
        // The nothrow form covers only the option's own memory. Its constructor may still throw,
        // either MFC's exception pointer or the standard one, hence two handlers.
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CDXCreateVideoCaptureFilter::DoOnGraphConnected()
{
    if (!m_options)
        return S_OK;
    CComPtr<IAMDroppedFrames> dropped;
    // Interleaved is tried first because DV devices deliver picture and sound as one stream of
    // that type. Other devices are found by the plain video type below.
    if (FAILED(m_graph->FindInterface(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Interleaved, m_filter, IID_IAMDroppedFrames,
                                      reinterpret_cast<void**>(&dropped))) ||
        !dropped) {
        // CComPtr's address operator expects an empty pointer and asserts in debug builds
        // otherwise, so it is cleared before reuse.
        dropped.Release();
        m_graph->FindInterface(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, m_filter, IID_IAMDroppedFrames,
                               reinterpret_cast<void**>(&dropped));
    }
    if (!dropped)
        return S_OK;
    // Both options share one interface, and the flag selects which count is read: false for
    // dropped frames, true for those delivered. Only the second registration decides the result.
    Register(m_options, GO_FramesDropped, new (std::nothrow) CDXCaptureOptionDroppedFrames(dropped, false));
    return Register(m_options, GO_FramesNotDropped, new (std::nothrow) CDXCaptureOptionDroppedFrames(dropped, true));
}

// --- sound ------------------------------------------------------------------------

CDXCreateAudioCaptureFilter::CDXCreateAudioCaptureFilter(const wchar_t* friendlyName)
{
    m_helper.CreateFromName(CLSID_AudioInputDeviceCategory, friendlyName);
}

CDXCreateAudioCaptureFilter::CDXCreateAudioCaptureFilter(IMoniker* moniker)
{
    m_helper.CreateFromMoniker(moniker);
}

CDXCreateAudioCaptureFilter::CDXCreateAudioCaptureFilter(const GUID& clsid, const wchar_t* name)
{
    m_helper.CreateFromClsid(clsid, &CLSID_AudioInputDeviceCategory, name);
}

HRESULT CDXCreateAudioCaptureFilter::DoAddToGraph()
{
    HRESULT hr = CDXCreateCaptureFilter::DoAddToGraph();
    if (FAILED(hr) || !m_options)
        return hr;
    try {
        CComPtr<IAMAudioInputMixer> mixer;
        // The mixer of the enabled input is preferred, with the filter's own as the substitute. If
        // neither exists, the level and tone options below are left out.
        if (CDXFindEnabledAudioInputSource::StaticFind(m_filter, &mixer) != S_OK || !mixer)
            mixer = Query<IAMAudioInputMixer>(m_filter);
        if (mixer) {
            // One class serves all four ids. Its constructor receives just the mixer, so the id
            // given at registration is what tells the options apart.
            for (const GUID* id : { &GO_MixLevel, &GO_Pan, &GO_Treble, &GO_Bass })
                if (FAILED(hr = Register(m_options, *id, new (std::nothrow) CDXCaptureOptionAudioInputMixerDouble(mixer))))
                    return hr;
            for (const GUID* id : { &GO_Mono, &GO_Loudness })
                if (FAILED(hr = Register(m_options, *id, new (std::nothrow) CDXCaptureOptionAudioInputMixerBool(mixer))))
                    return hr;
        }
        if (FAILED(hr = Register(m_options, GO_AudioInputSource,
                                 new (std::nothrow) CDXCaptureOptionAudioInputSource(m_filter))))
            return hr;
        CComPtr<IPin> pin;
        // A pin in the capture category is wanted first, then an audio output of whatever
        // category. If that fails too, `pin` is null and Query below copes with it.
        if (FAILED(GetOutputPin(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Audio, &pin)) || !pin) {
            pin.Release();
            GetOutputPin(nullptr, &MEDIATYPE_Audio, &pin);
        }
        // The interface is queried only to learn whether the pin's format can be configured. If
        // not, the three format options are still registered, but with a null target.
        CGraphOptions* target = Query<IAMStreamConfig>(pin) ? m_options : nullptr;
        if (FAILED(hr = Register(m_options, GO_DeviceAudioChannels, new (std::nothrow) CDXGraphOptionAudioChannelsDynamic(target))))
            return hr;
        if (FAILED(hr = Register(m_options, GO_DeviceAudioBitdepth, new (std::nothrow) CDXGraphOptionAudioBitdepthDynamic(target))))
            return hr;
        return Register(m_options, GO_DeviceAudioSamplingRate,
                        new (std::nothrow) CDXGraphOptionAudioSamplingRateDynamic(target));
    } catch (CMemoryException* e) {
        e->Delete();
        return E_OUTOFMEMORY;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// --- renderers, tees and sources ------------------------------------------------------

CDXCreateVideoRendererFilter::CDXCreateVideoRendererFilter()
    : CDXCreateClsidFilter(CLSID_VideoRenderer, &CLSID_LegacyAmFilterCategory, L"Video Renderer")
{
}

CDXCreateAudioRendererFilter::CDXCreateAudioRendererFilter()
    : CDXCreateClsidFilter(CLSID_AudioRender, nullptr, L"Audio Renderer")
{
}

HRESULT CDXCreateFileSourceFilter::Configure(const wchar_t* file)
{
    if (!file || !*file)
        return E_INVALIDARG;
    try {
        // The copy may run out of memory. The path is then emptied, so no earlier file name
        // survives a failed call.
        m_file = file;
    } catch (CMemoryException* e) {
        e->Delete();
        m_file.Empty();
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CDXCreateFileSourceFilter::DoAddToGraph()
{
    CComPtr<IBaseFilter> source;
    // The graph makes the source from the path, which doubles as the filter's name, so Configure
    // must have run before. m_filter has to be set before this object is handed to
    // AddCreateFilter.
    m_graph->AddSourceFilter(m_file, m_file, &source);
    m_filter = CDXFilter(source, L"");
    return m_graph->AddCreateFilter(this);
}

CDXCreateSmartTeeFilter::CDXCreateSmartTeeFilter()
    : CDXCreateClsidFilter(CLSID_SmartTee, nullptr, L"Smart Tee")
{
}

HRESULT CDXCreateSmartTeeFilter::CheckMediaType(const GUID* type, IPin* pin) const
{
    return MajorTypeCheck(type, pin);
}

HRESULT CDXCreateSmartTeeFilter::GetCustomOutputPin(const GUID* category, const GUID* type, IPin** pin, bool)
{
    if (!pin)
        return E_INVALIDARG;
    *pin = nullptr;
    // Unlike GetPin of the capture devices, this does not create the filter, so it must exist
    // already.
    if (!m_filter)
        return E_FAIL;
    if (!category || (*category != PIN_CATEGORY_CAPTURE && *category != PIN_CATEGORY_PREVIEW))
        return kPinNotFound;
    CComPtr<IPin> found;
    HRESULT hr = GetOutputPin(*category == PIN_CATEGORY_CAPTURE ? L"Capture" : L"Preview", &found);
    if (FAILED(hr))
        return hr;
    hr = CheckMediaType(type, found);
    if (hr == S_OK) {
        *pin = found.Detach();
        return S_OK;
    }
    // The mismatch value 1 is a success code, so it is turned into a failure; otherwise the caller
    // would see success with a null pin.
    return hr == 1 ? kPinNotFound : hr;
}

CDXCreateAudioTeeFilter::CDXCreateAudioTeeFilter()
    : CDXCreateClsidFilter(CLSID_InfTee, nullptr, L"Infinite Pin Tee")
{
}

HRESULT CDXCreateAudioTeeFilter::CheckMediaType(const GUID* type, IPin* pin) const
{
    return MajorTypeCheck(type, pin);
}

// Walks the outputs from index 0 to the first unconnected one: with 0 and 1 connected and 2 free,
// `index` becomes 2. On failure it stays -1.
HRESULT CDXCreateAudioTeeFilter::FindFirstNonConnectedPin(IBaseFilter* filter, int* index)
{
    *index = -1;
    for (int i = 0;; ++i) {
        CComPtr<IPin> pin;
        HRESULT hr = CDXFindPinFromIndex::StaticFind(filter, i, false, &pin);
        // This ends the otherwise endless loop once the pins run out. Success without a pin is
        // reported as E_FAIL for the same reason.
        if (FAILED(hr) || !pin)
            return FAILED(hr) ? hr : E_FAIL;
        CComPtr<IPin> peer;
        if (pin->ConnectedTo(&peer) == VFW_E_NOT_CONNECTED) {
            *index = i;
            return S_OK;
        }
    }
}

// Gives out one pin per category and remembers its index; a slot of 0 or more means that category
// has been served, and a second request is refused. A pin counts as free purely by its connection,
// so connect the first before asking for the other: capture takes 0, then preview takes 1.
HRESULT CDXCreateAudioTeeFilter::FindPin(const GUID* category, IPin** pin)
{
    int* slot = nullptr;
    if (category && *category == PIN_CATEGORY_CAPTURE)
        slot = &m_captureIndex;
    else if (category && *category == PIN_CATEGORY_PREVIEW)
        slot = &m_previewIndex;
    if (!slot || *slot >= 0)
        return kPinNotFound;
    int index = -1;
    if (FAILED(FindFirstNonConnectedPin(m_filter, &index)) || index < 0)
        return kPinNotFound;
    // The slot is written only after the pin has been fetched, so a failed lookup leaves the
    // category open for another try.
    if (FAILED(CDXFindPinFromIndex::StaticFind(m_filter, index, false, pin)) || !*pin)
        return kPinNotFound;
    *slot = index;
    return S_OK;
}

HRESULT CDXCreateAudioTeeFilter::GetCustomOutputPin(const GUID* category, const GUID* type, IPin** pin)
{
    if (!pin)
        return E_INVALIDARG;
    *pin = nullptr;
    if (!m_filter)
        return E_FAIL;
    if (!category)
        return kPinNotFound;
    // Holds the reference until the type check passes. Detach then moves it to the caller, while a
    // mismatch releases it on return.
    CComPtr<IPin> found;
    HRESULT hr = FindPin(category, &found);
    if (FAILED(hr))
        return hr;
    hr = CheckMediaType(type, found);
    if (hr == S_OK) {
        *pin = found.Detach();
        return S_OK;
    }
    return hr == 1 ? kPinNotFound : hr;
}

} // namespace QuarnAV::DX
