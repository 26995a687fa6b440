// What the capture pins of the video capture sources share: the capture
// category, the stream configuration's answers about the format the pin has
// now (none while it has none), four buffers of one frame, the dropped-frame
// counts (the pin's own, and what the deriving pin says its device lost)
// and the "Format" property page. The capabilities, setting a format and
// filling the buffers are the deriving pin's.
#pragma once

#include "CaptureCategory.h"
#include <dshow/DevicePages.h>
#include <streams.h>
#include <dshow.h>
#include <atomic>

namespace vn::dshow {

class VideoCapturePin : public CSourceStream, public CaptureCategory, public IAMStreamConfig, public IAMDroppedFrames,
                        public ISpecifyPropertyPages {
public:
    VideoCapturePin(LPCTSTR objectName, HRESULT *phr, CSource *filter) : CSourceStream(objectName, phr, filter, L"Capture") {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override { return NonDelegatingQueryInterface(riid, ppv); }
    ULONG STDMETHODCALLTYPE AddRef() override { return CSourceStream::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return CSourceStream::Release(); }
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override
    {
        if (riid == IID_IKsPropertySet) return GetInterface(static_cast<IKsPropertySet *>(static_cast<CaptureCategory *>(this)), ppv);
        if (riid == IID_IAMStreamConfig) return GetInterface(static_cast<IAMStreamConfig *>(this), ppv);
        if (riid == IID_IAMDroppedFrames) return GetInterface(static_cast<IAMDroppedFrames *>(this), ppv);
        if (riid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages *>(this), ppv);
        return CSourceStream::NonDelegatingQueryInterface(riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE GetPages(CAUUID *pPages) override { return DevicePageList(CLSID_VnCaptureFormatPage, pPages); }

    // IAMStreamConfig
    HRESULT STDMETHODCALLTYPE GetFormat(AM_MEDIA_TYPE **ppmt) override
    {
        if (!ppmt) return E_POINTER;
        CAutoLock lock(&m_formatLock);
        if (!m_format.IsValid()) return VFW_E_NO_TYPES;
        *ppmt = CreateMediaType(&m_format);
        return *ppmt ? S_OK : E_OUTOFMEMORY;
    }

    // IAMDroppedFrames
    HRESULT STDMETHODCALLTYPE GetNumDropped(LONG *plDropped) override
    {
        if (!plDropped) return E_POINTER;
        *plDropped = DeviceDropped() + m_dropped;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetNumNotDropped(LONG *plNotDropped) override
    {
        if (!plNotDropped) return E_POINTER;
        *plNotDropped = m_delivered;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDroppedInfo(LONG, LONG *, LONG *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAverageFrameSize(LONG *plAverageSize) override
    {
        if (!plAverageSize) return E_POINTER;
        CAutoLock lock(&m_formatLock);
        *plAverageSize = LONG(m_format.GetSampleSize());
        return S_OK;
    }

    HRESULT GetMediaType(int iPosition, CMediaType *pMediaType) override
    {
        if (iPosition < 0) return E_INVALIDARG;
        if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
        CAutoLock lock(&m_formatLock);
        if (!m_format.IsValid()) return VFW_S_NO_MORE_ITEMS;
        *pMediaType = m_format;
        return S_OK;
    }
    HRESULT CheckMediaType(const CMediaType *pmt) override
    {
        CAutoLock lock(&m_formatLock);
        return pmt && m_format.IsValid() && *pmt == m_format ? S_OK : S_FALSE;
    }
    HRESULT DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *) override
    {
        ALLOCATOR_PROPERTIES want { 4, LONG(m_format.GetSampleSize()), 1, 0 }, actual {};
        HRESULT hr = pAlloc->SetProperties(&want, &actual);
        if (FAILED(hr)) return hr;
        return actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Notify(IBaseFilter *, Quality) override { return E_FAIL; }

    // An uncompressed frame's type: RGB24 for BI_RGB (rows bottom up,
    // padded to four bytes), else the four-character subtype of fourcc.
    static CMediaType FrameType(DWORD fourcc, WORD bits, LONG width, LONG height, REFERENCE_TIME interval);

protected:
    // Frames the device itself lost.
    virtual LONG DeviceDropped() { return 0; }

    CCritSec m_formatLock;
    CMediaType m_format;
    std::atomic<LONG> m_dropped { 0 }, m_delivered { 0 };
};

} // namespace vn::dshow
