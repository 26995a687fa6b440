// Pins: connection by media type, and the output and input halves of
// streaming. A pin's references are its filter's.
#pragma once
#include "dshowbase/BaseFilter.h"
#include "dshowbase/MediaType.h"

// Links an output of one filter to an input of another through an agreed media type, then carries
// samples, flushes and segment changes across the link. CBasePin keeps the connected pin, the
// agreed type and the current segment, and leaves the choice of acceptable types to the derived
// pin. CBaseOutputPin adds an allocator and the Deliver calls that push downstream through
// IMemInputPin; CBaseInputPin is the receiving end, with its own flushing and error flags.
// Connection comes first, because the allocator and input interface of an output pin are null
// before it.
class CBasePin : public CUnknown, public IPin, public IQualityControl {
public:
    CBasePin(LPCTSTR pObjectName, CBaseFilter *pFilter, CCritSec *pLock, HRESULT *phr, LPCWSTR pName, PIN_DIRECTION dir);
    ~CBasePin() override;

    // Asks the pin itself, not the filter, so the caller gets the pin's interfaces even though the
    // count behind them is the filter's.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override { return NonDelegatingQueryInterface(riid, ppv); }
    ULONG STDMETHODCALLTYPE AddRef() override { return m_pFilter->AddRef(); }
    // This can drop the filter's last reference, so the pin must not be touched afterwards unless
    // the caller holds another one.
    ULONG STDMETHODCALLTYPE Release() override { return m_pFilter->Release(); }
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override;

    HRESULT STDMETHODCALLTYPE Connect(IPin *pReceivePin, const AM_MEDIA_TYPE *pmt) override;
    HRESULT STDMETHODCALLTYPE ReceiveConnection(IPin *pConnector, const AM_MEDIA_TYPE *pmt) override;
    HRESULT STDMETHODCALLTYPE Disconnect() override;
    HRESULT STDMETHODCALLTYPE ConnectedTo(IPin **pPin) override;
    HRESULT STDMETHODCALLTYPE ConnectionMediaType(AM_MEDIA_TYPE *pmt) override;
    HRESULT STDMETHODCALLTYPE QueryPinInfo(PIN_INFO *pInfo) override;
    HRESULT STDMETHODCALLTYPE QueryDirection(PIN_DIRECTION *pPinDir) override;
    HRESULT STDMETHODCALLTYPE QueryId(LPWSTR *Id) override;
    HRESULT STDMETHODCALLTYPE QueryAccept(const AM_MEDIA_TYPE *pmt) override;
    HRESULT STDMETHODCALLTYPE EnumMediaTypes(IEnumMediaTypes **ppEnum) override;
    HRESULT STDMETHODCALLTYPE QueryInternalConnections(IPin **apPin, ULONG *nPin) override;
    // Accepts the end of stream and passes nothing on; a pin whose filter has outputs must
    // override this to tell them.
    HRESULT STDMETHODCALLTYPE EndOfStream() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE BeginFlush() override = 0;
    HRESULT STDMETHODCALLTYPE EndFlush() override = 0;
    HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;

    HRESULT STDMETHODCALLTYPE Notify(IBaseFilter *pSelf, Quality q) override;
    HRESULT STDMETHODCALLTYPE SetSink(IQualityControl *piqc) override;

    // The media types this pin offers, in order of preference:
    // VFW_S_NO_MORE_ITEMS past the last.
    virtual HRESULT GetMediaType(int iPosition, CMediaType *pMediaType);
    virtual HRESULT CheckMediaType(const CMediaType *pmt) = 0;
    virtual HRESULT SetMediaType(const CMediaType *pmt);
    virtual HRESULT CheckConnect(IPin *pPin);
    virtual HRESULT BreakConnect() { return NOERROR; }
    virtual HRESULT CompleteConnect(IPin *pReceivePin) { return NOERROR; }
    // These hooks do nothing here, but CBaseOutputPin overrides Active and Inactive and
    // CBaseInputPin overrides Inactive, so a further override must call its base to keep that
    // work.
    virtual HRESULT Active() { return NOERROR; }
    virtual HRESULT Inactive() { return NOERROR; }
    virtual HRESULT Run(REFERENCE_TIME tStart) { return NOERROR; }

    BOOL IsConnected() const { return m_Connected != nullptr; }
    // No reference is added for the caller; one who keeps the pointer beyond the connection must
    // add its own.
    IPin *GetConnected() const { return m_Connected; }
    BOOL IsStopped() { return m_pFilter->IsStopped(); }
    LPCWSTR Name() const { return m_pName; }
    // Refers to the pin's own member, so copy it if the value must survive a later change of type.
    const CMediaType &CurrentMediaType() const { return m_mt; }

protected:
    HRESULT AgreeMediaType(IPin *pReceivePin, const CMediaType *pmt);
    HRESULT TryMediaTypes(IPin *pReceivePin, const CMediaType *pmt, IEnumMediaTypes *pEnum);
    HRESULT AttemptConnection(IPin *pReceivePin, const CMediaType *pmt);

    WCHAR m_pName[MAX_PIN_NAME] {};
    IPin *m_Connected { nullptr };  // with a reference
    PIN_DIRECTION m_dir;
    CCritSec *m_pLock;
    CBaseFilter *m_pFilter;
    CMediaType m_mt;
    REFERENCE_TIME m_tStart { 0 };
    // The largest 64-bit time, about 29,000 years in 100 ns units, so the initial segment has in
    // effect no end.
    REFERENCE_TIME m_tStop { 0x7FFFFFFFFFFFFFFFLL };
    double m_dRate { 1.0 };
};

class CBaseOutputPin : public CBasePin {
public:
    CBaseOutputPin(LPCTSTR pObjectName, CBaseFilter *pFilter, CCritSec *pLock, HRESULT *phr, LPCWSTR pName);
    ~CBaseOutputPin() override;

    HRESULT CompleteConnect(IPin *pReceivePin) override;
    HRESULT CheckConnect(IPin *pPin) override;
    HRESULT BreakConnect() override;
    HRESULT Active() override;
    HRESULT Inactive() override;
    // End of stream and flushes travel downstream, so an output pin refuses to receive them; it
    // sends them with the Deliver methods below.
    HRESULT STDMETHODCALLTYPE EndOfStream() override { return E_UNEXPECTED; }
    HRESULT STDMETHODCALLTYPE BeginFlush() override { return E_UNEXPECTED; }
    HRESULT STDMETHODCALLTYPE EndFlush() override { return E_UNEXPECTED; }

    // The downstream pin's allocator, else a new memory allocator, sized by
    // DecideBufferSize and told to the downstream pin.
    virtual HRESULT DecideAllocator(IMemInputPin *pPin, IMemAllocator **pAlloc);
    // Each derived output pin must supply this. The request may carry no wishes, since
    // CBaseInputPin answers E_NOTIMPL when asked for its requirements.
    virtual HRESULT DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *ppropInputRequest) = 0;
    virtual HRESULT InitAllocator(IMemAllocator **ppAlloc);
    virtual HRESULT GetDeliveryBuffer(IMediaSample **ppSample, REFERENCE_TIME *pStartTime, REFERENCE_TIME *pEndTime,
                                      DWORD dwFlags);
    virtual HRESULT Deliver(IMediaSample *pSample);
    virtual HRESULT DeliverEndOfStream();
    virtual HRESULT DeliverBeginFlush();
    virtual HRESULT DeliverEndFlush();
    virtual HRESULT DeliverNewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate);

protected:
    IMemAllocator *m_pAllocator { nullptr };
    IMemInputPin *m_pInputPin { nullptr };
};

class CBaseInputPin : public CBasePin, public IMemInputPin {
public:
    CBaseInputPin(LPCTSTR pObjectName, CBaseFilter *pFilter, CCritSec *pLock, HRESULT *phr, LPCWSTR pName);
    ~CBaseInputPin() override;

    // Defined again because IMemInputPin brings a second IUnknown base; these three override both,
    // so either interface counts on the filter.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override { return NonDelegatingQueryInterface(riid, ppv); }
    ULONG STDMETHODCALLTYPE AddRef() override { return m_pFilter->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return m_pFilter->Release(); }
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override;

    HRESULT STDMETHODCALLTYPE GetAllocator(IMemAllocator **ppAllocator) override;
    HRESULT STDMETHODCALLTYPE NotifyAllocator(IMemAllocator *pAllocator, BOOL bReadOnly) override;
    HRESULT STDMETHODCALLTYPE GetAllocatorRequirements(ALLOCATOR_PROPERTIES *pProps) override { return E_NOTIMPL; }
    // The base checks that the pin may take a sample now and that its data
    // length fits the sample's buffer.
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample *pSample) override;
    HRESULT STDMETHODCALLTYPE ReceiveMultiple(IMediaSample **pSamples, LONG nSamples, LONG *nSamplesProcessed) override;
    // S_OK means that Receive may block; a pin that never waits can override this with S_FALSE.
    HRESULT STDMETHODCALLTYPE ReceiveCanBlock() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE BeginFlush() override;
    HRESULT STDMETHODCALLTYPE EndFlush() override;

    HRESULT BreakConnect() override;
    HRESULT Inactive() override;
    HRESULT CheckStreaming();
    BOOL IsFlushing() const { return m_bFlushing; }

protected:
    IMemAllocator *m_pAllocator { nullptr };
    // Samples from a read-only allocator must not be changed in place.
    bool m_bReadOnly { false };
    // Atomic because a flush can arrive on another thread while a streaming thread is in Receive,
    // and IsFlushing reads it without a lock.
    std::atomic<bool> m_bFlushing { false };
    std::atomic<bool> m_bRunTimeError { false };
};
