// The IEEE 1394 bus through libraw1394, libiec61883 and libavc1394: the
// system's table of calls, the transmission of DV to a node, and the list of
// the DV decks on every port.
#include "BusStream.h"
#include <vndv1394.h>
#include <arpa/inet.h>
#include <libavc1394/avc1394.h>
#include <libiec61883/iec61883.h>
#include <libraw1394/csr.h>
#include <libraw1394/raw1394.h>
#include <poll.h>
#include <mutex>

namespace vn::devices {
namespace {

// In a 16-bit node ID the upper ten bits name the bus and the lower six the node. These ten bits
// all set mean the bus the handle is on.
constexpr nodeid_t kLocalBus = 0xFFC0;
constexpr uint64_t kInputPlugMaster = CSR_REGISTER_BASE + 0x980;  // iMPR of IEC 61883-1
// Node numbers have six bits and 63 is the broadcast address, so real nodes are 0 to 62.
constexpr int kMaxPorts = 16, kMaxNodes = 63;

raw1394handle_t Raw(void *handle) { return static_cast<raw1394handle_t>(handle); }
// Node 2 becomes 0xFFC2. The mask keeps a number above 63 from spilling into the bus bits.
nodeid_t Node(int node) { return nodeid_t(kLocalBus | (node & 0x3F)); }

// Guards the table behind Installed(). SetDV1394Calls and CurrentDV1394Calls both hold it while
// they touch the reference.
std::mutex g_callsLock;
// The table starts as the system's own calls, built on first use. The reference may only be used
// under g_callsLock.
DV1394Calls &Installed()
{
    static DV1394Calls calls = SystemDV1394Calls();
    return calls;
}

// Joins a packet-filling function to a BusStream that sends from this machine to the node. The
// library asks for packets through Packet while the stream's thread iterates the handle, so m_fill
// runs on that thread.
class BusTransmitter : public DVTransmitter {
public:
    BusTransmitter(int port, int node, const DV1394Calls &calls) : m_calls(calls), m_stream(calls, port, node, false) {}
    ~BusTransmitter() override { Stop(); }

    bool Start(bool is625, DVPacketFill fill) override
    {
        // Joins the thread of an earlier stream first, so that m_fill is not replaced while Packet
        // may be calling it.
        Stop();
        m_fill = std::move(fill);
        return m_stream.Start([this, is625](void *handle) { return m_calls.transmitInit(handle, is625, &BusTransmitter::Packet, this); },
                              m_calls.transmitStart, m_calls.transmitClose,
                              // The bus has gone from under the stream: a fill of nothing says so.
                              [this] {
                                  // Matches the check at the head of DV1394Sink::Fill, which takes
                                  // a null payload as the end of the stream and wakes the waiting
                                  // writers.
                                  if (m_fill) m_fill(nullptr, -1);
                              });
    }
    void Stop() override { m_stream.Stop(); }

private:
    static int Packet(unsigned char *data, int blocks, unsigned int, void *self)
    {
        auto *t = static_cast<BusTransmitter *>(self);
        return t->m_fill ? t->m_fill(data, blocks) : -1;
    }

    const DV1394Calls m_calls;
    DVPacketFill m_fill;
    // Declared last and so destroyed first: its thread has ended before m_fill goes.
    BusStream m_stream;
};

} // namespace

// The low five bits hold the number of plugs: a register of 0x80000002 gives 2, so true. A failed
// read counts as no plugs.
bool HasInputPlugs(const DV1394Calls &calls, void *handle, int node)
{
    // The input plug master register counts them.
    uint32_t value = 0;
    return calls.readQuadlet(handle, node, kInputPlugMaster, &value) && (value & 0x1F) != 0;
}

DV1394Calls SystemDV1394Calls()
{
    DV1394Calls calls;
    // A negative port gives a handle bound to no port, enough to ask how many ports there are.
    // Other numbers bind the handle to that port.
    calls.open = [](int port) -> void * { return port < 0 ? raw1394_new_handle() : raw1394_new_handle_on_port(port); };
    calls.close = [](void *handle) { raw1394_destroy_handle(Raw(handle)); };
    calls.portCount = [](void *handle) { return raw1394_get_port_info(Raw(handle), nullptr, 0); };
    calls.nodeCount = [](void *handle) { return raw1394_get_nodecount(Raw(handle)); };
    // Cuts the ID down to the plain node number, 0xFFC1 to 1, so that it compares with the numbers
    // ListDV1394Decks counts through.
    calls.localNode = [](void *handle) { return int(raw1394_get_local_id(Raw(handle)) & 0x3F); };
    calls.readQuadlet = [](void *handle, int node, uint64_t address, uint32_t *value) {
        quadlet_t quadlet = 0;
        // On failure *value is left as it was, so callers must look at the result first.
        if (raw1394_read(Raw(handle), Node(node), address, sizeof(quadlet), &quadlet) != 0) return false;
        *value = ntohl(quadlet);
        return true;
    };
    calls.isTapeDeck = [](void *handle, int node) {
        return avc1394_check_subunit_type(Raw(handle), Node(node), AVC1394_SUBUNIT_TYPE_VCR) == 1;
    };
    calls.avc = [](void *handle, int node, const std::vector<uint32_t> &command) {
        // The library puts the request in the bus's order in place.
        std::vector<quadlet_t> request(command.begin(), command.end());
        unsigned int length = 0;
        // The 2 is the number of retries. A null answer ends as an empty vector, which the deck
        // reads as not ready.
        quadlet_t *answer = avc1394_transaction_block2(Raw(handle), Node(node), request.data(), int(request.size()),
                                                       &length, 2);
        std::vector<uint32_t> out;
        if (answer) {
            // An AV/C frame has at most 512 bytes, which is 128 quadlets, so a longer length is
            // cut there. The words are copied out before the transaction is closed because the
            // answer lies in the library's memory.
            out.assign(answer, answer + std::min(length, 128u));
            avc1394_transaction_block_close(Raw(handle));
        }
        return out;
    };
    calls.connect = [](void *handle, int from, int *fromPlug, int to, int *toPlug, int *bandwidth) {
        // Returns the channel, or a negative number when no connection was made. A plug passed in
        // as -1 lets the library choose one and write back its number, which disconnect needs
        // later.
        return iec61883_cmp_connect(Raw(handle), Node(from), fromPlug, Node(to), toPlug, bandwidth);
    };
    calls.disconnect = [](void *handle, int from, int fromPlug, int to, int toPlug, int channel, int bandwidth) {
        iec61883_cmp_disconnect(Raw(handle), Node(from), fromPlug, Node(to), toPlug, channel, bandwidth);
    };
    calls.receiveInit = [](void *handle, DV1394Calls::FrameReceived put, void *context) -> void * {
        return iec61883_dv_fb_init(Raw(handle), put, context);
    };
    calls.receiveStart = [](void *receiver, int channel) {
        return iec61883_dv_fb_start(static_cast<iec61883_dv_fb_t>(receiver), channel);
    };
    calls.receiveClose = [](void *receiver) { iec61883_dv_fb_close(static_cast<iec61883_dv_fb_t>(receiver)); };
    calls.transmitInit = [](void *handle, bool is625, DV1394Calls::PacketWanted get, void *context) -> void * {
        return iec61883_dv_xmit_init(Raw(handle), is625 ? 1 : 0, get, context);
    };
    calls.transmitStart = [](void *transmitter, int channel) {
        return iec61883_dv_xmit_start(static_cast<iec61883_dv_t>(transmitter), channel);
    };
    calls.transmitClose = [](void *transmitter) { iec61883_dv_close(static_cast<iec61883_dv_t>(transmitter)); };
    calls.wait = [](void *handle, int timeoutMs) {
        // The result is poll's own: negative for an error, 0 for a timeout, positive when there is
        // something to serve. BusStream::Loop relies on these three cases.
        pollfd fd { raw1394_get_fd(Raw(handle)), POLLIN, 0 };
        return poll(&fd, 1, timeoutMs);
    };
    // The library runs its packet and frame callbacks inside this call, on the thread that makes
    // it.
    calls.iterate = [](void *handle) { return raw1394_loop_iterate(Raw(handle)); };
    return calls;
}

void SetDV1394Calls(DV1394Calls calls)
{
    std::lock_guard lock(g_callsLock);
    // Affects later callers of CurrentDV1394Calls only. Decks and streams already made keep their
    // own copies.
    Installed() = std::move(calls);
}

DV1394Calls CurrentDV1394Calls()
{
    std::lock_guard lock(g_callsLock);
    return Installed();
}

std::unique_ptr<DVTransmitter> NewBusTransmitter(int port, int node, const DV1394Calls &calls)
{
    return std::make_unique<BusTransmitter>(port, node, calls);
}

// Counts the ports with an unbound handle, then opens each port in turn and asks its nodes what
// they are. A port that cannot be opened is passed over and the others are still listed.
std::vector<vn::dshow::DVBusDevice> ListDV1394Decks(const DV1394Calls &calls)
{
    std::vector<vn::dshow::DVBusDevice> devices;
    // No bus (no kernel support, no permission): no devices.
    void *probe = calls.open ? calls.open(-1) : nullptr;
    if (!probe) return devices;
    const int ports = calls.portCount(probe);
    calls.close(probe);
    for (int port = 0; port < ports && port < kMaxPorts; ++port) {
        void *handle = calls.open(port);
        if (!handle) continue;
        const int nodes = calls.nodeCount(handle), local = calls.localNode(handle);
        for (int node = 0; node < nodes && node < kMaxNodes; ++node) {
            if (node == local) continue;
            const bool deck = calls.isTapeDeck(handle, node);
            // A tape deck is listed even without input plugs. Another node must have at least one,
            // and its register is read only when the deck test has said no.
            if (!deck && !HasInputPlugs(calls, handle, node)) continue;
            // Port 0 and node 2 give "0:2", so a deck there is "DV Camcorder (0:2)" with the
            // identifier "ieee1394-dv:0:2".
            const std::wstring where = std::to_wstring(port) + L":" + std::to_wstring(node);
            // The opener captures its values by copy, since it may run long after this function
            // has closed its handle. It then opens a handle of its own.
            devices.push_back({ (deck ? L"DV Camcorder (" : L"DV Device (") + where + L")", L"ieee1394-dv:" + where,
                                [port, node, calls] { return OpenDV1394Deck(port, node, calls); } });
        }
        calls.close(handle);
    }
    return devices;
}

} // namespace vn::devices

// Appends to the list, so entries already there stay.
extern "C" void VnListDVBusDevices(std::vector<vn::dshow::DVBusDevice> *devices)
{
    if (!devices) return;
    for (auto &device : vn::devices::ListDV1394Decks(vn::devices::CurrentDV1394Calls())) devices->push_back(std::move(device));
}
