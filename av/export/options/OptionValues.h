// The engine's enumerations of option values, with the numbers that option
// sets, presets and the user interface exchange (the analogue standards and
// output media are those of the standard frame formats).
#pragma once

#include "engine/formats/StandardVideoRender.h"

#include <windef.h>

namespace QuarnAV {

enum QuarnMpegType : LONG {
    QuarnMpeg_MPEG1 = 0,
    QuarnMpeg_MPEG2 = 1,
    QuarnMpeg_VCD = 2,
    QuarnMpeg_SVCD = 3,
    QuarnMpeg_DVD = 4,
};

enum QuarnMpegAudioType : LONG {
    QuarnMpegAudio_Layer1 = 0,
    QuarnMpegAudio_Layer2 = 1,
    QuarnMpegAudio_LPCM = 2,
};

enum QuarnBitrateType : LONG {
    QuarnBitrate_Constant = 0,
    QuarnBitrate_Variable = 1,
};

// Analogue TV standards of a capture device's decoder, one bit each, with the
// DirectShow values (PAL G, 64, has no place in the engine).
enum QuarnAnalogVideoStandard : LONG {
    QuarnAnalogVideoStandard_None = 0,
    QuarnAnalogVideoStandard_NTSC_M = 0x1,
    QuarnAnalogVideoStandard_PAL_B = 0x10,
    QuarnAnalogVideoStandard_PAL_I = 0x100,
    QuarnAnalogVideoStandard_SECAM_B = 0x1000,
    QuarnAnalogVideoStandard_PAL_N_COMBO = 0x100000,
};

// The connectors of a capture device's crossbar, with the DirectShow values:
// video from 1, audio from 4096.
enum QuarnPhysicalConnectorType : LONG {
    QuarnPhysicalConnector_VideoTuner = 1,
    QuarnPhysicalConnector_VideoComposite = 2,
    QuarnPhysicalConnector_VideoSVideo = 3,
    QuarnPhysicalConnector_VideoEncoder = 13,
    QuarnPhysicalConnector_AudioTuner = 4096,
    QuarnPhysicalConnector_AudioDecoder = 4105,
};

// The transport of an external (DV) device. 1 and 2 tell a controller that
// the device became available or unavailable; from 3 on they are the deck's
// modes.
enum QuarnExtDeviceTransport : LONG {
    QuarnExtDevice_None = 0,
    QuarnExtDevice_Available = 1,
    QuarnExtDevice_Unavailable = 2,
    QuarnExtDevice_Play = 3,
    QuarnExtDevice_Stop = 4,
    QuarnExtDevice_Freeze = 5,
    QuarnExtDevice_Thaw = 6,
    QuarnExtDevice_FastForward = 7,
    QuarnExtDevice_Rewind = 8,
    QuarnExtDevice_Record = 9,
    QuarnExtDevice_RecordStrobe = 10,
    QuarnExtDevice_RecordFreeze = 11,
    QuarnExtDevice_StepForward = 12,
    QuarnExtDevice_StepReverse = 13,
    QuarnExtDevice_Ready = 14,
    QuarnExtDevice_Shuttle = 15,
    QuarnExtDevice_EditCue = 16,
    QuarnExtDevice_VariableSpeed = 17,
    QuarnExtDevice_Perform = 18,
    QuarnExtDevice_LinkOn = 19,
    QuarnExtDevice_LinkOff = 20,
    QuarnExtDevice_NotifyEnable = 21,
    QuarnExtDevice_NotifyDisable = 22,
    QuarnExtDevice_ShotSearch = 23,
    QuarnExtDevice_PlayFastestForward = 24,
    QuarnExtDevice_PlaySlowestForward = 25,
    QuarnExtDevice_PlayFastestReverse = 26,
    QuarnExtDevice_PlaySlowestReverse = 27,
};

} // namespace QuarnAV
