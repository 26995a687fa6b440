// The colour space converter: uncompressed video of one RGB layout, or YUY2,
// UYVY or I420 (IYUV), in; 32-bit RGB of the same size out, through
// libswscale. RGB keeps its row order; YUV rows, which run from the top,
// come out as a bitmap's, from the bottom.
#pragma once
#include <streams.h>

struct SwsContext;

namespace vn::dshow {

class ColourConverter;

class ColourConverterInput : public CBaseInputPin {
public:
    ColourConverterInput(ColourConverter *pFilter, CCritSec *pLock, HRESULT *phr);
    HRESULT CheckMediaType(const CMediaType *pmt) override;
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample *pSample) override;
    HRESULT STDMETHODCALLTYPE EndOfStream() override;
    HRESULT STDMETHODCALLTYPE BeginFlush() override;
    HRESULT STDMETHODCALLTYPE EndFlush() override;

private:
    ColourConverter *m_pConverter;
};

class ColourConverterOutput : public CBaseOutputPin {
public:
    ColourConverterOutput(ColourConverter *pFilter, CCritSec *pLock, HRESULT *phr);
    HRESULT CheckMediaType(const CMediaType *pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType *pMediaType) override;
    HRESULT CheckConnect(IPin *pPin) override;
    HRESULT DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *pProps) override;

private:
    ColourConverter *m_pConverter;
};

class ColourConverter : public CBaseFilter {
public:
    ColourConverter(LPUNKNOWN pUnk, HRESULT *phr);
    ~ColourConverter() override;

    int GetPinCount() override { return 2; }
    CBasePin *GetPin(int n) override;

private:
    friend class ColourConverterInput;
    friend class ColourConverterOutput;
    // The 32-bit type made from the connected input's type.
    HRESULT OutputType(CMediaType *pmt);
    HRESULT Transform(IMediaSample *pIn);

    CCritSec m_filterLock;
    CCritSec m_streamLock;
    ColourConverterInput m_input;
    ColourConverterOutput m_output;
    SwsContext *m_sws { nullptr };
};

} // namespace vn::dshow
