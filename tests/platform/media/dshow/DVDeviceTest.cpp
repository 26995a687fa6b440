// The system device enumerator's DV devices: none unless the settings add
// the synthetic one, which writes whole DV frames to its file at the pace
// of its own clock.
#include "DShowTestSupport.h"
#include <TestSupport/Sandbox.h>
#include <gtest/gtest.h>
#include <oleauto.h>
#include <chrono>
#include <cstring>
#include <filesystem>

using namespace dshowtest;

namespace {

// Sends `frames` samples of `bytes` bytes of interleaved DV, 25 per second.
class DVFrameSource : public CSource {
public:
    DVFrameSource(long bytes, int frames, HRESULT *phr) : CSource(L"DV frames", nullptr, GUID_NULL, phr)
    {
        // The pointer is not kept because the CSourceStream constructor adds the pin to the
        // filter, and CSource deletes its pins when it is destroyed.
        new Stream(this, bytes, frames, phr);
    }

private:
    class Stream : public CSourceStream {
    public:
        Stream(DVFrameSource *filter, long bytes, int frames, HRESULT *phr)
            : CSourceStream(L"DV stream", phr, filter, L"Out"), m_bytes(bytes), m_frames(frames)
        {
        }
        HRESULT GetMediaType(int iPosition, CMediaType *pmt) override
        {
            // One type is offered, at position 0. A negative position is an error, while any later
            // one tells the enumerating caller that the list has ended.
            if (iPosition != 0) return iPosition < 0 ? E_INVALIDARG : VFW_S_NO_MORE_ITEMS;
            pmt->InitMediaType();
            pmt->SetType(&MEDIATYPE_Interleaved);
            pmt->SetSubtype(&MEDIASUBTYPE_dvsd);
            pmt->SetFormatType(&FORMAT_DvInfo);
            pmt->AllocFormatBuffer(sizeof(DVINFO));
            return S_OK;
        }
        HRESULT DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *pProps) override
        {
            // Two buffers of 144000 bytes, unaligned and without a prefix. The size is fixed
            // rather than taken from m_bytes, so a source made with larger samples would overrun
            // the buffer in FillBuffer unless this grows too.
            ALLOCATOR_PROPERTIES want { 2, 144000, 1, 0 }, actual {};
            return pAlloc->SetProperties(&want, &actual);
        }
        HRESULT FillBuffer(IMediaSample *pSample) override
        {
            // S_FALSE makes the base class's streaming loop deliver end of stream, so exactly
            // m_frames samples go out.
            if (m_next >= m_frames) return S_FALSE;
            BYTE *data = nullptr;
            pSample->GetPointer(&data);
            // Each frame is filled with its own letter: frame 0 with 'a', frame 7 with 'h'.
            std::memset(data, static_cast<int>('a' + m_next), static_cast<size_t>(m_bytes));
            pSample->SetActualDataLength(m_bytes);
            // Times are in units of 100 ns, so 400000 is 40 ms. Frame 7 starts at 2800000, which
            // is 280 ms into the stream, and ends where an eighth would begin.
            REFERENCE_TIME start = m_next * 400000LL, end = start + 400000;
            pSample->SetTime(&start, &end);
            ++m_next;
            return S_OK;
        }

    private:
        long m_bytes;
        int m_frames;
        int m_next { 0 };
    };
};

// Returns the first device in the video input category with a reference the caller must release,
// or null when the category is empty. The friendly name is read in either case but handed back
// only when name is given.
IBaseFilter *BindFirstVideoInput(std::wstring *name)
{
    ICreateDevEnum *devices = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                               reinterpret_cast<void **>(&devices)),
              S_OK);
    IEnumMoniker *monikers = nullptr;
    HRESULT hr = devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &monikers, 0);
    devices->Release();
    // An empty category is reported as S_FALSE with a null enumerator, not as a failure, so there
    // is nothing to release on this path.
    if (hr != S_OK) {
        EXPECT_EQ(hr, S_FALSE);
        EXPECT_EQ(monikers, nullptr);
        return nullptr;
    }
    IMoniker *moniker = nullptr;
    EXPECT_EQ(monikers->Next(1, &moniker, nullptr), S_OK);
    monikers->Release();
    IPropertyBag *bag = nullptr;
    EXPECT_EQ(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void **>(&bag)), S_OK);
    VARIANT value;
    VariantInit(&value);
    EXPECT_EQ(bag->Read(L"FriendlyName", &value, nullptr), S_OK);
    // The name has to be copied before VariantClear, which frees the string.
    if (name) *name = value.bstrVal;
    VariantClear(&value);
    bag->Release();
    IBaseFilter *filter = nullptr;
    EXPECT_EQ(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void **>(&filter)), S_OK);
    moniker->Release();
    return filter;
}

class DVDeviceTest : public ::testing::Test {
protected:
    // Environment variables belong to the whole process, so values set by an earlier test would
    // otherwise carry over into this one.
    void SetUp() override
    {
        EnsureCom();
        SetEnvironmentVariableW(L"VN_MEDIA_DV_DEVICE", nullptr);
        SetEnvironmentVariableW(L"VN_MEDIA_DV_FILE", nullptr);
    }
    // Has to run before Play, which uses the bound device without a null check.
    void EnableSynthetic()
    {
        SetEnvironmentVariableW(L"VN_MEDIA_DV_DEVICE", L"synthetic");
        SetEnvironmentVariableW(L"VN_MEDIA_DV_FILE", m_file.wstring().c_str());
    }
    // Runs `frames` samples of `bytes` into the synthetic device, which writes
    // `file` (m_file when none is named); the time taken.
    double Play(long bytes, int frames, const std::filesystem::path &file = {})
    {
        // This only chooses which file to watch. The device learns its path from the settings, so
        // a caller that passes file must already have stored the same path there.
        const std::filesystem::path &written = file.empty() ? m_file : file;
        IBaseFilter *device = BindFirstVideoInput(nullptr);
        HRESULT hr = S_OK;
        auto *source = new DVFrameSource(bytes, frames, &hr);
        // A base class filter starts with a reference count of zero. This query takes the first
        // reference, and the source lives until the graph and this function have both let go.
        IBaseFilter *sourceFilter = Query<IBaseFilter>(static_cast<IBaseFilter *>(source), IID_IBaseFilter);
        IGraphBuilder *graph = nullptr;
        CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, reinterpret_cast<void **>(&graph));
        graph->AddFilter(sourceFilter, L"Source");
        graph->AddFilter(device, L"DV Device");
        IPin *out = nullptr, *in = nullptr;
        sourceFilter->FindPin(L"Out", &out);
        device->FindPin(L"DV A/V In", &in);
        // ConnectDirect puts no converting filter in between, so the device's pin itself must
        // accept the source's type.
        EXPECT_EQ(graph->ConnectDirect(out, in, nullptr), S_OK);
        out->Release();
        in->Release();
        IMediaControl *control = Query<IMediaControl>(graph, IID_IMediaControl);
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_EQ(control->Run(), S_OK);
        // The graph runs on the device's own clock.
        IReferenceClock *clock = nullptr, *deviceClock = Query<IReferenceClock>(device, IID_IReferenceClock);
        // The clock is asked for after Run because the graph picks its default clock when it
        // starts.
        IMediaFilter *graphFilter = Query<IMediaFilter>(graph, IID_IMediaFilter);
        graphFilter->GetSyncSource(&clock);
        EXPECT_EQ(clock, deviceClock);
        clock->Release();
        deviceClock->Release();
        graphFilter->Release();
        // For whole frames this is the full file size, such as 144000 * 8 = 1152000. For any other
        // sample size it is 0, meaning nothing should be written.
        const auto expected = static_cast<uintmax_t>(bytes == 144000 || bytes == 120000 ? bytes * frames : 0);
        // With expected at 0 the condition can never hold, so the wait runs to its limit of 300
        // and gives unwanted data time to show up. Otherwise it ends as soon as the file is
        // complete.
        PumpUntil([&] { return std::filesystem::exists(written) && std::filesystem::file_size(written) >= expected && expected; },
                  bytes == 144000 || bytes == 120000 ? 5000 : 300);
        // Taken before Stop, so that shutting the graph down does not count towards the playing
        // time.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        control->Stop();
        control->Release();
        graph->Release();
        sourceFilter->Release();
        device->Release();
        return seconds;
    }

    // Must stay declared before m_file, whose initializer calls Root(); members are initialized in
    // declaration order.
    TestSupport::Sandbox m_sandbox;
    std::filesystem::path m_file { m_sandbox.Root() / "out.dv" };
};

TEST_F(DVDeviceTest, NoVideoInputDeviceUnlessTheSettingsAddTheSyntheticOne)
{
    EXPECT_EQ(BindFirstVideoInput(nullptr), nullptr);
    EnableSynthetic();
    std::wstring name;
    IBaseFilter *device = BindFirstVideoInput(&name);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(name, L"Synthetic DV Device");
    device->Release();
}

TEST_F(DVDeviceTest, RegistrySettingAddsTheDeviceWhenTheEnvironmentSaysNothing)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Quarn\\Media", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const wchar_t value[] = L"Synthetic";
    // The size is in bytes and includes the terminating null: 10 characters of 2 bytes make 20.
    ASSERT_EQ(RegSetValueExW(key, L"DVDevice", 0, REG_SZ, reinterpret_cast<const BYTE *>(value), sizeof(value)), ERROR_SUCCESS);
    RegCloseKey(key);
    IBaseFilter *device = BindFirstVideoInput(nullptr);
    ASSERT_NE(device, nullptr);
    device->Release();
    // The environment comes first.
    SetEnvironmentVariableW(L"VN_MEDIA_DV_DEVICE", L"none");
    // The registry value is still in place here, so finding no device shows that the environment
    // overrides it.
    EXPECT_EQ(BindFirstVideoInput(nullptr), nullptr);
}

TEST_F(DVDeviceTest, ALongFileSettingIsReadWhole)
{
    // Beyond a thousand characters, in folders of names that the file system takes.
    std::filesystem::path file = m_sandbox.Root();
    // Six names of 200 characters with their separators give 1206 characters on top of the root,
    // while each name stays below the 255 a file system commonly allows.
    for (int i = 0; i < 6; ++i) file /= std::string(200, char('a' + i));
    std::filesystem::create_directories(file);
    file /= "out.dv";
    ASSERT_GT(file.wstring().size(), 1200u);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Quarn\\Media", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring text = file.wstring();
    ASSERT_EQ(RegSetValueExW(key, L"DVDeviceFile", 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                             DWORD((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // VN_MEDIA_DV_FILE stays unset from SetUp, which leaves the registry value as the source of
    // the path.
    SetEnvironmentVariableW(L"VN_MEDIA_DV_DEVICE", L"synthetic");
    Play(144000, 2, file);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::filesystem::file_size(file), 2u * 144000u);
}

TEST_F(DVDeviceTest, SyntheticDeviceWritesEachFrameAtItsClocksPace)
{
    EnableSynthetic();
    const double seconds = Play(144000, 8);
    ASSERT_TRUE(std::filesystem::exists(m_file));
    EXPECT_EQ(std::filesystem::file_size(m_file), 8u * 144000u);
    // Eight frames of 40 ms: the last goes out 280 ms after the first.
    EXPECT_GE(seconds, 0.27);
}

TEST_F(DVDeviceTest, SamplesThatAreNoWholeDVFrameAreNotSent)
{
    EnableSynthetic();
    // 100000 bytes match neither frame size, yet the pins still connect because the media type is
    // the same for every sample size.
    Play(100000, 3);
    // The file is expected to exist but stay empty, so the device creates it even when no frame is
    // accepted.
    ASSERT_TRUE(std::filesystem::exists(m_file));
    EXPECT_EQ(std::filesystem::file_size(m_file), 0u);
}

} // namespace
