/*
 * Connects graph options to DirectShow capture devices: crossbar input, picture controls, TV
 * standard, output format, sound mixer, frame counters and the transport of an external device.
 * Options that wrap a device interface answer E_NOTIMPL without it, and their Set methods call the
 * device first and the base class only once it has accepted the value. The output format options
 * depend on one another through m_set: standard and media id together name a render whose frame
 * size is then checked against the device's stream configuration. The transport option also polls
 * the device on a window timer and tells an observer about changes.
 */
#include "export/capture/DXCaptureOptions.h"

#include "engine/formats/StandardVideoRender.h"
#include "export/capture/DXStreamConfigVisitor.h"
#include "export/capture/ExtDeviceObserver.h"
#include "export/dx/DXAudioInputs.h"
#include "export/dx/FourCC.h"
#include "export/options/GraphOptionIds.h"
#include "export/options/OptionValueNames.h"

namespace QuarnAV::DX {

namespace {

// Media ids 0 to 7 are tried when sizes and lists are built. An id of 8 or above would not be
// listed, even though the media id option's Set accepts whatever id Render knows.
constexpr LONG kMediaCount = 8;

// Null means that the standard and media id do not form a known pair. Callers rely on this as
// their validity test, so a null result is an ordinary answer here and has to be checked before
// width or height is read.
const tagVideoRender* Render(long standard, long media)
{
    return GetStandardVideoRender(QuarnAnalogVideoStandardOutput(standard), QuarnOutputMediaId(media));
}

bool HasSize(const CList<SIZE, const SIZE&>& sizes, LONG width, LONG height)
{
    for (POSITION pos = sizes.GetHeadPosition(); pos;) {
        const SIZE& size = sizes.GetNext(pos);
        if (size.cx == width && size.cy == height)
            return true;
    }
    return false;
}

template <typename T> bool Holds(const CList<T, T>& list, T value)
{
    return list.Find(value) != nullptr;
}

} // namespace

// --- the crossbar -----------------------------------------------------------

CDXCaptureOptionCrossbar::CDXCaptureOptionCrossbar(IPin* captureInputPin) : CGraphOptionLong(true)
{
    if (captureInputPin)
        m_crossbar = std::make_unique<CDXCrossbar>(captureInputPin);
}

// Gate for the three option methods below: a missing crossbar, a failed count and a count of zero
// all make the option unavailable, so the loops that follow run over at least one input.
bool CDXCaptureOptionCrossbar::HasInputs() const
{
    LONG count = 0;
    return m_crossbar && m_crossbar->GetInputCount(&count) == 0 && count > 0;
}

// The option's value is the type of the routed input, not its index, so it can be compared with
// the values from GetList and passed back to Set.
long CDXCaptureOptionCrossbar::Get(const GUID&, long& value)
{
    if (!HasInputs())
        return E_NOTIMPL;
    LONG index = 0, type = 0;
    m_crossbar->GetInputIndex(&index);
    HRESULT hr = m_crossbar->GetInputType(index, &type);
    if (FAILED(hr))
        return hr;
    value = type;
    return S_OK;
}

// Routes the first input whose type matches. With input types 1, 2, 2, setting 2 selects index 1,
// and index 2 cannot be reached through this option. An input whose type cannot be read is skipped
// here, whereas GetList gives up on it.
long CDXCaptureOptionCrossbar::Set(const GUID& id, long value)
{
    if (!HasInputs())
        return E_NOTIMPL;
    LONG count = 0;
    m_crossbar->GetInputCount(&count);
    for (LONG i = 0; i < count; ++i) {
        LONG type = 0;
        if (m_crossbar->GetInputType(i, &type) != 0 || type != value)
            continue;
        HRESULT hr = m_crossbar->SetInputIndex(i);
        if (FAILED(hr))
            return hr;
        return CGraphOptionLong::Set(id, value);
    }
    return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}

long CDXCaptureOptionCrossbar::GetList(const GUID&, CList<long, long>& list)
{
    if (!HasInputs())
        return E_NOTIMPL;
    list.RemoveAll();
    LONG count = 0;
    m_crossbar->GetInputCount(&count);
    for (LONG i = 0; i < count; ++i) {
        LONG type = 0;
        HRESULT hr = m_crossbar->GetInputType(i, &type);
        if (FAILED(hr)) {
            // A failure halfway drops the types gathered so far, so the caller gets either the
            // whole list or an empty one. Inputs of the same type each add an entry.
            list.RemoveAll();
            return hr;
        }
        list.AddTail(type);
    }
    return S_OK;
}

// --- picture controls and the decoder ---------------------------------------

long CDXCaptureOptionVideoProcAmp::Get(const GUID&, long& value)
{
    if (!m_amp)
        return E_NOTIMPL;
    LONG read = 0, flags = 0;
    HRESULT hr = m_amp->Get(m_property, &read, &flags);
    if (SUCCEEDED(hr))
        value = read;
    return hr;
}

long CDXCaptureOptionVideoProcAmp::Set(const GUID& id, long value)
{
    if (!m_amp)
        return E_NOTIMPL;
    // The manual flag takes the property out of the device's automatic control; otherwise the
    // driver could go on adjusting the value just set.
    HRESULT hr = m_amp->Set(m_property, LONG(value), VideoProcAmp_Flags_Manual);
    if (FAILED(hr))
        return hr;
    return CGraphOptionLong::Set(id, value);
}

long CDXCaptureOptionVideoProcAmp::GetRange(const GUID&, long& minimum, long& maximum, long& step, long& fallback)
{
    if (!m_amp)
        return E_NOTIMPL;
    LONG lo = 0, hi = 0, delta = 0, def = 0, caps = 0;
    HRESULT hr = m_amp->GetRange(m_property, &lo, &hi, &delta, &def, &caps);
    if (SUCCEEDED(hr)) {
        minimum = lo;
        maximum = hi;
        step = delta;
        fallback = def;
    }
    return hr;
}

long CDXCaptureOptionVideoStandard::Get(const GUID&, long& value)
{
    if (!m_decoder)
        return E_NOTIMPL;
    LONG standard = 0;
    HRESULT hr = m_decoder->get_TVFormat(&standard);
    // The caller's value is written only on success, so a failed read leaves it as it was.
    if (SUCCEEDED(hr))
        value = AnalogStandardToEngine(standard, 0);
    return hr;
}

long CDXCaptureOptionVideoStandard::Set(const GUID& id, long value)
{
    if (!m_decoder)
        return E_NOTIMPL;
    HRESULT hr = m_decoder->put_TVFormat(AnalogStandardToEngine(LONG(value), 0));
    if (FAILED(hr))
        return hr;
    return CGraphOptionLong::Set(id, value);
}

long CDXCaptureOptionVideoStandard::GetList(const GUID&, CList<long, long>& list)
{
    if (!m_decoder)
        return E_NOTIMPL;
    list.RemoveAll();
    LONG available = 0;
    HRESULT hr = m_decoder->get_AvailableTVFormats(&available);
    if (FAILED(hr))
        return hr;
    // Tests one bit at a time from 0x8000000 down to 1, so the list runs from the highest bit to
    // the lowest: available formats 0x11 give the conversion of 0x10, then that of 0x1. LONG is
    // signed; a start at 0x80000000 would be negative, shift in ones and never reach zero.
    for (LONG bit = 0x8000000; bit != 0; bit >>= 1)
        if (available & bit)
            list.AddTail(AnalogStandardToEngine(bit, 0));
    return S_OK;
}

// --- the output format ------------------------------------------------------

long CDXCaptureOptionVideoOutputStandard::Set(const GUID& id, long value)
{
    // A standard is accepted only if it forms a known render with the media id now in the set. To
    // change both, the order matters: each step must pass through a valid pair.
    long media = 0;
    HRESULT hr = m_set->Get(GO_OutputMediaId, media);
    if (FAILED(hr))
        return hr;
    if (!Render(value, media))
        return E_NOTIMPL;
    return CGraphOptionLong::Set(id, value);
}

long CDXCaptureOptionVideoOutputStandard::GetList(const GUID&, CList<long, long>& list)
{
    return m_set->GetList(GO_DeviceOutputStandard, list);
}

long CDXCaptureOptionVideoOutputMediaId::Set(const GUID& id, long value)
{
    long standard = 0;
    HRESULT hr = m_set->Get(GO_OutputStandard, standard);
    if (FAILED(hr))
        return hr;
    if (!Render(standard, value))
        return E_NOTIMPL;
    hr = CGraphOptionLong::Set(id, value);
    // The new media id can change which pixel formats are possible, so the current FourCC is
    // checked against the fresh list and reset to -1 when it is no longer there. This must come
    // after the id is stored, because a list worked out from GO_OutputMediaId, as in the dynamic
    // FourCC option, would otherwise still describe the old one. If either query fails, the FourCC
    // stays as it is.
    long fourcc = -1;
    CList<long, long> offered;
    if (SUCCEEDED(m_set->Get(GO_VideoFourCC, fourcc)) && SUCCEEDED(m_set->GetList(GO_VideoFourCC, offered)) &&
        !Holds(offered, fourcc))
        m_set->Set(GO_VideoFourCC, -1L);
    return hr;
}

long CDXCaptureOptionVideoOutputMediaId::GetList(const GUID&, CList<long, long>& list)
{
    return m_set->GetList(GO_DeviceOutputMediaId, list);
}

long CDXCaptureOptionVideoFourCC::GetList(const GUID&, CList<long, long>& list)
{
    return m_set->GetList(GO_DeviceFourCC, list);
}

// Collects the distinct frame sizes of one output standard, then lets the device's stream
// configuration narrow them for the current FourCC. The contents of the list count only when the
// result is a success; both callers return at once on failure.
long CDXCaptureOptionVideoFormatHelper::GetSupportedFrameSizes(LONG standard, CList<SIZE, const SIZE&>& sizes)
{
    if (!IsReady())
        return E_NOTIMPL;
    sizes.RemoveAll();
    for (LONG media = 0; media < kMediaCount; ++media)
        if (const tagVideoRender* render = Render(standard, media))
            if (!HasSize(sizes, render->width, render->height))
                sizes.AddTail(SIZE { render->width, render->height });
    // Two standards are in play: the parameter chose the candidate sizes above, while the standard
    // the device is set to goes into the configuration query. They may differ and must not be
    // swapped.
    long deviceStandard = 0, fourcc = 0;
    HRESULT hr = m_set->Get(GO_VideoStandard, deviceStandard);
    if (FAILED(hr))
        return hr;
    hr = m_set->Get(GO_VideoFourCC, fourcc);
    if (FAILED(hr))
        return hr;
    // The visitor works on a std::list and leaves the accepted sizes in it, so the candidates are
    // copied out of the MFC list and the remainder is copied back.
    std::list<SIZE> candidates;
    for (POSITION pos = sizes.GetHeadPosition(); pos;)
        candidates.push_back(sizes.GetNext(pos));
    hr = CDXStreamConfigVisitorGetFrameSizeList::StaticGet(m_config, CFourCC(QuarnFourCC(fourcc)), deviceStandard,
                                                           candidates);
    sizes.RemoveAll();
    for (const SIZE& size : candidates)
        sizes.AddTail(size);
    return hr;
}

long CDXCaptureOptionVideoOutputStandardDynamic::GetList(const GUID&, CList<long, long>& list)
{
    if (!IsReady())
        return E_NOTIMPL;
    long media = 0;
    HRESULT hr = m_set->Get(GO_OutputMediaId, media);
    if (FAILED(hr))
        return hr;
    for (LONG standard = AnalogVideoStandard_PAL; standard <= AnalogVideoStandard_NTSC; ++standard) {
        const tagVideoRender* render = Render(standard, media);
        if (!render)
            continue;
        CList<SIZE, const SIZE&> sizes;
        // The sizes are asked for again on each pass because they depend on the standard. A
        // standard is listed when the size it gives for the current media id is among those the
        // device supports.
        hr = GetSupportedFrameSizes(standard, sizes);
        if (FAILED(hr))
            return hr;
        if (HasSize(sizes, render->width, render->height))
            list.AddTail(standard);
    }
    return 0;
}

// Here the standard is fixed, so the device is queried once and each media id is matched against
// the same sizes. Ids that share a frame size are listed together: if 0 and 3 have the same size
// and the device supports it, both appear.
long CDXCaptureOptionVideoOutputMediaIdDynamic::GetList(const GUID&, CList<long, long>& list)
{
    if (!IsReady())
        return E_NOTIMPL;
    list.RemoveAll();
    long standard = 0;
    HRESULT hr = m_set->Get(GO_OutputStandard, standard);
    if (FAILED(hr))
        return hr;
    CList<SIZE, const SIZE&> sizes;
    hr = GetSupportedFrameSizes(standard, sizes);
    if (FAILED(hr))
        return hr;
    for (LONG media = 0; media < kMediaCount; ++media)
        if (const tagVideoRender* render = Render(standard, media))
            if (HasSize(sizes, render->width, render->height))
                list.AddTail(media);
    return 0;
}

long CDXCaptureOptionVideoFourCCDynamic::GetList(const GUID&, CList<long, long>& list)
{
    if (!IsReady())
        return E_NOTIMPL;
    list.RemoveAll();
    long standard = 0, media = 0, deviceStandard = 0;
    HRESULT hr = m_set->Get(GO_OutputStandard, standard);
    if (FAILED(hr))
        return hr;
    hr = m_set->Get(GO_OutputMediaId, media);
    if (FAILED(hr))
        return hr;
    const tagVideoRender* render = Render(standard, media);
    if (!render || FAILED(m_set->Get(GO_VideoStandard, deviceStandard)))
        return E_NOTIMPL;
    // The frame size of the current standard and media id decides both which codes are wanted and
    // which of them the device is asked about.
    const SIZE size { render->width, render->height };
    CList<CFourCC, const CFourCC&> wanted;
    CFourCC::StaticGetWantedFourCCList(size, wanted);
    std::list<CFourCC> candidates;
    for (POSITION pos = wanted.GetHeadPosition(); pos;)
        candidates.push_back(wanted.GetNext(pos));
    hr = CDXStreamConfigVisitorGetFourCCList::StaticGet(m_config, size, deviceStandard, candidates);
    // Codes without an engine equivalent are left out, since the option's value could not express
    // them.
    for (const CFourCC& fourcc : candidates)
        if (fourcc.GetQuarnFourCC() != QuarnFourCC_None)
            list.AddTail(fourcc.GetQuarnFourCC());
    return hr;
}

// --- the sound mixer --------------------------------------------------------

long CDXCaptureOptionAudioInputMixerDouble::Get(const GUID& id, double& value)
{
    if (!m_mixer)
        return E_NOTIMPL;
    if (id == GO_MixLevel)
        return m_mixer->get_MixLevel(&value);
    if (id == GO_Pan)
        return m_mixer->get_Pan(&value);
    if (id == GO_Treble)
        return m_mixer->get_Treble(&value);
    if (id == GO_Bass)
        return m_mixer->get_Bass(&value);
    return E_NOTIMPL;
}

long CDXCaptureOptionAudioInputMixerDouble::Set(const GUID& id, double value)
{
    if (!m_mixer)
        return E_NOTIMPL;
    // An id that matches none of the four controls keeps this failure code and so returns before
    // the base class is reached.
    HRESULT hr = E_NOTIMPL;
    if (id == GO_MixLevel)
        hr = m_mixer->put_MixLevel(value);
    else if (id == GO_Pan)
        hr = m_mixer->put_Pan(value);
    else if (id == GO_Treble)
        hr = m_mixer->put_Treble(value);
    else if (id == GO_Bass)
        hr = m_mixer->put_Bass(value);
    if (FAILED(hr))
        return hr;
    return CGraphOptionDouble::Set(id, value);
}

long CDXCaptureOptionAudioInputMixerDouble::GetRange(const GUID& id, double& minimum, double& maximum,
                                                     double& fallback)
{
    if (!m_mixer)
        return E_NOTIMPL;
    if (id == GO_MixLevel) {
        minimum = 0.0, maximum = 1.0, fallback = 1.0;
        return S_OK;
    }
    if (id == GO_Pan) {
        minimum = -1.0, maximum = 1.0, fallback = 0.0;
        return S_OK;
    }
    double range = 0.0;
    HRESULT hr = E_NOTIMPL;
    if (id == GO_Treble)
        hr = m_mixer->get_TrebleRange(&range);
    else if (id == GO_Bass)
        hr = m_mixer->get_BassRange(&range);
    // The mixer gives a single figure for treble and bass, taken as symmetric around zero: a range
    // of 12.0 becomes -12.0 to 12.0. Level and pan have fixed ranges and need no device call.
    if (SUCCEEDED(hr)) {
        minimum = -range;
        maximum = range;
    }
    return hr;
}

long CDXCaptureOptionAudioInputMixerBool::Get(const GUID& id, bool& value)
{
    if (!m_mixer)
        return E_NOTIMPL;
    BOOL read = FALSE;
    HRESULT hr = E_NOTIMPL;
    if (id == GO_Mono)
        hr = m_mixer->get_Mono(&read);
    else if (id == GO_Loudness)
        hr = m_mixer->get_Loudness(&read);
    // Any nonzero BOOL counts as true, so the test is against FALSE rather than TRUE.
    if (SUCCEEDED(hr))
        value = read != FALSE;
    return hr;
}

long CDXCaptureOptionAudioInputMixerBool::Set(const GUID& id, bool value)
{
    if (!m_mixer)
        return E_NOTIMPL;
    HRESULT hr = E_NOTIMPL;
    if (id == GO_Mono)
        hr = m_mixer->put_Mono(value);
    else if (id == GO_Loudness)
        hr = m_mixer->put_Loudness(value);
    if (FAILED(hr))
        return hr;
    return CGraphOptionBool::Set(id, value);
}

long CDXCaptureOptionAudioInputSource::Get(const GUID&, CString& value)
{
    if (!m_filter)
        return E_NOTIMPL;
    CComPtr<IAMAudioInputMixer> mixer;
    if (CDXFindEnabledAudioInputSource::StaticFind(m_filter, &mixer) != S_OK || !mixer)
        return E_NOTIMPL;
    // The enabled input is found as a mixer interface; the same object is then asked for its pin
    // interface, because the option's value is the pin's name.
    CComPtr<IPin> pin;
    if (FAILED(mixer->QueryInterface(IID_IPin, reinterpret_cast<void**>(&pin))) || !pin)
        return E_NOTIMPL;
    PIN_INFO info {};
    HRESULT hr = pin->QueryPinInfo(&info);
    if (FAILED(hr))
        return hr;
    // QueryPinInfo hands out a counted reference to the owning filter. Without this release each
    // read of the option would leak one.
    if (info.pFilter)
        info.pFilter->Release();
    value = info.achName;
    return S_OK;
}

long CDXCaptureOptionAudioInputSource::Set(const GUID& id, const wchar_t* value)
{
    if (!m_filter)
        return E_NOTIMPL;
    HRESULT hr = CDXEnableAudioInputSource::StaticEnable(m_filter, value ? value : L"");
    if (FAILED(hr))
        return hr;
    return CGraphOptionString::Set(id, value);
}

long CDXCaptureOptionAudioInputSource::GetList(const GUID&, CStringList& list)
{
    if (!m_filter)
        return E_NOTIMPL;
    list.RemoveAll();
    return CDXGetAudioInputSources::StaticGetNames(m_filter, list);
}

long CDXCaptureOptionDroppedFrames::Get(const GUID&, long& value)
{
    if (!m_frames)
        return E_NOTIMPL;
    LONG count = 0;
    // One class serves both counters; m_notDropped selects which of the two this instance reports.
    HRESULT hr = m_notDropped ? m_frames->GetNumNotDropped(&count) : m_frames->GetNumDropped(&count);
    if (SUCCEEDED(hr))
        value = count;
    return hr;
}

namespace {

// (mode, state); a mode listed twice reads as its first state.
const std::pair<LONG, QuarnExtDeviceTransport> kTransportModes[] = {
    { -1, QuarnExtDevice_None },
    { 4296, QuarnExtDevice_Play },
    { 4297, QuarnExtDevice_Stop },
    { 4298, QuarnExtDevice_Freeze },
    { 4299, QuarnExtDevice_Thaw },
    { 4300, QuarnExtDevice_FastForward },
    { 4301, QuarnExtDevice_Rewind },
    { 4302, QuarnExtDevice_Record },
    { 4303, QuarnExtDevice_RecordStrobe },
    { 4904, QuarnExtDevice_RecordFreeze },
    { 4304, QuarnExtDevice_StepForward },
    { 4304, QuarnExtDevice_StepReverse },
    { 4905, QuarnExtDevice_Ready },
    { 4305, QuarnExtDevice_Shuttle },
    { 4306, QuarnExtDevice_EditCue },
    { 4307, QuarnExtDevice_VariableSpeed },
    { 4308, QuarnExtDevice_Perform },
    { 4376, QuarnExtDevice_LinkOn },
    { 4377, QuarnExtDevice_LinkOff },
    { 4906, QuarnExtDevice_NotifyEnable },
    { 4907, QuarnExtDevice_NotifyDisable },
    { 4908, QuarnExtDevice_ShotSearch },
    { 5029, QuarnExtDevice_PlayFastestForward },
    { 5030, QuarnExtDevice_PlaySlowestForward },
    { 5031, QuarnExtDevice_PlayFastestReverse },
    { 5032, QuarnExtDevice_PlaySlowestReverse },
};

} // namespace

// A mode missing from the table reads as QuarnExtDevice_None, the same as -1, so callers cannot
// tell an unknown mode from none.
QuarnExtDeviceTransport CDXOptionExtTransportState::ModeToState(LONG mode)
{
    for (const auto& [m, state] : kTransportModes)
        if (m == mode)
            return state;
    return QuarnExtDevice_None;
}

// Not a strict inverse of ModeToState: StepReverse gives 4304, which reads back as StepForward. A
// state missing from the table gives -1, and SetState passes that on to the device.
LONG CDXOptionExtTransportState::StateToMode(QuarnExtDeviceTransport state)
{
    for (const auto& [mode, s] : kTransportModes)
        if (s == state)
            return mode;
    return -1;
}

CDXOptionExtTransportState::CDXOptionExtTransportState(CExtDeviceObserver* observer, UINT /*id*/,
                                                       IAMExtDevice* device, IAMExtTransport* transport)
    : m_observer(observer), m_device(device), m_transport(transport)
{
    SetInterval(kInterval);
    // Without an observer or its window there is no timer, so state changes are not polled, but
    // the state can still be read and set directly.
    if (CNotifyWnd* window = m_observer ? m_observer->GetNotifyWnd() : nullptr)
        m_registered = SUCCEEDED(window->AddHandler(kTimerId, static_cast<CNotifyWnd::CTimerHandler*>(this)));
}

CDXOptionExtTransportState::~CDXOptionExtTransportState()
{
    // A successful registration implies an observer, since the window came from it; that is why
    // m_observer is used here without a test. It must therefore outlive this object.
    if (m_registered) {
        if (CNotifyWnd* window = m_observer->GetNotifyWnd())
            window->RemoveTimerHandler(kTimerId);
        // The window does not tell a handler it lets go: the device goes with it.
        OnRemove();
    }
}

HRESULT CDXOptionExtTransportState::OnAdd()
{
    // Availability follows the transport interface alone; a device without one is announced as
    // unavailable.
    if (m_observer)
        m_observer->OnExtDeviceStateChange(m_transport ? QuarnExtDevice_Available : QuarnExtDevice_Unavailable);
    return S_OK;
}

HRESULT CDXOptionExtTransportState::OnRemove()
{
    if (m_observer)
        m_observer->OnExtDeviceStateChange(QuarnExtDevice_Unavailable);
    return S_OK;
}

void CDXOptionExtTransportState::OnTimer(UINT id)
{
    QuarnExtDeviceTransport state = QuarnExtDevice_None;
    // Only changes are reported: polls that read Play, Play, Stop notify the observer at most
    // twice. A failed read is passed over and leaves m_reported alone, so the next good read is
    // compared with the last state reported.
    if (id != kTimerId || FAILED(GetState(state)) || state == m_reported)
        return;
    m_reported = state;
    if (m_observer)
        m_observer->OnExtDeviceStateChange(state);
}

// A capability query that fails counts as a plain "no", and the method still returns S_OK; the
// only error is a missing device interface. Both outputs are cleared first, so they are defined
// even then.
HRESULT CDXOptionExtTransportState::GetDevCapabilities(bool& canRecord, bool& isVCR)
{
    canRecord = isVCR = false;
    if (!m_device)
        return E_NOTIMPL;
    LONG value = 0;
    double unused = 0;
    canRecord = SUCCEEDED(m_device->GetCapability(ED_DEVCAP_CAN_RECORD, &value, &unused)) && value == OATRUE;
    // Cleared so that the answer to the first query cannot be taken for the device type.
    value = 0;
    isVCR = SUCCEEDED(m_device->GetCapability(ED_DEVCAP_DEVICE_TYPE, &value, &unused)) && value == ED_DEVTYPE_VCR;
    return S_OK;
}

HRESULT CDXOptionExtTransportState::GetState(QuarnExtDeviceTransport& state)
{
    if (!m_transport)
        return E_NOTIMPL;
    LONG mode = 0;
    const HRESULT hr = m_transport->get_Mode(&mode);
    if (FAILED(hr))
        return hr;
    state = ModeToState(mode);
    return S_OK;
}

HRESULT CDXOptionExtTransportState::SetState(QuarnExtDeviceTransport state)
{
    if (!m_transport)
        return E_NOTIMPL;
    return m_transport->put_Mode(StateToMode(state));
}

long CDXOptionExtTransportState::Get(const GUID& /*id*/, long& value)
{
    QuarnExtDeviceTransport state = QuarnExtDevice_None;
    const HRESULT hr = GetState(state);
    if (SUCCEEDED(hr))
        value = state;
    return hr;
}

long CDXOptionExtTransportState::Set(const GUID& id, long value)
{
    const HRESULT hr = SetState(QuarnExtDeviceTransport(value));
    return FAILED(hr) ? hr : CGraphOptionLong::Set(id, value);
}

// The entries are capability marks, not transport states to pass to Set: 0 means the device can
// record and 1 that it is a VCR. A VCR that records gives 0, 1; a device that is neither gives an
// empty list with S_OK.
long CDXOptionExtTransportState::GetList(const GUID& /*id*/, CList<long, long>& list)
{
    list.RemoveAll();
    bool canRecord = false, isVCR = false;
    const HRESULT hr = GetDevCapabilities(canRecord, isVCR);
    if (FAILED(hr))
        return hr;
    if (canRecord)
        list.AddTail(0L);
    if (isVCR)
        list.AddTail(1L);
    return S_OK;
}

} // namespace QuarnAV::DX
