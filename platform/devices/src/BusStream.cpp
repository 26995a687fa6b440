/*
 * Connects a node and this machine, starts the caller's receiver or transmitter on the channel,
 * and serves the handle from a thread. Start sets things up in the order handle, connection,
 * stream, thread, and Release takes them down in reverse. Stop joins the thread before it calls
 * Release, so Loop never works on a closed handle.
 */
#include "BusStream.h"

namespace vn::devices {
namespace {

constexpr int kWaitMs = 100;  // how often the stream's thread looks whether to stop

} // namespace

BusStream::BusStream(const DV1394Calls &calls, int port, int node, bool fromNode)
    : m_calls(calls), m_port(port), m_node(node), m_fromNode(fromNode)
{
}

bool BusStream::Start(std::function<void *(void *handle)> open, std::function<int(void *stream, int channel)> start,
                      std::function<void(void *stream)> close, std::function<void()> failed)
{
    Stop();
    m_close = std::move(close);
    m_failed = std::move(failed);
    m_handle = m_calls.open(m_port);
    if (!m_handle) return false;
    m_local = m_calls.localNode(m_handle);
    const int from = m_fromNode ? m_node : m_local, to = m_fromNode ? m_local : m_node;
    m_channel = m_calls.connect(m_handle, from, &m_oplug, to, &m_iplug, &m_bandwidth);
    m_connected = m_channel >= 0;
    if (!m_connected) m_channel = kBroadcastChannel;
    m_stream = open(m_handle);
    if (!m_stream || start(m_stream, m_channel) != 0) {
        Release();
        return false;
    }
    m_running = true;
    m_thread = std::thread([this] { Loop(); });
    return true;
}

void BusStream::Stop()
{
    m_running = false;
    // The failed callback runs on this thread, so it must not call Stop: a thread cannot join
    // itself.
    if (m_thread.joinable()) m_thread.join();
    Release();
}

void BusStream::Loop()
{
    while (m_running) {
        const int ready = m_calls.wait(m_handle, kWaitMs);
        // A wait of 0 is a timeout and only leads back to the m_running test. After a failure the
        // handle stays open until Stop.
        if (ready < 0 || (ready > 0 && m_calls.iterate(m_handle) != 0)) {
            if (m_failed) m_failed();
            return;
        }
    }
}

void BusStream::Release()
{
    if (m_stream && m_close) m_close(m_stream);
    m_stream = nullptr;
    if (m_handle && m_connected) {
        const int from = m_fromNode ? m_node : m_local, to = m_fromNode ? m_local : m_node;
        m_calls.disconnect(m_handle, from, m_oplug, to, m_iplug, m_channel, m_bandwidth);
    }
    m_connected = false;
    if (m_handle) m_calls.close(m_handle);
    m_handle = nullptr;
}

} // namespace vn::devices
