// A DV deck on a bus whose every answer is the fuzzer's: the AV/C answers to
// the transport's commands and queries (any length, any quadlets), and the
// frames the stream hands over (cut short or whole, of any length, their
// sequences' header blocks from outside). The deck opens, is driven and
// asked, and streams until the bytes run out, when the bus stops answering.
#include <vnavc.h>
#include <vndv1394.h>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

using vn::dshow::DVTransport;

struct Script {
    Script(const uint8_t *bytes, size_t length) : data(bytes), size(length) {}
    const uint8_t *data;
    size_t size, at = 0;
    std::mutex lock;
    vn::devices::DV1394Calls::FrameReceived put = nullptr;
    void *context = nullptr;

    template <class T> T Take()
    {
        T value {};
        const size_t n = std::min(sizeof(T), size - at);
        std::memcpy(&value, data + at, n);
        at += n;
        return value;
    }
    bool Spent() const { return at >= size; }

    std::vector<uint32_t> Answer()
    {
        std::lock_guard guard(lock);
        if (Spent()) return {};
        std::vector<uint32_t> answer(Take<uint8_t>() % 4);
        for (uint32_t &quadlet : answer) quadlet = Take<uint32_t>();
        return answer;
    }

    // One frame: its length and whether it came whole, then the first bytes
    // of each sequence's header block.
    int Frame()
    {
        std::vector<unsigned char> frame;
        bool complete = false;
        {
            std::lock_guard guard(lock);
            if (Spent()) return -1;
            const uint8_t kind = Take<uint8_t>();
            complete = kind & 1;
            const size_t lengths[] = { 144000, 120000, 143920, 0, 200 };
            frame.assign(lengths[(kind >> 1) % 5], 0);
            for (size_t sequence = 0; sequence * 12000 + 4 <= frame.size(); ++sequence) {
                const uint32_t header = Take<uint32_t>();
                std::memcpy(frame.data() + sequence * 12000, &header, sizeof(header));
            }
        }
        put(frame.data(), int(frame.size()), complete ? 1 : 0, context);
        return 0;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Script script { data, size };
    vn::devices::DV1394Calls calls;
    calls.open = [](int) -> void * { return reinterpret_cast<void *>(uintptr_t(0x1000)); };
    calls.close = [](void *) {};
    calls.portCount = [](void *) { return 1; };
    calls.nodeCount = [](void *) { return 2; };
    calls.localNode = [](void *) { return 0; };
    calls.readQuadlet = [&script](void *, int, uint64_t, uint32_t *value) {
        std::lock_guard guard(script.lock);
        *value = script.Take<uint32_t>();
        return !script.Spent();
    };
    calls.isTapeDeck = [](void *, int) { return true; };
    calls.avc = [&script](void *, int, const std::vector<uint32_t> &) { return script.Answer(); };
    calls.connect = [](void *, int, int *, int, int *, int *) { return -1; };
    calls.disconnect = [](void *, int, int, int, int, int, int) {};
    calls.receiveInit = [&script](void *, vn::devices::DV1394Calls::FrameReceived put, void *context) -> void * {
        script.put = put;
        script.context = context;
        return &script;
    };
    calls.receiveStart = [](void *, int) { return 0; };
    calls.receiveClose = [](void *) {};
    calls.transmitInit = [](void *, bool, vn::devices::DV1394Calls::PacketWanted, void *) -> void * { return nullptr; };
    calls.transmitStart = [](void *, int) { return -1; };
    calls.transmitClose = [](void *) {};
    calls.wait = [](void *, int) { return 1; };
    calls.iterate = [&script](void *) { return script.Frame(); };

    auto deck = vn::devices::OpenDV1394Deck(0, 1, calls);
    if (!deck) return 0;
    deck->Is625();
    deck->CanRecord();
    for (const DVTransport to : { DVTransport::Play, DVTransport::Pause, DVTransport::Record, DVTransport::Stop }) {
        deck->SetTransport(to);
        DVTransport now;
        deck->GetTransport(&now);
        vn::dshow::DVTimecode code;
        deck->GetTimecode(&code);
    }
    // The decoders on the same bytes as they stand.
    for (size_t at = 0; at + 8 <= size && at < 64; at += 4) {
        uint32_t q[2];
        std::memcpy(q, data + at, sizeof(q));
        vn::devices::AvcTransportState({ q[0] });
        vn::devices::AvcTimecode({ q[0], q[1] });
        vn::devices::AvcSignalModeIs625({ q[0] });
        vn::devices::AvcControlResult({ q[1] }, { q[0] });
    }
    if (deck->StartOutput()) {
        std::vector<unsigned char> frame(144000);
        size_t bytes = 0;
        unsigned long sum = 0;
        for (int idle = 0; idle < 200;) {
            const auto read = deck->ReadFrame(frame.data(), frame.size(), &bytes, 5);
            if (read == vn::dshow::DVRead::Lost) break;
            if (read == vn::dshow::DVRead::Frame) {
                // A frame handed on holds together whole.
                if (!vn::devices::IsWholeDVFrame(frame.data(), bytes)) __builtin_trap();
                sum += frame[bytes - 1];
            } else {
                ++idle;
            }
        }
        deck->StopOutput();
        (void)sum;
    }
    return 0;
}
