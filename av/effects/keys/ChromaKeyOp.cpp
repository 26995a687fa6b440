/*
 * Keys a frame in three passes: an 8-bit mask from each pixel's distance to the seed colour, a
 * blur of that mask, then a blend of source and mask into the output. Execute drives them and
 * converts between logical coordinates, in which the required rectangle is given, and bitmap
 * pixels. The mask covers a wider area than the output where the input allows, so that the blur
 * has real neighbours at the edges. The passes rely on Execute for the pixel size and for
 * rectangles that fit.
 */
#include "effects/keys/ChromaKeyOp.h"

#include "effects/EffectRounding.h"

#include <Raster/Convolver.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace QuarnAV::Effects {

namespace {

// Divides by about 65025 (255 * 255) with rounding, using shifts alone: 65025 * 255 = 16581375
// gives 255.
LONGLONG KeyShift(LONGLONG x)
{
    return ((x >> 7) + x + 0x8000) >> 16;
}

} // namespace

void CChromaKeyOp::SetLow(double low)
{
    m_low = low;
    if (m_high < low)
        m_high = low;
}

void CChromaKeyOp::SetHigh(double high)
{
    m_high = high;
    if (m_low > high)
        m_low = high;
}

CRect CChromaKeyOp::Inflate(const CRect& rect) const
{
    const int r = Raster::CConvolver::GetGaussianRadius(m_feather);
    CRect grown = rect;
    grown.InflateRect(r, r);
    return grown;
}

CmdResult CChromaKeyOp::Execute(CVideoFrame* output, const CVideoFrame* input, CBitmapAllocator* allocator,
                                const CRect& required)
{
    CBitmap* outBitmap = output->GetBitmap();
    const CBitmap* inBitmap = input->GetBitmap();
    if (!outBitmap || !inBitmap || !outBitmap->GetBits() || !inBitmap->GetBits() ||
        outBitmap->GetBytesPerPixel() != 4 || inBitmap->GetBytesPerPixel() != 4)
        return CmdResult_Nothing;
    const CRect& logical = input->GetLogicalRect();
    const CPoint toInput = input->GetValidRect().TopLeft() - logical.TopLeft();
    // Taken before the output's rectangles are overwritten below, since it depends on them.
    const CPoint toOutput = output->GetValidRect().TopLeft() - output->GetLogicalRect().TopLeft();
    // With a radius of 3, a required (10, 10)-(50, 50) well inside the input gives i1 (7, 7)-(53,
    // 53), a 46 by 46 mask, and maskRect (3, 3)-(43, 43).
    const CRect i1 = Inflate(required) & logical;
    const CRect i2 = i1 & required;
    if (i2.IsRectEmpty()) {
        output->SetLogicalRect(CRect(0, 0, 0, 0));
        output->SetValidRect(CRect(0, 0, 0, 0));
        return CmdResult_Done;
    }
    CBitmapAllocator fallback;
    CBitmapPtr mask;
    if (!CreateMaskRGB(mask, allocator ? *allocator : fallback, *inBitmap, i1 + toInput))
        return CmdResult_Nothing;
    const CRect maskRect = i2 - i1.TopLeft();
    BlurMask(*mask, maskRect);
    BlendMask(*outBitmap, *inBitmap, *mask, i2 + toOutput, i2 + toInput, maskRect);
    outBitmap->SetPixelFormat(Kernel::PixelFormat_32Alpha);
    output->SetValidRect(i2 + toOutput);
    output->SetLogicalRect(i2);
    return CmdResult_Done;
}

bool CChromaKeyOp::CreateMaskRGB(CBitmapPtr& mask, const CBitmapAllocator& allocator, const CBitmap& source,
                                 const CRect& rect) const
{
    if (!allocator.CreateBitmap(mask, rect.Width(), rect.Height(), Kernel::PixelFormat_8, false, OriginType_TopDown))
        return false;
    const LONG lo = RoundHalfUp(m_low * 255.0);
    const LONG hi = RoundHalfUp(m_high * 255.0);
    // When both thresholds round to the same level the 1e10 is never used, as the first two tests
    // below then take every distance. With low 0.2 and high 0.6 the levels are 51 and 153 and the
    // slope is 2.5, so a distance of 101 gives 125.
    const double slope = hi == lo ? 1e10 : 255.0 / (double(hi) - double(lo));
    const LONG key[3] = { GetBValue(m_seed), GetGValue(m_seed), GetRValue(m_seed) };
    const LONG step = source.GetBytesPerPixel();
    for (LONG y = 0; y < rect.Height(); ++y) {
        const BYTE* in = source.GetBits(CPoint(rect.left, rect.top + y));
        BYTE* out = mask->GetBits(CPoint(0, y));
        for (LONG x = 0; x < rect.Width(); ++x, in += step) {
            // The largest channel difference is the distance, so one channel far from the key is
            // enough to keep a pixel.
            const LONG d = std::max({ std::abs(in[0] - key[0]), std::abs(in[1] - key[1]), std::abs(in[2] - key[2]) });
            if (d <= lo)
                out[x] = 0;
            else if (d >= hi)
                out[x] = 255;
            else
                out[x] = BYTE(std::lrint(std::clamp((double(d) - double(lo)) * slope, 0.0, 255.0)));
        }
    }
    return true;
}

void CChromaKeyOp::BlurMask(CBitmap& mask, const CRect& rect) const
{
    // The negated test also skips the blur for a NaN feather.
    if (!(m_feather > 0))
        return;
    Raster::CConvolver convolver;
    if (convolver.SetGaussian(m_feather))
        convolver.Convolve(&mask, &mask, rect, CPoint(-1, -1));
}

void CChromaKeyOp::BlendMask(CBitmap& output, const CBitmap& source, const CBitmap& mask, const CRect& outputRect,
                             const CRect& sourceRect, const CRect& maskRect) const
{
    const LONG key[3] = { GetBValue(m_seed), GetGValue(m_seed), GetRValue(m_seed) };
    // The comparisons are strict: a tie for the top channel, or red on top, leaves both flags
    // false and nothing is drained.
    const bool blueKey = key[0] > key[1] && key[0] > key[2];
    const bool greenKey = key[1] > key[0] && key[1] > key[2];
    const auto drain = [&](BYTE* p) {
        if (!m_drainSeed)
            return;
        if (blueKey)
            p[0] = std::min(p[0], p[1]);
        else if (greenKey)
            p[1] = std::min(p[1], p[2]);
    };
    for (LONG y = 0; y < outputRect.Height(); ++y) {
        const BYTE* in = source.GetBits(CPoint(sourceRect.left, sourceRect.top + y));
        const BYTE* v = mask.GetBits(CPoint(maskRect.left, maskRect.top + y));
        BYTE* out = output.GetBits(CPoint(outputRect.left, outputRect.top + y));
        for (LONG x = 0; x < outputRect.Width(); ++x, in += 4, out += 4, ++v) {
            const LONG a = in[3];
            // Mask and source alpha multiply, so m runs from 0 to 65025 and transparency in the
            // source carries over.
            const LONG m = LONG(*v) * a;
            if (m_mask) {
                const BYTE grey = BYTE(((m >> 8) + m + 128) >> 8);
                out[0] = out[1] = out[2] = grey;
                out[3] = 255;
            } else if (m == 0) {
                out[0] = out[1] = out[2] = out[3] = 0;
            } else if (m == 65025) {
                std::copy(in, in + 4, out);
                drain(out);
            } else {
                // The pixel as a foreground over the key at opacity m / 65025: the
                // key is held to the backgrounds that keep the foreground a byte.
                // Every product here stays below 2^24, so the divisions are made
                // in 32 bits (several times quicker than in 64).
                const int32_t rest = 65025 - m;
                BYTE colour[3];
                for (int c = 0; c < 3; ++c) {
                    const int32_t ca = int32_t(in[c]) * a;
                    // The divisor is not zero, since m == 65025 was taken above. The limit q keeps
                    // the result from falling below 0, and p keeps it from passing about m / 255,
                    // the output alpha, so the colour comes out already scaled by opacity. For a
                    // channel of 100, key 50, alpha 255 and mask 128: m = 32640, rest = 32385, q =
                    // 200, p = -56, sel = 50, and the result is 75 under an alpha of 128.
                    const int32_t q = ca * 255 / rest;
                    const int32_t p = (ca - m) * 255 / rest;
                    const int32_t sel = std::min(q, std::max<int32_t>(p, key[c]));
                    colour[c] = LimitToByte(LONG(KeyShift(LONGLONG(ca) * 255 - LONGLONG(rest) * sel)));
                }
                std::copy(colour, colour + 3, out);
                out[3] = BYTE(((m >> 8) + m + 128) >> 8);
                drain(out);
            }
        }
    }
}

} // namespace QuarnAV::Effects
