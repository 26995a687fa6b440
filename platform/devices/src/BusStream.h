// One isochronous DV stream between this machine and a node of the bus: a
// handle of its own, a connection between the plugs (or the broadcast
// channel for a device without connection management), the library's
// receiver or transmitter on it, and a thread that serves the bus until the
// stream stops or the bus fails.
#pragma once
#include <vndv1394.h>
#include <atomic>
#include <functional>
#include <thread>

namespace vn::devices {

class BusStream {
public:
    // fromNode: the node sends and this machine receives, else the reverse.
    BusStream(const DV1394Calls &calls, int port, int node, bool fromNode);
    ~BusStream() { Stop(); }
    BusStream(const BusStream &) = delete;
    BusStream &operator=(const BusStream &) = delete;

    // Starts the stream: open sets up the receiver or transmitter on the
    // handle (null when it cannot), start starts it on the channel (0 when
    // it did), close ends it. failed is called on the stream's thread when
    // the bus stops answering. False when the stream could not start.
    bool Start(std::function<void *(void *handle)> open, std::function<int(void *stream, int channel)> start,
               std::function<void(void *stream)> close, std::function<void()> failed);
    void Stop();

private:
    void Loop();
    void Release();

    const DV1394Calls m_calls;
    const int m_port, m_node;
    const bool m_fromNode;
    std::function<void(void *)> m_close;
    std::function<void()> m_failed;
    void *m_handle { nullptr };
    void *m_stream { nullptr };
    int m_local { 0 };
    int m_oplug { -1 }, m_iplug { -1 }, m_bandwidth { 0 }, m_channel { -1 };
    bool m_connected { false };
    std::atomic<bool> m_running { false };
    std::thread m_thread;
};

} // namespace vn::devices
