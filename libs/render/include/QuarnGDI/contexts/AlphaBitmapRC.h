// CAlphaBitmapRC: a bitmap render context whose picture keeps its coverage
// as alpha: it starts fully transparent, so what is drawn can later be laid
// over anything (portholes, layer pictures, animation frames).
#pragma once
#include "BitmapRC.h"

namespace QuarnGDI {

class CAlphaBitmapRC : public CBitmapRC {
public:
    CAlphaBitmapRC() = default;
    ~CAlphaBitmapRC() override;

    // As CBitmapRC::Create, cleared to transparent.
    bool Create(int width, int height, const CRect *pLayoutRect = nullptr);
    bool Create(const CSize &size, const CRect &layoutRect) { return Create(size.cx, size.cy, &layoutRect); }
    // Multiplies every pixel by the mask's grey level (255 keeps it, 0 clears
    // it); the mask is stretched to the bitmap's size.
    void SetBitmapAlpha(const CLtBitmap *pMask);
    // A new 32-bit bitmap of straight (not premultiplied) pixels with alpha;
    // the caller takes its reference.
    CLtBitmap *GetAlphaBitmap() const;
};

}  // namespace QuarnGDI
