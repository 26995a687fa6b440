// The wave-out calls of mmeapi.h over the devices of WaveOut. Every device is
// opened through the mapper (device 0 is the same device); the setting of
// DeviceSetting.h picks the null device or ALSA.
#include "DeviceSetting.h"
#include "SoundClock.h"
#include "WaveOut.h"

#include <vnsound.h>

#include <map>
#include <set>

using vn::sound::WaveOut;

namespace {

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

MMRESULT CheckHeader(LPWAVEHDR header, UINT size)
{
    if (!header || size < sizeof(WAVEHDR))
        return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

} // namespace

UINT waveOutGetNumDevs() { return 1; }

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
    if (fdwOpen & WAVE_FORMAT_QUERY)
        return MMSYSERR_NOERROR;
    WaveOut::Callback callback;
    callback.kind = fdwOpen & CALLBACK_TYPEMASK;
    callback.target = dwCallback;
    callback.instance = dwInstance;
    if (callback.kind != CALLBACK_NULL && callback.kind != CALLBACK_FUNCTION && callback.kind != CALLBACK_EVENT)
        return MMSYSERR_NOTSUPPORTED;  // windows and threads are told through the window layer, above this one
    if ((callback.kind != CALLBACK_NULL && !dwCallback) || !phwo)
        return MMSYSERR_INVALPARAM;

    const bool synthetic = vn::sound::UseSyntheticDevices();
    auto sink = synthetic ? vn::sound::MakeNullSink(vn::sound::SteppedClockChosen() ? vn::sound::SteppedClock()
                                                                                   : vn::sound::MonotonicClock())
                          : vn::sound::MakeAlsaSink(vn::sound::SoundPcmName());
    auto device = std::make_shared<WaveOut>(std::move(sink), *pwfx, callback);
    auto handle = reinterpret_cast<HWAVEOUT>(device.get());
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
    std::shared_ptr<WaveOut> device;
    if (MMRESULT result = Check(hwo, device); result != MMSYSERR_NOERROR)
        return result;
    if (MMRESULT result = device->Close(); result != MMSYSERR_NOERROR)
        return result;
    Devices &devices = TheDevices();
    std::lock_guard guard(devices.lock);
    devices.open.erase(hwo);
    devices.stepped.erase(device);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
    std::shared_ptr<WaveOut> device;
    if (MMRESULT result = Check(hwo, device); result != MMSYSERR_NOERROR)
        return result;
    if (MMRESULT result = CheckHeader(pwh, cbwh); result != MMSYSERR_NOERROR)
        return result;
    if (pwh->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    if (!pwh->lpData && pwh->dwBufferLength)
        return MMSYSERR_INVALPARAM;
    pwh->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
    std::shared_ptr<WaveOut> device;
    if (MMRESULT result = Check(hwo, device); result != MMSYSERR_NOERROR)
        return result;
    if (MMRESULT result = CheckHeader(pwh, cbwh); result != MMSYSERR_NOERROR)
        return result;
    if (pwh->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    pwh->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
    std::shared_ptr<WaveOut> device;
    if (MMRESULT result = Check(hwo, device); result != MMSYSERR_NOERROR)
        return result;
    if (MMRESULT result = CheckHeader(pwh, cbwh); result != MMSYSERR_NOERROR)
        return result;
    if (!(pwh->dwFlags & WHDR_PREPARED))
        return WAVERR_UNPREPARED;
    if (pwh->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    return device->Write(pwh);
}

MMRESULT waveOutPause(HWAVEOUT hwo)
{
    std::shared_ptr<WaveOut> device;
    if (MMRESULT result = Check(hwo, device); result != MMSYSERR_NOERROR)
        return result;
    device->Pause();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutRestart(HWAVEOUT hwo)
{
    std::shared_ptr<WaveOut> device;
    if (MMRESULT result = Check(hwo, device); result != MMSYSERR_NOERROR)
        return result;
    device->Restart();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT hwo)
{
    std::shared_ptr<WaveOut> device;
    if (MMRESULT result = Check(hwo, device); result != MMSYSERR_NOERROR)
        return result;
    device->Reset();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetPosition(HWAVEOUT hwo, LPMMTIME pmmt, UINT cbmmt)
{
    std::shared_ptr<WaveOut> device;
    if (MMRESULT result = Check(hwo, device); result != MMSYSERR_NOERROR)
        return result;
    if (!pmmt || cbmmt < sizeof(MMTIME))
        return MMSYSERR_INVALPARAM;
    const uint64_t samples = device->Position();
    const WAVEFORMATEX &format = device->Format();
    switch (pmmt->wType) {
    case TIME_SAMPLES:
        pmmt->u.sample = static_cast<DWORD>(samples);
        break;
    case TIME_MS:
        pmmt->u.ms = static_cast<DWORD>(samples * 1000 / format.nSamplesPerSec);
        break;
    default:
        // A kind the device does not keep: it answers in bytes, as it says.
        pmmt->wType = TIME_BYTES;
        pmmt->u.cb = static_cast<DWORD>(samples * format.nBlockAlign);
        break;
    }
    return MMSYSERR_NOERROR;
}

void VnSoundUseSteppedClock(BOOL stepped) { vn::sound::ChooseSteppedClock(stepped != FALSE); }

void VnSoundStepClock(DWORD microseconds)
{
    const uint64_t now = vn::sound::StepSteppedClock(static_cast<uint64_t>(microseconds) * 1000);
    std::set<std::shared_ptr<WaveOut>> stepped;
    {
        Devices &devices = TheDevices();
        std::lock_guard guard(devices.lock);
        stepped = devices.stepped;
    }
    for (const auto &device : stepped)
        device->CatchUp(now);
}
