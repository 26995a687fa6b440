// COM basics: identifiers and their text, apartments, the class table,
// task memory, BSTR and VARIANT.
#include <atlcom.h>
#include "OleTestUtil.h"
#include <condition_variable>
#include <cstring>
#include <set>
#include <thread>

namespace {

// {6B29FC40-CA47-1067-B31D-00DD010662DA}
DEFINE_GUID(CLSID_Sample, 0x6B29FC40, 0xCA47, 0x1067, 0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA);

} // namespace

TEST(Guid, TextFormRoundTripsAndRejectsBadText)
{
    // The text form has 38 characters, and the terminator makes 39. The returned count includes
    // the terminator, and a buffer of 38 gives 0 rather than a shortened text.
    OLECHAR sz[39];
    EXPECT_EQ(StringFromGUID2(CLSID_Sample, sz, 39), 39);
    EXPECT_STREQ(sz, L"{6B29FC40-CA47-1067-B31D-00DD010662DA}");
    EXPECT_EQ(StringFromGUID2(CLSID_Sample, sz, 38), 0);

    CLSID clsid;
    // Lower-case hex digits must parse to the same identifier as the upper-case form.
    EXPECT_EQ(CLSIDFromString(L"{6b29fc40-ca47-1067-b31d-00dd010662da}", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_Sample);

    struct Case {
        const wchar_t *text;
    } bad[] = {
        { L"6B29FC40-CA47-1067-B31D-00DD010662DA" },    // no braces
        { L"{6B29FC40-CA47-1067-B31D-00DD010662D}" },   // short
        { L"{6B29FC40-CA47-1067-B31D-00DD010662DAA}" }, // long
        { L"{6B29FC40+CA47-1067-B31D-00DD010662DA}" },  // separator
        { L"{6B29FC4G-CA47-1067-B31D-00DD010662DA}" },  // not hex
        { L"Not.A.ProgID" },
    };
    for (const Case &c : bad) {
        SCOPED_TRACE(std::string(c.text, c.text + wcslen(c.text)));
        // clsid still holds CLSID_Sample when the loop starts, so the first bad text also shows
        // that a failed parse overwrites the output with the null identifier.
        EXPECT_EQ(CLSIDFromString(c.text, &clsid), CO_E_CLASSSTRING);
        EXPECT_EQ(clsid, CLSID_NULL);
    }
    IID iid;
    EXPECT_EQ(IIDFromString(L"{00000000-0000-0000-C000-000000000046}", &iid), S_OK);
    EXPECT_EQ(iid, IID_IUnknown);
    // The same kind of bad text has a different failure code here than with CLSIDFromString.
    EXPECT_EQ(IIDFromString(L"nonsense", &iid), CO_E_IIDSTRING);

    // The callee allocates this text with the task allocator, so the caller must give it back with
    // CoTaskMemFree.
    LPOLESTR psz = nullptr;
    ASSERT_EQ(StringFromCLSID(IID_IStorage, &psz), S_OK);
    EXPECT_STREQ(psz, L"{0000000B-0000-0000-C000-000000000046}");
    CoTaskMemFree(psz);
}

TEST(Guid, NewIdentifiersAreRandomVersionFour)
{
    std::set<std::wstring> seen;
    for (int i = 0; i < 200; ++i) {
        GUID g;
        ASSERT_EQ(CoCreateGuid(&g), S_OK);
        // The top four bits of Data3 hold the version, 4 for random identifiers. The top two bits
        // of Data4[0] hold the variant and must be binary 10, which the mask 0xC0 leaves as 0x80.
        EXPECT_EQ(g.Data3 >> 12, 4);
        EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
        OLECHAR sz[39];
        StringFromGUID2(g, sz, 39);
        // insert reports false in second when the text is already in the set, so a repeated
        // identifier fails here.
        EXPECT_TRUE(seen.insert(sz).second);
    }
}

TEST(Apartment, InitialisationCountsPerThreadAndKeepsItsModel)
{
    // Apartment state belongs to a thread, so a new thread starts with none, whatever the test
    // runner's own thread has done.
    std::thread([] {
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        // Two calls balance the S_OK and the S_FALSE above, since both count as entries. The
        // refused RPC_E_CHANGED_MODE call adds nothing to undo.
        CoUninitialize();
        CoUninitialize();
        // Fully left: another model may now be chosen.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        CoUninitialize();
        // OleInitialize needs a single-threaded apartment, so it succeeds here because the
        // multithreaded one was left just before.
        EXPECT_EQ(OleInitialize(nullptr), S_OK);
        OleUninitialize();
    }).join();
}

TEST(Apartment, CreatingWithoutInitialisingFailsUnlessTheProcessHasAMultithreadedApartment)
{
    // This part must run while no multithreaded apartment exists in the process. Otherwise the
    // thread would count as a member of it and get the other failure code.
    std::thread([] {
        void *pv = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_Sample, nullptr, CLSCTX_ALL, IID_IUnknown, &pv), CO_E_NOTINITIALIZED);
    }).join();

    std::mutex m;
    std::condition_variable cv;
    bool entered = false, done = false;
    std::thread mta([&] {
        // The apartment is entered before entered is set, so it exists by the time the main thread
        // is let through.
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        std::unique_lock<std::mutex> lock(m);
        entered = true;
        cv.notify_all();
        // Waiting releases the mutex, which lets the main thread see entered and later set done.
        // The thread stays in its apartment until then, keeping it alive for the check between.
        cv.wait(lock, [&] { return done; });
        CoUninitialize();
    });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return entered; });
    }
    std::thread([] {
        void *pv = nullptr;
        // This thread has not initialised COM either, but now it is taken as part of the
        // multithreaded apartment. The call gets as far as looking up the class, which nobody has
        // registered.
        EXPECT_EQ(CoCreateInstance(CLSID_Sample, nullptr, CLSCTX_ALL, IID_IUnknown, &pv), REGDB_E_CLASSNOTREG);
    }).join();
    {
        std::lock_guard<std::mutex> lock(m);
        // Setting the flag under the mutex keeps it from falling between the waiter's test of done
        // and its going to sleep, where the notification would be lost.
        done = true;
    }
    cv.notify_all();
    // The thread uses m, cv and the flags by reference, so it must end before these locals go out
    // of scope.
    mta.join();
}

namespace {

// A hand-written class object and object, the way a library without ATL does it.
class Counter final : public IPersist {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IPersist) {
            *ppv = static_cast<IPersist *>(this);
            // A successful query hands the caller a reference of its own, to be released
            // separately. A refused one stores null and leaves the count alone.
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The new count is kept in a local because m_refs no longer exists after the object
        // deletes itself.
        ULONG n = --m_refs;
        if (n == 0) delete this;
        return n;
    }
    STDMETHODIMP GetClassID(CLSID *p) override
    {
        *p = CLSID_Sample;
        return S_OK;
    }
    // Constructor and destructor keep this equal to the number of objects alive, so a test can see
    // a leaked reference as a count that stays above 0.
    static int s_live;
    Counter() { ++s_live; }
    ~Counter() { --s_live; }

private:
    // A new object starts without a reference, so its creator must call AddRef before anything
    // that may call Release.
    ULONG m_refs = 0;
};
int Counter::s_live = 0;

class CounterFactory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory *>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    // The factory does not delete itself at 0, because the test keeps it as a local variable. The
    // count serves to show who still holds it.
    STDMETHODIMP_(ULONG) Release() override { return --m_refs; }
    STDMETHODIMP CreateInstance(IUnknown *pOuter, REFIID riid, void **ppv) override
    {
        if (pOuter) return CLASS_E_NOAGGREGATION;
        auto *p = new Counter;
        // This temporary reference covers the query. On success the count goes 1, 2 and back to 1,
        // leaving the caller's reference. On failure it goes from 1 to 0, and Release destroys the
        // object.
        p->AddRef();
        HRESULT hr = p->QueryInterface(riid, ppv);
        p->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
    ULONG m_refs = 0;
};

} // namespace

TEST(ClassTable, RegisteredClassObjectsCreateUntilRevoked)
{
    ComScope com;
    CounterFactory factory;
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_Sample, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    // The class table holds one reference to the factory for as long as the registration lasts.
    EXPECT_EQ(factory.m_refs, 1u);
    {
        // The smart pointer lives in an inner block so that its reference is gone before the live
        // count is checked for 0.
        CComPtr<IPersist> sp;
        ASSERT_EQ(sp.CoCreateInstance(CLSID_Sample), S_OK);
        CLSID clsid;
        EXPECT_EQ(sp->GetClassID(&clsid), S_OK);
        EXPECT_EQ(clsid, CLSID_Sample);
        EXPECT_EQ(Counter::s_live, 1);
        CComPtr<IStorage> none;
        EXPECT_EQ(sp.QueryInterface(&none), E_NOINTERFACE);
        // Asking for another interface than IUnknown while aggregating is refused.
        void *pv = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_Sample, sp, CLSCTX_ALL, IID_IPersist, &pv), CLASS_E_NOAGGREGATION);
    }
    EXPECT_EQ(Counter::s_live, 0);
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    EXPECT_EQ(factory.m_refs, 0u);
    // A cookie stands for one registration and is dead once revoked. Revoking must also have
    // dropped the table's reference, as the count of 0 shows.
    EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
    void *pv = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_Sample, nullptr, CLSCTX_ALL, IID_IUnknown, &pv), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(pv, nullptr);
}

TEST(TaskMemory, AllocatesReallocatesAndFreesNull)
{
    auto *p = static_cast<char *>(CoTaskMemAlloc(16));
    ASSERT_NE(p, nullptr);
    strcpy(p, "abc");
    // The block may move when it grows, so the old pointer must be replaced by the result. The old
    // contents come along.
    p = static_cast<char *>(CoTaskMemRealloc(p, 4096));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "abc");
    CoTaskMemFree(p);
    CoTaskMemFree(nullptr);
    IMalloc *pMalloc = nullptr;
    ASSERT_EQ(CoGetMalloc(MEMCTX_TASK, &pMalloc), S_OK);
    void *q = pMalloc->Alloc(8);
    // The allocator may round a request up, so the size is checked as at least 8 rather than
    // exactly 8.
    EXPECT_GE(pMalloc->GetSize(q), 8u);
    pMalloc->Free(q);
    pMalloc->Release();
}

TEST(Bstr, LengthsCountCharactersAndBytesWithEmbeddedNulls)
{
    // The length is given because a plain SysAllocString would stop at the embedded null and keep
    // just "a".
    BSTR b = SysAllocStringLen(L"a\0b", 3);
    EXPECT_EQ(SysStringLen(b), 3u);
    EXPECT_EQ(SysStringByteLen(b), 3 * sizeof(OLECHAR));
    // A terminator follows the three counted characters and is not part of either length.
    EXPECT_EQ(b[3], 0);
    // The source lies in the very string being replaced, so the new text has to be copied before
    // the old one is freed.
    EXPECT_TRUE(SysReAllocString(&b, b + 2));  // from inside itself
    EXPECT_STREQ(b, L"b");
    SysFreeString(b);

    BSTR bytes = SysAllocStringByteLen("hello", 5);
    EXPECT_EQ(SysStringByteLen(bytes), 5u);
    // The character length is the byte length divided by the character size, rounded down. With
    // two-byte characters, 5 bytes count as 2.
    EXPECT_EQ(SysStringLen(bytes), 5 / sizeof(OLECHAR));
    EXPECT_EQ(memcmp(bytes, "hello", 5), 0);
    EXPECT_EQ(reinterpret_cast<const char *>(bytes)[5], 0);
    SysFreeString(bytes);

    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    // An empty string is a real allocation of length 0, unlike the null that SysAllocString
    // returns for null input. Both report length 0.
    BSTR empty = SysAllocString(L"");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    SysFreeString(empty);
    SysFreeString(nullptr);
}

TEST(Variant, ChangeTypeConvertsRoundsAndReportsOverflowAndMismatch)
{
    struct Case {
        const char *what;
        VARIANT src;
        VARTYPE to;
        HRESULT hr;
        const wchar_t *text;  // the result as text, for a successful case
    };
    auto i4 = [](LONG v) { VARIANT x; VariantInit(&x); x.vt = VT_I4; x.lVal = v; return x; };
    auto r8 = [](double v) { VARIANT x; VariantInit(&x); x.vt = VT_R8; x.dblVal = v; return x; };
    // The variant owns the string allocated here; the loop below frees it by clearing the source.
    auto str = [](const wchar_t *s) { VARIANT x; VariantInit(&x); x.vt = VT_BSTR; x.bstrVal = SysAllocString(s); return x; };
    auto bol = [](bool v) { VARIANT x; VariantInit(&x); x.vt = VT_BOOL; x.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE; return x; };
    VARIANT empty;
    VariantInit(&empty);
    VARIANT null;
    VariantInit(&null);
    // VT_EMPTY and VT_NULL are told apart in conversion: empty becomes 0, while null has no
    // integer value and is a type mismatch.
    null.vt = VT_NULL;
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Currency keeps four
    // decimals, so 1.23456 becomes 1.2346. A short ends at 32767, so 40000 overflows. True is
    // stored as -1, which is why it shows as "-1" in text and as a number.
    Case cases[] = {
        { "int to text", i4(-42), VT_BSTR, S_OK, L"-42" },
        { "real to text", r8(0.1), VT_BSTR, S_OK, L"0.1" },
        { "big real to text", r8(1e20), VT_BSTR, S_OK, L"1E+20" },
        { "half rounds to even", r8(2.5), VT_I4, S_OK, L"2" },
        { "other half rounds to even", r8(3.5), VT_I4, S_OK, L"4" },
        { "negative half", r8(-2.5), VT_I2, S_OK, L"-2" },
        { "too big for a short", i4(40000), VT_I2, DISP_E_OVERFLOW, nullptr },
        { "negative to unsigned", i4(-1), VT_UI4, DISP_E_OVERFLOW, nullptr },
        { "text to int", str(L"  123 "), VT_I4, S_OK, L"123" },
        { "text to real", str(L"2.75"), VT_R8, S_OK, L"2.75" },
        { "text that is no number", str(L"12abc"), VT_I4, DISP_E_TYPEMISMATCH, nullptr },
        { "empty text", str(L""), VT_I4, DISP_E_TYPEMISMATCH, nullptr },
        { "text true to bool", str(L"True"), VT_BOOL, S_OK, L"-1" },
        { "bool to text", bol(true), VT_BSTR, S_OK, L"-1" },
        { "bool to int", bol(true), VT_I4, S_OK, L"-1" },
        { "empty to int", empty, VT_I4, S_OK, L"0" },
        { "null to int", null, VT_I4, DISP_E_TYPEMISMATCH, nullptr },
        { "int to currency", i4(7), VT_CY, S_OK, L"7" },
        { "real to currency text", r8(1.23456), VT_CY, S_OK, L"1.2346" },
    };
    // The reference is not const because clearing the source at the end of each round changes it.
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        VARIANT out;
        VariantInit(&out);
        EXPECT_EQ(VariantChangeType(&out, &c.src, 0, c.to), c.hr);
        if (c.text != nullptr) {
            EXPECT_EQ(out.vt, c.to);
            VARIANT text;
            VariantInit(&text);
            // A second conversion to text lets one column of expected strings serve for results of
            // different types.
            ASSERT_EQ(VariantChangeType(&text, &out, 0, VT_BSTR), S_OK);
            EXPECT_STREQ(text.bstrVal, c.text);
            VariantClear(&text);
        } else {
            // A failed conversion must leave the destination as VariantInit set it.
            EXPECT_EQ(out.vt, VT_EMPTY);
        }
        VariantClear(&out);
        VariantClear(&c.src);
    }
}

TEST(Variant, CopyTakesItsOwnStringAndReferenceAndChangeTypeMayWorkInPlace)
{
    VARIANT a;
    VariantInit(&a);
    a.vt = VT_BSTR;
    a.bstrVal = SysAllocString(L"text");
    VARIANT b;
    VariantInit(&b);
    ASSERT_EQ(VariantCopy(&b, &a), S_OK);
    // Different pointers with equal text show a deep copy, so clearing a leaves b's string intact.
    EXPECT_NE(b.bstrVal, a.bstrVal);
    EXPECT_STREQ(b.bstrVal, L"text");
    VariantClear(&a);
    EXPECT_EQ(a.vt, VT_EMPTY);

    // By reference to a value variant.
    LONG value = 5;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_I4 | VT_BYREF;
    ref.plVal = &value;
    // The old string in b is freed by the copy itself. VT_BYREF is followed, so b gets the value 5
    // and no longer depends on the local variable.
    ASSERT_EQ(VariantCopyInd(&b, &ref), S_OK);
    EXPECT_EQ(b.vt, VT_I4);
    EXPECT_EQ(b.lVal, 5);
    // Source and destination are the same variant, so the number must be read before the text "5"
    // replaces it.
    ASSERT_EQ(VariantChangeType(&b, &b, 0, VT_BSTR), S_OK);
    EXPECT_STREQ(b.bstrVal, L"5");
    VariantClear(&b);

    VARIANT bad;
    VariantInit(&bad);
    bad.vt = 0x0FFF;
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
}

TEST(SafeArray, HoldsCopiesOfStringsAndChecksBounds)
{
    // Lower bound 1 and 3 elements give the valid indices 1 to 3, so index 4 below is out of
    // range.
    SAFEARRAY *psa = SafeArrayCreateVector(VT_BSTR, 1, 3);
    ASSERT_NE(psa, nullptr);
    LONG lb = 0, ub = 0;
    SafeArrayGetLBound(psa, 1, &lb);
    SafeArrayGetUBound(psa, 1, &ub);
    EXPECT_EQ(lb, 1);
    EXPECT_EQ(ub, 3);
    BSTR s = SysAllocString(L"two");
    LONG i = 2;
    EXPECT_EQ(SafeArrayPutElement(psa, &i, s), S_OK);
    // The array made its own copy when the element was put in, so the caller still owns s and
    // frees it.
    SysFreeString(s);
    BSTR got = nullptr;
    EXPECT_EQ(SafeArrayGetElement(psa, &i, &got), S_OK);
    EXPECT_STREQ(got, L"two");
    // Reading an element also yields a fresh copy, which the reader must free.
    SysFreeString(got);
    i = 4;
    EXPECT_EQ(SafeArrayGetElement(psa, &i, &got), DISP_E_BADINDEX);

    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_BSTR;
    // From here the variant owns the array, and clearing it destroys psa. No separate
    // SafeArrayDestroy may follow.
    v.parray = psa;
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &v), S_OK);
    EXPECT_NE(copy.parray, psa);
    VariantClear(&v);
    i = 2;
    EXPECT_EQ(SafeArrayGetElement(copy.parray, &i, &got), S_OK);
    EXPECT_STREQ(got, L"two");
    SysFreeString(got);
    void *pData = nullptr;
    // Accessing the data locks the array until the matching unaccess call. Destroying it in
    // between is refused, and afterwards VariantClear can free it.
    SafeArrayAccessData(copy.parray, &pData);
    EXPECT_EQ(SafeArrayDestroy(copy.parray), DISP_E_ARRAYISLOCKED);
    SafeArrayUnaccessData(copy.parray);
    EXPECT_EQ(VariantClear(&copy), S_OK);

    // Each bound is a count followed by a lower limit: the first dimension runs from 0 to 1, the
    // second from 10 to 12. Dimensions are numbered from 1 in the bound queries.
    SAFEARRAYBOUND bounds[2] = { { 2, 0 }, { 3, 10 } };
    SAFEARRAY *grid = SafeArrayCreate(VT_I4, 2, bounds);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(SafeArrayGetDim(grid), 2u);
    SafeArrayGetLBound(grid, 2, &lb);
    EXPECT_EQ(lb, 10);
    LONG idx[2] = { 12, 1 };  // the last dimension first
    LONG val = 99;
    // A LONG element is passed by address, whereas the string elements above were passed as the
    // BSTR itself.
    EXPECT_EQ(SafeArrayPutElement(grid, idx, &val), S_OK);
    LONG back = 0;
    EXPECT_EQ(SafeArrayGetElement(grid, idx, &back), S_OK);
    EXPECT_EQ(back, 99);
    SafeArrayDestroy(grid);
}
