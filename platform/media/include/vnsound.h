// The sound devices behind the wave-out and mixer calls of mmeapi.h, for hosts
// and tests; not for the program's own code.
//
// Which devices the calls use is a setting of the media layer, read when a
// wave-out device or the mixer list is opened: the environment variable
// VN_MEDIA_DEVICES, else the value "Devices" of the key
// HKEY_CURRENT_USER\Software\Quarn\Media. "synthetic" gives the null sound
// device (it consumes buffers at the sample rate on the monotonic clock, or on
// the stepped clock below) and the synthetic mixer; anything else, or
// nothing, the system's sound (ALSA). The ALSA PCM played into is
// VN_SOUND_PCM, else the value "SoundPcm" of that key, else "default".
#pragma once

#include <windef.h>

// Null devices opened from now on run on the stepped clock (true), which
// starts at 0 and moves only by VnSoundStepClock, or on the monotonic clock.
void VnSoundUseSteppedClock(BOOL stepped);

// Moves the stepped clock on and returns once every null device on it has
// played up to the new time and its completion thread has delivered what
// finished, so a test sees the state of that moment.
void VnSoundStepClock(DWORD microseconds);

// The synthetic mixer: one device "Synthetic Mixer" whose speaker destination
// has the sources wave-out, microphone, line in and CD audio, each with one
// mute control. Puts every mute back to off.
void VnSoundResetSyntheticMixer();

// Null devices keep a record of the samples they are given from now on (TRUE),
// one record for all of them in the order given, less what a reset throws
// away unheard; FALSE stops keeping it. Either way the record starts empty.
void VnSoundRecordNullOutput(BOOL record);
// Copies up to size bytes of the record into buffer (none when it is null);
// the record's whole size.
SIZE_T VnSoundGetNullOutput(BYTE *buffer, SIZE_T size);
