// Texturers paint polygons of a bitmap; each kind decides what a covered pixel
// becomes. The one-colour kind paints every pixel whose centre lies inside the
// polygon with one colour.
#pragma once

#include <Kernel/BaseBitmap.h>

#include <memory>

namespace Texture {

class CTextureBase
{
public:
    virtual ~CTextureBase() = default;

    // A texturer of one colour: blue, green, red and alpha, each 0 to 1
    // (held to that range and rounded to bytes). A 24-bit bitmap takes the
    // colours, a 32-bit one the colours and alpha, an 8-bit one the red value.
    static std::unique_ptr<CTextureBase> CreateTexturer(const float colour[4]);

    // Fills the polygon of four corners (pixel coordinates, either turning
    // sense) within the bitmap's clip rectangle; false when nothing could be
    // drawn (another number of corners, another depth, nothing visible).
    virtual bool FillPolygon(Kernel::CBaseBitmap& bitmap, const double x[], const double y[], int count) const = 0;
};

} // namespace Texture
