// Values that the video render-user calls carry and the render side reads.
#pragma once

#include <windef.h>

namespace QuarnAV {

// How a layer is combined with what lies below it; the render side gives the
// values their meaning. 2 is the plain blend of a cross-fade.
enum BlendMode : LONG {
    BlendMode_Normal = 1,
    BlendMode_Blend = 2,
};

enum DeInterlaceMethod : LONG {
    DeInterlace_None = -1,
    DeInterlace_BlendFields = 0,
    DeInterlace_FieldInterpolate = 1,
    DeInterlace_FieldMedian = 2,
};

} // namespace QuarnAV
