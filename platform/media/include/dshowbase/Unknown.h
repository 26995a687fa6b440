// The base of streaming objects: a reference count that may delegate to an
// owning object, and the lock types the base classes share.
#pragma once
#include <strmif.h>
#include <atomic>
#include <mutex>

// A recursive lock, as the base classes' filter and pin locks are.
class CCritSec {
public:
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

class CAutoLock {
public:
    explicit CAutoLock(CCritSec *pLock) : m_pLock(pLock) { m_pLock->Lock(); }
    ~CAutoLock() { m_pLock->Unlock(); }
    CAutoLock(const CAutoLock &) = delete;
    CAutoLock &operator=(const CAutoLock &) = delete;

private:
    CCritSec *m_pLock;
};

struct INonDelegatingUnknown {
    virtual HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) = 0;
    virtual ULONG STDMETHODCALLTYPE NonDelegatingAddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE NonDelegatingRelease() = 0;
};

// Counts its own references unless an owner was given, in which case the
// object's IUnknown is the owner's (an aggregated object). The count starts
// at 0: the first QueryInterface takes the first reference; the last
// release deletes the object.
class CUnknown : public INonDelegatingUnknown {
public:
    CUnknown(LPCTSTR pName, LPUNKNOWN pUnk, HRESULT *phr = nullptr);
    virtual ~CUnknown() = default;
    CUnknown(const CUnknown &) = delete;
    CUnknown &operator=(const CUnknown &) = delete;

    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override;
    ULONG STDMETHODCALLTYPE NonDelegatingAddRef() override;
    ULONG STDMETHODCALLTYPE NonDelegatingRelease() override;

    LPUNKNOWN GetOwner() const { return m_pUnknown; }
    LPCTSTR Name() const { return m_pName; }

protected:
    std::atomic<LONG> m_cRef { 0 };

private:
    // The object's own IUnknown when it is not aggregated: a real IUnknown
    // forwarding to the non-delegating methods, so that every call through
    // the owner reaches an object of the type it is made on.
    struct COwnUnknown : IUnknown {
        explicit COwnUnknown(CUnknown *pObject) : m_pObject(pObject) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override
        {
            return m_pObject->NonDelegatingQueryInterface(riid, ppv);
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return m_pObject->NonDelegatingAddRef(); }
        ULONG STDMETHODCALLTYPE Release() override { return m_pObject->NonDelegatingRelease(); }
        CUnknown *m_pObject;
    };

    LPCTSTR m_pName;
    COwnUnknown m_ownUnknown { this };
    LPUNKNOWN m_pUnknown;
};

// Hands out pUnk as the asked interface with a reference.
HRESULT WINAPI GetInterface(LPUNKNOWN pUnk, void **ppv);

// The IUnknown of a class derived from CUnknown and interfaces: through the
// owner.
#define DECLARE_IUNKNOWN \
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override \
    { \
        return GetOwner()->QueryInterface(riid, ppv); \
    } \
    ULONG STDMETHODCALLTYPE AddRef() override { return GetOwner()->AddRef(); } \
    ULONG STDMETHODCALLTYPE Release() override { return GetOwner()->Release(); }
