// Sound capture devices: the small interface a capture filter drives a sound
// card's recording through (the PCM formats it takes, the stream of samples,
// and the inputs it records from with their levels), and the devices the
// device library (platform_devices, loaded when audio input devices are
// listed) finds. Internal to the media layer and that library.
#pragma once
#include <windows.h>
#include <mmreg.h>
#include <objbase.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vn::dshow {

// The integer PCM formats a device records: channels, rates and sample sizes.
struct AudioCaptureRange {
    WORD minChannels = 1, maxChannels = 2;
    DWORD minRate = 8000, maxRate = 48000;
    std::vector<WORD> bits { 16 };
};

// An input the card records from; hasLevel when its recording level can be
// read and set.
struct AudioCaptureLine {
    std::wstring name;
    bool hasLevel = false;
};

class AudioCaptureDevice {
public:
    virtual ~AudioCaptureDevice() = default;

    virtual AudioCaptureRange Range() = 0;
    // Starts recording in format (integer PCM); false when the device refused.
    virtual bool Start(const WAVEFORMATEX &format) = 0;
    // Reads up to frames sample frames into data, waiting up to timeoutMs for
    // the first: how many it read, 0 when none came in time, below 0 when the
    // device failed or went away.
    virtual long Read(BYTE *data, size_t frames, int timeoutMs) = 0;
    virtual void Stop() = 0;
    // Times the device ran over (samples lost) since Start.
    virtual LONG Overruns() = 0;

    virtual std::vector<AudioCaptureLine> Lines() = 0;
    // Whether the card records from line. Enabling one may end recording
    // from others (a card with one source at a time); disabling the one
    // source of such a card leaves it recording.
    virtual bool GetEnabled(int line, bool *enabled) = 0;
    virtual bool SetEnabled(int line, bool enabled) = 0;
    // The line's recording level from 0 to 1.
    virtual bool GetLevel(int line, double *level) = 0;
    virtual bool SetLevel(int line, double level) = 0;
};

// A sound capture device the device library found: its names and how to open it.
struct AudioCaptureDeviceEntry {
    std::wstring friendlyName;
    std::wstring devicePath;
    std::function<std::unique_ptr<AudioCaptureDevice>()> open;
};

// The media layer's capture filter over a device: a live source of the audio
// input category whose capture pin records the device in the format set
// through IAMStreamConfig, in buffers suggested through IAMBufferNegotiation,
// and whose input pins are the device's lines, each an IAMAudioInputMixer.
DEFINE_GUID(CLSID_AudioCaptureDevice, 0x5B0C9F3E, 0x1D47, 0x4A86, 0x9E, 0x21, 0x6C, 0x8F, 0x3A, 0x57, 0xD2, 0x14);
HRESULT CreateAudioCaptureFilter(std::unique_ptr<AudioCaptureDevice> device, LPCWSTR name, REFIID riid, void **ppv);

} // namespace vn::dshow

// The device library's entry: appends the sound capture devices of the
// system (none without any), after the PCM named by pcm when it is not empty
// and opens for capture (without inputs of its own).
extern "C" void VnListAudioCaptureDevices(const char *pcm, std::vector<vn::dshow::AudioCaptureDeviceEntry> *devices);
