// Transform filters that pass a stream through and follow a change of its
// format while the graph exists: a new input type is matched to an output
// type the downstream pin accepts (reconnecting or retyping the output), and
// a change on the output side is carried to the input the same way.
// CReconFilter copies each sample into an output buffer; CReconIPFilter
// works in place and copies only when its two sides use different
// allocators. The hooks below are what a derived filter overrides.
#pragma once

#include <streams.h>

#include <memory>

class CReconFilter;

class CReconInputPin : public CBaseInputPin
{
public:
    CReconInputPin(LPCTSTR objectName, CReconFilter* filter, HRESULT* phr, LPCWSTR name);

    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT SetMediaType(const CMediaType* type) override;
    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT CheckConnect(IPin* pin) override;
    HRESULT CompleteConnect(IPin* pin) override;
    HRESULT BreakConnect() override;
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample* sample) override;
    HRESULT STDMETHODCALLTYPE EndOfStream() override;
    HRESULT STDMETHODCALLTYPE BeginFlush() override;
    HRESULT STDMETHODCALLTYPE EndFlush() override;
    HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

    IMemAllocator* Allocator() const { return m_pAllocator; }
    const CMediaType& PendingOutputType() const { return m_pendingOutput; }

protected:
    CReconFilter* m_filter;
    CMediaType m_pendingOutput;
};

class CReconOutputPin : public CBaseOutputPin
{
public:
    CReconOutputPin(LPCTSTR objectName, CReconFilter* filter, HRESULT* phr, LPCWSTR name);

    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT SetMediaType(const CMediaType* type) override;
    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT CheckConnect(IPin* pin) override;
    HRESULT CompleteConnect(IPin* pin) override;
    HRESULT BreakConnect() override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

    IMemAllocator* Allocator() const { return m_pAllocator; }
    IMemInputPin* DownstreamInput() const { return m_pInputPin; }
    // Takes the allocator both sides now share.
    void UseAllocator(IMemAllocator* allocator);

protected:
    CReconFilter* m_filter;
};

class CReconFilter : public CBaseFilter
{
public:
    CReconFilter(LPCTSTR name, LPUNKNOWN owner, REFCLSID clsid);
    ~CReconFilter() override;

    int GetPinCount() override { return 2; }
    // 0 the input, 1 the output; both made on the first request.
    CBasePin* GetPin(int n) override;

    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Pause() override;

    // --- hooks ---------------------------------------------------------------
    virtual HRESULT CheckInputType(const CMediaType* type);
    virtual HRESULT CheckOutputType(const CMediaType* type);
    // S_OK when one of the output types made for input matches output (result,
    // when given, becomes output completed from that type);
    // VFW_E_TYPE_NOT_ACCEPTED otherwise.
    virtual HRESULT MatchTransform(const CMediaType* input, const CMediaType* output, CMediaType* result);
    virtual HRESULT GetOutputTypeFor(int position, CMediaType* output, const CMediaType* input);
    virtual HRESULT GetInputTypeFor(int position, CMediaType* input, const CMediaType* output);
    virtual bool IsCopying() { return true; }
    virtual void CompleteType(CMediaType* target, const CMediaType* source);
    virtual HRESULT OnInputTypeChanged(const CMediaType*) { return S_OK; }
    virtual HRESULT OnOutputTypeChanged(const CMediaType*) { return S_OK; }
    virtual bool IsSupportedType(const CMediaType*) { return true; }
    virtual void MakeOutputType(CMediaType* output, const CMediaType* input);
    virtual void MakeInputType(CMediaType* input, const CMediaType* output);
    virtual bool TypesMatch(const CMediaType* a, const CMediaType* b);
    virtual int GetMinBuffers() { return 1; }
    virtual bool SetsImageSize() { return false; }

    // The copying transform: the input's data and properties into output.
    virtual HRESULT Transform(IMediaSample* input, IMediaSample* output);
    virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request);
    virtual HRESULT CompleteConnect(PIN_DIRECTION direction, IPin* pin);
    virtual HRESULT BreakConnect(PIN_DIRECTION) { return S_OK; }
    virtual HRESULT StartStreaming() { return S_OK; }
    virtual HRESULT StopStreaming() { return S_OK; }
    virtual HRESULT Receive(IMediaSample* sample);
    virtual HRESULT EndOfStream();
    virtual HRESULT BeginFlush();
    virtual HRESULT EndFlush();
    virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

    CReconInputPin* InputPin() { return m_input.get(); }
    CReconOutputPin* OutputPin() { return m_output.get(); }
    CCritSec* ReceiveLock() { return &m_receiveLock; }
    CCritSec* FilterLock() { return &m_filterLock; }

protected:
    // Makes the pins of the kind the filter uses.
    virtual void MakePins(HRESULT* phr);
    // Copies data and properties; E_UNEXPECTED when the data do not fit.
    HRESULT CopySample(IMediaSample* input, IMediaSample* output);

    CCritSec m_filterLock;
    CCritSec m_receiveLock;
    std::unique_ptr<CReconInputPin> m_input;
    std::unique_ptr<CReconOutputPin> m_output;
    bool m_sampleSkipped { false };
    bool m_qualityChanged { false };
};

class CReconIPFilter : public CReconFilter
{
public:
    CReconIPFilter(LPCTSTR name, LPUNKNOWN owner, REFCLSID clsid, bool flag);

    // The transform in place: S_OK delivers the sample, S_FALSE drops it.
    virtual HRESULT Transform(IMediaSample*) { return S_OK; }
    HRESULT Transform(IMediaSample* input, IMediaSample* output) override { return CReconFilter::Transform(input, output); }
    // True when the two sides use different allocators.
    bool IsCopying() override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
    HRESULT CompleteConnect(PIN_DIRECTION direction, IPin* pin) override;
    HRESULT Receive(IMediaSample* sample) override;

protected:
    void MakePins(HRESULT* phr) override;
    bool m_flag;
};
