// The media layer's settings: which devices it uses, for tests and machines
// without sound or DV hardware. Each is read when it is needed, so a host or
// a test can change it between devices: the environment first, so that a
// test or a script decides for its own processes, then the user's value under
// HKEY_CURRENT_USER\Software\Quarn\Media.
#pragma once
#include <string>

namespace vn::media {

// The text of a setting: the environment variable when it is set and not
// empty, else the string value of the key, else empty. Read whole, however
// long; stored text need not end with its terminator.
std::wstring ReadSetting(const wchar_t *variable, const wchar_t *valueName);

// "Devices" (VN_MEDIA_DEVICES) is "synthetic", in any case: the null sound
// device and the synthetic mixer in place of the system's sound.
bool UseSyntheticSoundDevices();
// "SoundPcm" (VN_SOUND_PCM): the ALSA PCM that wave-out plays into; "default"
// when unset.
std::string SoundPcmName();

// "SoundCapturePcm" (VN_SOUND_CAPTURE_PCM): an ALSA PCM listed first among
// the audio input devices, as "Sound Capture (<name>)"; none when unset.
std::string CapturePcmName();

// "DVDevice" (VN_MEDIA_DV_DEVICE) is "synthetic", in any case: the synthetic
// DV device is added to the video input devices.
bool SyntheticDVDeviceEnabled();
// "CaptureDevices" (VN_MEDIA_CAPTURE_DEVICES) is "synthetic", in any case: the
// synthetic camera is added to the video input devices.
bool SyntheticCaptureDevicesEnabled();
// "DVDeviceFile" (VN_MEDIA_DV_FILE): the .dv file the synthetic device
// writes; the temporary folder's "synthetic-dv-device.dv" when unset.
std::wstring SyntheticDVDeviceFile();
// "CamcorderFile" (VN_MEDIA_CAMCORDER_FILE): the .dv file the synthetic
// camcorder plays; empty (no camcorder) when unset.
std::wstring SyntheticCamcorderFile();
// "CamcorderTape" (VN_MEDIA_CAMCORDER_TAPE): the .dv file the synthetic
// camcorder records what is written to it into while its transport records;
// the temporary folder's "synthetic-camcorder-tape.dv" when unset.
std::wstring SyntheticCamcorderTape();
// "CamcorderPace" (VN_MEDIA_CAMCORDER_PACE) is "unpaced", in any case: the
// synthetic camcorder sends each frame as soon as the graph takes it rather
// than at its frame rate (the time stamps stay those of the frame rate).
bool SyntheticCamcorderUnpaced();
// "MpegPasses" (VN_MEDIA_MPEG_PASSES): the MPEG encoders' own choice of
// passes, which their defaults carry: 2 for two passes, 1 when unset or
// anything else.
long MpegEncoderPasses();

} // namespace vn::media
