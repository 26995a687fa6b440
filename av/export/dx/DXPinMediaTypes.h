// A pin and its information, and visitors over the media types a pin offers:
// by format block (sound, video, DV), its major type, its first video size,
// whether it offers DV. A format block shorter than its kind's structure is
// passed over. Visits answer 0 to go on, non-zero to stop the walk.
#pragma once

#include "engine/dshow/ComEnum.h"

#include <afxstr.h>
#include <amvideo.h>
#include <atlbase.h>
#include <dvdmedia.h>
#include <dvinfo.h>
#include <mpegtype.h>
#include <mmreg.h>
#include <strmif.h>

namespace QuarnAV::DX {

class CDXPinInfo : public PIN_INFO
{
public:
    CDXPinInfo() : PIN_INFO {} {}
    CDXPinInfo(const CDXPinInfo& other);
    CDXPinInfo& operator=(const CDXPinInfo& other);
    virtual ~CDXPinInfo();
    HRESULT GetName(CString& name) const;
};

class CDXPin
{
public:
    CDXPin() = default;
    explicit CDXPin(IPin* pin) : m_pin(pin) {}
    HRESULT GetInfo(CDXPinInfo& info) const;
    HRESULT GetId(CString& id) const;

private:
    CComPtr<IPin> m_pin;
};

class CDXMediaTypeVisitor : public CComEnum<IEnumMediaTypes, AM_MEDIA_TYPE>
{
public:
    HRESULT GetEnum(IEnumMediaTypes** types) override;
    HRESULT Delete(AM_MEDIA_TYPE* type) override;
    // E_FAIL for no pin; media types in batches of 10.
    virtual HRESULT VisitMediaTypes(IPin* pin);

private:
    CComPtr<IPin> m_pin;
};

class CDXPinVisitMediaTypes : public CDXMediaTypeVisitor
{
public:
    // The whole type first; then the format block by its type.
    HRESULT Visit(AM_MEDIA_TYPE* type) override;
    virtual HRESULT Visit(const WAVEFORMATEX&) { return 0; }
    virtual HRESULT Visit(const VIDEOINFOHEADER2&) { return 0; }
    virtual HRESULT Visit(const VIDEOINFOHEADER&) { return 0; }
    virtual HRESULT Visit(const MPEG2VIDEOINFO&) { return 0; }
    virtual HRESULT Visit(const MPEG1VIDEOINFO&) { return 0; }
    virtual HRESULT Visit(const DVINFO&) { return 0; }
    virtual HRESULT Visit(const AM_MEDIA_TYPE&) { return 0; }
};

// The major type of the pin's first media type; 0x80070490 when it has none.
class CDXPinGetMajorType : public CDXMediaTypeVisitor
{
public:
    HRESULT GetMajorType(IPin* pin, GUID& major);
    static HRESULT StaticGetMajorType(IPin* pin, GUID& major);
    HRESULT Visit(AM_MEDIA_TYPE* type) override;

private:
    GUID m_major {};
    bool m_found { false };
};

class CDXPinVisitBitmapInfoHeaders : public CDXPinVisitMediaTypes
{
public:
    using CDXPinVisitMediaTypes::Visit;
    HRESULT Visit(const VIDEOINFOHEADER2& info) override { return Visit(info.bmiHeader); }
    HRESULT Visit(const VIDEOINFOHEADER& info) override { return Visit(info.bmiHeader); }
    virtual HRESULT Visit(const BITMAPINFOHEADER&) { return 0; }
};

// The size of the first bitmap header among the pin's types; 0 by 0 without one.
class CDXGetPinPrimaryVideoSize : public CDXPinVisitBitmapInfoHeaders
{
public:
    static HRESULT StaticGet(IPin* pin, SIZE& size);
    using CDXPinVisitBitmapInfoHeaders::Visit;
    HRESULT Visit(const BITMAPINFOHEADER& header) override;
    SIZE GetSize() const { return m_size; }

private:
    SIZE m_size { 0, 0 };
};

class CDXIsDVPin : public CDXPinVisitMediaTypes
{
public:
    static bool StaticIsDV(IPin* pin);
    using CDXPinVisitMediaTypes::Visit;
    HRESULT Visit(const DVINFO&) override
    {
        m_dv = true;
        return 0;
    }
    bool IsDV() const { return m_dv; }

private:
    bool m_dv { false };
};

} // namespace QuarnAV::DX
