// IUnknown and IClassFactory, the interface-declaring macros and __uuidof.
//
// __uuidof(Type) finds the identifier of an interface through a trait that
// each interface header specialises with VN_DEFINE_UUIDOF(Type, IID_Type);
// an interface the program declares itself does the same next to its
// DEFINE_GUID. It takes a type, not an expression (IID_PPV_ARGS does both).
#pragma once
#include <windef.h>
#include <winerror.h>
#include <type_traits>

#ifndef interface
#define interface struct
#endif
#define STDMETHODVCALLTYPE
#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method
#define STDMETHODV(method) virtual HRESULT STDMETHODVCALLTYPE method
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
#define STDMETHODIMPV HRESULT STDMETHODVCALLTYPE
#define PURE = 0
#define THIS_
#define THIS void
#define DECLARE_INTERFACE(iface) interface DECLSPEC_NOVTABLE iface
#define DECLARE_INTERFACE_(iface, baseiface) interface DECLSPEC_NOVTABLE iface : public baseiface
#define MIDL_INTERFACE(x) struct DECLSPEC_NOVTABLE
#define DECLSPEC_UUID(x)
#define STDAPI HRESULT STDAPICALLTYPE
#define STDAPI_(type) type STDAPICALLTYPE
#define STDAPIV HRESULT STDAPIVCALLTYPE
#define STDAPIVCALLTYPE
#define WINOLEAPI STDAPI
#define WINOLEAPI_(type) STDAPI_(type)
#define WINOLEAUTAPI STDAPI
#define WINOLEAUTAPI_(type) STDAPI_(type)
#ifndef EXTERN_C
#define EXTERN_C extern "C"
#endif

namespace vn_com {
// Specialised by VN_DEFINE_UUIDOF for every interface that has an identifier.
template <typename T> struct uuid_of;
template <typename T> void **ppv_arg(T **pp) { return reinterpret_cast<void **>(pp); }
} // namespace vn_com

#define VN_DEFINE_UUIDOF(type, iid) \
    namespace vn_com { \
    template <> struct uuid_of<type> { \
        static constexpr const GUID &value = iid; \
    }; \
    }
#define __uuidof(type) (::vn_com::uuid_of<std::remove_cv_t<type>>::value)
#define IID_PPV_ARGS(pp) ::vn_com::uuid_of<std::remove_cvref_t<decltype(**(pp))>>::value, ::vn_com::ppv_arg(pp)

DEFINE_GUID(IID_IUnknown, 0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IClassFactory, 0x00000001, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

struct DECLSPEC_NOVTABLE IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppvObject) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;

    template <typename Q> HRESULT STDMETHODCALLTYPE QueryInterface(Q **pp)
    {
        return QueryInterface(::vn_com::uuid_of<Q>::value, reinterpret_cast<void **>(pp));
    }
};
typedef IUnknown *LPUNKNOWN;
VN_DEFINE_UUIDOF(IUnknown, IID_IUnknown)

struct DECLSPEC_NOVTABLE IClassFactory : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *pUnkOuter, REFIID riid, void **ppvObject) = 0;
    virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) = 0;
};
typedef IClassFactory *LPCLASSFACTORY;
VN_DEFINE_UUIDOF(IClassFactory, IID_IClassFactory)
