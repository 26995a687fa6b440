// The template library: smart pointers and strings, interface maps,
// CComObject's construction, and classes found by the class table.
#include <atlcom.h>
#include "OleTestUtil.h"

namespace {

// {B7E3C3A1-5A5E-4C1B-9A7E-2F4D1C0B9A01}
DEFINE_GUID(CLSID_Shape, 0xB7E3C3A1, 0x5A5E, 0x4C1B, 0x9A, 0x7E, 0x2F, 0x4D, 0x1C, 0x0B, 0x9A, 0x01);
// {B7E3C3A1-5A5E-4C1B-9A7E-2F4D1C0B9A02}
DEFINE_GUID(IID_IShape, 0xB7E3C3A1, 0x5A5E, 0x4C1B, 0x9A, 0x7E, 0x2F, 0x4D, 0x1C, 0x0B, 0x9A, 0x02);

// The interface the tests create, query and count references on. Apart from IUnknown it has only
// Area, whose result comes back through the pointer.
struct DECLSPEC_NOVTABLE IShape : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Area(LONG *pArea) = 0;
};

} // namespace
// Ties the identifier to the type, so that the smart pointers can ask for IShape without being
// given an IID.
VN_DEFINE_UUIDOF(IShape, IID_IShape)

namespace {

// Raised by a successful FinalConstruct and lowered by FinalRelease, so a test that leaks no
// object finds 0 at its end.
int g_liveShapes = 0;
bool g_failConstruct = false;

// The class itself stays abstract: CComObject derives from it and supplies the IUnknown methods
// using the interface map. IPersist is reached through IPersistStream, which derives from it, so
// both answers point into the same base.
class ATL_NO_VTABLE CShape : public CComObjectRootEx<CComMultiThreadModel>,
                             public CComCoClass<CShape, &CLSID_Shape>,
                             public IShape,
                             public IPersistStream {
public:
    DECLARE_REGISTRY(CShape, L"Vectrine.TestShape.1", L"Vectrine.TestShape", 0, 0)
    DECLARE_NOT_AGGREGATABLE(CShape)
    DECLARE_PROTECT_FINAL_CONSTRUCT()

    BEGIN_COM_MAP(CShape)
        COM_INTERFACE_ENTRY(IShape)
        COM_INTERFACE_ENTRY(IPersistStream)
        COM_INTERFACE_ENTRY2(IPersist, IPersistStream)
    END_COM_MAP()

    HRESULT FinalConstruct()
    {
        // A failure leaves before the count is raised and before the object is marked as
        // constructed.
        if (g_failConstruct) return E_FAIL;
        ++g_liveShapes;
        m_constructed = true;
        return S_OK;
    }
    void FinalRelease()
    {
        // FinalRelease also runs when FinalConstruct has failed. The flag keeps such an object
        // from lowering a count it never raised.
        if (m_constructed) --g_liveShapes;
    }

    STDMETHODIMP Area(LONG *pArea) override
    {
        *pArea = m_side * m_side;
        return S_OK;
    }
    STDMETHODIMP GetClassID(CLSID *p) override
    {
        *p = CLSID_Shape;
        return S_OK;
    }
    STDMETHODIMP IsDirty() override { return S_FALSE; }
    STDMETHODIMP Load(IStream *) override { return E_NOTIMPL; }
    STDMETHODIMP Save(IStream *, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER *) override { return E_NOTIMPL; }

    LONG m_side = 3;
    bool m_constructed = false;
};

// Enters the class in the table that class lookup goes through, so CoCreateInstance finds it
// without a separate registration step.
OBJECT_ENTRY_AUTO(CLSID_Shape, CShape)

} // namespace

TEST(AtlObject, InterfaceMapAnswersEachInterfaceWithOneIdentity)
{
    CComObject<CShape> *p = nullptr;
    ASSERT_EQ(CComObject<CShape>::CreateInstance(&p), S_OK);
    // A new object starts with no references. The first smart pointer takes the first one, and
    // releasing the last one destroys the object.
    EXPECT_EQ(p->m_dwRef, 0);
    CComPtr<IShape> spShape(p);
    LONG area = 0;
    spShape->Area(&area);
    EXPECT_EQ(area, 9);

    CComQIPtr<IPersist> spPersist(spShape);
    ASSERT_TRUE(spPersist);
    CComQIPtr<IPersistStream> spStream(spShape);
    ASSERT_TRUE(spStream);
    EXPECT_EQ(static_cast<IPersist *>(spStream.p), spPersist.p);
    EXPECT_TRUE(spShape.IsEqualObject(spPersist));
    // IStorage is not in the map, so the query fails and leaves the pointer null.
    CComQIPtr<IStorage> spNone(spShape);
    EXPECT_FALSE(spNone);

    CComPtr<IUnknown> spUnk1, spUnk2;
    // COM requires every interface of an object to give the same IUnknown pointer, since that
    // pointer is the object's identity.
    spShape->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&spUnk1));
    spPersist->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&spUnk2));
    EXPECT_EQ(spUnk1, spUnk2);
    EXPECT_EQ(g_liveShapes, 1);
    // Taken while the object lives, so the count includes its lock on the module. It must be
    // exactly one lower after the last release.
    LONG before = _pAtlModule->GetLockCount();
    spShape.Release();
    spPersist.Release();
    spStream.Release();
    spUnk1.Release();
    spUnk2.Release();
    EXPECT_EQ(g_liveShapes, 0);
    EXPECT_EQ(_pAtlModule->GetLockCount(), before - 1);
}

TEST(AtlObject, FailedFinalConstructGivesNoObject)
{
    g_failConstruct = true;
    // Starts as a pointer that is not null, so the null found below must have been written by the
    // failed call.
    CComObject<CShape> *p = reinterpret_cast<CComObject<CShape> *>(1);
    EXPECT_EQ(CComObject<CShape>::CreateInstance(&p), E_FAIL);
    EXPECT_EQ(p, nullptr);
    CComPtr<IShape> sp;
    EXPECT_EQ(CShape::CreateInstance(&sp), E_FAIL);
    // The flag is global and must be reset, or later tests could create no shape.
    g_failConstruct = false;
    EXPECT_EQ(g_liveShapes, 0);
}

TEST(AtlObject, AutoEntryMakesTheClassCreatableByIdentifierAndProgID)
{
    // Declared first and so destroyed last, after the smart pointers below have released their
    // objects.
    ComScope com;
    CComPtr<IShape> sp;
    ASSERT_EQ(sp.CoCreateInstance(CLSID_Shape), S_OK);
    LONG area = 0;
    sp->Area(&area);
    EXPECT_EQ(area, 9);

    CLSID clsid;
    // ProgIDs match without regard to case. This one is the name without a version, while
    // ProgIDFromCLSID below returns the one with it.
    EXPECT_EQ(CLSIDFromProgID(L"vectrine.testshape", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_Shape);
    EXPECT_EQ(CLSIDFromString(L"Vectrine.TestShape.1", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_Shape);
    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_Shape, &progId), S_OK);
    EXPECT_STREQ(progId, L"Vectrine.TestShape.1");
    // The string was allocated for the caller, who frees it with the COM allocator.
    CoTaskMemFree(progId);

    CComPtr<IPersist> spByProgId;
    EXPECT_EQ(spByProgId.CoCreateInstance(L"Vectrine.TestShape"), S_OK);

    // Not aggregatable.
    CComPtr<IUnknown> spUnk;
    // Passing an outer object asks for aggregation, which the class declares it does not support.
    EXPECT_EQ(CoCreateInstance(CLSID_Shape, sp, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void **>(&spUnk)), CLASS_E_NOAGGREGATION);
    CComPtr<IClassFactory> spFactory;
    ASSERT_EQ(CoGetClassObject(CLSID_Shape, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, reinterpret_cast<void **>(&spFactory)), S_OK);
    CComPtr<IStorage> spWrong;
    // The factory can make the object, but an interface outside its map must still be refused.
    EXPECT_EQ(spFactory->CreateInstance(nullptr, IID_IStorage, reinterpret_cast<void **>(&spWrong)), E_NOINTERFACE);
}

// Registered by a script, which needs the registrar component this system has not.
class ATL_NO_VTABLE CScripted : public CComObjectRootEx<CComMultiThreadModel> {
public:
    // Makes UpdateRegistry run the registration script in resource 101, so the class reports the
    // same error as the direct module calls.
    DECLARE_REGISTRY_RESOURCEID(101)
};

TEST(AtlModule, RegistrationScriptsFailAsWithoutTheRegistrar)
{
    EXPECT_EQ(_pAtlModule->UpdateRegistryFromResourceS(101, TRUE), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(_pAtlModule->UpdateRegistryFromResourceD(101, FALSE), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CScripted::UpdateRegistry(TRUE), REGDB_E_CLASSNOTREG);
    {
        CComModule module;
        EXPECT_EQ(module.RegisterServer(TRUE), REGDB_E_CLASSNOTREG);
        EXPECT_EQ(module.UnregisterServer(TRUE), REGDB_E_CLASSNOTREG);
    }
    // A class with nothing to register succeeds at it.
    EXPECT_EQ(CShape::UpdateRegistry(TRUE), S_OK);
}

TEST(AtlPointers, AssignmentAttachDetachAndCopyKeepCountsRight)
{
    CComObject<CShape> *p = nullptr;
    ASSERT_EQ(CComObject<CShape>::CreateInstance(&p), S_OK);
    // Keeps the object alive after the block, so that its count can still be read there.
    p->AddRef();  // the test's own reference
    {
        CComPtr<IShape> a(p);
        EXPECT_EQ(p->m_dwRef, 2);
        CComPtr<IShape> b = a;
        EXPECT_EQ(p->m_dwRef, 3);
        // A move hands the reference over: the count stays at 3 and b becomes null.
        CComPtr<IShape> c(std::move(b));
        EXPECT_EQ(p->m_dwRef, 3);
        EXPECT_FALSE(b);
        a = c;  // same object
        EXPECT_EQ(p->m_dwRef, 3);
        // Detach gives up the pointer without releasing it, and Attach takes it back without
        // adding a reference, so the pair leaves the count at 3.
        IShape *raw = c.Detach();
        EXPECT_EQ(p->m_dwRef, 3);
        c.Attach(raw);
        IShape *out = nullptr;
        // CopyTo adds a reference for the receiver, who has to release it.
        c.CopyTo(&out);
        EXPECT_EQ(p->m_dwRef, 4);
        out->Release();
        CComPtr<IUnknown> unk = a;  // an interface to its base
        EXPECT_EQ(p->m_dwRef, 4);
    }
    EXPECT_EQ(p->m_dwRef, 1);
    p->Release();
    EXPECT_EQ(g_liveShapes, 0);
}

TEST(AtlStrings, ComBstrAppendsComparesAndRoundTripsThroughAStream)
{
    CComBSTR a(L"Layer");
    a += L" ";
    a.Append(L"one");
    a.Append(L'!');
    // Five letters, a space, three letters and the mark make 10.
    EXPECT_EQ(a.Length(), 10u);
    EXPECT_TRUE(a == L"Layer one!");
    CComBSTR b = a;
    // Each object owns a string of its own, since each frees it when it goes.
    EXPECT_NE(b.m_str, a.m_str);
    EXPECT_TRUE(a == b);
    // A null string counts as empty in comparisons, with an empty text as well as with nullptr.
    CComBSTR empty;
    EXPECT_TRUE(empty == CComBSTR(L""));
    EXPECT_TRUE(empty == nullptr);
    CComBSTR narrow("caf\xe9");  // the ANSI code page
    EXPECT_TRUE(narrow == L"caf\u00e9");
    CComBSTR fromGuid(IID_IUnknown);
    EXPECT_TRUE(fromGuid == L"{00000000-0000-0000-C000-000000000046}");

    CComPtr<IStream> spStream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &spStream), S_OK);
    CComBSTR wide(L"\U0001F600x");
    ASSERT_EQ(wide.WriteToStream(spStream), S_OK);
    ASSERT_EQ(empty.WriteToStream(spStream), S_OK);
    STATSTG st;
    // An empty string writes only its four length bytes, with no terminator.
    spStream->Stat(&st, STATFLAG_NONAME);
    // Length, then the text as UTF-16 with its terminator (a pair and one unit).
    EXPECT_EQ(st.cbSize.QuadPart, 4u + 8u + 4u);
    LARGE_INTEGER zero = {};
    spStream->Seek(zero, STREAM_SEEK_SET, nullptr);
    // Starts with text, so the null found below shows that the read replaced it.
    CComBSTR back, backEmpty(L"x");
    ASSERT_EQ(back.ReadFromStream(spStream), S_OK);
    EXPECT_TRUE(back == wide);
    ASSERT_EQ(backEmpty.ReadFromStream(spStream), S_OK);
    EXPECT_EQ(backEmpty.m_str, nullptr);

    // A damaged length asks for no more than the stream holds.
    CComPtr<IStream> spBad;
    CreateStreamOnHGlobal(nullptr, TRUE, &spBad);
    // Read as a little-endian number the length is 0x7FFFFFFF, yet only two bytes follow it. The
    // read must report a fault rather than trust the number.
    BYTE huge[6] = { 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0 };
    spBad->Write(huge, sizeof(huge), nullptr);
    spBad->Seek(zero, STREAM_SEEK_SET, nullptr);
    CComBSTR none;
    EXPECT_EQ(none.ReadFromStream(spBad), STG_E_READFAULT);
}

TEST(AtlVariant, HoldsValuesAndConverts)
{
    CComVariant v(42);
    EXPECT_EQ(v.vt, VT_I4);
    // The conversion happens in place: the same variant changes from a number to a string it owns.
    EXPECT_EQ(v.ChangeType(VT_BSTR), S_OK);
    EXPECT_STREQ(v.bstrVal, L"42");
    CComVariant w(L"42");
    EXPECT_TRUE(v == w);
    // Assigning a number must also change the type, which was a string until now.
    v = 2.5;
    EXPECT_EQ(v.vt, VT_R8);
    CComVariant copy(v);
    EXPECT_TRUE(copy == v);
    VARIANT out;
    VariantInit(&out);
    // Detach moves the value out and leaves the source empty, so the two never own it together.
    EXPECT_EQ(copy.Detach(&out), S_OK);
    EXPECT_EQ(copy.vt, VT_EMPTY);
    EXPECT_EQ(out.dblVal, 2.5);
}
