// The DV devices on the IEEE 1394 bus and the transmission to one of them,
// through libraw1394 and libiec61883.
#include <vndv1394.h>
#include <arpa/inet.h>
#include <libiec61883/iec61883.h>
#include <libraw1394/csr.h>
#include <libraw1394/raw1394.h>
#include <poll.h>
#include <atomic>
#include <thread>

namespace vn::devices {
namespace {

constexpr nodeid_t kLocalBus = 0xFFC0;
constexpr nodeaddr_t kInputPlugMaster = CSR_REGISTER_BASE + 0x980;  // iMPR of IEC 61883-1
constexpr int kBroadcastChannel = 63;

class BusTransmitter : public DVTransmitter {
public:
    BusTransmitter(int port, int node) : m_port(port), m_node(node) {}
    ~BusTransmitter() override { Stop(); }

    bool Start(bool is625, DVPacketFill fill) override
    {
        Stop();
        m_fill = std::move(fill);
        m_handle = raw1394_new_handle_on_port(m_port);
        if (!m_handle) return false;
        const nodeid_t local = raw1394_get_local_id(m_handle);
        const nodeid_t device = nodeid_t(kLocalBus | m_node);
        m_channel = iec61883_cmp_connect(m_handle, local, &m_oplug, device, &m_iplug, &m_bandwidth);
        m_connected = m_channel >= 0;
        // A device without connection management listens on the broadcast channel.
        if (!m_connected) m_channel = kBroadcastChannel;
        m_dv = iec61883_dv_xmit_init(m_handle, is625 ? 1 : 0, &BusTransmitter::Packet, this);
        if (!m_dv || iec61883_dv_xmit_start(m_dv, m_channel) != 0) {
            Release();
            return false;
        }
        m_running = true;
        m_thread = std::thread([this] { Loop(); });
        return true;
    }

    void Stop() override
    {
        m_running = false;
        if (m_thread.joinable()) m_thread.join();
        Release();
    }

private:
    static int Packet(unsigned char *data, int blocks, unsigned int, void *self)
    {
        auto *t = static_cast<BusTransmitter *>(self);
        return t->m_fill ? t->m_fill(data, blocks) : -1;
    }

    void Loop()
    {
        pollfd fd { raw1394_get_fd(m_handle), POLLIN, 0 };
        while (m_running) {
            // Wakes now and then to see whether the transmission is to stop.
            if (poll(&fd, 1, 100) > 0 && raw1394_loop_iterate(m_handle) != 0) break;
        }
    }

    void Release()
    {
        if (m_dv) iec61883_dv_close(m_dv);
        m_dv = nullptr;
        if (m_handle && m_connected)
            iec61883_cmp_disconnect(m_handle, raw1394_get_local_id(m_handle), m_oplug, nodeid_t(kLocalBus | m_node), m_iplug,
                                    m_channel, m_bandwidth);
        m_connected = false;
        if (m_handle) raw1394_destroy_handle(m_handle);
        m_handle = nullptr;
    }

    const int m_port, m_node;
    DVPacketFill m_fill;
    raw1394handle_t m_handle { nullptr };
    iec61883_dv_t m_dv { nullptr };
    int m_oplug { -1 }, m_iplug { -1 }, m_bandwidth { 0 }, m_channel { -1 };
    bool m_connected { false };
    std::atomic<bool> m_running { false };
    std::thread m_thread;
};

// A node that can take a stream in: its input plug master register says it
// has input plugs.
bool HasInputPlugs(raw1394handle_t handle, int node)
{
    quadlet_t value = 0;
    if (raw1394_read(handle, nodeid_t(kLocalBus | node), kInputPlugMaster, sizeof(value), &value) != 0) return false;
    return (ntohl(value) & 0x1F) != 0;
}

} // namespace

std::unique_ptr<DVTransmitter> NewBusTransmitter(int port, int node) { return std::make_unique<BusTransmitter>(port, node); }

} // namespace vn::devices

extern "C" void VnListDVBusDevices(std::vector<vn::dshow::DVBusDevice> *devices)
{
    using namespace vn::devices;
    if (!devices) return;
    // No bus (no kernel support, no permission): no devices.
    raw1394handle_t probe = raw1394_new_handle();
    if (!probe) return;
    raw1394_portinfo ports[16] {};
    const int portCount = raw1394_get_port_info(probe, ports, 16);
    raw1394_destroy_handle(probe);
    for (int port = 0; port < portCount && port < 16; ++port) {
        raw1394handle_t handle = raw1394_new_handle_on_port(port);
        if (!handle) continue;
        const int nodes = raw1394_get_nodecount(handle);
        const int local = raw1394_get_local_id(handle) & 0x3F;
        for (int node = 0; node < nodes && node < 63; ++node) {
            if (node == local || !HasInputPlugs(handle, node)) continue;
            const std::wstring where = std::to_wstring(port) + L":" + std::to_wstring(node);
            devices->push_back({ L"DV Device (" + where + L")", L"ieee1394-dv:" + where, [port, node] {
                                    return NewDV1394Sink([port, node] { return NewBusTransmitter(port, node); });
                                } });
        }
        raw1394_destroy_handle(handle);
    }
}
