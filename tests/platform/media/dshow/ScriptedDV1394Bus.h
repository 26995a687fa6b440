// A scripted IEEE 1394 bus for tests: one port with this machine at node 0,
// a camcorder at node 1 that answers AV/C as a deck would and streams the
// frames a test hands it (whole, cut short, or the bus failing), and a node 2
// that is neither a deck nor takes a stream. What the deck is sent back is
// kept as the packets' DIF blocks.
#pragma once
#include <windows.h>
#include <vndv1394.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace dv1394test {

using vn::devices::DV1394Calls;

constexpr size_t kPal = 144000, kNtsc = 120000;

// A DV frame that holds together, numbered in its second block.
inline std::vector<unsigned char> DVFrame(size_t bytes, uint32_t number)
{
    std::vector<unsigned char> frame(bytes, 0x55);
    for (size_t sequence = 0; sequence < bytes / 12000; ++sequence) {
        unsigned char *header = frame.data() + sequence * 12000;
        header[0] = 0x1F;  // header section, arbitrary sequence
        header[1] = static_cast<unsigned char>(sequence << 4 | 0x07);
        header[2] = 0;
        header[3] = bytes == kPal ? 0xBF : 0x3F;
    }
    std::memcpy(frame.data() + 84, &number, sizeof(number));
    return frame;
}

// What the bus does next on the stream: hand over a frame, or fail.
struct StreamEvent {
    std::vector<unsigned char> frame;
    bool complete = true;
    bool lost = false;
};

// A bus of one port: this machine at node 0, a camcorder at node 1 that
// answers AV/C as a deck would (its transport goes where it is told), and a
// node 2 that is neither a deck nor takes a stream.
struct FakeBus {
    bool present = true;
    int nodes = 3;
    std::set<int> decks { 1 }, takesIn { 1 };
    bool answering = true;
    uint32_t signalMode = 0x80;
    uint32_t transport = 0xC460;  // wind, stop
    uint32_t timecode = 0x24153102;  // 02:31:15.24 as the deck sends it
    std::vector<uint32_t> fixedAnswer;  // when set, the answer to every command

    std::mutex lock;
    std::vector<uint32_t> commands;
    std::deque<StreamEvent> stream;
    DV1394Calls::FrameReceived put = nullptr;
    void *context = nullptr;
    std::atomic<int> opens { 0 }, closes { 0 }, connects { 0 }, disconnects { 0 }, receiverCloses { 0 };
    // What the deck is sent: the packets' DIF blocks, as many as kept.
    std::atomic<void *> transmitting { nullptr };
    DV1394Calls::PacketWanted get = nullptr;
    void *getContext = nullptr;
    bool transmitPal = false;
    std::vector<unsigned char> sent;
    size_t keep = 0;

    std::vector<uint32_t> Answer(const std::vector<uint32_t> &command)
    {
        std::lock_guard guard(lock);
        commands.push_back(command.at(0));
        if (!answering) return {};
        if (!fixedAnswer.empty()) return fixedAnswer;
        const uint32_t address = command[0] & 0x00FFFFFF;
        if ((command[0] & 0x0F000000) == 0) {  // control: accepted, and done
            transport = command[0] & 0xFFFF;
            return { 0x09000000 | address };
        }
        switch ((command[0] >> 8) & 0xFF) {
        case 0xD0: return { 0x0C200000 | transport };
        case 0x51: return { 0x0C205171, timecode };
        case 0x78: return { 0x0C207800 | signalMode };
        default: return { 0x08000000 | address };
        }
    }

    DV1394Calls Calls()
    {
        DV1394Calls calls;
        calls.open = [this](int port) -> void * {
            if (!present || port > 0) return nullptr;
            return reinterpret_cast<void *>(uintptr_t(0x1000 + ++opens));
        };
        calls.close = [this](void *) { ++closes; };
        calls.portCount = [](void *) { return 1; };
        calls.nodeCount = [this](void *) { return nodes; };
        calls.localNode = [](void *) { return 0; };
        calls.readQuadlet = [this](void *, int node, uint64_t, uint32_t *value) {
            *value = takesIn.count(node) ? 0x80000001 : 0;
            return node < nodes;
        };
        calls.isTapeDeck = [this](void *, int node) { return decks.count(node) > 0; };
        calls.avc = [this](void *, int, const std::vector<uint32_t> &command) { return Answer(command); };
        calls.connect = [this](void *, int, int *fromPlug, int, int *toPlug, int *bandwidth) {
            ++connects;
            *fromPlug = 0;
            *toPlug = 0;
            *bandwidth = 500;
            return 5;
        };
        calls.disconnect = [this](void *, int, int, int, int, int, int) { ++disconnects; };
        calls.receiveInit = [this](void *, DV1394Calls::FrameReceived callback, void *data) -> void * {
            put = callback;
            context = data;
            return this;
        };
        calls.receiveStart = [](void *, int channel) { return channel == 5 ? 0 : -1; };
        calls.receiveClose = [this](void *) { ++receiverCloses; };
        calls.transmitInit = [this](void *handle, bool is625, DV1394Calls::PacketWanted callback, void *data) -> void * {
            transmitPal = is625;
            get = callback;
            getContext = data;
            transmitting = handle;
            return this;
        };
        calls.transmitStart = [](void *, int channel) { return channel == 5 ? 0 : -1; };
        calls.transmitClose = [this](void *) { transmitting = nullptr; };
        calls.wait = [this](void *handle, int) {
            if (handle == transmitting) return 1;
            {
                std::lock_guard guard(lock);
                if (!stream.empty()) return 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return 0;
        };
        calls.iterate = [this](void *handle) {
            if (handle == transmitting) {
                // A frame's worth of packets of six DIF blocks each, about
                // twice as fast as the bus would send them.
                for (int n = 0; n < 300; ++n) {
                    unsigned char packet[6 * 80];
                    if (get(packet, 6, 0, getContext) != 0) return -1;
                    std::lock_guard guard(lock);
                    if (sent.size() < keep) sent.insert(sent.end(), packet, packet + sizeof(packet));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return 0;
            }
            StreamEvent next;
            {
                std::lock_guard guard(lock);
                if (stream.empty()) return 0;
                next = std::move(stream.front());
                stream.pop_front();
            }
            if (next.lost) return -1;
            put(next.frame.data(), int(next.frame.size()), next.complete ? 1 : 0, context);
            return 0;
        };
        return calls;
    }
    void Send(StreamEvent event)
    {
        std::lock_guard guard(lock);
        stream.push_back(std::move(event));
    }
    std::vector<uint32_t> Commands()
    {
        std::lock_guard guard(lock);
        return std::exchange(commands, {});
    }
};

// The device library's decks on a scripted bus while it lives.
struct InstalledBus {
    explicit InstalledBus(FakeBus &bus) { vn::devices::SetDV1394Calls(bus.Calls()); }
    ~InstalledBus() { vn::devices::SetDV1394Calls(vn::devices::SystemDV1394Calls()); }
};

} // namespace dv1394test
