// The production quality record and its six levels ("Draft" to "Best"): the audio
// resampling mode and factor, and the video caps for spatial resampling, temporal
// filtering and de-interlacing with the compositor, field and scanline settings.
#pragma once

#include <windef.h>

namespace QuarnAV {

enum ManufactureQuality : LONG {
    ManufactureQuality_Draft = 0,
    ManufactureQuality_Preview = 1,
    ManufactureQuality_Normal = 2,
    ManufactureQuality_Good = 3,
    ManufactureQuality_High = 4,
    ManufactureQuality_Best = 5,
};

struct CAudioQuality
{
    LONG mode { 8 };
    double factor { 4.0 };
};

struct CVideoQuality
{
    LONG spatial { 2 };
    LONG temporal { 2 };
    LONG slot3 { 1 };
    LONG compositor { 1 };
    BOOL fieldRendering { FALSE };
    LONG deinterlace { -1 };
    LONG scanline { 1 };
    LONG slot8 { 1 };
};

struct CAVQuality
{
    CAudioQuality audio;
    CVideoQuality video;
};

// The engine's video render options: field-pass selector, a flag, resolution in
// dots per inch, whether results are cached, and the 3-D implementation code.
struct CVideoRenderOptions
{
    LONG fieldPass { 2 };
    BOOL flag { FALSE };
    LONG resolution { 96 };
    BOOL useCache { TRUE };
    LONG threeDImpl { 0 };
};

// Fills the record for a level; a level outside 0 to 5 changes nothing.
void InitQuality(CAVQuality& quality, ManufactureQuality level);

} // namespace QuarnAV
