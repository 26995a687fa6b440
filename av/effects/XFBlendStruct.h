// What a transition that is a plain transform and blend tells the render tree: the
// layer's opacity and blend mode, and where the background and the incoming source
// are moved before blending.
#pragma once

#include <Q2DLtPlanar.h>
#include <windef.h>

namespace QuarnAV {

struct XFBLENDSTRUCT
{
    double opacity { 1.0 };
    LONG blendMode { 2 };
    Q2DLtPlanar backgroundTransform;
    Q2DLtPlanar sourceTransform;
};

} // namespace QuarnAV
