// Source filters: pins that push samples from a streaming thread of their
// own, which runs from the change to paused until the change to stopped.
#pragma once
#include "dshowbase/BasePin.h"
#include <thread>
#include <vector>

class CSource;

class CSourceStream : public CBaseOutputPin {
public:
    CSourceStream(LPCTSTR pObjectName, HRESULT *phr, CSource *pms, LPCWSTR pName);
    ~CSourceStream() override;

    HRESULT Active() override;
    HRESULT Inactive() override;
    HRESULT CheckMediaType(const CMediaType *pMediaType) override;

    // S_OK: deliver the sample; S_FALSE: end of stream; a failure ends the
    // stream and the graph is told of the error.
    virtual HRESULT FillBuffer(IMediaSample *pSample) = 0;
    virtual HRESULT OnThreadCreate() { return NOERROR; }
    virtual HRESULT OnThreadDestroy() { return NOERROR; }
    virtual HRESULT OnThreadStartPlay() { return NOERROR; }
    virtual HRESULT DoBufferProcessingLoop();

    bool ThreadExists() const { return m_thread.joinable(); }

protected:
    bool StopRequested() const { return m_bStop; }
    CSource *m_pFilter;

private:
    std::thread m_thread;
    std::atomic<bool> m_bStop { false };
};

class CSource : public CBaseFilter {
public:
    CSource(LPCTSTR pName, LPUNKNOWN lpunk, CLSID clsid, HRESULT *phr);
    ~CSource() override;

    int GetPinCount() override;
    CBasePin *GetPin(int n) override;
    // The filter owns its pins; a pin adds itself when made.
    HRESULT AddPin(CSourceStream *pStream);
    HRESULT RemovePin(CSourceStream *pStream);
    CCritSec *pStateLock() { return &m_cStateLock; }

protected:
    std::vector<CSourceStream *> m_paStreams;
    CCritSec m_cStateLock;
};
