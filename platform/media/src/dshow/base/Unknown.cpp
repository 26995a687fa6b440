/*
 * Gives COM objects their reference count and aggregation: identity goes to the outer unknown when
 * there is one, else to the object's own m_ownUnknown.
 */
#include <dshowbase/Unknown.h>

CUnknown::CUnknown(LPCTSTR pName, LPUNKNOWN pUnk, HRESULT *)
    : m_pName(pName), m_pUnknown(pUnk ? pUnk : static_cast<LPUNKNOWN>(&m_ownUnknown))
{
}

HRESULT STDMETHODCALLTYPE CUnknown::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (!ppv) return E_POINTER;
    // Answers with the object's own unknown, not the outer one, so an aggregating owner can
    // control its lifetime.
    if (riid == IID_IUnknown) return GetInterface(&m_ownUnknown, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CUnknown::NonDelegatingAddRef() { return static_cast<ULONG>(++m_cRef); }

ULONG STDMETHODCALLTYPE CUnknown::NonDelegatingRelease()
{
    const LONG left = --m_cRef;
    if (left == 0) {
        // Guards against a reference taken and dropped while destroying.
        m_cRef = 1;
        delete this;
        return 0;
    }
    return static_cast<ULONG>(left);
}

HRESULT WINAPI GetInterface(LPUNKNOWN pUnk, void **ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = pUnk;
    pUnk->AddRef();
    return NOERROR;
}
