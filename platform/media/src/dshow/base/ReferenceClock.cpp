#include <dshowbase/ReferenceClock.h>
#include <windows.h>
#include <chrono>
#include <condition_variable>
#include <map>
#include <thread>

// Pending advises, woken by a thread that sleeps until the earliest one is
// due. Clock time is checked against the clock's own GetTime, so a derived
// clock with another source is followed too (it is looked at at least every
// 10 ms).
struct CBaseReferenceClock::Advises {
    struct Advise {
        REFERENCE_TIME due;
        REFERENCE_TIME period;  // 0 for a one-time advise
        HANDLE handle;
        bool semaphore;
    };
    std::mutex mutex;
    std::condition_variable wake;
    std::map<DWORD_PTR, Advise> pending;
    DWORD_PTR nextCookie { 1 };
    bool quit { false };
    std::thread thread;
};

CBaseReferenceClock::CBaseReferenceClock(LPCTSTR pName, LPUNKNOWN pUnk, HRESULT *phr)
    : CUnknown(pName, pUnk, phr), m_advises(std::make_unique<Advises>())
{
}

// The advise thread starts with the first advise (the caller holds the
// advise lock), when the derived clock is whole.
void CBaseReferenceClock::StartAdviseThread()
{
    if (m_advises->thread.joinable() || m_advises->quit) return;
    m_advises->thread = std::thread([this] {
        Advises &a = *m_advises;
        std::unique_lock lock(a.mutex);
        while (!a.quit) {
            REFERENCE_TIME now = 0;
            lock.unlock();
            GetTime(&now);
            lock.lock();
            REFERENCE_TIME next = now + 100000;  // 10 ms
            for (auto it = a.pending.begin(); it != a.pending.end();) {
                Advises::Advise &adv = it->second;
                if (adv.due <= now) {
                    if (adv.semaphore) ReleaseSemaphore(adv.handle, 1, nullptr);
                    else SetEvent(adv.handle);
                    if (adv.period > 0) {
                        adv.due += adv.period;
                        if (adv.due <= now) adv.due = now + adv.period;
                    } else {
                        it = a.pending.erase(it);
                        continue;
                    }
                }
                if (adv.due < next) next = adv.due;
                ++it;
            }
            const auto wait = std::chrono::microseconds((next - now) / 10 + 1);
            a.wake.wait_for(lock, wait);
        }
    });
}

// Only a last resort: by now the derived parts are gone, so the thread must
// already have ended (last release, or the derived destructor).
CBaseReferenceClock::~CBaseReferenceClock() { StopAdvising(); }

ULONG STDMETHODCALLTYPE CBaseReferenceClock::NonDelegatingRelease()
{
    // The count is checked first so that only the release that ends the
    // object waits for the thread; the thread itself takes no reference.
    if (m_cRef.load() == 1) StopAdvising();
    return CUnknown::NonDelegatingRelease();
}

void CBaseReferenceClock::StopAdvising()
{
    {
        std::lock_guard lock(m_advises->mutex);
        m_advises->quit = true;
    }
    m_advises->wake.notify_all();
    if (m_advises->thread.joinable()) m_advises->thread.join();
}

HRESULT STDMETHODCALLTYPE CBaseReferenceClock::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (riid == IID_IReferenceClock) return GetInterface(static_cast<IReferenceClock *>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

REFERENCE_TIME CBaseReferenceClock::GetPrivateTime()
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return ns.count() / 100;
}

HRESULT STDMETHODCALLTYPE CBaseReferenceClock::GetTime(REFERENCE_TIME *pTime)
{
    if (!pTime) return E_POINTER;
    CAutoLock lock(&m_lock);
    const REFERENCE_TIME now = GetPrivateTime();
    // Never backwards: a source that steps back holds the last time.
    if (now > m_rtLastGotTime) {
        m_rtLastGotTime = now;
        *pTime = now;
        return S_OK;
    }
    *pTime = m_rtLastGotTime;
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE CBaseReferenceClock::AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT hEvent,
                                                          DWORD_PTR *pdwAdviseCookie)
{
    if (!pdwAdviseCookie) return E_POINTER;
    *pdwAdviseCookie = 0;
    if (!hEvent || baseTime + streamTime < 0) return E_INVALIDARG;
    {
        std::lock_guard lock(m_advises->mutex);
        StartAdviseThread();
        *pdwAdviseCookie = m_advises->nextCookie++;
        m_advises->pending[*pdwAdviseCookie] = { baseTime + streamTime, 0, reinterpret_cast<HANDLE>(hEvent), false };
    }
    m_advises->wake.notify_all();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CBaseReferenceClock::AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME periodTime,
                                                              HSEMAPHORE hSemaphore, DWORD_PTR *pdwAdviseCookie)
{
    if (!pdwAdviseCookie) return E_POINTER;
    *pdwAdviseCookie = 0;
    if (!hSemaphore || startTime < 0 || periodTime <= 0) return E_INVALIDARG;
    {
        std::lock_guard lock(m_advises->mutex);
        StartAdviseThread();
        *pdwAdviseCookie = m_advises->nextCookie++;
        m_advises->pending[*pdwAdviseCookie] = { startTime, periodTime, reinterpret_cast<HANDLE>(hSemaphore), true };
    }
    m_advises->wake.notify_all();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CBaseReferenceClock::Unadvise(DWORD_PTR dwAdviseCookie)
{
    std::lock_guard lock(m_advises->mutex);
    return m_advises->pending.erase(dwAdviseCookie) ? S_OK : S_FALSE;
}

void CBaseReferenceClock::TriggerThread() { m_advises->wake.notify_all(); }
