// The engine's renderer filter for the media readers: one input pin that
// takes the type the reader configured (or, unconfigured, any uncompressed
// picture or PCM sound), the reader's allocator if it gave one, and hands
// every sample to the reader's callback once the reader is ready.
#pragma once
#include <streams.h>

// {86A23863-209B-4363-8284-6842DA63AB2D}
DEFINE_GUID(CLSID_MinerRenderer, 0x86A23863, 0x209B, 0x4363, 0x82, 0x84, 0x68, 0x42, 0xDA, 0x63, 0xAB, 0x2D);
DEFINE_GUID(IID_IMinerRenderer, 0xDB004296, 0x5E82, 0x4376, 0x93, 0xFE, 0x2C, 0x55, 0x12, 0xD4, 0x9B, 0xD5);

// What the reader is told of each sample; its times are stream times plus
// the segment's start.
struct IMinerRendererCallback {
    virtual HRESULT ReceiveSample(IMediaSample *sample, REFERENCE_TIME start, REFERENCE_TIME stop) = 0;
    // The allocator upstream agreed on, and the type the pin connected with;
    // a failure refuses them.
    virtual HRESULT OnAllocatorChanged(IMemAllocator * /*allocator*/) { return S_OK; }
    virtual HRESULT OnMediaTypeChanged(const CMediaType & /*type*/) { return S_OK; }

protected:
    ~IMinerRendererCallback() = default;
};

struct DECLSPEC_NOVTABLE IMinerRenderer : public IUnknown {
    // Not referenced: the reader outlives the graph.
    virtual HRESULT STDMETHODCALLTYPE SetCallback(IMinerRendererCallback *callback) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAllocator(IMemAllocator *allocator) = 0;
    // S_OK when upstream took the allocator of SetAllocator, VFW_E_NOT_CONNECTED
    // unconnected, S_FALSE otherwise.
    virtual HRESULT STDMETHODCALLTYPE UsingMineAllocator() = 0;
    virtual HRESULT STDMETHODCALLTYPE ConfigureForVideo(DWORD compression, WORD bitsPerPixel, LONG width, LONG height,
                                                        double pixelAspect, DWORD interlaceFlags, double frameRate) = 0;
    virtual HRESULT STDMETHODCALLTYPE ConfigureForAudio(DWORD sampleRate, WORD bitsPerSample, WORD channels) = 0;
    virtual HRESULT STDMETHODCALLTYPE ConfigureForShotDetection() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetConnectedMediaType(CMediaType *type) = 0;
    virtual HRESULT STDMETHODCALLTYPE NotifyMinerReady(bool ready) = 0;
    // Capture takes whatever its device gives.
    virtual HRESULT STDMETHODCALLTYPE ConfigureForCapture() = 0;
    // The properties of the allocator agreed; VFW_E_NOT_CONNECTED unconnected.
    virtual HRESULT STDMETHODCALLTYPE GetAllocatorProps(ALLOCATOR_PROPERTIES *props) = 0;
};
VN_DEFINE_UUIDOF(IMinerRenderer, IID_IMinerRenderer)

class CMinerRenderer;

class CMinerRendererInputPin : public CBaseInputPin {
public:
    CMinerRendererInputPin(CMinerRenderer *filter, CCritSec *lock, HRESULT *phr);

    HRESULT CheckMediaType(const CMediaType *pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType *pMediaType) override;
    HRESULT STDMETHODCALLTYPE GetAllocator(IMemAllocator **ppAllocator) override;
    HRESULT STDMETHODCALLTYPE NotifyAllocator(IMemAllocator *pAllocator, BOOL bReadOnly) override;
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample *pSample) override;
    HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;
    // The end of the stream is the graph's EC_COMPLETE from this renderer.
    HRESULT STDMETHODCALLTYPE EndOfStream() override;
    // A flush lets a sample waiting for the reader go.
    HRESULT STDMETHODCALLTYPE BeginFlush() override;
    HRESULT STDMETHODCALLTYPE EndFlush() override;
    HRESULT BreakConnect() override;
    HRESULT SetMediaType(const CMediaType *pmt) override;

private:
    CMinerRenderer *m_renderer;
};

class CMinerRenderer : public CBaseFilter, public IMinerRenderer {
public:
    CMinerRenderer(LPCTSTR name, LPUNKNOWN owner, HRESULT *phr);
    ~CMinerRenderer() override;
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override;

    int GetPinCount() override { return 1; }
    CBasePin *GetPin(int n) override { return n == 0 ? &m_input : nullptr; }
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME tStart) override;

    HRESULT STDMETHODCALLTYPE SetCallback(IMinerRendererCallback *callback) override;
    HRESULT STDMETHODCALLTYPE SetAllocator(IMemAllocator *allocator) override;
    HRESULT STDMETHODCALLTYPE UsingMineAllocator() override;
    HRESULT STDMETHODCALLTYPE ConfigureForVideo(DWORD compression, WORD bitsPerPixel, LONG width, LONG height,
                                                double pixelAspect, DWORD interlaceFlags, double frameRate) override;
    HRESULT STDMETHODCALLTYPE ConfigureForAudio(DWORD sampleRate, WORD bitsPerSample, WORD channels) override;
    HRESULT STDMETHODCALLTYPE ConfigureForShotDetection() override;
    HRESULT STDMETHODCALLTYPE GetConnectedMediaType(CMediaType *type) override;
    HRESULT STDMETHODCALLTYPE NotifyMinerReady(bool ready) override;
    HRESULT STDMETHODCALLTYPE ConfigureForCapture() override;
    HRESULT STDMETHODCALLTYPE GetAllocatorProps(ALLOCATOR_PROPERTIES *props) override;

private:
    friend class CMinerRendererInputPin;
    enum class Accepting { Uncompressed, Configured, ShotDetection, Capture };

    CCritSec m_lock;
    CMinerRendererInputPin m_input;
    Accepting m_accepting { Accepting::Uncompressed };
    CMediaType m_configured;
    IMinerRendererCallback *m_callback { nullptr };
    IMemAllocator *m_mineAllocator { nullptr };  // with a reference
    bool m_usingMineAllocator { false };
    HANDLE m_stopSignal { nullptr };  // manual reset; set while stopped
    HANDLE m_readyEvent { nullptr };  // manual reset
    HANDLE m_flushSignal { nullptr };  // manual reset; set while flushing
    REFERENCE_TIME m_segmentStart { 0 };
};
