// DV devices on the IEEE 1394 bus: none listed on a machine without one
// (the synthetic device still is), and the frames a DV device receives cut
// into the DIF blocks of the packets the bus would send, through a
// transmitter standing in for the bus.
#include "DShowTestSupport.h"
#include <gtest/gtest.h>
#include <oleauto.h>
#include <vndv1394.h>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace dshowtest;
using vn::devices::DVPacketFill;
using vn::devices::DVTransmitter;
using vn::devices::kDIFBlockBytes;

namespace {

constexpr size_t kFrame625 = 144000, kFrame525 = 120000;
constexpr int kBlocksPerPacket = 6;  // one packet of a DV stream carries six DIF blocks

// What the bus would do: the test asks for packets one by one.
struct Bus {
    std::atomic<int> starts { 0 }, stops { 0 };
    bool refuse = false;
    bool is625 = false;
    DVPacketFill fill;

    std::function<std::unique_ptr<DVTransmitter>()> Factory()
    {
        return [this]() -> std::unique_ptr<DVTransmitter> { return std::make_unique<Transmitter>(this); };
    }
    // The payloads of `blocks` DIF blocks, sent in packets.
    std::vector<BYTE> Send(size_t blocks)
    {
        std::vector<BYTE> out(blocks * kDIFBlockBytes);
        for (size_t at = 0; at < blocks; at += kBlocksPerPacket) {
            const int n = static_cast<int>(std::min<size_t>(kBlocksPerPacket, blocks - at));
            EXPECT_EQ(fill(out.data() + at * kDIFBlockBytes, n), 0);
        }
        return out;
    }

private:
    struct Transmitter : DVTransmitter {
        explicit Transmitter(Bus *bus) : m_bus(bus) {}
        bool Start(bool is625, DVPacketFill fill) override
        {
            ++m_bus->starts;
            if (m_bus->refuse) return false;
            m_bus->is625 = is625;
            m_bus->fill = std::move(fill);
            return true;
        }
        void Stop() override { ++m_bus->stops; }
        Bus *m_bus;
    };
};

// A frame whose every DIF block says which frame and which block it is.
std::vector<BYTE> Frame(size_t bytes, BYTE id)
{
    std::vector<BYTE> frame(bytes);
    for (size_t i = 0; i < bytes; ++i) {
        const size_t block = i / kDIFBlockBytes;
        frame[i] = i % kDIFBlockBytes == 0 ? id : static_cast<BYTE>(block * 7 + i);
    }
    return frame;
}

TEST(DVBusTest, NoBusDeviceIsListedWithoutOneAndTheSyntheticDeviceStillIs)
{
    std::vector<vn::dshow::DVBusDevice> found;
    VnListDVBusDevices(&found);
    EXPECT_TRUE(found.empty());
    // The media layer finds the device library the same way.
    HMODULE module = LoadLibraryW(L"platform_devices.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_NE(GetProcAddress(module, "VnListDVBusDevices"), nullptr);

    EnsureCom();
    for (const bool synthetic : { false, true }) {
        SetEnvironmentVariableW(L"VN_MEDIA_DV_DEVICE", synthetic ? L"synthetic" : nullptr);
        ICreateDevEnum *devices = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                   reinterpret_cast<void **>(&devices)),
                  S_OK);
        IEnumMoniker *monikers = nullptr;
        const HRESULT hr = devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &monikers, 0);
        devices->Release();
        if (!synthetic) {
            EXPECT_EQ(hr, S_FALSE);
            continue;
        }
        ASSERT_EQ(hr, S_OK);
        std::vector<std::wstring> names;
        IMoniker *moniker = nullptr;
        while (monikers->Next(1, &moniker, nullptr) == S_OK) {
            IPropertyBag *bag = nullptr;
            ASSERT_EQ(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void **>(&bag)), S_OK);
            VARIANT value;
            VariantInit(&value);
            EXPECT_EQ(bag->Read(L"FriendlyName", &value, nullptr), S_OK);
            names.push_back(value.bstrVal);
            VariantClear(&value);
            bag->Release();
            moniker->Release();
        }
        monikers->Release();
        EXPECT_EQ(names, std::vector<std::wstring> { L"Synthetic DV Device" });
    }
    SetEnvironmentVariableW(L"VN_MEDIA_DV_DEVICE", nullptr);
}

TEST(DVBusTest, FramesGoOutBlockByBlockInOrderAndTheLastRepeatsWhenNoneIsWaiting)
{
    for (const size_t bytes : { kFrame625, kFrame525 }) {
        SCOPED_TRACE(bytes);
        Bus bus;
        auto sink = vn::devices::NewDV1394Sink(bus.Factory());
        ASSERT_EQ(sink->Open(), S_OK);
        const auto a = Frame(bytes, 0xA1), b = Frame(bytes, 0xB2), c = Frame(bytes, 0xC3);
        ASSERT_EQ(sink->Write(a.data(), a.size()), S_OK);
        ASSERT_EQ(bus.starts, 1);
        EXPECT_EQ(bus.is625, bytes == kFrame625);
        ASSERT_EQ(sink->Write(b.data(), b.size()), S_OK);
        const size_t blocks = bytes / kDIFBlockBytes;
        // Half a packet's worth at the frames' seam would show a block torn
        // between frames; whole frames come out whole.
        EXPECT_EQ(bus.Send(blocks), a);
        EXPECT_EQ(bus.Send(blocks), b);
        EXPECT_EQ(bus.Send(blocks), b);  // nothing new: the device keeps receiving the last frame
        ASSERT_EQ(sink->Write(c.data(), c.size()), S_OK);
        // The frame being repeated is finished before the new one starts.
        EXPECT_EQ(bus.Send(blocks), c);
        EXPECT_EQ(bus.starts, 1);
        sink->Close();
        EXPECT_EQ(bus.stops, 1);
    }
}

TEST(DVBusTest, WriteWaitsWhileTheQueueIsFullUntilTheBusTakesAFrame)
{
    Bus bus;
    auto sink = vn::devices::NewDV1394Sink(bus.Factory(), 2);
    ASSERT_EQ(sink->Open(), S_OK);
    const auto frame = Frame(kFrame625, 1);
    ASSERT_EQ(sink->Write(frame.data(), frame.size()), S_OK);
    ASSERT_EQ(sink->Write(frame.data(), frame.size()), S_OK);
    std::atomic<bool> written { false };
    std::thread writer([&] {
        EXPECT_EQ(sink->Write(frame.data(), frame.size()), S_OK);
        written = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(written);
    bus.Send(kBlocksPerPacket);  // the first packet takes the first frame off the queue
    writer.join();
    EXPECT_TRUE(written);

    // A writer still waiting when the device closes is let go.
    std::thread late([&] { EXPECT_EQ(sink->Write(frame.data(), frame.size()), E_UNEXPECTED); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sink->Close();
    late.join();
}

TEST(DVBusTest, FramesTheBusCannotSendAreRefused)
{
    Bus bus;
    auto sink = vn::devices::NewDV1394Sink(bus.Factory());
    const auto pal = Frame(kFrame625, 1), ntsc = Frame(kFrame525, 2);
    EXPECT_EQ(sink->Write(pal.data(), pal.size()), E_UNEXPECTED);  // not open
    ASSERT_EQ(sink->Open(), S_OK);
    for (const size_t bad : { size_t(0), size_t(80), kFrame625 - 80, kFrame625 + 80 })
        EXPECT_EQ(sink->Write(pal.data(), bad), E_INVALIDARG) << bad;
    EXPECT_EQ(sink->Write(nullptr, kFrame625), E_POINTER);
    EXPECT_EQ(bus.starts, 0);
    ASSERT_EQ(sink->Write(pal.data(), pal.size()), S_OK);
    // One system per stream.
    EXPECT_EQ(sink->Write(ntsc.data(), ntsc.size()), E_INVALIDARG);
    sink->Close();

    // The bus refusing the transmission fails the write and those after it.
    Bus refusing;
    refusing.refuse = true;
    auto failing = vn::devices::NewDV1394Sink(refusing.Factory());
    ASSERT_EQ(failing->Open(), S_OK);
    EXPECT_EQ(failing->Write(pal.data(), pal.size()), E_FAIL);
    EXPECT_EQ(failing->Write(pal.data(), pal.size()), E_FAIL);
    // Opened again it tries again.
    ASSERT_EQ(failing->Open(), S_OK);
    refusing.refuse = false;
    EXPECT_EQ(failing->Write(pal.data(), pal.size()), S_OK);
    EXPECT_EQ(refusing.starts, 2);
}

} // namespace
