// Walks the pixels of two same-sized rectangles of two bitmaps together, each
// bitmap stepped by its own pixel size and row stride.
#pragma once

#include "engine/bitmaps/Bitmap.h"

namespace QuarnAV::Effects {

template <class F>
void ForEachPixelPair(CBitmap& output, const CRect& outputRect, const CBitmap& input, const CRect& inputRect, F&& f)
{
    const LONG outStep = output.GetBytesPerPixel();
    const LONG inStep = input.GetBytesPerPixel();
    for (LONG y = 0; y < outputRect.Height(); ++y) {
        BYTE* out = output.GetBits(CPoint(outputRect.left, outputRect.top + y));
        const BYTE* in = input.GetBits(CPoint(inputRect.left, inputRect.top + y));
        for (LONG x = 0; x < outputRect.Width(); ++x, out += outStep, in += inStep)
            f(out, in);
    }
}

} // namespace QuarnAV::Effects
