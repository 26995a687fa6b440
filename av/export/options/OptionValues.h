// The engine's enumerations of option values, with the numbers that option
// sets, presets and the user interface exchange.
#pragma once

#include <windef.h>

namespace QuarnAV {

enum QuarnAnalogVideoStandardOutput : LONG {
    QuarnStandardOutput_None = -1,
    QuarnStandardOutput_PAL = 0,
    QuarnStandardOutput_SECAM = 1,
    QuarnStandardOutput_NTSC = 2,
};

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

// The media an MPEG export or a capture is made for, 4:3 and widescreen.
enum QuarnOutputMediaId : LONG {
    QuarnMedia_None = -1,
    QuarnMedia_VCD = 0,
    QuarnMedia_VCDWide = 1,
    QuarnMedia_SVCD = 2,
    QuarnMedia_SVCDWide = 3,
    QuarnMedia_DVD = 4,
    QuarnMedia_DVDWide = 5,
};

} // namespace QuarnAV
