// The base of filters: state, sync source, graph membership and pin
// enumeration. A derived filter tells its pins through GetPinCount and
// GetPin; when its set of pins changes it calls IncrementPinVersion, and
// pin enumerators made before then answer VFW_E_ENUM_OUT_OF_SYNC.
#pragma once
#include <atomic>
#include <mutex>
#include "dshowbase/Unknown.h"

class CBasePin;
struct IMediaEventSink;

class CBaseFilter : public CUnknown, public IBaseFilter {
public:
    CBaseFilter(LPCTSTR pName, LPUNKNOWN pUnk, CCritSec *pLock, REFCLSID clsid, HRESULT *phr = nullptr);
    ~CBaseFilter() override;
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override;

    HRESULT STDMETHODCALLTYPE GetClassID(CLSID *pClsID) override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME tStart) override;
    HRESULT STDMETHODCALLTYPE GetState(DWORD dwMSecs, FILTER_STATE *State) override;
    HRESULT STDMETHODCALLTYPE SetSyncSource(IReferenceClock *pClock) override;
    HRESULT STDMETHODCALLTYPE GetSyncSource(IReferenceClock **pClock) override;
    HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins **ppEnum) override;
    HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR Id, IPin **ppPin) override;
    HRESULT STDMETHODCALLTYPE QueryFilterInfo(FILTER_INFO *pInfo) override;
    HRESULT STDMETHODCALLTYPE JoinFilterGraph(IFilterGraph *pGraph, LPCWSTR pName) override;
    HRESULT STDMETHODCALLTYPE QueryVendorInfo(LPWSTR *pVendorInfo) override;

    virtual int GetPinCount() = 0;
    virtual CBasePin *GetPin(int n) = 0;
    virtual LONG GetPinVersion() { return m_PinVersion; }
    void IncrementPinVersion() { ++m_PinVersion; }

    BOOL IsActive();
    BOOL IsStopped() { return m_State == State_Stopped; }
    // The stream time of the running filter: clock time minus the start.
    // Takes no filter lock, so a streaming thread may ask while it holds
    // its receive lock.
    HRESULT StreamTime(REFERENCE_TIME &rtStream);
    IFilterGraph *GetFilterGraph() { return m_pGraph; }
    // Reports an event to the graph the filter joined; E_NOTIMPL outside one.
    HRESULT NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2);

protected:
    // Changed under the filter's lock, read by streaming threads without it.
    std::atomic<FILTER_STATE> m_State { State_Stopped };
    // Written under the filter lock and m_clockMutex, so either lock
    // suffices to read them; m_clockMutex is a leaf: nothing else is taken
    // or called while it is held.
    IReferenceClock *m_pClock { nullptr };  // with a reference
    REFERENCE_TIME m_tStart { 0 };
    std::mutex m_clockMutex;
    CLSID m_clsid;
    CCritSec *m_pLock;
    WCHAR m_achName[MAX_FILTER_NAME] {};
    IFilterGraph *m_pGraph { nullptr };  // not referenced: the graph holds the filter
    // The graph's event sink, not referenced either: asked for when the filter
    // joins, so that a streaming thread reporting an event never holds the
    // graph (its release there could be the last, and a graph that ends
    // stops its filters, which wait for that very thread).
    IMediaEventSink *m_pSink { nullptr };
    std::atomic<LONG> m_PinVersion { 1 };
};
