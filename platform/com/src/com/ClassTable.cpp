// The process's class table: class objects registered at run time with
// CoRegisterClassObject, and the classes the loaded libraries provide.
#include <com/ComInternal.h>
#include <mutex>
#include <vector>
#include <winreg.h>

namespace {

// Finds COM classes by identifier and creates their objects. One mutex guards two lists: class
// objects registered at run time and the static entries of loaded libraries. CoCreateInstance gets
// its factory from CoGetClassObject, which searches the run-time list first and the entries
// second. The ProgID calls search the entries and then the registry. QueryInterface, Release and a
// library's class function are called only after the mutex is dropped, because they may come back
// into this table.
struct RunningClass {
    CLSID clsid;
    // A counted reference: CoRegisterClassObject adds it and CoRevokeClassObject gives it back.
    IUnknown *pUnk;
    DWORD dwCookie;
    DWORD dwFlags;
    // A suspended class stays registered and can be revoked, but CoGetClassObject passes over it.
    bool bSuspended;
};

struct ClassTable {
    std::mutex mutex;
    std::vector<RunningClass> running;
    // Borrowed pointers: a library must call VnRevokeClassEntry before its entry goes away.
    std::vector<const VN_CLASS_ENTRY *> entries;
    // Starts at 1 because CoRegisterClassObject stores 0 as the cookie when it fails after
    // checking its pointers.
    DWORD dwNextCookie = 1;
};

// Never destroyed: libraries unregister from their static destructors,
// which may run after this file's.
ClassTable &Table()
{
    // Made on first use, so a library's static constructor can register before this file's own
    // statics are set up. The language lets only one thread make it.
    static ClassTable *s_table = new ClassTable;
    return *s_table;
}

// The registry's default value of HKEY_CLASSES_ROOT\<subkey>, empty when absent.
std::wstring ClassesRootValue(const std::wstring &subkey)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, subkey.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return std::wstring();
    // A value that does not fit makes the query fail, and so counts as absent.
    wchar_t sz[256];
    DWORD cb = sizeof(sz);
    DWORD type = 0;
    LSTATUS st = RegQueryValueExW(hKey, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(sz), &cb);
    RegCloseKey(hKey);
    if (st != ERROR_SUCCESS || type != REG_SZ) return std::wstring();
    sz[255] = 0;
    return sz;
}

} // namespace

using namespace oleimpl;

STDAPI CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext, DWORD flags, LPDWORD lpdwRegister)
{
    if (pUnk == nullptr || lpdwRegister == nullptr) return E_INVALIDARG;
    *lpdwRegister = 0;
    if (!ComUsableOnThisThread()) return CO_E_NOTINITIALIZED;
    ClassTable &table = Table();
    pUnk->AddRef();
    std::lock_guard<std::mutex> lock(table.mutex);
    DWORD dwCookie = table.dwNextCookie++;
    // Added at the end, while lookup runs from the front: of several registrations for one class,
    // the oldest that is not suspended answers.
    table.running.push_back({ rclsid, pUnk, dwCookie, flags, (flags & REGCLS_SUSPENDED) != 0 });
    *lpdwRegister = dwCookie;
    return S_OK;
}

STDAPI CoRevokeClassObject(DWORD dwRegister)
{
    ClassTable &table = Table();
    IUnknown *pUnk = nullptr;
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        for (auto it = table.running.begin(); it != table.running.end(); ++it) {
            if (it->dwCookie == dwRegister) {
                // The table's reference passes to this function, which releases it below, outside
                // the lock. That release may destroy the object, and a destructor that called back
                // into the table would block on the mutex, which is not recursive.
                pUnk = it->pUnk;
                table.running.erase(it);
                break;
            }
        }
    }
    if (pUnk == nullptr) return CO_E_OBJNOTREG;
    pUnk->Release();
    return S_OK;
}

STDAPI CoResumeClassObjects()
{
    ClassTable &table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (RunningClass &rc : table.running) rc.bSuspended = false;
    return S_OK;
}

// Touches only what is registered now; a class registered later starts as its own flags say.
STDAPI CoSuspendClassObjects()
{
    ClassTable &table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (RunningClass &rc : table.running) rc.bSuspended = true;
    return S_OK;
}

void STDAPICALLTYPE VnRegisterClassEntry(const VN_CLASS_ENTRY *pEntry)
{
    // An incomplete entry is silently left out. The lookups rely on this: they read pclsid
    // unchecked and take a non-null function to mean that an entry was found.
    if (pEntry == nullptr || pEntry->pclsid == nullptr || pEntry->pfnGetClassObject == nullptr) return;
    ClassTable &table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    // The latest loaded library wins, as the last registration would.
    table.entries.insert(table.entries.begin(), pEntry);
}

void STDAPICALLTYPE VnRevokeClassEntry(const VN_CLASS_ENTRY *pEntry)
{
    ClassTable &table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    std::erase(table.entries, pEntry);
}

STDAPI CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid, LPVOID *ppv)
{
    if (ppv == nullptr) return E_INVALIDARG;
    *ppv = nullptr;
    if (!ComUsableOnThisThread()) return CO_E_NOTINITIALIZED;
    ClassTable &table = Table();
    IUnknown *pUnk = nullptr;
    VN_PFNGETCLASSOBJECT pfn = nullptr;
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        for (auto it = table.running.begin(); it != table.running.end(); ++it) {
            if (it->clsid == rclsid && !it->bSuspended) {
                pUnk = it->pUnk;
                // Taken under the lock, since a CoRevokeClassObject on another thread could
                // otherwise release the last reference before QueryInterface is called.
                pUnk->AddRef();
                // A single-use class object serves one client and is then gone.
                if (it->dwFlags == REGCLS_SINGLEUSE) it->bSuspended = true;
                break;
            }
        }
        if (pUnk == nullptr) {
            // The newest library comes first in the list, so its entry hides older ones for the
            // same class.
            for (const VN_CLASS_ENTRY *pEntry : table.entries) {
                if (*pEntry->pclsid == rclsid) {
                    pfn = pEntry->pfnGetClassObject;
                    break;
                }
            }
        }
    }
    if (pUnk != nullptr) {
        HRESULT hr = pUnk->QueryInterface(riid, ppv);
        // Gives back the reference taken during the search; on success the caller holds its own
        // through *ppv.
        pUnk->Release();
        return hr;
    }
    if (pfn != nullptr) return pfn(rclsid, riid, ppv);
    return REGDB_E_CLASSNOTREG;
}

STDAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID *ppv)
{
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    // Aggregation hands out the inner object's own IUnknown only.
    if (pUnkOuter != nullptr && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    IClassFactory *pFactory = nullptr;
    // The class object must offer IClassFactory; if it does not, its QueryInterface error is what
    // the caller gets.
    HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, reinterpret_cast<void **>(&pFactory));
    if (FAILED(hr)) return hr;
    hr = pFactory->CreateInstance(pUnkOuter, riid, ppv);
    // Released whether or not CreateInstance succeeded; a new object does not need this reference
    // to the factory.
    pFactory->Release();
    return hr;
}

STDAPI CoLockObjectExternal(LPUNKNOWN pUnk, BOOL fLock, BOOL fLastUnlockReleases)
{
    if (pUnk == nullptr) return E_INVALIDARG;
    // The lock is an ordinary reference on the object, so each locking call needs one unlocking
    // call. An unlock too many would give back a reference that belongs to someone else.
    if (fLock) pUnk->AddRef();
    else pUnk->Release();
    return S_OK;
}

void STDAPICALLTYPE CoFreeUnusedLibraries() {}

STDAPI_(BOOL) CoIsOle1Class(REFCLSID) { return FALSE; }

STDAPI CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid)
{
    if (lpszProgID == nullptr || lpclsid == nullptr) return E_INVALIDARG;
    *lpclsid = CLSID_NULL;
    {
        ClassTable &table = Table();
        std::lock_guard<std::mutex> lock(table.mutex);
        for (const VN_CLASS_ENTRY *pEntry : table.entries) {
            // Either name of the class will do, in any ASCII case, and an entry may have neither.
            if ((pEntry->lpszProgID && EqualNoCaseAscii(pEntry->lpszProgID, lpszProgID)) ||
                (pEntry->lpszVerIndProgID && EqualNoCaseAscii(pEntry->lpszVerIndProgID, lpszProgID))) {
                *lpclsid = *pEntry->pclsid;
                return S_OK;
            }
        }
    }
    // The lock is gone by now, so the registry is read without holding up other threads. Missing
    // or malformed text ends in CO_E_CLASSSTRING with *lpclsid left as CLSID_NULL.
    std::wstring text = ClassesRootValue(std::wstring(lpszProgID) + L"\\CLSID");
    GUID g;
    if (!text.empty() && ParseGuidText(text.c_str(), g)) {
        *lpclsid = g;
        return S_OK;
    }
    return CO_E_CLASSSTRING;
}

STDAPI ProgIDFromCLSID(REFCLSID clsid, LPOLESTR *lplpszProgID)
{
    if (lplpszProgID == nullptr) return E_INVALIDARG;
    *lplpszProgID = nullptr;
    std::wstring progId;
    {
        ClassTable &table = Table();
        std::lock_guard<std::mutex> lock(table.mutex);
        for (const VN_CLASS_ENTRY *pEntry : table.entries) {
            // An entry without a ProgID does not end the search, so an older entry for the class,
            // or the registry, can still supply the name.
            if (*pEntry->pclsid == clsid && pEntry->lpszProgID != nullptr) {
                // Copied under the lock because the text belongs to the library, which may revoke
                // its entry once the lock is dropped.
                progId = pEntry->lpszProgID;
                break;
            }
        }
    }
    if (progId.empty()) progId = ClassesRootValue(L"CLSID\\" + GuidText(clsid) + L"\\ProgID");
    if (progId.empty()) return REGDB_E_CLASSNOTREG;
    *lplpszProgID = TaskStringDup(progId);
    // The text is in task memory, and the caller frees it with CoTaskMemFree.
    return *lplpszProgID ? S_OK : E_OUTOFMEMORY;
}
