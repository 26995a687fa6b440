// The synthetic camcorder: a DV deck playing a tape, driven by the media
// layer's DV deck filter. It plays the frames of the .dv file the settings
// name, paced by the wall clock at the frame rate of the tape's system (the
// first frame's), as a camcorder's FireWire output is (unless the settings
// say unpaced, for measuring what takes its frames). At the tape's end it
// sends nothing more. Its transport plays from the start of streaming;
// stopped, paused or recording the tape holds where it is. Unplugged, it sends
// nothing and takes nothing.
//
// While the transport records it appends each frame written to it to the
// recording tape the settings name, made anew each time streaming starts.
#include "dshow/ClassRegistration.h"
#include "dshow/Filters.h"
#include "dshow/devices/DVDevice.h"
#include "settings/MediaSettings.h"
#include <dshow/DVDeck.h>
#include <streams.h>
#include <vnsysdevices.h>
#include <dshow.h>
#include <vntext.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace vn::dshow {
namespace {

class DVTape {
public:
    explicit DVTape(const std::wstring &path)
    {
        m_file = path.empty() ? nullptr : std::fopen(VnWideToUtf8(path).c_str(), "rb");
        BYTE header[4] {};
        // The DIF header block's DSF bit: set for 625/50.
        m_is625 = !m_file || std::fread(header, 1, sizeof(header), m_file) != sizeof(header) || (header[3] & 0x80);
        m_frameBytes = m_is625 ? DV_FRAME_BYTES_625_50 : DV_FRAME_BYTES_525_60;
    }
    ~DVTape()
    {
        if (m_file) std::fclose(m_file);
    }
    DVTape(const DVTape &) = delete;
    DVTape &operator=(const DVTape &) = delete;

    bool Is625() const { return m_is625; }
    LONG FrameBytes() const { return m_frameBytes; }
    void Rewind()
    {
        if (m_file) std::fseek(m_file, 0, SEEK_SET);
    }
    // False at the tape's end (a last frame cut short is not played).
    bool Read(BYTE *frame)
    {
        return m_file && std::fread(frame, 1, size_t(m_frameBytes), m_file) == size_t(m_frameBytes);
    }

private:
    std::FILE *m_file { nullptr };
    bool m_is625 { true };
    LONG m_frameBytes { DV_FRAME_BYTES_625_50 };
};

constexpr LPCWSTR kCamcorderName = L"Synthetic Camcorder";

// Frames written back while the transport records go to the recording tape.
class RecordingTape : public DVSink {
public:
    RecordingTape(const std::atomic<DVTransport> *transport, std::unique_ptr<DVSink> file)
        : m_transport(transport), m_file(std::move(file))
    {
    }
    HRESULT Open() override { return m_file->Open(); }
    HRESULT Write(const BYTE *frame, size_t bytes) override
    {
        return *m_transport == DVTransport::Record ? m_file->Write(frame, bytes) : S_OK;
    }
    void Close() override { m_file->Close(); }

private:
    const std::atomic<DVTransport> *m_transport;
    std::unique_ptr<DVSink> m_file;
};

class SyntheticDeck : public DVDeck {
public:
    SyntheticDeck() : m_tape(vn::media::SyntheticCamcorderFile()) {}

    bool Is625() override { return m_tape.Is625(); }
    bool CanRecord() override { return true; }
    bool Present() override { return VnIsSyntheticDevicePlugged(kCamcorderName); }

    HRESULT SetTransport(DVTransport transport) override
    {
        // The tape neither winds nor rewinds.
        if (transport == DVTransport::Wind || transport == DVTransport::Rewind) return E_NOTIMPL;
        m_transport = transport;
        return S_OK;
    }
    HRESULT GetTransport(DVTransport *transport) override
    {
        if (!transport) return E_POINTER;
        *transport = m_transport;
        return S_OK;
    }
    // Where the tape is: the frames played since streaming started.
    HRESULT GetTimecode(DVTimecode *timecode) override
    {
        if (!timecode) return E_POINTER;
        const LONGLONG rate = m_tape.Is625() ? 25 : 30, played = m_played;
        *timecode = { int(played / rate / 3600), int(played / rate / 60 % 60), int(played / rate % 60), int(played % rate) };
        return S_OK;
    }

    bool StartOutput() override
    {
        m_tape.Rewind();
        m_played = 0;
        m_due = std::chrono::steady_clock::now();
        m_paced = !vn::media::SyntheticCamcorderUnpaced();
        return true;
    }
    // The next frame is due an interval after the last; while the tape does
    // not play (or has ended) nothing comes and the clock waits.
    DVRead ReadFrame(BYTE *frame, size_t room, size_t *bytes, int timeoutMs) override
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        const size_t frameBytes = size_t(m_tape.FrameBytes());
        for (;;) {
            const auto now = std::chrono::steady_clock::now();
            if (!Present()) return DVRead::Lost;
            if (m_transport != DVTransport::Play) {
                m_due = std::max(m_due, now);
            } else if (!m_paced || now >= m_due) {
                std::vector<BYTE> spare;
                BYTE *into = frame;
                if (room < frameBytes) {
                    spare.resize(frameBytes);
                    into = spare.data();
                }
                if (m_tape.Read(into)) {
                    const REFERENCE_TIME interval = m_tape.Is625() ? 400000 : 333667;
                    m_due += std::chrono::microseconds(interval / 10);
                    ++m_played;
                    if (into != frame) {
                        ++m_dropped;
                        continue;
                    }
                    *bytes = frameBytes;
                    return DVRead::Frame;
                }
            }
            if (now >= until) return DVRead::None;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void StopOutput() override {}
    LONG Dropped() override { return m_dropped; }

    std::unique_ptr<DVSink> NewInput() override
    {
        return std::make_unique<RecordingTape>(&m_transport, NewFileDVSink(vn::media::SyntheticCamcorderTape()));
    }

private:
    DVTape m_tape;
    std::atomic<DVTransport> m_transport { DVTransport::Play };
    std::atomic<LONGLONG> m_played { 0 };
    std::atomic<LONG> m_dropped { 0 };
    std::chrono::steady_clock::time_point m_due;
    bool m_paced { true };
};

} // namespace

HRESULT CreateSyntheticCamcorder(REFIID riid, void **ppv)
{
    return CreateDVDeckFilter(std::make_unique<SyntheticDeck>(), kCamcorderName, CLSID_SyntheticCamcorder, riid, ppv);
}

namespace {
ClassRegistration g_syntheticCamcorder(CLSID_SyntheticCamcorder, &CreateSyntheticCamcorder);
}

} // namespace vn::dshow
