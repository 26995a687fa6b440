// A storage that passes every call on to another one, counts its commits and
// fails the calls a test names: a full disk or a refused write at exactly the
// point the test wants, where no real file system can be made to fail.
#pragma once

#include <objbase.h>
#include <objidl.h>

#include <atomic>

namespace TestSupport {

class CFaultyStorage : public IStorage
{
public:
    // Takes over the caller's reference to the inner storage.
    explicit CFaultyStorage(IStorage* pInner) : m_pInner(pInner) {}

    // The error Commit and CopyTo answer without passing the call on; S_OK
    // passes them on.
    HRESULT m_commitError { S_OK };
    HRESULT m_copyError { S_OK };
    int m_commits { 0 };

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IStorage) {
            *ppv = static_cast<IStorage*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG refs = --m_refs;
        if (refs == 0) {
            m_pInner->Release();
            delete this;
        }
        return refs;
    }

    STDMETHODIMP CreateStream(const OLECHAR* name, DWORD mode, DWORD r1, DWORD r2, IStream** ppstm) override
    {
        return m_pInner->CreateStream(name, mode, r1, r2, ppstm);
    }
    STDMETHODIMP OpenStream(const OLECHAR* name, void* r1, DWORD mode, DWORD r2, IStream** ppstm) override
    {
        return m_pInner->OpenStream(name, r1, mode, r2, ppstm);
    }
    STDMETHODIMP CreateStorage(const OLECHAR* name, DWORD mode, DWORD r1, DWORD r2, IStorage** ppstg) override
    {
        return m_pInner->CreateStorage(name, mode, r1, r2, ppstg);
    }
    STDMETHODIMP OpenStorage(const OLECHAR* name, IStorage* priority, DWORD mode, SNB exclude, DWORD r, IStorage** ppstg) override
    {
        return m_pInner->OpenStorage(name, priority, mode, exclude, r, ppstg);
    }
    STDMETHODIMP CopyTo(DWORD count, const IID* exclude, SNB names, IStorage* pDest) override
    {
        return FAILED(m_copyError) ? m_copyError : m_pInner->CopyTo(count, exclude, names, pDest);
    }
    STDMETHODIMP MoveElementTo(const OLECHAR* name, IStorage* pDest, const OLECHAR* newName, DWORD flags) override
    {
        return m_pInner->MoveElementTo(name, pDest, newName, flags);
    }
    STDMETHODIMP Commit(DWORD flags) override
    {
        ++m_commits;
        return FAILED(m_commitError) ? m_commitError : m_pInner->Commit(flags);
    }
    STDMETHODIMP Revert() override { return m_pInner->Revert(); }
    STDMETHODIMP EnumElements(DWORD r1, void* r2, DWORD r3, IEnumSTATSTG** ppenum) override
    {
        return m_pInner->EnumElements(r1, r2, r3, ppenum);
    }
    STDMETHODIMP DestroyElement(const OLECHAR* name) override { return m_pInner->DestroyElement(name); }
    STDMETHODIMP RenameElement(const OLECHAR* oldName, const OLECHAR* newName) override
    {
        return m_pInner->RenameElement(oldName, newName);
    }
    STDMETHODIMP SetElementTimes(const OLECHAR* name, const FILETIME* c, const FILETIME* a, const FILETIME* m) override
    {
        return m_pInner->SetElementTimes(name, c, a, m);
    }
    STDMETHODIMP SetClass(REFCLSID clsid) override { return m_pInner->SetClass(clsid); }
    STDMETHODIMP SetStateBits(DWORD bits, DWORD mask) override { return m_pInner->SetStateBits(bits, mask); }
    STDMETHODIMP Stat(STATSTG* pstat, DWORD flags) override { return m_pInner->Stat(pstat, flags); }

private:
    virtual ~CFaultyStorage() = default;

    IStorage* m_pInner;
    std::atomic<ULONG> m_refs { 1 };
};

} // namespace TestSupport
