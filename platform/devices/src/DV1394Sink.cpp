/*
 * Queues written DV frames and cuts them into the packets a transmitter asks for. Open must come
 * before Write, and the first frame written sets the system and starts the transmitter. From then
 * on Fill empties the queue on the transmitter's thread while Write waits for room. m_mutex guards
 * the state they share, but is released while the transmitter is started or stopped, because Fill
 * needs it too.
 */
#include <vndv1394.h>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace vn::devices {
namespace {

constexpr size_t kFrameBytes625 = 144000;  // 12 DIF sequences of 150 blocks
constexpr size_t kFrameBytes525 = 120000;  // 10 DIF sequences

class DV1394Sink : public vn::dshow::DVSink {
public:
    // A capacity of 0 becomes 1, as Write would otherwise wait for room that could never come.
    DV1394Sink(std::function<std::unique_ptr<DVTransmitter>()> newTransmitter, size_t queuedFrames)
        : m_newTransmitter(std::move(newTransmitter)), m_capacity(queuedFrames ? queuedFrames : 1)
    {
    }
    ~DV1394Sink() override { Close(); }

    HRESULT Open() override
    {
        Close();
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_failed = false;
        return S_OK;
    }

    HRESULT Write(const BYTE *frame, size_t bytes) override
    {
        if (!frame) return E_POINTER;
        if (bytes != kFrameBytes625 && bytes != kFrameBytes525) return E_INVALIDARG;
        const bool is625 = bytes == kFrameBytes625;
        std::unique_lock lock(m_mutex);
        if (!m_open) return E_UNEXPECTED;
        // One system per stream: the bus sends packets of the first frame's.
        if (m_started && is625 != m_is625) return E_INVALIDARG;
        // Blocks while the queue is full, which holds the writer to the pace of the bus. Close and
        // a failure also end the wait, hence the two tests after it.
        m_room.wait(lock, [&] { return !m_open || m_failed || m_queue.size() < m_capacity; });
        if (!m_open) return E_UNEXPECTED;
        if (m_failed) return E_FAIL;
        // The first frame is queued before the transmitter starts, so Fill has a picture for its
        // first packet.
        m_queue.emplace_back(frame, frame + bytes);
        if (m_started) return S_OK;
        m_started = true;
        m_is625 = is625;
        lock.unlock();
        // The transmitter calls back on its own thread: no lock held here.
        std::unique_ptr<DVTransmitter> transmitter = m_newTransmitter ? m_newTransmitter() : nullptr;
        const bool ok = transmitter && transmitter->Start(is625, [this](unsigned char *payload, int blocks) {
            return Fill(payload, blocks);
        });
        lock.lock();
        if (!ok) {
            // m_started stays set, so later writes return E_FAIL without trying another
            // transmitter until Open resets both flags.
            m_failed = true;
            m_room.notify_all();
            return E_FAIL;
        }
        m_transmitter = std::move(transmitter);
        return S_OK;
    }

    void Close() override
    {
        std::unique_ptr<DVTransmitter> transmitter;
        {
            std::lock_guard lock(m_mutex);
            m_open = false;
            // Moved out under the lock and stopped outside it: Stop may wait for a Fill that is
            // itself waiting for m_mutex.
            transmitter = std::move(m_transmitter);
            m_room.notify_all();
        }
        if (transmitter) transmitter->Stop();
        std::lock_guard lock(m_mutex);
        m_queue.clear();
        m_current.clear();
        m_offset = 0;
        m_started = false;
    }

private:
    int Fill(unsigned char *payload, int blocks)
    {
        std::lock_guard lock(m_mutex);
        if (!payload || blocks < 0) {
            // The bus has stopped: writers are let go with the failure.
            m_failed = true;
            m_room.notify_all();
            return -1;
        }
        // With blocks of 80 bytes, 6 blocks make 480 bytes, and a frame of 144000 fills 300 such
        // packets.
        size_t want = size_t(blocks) * kDIFBlockBytes;
        while (want) {
            // True at the end of a frame and also before the first one, when both are 0.
            if (m_offset == m_current.size()) {
                if (!m_queue.empty()) {
                    m_current = std::move(m_queue.front());
                    m_queue.pop_front();
                    m_room.notify_all();
                }
                // Nothing new: the frame is sent again from its start.
                m_offset = 0;
                if (m_current.empty()) {
                    // Reached only while no frame has come yet: the packet is filled with zeros.
                    std::memset(payload, 0, want);
                    return 0;
                }
            }
            // A packet may span two frames: with 80 bytes left and 480 wanted, 80 are copied here
            // and the next round takes 400 from the following frame.
            const size_t n = std::min(want, m_current.size() - m_offset);
            std::memcpy(payload, m_current.data() + m_offset, n);
            payload += n;
            m_offset += n;
            want -= n;
        }
        return 0;
    }

    std::function<std::unique_ptr<DVTransmitter>()> m_newTransmitter;
    const size_t m_capacity;
    std::mutex m_mutex;
    std::condition_variable m_room;
    std::deque<std::vector<BYTE>> m_queue;
    std::vector<BYTE> m_current;  // the frame being sent
    size_t m_offset { 0 };
    bool m_open { false };
    bool m_started { false };
    bool m_failed { false };
    bool m_is625 { true };
    std::unique_ptr<DVTransmitter> m_transmitter;
};

} // namespace

std::unique_ptr<vn::dshow::DVSink> NewDV1394Sink(std::function<std::unique_ptr<DVTransmitter>()> newTransmitter, size_t queuedFrames)
{
    return std::make_unique<DV1394Sink>(std::move(newTransmitter), queuedFrames);
}

} // namespace vn::devices
