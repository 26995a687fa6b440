// "Quarn WAV Dest": wave-format audio in, a RIFF WAVE byte stream out. Each
// sample passes through with its byte position in the file as its time,
// behind room kept for the header; when streaming stops the header is
// written in front through the downstream pin's IStream. Made directly by
// its users, never through the class table.
#pragma once
#include <streams.h>

#include <vector>

DEFINE_GUID(CLSID_WavDest, 0x91628CAB, 0xBD04, 0x4A4F, 0xA7, 0x4E, 0x33, 0xBD, 0x6A, 0xA9, 0xA5, 0x1C);

class CWavDestFilter;

class CWavDestInputPin : public CBaseInputPin {
public:
    CWavDestInputPin(CWavDestFilter *pFilter, CCritSec *pLock, HRESULT *phr);
    HRESULT CheckMediaType(const CMediaType *pmt) override;
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample *pSample) override;
    HRESULT STDMETHODCALLTYPE EndOfStream() override;
    HRESULT STDMETHODCALLTYPE BeginFlush() override;
    HRESULT STDMETHODCALLTYPE EndFlush() override;
    IMemAllocator *Allocator() const { return m_pAllocator; }

private:
    CWavDestFilter *m_pDest;
};

class CWavDestOutputPin : public CBaseOutputPin {
public:
    CWavDestOutputPin(CWavDestFilter *pFilter, CCritSec *pLock, HRESULT *phr);
    HRESULT CheckMediaType(const CMediaType *pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType *pMediaType) override;
    HRESULT DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *pProps) override;

private:
    CWavDestFilter *m_pDest;
};

class CWavDestFilter : public CBaseFilter {
public:
    CWavDestFilter(LPUNKNOWN pUnk, HRESULT *phr);
    ~CWavDestFilter() override;

    int GetPinCount() override { return 2; }
    CBasePin *GetPin(int n) override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Pause() override;

    // The header of the stream that passed: RIFF, the connected input's
    // format block, and the data chunk's size.
    std::vector<BYTE> Header() const;
    DWORD GetDataSize() const { return m_dataSize; }
    // The result of writing the header when streaming last stopped: S_OK,
    // S_FALSE when the downstream pin has no IStream (the header area stays
    // zero), or the failure of the seek or the write.
    HRESULT GetHeaderResult() const { return m_headerResult; }

private:
    friend class CWavDestInputPin;
    friend class CWavDestOutputPin;
    void StartStreaming();
    HRESULT StopStreaming();
    HRESULT Transform(IMediaSample *pIn, IMediaSample *pOut);

    CCritSec m_filterLock;
    CCritSec m_streamLock;
    CWavDestInputPin m_input;
    CWavDestOutputPin m_output;
    DWORD m_dataSize { 0 };
    DWORD m_headerSize { 0 };
    HRESULT m_headerResult { S_OK };
};
