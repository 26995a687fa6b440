/*
 * Reads the input's luminance into a byte map, blurs the map, turns what exceeds the threshold
 * into a strength of 0 to 255 and mixes each pixel with the glow colour by it. The rectangles are
 * worked out first in logical coordinates, and two fixed offsets carry them into the input and
 * output bitmaps. All luminance is in the map before the first pixel is written, so writing over
 * the input cannot disturb later pixels.
 */
#include "effects/stylize/DiffuseGlowOp.h"

#include "effects/EffectRounding.h"
#include "effects/Luminance.h"

#include <Raster/Convolver.h>

#include <algorithm>

namespace QuarnAV::Effects {

CDiffuseGlowOp::CDiffuseGlowOp()
{
    // Goes through SetBlur because the member initialisers alone would leave the radius at 0.
    SetBlur(5.0);
}

void CDiffuseGlowOp::SetBlur(double blur)
{
    m_blur = blur;
    m_radius = Raster::CConvolver::GetGaussianRadius(blur);
}

CmdResult CDiffuseGlowOp::Execute(CVideoFrame* output, const CVideoFrame* input, CBitmapAllocator* allocator,
                                  const CRect& required)
{
    CBitmap* outBitmap = output->GetBitmap();
    const CBitmap* inBitmap = input->GetBitmap();
    if (!outBitmap || !inBitmap || !outBitmap->GetBits() || !inBitmap->GetBits() ||
        outBitmap->GetBytesPerPixel() < 3 || inBitmap->GetBytesPerPixel() < 3)
        return CmdResult_Nothing;
    const CRect& logical = input->GetLogicalRect();
    // Added to a logical point, this gives its place in the bitmap: logical corner (100, 50) with
    // valid corner (8, 8) gives (-92, -42).
    const CPoint toInput = input->GetValidRect().TopLeft() - logical.TopLeft();
    const CPoint toOutput = output->GetValidRect().TopLeft() - output->GetLogicalRect().TopLeft();

    // a: asked for and inside the project; b: where luminance is read; c: what
    // the blur can make from b within a; e: what is written.
    const CRect a = required & m_frameRect;
    // Across one axis, with radius 10, a = 50..200 and input 0..100: b = 40..100, c = 50..110, d =
    // 40..110, e = 50..100.
    CRect b = a;
    b.InflateRect(m_radius, m_radius);
    b &= logical;
    CRect c = b;
    c.InflateRect(m_radius, m_radius);
    c &= a;
    const CRect d = b | c;
    const CRect e = c & logical;
    if (e.IsRectEmpty()) {
        output->SetLogicalRect(CRect(0, 0, 0, 0));
        output->SetValidRect(CRect(0, 0, 0, 0));
        return CmdResult_Done;
    }

    CBitmapAllocator fallback;
    const CBitmapAllocator& maker = allocator ? *allocator : fallback;
    CBitmapPtr map;
    if (!maker.CreateBitmap(map, d.Width(), d.Height(), Kernel::PixelFormat_8, true, OriginType_TopDown))
        return CmdResult_Nothing;

    const LONG inStep = inBitmap->GetBytesPerPixel();
    for (LONG y = b.top; y < b.bottom; ++y) {
        const BYTE* in = inBitmap->GetBits(CPoint(b.left, y) + toInput);
        BYTE* lum = map->GetBits(CPoint(b.left - d.left, y - d.top));
        for (LONG x = b.left; x < b.right; ++x, in += inStep)
            *lum++ = Luminance(in[0], in[1], in[2]);
    }
    Raster::CConvolver convolver;
    if (m_blur > 0 && convolver.SetGaussian(m_blur)) {
        // Only luminance read from the input counts, not the empty rest of the map.
        const CRect readable = b - d.TopLeft();
        convolver.Convolve(map, map, e - d.TopLeft(), CPoint(-1, -1), &readable);
    }

    // An opacity outside 0 to 1 is held to it, so the strength stays a byte.
    const LONG opT = std::clamp<LONG>(RoundHalfUp(m_opacity * 255.0), 0, 255);
    const LONGLONG intT = RoundHalfUp(m_intensity * 1024.0);
    const BYTE glow[3] = { GetBValue(m_colour), GetGValue(m_colour), GetRValue(m_colour) };
    const LONG outStep = outBitmap->GetBytesPerPixel();
    const bool alpha = inStep == 4 && outStep == 4;
    for (LONG y = e.top; y < e.bottom; ++y) {
        const BYTE* lum = map->GetBits(CPoint(e.left - d.left, y - d.top));
        const BYTE* in = inBitmap->GetBits(CPoint(e.left, y) + toInput);
        BYTE* out = outBitmap->GetBits(CPoint(e.left, y) + toOutput);
        for (LONG x = e.left; x < e.right; ++x, ++lum, in += inStep, out += outStep) {
            // Luminance 120 over threshold 85 at intensity 2 gives (35 * 2048 + 512) >> 10 = 70;
            // at or below the threshold the result is not positive and the pixel keeps its colour.
            const LONGLONG v = ((LONGLONG(*lum) - m_threshold) * intT + 512) >> 10;
            LONG w = 0;
            if (v > 0) {
                const LONG vv = LONG(std::min<LONGLONG>(v, 255));
                w = LONG((((vv * opT) >> 8) + vv * opT + 128) >> 8) & 0xFF;
            }
            const BYTE alphaIn = alpha ? in[3] : 255;
            if (w == 0) {
                if (out != in)
                    std::copy(in, in + std::min(inStep, outStep), out);
                continue;
            }
            // A fully transparent pixel has no visible colour to mix with, so it takes the glow
            // colour whole; its alpha stays 0.
            if (w == 255 || alphaIn == 0) {
                out[0] = glow[0];
                out[1] = glow[1];
                out[2] = glow[2];
            } else {
                for (int ch = 0; ch < 3; ++ch) {
                    const LONG mixed = in[ch] * (255 - w) + glow[ch] * w;
                    // Divides by 255 with rounding, without a division: 100 moved towards 255 by
                    // strength 70 gives 36350, then 143.
                    out[ch] = BYTE(((mixed >> 8) + mixed + 128) >> 8);
                }
            }
            if (alpha)
                out[3] = alphaIn;
        }
    }
    // Both rectangles describe the same pixels, so the offset between logical and bitmap
    // coordinates stays as it was.
    output->SetValidRect(e + toOutput);
    output->SetLogicalRect(e);
    return CmdResult_Done;
}

} // namespace QuarnAV::Effects
