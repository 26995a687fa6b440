// The template library's object helpers: the object root with its
// interface map, CComObject and its relatives, creators, class factories,
// CComCoClass and the automatic object entries that put a class into the
// process's class table when its library loads.
//
// Aggregation is not offered: a class asked to be created inside an outer
// object answers CLASS_E_NOAGGREGATION, whatever its DECLARE_ macro says.
#pragma once
#include "atlbase.h"

namespace ATL {

// Makes an object and answers the interface riid. What pv means depends on the creator: an outer
// object, or for a class factory the function that makes its objects.
typedef HRESULT(WINAPI _ATL_CREATORFUNC)(void *pv, REFIID riid, LPVOID *ppv);
typedef HRESULT(WINAPI _ATL_CREATORARGFUNC)(void *pv, REFIID riid, LPVOID *ppv, DWORD_PTR dw);

struct _ATL_INTMAP_ENTRY {
    const IID *piid;  // null for a blind entry (a chained map)
    // Read according to pFunc: an interface offset, the address of a chain record, the offset of a
    // pointer member, or whatever a custom function expects.
    DWORD_PTR dw;
    _ATL_CREATORARGFUNC *pFunc;  // _ATL_SIMPLEMAPENTRY: dw is the offset of the interface
};
// A marker that is compared and never called. Real functions do not have the address 1.
#define _ATL_SIMPLEMAPENTRY ((ATL::_ATL_CREATORARGFUNC *)1)

// A chained map needs an offset and a map function, but an entry has room for one value. The entry
// therefore holds the address of this record.
struct _ATL_CHAINDATA {
    DWORD_PTR dwOffset;
    const _ATL_INTMAP_ENTRY *(WINAPI *pFunc)();
};

template <class base, class derived> struct _CComChainData {
    static _ATL_CHAINDATA data;
};
// The cast starts from 8 because a null pointer stays null when cast, which would hide the offset.
// A base at offset 16 gives 24 - 8 = 16, and the first base gives 0.
template <class base, class derived>
_ATL_CHAINDATA _CComChainData<base, derived>::data = {
    static_cast<DWORD_PTR>(reinterpret_cast<DWORD_PTR>(static_cast<base *>(reinterpret_cast<derived *>(8))) - 8), base::_GetEntries
};

// The offset of a base class within a class.
#define offsetofclass(base, derived) \
    (static_cast<DWORD_PTR>(reinterpret_cast<DWORD_PTR>(static_cast<base *>(reinterpret_cast<derived *>(8))) - 8))

// Walks an interface map: IUnknown is the first entry; blind entries
// are asked in turn.
inline HRESULT WINAPI AtlInternalQueryInterface(void *pThis, const _ATL_INTMAP_ENTRY *pEntries, REFIID iid, void **ppvObject)
{
    if (ppvObject == nullptr) return E_POINTER;
    *ppvObject = nullptr;
    if (pThis == nullptr || pEntries == nullptr) return E_INVALIDARG;
    // Answered from the first entry whatever else the map holds, so every query gives the same
    // pointer. That entry must be a plain interface entry, as its dw is used as an offset.
    if (iid == IID_IUnknown) {
        auto *pUnk = reinterpret_cast<IUnknown *>(reinterpret_cast<INT_PTR>(pThis) + pEntries->dw);
        pUnk->AddRef();
        *ppvObject = pUnk;
        return S_OK;
    }
    // The entry with a null pFunc ends the map. Entries are tried in order, so the first match
    // wins.
    for (const _ATL_INTMAP_ENTRY *e = pEntries; e->pFunc != nullptr; ++e) {
        bool bBlind = e->piid == nullptr;
        if (!bBlind && *e->piid != iid) continue;
        if (e->pFunc == _ATL_SIMPLEMAPENTRY) {
            auto *pUnk = reinterpret_cast<IUnknown *>(reinterpret_cast<INT_PTR>(pThis) + e->dw);
            // The reference is added through the interface found, for the caller to release.
            pUnk->AddRef();
            *ppvObject = pUnk;
            return S_OK;
        }
        HRESULT hr = e->pFunc(pThis, iid, ppvObject, e->dw);
        if (hr == S_OK) return S_OK;
        // A failing entry with an IID ends the search, which is how
        // COM_INTERFACE_ENTRY_NOINTERFACE hides an interface that later entries offer. A blind
        // entry that fails lets the search go on.
        if (!bBlind && FAILED(hr)) return hr;
    }
    return E_NOINTERFACE;
}

class CComObjectRootBase {
public:
    // None of these defaults is virtual. The creators and wrappers call them through the full
    // class type, so a class replaces one by declaring a member of the same name.
    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}
    HRESULT _AtlFinalConstruct() { return S_OK; }
    void _AtlFinalRelease() {}
    void InternalFinalConstructAddRef() {}
    void InternalFinalConstructRelease() {}
    void SetVoid(void *) {}
    static void WINAPI ObjectMain(bool) {}

    static HRESULT WINAPI InternalQueryInterface(void *pThis, const _ATL_INTMAP_ENTRY *pEntries, REFIID iid, void **ppvObject)
    {
        return AtlInternalQueryInterface(pThis, pEntries, iid, ppvObject);
    }
    // COM_INTERFACE_ENTRY_AGGREGATE: dw is the offset of an IUnknown* member.
    static HRESULT WINAPI _Delegate(void *pv, REFIID iid, void **ppvObject, DWORD_PTR dw)
    {
        // The member is read at each query, so the inner object may be made later. Until then the
        // interface is answered as missing.
        IUnknown *pUnk = *reinterpret_cast<IUnknown **>(reinterpret_cast<DWORD_PTR>(pv) + dw);
        if (pUnk == nullptr) return E_NOINTERFACE;
        return pUnk->QueryInterface(iid, ppvObject);
    }
    // COM_INTERFACE_ENTRY_CHAIN: the base class's own map.
    static HRESULT WINAPI _Chain(void *pv, REFIID iid, void **ppvObject, DWORD_PTR dw)
    {
        auto *pcd = reinterpret_cast<_ATL_CHAINDATA *>(dw);
        // Moves from the whole object to its base class, since the offsets in the base's map count
        // from there.
        void *p = reinterpret_cast<void *>(reinterpret_cast<DWORD_PTR>(pv) + pcd->dwOffset);
        return InternalQueryInterface(p, pcd->pFunc(), iid, ppvObject);
    }
    static HRESULT WINAPI _NoInterface(void *, REFIID, void **, DWORD_PTR) { return E_NOINTERFACE; }

    // Starts at 0: a new object belongs to nobody until the first AddRef or QueryInterface.
    LONG m_dwRef { 0 };
};

// Supplies the counting and the lock that the thread model names. InternalRelease only counts;
// deleting at 0 is left to the wrapper classes below.
template <class ThreadModel> class CComObjectRootEx : public CComObjectRootBase {
public:
    typedef ThreadModel _ThreadModel;
    typedef typename ThreadModel::AutoCriticalSection _CritSec;
    typedef typename ThreadModel::AutoDeleteCriticalSection _AutoDelCritSec;

    ULONG InternalAddRef() { return _ThreadModel::Increment(&m_dwRef); }
    ULONG InternalRelease() { return _ThreadModel::Decrement(&m_dwRef); }
    void Lock() { m_critsec.Lock(); }
    void Unlock() { m_critsec.Unlock(); }

    // Holds the object's lock for a scope. A null pointer is allowed and locks nothing.
    class ObjectLock {
    public:
        explicit ObjectLock(CComObjectRootEx *p) : m_p(p)
        {
            if (m_p) m_p->Lock();
        }
        ~ObjectLock()
        {
            if (m_p) m_p->Unlock();
        }

    private:
        CComObjectRootEx *m_p;
    };

private:
    _AutoDelCritSec m_critsec;
};

typedef CComObjectRootEx<CComObjectThreadModel> CComObjectRoot;

// Opens the table of interfaces and the functions that search it. The entries follow as
// initialisers, so only entry macros may stand before END_COM_MAP. The first one also gives the
// object its IUnknown.
#define BEGIN_COM_MAP(x) \
public: \
    typedef x _ComMapClass; \
    IUnknown *_GetRawUnknown() { return reinterpret_cast<IUnknown *>(reinterpret_cast<INT_PTR>(this) + _GetEntries()->dw); } \
    IUnknown *GetUnknown() { return _GetRawUnknown(); } \
    HRESULT _InternalQueryInterface(REFIID iid, void **ppvObject) \
    { \
        return this->InternalQueryInterface(this, _GetEntries(), iid, ppvObject); \
    } \
    static const ATL::_ATL_INTMAP_ENTRY *WINAPI _GetEntries() \
    { \
        static const ATL::_ATL_INTMAP_ENTRY _entries[] = {
#define COM_INTERFACE_ENTRY(x) { &__uuidof(x), offsetofclass(x, _ComMapClass), _ATL_SIMPLEMAPENTRY },
#define COM_INTERFACE_ENTRY_IID(iid, x) { &iid, offsetofclass(x, _ComMapClass), _ATL_SIMPLEMAPENTRY },
// For an interface x inherited along more than one path: the cast goes through x2, which picks the
// path and avoids an ambiguous conversion.
#define COM_INTERFACE_ENTRY2(x, x2) \
    { &__uuidof(x), \
      static_cast<DWORD_PTR>(reinterpret_cast<DWORD_PTR>(static_cast<x *>(static_cast<x2 *>(reinterpret_cast<_ComMapClass *>(8)))) - 8), \
      _ATL_SIMPLEMAPENTRY },
#define COM_INTERFACE_ENTRY2_IID(iid, x, x2) \
    { &iid, \
      static_cast<DWORD_PTR>(reinterpret_cast<DWORD_PTR>(static_cast<x *>(static_cast<x2 *>(reinterpret_cast<_ComMapClass *>(8)))) - 8), \
      _ATL_SIMPLEMAPENTRY },
// The place in the map matters: the base's interfaces are searched when this entry is reached,
// after those listed before it.
#define COM_INTERFACE_ENTRY_CHAIN(classname) \
    { nullptr, reinterpret_cast<DWORD_PTR>(&ATL::_CComChainData<classname, _ComMapClass>::data), _Chain },
#define COM_INTERFACE_ENTRY_AGGREGATE(iid, punk) \
    { &iid, reinterpret_cast<DWORD_PTR>(&(reinterpret_cast<_ComMapClass *>(8)->punk)) - 8, _Delegate },
#define COM_INTERFACE_ENTRY_FUNC(iid, dw, func) { &iid, dw, func },
#define COM_INTERFACE_ENTRY_FUNC_BLIND(dw, func) { nullptr, dw, func },
#define COM_INTERFACE_ENTRY_NOINTERFACE(x) { &__uuidof(x), 0, _NoInterface },
// Closes the table with the null entry that stops the search. The three pure methods leave the
// class abstract, so it is created through a wrapper such as CComObject that implements them.
#define END_COM_MAP() \
    { nullptr, 0, nullptr } \
    } \
    ; \
    return _entries; \
    } \
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0; \
    virtual ULONG STDMETHODCALLTYPE Release() = 0; \
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void **) = 0;

// Holds a reference while FinalConstruct runs. Without it, an AddRef and Release pair made there
// would bring the count from 1 to 0 and delete the object half made. InternalRelease takes the
// reference back without deleting.
#define DECLARE_PROTECT_FINAL_CONSTRUCT() \
    void InternalFinalConstructAddRef() { this->InternalAddRef(); } \
    void InternalFinalConstructRelease() { this->InternalRelease(); }
#define DECLARE_GET_CONTROLLING_UNKNOWN() \
public: \
    virtual IUnknown *GetControllingUnknown() { return this->GetUnknown(); }

// --- the objects ----------------------------------------------------------------

// A heap object that counts in the module while it lives.
template <class Base> class CComObject : public Base {
public:
    typedef Base _BaseClass;
    explicit CComObject(void * = nullptr) { _pAtlModule->Lock(); }
    virtual ~CComObject()
    {
        // Keeps the count far below 0 during FinalRelease. An AddRef and Release pair made there
        // then never lands on 0, which would delete the object a second time.
        this->m_dwRef = -(INT32_MAX / 2);
        this->FinalRelease();
        _pAtlModule->Unlock();
    }
    STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
    STDMETHOD_(ULONG, Release)() override
    {
        // Kept in a local, as m_dwRef is gone once the object has been deleted.
        ULONG l = this->InternalRelease();
        if (l == 0) delete this;
        return l;
    }
    STDMETHOD(QueryInterface)(REFIID iid, void **ppvObject) override { return this->_InternalQueryInterface(iid, ppvObject); }
    template <class Q> HRESULT STDMETHODCALLTYPE QueryInterface(Q **pp) { return QueryInterface(__uuidof(Q), reinterpret_cast<void **>(pp)); }

    // A new object with no reference yet: the caller takes the first one.
    static HRESULT WINAPI CreateInstance(CComObject<Base> **pp)
    {
        if (pp == nullptr) return E_POINTER;
        *pp = nullptr;
        auto *p = new (std::nothrow) CComObject<Base>();
        if (p == nullptr) return E_OUTOFMEMORY;
        // The order matters from here: the state comes first, then the guard reference, then
        // FinalConstruct, which may call QueryInterface on itself.
        p->SetVoid(nullptr);
        p->InternalFinalConstructAddRef();
        HRESULT hr = p->_AtlFinalConstruct();
        if (SUCCEEDED(hr)) hr = p->FinalConstruct();
        // Brings the count back to 0 without deleting the object, which is still needed for the
        // test below.
        p->InternalFinalConstructRelease();
        if (FAILED(hr)) {
            // Deleted directly, since no reference exists whose Release could do it. The
            // destructor still calls FinalRelease, so that must cope with a FinalConstruct that
            // stopped halfway.
            delete p;
            return hr;
        }
        *pp = p;
        return hr;
    }
};

// A heap object that does not count in the module (class factories, and
// the objects of the platform itself).
template <class Base> class CComObjectNoLock : public Base {
public:
    typedef Base _BaseClass;
    explicit CComObjectNoLock(void * = nullptr) {}
    // An object whose class takes its state when made.
    template <class... Args>
    explicit CComObjectNoLock(std::in_place_t, Args &&...args) : Base(std::forward<Args>(args)...)
    {
    }
    virtual ~CComObjectNoLock()
    {
        // As in CComObject, keeps references taken and dropped in FinalRelease from deleting the
        // object again.
        this->m_dwRef = -(INT32_MAX / 2);
        this->FinalRelease();
    }
    STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
    STDMETHOD_(ULONG, Release)() override
    {
        ULONG l = this->InternalRelease();
        if (l == 0) delete this;
        return l;
    }
    STDMETHOD(QueryInterface)(REFIID iid, void **ppvObject) override { return this->_InternalQueryInterface(iid, ppvObject); }
};
// Factories are kept by the library itself, so they do not count in the module; otherwise the
// cached factory alone would hold its count above 0.
template <class Base> using CComObjectCached = CComObjectNoLock<Base>;

// An object on the stack or inside another: references do not free it.
template <class Base> class CComObjectStack : public Base {
public:
    typedef Base _BaseClass;
    // A constructor cannot return a result, so the outcome is kept in m_hResFinalConstruct. Test
    // it before using the object.
    CComObjectStack(void * = nullptr) { m_hResFinalConstruct = this->FinalConstruct(); }
    virtual ~CComObjectStack() { this->FinalRelease(); }
    // Nothing is counted, so the owner must see that no interface pointer outlives the object.
    STDMETHOD_(ULONG, AddRef)() override { return 0; }
    STDMETHOD_(ULONG, Release)() override { return 0; }
    STDMETHOD(QueryInterface)(REFIID iid, void **ppvObject) override { return this->_InternalQueryInterface(iid, ppvObject); }
    HRESULT m_hResFinalConstruct;
};

// An object that lives as long as the module: its count does not free it.
template <class Base> class CComObjectGlobal : public Base {
public:
    typedef Base _BaseClass;
    CComObjectGlobal(void * = nullptr) { m_hResFinalConstruct = this->FinalConstruct(); }
    virtual ~CComObjectGlobal() { this->FinalRelease(); }
    STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
    // Reaching 0 has no effect here; whoever made the object deletes it.
    STDMETHOD_(ULONG, Release)() override { return this->InternalRelease(); }
    STDMETHOD(QueryInterface)(REFIID iid, void **ppvObject) override { return this->_InternalQueryInterface(iid, ppvObject); }
    HRESULT m_hResFinalConstruct;
};

// --- creators -------------------------------------------------------------------

template <class T1> class CComCreator {
public:
    // Makes an object and hands out its first reference through the interface asked for. On
    // failure nothing remains and no pointer is returned.
    static HRESULT WINAPI CreateInstance(void *pv, REFIID riid, LPVOID *ppv)
    {
        if (ppv == nullptr) return E_POINTER;
        *ppv = nullptr;
        T1 *p = new (std::nothrow) T1(pv);
        if (p == nullptr) return E_OUTOFMEMORY;
        p->SetVoid(pv);
        p->InternalFinalConstructAddRef();
        HRESULT hr = p->_AtlFinalConstruct();
        if (SUCCEEDED(hr)) hr = p->FinalConstruct();
        p->InternalFinalConstructRelease();
        // Adds the reference that the caller receives. The guard reference is already gone, so a
        // successful query leaves an otherwise unreferenced object at 1.
        if (SUCCEEDED(hr)) hr = p->QueryInterface(riid, ppv);
        // When the query fails the object has no owner, so it is deleted here.
        if (hr != S_OK) delete p;
        return hr;
    }
};

// Has the form of a creator but makes nothing. It fills the places where a class cannot be created
// in a certain way.
template <HRESULT hrFail> class CComFailCreator {
public:
    static HRESULT WINAPI CreateInstance(void *, REFIID, LPVOID *ppv)
    {
        if (ppv == nullptr) return E_POINTER;
        *ppv = nullptr;
        return hrFail;
    }
};

// T1 without an outer object, T2 with one.
template <class T1, class T2> class CComCreator2 {
public:
    static HRESULT WINAPI CreateInstance(void *pv, REFIID riid, LPVOID *ppv)
    {
        // Here pv is the outer object. A class factory, whose pv is a function, is therefore made
        // by CComCreator directly and not through this class.
        return pv == nullptr ? T1::CreateInstance(nullptr, riid, ppv) : T2::CreateInstance(pv, riid, ppv);
    }
};

// Defines _CreatorClass, which the factory and CComCoClass use. In a class of its own it hides the
// one inherited from CComCoClass.
#define DECLARE_NOT_AGGREGATABLE(x) \
public: \
    typedef ATL::CComCreator2<ATL::CComCreator<ATL::CComObject<x>>, ATL::CComFailCreator<CLASS_E_NOAGGREGATION>> _CreatorClass;
#define DECLARE_AGGREGATABLE(x) DECLARE_NOT_AGGREGATABLE(x)
#define DECLARE_POLY_AGGREGATABLE(x) DECLARE_NOT_AGGREGATABLE(x)
// Both ways fail: E_FAIL without an outer object, CLASS_E_NOAGGREGATION with one.
#define DECLARE_ONLY_AGGREGATABLE(x) \
public: \
    typedef ATL::CComCreator2<ATL::CComFailCreator<E_FAIL>, ATL::CComFailCreator<CLASS_E_NOAGGREGATION>> _CreatorClass;

// --- class factories ------------------------------------------------------------

class CComClassFactory : public IClassFactory, public CComObjectRootEx<CComGlobalsThreadModel> {
public:
    BEGIN_COM_MAP(CComClassFactory)
        COM_INTERFACE_ENTRY(IClassFactory)
    END_COM_MAP()

    STDMETHOD(CreateInstance)(LPUNKNOWN pUnkOuter, REFIID riid, void **ppvObj) override
    {
        if (ppvObj == nullptr) return E_POINTER;
        *ppvObj = nullptr;
        if (m_pfnCreateInstance == nullptr) return E_UNEXPECTED;
        // COM lets an outer object ask only for IUnknown when it creates an inner one.
        if (pUnkOuter != nullptr && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
        return m_pfnCreateInstance(pUnkOuter, riid, ppvObj);
    }
    STDMETHOD(LockServer)(BOOL fLock) override
    {
        // Holds the module in use even when no object exists. Each TRUE needs a later FALSE.
        if (fLock) _pAtlModule->Lock();
        else _pAtlModule->Unlock();
        return S_OK;
    }
    // The creator of the objects, handed over by the factory's own creator.
    void SetVoid(void *pv) { m_pfnCreateInstance = reinterpret_cast<_ATL_CREATORFUNC *>(pv); }

    // Null until SetVoid is called; CreateInstance then answers E_UNEXPECTED.
    _ATL_CREATORFUNC *m_pfnCreateInstance { nullptr };
};

// Hands out one object for every request.
template <class T> class CComClassFactorySingleton : public CComClassFactory {
public:
    ~CComClassFactorySingleton()
    {
        // The reference is dropped while the object still exists. The delete must follow, because
        // Release on a CComObjectGlobal does not free it.
        m_spObj.Release();
        delete m_pObject;
    }
    STDMETHOD(CreateInstance)(LPUNKNOWN pUnkOuter, REFIID riid, void **ppvObj) override
    {
        if (ppvObj == nullptr) return E_POINTER;
        *ppvObj = nullptr;
        if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
        // Two threads asking at once must not make two objects. The mutex is not recursive and
        // FinalConstruct runs under it, so that must not ask this factory for the object again.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_spObj) {
            CComObjectGlobal<T> *p = new (std::nothrow) CComObjectGlobal<T>();
            if (p == nullptr) return E_OUTOFMEMORY;
            if (FAILED(p->m_hResFinalConstruct)) {
                HRESULT hr = p->m_hResFinalConstruct;
                // Nothing has been stored yet, so the next request tries to make the object again.
                delete p;
                return hr;
            }
            m_pObject = p;
            // The assignment takes a reference, which the factory keeps until it is destroyed.
            m_spObj = p->GetUnknown();
        }
        return m_spObj->QueryInterface(riid, ppvObj);
    }

private:
    std::mutex m_mutex;
    CComPtr<IUnknown> m_spObj;
    CComObjectGlobal<T> *m_pObject { nullptr };
};

// CComCreator passes its pv to SetVoid, and in this way the new factory learns which function
// makes its objects.
#define DECLARE_CLASSFACTORY_EX(cf) typedef ATL::CComCreator<ATL::CComObjectCached<cf>> _ClassFactoryCreatorClass;
#define DECLARE_CLASSFACTORY() DECLARE_CLASSFACTORY_EX(ATL::CComClassFactory)
#define DECLARE_CLASSFACTORY_SINGLETON(obj) DECLARE_CLASSFACTORY_EX(ATL::CComClassFactorySingleton<obj>)

// A class without registration has nothing to do; one registered by a
// script fails as the script does (see CAtlModule); DECLARE_REGISTRY also
// names the class's ProgIDs for CLSIDFromProgID.
#define DECLARE_NO_REGISTRY() \
    static HRESULT WINAPI UpdateRegistry(BOOL) { return S_OK; }
#define DECLARE_REGISTRY_RESOURCE(x) \
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister) { return ATL::_pAtlModule->UpdateRegistryFromResourceS(0, bRegister); }
#define DECLARE_REGISTRY_RESOURCEID(x) \
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister) { return ATL::_pAtlModule->UpdateRegistryFromResourceS(x, bRegister); }
#define DECLARE_REGISTRY(class, pid, vpid, nid, flags) \
    DECLARE_NO_REGISTRY() \
    static LPCOLESTR WINAPI GetProgID() { return pid; } \
    static LPCOLESTR WINAPI GetVersionIndependentProgID() { return vpid; }
#define DECLARE_PROGID(pid) \
    static LPCOLESTR WINAPI GetProgID() { return pid; }

// Gives a class its default factory, creator and names. The class can replace each by declaring
// the same name, since users reach them through T.
template <class T, const CLSID *pclsid = &CLSID_NULL> class CComCoClass {
public:
    DECLARE_CLASSFACTORY()
    DECLARE_AGGREGATABLE(T)
    typedef T _CoClass;

    static const CLSID &WINAPI GetObjectCLSID() { return *pclsid; }
    static LPCTSTR WINAPI GetObjectDescription() { return nullptr; }
    static LPCOLESTR WINAPI GetProgID() { return nullptr; }
    static LPCOLESTR WINAPI GetVersionIndependentProgID() { return nullptr; }
    // The text is not kept; only the result counts. With hRes left at 0 the answer is
    // DISP_E_EXCEPTION.
    static HRESULT WINAPI Error(LPCOLESTR, const IID & = GUID_NULL, HRESULT hRes = 0) { return hRes ? hRes : DISP_E_EXCEPTION; }

    template <class Q> static HRESULT CreateInstance(IUnknown *punkOuter, Q **pp)
    {
        // Named through T, so that a DECLARE_ macro in the class itself takes the place of the
        // default here.
        return T::_CreatorClass::CreateInstance(punkOuter, __uuidof(Q), reinterpret_cast<void **>(pp));
    }
    template <class Q> static HRESULT CreateInstance(Q **pp)
    {
        return T::_CreatorClass::CreateInstance(nullptr, __uuidof(Q), reinterpret_cast<void **>(pp));
    }
};

// Puts a class into the process's class table while its library is loaded.
template <class T> class _AtlAutoObjectEntry {
public:
    explicit _AtlAutoObjectEntry(const CLSID *pclsid)
    {
        m_entry.pclsid = pclsid;
        m_entry.lpszProgID = T::GetProgID();
        m_entry.lpszVerIndProgID = T::GetVersionIndependentProgID();
        m_entry.pfnGetClassObject = &GetClassObject;
        // The class prepares itself before the entry becomes visible. The destructor goes the
        // other way: it revokes the entry first and then lets the class clean up.
        T::ObjectMain(true);
        VnRegisterClassEntry(&m_entry);
    }
    ~_AtlAutoObjectEntry()
    {
        VnRevokeClassEntry(&m_entry);
        T::ObjectMain(false);
    }
    // The class table is given the address of m_entry, so the object must stay where it is until
    // it is revoked.
    _AtlAutoObjectEntry(const _AtlAutoObjectEntry &) = delete;
    _AtlAutoObjectEntry &operator=(const _AtlAutoObjectEntry &) = delete;

private:
    // One class factory for the life of the library.
    static HRESULT STDAPICALLTYPE GetClassObject(REFCLSID, REFIID riid, LPVOID *ppv)
    {
        // Made at the first request, and by one thread only, as the language ensures for a local
        // static. If making it fails the pointer stays null, and later calls answer E_OUTOFMEMORY
        // too.
        static CComPtr<IUnknown> s_spFactory = [] {
            CComPtr<IUnknown> sp;
            T::_ClassFactoryCreatorClass::CreateInstance(reinterpret_cast<void *>(&T::_CreatorClass::CreateInstance), IID_IUnknown,
                reinterpret_cast<void **>(&sp));
            return sp;
        }();
        if (!s_spFactory) return E_OUTOFMEMORY;
        return s_spFactory->QueryInterface(riid, ppv);
    }

    VN_CLASS_ENTRY m_entry {};
};

} // namespace ATL

// The static object registers the class when it is constructed and revokes it when destroyed. Its
// name is pasted from the class name, which must therefore be a plain identifier without a
// namespace.
#define OBJECT_ENTRY_AUTO(clsid, class) static ATL::_AtlAutoObjectEntry<class> __objMap_##class(&clsid);
// Expands to nothing, so the class gets no entry in the table and cannot be created by its CLSID
// through it.
#define OBJECT_ENTRY_NON_CREATEABLE_EX_AUTO(clsid, class)
