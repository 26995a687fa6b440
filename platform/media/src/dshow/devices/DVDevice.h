// A DV device's output filter: interleaved DV frames (dvsd) in, sent to the
// device at the pace of the device's own reference clock, which the filter
// offers as IReferenceClock. Its output pin tells what the device would
// record (DV); it delivers nothing.
#pragma once
#include <dshow/DVBus.h>
#include <streams.h>
#include <condition_variable>
#include <memory>

namespace vn::dshow {

// Appends every frame to a .dv file, made anew when streaming starts.
std::unique_ptr<DVSink> NewFileDVSink(const std::wstring &path);

class DVDevice;

class DVDeviceInput : public CBaseInputPin {
public:
    DVDeviceInput(DVDevice *pDevice, CCritSec *pLock, HRESULT *phr);
    HRESULT CheckMediaType(const CMediaType *pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType *pMediaType) override;
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample *pSample) override;
    HRESULT STDMETHODCALLTYPE BeginFlush() override;

private:
    DVDevice *m_pDevice;
};

class DVDeviceOutput : public CBaseOutputPin {
public:
    DVDeviceOutput(DVDevice *pDevice, CCritSec *pLock, HRESULT *phr);
    HRESULT CheckMediaType(const CMediaType *pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType *pMediaType) override;
    HRESULT DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *pProps) override;
};

class DVDeviceClock : public CBaseReferenceClock {
public:
    DVDeviceClock(LPUNKNOWN pOwner, HRESULT *phr) : CBaseReferenceClock(L"DV device clock", pOwner, phr) {}
    ~DVDeviceClock() override { StopAdvising(); }
};

class DVDevice : public CBaseFilter {
public:
    DVDevice(std::unique_ptr<DVSink> sink, LPCWSTR friendlyName, HRESULT *phr);
    ~DVDevice() override;
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override;

    int GetPinCount() override { return 2; }
    CBasePin *GetPin(int n) override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME tStart) override;

    // The DV media type of one system (144,000-byte frames for 625/50).
    static HRESULT DVMediaType(bool is625, CMediaType *pmt);

private:
    friend class DVDeviceInput;
    HRESULT Send(IMediaSample *pSample);
    void Wake();

    CCritSec m_filterLock;
    DVDeviceClock m_clock;
    DVDeviceInput m_input;
    DVDeviceOutput m_output;
    std::unique_ptr<DVSink> m_sink;
    std::mutex m_mutex;
    std::mutex m_writeLock;  // a frame being written is not cut off by the close
    std::condition_variable m_changed;
    std::atomic<int> m_state { State_Stopped };
    std::atomic<bool> m_bFlushing { false };
    bool m_bOpen { false };
    REFERENCE_TIME m_nextSlot { 0 };  // clock time from which the device takes the next frame
};

} // namespace vn::dshow
