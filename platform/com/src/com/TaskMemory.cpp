// Task memory: the allocator that COM hands text and arrays across calls with.
#include <com/ComInternal.h>
#include <com/ComObject.h>
#include <chrono>
#include <cstdlib>
#include <cwchar>
#include <malloc.h>
#include <unistd.h>

namespace {

// Supplies COM's task allocator on top of the C heap, both as plain functions and as an IMalloc
// object. The object's methods and the CoTaskMem functions share that one heap, so a block from
// either side can be freed by the other. CoGetMalloc hands out the single global instance.
class TaskMalloc : public IMalloc, public oleimpl::ObjectRoot {
public:
    BEGIN_COM_MAP(TaskMalloc)
        COM_INTERFACE_ENTRY_IID(IID_IMalloc, IMalloc)
    END_COM_MAP()

    void *STDMETHODCALLTYPE Alloc(SIZE_T cb) override { return CoTaskMemAlloc(cb); }
    void *STDMETHODCALLTYPE Realloc(void *pv, SIZE_T cb) override { return CoTaskMemRealloc(pv, cb); }
    void STDMETHODCALLTYPE Free(void *pv) override { CoTaskMemFree(pv); }
    // The usable size can be larger than the size requested.
    SIZE_T STDMETHODCALLTYPE GetSize(void *pv) override { return pv ? malloc_usable_size(pv) : static_cast<SIZE_T>(-1); }
    // -1 means "cannot tell": the C heap offers no ownership test.
    int STDMETHODCALLTYPE DidAlloc(void *pv) override { return pv ? -1 : 0; }
    void STDMETHODCALLTYPE HeapMinimize() override { malloc_trim(0); }
};

// One object for the life of the process: references are counted but never free it.
ATL::CComObjectGlobal<TaskMalloc> g_taskMalloc;

} // namespace

namespace oleimpl {

// Copies exactly n characters, so psz needs no terminator; one is added here.
LPOLESTR TaskStringDup(const wchar_t *psz, size_t n)
{
    auto *p = static_cast<LPOLESTR>(CoTaskMemAlloc((n + 1) * sizeof(OLECHAR)));
    if (p == nullptr) return nullptr;
    wmemcpy(p, psz, n);
    p[n] = 0;
    return p;
}

} // namespace oleimpl

// A request for zero bytes still yields a unique block, so null means failure.
STDAPI_(LPVOID) CoTaskMemAlloc(SIZE_T cb) { return malloc(cb ? cb : 1); }

STDAPI_(LPVOID) CoTaskMemRealloc(LPVOID pv, SIZE_T cb)
{
    // Handled here because realloc with size zero varies between C libraries.
    if (pv != nullptr && cb == 0) {
        free(pv);
        return nullptr;
    }
    return realloc(pv, cb);
}

void STDAPICALLTYPE CoTaskMemFree(LPVOID pv) { free(pv); }

STDAPI CoGetMalloc(DWORD dwMemContext, LPMALLOC *ppMalloc)
{
    if (ppMalloc == nullptr) return E_INVALIDARG;
    if (dwMemContext != MEMCTX_TASK) {
        *ppMalloc = nullptr;
        return E_INVALIDARG;
    }
    g_taskMalloc.AddRef();
    *ppMalloc = &g_taskMalloc;
    return S_OK;
}

STDAPI_(ULONG) CoGetCurrentProcess() { return static_cast<ULONG>(getpid()); }

STDAPI CoFileTimeNow(FILETIME *lpFileTime)
{
    if (lpFileTime == nullptr) return E_INVALIDARG;
    using namespace std::chrono;
    constexpr LONGLONG kSecondsFrom1601To1970 = 11644473600LL;
    // FILETIME counts 100-nanosecond steps from 1601, hence the division by 100 and the shift from
    // the 1970 epoch.
    LONGLONG t = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100 + kSecondsFrom1601To1970 * 10000000LL;
    lpFileTime->dwLowDateTime = static_cast<DWORD>(t);
    lpFileTime->dwHighDateTime = static_cast<DWORD>(static_cast<ULONGLONG>(t) >> 32);
    return S_OK;
}
