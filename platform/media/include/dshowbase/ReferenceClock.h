// A reference clock: its time comes from GetPrivateTime (the monotonic
// clock here), never runs backwards, and signals advise events from a
// thread of its own.
#pragma once
#include "dshowbase/Unknown.h"
#include <memory>

class CBaseReferenceClock : public CUnknown, public IReferenceClock {
public:
    CBaseReferenceClock(LPCTSTR pName, LPUNKNOWN pUnk, HRESULT *phr);
    ~CBaseReferenceClock() override;
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override;
    // The last release ends the advise thread before any destructor runs:
    // the thread calls the clock's virtual methods, which a destructor
    // changes under it.
    ULONG STDMETHODCALLTYPE NonDelegatingRelease() override;

    HRESULT STDMETHODCALLTYPE GetTime(REFERENCE_TIME *pTime) override;
    HRESULT STDMETHODCALLTYPE AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT hEvent,
                                         DWORD_PTR *pdwAdviseCookie) override;
    HRESULT STDMETHODCALLTYPE AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME periodTime, HSEMAPHORE hSemaphore,
                                             DWORD_PTR *pdwAdviseCookie) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD_PTR dwAdviseCookie) override;

    // The clock's source: 100-ns units on the monotonic clock by default.
    virtual REFERENCE_TIME GetPrivateTime();

    // Makes a derived clock's advise thread look again (after its time jumped).
    void TriggerThread();

protected:
    // Ends the advise thread and lets no other start. A clock that is not
    // ended by its last release (one aggregated into its owner, one
    // deleted directly) calls it from its most derived destructor.
    void StopAdvising();

private:
    void StartAdviseThread();
    struct Advises;
    std::unique_ptr<Advises> m_advises;
    CCritSec m_lock;
    REFERENCE_TIME m_rtLastGotTime { 0 };
};
