// libjpeg behind the JPEG reader: reads a file's size at a scale, or decodes it at
// that scale into a 32-bit engine bitmap. libjpeg's fatal errors come back as false;
// nothing is thrown through its C frames.
#pragma once

#include <windef.h>

class CFile;

namespace QuarnAV {

class CBitmap;

class CJPEGDecoder
{
public:
    // libjpeg decodes at 1/1, 1/2, 1/4 or 1/8: the largest of these reductions that
    // is not beyond the denominator asked for.
    void SetScaleDenominator(UINT denominator) { m_denominator = denominator; }
    UINT GetScaleDenominator() const { return m_denominator; }

    // Each reads the file from where it stands (its start).
    bool ReadSize(CFile* file, LONG& width, LONG& height);
    // Makes the bitmap at the scaled size, 32 bits a pixel (blue, green, red, 255),
    // in the bitmap's own row order.
    bool Decode(CBitmap* bitmap, CFile* file);

    // The power of two libjpeg uses for a denominator.
    static UINT EffectiveDenominator(UINT denominator);

private:
    UINT m_denominator { 1 };
};

} // namespace QuarnAV
