// DV decks on the IEEE 1394 bus: frames received from a deck (whole frames
// through libiec61883), frames sent to it (cut into the DIF blocks of the
// isochronous packets the bus sends on its own clock) and its transport
// driven in AV/C (libavc1394). The backend reaches the bus only through a
// table of its calls: the system's in the library, a scripted bus's in tests.
#pragma once
#include <dshow/DVDeck.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vn::devices {

constexpr int kDIFBlockBytes = 80;
constexpr int kBroadcastChannel = 63;

// The calls on the bus, each on a handle of its own port; nodes are the
// node numbers of the local bus (0 to 62).
struct DV1394Calls {
    using Handle = void *;
    // What receiving calls with each frame: complete is 0 for a frame cut short.
    using FrameReceived = int (*)(unsigned char *data, int length, int complete, void *context);
    // What transmitting calls for each packet's payload of DIF blocks.
    using PacketWanted = int (*)(unsigned char *data, int difBlocks, unsigned int droppedFrames, void *context);

    // A handle on the port (on none, to count the ports, when port < 0).
    std::function<Handle(int port)> open;
    std::function<void(Handle)> close;
    std::function<int(Handle)> portCount;
    std::function<int(Handle)> nodeCount;
    std::function<int(Handle)> localNode;
    // Reads a quadlet of a node's registers (host order); false when it does not answer.
    std::function<bool(Handle, int node, uint64_t address, uint32_t *value)> readQuadlet;
    // Whether the node is a tape deck (a camcorder or a recorder).
    std::function<bool(Handle, int node)> isTapeDeck;
    // An AV/C command and its answer (empty when none came).
    std::function<std::vector<uint32_t>(Handle, int node, const std::vector<uint32_t> &command)> avc;
    // Connection management: the channel of a connection from an output plug
    // to an input plug (below 0 when the devices have no plugs to connect).
    std::function<int(Handle, int from, int *fromPlug, int to, int *toPlug, int *bandwidth)> connect;
    std::function<void(Handle, int from, int fromPlug, int to, int toPlug, int channel, int bandwidth)> disconnect;
    std::function<void *(Handle, FrameReceived, void *context)> receiveInit;
    std::function<int(void *receiver, int channel)> receiveStart;
    std::function<void(void *receiver)> receiveClose;
    std::function<void *(Handle, bool is625, PacketWanted, void *context)> transmitInit;
    std::function<int(void *transmitter, int channel)> transmitStart;
    std::function<void(void *transmitter)> transmitClose;
    // Waits up to timeoutMs for the bus: above 0 something came, 0 nothing,
    // below 0 an error. Iterate handles what came: not 0 on an error.
    std::function<int(Handle, int timeoutMs)> wait;
    std::function<int(Handle)> iterate;
};

// The calls of the running system.
DV1394Calls SystemDV1394Calls();
// The calls the device library's list of decks and its decks use: the
// system's until others are set (a scripted bus, in tests).
void SetDV1394Calls(DV1394Calls calls);
DV1394Calls CurrentDV1394Calls();

// Whether the node can take a stream in (it has input plugs).
bool HasInputPlugs(const DV1394Calls &calls, DV1394Calls::Handle handle, int node);

// Fills one packet's payload with n DIF blocks; what the transmitter calls
// for each packet it sends. A negative result stops the transmission. The
// transmitter calls it once with no payload when the bus stops taking packets.
using DVPacketFill = std::function<int(unsigned char *payload, int difBlocks)>;

class DVTransmitter {
public:
    virtual ~DVTransmitter() = default;
    // Starts sending packets of a 625/50 (is625) or 525/60 stream, asking fill
    // for each payload, until Stop. False when the bus refused.
    virtual bool Start(bool is625, DVPacketFill fill) = 0;
    virtual void Stop() = 0;
};

// A sink that queues whole frames (a few; Write waits while the queue is
// full) and hands the transmitter their DIF blocks in order. When the queue
// runs dry the last frame is sent again, as a DV device expects a steady
// stream. The first frame decides the system and starts the transmission.
std::unique_ptr<vn::dshow::DVSink> NewDV1394Sink(std::function<std::unique_ptr<DVTransmitter>()> newTransmitter,
                                                 size_t queuedFrames = 4);

// The transmitter over the bus to the node on the port.
std::unique_ptr<DVTransmitter> NewBusTransmitter(int port, int node, const DV1394Calls &calls);

// The deck at the node on the port: null when the port cannot be opened.
std::unique_ptr<vn::dshow::DVDeck> OpenDV1394Deck(int port, int node, const DV1394Calls &calls);

// The tape decks and the nodes that take a DV stream in, on every port.
std::vector<vn::dshow::DVBusDevice> ListDV1394Decks(const DV1394Calls &calls);

} // namespace vn::devices
