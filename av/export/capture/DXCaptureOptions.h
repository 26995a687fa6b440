// The controls of capture hardware as options of a capture set: the device
// names, the analogue input and standard, the picture controls, the sound
// mixer and its input line, the dropped-frame counters, and the output
// format (standard, medium, pixel format) with what the device can give.
// A device-bound option reads the device in Get and writes it in Set before
// it stores the value; one whose interface is missing answers E_NOTIMPL.
// A set-bound option keeps a pointer to the set that owns it (never a
// reference: the set owns the option and always outlives it).
#pragma once

#include "engine/module/NotifyWnd.h"
#include "export/capture/DXCrossbar.h"
#include "export/options/OptionValues.h"
#include "export/options/GraphOptions.h"

#include <afxtempl.h>
#include <atlbase.h>
#include <dshow.h>

#include <memory>

namespace QuarnAV {
class CExtDeviceObserver;
}

namespace QuarnAV::DX {

class CDXCaptureOptionDeviceName : public CGraphOptionString
{
public:
    CDXCaptureOptionDeviceName() : CGraphOptionString(true, true) {}
};
class CDXCaptureOptionVideoDeviceName : public CDXCaptureOptionDeviceName
{
};
class CDXCaptureOptionAudioDeviceName : public CDXCaptureOptionDeviceName
{
};

// The analogue video input, as the physical connector type of its route.
class CDXCaptureOptionCrossbar : public CGraphOptionLong
{
public:
    // A null pin: no crossbar.
    explicit CDXCaptureOptionCrossbar(IPin* captureInputPin);
    long Get(const GUID& id, long& value) override;
    // The first route whose connector is of the type; 0x80070490 when none.
    long Set(const GUID& id, long value) override;
    long GetList(const GUID& id, CList<long, long>& list) override;

private:
    bool HasInputs() const;
    std::unique_ptr<CDXCrossbar> m_crossbar;
};

class CDXCaptureOptionVideoProcAmp : public CGraphOptionLong
{
public:
    CDXCaptureOptionVideoProcAmp(IAMVideoProcAmp* amp, LONG property) : m_amp(amp), m_property(property) {}
    long Get(const GUID& id, long& value) override;
    long Set(const GUID& id, long value) override;
    long GetRange(const GUID& id, long& minimum, long& maximum, long& step, long& fallback) override;

private:
    CComPtr<IAMVideoProcAmp> m_amp;
    LONG m_property;
};

// The decoder's analogue standard, in the engine's standard values.
class CDXCaptureOptionVideoStandard : public CGraphOptionLong
{
public:
    explicit CDXCaptureOptionVideoStandard(IAMAnalogVideoDecoder* decoder) : CGraphOptionLong(true), m_decoder(decoder)
    {
    }
    long Get(const GUID& id, long& value) override;
    long Set(const GUID& id, long value) override;
    // The standards the decoder takes, from the highest bit down.
    long GetList(const GUID& id, CList<long, long>& list) override;

private:
    CComPtr<IAMAnalogVideoDecoder> m_decoder;
};

// The output standard and medium, and the pixel format, chosen among what
// the set's device options list.
class CDXCaptureOptionVideoOutputStandard : public CGraphOptionLong
{
public:
    explicit CDXCaptureOptionVideoOutputStandard(CGraphOptions* set) : CGraphOptionLong(true, true), m_set(set) {}
    long Set(const GUID& id, long value) override;
    long GetList(const GUID& id, CList<long, long>& list) override;

private:
    CGraphOptions* m_set;
};

class CDXCaptureOptionVideoOutputMediaId : public CGraphOptionLong
{
public:
    explicit CDXCaptureOptionVideoOutputMediaId(CGraphOptions* set) : CGraphOptionLong(true, true), m_set(set) {}
    // A medium for which the device does not give the current pixel format
    // sets the pixel format to none (-1).
    long Set(const GUID& id, long value) override;
    long GetList(const GUID& id, CList<long, long>& list) override;

private:
    CGraphOptions* m_set;
};

class CDXCaptureOptionVideoFourCC : public CGraphOptionLong
{
public:
    explicit CDXCaptureOptionVideoFourCC(CGraphOptions* set) : CGraphOptionLong(true, true), m_set(set) {}
    long GetList(const GUID& id, CList<long, long>& list) override;

private:
    CGraphOptions* m_set;
};

// The frame sizes a device gives for a standard: the standard sizes of the
// media, kept when the device's capabilities allow them.
class CDXCaptureOptionVideoFormatHelper
{
public:
    CDXCaptureOptionVideoFormatHelper(CGraphOptions* set, IAMStreamConfig* config) : m_set(set), m_config(config) {}
    virtual ~CDXCaptureOptionVideoFormatHelper() = default;
    CDXCaptureOptionVideoFormatHelper(const CDXCaptureOptionVideoFormatHelper&) = default;
    CDXCaptureOptionVideoFormatHelper& operator=(const CDXCaptureOptionVideoFormatHelper&) = default;
    virtual long GetSupportedFrameSizes(LONG standard, CList<SIZE, const SIZE&>& sizes);

protected:
    bool IsReady() const { return m_set && m_config; }
    CGraphOptions* m_set;
    CComPtr<IAMStreamConfig> m_config;
};

// What the device gives: the output standards, media and pixel formats that
// the set's GO_DeviceOutputStandard, GO_DeviceOutputMediaId and
// GO_DeviceFourCC list.
class CDXCaptureOptionVideoOutputStandardDynamic : public CGraphOptionLong, CDXCaptureOptionVideoFormatHelper
{
public:
    CDXCaptureOptionVideoOutputStandardDynamic(CGraphOptions* set, IAMStreamConfig* config)
        : CDXCaptureOptionVideoFormatHelper(set, config)
    {
    }
    // Appends to the list without emptying it.
    long GetList(const GUID& id, CList<long, long>& list) override;
};

class CDXCaptureOptionVideoOutputMediaIdDynamic : public CGraphOptionLong, CDXCaptureOptionVideoFormatHelper
{
public:
    CDXCaptureOptionVideoOutputMediaIdDynamic(CGraphOptions* set, IAMStreamConfig* config)
        : CDXCaptureOptionVideoFormatHelper(set, config)
    {
    }
    long GetList(const GUID& id, CList<long, long>& list) override;
};

class CDXCaptureOptionVideoFourCCDynamic : public CGraphOptionLong, CDXCaptureOptionVideoFormatHelper
{
public:
    CDXCaptureOptionVideoFourCCDynamic(CGraphOptions* set, IAMStreamConfig* config)
        : CDXCaptureOptionVideoFormatHelper(set, config)
    {
    }
    long GetList(const GUID& id, CList<long, long>& list) override;
};

// GO_MixLevel, GO_Pan, GO_Treble and GO_Bass of a mixer input.
class CDXCaptureOptionAudioInputMixerDouble : public CGraphOptionDouble
{
public:
    explicit CDXCaptureOptionAudioInputMixerDouble(IAMAudioInputMixer* mixer) : m_mixer(mixer) {}
    long Get(const GUID& id, double& value) override;
    long Set(const GUID& id, double value) override;
    // Minimum, maximum and default (treble and bass leave the default).
    long GetRange(const GUID& id, double& minimum, double& maximum, double& fallback) override;

private:
    CComPtr<IAMAudioInputMixer> m_mixer;
};

// GO_Mono and GO_Loudness of a mixer input.
class CDXCaptureOptionAudioInputMixerBool : public CGraphOptionBool
{
public:
    explicit CDXCaptureOptionAudioInputMixerBool(IAMAudioInputMixer* mixer) : m_mixer(mixer) {}
    long Get(const GUID& id, bool& value) override;
    long Set(const GUID& id, bool value) override;

private:
    CComPtr<IAMAudioInputMixer> m_mixer;
};

// The recorded input line of a sound card, by its pin's name.
class CDXCaptureOptionAudioInputSource : public CGraphOptionString
{
public:
    explicit CDXCaptureOptionAudioInputSource(IBaseFilter* filter) : m_filter(filter) {}
    long Get(const GUID& id, CString& value) override;
    long Set(const GUID& id, const wchar_t* value) override;
    long GetList(const GUID& id, CStringList& list) override;

private:
    CComPtr<IBaseFilter> m_filter;
};

class CDXCaptureOptionDroppedFrames : public CGraphOptionLong
{
public:
    // notDropped: count the frames delivered instead of those dropped.
    CDXCaptureOptionDroppedFrames(IAMDroppedFrames* frames, bool notDropped) : m_frames(frames), m_notDropped(notDropped)
    {
    }
    long Get(const GUID& id, long& value) override;

private:
    CComPtr<IAMDroppedFrames> m_frames;
    bool m_notDropped;
};

// The transport of an external device as an option: polled on the observer's
// window every 200 ms, each change reported to the observer; setting it sets
// the deck's mode, and its list holds record (0) and VCR (1) as the device
// offers them.
class CDXOptionExtTransportState : public CNotifyWnd::CTimerHandler, public CGraphOptionLong
{
public:
    static constexpr UINT kTimerId = 123;
    static constexpr UINT kInterval = 200;

    CDXOptionExtTransportState(CExtDeviceObserver* observer, UINT id, IAMExtDevice* device,
                               IAMExtTransport* transport);
    ~CDXOptionExtTransportState() override;

    HRESULT OnAdd() override;
    HRESULT OnRemove() override;
    void OnTimer(UINT id) override;
    virtual HRESULT GetDevCapabilities(bool& canRecord, bool& isVCR);
    virtual HRESULT GetState(QuarnExtDeviceTransport& state);
    virtual HRESULT SetState(QuarnExtDeviceTransport state);

    long Get(const GUID& id, long& value) override;
    long Set(const GUID& id, long value) override;
    long GetList(const GUID& id, CList<long, long>& list) override;

    // The deck's mode as a transport state (0 for an unknown mode), and back
    // (-1 for a state without a mode).
    static QuarnExtDeviceTransport ModeToState(LONG mode);
    static LONG StateToMode(QuarnExtDeviceTransport state);

private:
    CExtDeviceObserver* m_observer;
    CComPtr<IAMExtDevice> m_device;
    CComPtr<IAMExtTransport> m_transport;
    QuarnExtDeviceTransport m_reported { QuarnExtDevice_None };
    bool m_registered { false };
};

} // namespace QuarnAV::DX
