// Filter creators on a test capture device and the system's tees: stored and
// fallen-back pins per role, custom pins that are refused, the tees' outputs
// by role, a pin as a creator, the device's controls registered with the
// graph, and a connection that finds a free tee output further down.
#include "ExportTestSupport.h"
#include "TestCaptureGraphs.h"
#include "AVPreview/NotifyWindows.h"
#include "export/capture/CaptureDeviceConfig.h"
#include "export/capture/CapturePinRoles.h"
#include "export/graph/DXCreateCaptureFilter.h"
#include "export/graph/DXFilterGraph.h"
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"
#include "export/push/AVPushSource.h"

#include <Common/AppRegistry.h>
#include <gtest/gtest.h>
#include <atlbase.h>
#include <dshow.h>
#include <streams.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::DX;

namespace FilterCreatorsTests {

// Puts a small camera filter, made in memory, through the engine's filter creators, graph and pin
// configuration. The camera owns a Still and a Capture output; an output tells its category
// through a property set, and the tests check whether a pin was picked by that category, by a
// stored name or by being free. Both outputs offer and accept just the format built here, 64 x 48
// pictures of 32 bits. Stored choices live in the user's registry, so the tests that write them
// initialise it first and clear the choice at the end.
CMediaType Rgb32()
{
    CMediaType mt;
    mt.SetType(&MEDIATYPE_Video);
    mt.SetSubtype(&MEDIASUBTYPE_RGB32);
    mt.SetFormatType(&FORMAT_VideoInfo);
    auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    vih->bmiHeader = BITMAPINFOHEADER { sizeof(BITMAPINFOHEADER), 64, 48, 1, 32, BI_RGB };
    vih->bmiHeader.biSizeImage = 64 * 48 * 4;
    mt.SetSampleSize(64 * 48 * 4);
    return mt;
}

// An output of a category (or none) that offers 64 x 48 RGB32 pictures.
class CategoryOutput : public CBaseOutputPin, public IKsPropertySet
{
public:
    // Keeps the category's address and not a copy, so the GUID must outlive the pin. Null stands
    // for a pin without a category.
    CategoryOutput(CBaseFilter* filter, CCritSec* lock, LPCWSTR name, const GUID* category)
        : CBaseOutputPin(L"out", filter, lock, &m_hr, name), m_category(category)
    {
    }
    // The pin class and the property set interface both bring the IUnknown methods, so these three
    // overrides settle them in one place and lead both to the pin's own identity and count.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override { return NonDelegatingQueryInterface(riid, ppv); }
    ULONG STDMETHODCALLTYPE AddRef() override { return CBaseOutputPin::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return CBaseOutputPin::Release(); }
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        // A pin without a category does not show the interface at all, so whoever asks for it
        // learns that there is none, and Get can count on m_category being set.
        if (riid == IID_IKsPropertySet && m_category)
            return GetInterface(static_cast<IKsPropertySet*>(this), ppv);
        return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE Set(REFGUID, DWORD, LPVOID, DWORD, LPVOID, DWORD) override { return E_NOTIMPL; }
    // Answers with the category whatever property is asked for; the caller's buffer must have room
    // for a GUID of 16 bytes.
    HRESULT STDMETHODCALLTYPE Get(REFGUID, DWORD, LPVOID, DWORD, LPVOID data, DWORD, DWORD* returned) override
    {
        std::memcpy(data, m_category, sizeof(GUID));
        *returned = sizeof(GUID);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QuerySupported(REFGUID, DWORD, DWORD*) override { return S_OK; }
    // Compares the whole type, format block included, so RGB32 of another picture size is refused
    // too. S_FALSE counts as a refusal because the base classes look for S_OK.
    HRESULT CheckMediaType(const CMediaType* type) override { return *type == Rgb32() ? S_OK : S_FALSE; }
    HRESULT GetMediaType(int position, CMediaType* type) override
    {
        // Position 0 is the single type on offer; position 1 already ends the enumeration.
        if (position != 0)
            return VFW_S_NO_MORE_ITEMS;
        *type = Rgb32();
        return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES*) override
    {
        // Two buffers of one picture each, 64 * 48 * 4 = 12288 bytes, without alignment or prefix
        // needs. The other side's proposal is not looked at.
        ALLOCATOR_PROPERTIES want { 2, 64 * 48 * 4, 1, 0 }, got {};
        return allocator->SetProperties(&want, &got);
    }
    HRESULT m_hr = S_OK;
    const GUID* m_category;
};

DEFINE_GUID(CLSID_TestCamera, 0x4d3c2b1a, 0x1111, 0x4222, 0x83, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99);

// A camera with a still output (no category) before its capture output.
class Camera : public CBaseFilter
{
public:
    Camera() : CBaseFilter(L"camera", nullptr, &m_lock, CLSID_TestCamera)
    {
        // Still comes first on purpose of the tests: a search that took the first output would
        // return it, while a search by category must pass it over and return Capture.
        m_pins.push_back(std::make_unique<CategoryOutput>(this, &m_lock, L"Still", nullptr));
        m_pins.push_back(std::make_unique<CategoryOutput>(this, &m_lock, L"Capture", &PIN_CATEGORY_CAPTURE));
    }
    int GetPinCount() override { return int(m_pins.size()); }
    // The pointer is lent without a reference, and an index out of range gives null.
    CBasePin* GetPin(int n) override { return n >= 0 && n < GetPinCount() ? m_pins[n].get() : nullptr; }

private:
    CCritSec m_lock;
    // Pins of the base classes pass their reference counting on to the filter, so the camera can
    // own them here and they go when it goes.
    std::vector<std::unique_ptr<CBasePin>> m_pins;
};

CDXFilter NewCamera(const wchar_t* name)
{
    // A new base-class filter starts with a count of zero. This query takes the first reference
    // and leaves it in the smart pointer, so no extra release is needed.
    CComPtr<IBaseFilter> filter;
    (new Camera)->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter));
    return CDXFilter(filter, name);
}

// The id is the name given to the pin's constructor. QueryId allocates it for the caller, so it is
// copied before it is freed.
std::wstring IdOf(IPin* pin)
{
    LPWSTR id = nullptr;
    pin->QueryId(&id);
    std::wstring text = id;
    CoTaskMemFree(id);
    return text;
}

// The graph wants a handler, but no test here looks at its notifications, so the base class's
// behaviour is enough.
class Handler : public CDXFilterGraphNotifyHandler
{
};

using TestGraph = CaptureTest::TestCaptureGraph<CAviCaptureOptions>;

struct FilterCreators : testing::Test
{
    void SetUp() override
    {
        exporttest::EnsureCom();
        InstallNotifyWindows();
    }
};

TEST_F(FilterCreators, CapturePinsComeFromTheStoredRoleOrFallBackForCaptureOnly)
{
    QCAppRegistry::Instance().InitInstance(L"Software\\Quarn", L"Software\\Quarn\\Common", L"VectrineTests", L"1");
    QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    const CString section = CapturePinSection(L"Pin Camera");
    // Still has no category, so getting it for a capture request shows that the stored name
    // decided.
    registry.Set(section, L"VideoCapture", L"Still");

    Kernel::CPtr<CDXCreateVideoCaptureFilter> camera(new CDXCreateVideoCaptureFilter(NewCamera(L"Pin Camera"), nullptr));
    CComPtr<IPin> pin;
    ASSERT_EQ(camera->GetOutputPin(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, &pin), S_OK);
    EXPECT_EQ(IdOf(pin), L"Still");
    // The smart pointer must be empty before its address is passed again, or the reference it
    // holds would be lost.
    pin.Release();
    // A stored pin that is gone falls back to the first capture output.
    registry.Set(section, L"VideoCapture", L"Gone");
    ASSERT_TRUE(SUCCEEDED(camera->GetOutputPin(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, &pin)));
    ASSERT_TRUE(pin);
    EXPECT_EQ(IdOf(pin), L"Capture");
    pin.Release();
    // Preview never falls back.
    EXPECT_EQ(camera->GetCustomOutputPin(&PIN_CATEGORY_PREVIEW, &MEDIATYPE_Video, &pin, true),
              HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    // Removes the stored name, so a later run does not start with a pin that is gone.
    registry.DeleteKey(section, 1);

    // A missing media type is reported before the general refusal: with both the category and the
    // type given, the same call answers E_NOTIMPL.
    EXPECT_EQ(camera->SetCustomOutputPin(&PIN_CATEGORY_CAPTURE, nullptr, L"Capture"), E_INVALIDARG);
    EXPECT_EQ(camera->SetCustomOutputPin(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, L"Capture"), E_NOTIMPL);
    EXPECT_EQ(camera->RemoveCustomOutputPins(), E_NOTIMPL);
}

TEST_F(FilterCreators, TeesGiveEachRoleItsOutputAndAPinCreatorOnlyItsPin)
{
    Kernel::CPtr<CDXCreateAudioTeeFilter> tee(new CDXCreateAudioTeeFilter);
    ASSERT_EQ(tee->Create(), S_OK);
    CComPtr<IPin> capture, again, preview;
    ASSERT_EQ(tee->GetCustomOutputPin(&PIN_CATEGORY_CAPTURE, nullptr, &capture), S_OK);
    // The role was handed out just above. Asking again finds nothing, even though that pin is only
    // held and not connected.
    EXPECT_EQ(tee->GetCustomOutputPin(&PIN_CATEGORY_CAPTURE, nullptr, &again), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    EXPECT_EQ(tee->GetCustomOutputPin(nullptr, nullptr, &again), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));

    Kernel::CPtr<CDXCreateSmartTeeFilter> smart(new CDXCreateSmartTeeFilter);
    ASSERT_EQ(smart->Create(), S_OK);
    ASSERT_EQ(smart->GetCustomOutputPin(&PIN_CATEGORY_PREVIEW, nullptr, &preview, false), S_OK);
    EXPECT_EQ(IdOf(preview), L"Preview");

    Handler handler;
    Kernel::CPtr<TestGraph> graph(new TestGraph(&handler));
    ASSERT_EQ(graph->Init(L"t"), S_OK);
    ASSERT_EQ(graph->BuildGraph(), S_OK);
    CDXFilter cameraFilter = NewCamera(L"Camera");
    CComPtr<IGraphBuilder> manager;
    graph->GetIGraphBuilder(&manager);
    // Added to the graph manager directly and not through a creator, so the graph's list of
    // creators counts the pin creator alone below.
    manager->AddFilter(cameraFilter, L"Camera");
    CComPtr<IPin> still;
    cameraFilter->FindPin(L"Still", &still);
    Kernel::CPtr<CDXCreatePinFilter> pinCreator(new CDXCreatePinFilter(still));
    ASSERT_EQ(graph->AddToGraph(pinCreator), S_OK);
    CComPtr<IPin> held;
    ASSERT_EQ(pinCreator->GetOutputPin(nullptr, nullptr, &held), S_OK);
    EXPECT_EQ(held.p, still.p);
    held.Release();
    // The pin is given out for a request without conditions; one that names a category fails.
    EXPECT_EQ(pinCreator->GetOutputPin(&PIN_CATEGORY_CAPTURE, nullptr, &held), E_FAIL);
    // Already in a graph: adding again changes nothing.
    EXPECT_EQ(pinCreator->AddToGraph(graph, nullptr), S_OK);
    EXPECT_EQ(graph->Creators().GetCount(), 1);
    graph->Terminate();
}

TEST_F(FilterCreators, ACaptureDeviceRegistersItsControlsAndAConnectionFindsAFreeTeeOutput)
{
    Handler handler;
    Kernel::CPtr<TestGraph> graph(new TestGraph(&handler));
    ASSERT_EQ(graph->Init(L"t"), S_OK);
    ASSERT_EQ(graph->BuildGraph(), S_OK);
    // An own reference to the option set, so it can still be asked after the graph has been
    // destroyed.
    Kernel::CPtr<CGraphOptions> options(graph->GetOptions());

    // Camera into the tee; the tee's capture output into a renderer.
    Kernel::CPtr<CDXCreateVideoCaptureFilter> camera(new CDXCreateVideoCaptureFilter(NewCamera(L"Camera"), nullptr));
    Kernel::CPtr<CDXCreateSmartTeeFilter> tee(new CDXCreateSmartTeeFilter);
    // Neither creator was added beforehand; connecting them brings them into the graph, and with
    // the camera come its device options.
    ASSERT_EQ(graph->Connect(camera, tee.Get(), &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video), S_OK);
    // The camera has no picture controls: the options are there, bound to
    // nothing.
    long value = 0;
    EXPECT_EQ(options->Get(GO_Brightness, value), E_NOTIMPL);
    GraphOptionType type;
    // The type is known although the value cannot be read. That tells an option without a control
    // from one that is not registered, whose type query fails as well, as after DestroyGraph
    // below.
    EXPECT_EQ(options->GetOptionType(GO_Saturation, type), S_OK);
    EXPECT_EQ(options->Get(GO_VideoInput, value), E_NOTIMPL);

    Kernel::CPtr<CDXCreateMinerRendererFilter> first(new CDXCreateMinerRendererFilter);
    ASSERT_EQ(graph->Connect(tee, first.Get(), &PIN_CATEGORY_CAPTURE, nullptr), S_OK);
    // From the camera's capture output again: it is taken, so the free
    // output further down (the tee's preview) is used.
    Kernel::CPtr<CDXCreateMinerRendererFilter> second(new CDXCreateMinerRendererFilter);
    ASSERT_EQ(graph->Connect(camera, second.Get(), &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video), S_OK);
    CDXFilter secondFilter;
    second->GetFilter(secondFilter);
    CComPtr<IEnumPins> pins;
    secondFilter->EnumPins(&pins);
    CComPtr<IPin> input, peer;
    // Goes backwards from the renderer: its first pin is the input, and the peer of that input is
    // the tee output that was chosen.
    pins->Next(1, &input, nullptr);
    ASSERT_EQ(input->ConnectedTo(&peer), S_OK);
    EXPECT_EQ(IdOf(peer), L"Preview");

    ASSERT_TRUE(SUCCEEDED(graph->DestroyGraph()));
    EXPECT_EQ(options->GetOptionType(GO_Saturation, type), E_NOTIMPL);
    graph->Terminate();
}

TEST_F(FilterCreators, ADevicesPinChoiceIsAutomaticUntilAManualOneIsStored)
{
    QCAppRegistry::Instance().InitInstance(L"Software\\Quarn", L"Software\\Quarn\\Common", L"VectrineTests", L"1");
    Kernel::CPtr<CDXCreateVideoCaptureFilter> camera(new CDXCreateVideoCaptureFilter(NewCamera(L"Config Camera"), nullptr));
    CCaptureDeviceConfig config;
    ASSERT_EQ(config.PopulateLists(camera), S_OK);
    // The still pin has no category: a candidate for capture and preview.
    ASSERT_EQ(config.GetList(CCaptureDeviceConfig::VideoCaptureList)->size(), 2u);
    // Capture carries the capture category, so it is no candidate for preview and Still is left
    // alone.
    ASSERT_EQ(config.GetList(CCaptureDeviceConfig::VideoPreviewList)->size(), 1u);
    EXPECT_EQ(std::wstring(config.GetList(CCaptureDeviceConfig::VideoPreviewList)->front().GetId()), L"Still");
    EXPECT_EQ(config.GetList(7), nullptr);

    config.SetConfigFromDevice(camera);
    EXPECT_FALSE(config.IsManualConfig());
    // The automatic choice goes by category: Still is a candidate for both roles, yet Capture is
    // taken here and preview stays empty.
    EXPECT_EQ(std::wstring(config.GetCapturePin(CCaptureDeviceConfig::VideoCapture)->GetId()), L"Capture");
    EXPECT_TRUE(config.GetCapturePin(CCaptureDeviceConfig::VideoPreview)->IsEmpty());
    EXPECT_TRUE(config.GetCapturePin(CCaptureDeviceConfig::AudioCapture)->IsEmpty());

    // A manual choice is stored and comes back; candidates leave out the
    // chosen pin, whatever the letter case.
    config.GetCapturePin(CCaptureDeviceConfig::VideoCapture)->SetId(L"Still");
    // The pin and the manual flag are both set before UpdateRegistry, which stores the state the
    // object has at that moment.
    config.SetManualConfig(true);
    ASSERT_EQ(config.UpdateRegistry(camera), S_OK);
    CCaptureDeviceConfig restored;
    restored.PopulateLists(camera);
    restored.SetConfigFromDevice(camera);
    EXPECT_TRUE(restored.IsManualConfig());
    EXPECT_EQ(std::wstring(restored.GetCapturePin(CCaptureDeviceConfig::VideoCapture)->GetId()), L"Still");
    // Changed in memory only. The candidates are Still and Capture; STILL must strike out the
    // first, so one remains.
    restored.GetCapturePin(CCaptureDeviceConfig::VideoCapture)->SetId(L"STILL");
    std::list<CCapturePinInfo> available;
    ASSERT_TRUE(restored.GetAvailablePins(CCaptureDeviceConfig::VideoCaptureList, CCaptureDeviceConfig::VideoCapture,
                                          available));
    ASSERT_EQ(available.size(), 1u);
    EXPECT_EQ(std::wstring(available.front().GetId()), L"Capture");

    // Forgotten: the automatic choice again.
    restored.SetManualConfig(false);
    restored.UpdateRegistry(camera);
    CCaptureDeviceConfig again;
    // The lists are not filled this time: the choice is read from the device and the registry
    // without them.
    again.SetConfigFromDevice(camera);
    EXPECT_FALSE(again.IsManualConfig());
    EXPECT_EQ(std::wstring(again.GetCapturePin(CCaptureDeviceConfig::VideoCapture)->GetId()), L"Capture");
}

} // namespace FilterCreatorsTests
