// What a transition does at its progress when it is nothing but a transform and
// a blend: the render tree then draws it as a blend node instead of running the
// transition. Filled by CCompositorParams::IsTransformAndBlend over the render
// tree's start values: opacity 1, blend mode 2, both transforms the identity.
#pragma once

#include <Q2DLtPlanar.h>

namespace QuarnAV {

struct XFBLENDSTRUCT {
    double m_opacity { 1.0 };
    int m_blendMode { 2 };
    Q2DLtPlanar m_bgTransform;
    Q2DLtPlanar m_srcTransform;
};

} // namespace QuarnAV
