// Pins found by index, identifier, type and identity on a test filter;
// devices found by friendly name and class identifier among registered test
// devices; filter walks along connections; and the DV device search.
#include "ExportTestSupport.h"
#include "export/dx/CaptureDeviceList.h"
#include "export/dx/DXFilter.h"
#include "export/dx/DXGetSystemDeviceList.h"
#include "export/dx/DXFilterVisitor.h"
#include "export/dx/DXFindDVDevice.h"
#include "export/dx/DXFindSystemDevice.h"
#include "export/dx/DXPinFinders.h"

#include <gtest/gtest.h>
#include <streams.h>
#include <uuids.h>
#include <vnsysdevices.h>

#include <memory>
#include <vector>

using namespace QuarnAV::DX;

namespace DXDeviceLookupTests {

// An input pin that accepts any media type, so that connections in these tests depend on the
// wiring alone and not on what the output offers.
class TestInput : public CBaseInputPin
{
public:
    TestInput(CBaseFilter* filter, CCritSec* lock, LPCWSTR name) : CBaseInputPin(L"in", filter, lock, &m_hr, name) {}
    HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
    HRESULT m_hr = S_OK;
};

class TestOutput : public CBaseOutputPin
{
public:
    TestOutput(CBaseFilter* filter, CCritSec* lock, LPCWSTR name, const GUID& major)
        : CBaseOutputPin(L"out", filter, lock, &m_hr, name), m_major(major)
    {
    }
    HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
    HRESULT GetMediaType(int position, CMediaType* type) override
    {
        // One type is offered, at position 0. VFW_S_NO_MORE_ITEMS is a success code, so code that
        // walks the types has to compare with S_OK and not rely on SUCCEEDED to know when to stop.
        if (position != 0)
            return VFW_S_NO_MORE_ITEMS;
        type->InitMediaType();
        type->SetType(&m_major);
        return S_OK;
    }
    // The base class calls this while a connection agrees on an allocator. Success without setting
    // anything is enough, as no samples flow here, whereas a failure would make the connection
    // fail.
    HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES*) override { return S_OK; }
    HRESULT m_hr = S_OK;
    GUID m_major;
};

DEFINE_GUID(CLSID_TestPins, 0x5e1f0a01, 0x3c2d, 0x4b4a, 0x9e, 0x11, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70);

// Pins in, out (audio), in, out (video).
class PinFilter : public CBaseFilter
{
public:
    // Inputs and outputs alternate so that a pin's place in the filter differs from its place
    // among pins of its direction: In 2 is pin 2 but input 1, and Out 2 is pin 3 but output 1.
    PinFilter() : CBaseFilter(L"pins", nullptr, &m_lock, CLSID_TestPins)
    {
        m_pins.push_back(std::make_unique<TestInput>(this, &m_lock, L"In 1"));
        m_pins.push_back(std::make_unique<TestOutput>(this, &m_lock, L"Out 1", MEDIATYPE_Audio));
        m_pins.push_back(std::make_unique<TestInput>(this, &m_lock, L"In 2"));
        m_pins.push_back(std::make_unique<TestOutput>(this, &m_lock, L"Out 2", MEDIATYPE_Video));
    }
    int GetPinCount() override { return int(m_pins.size()); }
    CBasePin* GetPin(int n) override { return n >= 0 && n < GetPinCount() ? m_pins[n].get() : nullptr; }

private:
    // Comes before m_pins so that it outlives the pins, which were given its address.
    CCritSec m_lock;
    std::vector<std::unique_ptr<CBasePin>> m_pins;
};

CComPtr<IBaseFilter> NewPinFilter()
{
    // The filter is created with a count of zero; the query into this pointer adds the first
    // reference, and releasing the last one deletes the filter along with its pins.
    CComPtr<IBaseFilter> filter;
    (new PinFilter)->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter));
    return filter;
}

std::wstring NameOf(IPin* pin)
{
    PIN_INFO info {};
    pin->QueryPinInfo(&info);
    // QueryPinInfo returns the filter with a reference added. Without this release each call would
    // leave one behind and the filter would never be deleted.
    if (info.pFilter)
        info.pFilter->Release();
    return info.achName;
}

TEST(PinFinders, ByIndexIdTypeAndIdentity)
{
    exporttest::EnsureCom();
    CComPtr<IBaseFilter> filter = NewPinFilter();
    CComPtr<IPin> pin;
    // The index counts pins of the wanted direction only, from 0. With false for outputs, index 1
    // skips Out 1 and both inputs and reaches Out 2.
    ASSERT_EQ(CDXFindPinFromIndex::StaticFind(filter, 1, false, &pin), S_OK);
    EXPECT_EQ(NameOf(pin), L"Out 2");
    pin.Release();
    // The two inputs have indexes 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(CDXFindPinFromIndex::StaticFind(filter, 2, true, &pin), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    EXPECT_EQ(CDXFindPinFromIndex::StaticFind(nullptr, 0, true, &pin), E_FAIL);

    // A base class pin uses its name as its identifier, and the search ignores case: "IN 2" finds
    // In 2.
    ASSERT_EQ(CDXFindPinFromId::StaticFind(filter, L"IN 2", true, &pin), S_OK);
    EXPECT_EQ(NameOf(pin), L"In 2");
    long index = -1;
    // The reverse of the search by index, again counted within one direction: In 2 is the second
    // input and gives 1, though it is pin 2 of the filter.
    EXPECT_EQ(CDXFindPinIndexFromPin::StaticFind(filter, pin, true, index), S_OK);
    EXPECT_EQ(index, 1);
    pin.Release();

    // A match is answered with 2, which is a success code but not S_OK, so callers have to test
    // with SUCCEEDED. Null for category and major type leaves both open, and the first output
    // wins.
    EXPECT_EQ(CDXFindPinFromType::StaticFind(filter, nullptr, nullptr, false, &pin), 2);
    EXPECT_EQ(NameOf(pin), L"Out 1");
    // Out 1 offers audio alone, so asking for video passes over it.
    EXPECT_EQ(CDXFindPinFromType::StaticFind(filter, nullptr, &MEDIATYPE_Video, false, &pin), 2);
    EXPECT_EQ(NameOf(pin), L"Out 2");
    // A wanted category against pins that report none.
    EXPECT_EQ(CDXFindPinFromType::StaticFind(filter, &PIN_CATEGORY_CAPTURE, nullptr, false, &pin),
              HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    EXPECT_EQ(pin, nullptr);
    EXPECT_EQ(FilterSupportsAudio(filter), S_OK);
    EXPECT_EQ(FilterIsDVSource(filter), S_FALSE);

    CDXFilter wrapper(filter, L"pins");
    CComPtr<IBaseFilter> downstream;
    // An output that is not connected is no error: the call succeeds and the pointer stays null,
    // so callers have to check both.
    EXPECT_EQ(wrapper.GetDownstreamFilter(0, &downstream), S_OK);
    EXPECT_EQ(downstream, nullptr);
}

// Makes PinFilters for CoCreateInstance.
class PinFilterFactory : public IClassFactory
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (!IsEqualGUID(riid, IID_IUnknown) && !IsEqualGUID(riid, IID_IClassFactory))
            return E_NOINTERFACE;
        *object = this;
        return S_OK;
    }
    // Fixed answers, because the factory lives on the test's stack and must not be deleted by its
    // count. For the same reason QueryInterface adds no reference.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID riid, void** object) override
    {
        // As in NewPinFilter, the query adds the first reference to the new filter, and that
        // reference belongs to the caller.
        return (new PinFilter)->NonDelegatingQueryInterface(riid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

TEST(DeviceLookup, ByNameLastNamesakeAndByClassFirst)
{
    exporttest::EnsureCom();
    PinFilterFactory factory;
    DWORD registration = 0;
    // From here on COM can create the test class through the factory, which the devices registered
    // below with the same class identifier depend on.
    ASSERT_EQ(CoRegisterClassObject(CLSID_TestPins, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &registration),
              S_OK);
    // The two names differ in case alone. A search that ignores case matches both, and the exact
    // spelling read back tells which device was taken.
    const DWORD first = VnRegisterSystemDevice(CLSID_AudioInputDeviceCategory, L"Line Card", L"test:1", CLSID_TestPins);
    const DWORD second = VnRegisterSystemDevice(CLSID_AudioInputDeviceCategory, L"line card", L"test:2", CLSID_TestPins);

    CDXFilter found;
    ASSERT_EQ(CDXFindSystemDevice::StaticFind(CLSID_AudioInputDeviceCategory, L"LINE CARD", found), S_OK);
    CString name;
    found.GetFriendlyName(name);
    // The lower-case spelling belongs to the second device, so among namesakes the last one wins.
    EXPECT_EQ(name, CString(L"line card"));
    EXPECT_EQ(CDXFindSystemDevice::StaticFind(CLSID_AudioInputDeviceCategory, L"Other", found),
              HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    EXPECT_EQ(CDXFindSystemDevice::StaticFind(CLSID_AudioCompressorCategory, L"Line Card", found),
              HRESULT_FROM_WIN32(ERROR_NOT_FOUND));

    CDXFilter byClass;
    // By class identifier the order is the other way round: both devices match, and the first one
    // registered supplies the name.
    ASSERT_EQ(byClass.Create(CLSID_TestPins, &CLSID_AudioInputDeviceCategory, nullptr), S_OK);
    byClass.GetFriendlyName(name);
    EXPECT_EQ(name, CString(L"Line Card"));
    // With no category there is no device entry to take a name from, and the filter is called
    // "Unknown".
    ASSERT_EQ(byClass.Create(CLSID_TestPins, nullptr, nullptr), S_OK);
    byClass.GetFriendlyName(name);
    EXPECT_EQ(name, CString(L"Unknown"));
    ASSERT_EQ(byClass.Create(CLSID_AudioInputDeviceCategory, L"line CARD"), S_OK);
    EXPECT_TRUE(byClass);

    // A device without a name is listed as capture device, not as a name.
    const DWORD unnamed = VnRegisterSystemDevice(CLSID_AudioInputDeviceCategory, L"", L"test:4", CLSID_TestPins);
    CAudioCaptureDeviceList devices;
    ASSERT_EQ(devices.Enumerate(), S_OK);
    CStringList names;
    devices.GetNames(names);
    // Two named devices and the unnamed one, which comes last with an empty string.
    ASSERT_EQ(names.GetCount(), 3);
    EXPECT_EQ(names.GetTail(), CString());
    CComPtr<IBaseFilter> bound;
    EXPECT_EQ(devices.GetEntry(0)->BindFilter(&bound), S_OK);
    // The list still holds three names. Ending with two instead of five shows that this call
    // replaces the contents and leaves out the unnamed device.
    CDXGetSystemDeviceList::StaticGetList(CLSID_AudioInputDeviceCategory, names, 0);
    EXPECT_EQ(names.GetCount(), 2);
    VnRevokeSystemDevice(unnamed);

    // Neither test device carries DV.
    CDXFilter dv;
    const DWORD video = VnRegisterSystemDevice(CLSID_VideoInputDeviceCategory, L"Camera", L"test:3", CLSID_TestPins);
    EXPECT_EQ(CDXFindDVDevice::StaticFind(dv), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    for (DWORD cookie : { first, second, video })
        VnRevokeSystemDevice(cookie);
    // The class is withdrawn while factory still exists, since COM would otherwise keep a pointer
    // to an object that is gone when the test returns.
    CoRevokeClassObject(registration);
}

class Counter : public CDXFilterVisitor
{
public:
    std::vector<IBaseFilter*> visited;

protected:
    HRESULT VisitFilter(IBaseFilter* filter) override
    {
        // Pointers are stored without a reference, so the test has to keep the filters alive while
        // it compares them. Returning 0 lets the walk go on to the next filter.
        visited.push_back(filter);
        return 0;
    }
};

TEST(FilterVisitor, ADiamondVisitsItsMeetingFilterOncePerPath)
{
    exporttest::EnsureCom();
    CComPtr<IGraphBuilder> graph;
    ASSERT_EQ(graph.CoCreateInstance(CLSID_FilterGraph), S_OK);
    CComPtr<IBaseFilter> top = NewPinFilter(), left = NewPinFilter(), right = NewPinFilter(), bottom = NewPinFilter();
    // The filters join the graph before any connection is made, because ConnectDirect works on
    // pins of filters that are in the graph.
    graph->AddFilter(top, L"top");
    graph->AddFilter(left, L"left");
    graph->AddFilter(right, L"right");
    graph->AddFilter(bottom, L"bottom");
    auto connect = [&](IBaseFilter* from, int out, IBaseFilter* to, int in) {
        CComPtr<IPin> output, input;
        CDXFindPinFromIndex::StaticFind(from, out, false, &output);
        CDXFindPinFromIndex::StaticFind(to, in, true, &input);
        // A null media type leaves it to the two pins to agree on one.
        return graph->ConnectDirect(output, input, nullptr);
    };
    ASSERT_EQ(connect(top, 0, left, 0), S_OK);
    ASSERT_EQ(connect(top, 1, right, 0), S_OK);
    ASSERT_EQ(connect(left, 0, bottom, 0), S_OK);
    ASSERT_EQ(connect(right, 0, bottom, 1), S_OK);

    Counter down;
    EXPECT_EQ(down.VisitDownstreamFilters(top), S_OK);
    // Depth first, in pin order: left and what follows it, then right and what follows it. bottom
    // appears twice because the walk keeps no record of filters already seen, and the starting
    // filter is not visited.
    EXPECT_EQ(down.visited, (std::vector<IBaseFilter*> { left, bottom, right, bottom }));
    Counter up;
    EXPECT_EQ(up.VisitUpstreamFilters(bottom), S_OK);
    // Two paths of two filters each: left and top through the first input, right and top through
    // the second.
    EXPECT_EQ(up.visited.size(), 4u);
    Counter none;
    EXPECT_EQ(none.VisitDownstreamFilters(bottom), S_OK);
    EXPECT_TRUE(none.visited.empty());

    CLocateFirstFilterByCLSID locate;
    locate.AddCLSID(CLSID_TestPins);
    CComPtr<IBaseFilter> found;
    GUID clsid {};
    EXPECT_EQ(locate.Find(top, false, &found, &clsid), S_OK);
    // All four filters have this class identifier, so the answer shows the order of the search:
    // top is not considered, and its first neighbour is taken.
    EXPECT_EQ(found, left);
    CDXFilter wrapper(bottom, L"bottom");
    CComPtr<IBaseFilter> upstream;
    EXPECT_EQ(wrapper.GetUpstreamFilter(1, &upstream), S_OK);
    EXPECT_EQ(upstream, right);
    // Connected pins hold references to each other and so keep their filters alive. Removing a
    // filter from the graph disconnects its pins, which lets the filters be freed.
    graph->RemoveFilter(top);
    graph->RemoveFilter(left);
    graph->RemoveFilter(right);
    graph->RemoveFilter(bottom);
}

} // namespace DXDeviceLookupTests
