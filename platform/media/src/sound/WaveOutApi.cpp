// The wave-out calls of mmeapi.h over the devices of WaveOut. Every device is
// opened through the mapper (device 0 is the same device); the media
// layer's device setting picks the null device or ALSA.
#include "SoundClock.h"
#include "WaveOut.h"
#include "settings/MediaSettings.h"

#include <vnsound.h>

#include <map>
#include <set>

using vn::sound::WaveOut;

namespace {

// The open devices by handle, and those among them that run on the stepped clock. The lock guards
// both containers, not the devices, which have locks of their own.
struct Devices {
    std::mutex lock;
    std::map<HWAVEOUT, std::shared_ptr<WaveOut>> open;
    std::set<std::shared_ptr<WaveOut>> stepped;
};

Devices &TheDevices()
{
    static auto *devices = new Devices;
    return *devices;
}

std::shared_ptr<WaveOut> Find(HWAVEOUT handle)
{
    Devices &devices = TheDevices();
    std::lock_guard guard(devices.lock);
    auto it = devices.open.find(handle);
    // The shared pointer keeps the device alive for the caller even when another thread closes the
    // handle meanwhile.
    return it == devices.open.end() ? nullptr : it->second;
}

// A completion function may not call wave-out (the device would wait on the
// thread that runs it); such calls fail instead.
MMRESULT Check(HWAVEOUT handle, std::shared_ptr<WaveOut> &device)
{
    if (WaveOut::OnCompletionThread())
        return MMSYSERR_ERROR;
    device = Find(handle);
    return device ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

// Runs call on the open device of the handle.
template <class Call>
MMRESULT OnDevice(HWAVEOUT handle, Call call)
{
    // Holds the device for the length of the call. The lock of Devices is already released, so a
    // call that waits, such as a reset, does not hold up calls on other handles.
    std::shared_ptr<WaveOut> device;
    if (MMRESULT result = Check(handle, device); result != MMSYSERR_NOERROR)
        return result;
    return call(*device);
}

// The same, for the calls on a header.
template <class Call>
MMRESULT OnHeader(HWAVEOUT handle, LPWAVEHDR header, UINT size, Call call)
{
    return OnDevice(handle, [&](WaveOut &device) -> MMRESULT {
        if (!header || size < sizeof(WAVEHDR))
            return MMSYSERR_INVALPARAM;
        return call(device, *header);
    });
}

} // namespace

// One device, the mapper's, when the setting's device can play: the null
// device always, ALSA when its PCM opens.
UINT waveOutGetNumDevs()
{
    if (vn::media::UseSyntheticSoundDevices())
        return 1;
    // The PCM is tried on each call, so the answer can change while the program runs.
    return vn::sound::AlsaPcmAvailable(vn::media::SoundPcmName()) ? 1 : 0;
}

MMRESULT waveOutOpen(LPHWAVEOUT phwo, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback,
                     DWORD_PTR dwInstance, DWORD fdwOpen)
{
    if (WaveOut::OnCompletionThread())
        return MMSYSERR_ERROR;
    if (uDeviceID != WAVE_MAPPER && uDeviceID != 0)
        return MMSYSERR_BADDEVICEID;
    if (!pwfx)
        return MMSYSERR_INVALPARAM;
    if (vn::sound::PlayableBlockAlign(*pwfx) == 0)
        return WAVERR_BADFORMAT;
    // A query ends here, before the callback and phwo are looked at, so phwo may be null for it
    // and no device is opened.
    if (fdwOpen & WAVE_FORMAT_QUERY)
        return MMSYSERR_NOERROR;
    WaveOut::Callback callback;
    callback.kind = fdwOpen & CALLBACK_TYPEMASK;
    callback.target = dwCallback;
    callback.instance = dwInstance;
    if (callback.kind != CALLBACK_NULL && callback.kind != CALLBACK_FUNCTION && callback.kind != CALLBACK_EVENT)
        return MMSYSERR_NOTSUPPORTED;  // windows and threads are told through the window layer, above this one
    // CALLBACK_NULL needs no target, but a function or an event does, and from here on there must
    // be a place for the handle.
    if ((callback.kind != CALLBACK_NULL && !dwCallback) || !phwo)
        return MMSYSERR_INVALPARAM;

    const bool synthetic = vn::media::UseSyntheticSoundDevices();
    // The clock is picked once, at opening; choosing another one later does not change this
    // device.
    auto sink = synthetic ? vn::sound::MakeNullSink(vn::sound::SteppedClockChosen() ? vn::sound::SteppedClock()
                                                                                   : vn::sound::MonotonicClock())
                          : vn::sound::MakeAlsaSink(vn::media::SoundPcmName());
    auto device = std::make_shared<WaveOut>(std::move(sink), *pwfx, callback);
    // The handle is the device's address, so no two open devices share one. Find only looks it up
    // in the map and never follows it, so an unknown handle is refused without being read.
    auto handle = reinterpret_cast<HWAVEOUT>(device.get());
    // A device that fails to open was never entered in the map, and is destroyed on return.
    if (MMRESULT result = device->Open(handle); result != MMSYSERR_NOERROR)
        return result;
    Devices &devices = TheDevices();
    std::lock_guard guard(devices.lock);
    devices.open[handle] = device;
    if (device->IsStepped())
        devices.stepped.insert(device);
    *phwo = handle;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT hwo)
{
    return OnDevice(hwo, [&](WaveOut &device) {
        // While headers are out the device stays in the map, so the caller can reset it and close
        // it again with the same handle.
        if (MMRESULT result = device.Close(); result != MMSYSERR_NOERROR)
            return result;
        Devices &devices = TheDevices();
        std::lock_guard guard(devices.lock);
        // The set is searched with the pointer the map holds, so this comes before the map entry
        // goes. OnDevice still holds the device, which is therefore not destroyed under this lock.
        devices.stepped.erase(devices.open[hwo]);
        devices.open.erase(hwo);
        return MMRESULT(MMSYSERR_NOERROR);
    });
}

MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
    return OnHeader(hwo, pwh, cbwh, [](WaveOut &, WAVEHDR &header) -> MMRESULT {
        if (header.dwFlags & WHDR_INQUEUE)
            return WAVERR_STILLPLAYING;
        // A null buffer is accepted only with length 0.
        if (!header.lpData && header.dwBufferLength)
            return MMSYSERR_INVALPARAM;
        header.dwFlags |= WHDR_PREPARED;
        return MMSYSERR_NOERROR;
    });
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
    return OnHeader(hwo, pwh, cbwh, [](WaveOut &, WAVEHDR &header) -> MMRESULT {
        if (header.dwFlags & WHDR_INQUEUE)
            return WAVERR_STILLPLAYING;
        // Clearing a flag that is not set changes nothing, so a header that was never prepared
        // succeeds too.
        header.dwFlags &= ~WHDR_PREPARED;
        return MMSYSERR_NOERROR;
    });
}

MMRESULT waveOutWrite(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
    return OnHeader(hwo, pwh, cbwh, [](WaveOut &device, WAVEHDR &header) -> MMRESULT {
        if (!(header.dwFlags & WHDR_PREPARED))
            return WAVERR_UNPREPARED;
        // The device sets this flag when it takes the header and clears it when it finishes it, so
        // a header cannot be queued a second time before it is done.
        if (header.dwFlags & WHDR_INQUEUE)
            return WAVERR_STILLPLAYING;
        return device.Write(&header);
    });
}

MMRESULT waveOutPause(HWAVEOUT hwo)
{
    return OnDevice(hwo, [](WaveOut &device) {
        device.Pause();
        return MMRESULT(MMSYSERR_NOERROR);
    });
}

MMRESULT waveOutRestart(HWAVEOUT hwo)
{
    return OnDevice(hwo, [](WaveOut &device) {
        device.Restart();
        return MMRESULT(MMSYSERR_NOERROR);
    });
}

MMRESULT waveOutReset(HWAVEOUT hwo)
{
    return OnDevice(hwo, [](WaveOut &device) {
        device.Reset();
        return MMRESULT(MMSYSERR_NOERROR);
    });
}

MMRESULT waveOutGetPosition(HWAVEOUT hwo, LPMMTIME pmmt, UINT cbmmt)
{
    return OnDevice(hwo, [&](WaveOut &device) -> MMRESULT {
        if (!pmmt || cbmmt < sizeof(MMTIME))
            return MMSYSERR_INVALPARAM;
        const uint64_t samples = device.Position();
        const WAVEFORMATEX &format = device.Format();
        switch (pmmt->wType) {
        case TIME_SAMPLES:
            pmmt->u.sample = static_cast<DWORD>(samples);
            break;
        case TIME_MS:
            // The product is 64 bits wide and is cut to a DWORD only after the division: 22050
            // samples at 44100 Hz give 22050000 / 44100 = 500 ms.
            pmmt->u.ms = static_cast<DWORD>(samples * 1000 / format.nSamplesPerSec);
            break;
        default:
            // A kind the device does not keep: it answers in bytes, as it says.
            pmmt->wType = TIME_BYTES;
            // Samples are whole frames here, so 1000 samples of 16-bit stereo give 4000 bytes.
            pmmt->u.cb = static_cast<DWORD>(samples * format.nBlockAlign);
            break;
        }
        return MMSYSERR_NOERROR;
    });
}

void VnSoundUseSteppedClock(BOOL stepped) { vn::sound::ChooseSteppedClock(stepped != FALSE); }

void VnSoundStepClock(DWORD microseconds)
{
    // Widened before the multiplication, which could overflow a DWORD: 5000000 microseconds are
    // 5000000000 ns.
    const uint64_t now = vn::sound::StepSteppedClock(static_cast<uint64_t>(microseconds) * 1000);
    std::set<std::shared_ptr<WaveOut>> stepped;
    {
        Devices &devices = TheDevices();
        std::lock_guard guard(devices.lock);
        // Copied so that the lock is free while CatchUp waits below. The copies also keep alive a
        // device that another thread closes meanwhile, and CatchUp returns for such a device
        // because it is stopping.
        stepped = devices.stepped;
    }
    // The clock has already moved, and each device is then woken and waited for in turn, so on
    // return the completion functions due by the new time have run.
    for (const auto &device : stepped)
        device->CatchUp(now);
}
