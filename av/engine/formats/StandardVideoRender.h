// The standard frame formats the program produces and captures: frame size,
// frame rate and pixel shape by analogue output standard and output medium.
#pragma once

#include <windef.h>

namespace QuarnAV {

// The analogue standard families; the first two share their frame formats.
enum QuarnAnalogVideoStandardOutput : LONG {
    AnalogVideoStandard_None = -1,
    AnalogVideoStandard_PAL = 0,
    AnalogVideoStandard_SECAM = 1,
    AnalogVideoStandard_NTSC = 2,
};

// Even ids are 4:3 pictures, odd ids 16:9 pictures of the same size.
enum QuarnOutputMediaId : LONG {
    OutputMedia_None = -1,
    OutputMedia_VCD = 0,
    OutputMedia_VCDWide = 1,
    OutputMedia_SVCD = 2,
    OutputMedia_SVCDWide = 3,
    OutputMedia_DVD = 4,
    OutputMedia_DVDWide = 5,
    OutputMedia_DV = 6,
    OutputMedia_DVWide = 7,
};

struct tagVideoRender {
    LONG width;
    LONG height;
    double frameRate;
    double pixelAspect; // pixel width / pixel height
};

// The row of a standard and medium; null when either is out of range.
const tagVideoRender* GetStandardVideoRender(QuarnAnalogVideoStandardOutput standard, QuarnOutputMediaId media);

class CVideoStreamInfo;

// The four DV formats: 625/50 and 525/60 lines, 4:3 and 16:9.
enum DVFormat : LONG {
    DVFormat_PAL = 0,
    DVFormat_PALWide = 1,
    DVFormat_NTSC = 2,
    DVFormat_NTSCWide = 3,
};

// The stream's frame size equals the row's and its frame rate and pixel
// aspect ratio are within 1e-6 of the row's.
bool CompareFormat(const CVideoStreamInfo& info, QuarnAnalogVideoStandardOutput standard, QuarnOutputMediaId media);
bool IsDVFormat(const CVideoStreamInfo& info);
// The stream description of a DV format (24-bit frames, bottom field first);
// another value leaves info as it is.
void GetDVFormat(DVFormat format, CVideoStreamInfo& info);

} // namespace QuarnAV
