// Creators of capture devices, tees, renderers and file sources. A capture
// creator answers the output pin stored for each role of its device, lets the
// capture graph builder add the crossbars the device needs, and registers the
// device's controls as removable options of the graph's option set when it
// joins the graph.
#pragma once

#include "export/graph/DXCreateFilter.h"

namespace QuarnAV {
class CExtDeviceObserver;
}

namespace QuarnAV::DX {

class CDXCreateCaptureFilter : public CDXCreateFilter
{
public:
    explicit CDXCreateCaptureFilter(IMoniker* moniker) { m_helper.CreateFromMoniker(moniker); }
    // The output pin stored for the device and role (a value name of
    // CapturePinValueName); 0x80070490 when none is stored or it is gone.
    virtual HRESULT GetPin(const wchar_t* role, IPin** pin);
    virtual HRESULT AddCrossBars();

protected:
    CDXCreateCaptureFilter() = default;
    HRESULT DoGetOutputPin(const wchar_t* pinId, IPin** pin) override;
    using CDXCreateFilter::DoGetOutputPin;
    HRESULT DoGetCustomOutputPin(const GUID* category, const GUID* type, IPin** pin, bool fallBack) override;
    HRESULT DoAddToGraph() override;
};

class CDXCreateVideoCaptureFilter : public CDXCreateCaptureFilter
{
public:
    CDXCreateVideoCaptureFilter(const wchar_t* friendlyName, CExtDeviceObserver* observer);
    CDXCreateVideoCaptureFilter(IMoniker* moniker, CExtDeviceObserver* observer);
    CDXCreateVideoCaptureFilter(const CDXFilter& filter, CExtDeviceObserver* observer);
    CDXCreateVideoCaptureFilter(const GUID& clsid, const wchar_t* name);

    HRESULT SupportsAudio();
    HRESULT IsDVSource();
    HRESULT HasVideoPort();

protected:
    HRESULT DoAddToGraph() override;
    HRESULT DoOnGraphConnected() override;

private:
    CExtDeviceObserver* m_observer { nullptr };
};

class CDXCreateAudioCaptureFilter : public CDXCreateCaptureFilter
{
public:
    explicit CDXCreateAudioCaptureFilter(const wchar_t* friendlyName);
    explicit CDXCreateAudioCaptureFilter(IMoniker* moniker);
    CDXCreateAudioCaptureFilter(const GUID& clsid, const wchar_t* name);

protected:
    HRESULT DoAddToGraph() override;
};

class CDXCreateVideoRendererFilter : public CDXCreateClsidFilter
{
public:
    CDXCreateVideoRendererFilter();
};

class CDXCreateAudioRendererFilter : public CDXCreateClsidFilter
{
public:
    CDXCreateAudioRendererFilter();
};

// A file's source, made by the graph manager when it joins the graph.
class CDXCreateFileSourceFilter : public CDXCreateFilter
{
public:
    HRESULT Configure(const wchar_t* file);
    bool IsCreated() const override { return true; }

protected:
    HRESULT DoCreate() override { return S_OK; }
    HRESULT DoAddToGraph() override;

private:
    CString m_file;
};

class CDXCreateSmartTeeFilter : public CDXCreateClsidFilter
{
public:
    CDXCreateSmartTeeFilter();
    // The tee's "Capture" or "Preview" output of the type (any when null).
    HRESULT GetCustomOutputPin(const GUID* category, const GUID* type, IPin** pin, bool fallBack) override;
    // S_OK when the pin's major type is the type (or none is asked), 1 when not.
    HRESULT CheckMediaType(const GUID* type, IPin* pin) const;
};

// Each role (capture, preview) gets one free output of the tee, once.
class CDXCreateAudioTeeFilter : public CDXCreateClsidFilter
{
public:
    CDXCreateAudioTeeFilter();
    HRESULT GetCustomOutputPin(const GUID* category, const GUID* type, IPin** pin, bool fallBack) override
    {
        return GetCustomOutputPin(category, type, pin);
    }
    HRESULT GetCustomOutputPin(const GUID* category, const GUID* type, IPin** pin);
    HRESULT FindFirstNonConnectedPin(IBaseFilter* filter, int* index);
    HRESULT FindPin(const GUID* category, IPin** pin);
    HRESULT CheckMediaType(const GUID* type, IPin* pin) const;

private:
    int m_captureIndex { -1 };
    int m_previewIndex { -1 };
};

} // namespace QuarnAV::DX
