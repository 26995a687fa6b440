/*
 * Keeps a filter's state, clock, graph and name, and carries state changes to its connected pins.
 * Stop, Pause and Run walk the pins by index and call Inactive, Active or Run on the connected
 * ones; a run from stopped goes through Pause first, so pins are active before they run. The
 * filter lock is held over state changes and over joining a graph. A smaller clock mutex guards
 * the clock and the start time, and is taken after the filter lock where both are needed.
 */
#include <dshowbase/BasePin.h>
#include "dshow/base/Enumerators.h"
#include <readingif.h>
#include <cwchar>

CBaseFilter::CBaseFilter(LPCTSTR pName, LPUNKNOWN pUnk, CCritSec *pLock, REFCLSID clsid, HRESULT *phr)
    : CUnknown(pName, pUnk, phr), m_clsid(clsid), m_pLock(pLock)
{
}

CBaseFilter::~CBaseFilter()
{
    // The graph and its sink are not released here: JoinFilterGraph keeps both without a
    // reference.
    if (m_pClock) m_pClock->Release();
}

HRESULT STDMETHODCALLTYPE CBaseFilter::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (riid == IID_IBaseFilter) return GetInterface(static_cast<IBaseFilter *>(this), ppv);
    if (riid == IID_IMediaFilter) return GetInterface(static_cast<IMediaFilter *>(this), ppv);
    if (riid == IID_IPersist) return GetInterface(static_cast<IPersist *>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT STDMETHODCALLTYPE CBaseFilter::GetClassID(CLSID *pClsID)
{
    if (!pClsID) return E_POINTER;
    *pClsID = m_clsid;
    return NOERROR;
}

HRESULT STDMETHODCALLTYPE CBaseFilter::Stop()
{
    CAutoLock lock(m_pLock);
    HRESULT hr = NOERROR;
    if (m_State != State_Stopped) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin *pin = GetPin(i);
            if (pin && pin->IsConnected()) {
                HRESULT hrPin = pin->Inactive();
                // The first failure is the one reported, but the loop goes on, so one failing pin
                // does not leave the later ones active. The filter counts as stopped either way.
                if (FAILED(hrPin) && SUCCEEDED(hr)) hr = hrPin;
            }
        }
    }
    m_State = State_Stopped;
    return hr;
}

HRESULT STDMETHODCALLTYPE CBaseFilter::Pause()
{
    CAutoLock lock(m_pLock);
    // Pins are made active only on the way up from stopped. A pause from running finds them active
    // already and changes just the state.
    if (m_State == State_Stopped) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin *pin = GetPin(i);
            if (pin && pin->IsConnected()) {
                HRESULT hr = pin->Active();
                if (FAILED(hr)) return hr;
            }
        }
    }
    m_State = State_Paused;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CBaseFilter::Run(REFERENCE_TIME tStart)
{
    CAutoLock lock(m_pLock);
    {
        // Stored before any pin runs, since a streaming thread may ask StreamTime, which reads it
        // under this same mutex, as soon as its pin has started.
        std::lock_guard clockLock(m_clockMutex);
        m_tStart = tStart;
    }
    if (m_State == State_Stopped) {
        // Takes the filter lock a second time on this thread, which a critical section allows. It
        // leaves the state paused, so the pins are still run below.
        HRESULT hr = Pause();
        if (FAILED(hr)) return hr;
    }
    // A Run while already running only replaces the start time; the pins are not told again.
    if (m_State != State_Running) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin *pin = GetPin(i);
            if (pin && pin->IsConnected()) {
                HRESULT hr = pin->Run(tStart);
                if (FAILED(hr)) return hr;
            }
        }
    }
    m_State = State_Running;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CBaseFilter::GetState(DWORD, FILTER_STATE *State)
{
    if (!State) return E_POINTER;
    *State = m_State;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CBaseFilter::SetSyncSource(IReferenceClock *pClock)
{
    // The new reference is taken before the old one is dropped, so setting the same clock again
    // cannot end it in between.
    if (pClock) pClock->AddRef();
    IReferenceClock *previous = nullptr;
    {
        CAutoLock lock(m_pLock);
        std::lock_guard clockLock(m_clockMutex);
        previous = m_pClock;
        m_pClock = pClock;
    }
    // Released outside the locks: the last reference ends the clock's thread.
    if (previous) previous->Release();
    return NOERROR;
}

HRESULT STDMETHODCALLTYPE CBaseFilter::GetSyncSource(IReferenceClock **pClock)
{
    if (!pClock) return E_POINTER;
    // The mutex covers the AddRef as well, or SetSyncSource could release the clock between the
    // read and the new reference.
    std::lock_guard clockLock(m_clockMutex);
    *pClock = m_pClock;
    if (m_pClock) m_pClock->AddRef();
    return NOERROR;
}

HRESULT STDMETHODCALLTYPE CBaseFilter::EnumPins(IEnumPins **ppEnum) { return vn::dshow::NewPinEnumerator(this, ppEnum); }

HRESULT STDMETHODCALLTYPE CBaseFilter::FindPin(LPCWSTR Id, IPin **ppPin)
{
    if (!Id || !ppPin) return E_POINTER;
    *ppPin = nullptr;
    CAutoLock lock(m_pLock);
    for (int i = 0; i < GetPinCount(); ++i) {
        CBasePin *pin = GetPin(i);
        // The id is compared with the pin's name, case included. The first match is handed out
        // with a reference the caller must release.
        if (pin && std::wcscmp(pin->Name(), Id) == 0) {
            *ppPin = pin;
            pin->AddRef();
            return S_OK;
        }
    }
    return VFW_E_NOT_FOUND;
}

HRESULT STDMETHODCALLTYPE CBaseFilter::QueryFilterInfo(FILTER_INFO *pInfo)
{
    if (!pInfo) return E_POINTER;
    std::wmemcpy(pInfo->achName, m_achName, MAX_FILTER_NAME);
    pInfo->pGraph = m_pGraph;
    if (m_pGraph) m_pGraph->AddRef();
    return NOERROR;
}

HRESULT STDMETHODCALLTYPE CBaseFilter::JoinFilterGraph(IFilterGraph *pGraph, LPCWSTR pName)
{
    CAutoLock lock(m_pLock);
    m_pGraph = pGraph;
    // The caller holds the graph while it adds the filter: this release is
    // never its last.
    m_pSink = nullptr;
    if (pGraph && SUCCEEDED(pGraph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void **>(&m_pSink))) && m_pSink)
        m_pSink->Release();
    else
        m_pSink = nullptr;
    std::wmemset(m_achName, 0, MAX_FILTER_NAME);
    // The zeroed buffer and the limit of one less than its size keep the name terminated, however
    // long the given one is.
    if (pGraph && pName) std::wcsncpy(m_achName, pName, MAX_FILTER_NAME - 1);
    return NOERROR;
}

HRESULT STDMETHODCALLTYPE CBaseFilter::QueryVendorInfo(LPWSTR *) { return E_NOTIMPL; }

HRESULT CBaseFilter::NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2)
{
    // The graph outlives every streaming thread of its filters (it stops them
    // before it ends), so its sink is told without taking a reference.
    IMediaEventSink *sink = m_pSink;
    if (!sink) return E_NOTIMPL;
    return sink->Notify(code, param1, param2);
}

BOOL CBaseFilter::IsActive()
{
    CAutoLock lock(m_pLock);
    return m_State == State_Paused || m_State == State_Running;
}

// Streaming threads ask for the stream time while they hold their filter's
// receive lock, which a filter's Stop takes under its filter lock; so the
// filter lock is not taken here, only the clock's own small lock, and the
// clock is asked outside that (a clock may be another filter's).
HRESULT CBaseFilter::StreamTime(REFERENCE_TIME &rtStream)
{
    IReferenceClock *clock = nullptr;
    REFERENCE_TIME start = 0;
    {
        std::lock_guard clockLock(m_clockMutex);
        if (!m_pClock) return VFW_E_NO_CLOCK;
        clock = m_pClock;
        // This reference keeps the clock alive after the mutex is let go, even if SetSyncSource
        // replaces it during GetTime.
        clock->AddRef();
        start = m_tStart;
    }
    HRESULT hr = clock->GetTime(&rtStream);
    clock->Release();
    if (FAILED(hr)) return hr;
    // With the clock at 5,000,000 and a start of 3,000,000 the stream time is 2,000,000, or 0.2
    // seconds in units of 100 ns. Before the start time it is negative.
    rtStream -= start;
    return S_OK;
}
