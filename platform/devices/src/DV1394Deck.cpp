// A DV deck on the IEEE 1394 bus: its frames received whole through the
// bus's calls (a frame cut short or not holding together is dropped and
// counted), its transport driven in AV/C, and frames written to it sent as
// a DV stream. The deck is lost when the bus stops answering the stream.
#include "BusStream.h"
#include <vnavc.h>
#include <vndv1394.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

namespace vn::devices {
namespace {

using vn::dshow::DVRead;
using vn::dshow::DVTransport;

constexpr size_t kQueuedFrames = 8;  // what waits for the capture pin before the oldest is dropped

// Uses two handles: m_handle carries the AV/C commands, one at a time under m_avcLock, and
// m_stream opens another for the frames. The stream's thread puts frames into m_frames through
// Take, and ReadFrame takes them out on the caller's thread.
class BusDeck : public vn::dshow::DVDeck {
public:
    BusDeck(int port, int node, DV1394Calls calls, void *handle)
        : m_port(port), m_node(node), m_calls(std::move(calls)), m_handle(handle), m_stream(m_calls, port, node, true)
    {
        // A deck whose answer names no signal system is taken as 625. Take measures each frame
        // against this choice.
        m_is625 = AvcSignalModeIs625(Avc(AvcSignalModeQuery())).value_or(true);
        m_canRecord = HasInputPlugs(m_calls, m_handle, m_node);
    }
    ~BusDeck() override
    {
        // Must come first: m_framesLock, m_arrived and m_frames are declared after m_stream and so
        // destroyed before it, while its thread could still be using them.
        StopOutput();
        m_calls.close(m_handle);
    }

    bool Is625() override { return m_is625; }
    bool CanRecord() override { return m_canRecord; }
    bool Present() override
    {
        if (m_lost) return false;
        std::lock_guard lock(m_avcLock);
        // Nodes are numbered from 0, so node 2 is present only when the count is at least 3.
        return m_calls.nodeCount(m_handle) > m_node;
    }

    HRESULT SetTransport(DVTransport transport) override
    {
        DVTransport now = DVTransport::Stop;
        // Pausing depends on whether the deck is recording, so the state is asked first, for Pause
        // only. GetTransport takes m_avcLock inside Avc, so that lock must not be held here.
        const bool recording = transport == DVTransport::Pause && GetTransport(&now) == S_OK && now == DVTransport::Record;
        const AvcFrame command = AvcTransportCommand(transport, recording);
        return AvcControlResult(command, Avc(command));
    }
    HRESULT GetTransport(DVTransport *transport) override
    {
        if (!transport) return E_POINTER;
        const AvcFrame answer = Avc(AvcTransportStateQuery());
        // Silence from the deck is reported as not ready. An answer that cannot be read as a state
        // is E_FAIL.
        if (answer.empty()) return HRESULT_FROM_WIN32(ERROR_NOT_READY);
        const auto state = AvcTransportState(answer);
        if (!state) return E_FAIL;
        *transport = *state;
        return S_OK;
    }
    HRESULT GetTimecode(vn::dshow::DVTimecode *timecode) override
    {
        if (!timecode) return E_POINTER;
        const AvcFrame answer = Avc(AvcTimecodeQuery());
        if (answer.empty()) return HRESULT_FROM_WIN32(ERROR_NOT_READY);
        const auto code = AvcTimecode(answer);
        if (!code) return E_FAIL;
        *timecode = *code;
        return S_OK;
    }

    bool StartOutput() override
    {
        // Once the old thread is joined, no late frame can arrive after the queue is cleared or
        // add to the new count.
        StopOutput();
        {
            std::lock_guard lock(m_framesLock);
            m_frames.clear();
        }
        m_dropped = 0;
        m_lost = false;
        return m_stream.Start([this](void *handle) { return m_calls.receiveInit(handle, &BusDeck::Received, this); },
                              m_calls.receiveStart, m_calls.receiveClose, [this] {
                                  // The flag is set under the lock so that a reader between
                                  // testing its condition and going to sleep cannot miss the
                                  // wake-up.
                                  std::lock_guard lock(m_framesLock);
                                  m_lost = true;
                                  m_arrived.notify_all();
                              });
    }
    DVRead ReadFrame(BYTE *frame, size_t room, size_t *bytes, int timeoutMs) override
    {
        std::unique_lock lock(m_framesLock);
        m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !m_frames.empty() || m_lost; });
        // Frames queued before the bus failed are still handed out. Lost is returned only when
        // none are left.
        if (m_frames.empty()) return m_lost ? DVRead::Lost : DVRead::None;
        std::vector<BYTE> next = std::move(m_frames.front());
        m_frames.pop_front();
        // The frame has already left the queue, so a buffer that is too small costs that frame: it
        // is counted as dropped and the next call gets the one after.
        if (!frame || !bytes || next.size() > room) {
            ++m_dropped;
            return DVRead::None;
        }
        std::memcpy(frame, next.data(), next.size());
        *bytes = next.size();
        return DVRead::Frame;
    }
    void StopOutput() override { m_stream.Stop(); }
    LONG Dropped() override { return m_dropped; }

    std::unique_ptr<vn::dshow::DVSink> NewInput() override
    {
        // Copies are captured in place of this, so the sink can start a transmitter after the deck
        // is gone.
        const int port = m_port, node = m_node;
        const DV1394Calls calls = m_calls;
        return NewDV1394Sink([port, node, calls] { return NewBusTransmitter(port, node, calls); });
    }

private:
    AvcFrame Avc(const AvcFrame &command)
    {
        std::lock_guard lock(m_avcLock);
        return m_calls.avc(m_handle, m_node, command);
    }

    static int Received(unsigned char *data, int length, int complete, void *self)
    {
        static_cast<BusDeck *>(self)->Take(data, length, complete != 0);
        // Returns 0 even for a dropped frame, so that one bad frame does not end the reception.
        return 0;
    }
    void Take(const unsigned char *data, int length, bool complete)
    {
        // Sequences times blocks times bytes: 12 x 150 x 80 is 144000 for 625 lines, 10 x 150 x 80
        // is 120000 for 525.
        const size_t frameBytes = m_is625 ? 144000 : 120000;
        if (!complete || length < 0 || size_t(length) != frameBytes || !IsWholeDVFrame(data, size_t(length))) {
            ++m_dropped;
            return;
        }
        std::lock_guard lock(m_framesLock);
        // With 8 frames waiting, a ninth pushes out the oldest and raises the count by one. The
        // bus thread thus never waits for a slow reader.
        if (m_frames.size() >= kQueuedFrames) {
            m_frames.pop_front();
            ++m_dropped;
        }
        m_frames.emplace_back(data, data + length);
        m_arrived.notify_all();
    }

    const int m_port, m_node;
    const DV1394Calls m_calls;
    void *m_handle;  // for AV/C
    std::mutex m_avcLock;
    bool m_is625 { true };
    bool m_canRecord { false };
    std::atomic<bool> m_lost { false };

    BusStream m_stream;
    std::mutex m_framesLock;
    std::condition_variable m_arrived;
    std::deque<std::vector<BYTE>> m_frames;
    std::atomic<LONG> m_dropped { 0 };
};

} // namespace

std::unique_ptr<vn::dshow::DVDeck> OpenDV1394Deck(int port, int node, const DV1394Calls &calls)
{
    // Returns null when the port cannot be opened. Otherwise the deck owns the handle and closes
    // it in its destructor.
    void *handle = calls.open ? calls.open(port) : nullptr;
    if (!handle) return nullptr;
    return std::make_unique<BusDeck>(port, node, calls, handle);
}

} // namespace vn::devices
