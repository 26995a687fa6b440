// DV decks: a camcorder or tape deck that plays DV frames out to be
// captured, takes DV frames in to record, and has a transport the program
// drives. The synthetic camcorder and a deck on the IEEE 1394 bus both answer
// this interface; one capture filter of the video input category drives
// either. Internal to the media layer and the device library
// (platform_devices, loaded when video input devices are listed).
#pragma once
#include <dshow/DVBus.h>
#include <objbase.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vn::dshow {

// Where the tape is going.
enum class DVTransport { Stop, Play, Pause, Wind, Rewind, Record };

// A position on the tape, as the deck counts it.
struct DVTimecode {
    int hours = 0, minutes = 0, seconds = 0, frames = 0;
    bool operator==(const DVTimecode &) const = default;
};

// What waiting for a frame gave.
enum class DVRead {
    Frame,  // a whole frame, copied
    None,   // nothing yet (the tape does not play, or has ended)
    Lost,   // the deck is gone
};

class DVDeck {
public:
    virtual ~DVDeck() = default;

    // The system of the deck's frames: 625/50 (true) or 525/60.
    virtual bool Is625() = 0;
    virtual bool CanRecord() = 0;
    // Whether the deck is still there (plugged in, answering).
    virtual bool Present() = 0;

    // Transport commands and queries. A deck that does not answer fails them
    // (HRESULT_FROM_WIN32(ERROR_NOT_READY)), one that refuses gives E_FAIL.
    virtual HRESULT SetTransport(DVTransport transport) = 0;
    virtual HRESULT GetTransport(DVTransport *transport) = 0;
    virtual HRESULT GetTimecode(DVTimecode *timecode) = 0;

    // The frames the deck plays, from StartOutput to StopOutput. ReadFrame
    // waits up to timeoutMs for the next whole frame and copies it (at most
    // room bytes; a larger frame is dropped).
    virtual bool StartOutput() = 0;
    virtual DVRead ReadFrame(BYTE *frame, size_t room, size_t *bytes, int timeoutMs) = 0;
    virtual void StopOutput() = 0;
    // Frames the deck sent short or broken since StartOutput, which were dropped.
    virtual LONG Dropped() = 0;

    // Where frames written to the deck go (recorded while the transport records).
    virtual std::unique_ptr<DVSink> NewInput() = 0;
};

// The capture filter over a deck: a live source of the video input category
// whose capture pin gives the deck's frames as interleaved DV (frame n
// stamped n frame times from the start of streaming), whose input takes DV
// frames written back to the deck at the graph's clock, and which offers the
// transport as IAMExtDevice and IAMExtTransport. A deck that goes is told to
// the graph once as EC_DEVICE_LOST.
DEFINE_GUID(CLSID_DVDeck, 0x5B8E2C47, 0x91D3, 0x4A0F, 0xB6, 0x2E, 0x7D, 0x14, 0xC9, 0x38, 0xA5, 0x61);
HRESULT CreateDVDeckFilter(std::unique_ptr<DVDeck> deck, LPCWSTR name, REFCLSID clsid, REFIID riid, void **ppv);

// A DV deck on the bus: its names and how to reach it.
struct DVBusDevice {
    std::wstring friendlyName;
    std::wstring devicePath;
    std::function<std::unique_ptr<DVDeck>()> open;
};

} // namespace vn::dshow

// The device library's entry: appends the DV decks on the bus (none without
// a bus or without decks on it).
extern "C" void VnListDVBusDevices(std::vector<vn::dshow::DVBusDevice> *devices);
