// The template library's base: thread models, critical sections, the module
// lock count, and the smart types CComPtr, CComQIPtr, CComBSTR and
// CComVariant.
#pragma once
#include "ole2.h"
// The framework's diagnostics when it is there, so that both agree.
#if __has_include(<afxdef.h>)
#include <afxdef.h>
#endif
#include <atomic>
#include <climits>
#include <memory>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <mutex>
#include <new>
#include <utility>

#ifndef ATLASSERT
// The expression is not evaluated in this form, so it must have no side effects that the code
// relies on.
#define ATLASSERT(expr) ((void)0)
#endif
#ifndef ATLTRACE
#define ATLTRACE(...) ((void)0)
#endif
#define ATL_NO_VTABLE
#define ATLAPI HRESULT STDAPICALLTYPE
#define ATLAPI_(x) x STDAPICALLTYPE
#define ATL_PACKING 8
#ifndef _ATL_FREE_THREADED
#ifndef _ATL_APARTMENT_THREADED
#define _ATL_APARTMENT_THREADED
#endif
#endif

namespace ATL {

// --- critical sections and thread models ------------------------------------

class CComCriticalSection {
public:
    HRESULT Lock() { m_mutex.lock(); return S_OK; }
    HRESULT Unlock() { m_mutex.unlock(); return S_OK; }
    HRESULT Init() { return S_OK; }
    HRESULT Term() { return S_OK; }

private:
    // Recursive, so a thread that holds the lock may take it again; it needs one Unlock for each
    // Lock. The mutex is ready once constructed, which is why Init and Term have nothing to do.
    std::recursive_mutex m_mutex;
};

class CComAutoCriticalSection : public CComCriticalSection {};
class CComSafeDeleteCriticalSection : public CComCriticalSection {};
class CComAutoDeleteCriticalSection : public CComCriticalSection {};

// Has the same methods as the real lock but does no locking, so code written against a thread
// model compiles unchanged where no lock is wanted.
class CComFakeCriticalSection {
public:
    HRESULT Lock() { return S_OK; }
    HRESULT Unlock() { return S_OK; }
    HRESULT Init() { return S_OK; }
    HRESULT Term() { return S_OK; }
};

// Holds a lock for a scope: taken in the constructor unless bInitialLock is false, and given back
// in the destructor if still held. The lock object is kept by reference and must outlive this one.
template <class TLock> class CComCritSecLock {
public:
    explicit CComCritSecLock(TLock &cs, bool bInitialLock = true) : m_cs(cs)
    {
        if (bInitialLock) Lock();
    }
    ~CComCritSecLock()
    {
        if (m_bLocked) Unlock();
    }
    CComCritSecLock(const CComCritSecLock &) = delete;
    CComCritSecLock &operator=(const CComCritSecLock &) = delete;
    HRESULT Lock()
    {
        HRESULT hr = m_cs.Lock();
        // Records whether the lock was really taken, so that a failed Lock is not followed by an
        // Unlock in the destructor.
        m_bLocked = SUCCEEDED(hr);
        return hr;
    }
    // Call this only while the lock is held. The flag is cleared so that the destructor does not
    // unlock a second time.
    void Unlock()
    {
        m_cs.Unlock();
        m_bLocked = false;
    }

private:
    TLock &m_cs;
    bool m_bLocked { false };
};

class CComMultiThreadModelNoCS {
public:
    // Returns the count after the change, in one atomic step. Release depends on this: of several
    // threads letting go at once, just one sees 0 and deletes the object.
    static ULONG WINAPI Increment(LONG *p) { return static_cast<ULONG>(__atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST)); }
    static ULONG WINAPI Decrement(LONG *p) { return static_cast<ULONG>(__atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST)); }
    typedef CComFakeCriticalSection AutoCriticalSection;
    typedef CComFakeCriticalSection AutoDeleteCriticalSection;
    typedef CComFakeCriticalSection CriticalSection;
    typedef CComMultiThreadModelNoCS ThreadModelNoCS;
};

// Counts atomically like the model above, but its critical section types are real locks.
class CComMultiThreadModel {
public:
    static ULONG WINAPI Increment(LONG *p) { return CComMultiThreadModelNoCS::Increment(p); }
    static ULONG WINAPI Decrement(LONG *p) { return CComMultiThreadModelNoCS::Decrement(p); }
    typedef CComAutoCriticalSection AutoCriticalSection;
    typedef CComAutoDeleteCriticalSection AutoDeleteCriticalSection;
    typedef CComCriticalSection CriticalSection;
    typedef CComMultiThreadModelNoCS ThreadModelNoCS;
};

// Plain counting without locks, for objects used from one thread at a time. The results are the
// new counts, as in the other models, so callers need not know which model they have.
class CComSingleThreadModel {
public:
    static ULONG WINAPI Increment(LONG *p) { return static_cast<ULONG>(++(*p)); }
    static ULONG WINAPI Decrement(LONG *p) { return static_cast<ULONG>(--(*p)); }
    typedef CComFakeCriticalSection AutoCriticalSection;
    typedef CComFakeCriticalSection AutoDeleteCriticalSection;
    typedef CComFakeCriticalSection CriticalSection;
    typedef CComSingleThreadModel ThreadModelNoCS;
};

#ifdef _ATL_FREE_THREADED
typedef CComMultiThreadModel CComObjectThreadModel;
#else
typedef CComSingleThreadModel CComObjectThreadModel;
#endif
// Stays atomic whatever the object model is, because module counts and class factories may be
// reached from several threads.
typedef CComMultiThreadModel CComGlobalsThreadModel;

// --- the module -------------------------------------------------------------

// Counts the objects and locks that keep the program's libraries in use.
// Every live CComObject holds one.
class CAtlModule {
public:
    CAtlModule() noexcept;
    virtual ~CAtlModule();
    // Answers the new count. Each Lock needs a matching Unlock, or the count never comes back to
    // 0.
    virtual LONG Lock() { return static_cast<LONG>(CComGlobalsThreadModel::Increment(&m_nLockCnt)); }
    virtual LONG Unlock() { return static_cast<LONG>(CComGlobalsThreadModel::Decrement(&m_nLockCnt)); }
    virtual LONG GetLockCount() { return __atomic_load_n(&m_nLockCnt, __ATOMIC_SEQ_CST); }
    // Registration scripts need the registrar component, which this system
    // has not: they fail as they do where it is not installed.
    HRESULT WINAPI UpdateRegistryFromResourceD(UINT, BOOL, void * = nullptr) { return REGDB_E_CLASSNOTREG; }
    HRESULT WINAPI UpdateRegistryFromResourceS(UINT, BOOL, void * = nullptr) { return REGDB_E_CLASSNOTREG; }

    LONG m_nLockCnt { 0 };
};

// The module that object counts go to: the last module constructed, or one
// of the library's own until then.
extern CAtlModule *_pAtlModule;

class CComModule : public CAtlModule {
public:
    HRESULT Init(const void * /*pObjMap*/, HINSTANCE hInst, const GUID * /*plibid*/ = nullptr)
    {
        // One handle serves for both code and resources: GetModuleInstance and GetResourceInstance
        // give the same value, which is null until Init is called.
        m_hInst = hInst;
        return S_OK;
    }
    void Term() {}
    HINSTANCE GetModuleInstance() const { return m_hInst; }
    HINSTANCE GetResourceInstance() const { return m_hInst; }
    // The objects register through their scripts, and fail with them.
    HRESULT RegisterServer(BOOL = FALSE, const CLSID * = nullptr) { return REGDB_E_CLASSNOTREG; }
    HRESULT UnregisterServer(BOOL = FALSE, const CLSID * = nullptr) { return REGDB_E_CLASSNOTREG; }

private:
    HINSTANCE m_hInst { nullptr };
};

// --- smart interface pointers --------------------------------------------------

template <class T> class CComPtr {
public:
    typedef T _PtrClass;

    CComPtr() noexcept = default;
    // Takes a reference of its own; the caller keeps the one it had. To hand over a reference
    // without another AddRef, use Attach.
    CComPtr(T *lp) noexcept : p(lp)
    {
        if (p) p->AddRef();
    }
    CComPtr(const CComPtr &lp) noexcept : CComPtr(lp.p) {}
    // Takes over the reference and empties the source, so the count does not change.
    CComPtr(CComPtr &&lp) noexcept : p(lp.p) { lp.p = nullptr; }
    template <class Q, typename = std::enable_if_t<std::is_convertible_v<Q *, T *>>>
    CComPtr(const CComPtr<Q> &lp) noexcept : CComPtr(static_cast<T *>(lp.p))
    {
    }
    ~CComPtr()
    {
        if (p) p->Release();
    }

    T *operator=(T *lp) noexcept
    {
        // The temporary takes the new reference and the swap stores it here. Only then does the
        // temporary's destructor release the old object, so p is already valid if that release
        // leads back to this pointer.
        if (p != lp) CComPtr(lp).Swap(*this);
        return p;
    }
    T *operator=(const CComPtr &lp) noexcept { return *this = lp.p; }
    T *operator=(CComPtr &&lp) noexcept
    {
        if (this != std::addressof(lp)) {
            // Two pointers to the same object may meet here: each holds its own reference, so
            // releasing this one leaves the object alive through lp.
            Release();
            p = lp.p;
            lp.p = nullptr;
        }
        return p;
    }
    template <class Q, typename = std::enable_if_t<std::is_convertible_v<Q *, T *>>> T *operator=(const CComPtr<Q> &lp) noexcept
    {
        return *this = static_cast<T *>(lp.p);
    }

    operator T *() const noexcept { return p; }
    T &operator*() const { return *p; }
    // Only an empty pointer may be filled through its address.
    T **operator&() noexcept
    {
        ATLASSERT(p == nullptr);
        return &p;
    }
    T *operator->() const noexcept { return p; }
    bool operator!() const noexcept { return p == nullptr; }
    bool operator<(T *pT) const noexcept { return p < pT; }
    bool operator==(T *pT) const noexcept { return p == pT; }
    bool operator!=(T *pT) const noexcept { return p != pT; }
    bool operator==(std::nullptr_t) const noexcept { return p == nullptr; }
    bool operator!=(std::nullptr_t) const noexcept { return p != nullptr; }

    void Release() noexcept
    {
        T *pTemp = p;
        if (pTemp) {
            // Cleared before the call, since the object's destruction may run code that comes back
            // to this pointer. It then finds null and does not release twice.
            p = nullptr;
            pTemp->Release();
        }
    }
    // The same object when both give the same IUnknown.
    bool IsEqualObject(IUnknown *pOther) const
    {
        if (p == nullptr && pOther == nullptr) return true;
        if (p == nullptr || pOther == nullptr) return false;
        IUnknown *pUnk1 = nullptr;
        IUnknown *pUnk2 = nullptr;
        // COM promises one fixed IUnknown per object, while its other interface pointers may
        // differ in address. Comparing p and pOther directly could therefore call one object two.
        p->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&pUnk1));
        pOther->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&pUnk2));
        bool same = pUnk1 == pUnk2;
        if (pUnk1) pUnk1->Release();
        if (pUnk2) pUnk2->Release();
        return same;
    }
    // Takes over a reference that the caller already owns, with no AddRef. The pointer held before
    // is released.
    void Attach(T *p2) noexcept
    {
        if (p) p->Release();
        p = p2;
    }
    // Gives the reference to the caller, who must release it; the destructor then finds null.
    T *Detach() noexcept
    {
        T *pt = p;
        p = nullptr;
        return pt;
    }
    HRESULT CopyTo(T **ppT) const noexcept
    {
        if (ppT == nullptr) return E_POINTER;
        *ppT = p;
        // The caller gets a reference of its own to release. An empty pointer is copied as null
        // and still answers S_OK.
        if (p) p->AddRef();
        return S_OK;
    }
    // The call goes through p, so the pointer must not be empty. The interface asked for follows
    // from the type of pp.
    template <class Q> HRESULT QueryInterface(Q **pp) const
    {
        if (pp == nullptr) return E_POINTER;
        return p->QueryInterface(__uuidof(Q), reinterpret_cast<void **>(pp));
    }
    HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter = nullptr, DWORD dwClsContext = CLSCTX_ALL)
    {
        // The result is written straight into p, so an object still held here would lose its
        // Release.
        ATLASSERT(p == nullptr);
        return ::CoCreateInstance(rclsid, pUnkOuter, dwClsContext, __uuidof(T), reinterpret_cast<void **>(&p));
    }
    HRESULT CoCreateInstance(LPCOLESTR szProgID, LPUNKNOWN pUnkOuter = nullptr, DWORD dwClsContext = CLSCTX_ALL)
    {
        CLSID clsid;
        HRESULT hr = CLSIDFromProgID(szProgID, &clsid);
        // A name that cannot be resolved ends here with the error of the lookup, and p is left as
        // it was.
        if (SUCCEEDED(hr)) hr = CoCreateInstance(clsid, pUnkOuter, dwClsContext);
        return hr;
    }
    void Swap(CComPtr &other) noexcept { std::swap(p, other.p); }

    // Either null or a pointer on which this object owns one reference. Code that writes it
    // directly must keep that balance.
    T *p { nullptr };
};

// Adds a query to CComPtr: a pointer of type T is simply counted, while one of another interface
// type is asked for T through QueryInterface.
template <class T, const IID *piid = &__uuidof(T)> class CComQIPtr : public CComPtr<T> {
public:
    CComQIPtr() noexcept = default;
    CComQIPtr(T *lp) noexcept : CComPtr<T>(lp) {}
    CComQIPtr(const CComQIPtr &lp) noexcept : CComPtr<T>(lp.p) {}
    CComQIPtr(IUnknown *lp) noexcept
    {
        // A successful query has already added the reference, so there is no AddRef. An object
        // without the interface leaves the pointer null, which the user must test for.
        if (lp) lp->QueryInterface(*piid, reinterpret_cast<void **>(&this->p));
    }
    // Takes part only when Q does not convert to T. Convertible pointers go through the base class
    // and need no query.
    template <class Q, typename = std::enable_if_t<!std::is_convertible_v<Q *, T *>>> CComQIPtr(const CComPtr<Q> &lp) noexcept
        : CComQIPtr(static_cast<IUnknown *>(lp.p))
    {
    }
    T *operator=(T *lp) noexcept { return CComPtr<T>::operator=(lp); }
    T *operator=(const CComQIPtr &lp) noexcept { return CComPtr<T>::operator=(lp.p); }
    T *operator=(IUnknown *lp) noexcept
    {
        CComQIPtr(lp).Swap(*this);
        return this->p;
    }
};

// With T = IUnknown the general class would declare the constructor and the assignment from
// IUnknown twice, so this case has its own form. It still queries, and so holds the object's
// identity pointer.
template <> class CComQIPtr<IUnknown, &IID_IUnknown> : public CComPtr<IUnknown> {
public:
    CComQIPtr() noexcept = default;
    CComQIPtr(IUnknown *lp) noexcept
    {
        if (lp) lp->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&p));
    }
    CComQIPtr(const CComQIPtr &lp) noexcept : CComPtr<IUnknown>(lp.p) {}
    IUnknown *operator=(IUnknown *lp) noexcept
    {
        CComQIPtr(lp).Swap(*this);
        return p;
    }
    IUnknown *operator=(const CComQIPtr &lp) noexcept { return CComPtr<IUnknown>::operator=(lp.p); }
};
typedef CComQIPtr<IDispatch, &IID_IDispatch> CComDispatchDriver;

// --- strings ------------------------------------------------------------------

// Helpers of CComBSTR that live in the library.
BSTR AtlBstrFromAnsi(LPCSTR psz, int nLen);
HRESULT AtlBstrWriteToStream(BSTR bstr, IStream *pStream);
HRESULT AtlBstrReadFromStream(IStream *pStream, BSTR *pbstr);
BOOL AtlBstrLoadString(HINSTANCE hInst, UINT nID, BSTR *pbstr);

class CComBSTR {
public:
    // Owned by this object and freed with SysFreeString. Null is allowed and has length 0.
    BSTR m_str { nullptr };

    CComBSTR() noexcept = default;
    // Reserves room for nSize characters without setting them; the caller fills them in. A size of
    // 0 or less gives null.
    explicit CComBSTR(int nSize) { m_str = nSize > 0 ? SysAllocStringLen(nullptr, static_cast<UINT>(nSize)) : nullptr; }
    // Here a size of 0 gives an allocated empty string rather than null. The text need not end in
    // a null character, as nSize alone sets the length.
    CComBSTR(int nSize, LPCOLESTR sz) { m_str = nSize >= 0 ? SysAllocStringLen(sz, static_cast<UINT>(nSize)) : nullptr; }
    CComBSTR(LPCOLESTR pSrc) { m_str = SysAllocString(pSrc); }
    CComBSTR(LPCSTR pSrc) { m_str = pSrc ? AtlBstrFromAnsi(pSrc, -1) : nullptr; }
    CComBSTR(const CComBSTR &src) { m_str = src.Copy(); }
    CComBSTR(CComBSTR &&src) noexcept : m_str(src.m_str) { src.m_str = nullptr; }
    explicit CComBSTR(REFGUID guid)
    {
        // The text of a GUID with braces takes 38 characters and a terminator, so 64 is ample.
        OLECHAR sz[64];
        StringFromGUID2(guid, sz, 64);
        m_str = SysAllocString(sz);
    }
    ~CComBSTR() { SysFreeString(m_str); }

    CComBSTR &operator=(const CComBSTR &src)
    {
        if (m_str != src.m_str) {
            // Copied before the old string is freed. When both hold null the test above skips all
            // this.
            BSTR copy = src.Copy();
            SysFreeString(m_str);
            m_str = copy;
        }
        return *this;
    }
    CComBSTR &operator=(CComBSTR &&src) noexcept
    {
        if (this != std::addressof(src)) {
            SysFreeString(m_str);
            m_str = src.m_str;
            src.m_str = nullptr;
        }
        return *this;
    }
    CComBSTR &operator=(LPCOLESTR pSrc)
    {
        // Assigning the string to itself changes nothing. A pointer into the middle of m_str works
        // too, as the text is copied before the old string goes.
        if (pSrc != m_str) {
            BSTR copy = SysAllocString(pSrc);
            SysFreeString(m_str);
            m_str = copy;
        }
        return *this;
    }
    CComBSTR &operator=(LPCSTR pSrc)
    {
        BSTR copy = pSrc ? AtlBstrFromAnsi(pSrc, -1) : nullptr;
        SysFreeString(m_str);
        m_str = copy;
        return *this;
    }

    unsigned int Length() const noexcept { return SysStringLen(m_str); }
    unsigned int ByteLength() const noexcept { return SysStringByteLen(m_str); }
    operator BSTR() const noexcept { return m_str; }
    // For functions that return a BSTR through a pointer. Nothing is freed here, so empty the
    // object first or the string it holds is lost.
    BSTR *operator&() noexcept { return &m_str; }
    bool operator!() const noexcept { return m_str == nullptr; }

    BSTR Copy() const
    {
        if (m_str == nullptr) return nullptr;
        // Copies by byte count, so embedded null characters and an odd number of bytes are kept.
        return SysAllocStringByteLen(reinterpret_cast<LPCSTR>(m_str), SysStringByteLen(m_str));
    }
    HRESULT CopyTo(BSTR *pbstr) const
    {
        if (pbstr == nullptr) return E_POINTER;
        *pbstr = Copy();
        // A null copy counts as failure only when there was a string to copy.
        return (*pbstr == nullptr && m_str != nullptr) ? E_OUTOFMEMORY : S_OK;
    }
    HRESULT CopyTo(VARIANT *pvarDest) const
    {
        if (pvarDest == nullptr) return E_POINTER;
        BSTR copy = Copy();
        if (copy == nullptr && m_str != nullptr) return E_OUTOFMEMORY;
        // The variant's former content is overwritten without being cleared, so pass one that
        // holds nothing. When the copy fails it is not touched.
        pvarDest->vt = VT_BSTR;
        pvarDest->bstrVal = copy;
        return S_OK;
    }
    void Attach(BSTR src) noexcept
    {
        if (m_str != src) {
            SysFreeString(m_str);
            m_str = src;
        }
    }
    BSTR Detach() noexcept
    {
        BSTR s = m_str;
        m_str = nullptr;
        return s;
    }
    void Empty() noexcept
    {
        SysFreeString(m_str);
        m_str = nullptr;
    }

    HRESULT Append(LPCOLESTR lpsz, int nLen)
    {
        if (lpsz == nullptr || nLen <= 0) return S_OK;
        UINT n1 = Length();
        // The new string is built beside the old one: 3 characters plus 2 give room for 5, with
        // the terminator added by the allocation. If that fails, the old text stays as it was.
        BSTR b = SysAllocStringLen(nullptr, n1 + static_cast<UINT>(nLen));
        if (b == nullptr) return E_OUTOFMEMORY;
        if (n1) wmemcpy(b, m_str, n1);
        wmemcpy(b + n1, lpsz, static_cast<size_t>(nLen));
        // Freed only after both copies, so a string can be appended to itself.
        SysFreeString(m_str);
        m_str = b;
        return S_OK;
    }
    HRESULT Append(const CComBSTR &bstrSrc) { return Append(bstrSrc.m_str, static_cast<int>(bstrSrc.Length())); }
    HRESULT Append(LPCOLESTR lpsz) { return lpsz ? Append(lpsz, static_cast<int>(wcslen(lpsz))) : S_OK; }
    HRESULT Append(OLECHAR ch) { return Append(&ch, 1); }
    HRESULT Append(char ch)
    {
        // Widened through unsigned char, so 0xE9 becomes 0x00E9 and not 0xFFE9 where char is
        // signed. No code page is applied.
        OLECHAR wc = static_cast<unsigned char>(ch);
        return Append(&wc, 1);
    }
    HRESULT AppendBSTR(BSTR p) { return Append(p, static_cast<int>(SysStringLen(p))); }
    CComBSTR &operator+=(const CComBSTR &bstrSrc)
    {
        Append(bstrSrc);
        return *this;
    }
    CComBSTR &operator+=(LPCOLESTR pszSrc)
    {
        Append(pszSrc);
        return *this;
    }
    HRESULT ToLower()
    {
        for (UINT i = 0; i < Length(); ++i) m_str[i] = static_cast<OLECHAR>(towlower(m_str[i]));
        return S_OK;
    }
    HRESULT ToUpper()
    {
        for (UINT i = 0; i < Length(); ++i) m_str[i] = static_cast<OLECHAR>(towupper(m_str[i]));
        return S_OK;
    }

    // An empty string and a null one are equal, as in ATL.
    bool operator==(const CComBSTR &other) const noexcept { return Compare(m_str, other.m_str) == 0; }
    bool operator!=(const CComBSTR &other) const noexcept { return !(*this == other); }
    bool operator==(LPCOLESTR psz) const noexcept
    {
        if (psz == nullptr) return Length() == 0;
        // The lengths are compared first, so a string with an embedded null does not equal the
        // shorter text before it. The empty literal stands in for a null m_str.
        return Length() == wcslen(psz) && wmemcmp(m_str ? m_str : L"", psz, Length()) == 0;
    }
    bool operator!=(LPCOLESTR psz) const noexcept { return !(*this == psz); }
    // Tests the pointer itself: an allocated empty string is not equal to nullptr here, though it
    // equals a null LPCOLESTR above.
    bool operator==(std::nullptr_t) const noexcept { return m_str == nullptr; }
    bool operator!=(std::nullptr_t) const noexcept { return m_str != nullptr; }
    bool operator<(const CComBSTR &other) const noexcept { return Compare(m_str, other.m_str) < 0; }

    BOOL LoadString(UINT nID) { return LoadString(nullptr, nID); }
    BOOL LoadString(HINSTANCE hInst, UINT nID)
    {
        BSTR b = nullptr;
        // Loaded into a local first, so that a failed load leaves the present string alone.
        if (!AtlBstrLoadString(hInst, nID, &b)) return FALSE;
        Attach(b);
        return TRUE;
    }
    // The length in bytes (ULONG, terminator included) and the text as UTF-16.
    HRESULT WriteToStream(IStream *pStream) const { return AtlBstrWriteToStream(m_str, pStream); }
    HRESULT ReadFromStream(IStream *pStream)
    {
        BSTR b = nullptr;
        HRESULT hr = AtlBstrReadFromStream(pStream, &b);
        if (SUCCEEDED(hr)) Attach(b);
        return hr;
    }

private:
    // Compares the shared length first, and the shorter string sorts first when that is equal. For
    // "ab" and "abc" two characters match, then 2 < 3 gives -1.
    static int Compare(BSTR a, BSTR b) noexcept
    {
        UINT na = SysStringLen(a), nb = SysStringLen(b);
        UINT n = na < nb ? na : nb;
        int c = n ? wmemcmp(a, b, n) : 0;
        if (c != 0) return c;
        return na < nb ? -1 : (na > nb ? 1 : 0);
    }
};

// --- variants -----------------------------------------------------------------

class CComVariant : public tagVARIANT {
public:
    CComVariant() noexcept { ::VariantInit(this); }
    ~CComVariant() { Clear(); }
    CComVariant(const VARIANT &varSrc)
    {
        ::VariantInit(this);
        // VariantCopy clears its target first, so the variant must have been initialised before
        // this call.
        InternalCopy(&varSrc);
    }
    CComVariant(const CComVariant &varSrc) : CComVariant(static_cast<const VARIANT &>(varSrc)) {}
    CComVariant(LPCOLESTR lpszSrc)
    {
        ::VariantInit(this);
        vt = VT_BSTR;
        bstrVal = SysAllocString(lpszSrc);
    }
    CComVariant(const CComBSTR &bstrSrc)
    {
        ::VariantInit(this);
        vt = VT_BSTR;
        // The variant owns its own copy, which VariantClear frees; bstrSrc keeps its string.
        bstrVal = bstrSrc.Copy();
    }
    CComVariant(bool bSrc)
    {
        ::VariantInit(this);
        vt = VT_BOOL;
        // VARIANT_TRUE is -1, not 1, so the bool cannot be stored as it is.
        boolVal = bSrc ? VARIANT_TRUE : VARIANT_FALSE;
    }
    // vtSrc sets only the tag; the number is not converted. It must name a type whose value is
    // stored in the 32 bits written here.
    CComVariant(int nSrc, VARTYPE vtSrc = VT_I4)
    {
        ::VariantInit(this);
        vt = vtSrc;
        if (vtSrc == VT_INT) intVal = nSrc;
        else lVal = nSrc;
    }
    CComVariant(BYTE nSrc)
    {
        ::VariantInit(this);
        vt = VT_UI1;
        bVal = nSrc;
    }
    CComVariant(short nSrc)
    {
        ::VariantInit(this);
        vt = VT_I2;
        iVal = nSrc;
    }
    CComVariant(unsigned int nSrc, VARTYPE vtSrc = VT_UI4)
    {
        ::VariantInit(this);
        vt = vtSrc;
        if (vtSrc == VT_UINT) uintVal = nSrc;
        else ulVal = nSrc;
    }
    CComVariant(LONGLONG nSrc)
    {
        ::VariantInit(this);
        vt = VT_I8;
        llVal = nSrc;
    }
    CComVariant(ULONGLONG nSrc)
    {
        ::VariantInit(this);
        vt = VT_UI8;
        ullVal = nSrc;
    }
    CComVariant(float fltSrc)
    {
        ::VariantInit(this);
        vt = VT_R4;
        fltVal = fltSrc;
    }
    // Also serves VT_DATE, whose value is a double in the same place of the union.
    CComVariant(double dblSrc, VARTYPE vtSrc = VT_R8)
    {
        ::VariantInit(this);
        vt = vtSrc;
        dblVal = dblSrc;
    }
    CComVariant(IUnknown *pSrc)
    {
        ::VariantInit(this);
        vt = VT_UNKNOWN;
        punkVal = pSrc;
        // Balances the Release that VariantClear makes when the variant is destroyed.
        if (pSrc) pSrc->AddRef();
    }
    CComVariant(IDispatch *pSrc)
    {
        ::VariantInit(this);
        vt = VT_DISPATCH;
        pdispVal = pSrc;
        if (pSrc) pSrc->AddRef();
    }

    CComVariant &operator=(const CComVariant &varSrc)
    {
        if (this != &varSrc) InternalCopy(&varSrc);
        return *this;
    }
    CComVariant &operator=(const VARIANT &varSrc)
    {
        if (static_cast<const VARIANT *>(this) != &varSrc) InternalCopy(&varSrc);
        return *this;
    }
    template <typename T> CComVariant &operator=(const T &value)
    {
        // Built before Clear, as value may refer to something that this variant owns.
        CComVariant tmp(value);
        Clear();
        static_cast<VARIANT &>(*this) = tmp;
        // The content was moved bit by bit, so tmp must give it up or its destructor would free
        // what this variant now holds.
        tmp.vt = VT_EMPTY;
        return *this;
    }

    bool operator==(const VARIANT &varSrc) const noexcept;
    bool operator!=(const VARIANT &varSrc) const noexcept { return !(*this == varSrc); }

    HRESULT Clear() { return ::VariantClear(this); }
    HRESULT Copy(const VARIANT *pSrc) { return ::VariantCopy(this, pSrc); }
    HRESULT Attach(VARIANT *pSrc)
    {
        if (pSrc == nullptr) return E_INVALIDARG;
        HRESULT hr = Clear();
        if (FAILED(hr)) return hr;
        // Moves the content without copying strings or adding references. The source is then
        // marked empty, so just one variant frees it.
        memcpy(static_cast<VARIANT *>(this), pSrc, sizeof(VARIANT));
        pSrc->vt = VT_EMPTY;
        return S_OK;
    }
    HRESULT Detach(VARIANT *pDest)
    {
        if (pDest == nullptr) return E_POINTER;
        // Clears what the target holds, so it must be an initialised variant and not raw memory.
        HRESULT hr = ::VariantClear(pDest);
        if (FAILED(hr)) return hr;
        memcpy(pDest, static_cast<VARIANT *>(this), sizeof(VARIANT));
        vt = VT_EMPTY;
        return S_OK;
    }
    HRESULT ChangeType(VARTYPE vtNew, const VARIANT *pSrc = nullptr)
    {
        // Without a source the variant is converted in place. A failed conversion is reported in
        // the result only.
        return ::VariantChangeType(this, pSrc ? pSrc : static_cast<VARIANT *>(this), 0, vtNew);
    }

private:
    void InternalCopy(const VARIANT *pSrc)
    {
        if (FAILED(::VariantCopy(this, pSrc))) {
            // Constructors and assignments cannot return a result, so a failed copy shows as an
            // error variant.
            vt = VT_ERROR;
            scode = E_OUTOFMEMORY;
        }
    }
};

} // namespace ATL

#ifndef _ATL_NO_AUTOMATIC_NAMESPACE
using namespace ATL;
#endif
