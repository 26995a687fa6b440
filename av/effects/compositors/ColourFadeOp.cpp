/*
 * Fades through a colour in one of two ways, chosen by the progress. The first half leaves A on
 * the work bitmap and mixes a temporary bitmap of the colour over it; the second overwrites the
 * area with the colour and mixes B over that, with no temporary. Both use the same premultiplied
 * pixel and format tag, and both keep to requiredRect, which is narrowed for the caller as well.
 */
#include "effects/compositors/ColourFadeOp.h"

#include <Raster/Texture.h>

namespace QuarnAV::Compositors {

namespace {

Kernel::PixelFormat FormatOf(DWORD colour)
{
    const DWORD alpha = colour >> 24;
    return alpha == 0 ? Kernel::PixelFormat_32Transparent
                      : alpha == 255 ? Kernel::PixelFormat_32Opaque : Kernel::PixelFormat_32PartAlpha;
}

void Fill(CBitmap& bitmap, const CRect& rect, DWORD pixel)
{
    for (LONG y = rect.top; y < rect.bottom; ++y) {
        BYTE* p = bitmap.GetBits(CPoint(rect.left, y));
        for (LONG x = rect.left; x < rect.right; ++x, p += 4) {
            p[0] = BYTE(pixel), p[1] = BYTE(pixel >> 8), p[2] = BYTE(pixel >> 16), p[3] = BYTE(pixel >> 24);
        }
    }
}

} // namespace

DWORD CColourFadeOp::PremultipliedPixel(DWORD colour)
{
    const DWORD a = colour >> 24;
    DWORD pixel = a << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        // Divides by 255 with rounding, in integers: for 0x80FF4000 red is 255 * 128 = 32640, and
        // (32640 + 127 + 128) >> 8 = 128; green 64 becomes 32.
        const DWORD w = ((colour >> shift) & 0xFF) * a;
        pixel |= ((w + w / 256 + 128) >> 8) << shift;
    }
    return pixel;
}

CmdResult CColourFadeOp::ComposeInPlace(COMPOSITORINPLACESTRUCT* job)
{
    CBitmap& work = *job->bitmap;
    if (work.GetBitsPerPixel() != 32 || (job->bitmapB && job->bitmapB->GetBitsPerPixel() != 32))
        return CmdResult_Nothing;
    const double x = m_progress;
    const bool firstHalf = x <= 0.5;
    // Runs from 0 to 1 in each half: 0.25 and 0.75 both give 0.5, and 0.5 itself belongs to the
    // first half, at full colour.
    const float opacity = float(firstHalf ? 2 * x : 2 * x - 1);
    // Bounded by the extent too, since Fill writes straight through row pointers into the work
    // bitmap.
    const CRect project = m_projectRect & job->extent;
    job->requiredRect &= project;
    const CRect rq = job->requiredRect;
    if (rq.IsRectEmpty())
        return CmdResult_Done;
    const DWORD pixel = PremultipliedPixel(m_colour);
    const Kernel::PixelFormat tag = FormatOf(m_colour);
    const CRect inWork = rq - job->extent.TopLeft();

    if (firstHalf) {
        CBitmapPtr colour;
        if (!job->allocator || !job->allocator->CreateBitmap(colour, rq.Width(), rq.Height(), tag, false,
                                                             OriginType_BottomUp) ||
            !colour || !colour->GetBits())
            return CmdResult_Nothing;
        const CRect whole(0, 0, rq.Width(), rq.Height());
        Fill(*colour, whole, pixel);
        colour->SetPixelFormat(tag);
        work.SetPixelFormat(Texture::Blend(work, *colour, inWork, inWork.TopLeft(), whole, Texture::Blender_Mix,
                                           opacity));
        return CmdResult_Done;
    }

    Fill(work, inWork, pixel);
    work.SetPixelFormat(tag);
    // Without a B the plain colour stays.
    if (job->bitmapB && !job->rectB.IsRectEmpty())
        work.SetPixelFormat(Texture::Blend(work, *job->bitmapB, inWork, job->rectB.TopLeft() - job->extent.TopLeft(),
                                           job->rectB - job->extentB.TopLeft(), Texture::Blender_Mix, opacity));
    return CmdResult_Done;
}

} // namespace QuarnAV::Compositors
