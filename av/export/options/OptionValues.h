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

} // namespace QuarnAV
