/*
 * Links COM class identifiers to creation functions. Constructing a ClassRegistration puts it at
 * the head of a mutex-guarded list and registers its entry; GetClassObject later searches that
 * list and wraps the matching function in a new factory, whose CreateInstance calls it.
 */
#include "dshow/ClassRegistration.h"
#include <com/ComObject.h>
#include <atomic>
#include <mutex>

namespace vn::dshow {
namespace {

std::mutex g_mutex;
ClassRegistration *g_first = nullptr;

// One factory object per class: stateless, so it lives as long as the library.
class Factory : public oleimpl::ObjectRoot, public IClassFactory {
public:
    explicit Factory(CreateFunction create) : m_create(create) {}

    BEGIN_COM_MAP(Factory)
        COM_INTERFACE_ENTRY(IClassFactory)
    END_COM_MAP()

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *pUnkOuter, REFIID riid, void **ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (pUnkOuter) return CLASS_E_NOAGGREGATION;
        return m_create(riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    CreateFunction m_create;
};

} // namespace

ClassRegistration::ClassRegistration(const CLSID &clsid, CreateFunction create) : m_create(create)
{
    // Only the address is kept, so the CLSID must outlive this registration.
    m_entry.pclsid = &clsid;
    m_entry.pfnGetClassObject = &ClassRegistration::GetClassObject;
    {
        std::lock_guard lock(g_mutex);
        m_next = g_first;
        g_first = this;
    }
    // Called after the lock ends: g_mutex is not recursive, so a call back into GetClassObject on
    // this thread would deadlock.
    VnRegisterClassEntry(&m_entry);
}

ClassRegistration::~ClassRegistration() { VnRevokeClassEntry(&m_entry); }

HRESULT STDAPICALLTYPE ClassRegistration::GetClassObject(REFCLSID rclsid, REFIID riid, LPVOID *ppv)
{
    CreateFunction create = nullptr;
    {
        std::lock_guard lock(g_mutex);
        // Newest first: if two registrations share a CLSID, the one constructed later wins.
        for (ClassRegistration *r = g_first; r; r = r->m_next)
            if (*r->m_entry.pclsid == rclsid) {
                create = r->m_create;
                break;
            }
    }
    if (!create) return CLASS_E_CLASSNOTAVAILABLE;
    auto *factory = oleimpl::NewObject<Factory>(create);
    if (!factory) return E_OUTOFMEMORY;
    HRESULT hr = factory->QueryInterface(riid, ppv);
    // Drops the local reference; after a successful QueryInterface the caller's own keeps the
    // factory alive.
    factory->Release();
    return hr;
}

} // namespace vn::dshow
