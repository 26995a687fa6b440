// The media layer's device setting: synthetic devices for tests and machines
// without sound, or the system's devices. Read at each open, so a host or a
// test can change it between devices.
#pragma once

#include <string>

namespace vn::sound {

// VN_MEDIA_DEVICES, else HKEY_CURRENT_USER\Software\Quarn\Media "Devices",
// is "synthetic".
bool UseSyntheticDevices();

// The ALSA PCM that wave-out plays into: VN_SOUND_PCM, else "SoundPcm" of the
// same key, else "default".
std::string SoundPcmName();

} // namespace vn::sound
