// CFillPainter: a fill evaluated at device pixels. A fill makes one for a
// given mapping of its document geometry to device pixels (CFill::
// CreatePainter); the painter then gives the colour (or, for transparencies,
// the opacity level) of any run of pixels of a row, the pixel centres lying at
// (x + 0.5, y + 0.5). Painters keep their tables (ramps, patterns) from
// creation, so painting a span allocates nothing.
#pragma once
#include <Q2DLtGeneral.h>
#include <windef.h>
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

struct CPaintSetup {
    // Document units to device pixels (affine).
    Q2DLtGeneral toDevice;
    // Colours are converted through it when given.
    const CGDIColourTransform *pColourTransform = nullptr;
};

class CFillPainter {
public:
    virtual ~CFillPainter() = default;

    // count premultiplied 0xAARRGGBB pixels of row y from column x.
    virtual void PaintSpan(int x, int y, int count, DWORD *out) = 0;
    // count opacity levels (0 lets nothing through, 255 all) of the same
    // pixels: a transparency's levels; for any fill the grey of its colours.
    virtual void PaintLevels(int x, int y, int count, BYTE *out);
    // Every pixel has alpha 255.
    virtual bool IsOpaque() const { return true; }
    // When every pixel is the same, that pixel (and its level) and true.
    virtual bool GetUniform(DWORD &pixel) const { return false; }
};

}  // namespace QuarnGDI
