// DV output over IEEE 1394: frames handed to a DV device's sink are cut into
// the DIF blocks of the isochronous packets that the bus sends on its own
// clock. The transmitter is a seam: the bus's (libiec61883) in the library,
// a test's own in tests.
#pragma once
#include <dshow/DVBus.h>
#include <functional>
#include <memory>

namespace vn::devices {

constexpr int kDIFBlockBytes = 80;

// Fills one packet's payload with n DIF blocks; what the transmitter calls
// for each packet it sends. A negative result stops the transmission.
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

// The transmitter over libiec61883 to the node on the port.
std::unique_ptr<DVTransmitter> NewBusTransmitter(int port, int node);

} // namespace vn::devices
