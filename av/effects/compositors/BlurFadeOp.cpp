#include "effects/compositors/BlurFadeOp.h"

#include "pixels/CopyBitmapRect.h"

#include <Raster/Convolver.h>
#include <Raster/Texture.h>

#include <algorithm>

namespace QuarnAV::Compositors {

namespace {

// The input's area grown by the blur's reach, within what is asked for.
CRect Reach(const CRect& input, LONG radius, const CRect& required)
{
    if (input.IsRectEmpty())
        return CRect(0, 0, 0, 0);
    CRect grown = input;
    grown.InflateRect(radius, radius);
    return grown & required;
}

bool StrictlyInside(const CRect& inner, const CRect& outer)
{
    return inner.left > outer.left && inner.top > outer.top && inner.right < outer.right &&
           inner.bottom < outer.bottom;
}

} // namespace

CmdResult CBlurFadeOp::ComposeInPlace(COMPOSITORINPLACESTRUCT* job)
{
    CBitmap& work = *job->bitmap;
    if (work.GetBitsPerPixel() != 32 || (job->bitmapB && job->bitmapB->GetBitsPerPixel() != 32))
        return CmdResult_Nothing;
    job->requiredRect &= m_projectRect;
    const CRect rq = job->requiredRect;
    const LONG r = Raster::CConvolver::GetGaussianRadius(m_sigma);
    const CRect rectB = job->bitmapB ? job->rectB : CRect(0, 0, 0, 0);
    const CRect qA = Reach(job->rectA, r, rq);
    const CRect qB = Reach(rectB, r, rq);
    CRect s;
    s.UnionRect(qA, qB);

    // What is mixed over A: B itself, or its blurred copy.
    const CBitmap* source = job->bitmapB;
    CRect sourceRect = rectB - job->extentB.TopLeft();
    CPoint sourceAt = rectB.TopLeft() - job->extent.TopLeft();
    CBitmapPtr blurred;
    if (r > 0) {
        Raster::CConvolver convolver;
        convolver.SetGaussian(m_sigma);
        // Colours weighted by alpha where a picture inside the project has alpha,
        // so that its transparent surround lends it no black.
        const bool alphaB = job->bitmapB && job->bitmapB->GetPixelFormat() == Kernel::PixelFormat_32Alpha;
        convolver.SetAlphaMode(StrictlyInside(rectB, m_projectRect) && alphaB ? Raster::CConvolver::Alpha_Weighted
                                                                             : Raster::CConvolver::Alpha_Plain);
        if (!qB.IsRectEmpty()) {
            if (!job->allocator ||
                !job->allocator->CreateBitmap(blurred, qB.Width(), qB.Height(), job->bitmapB->GetPixelFormat(), false,
                                              OriginType_TopDown) ||
                !blurred || !blurred->GetBits())
                return CmdResult_Nothing;
            // B's pixels within the reach, placed in the copy and blurred there from
            // them alone; the convolver writes only where its source has pixels,
            // so the rest of the reach stays transparent black.
            const CRect partB = rectB & qB;
            Cmd::CopyBitmapRect(*blurred, *job->bitmapB, partB - job->extentB.TopLeft(),
                                job->extentB.left - qB.left, job->extentB.top - qB.top, true);
            const CRect readable = partB - qB.TopLeft();
            if (!readable.IsRectEmpty() && !convolver.Convolve(blurred, blurred, readable, CPoint(-1, -1), &readable))
                return CmdResult_Nothing;
            source = blurred;
            sourceRect = CRect(0, 0, qB.Width(), qB.Height());
            sourceAt = qB.TopLeft() - job->extent.TopLeft();
        }
        const bool alphaA = work.GetPixelFormat() == Kernel::PixelFormat_32Alpha;
        convolver.SetAlphaMode(StrictlyInside(job->rectA, m_projectRect) && alphaA
                                   ? Raster::CConvolver::Alpha_Weighted
                                   : Raster::CConvolver::Alpha_Plain);
        const CRect partA = qA & job->rectA;
        if (!partA.IsRectEmpty()) {
            const CRect readable = job->rectA - job->extent.TopLeft();
            convolver.Convolve(&work, &work, partA - job->extent.TopLeft(), CPoint(-1, -1), &readable);
        }
    }
    if (!s.IsRectEmpty() && source && !sourceRect.IsRectEmpty())
        work.SetPixelFormat(Texture::Blend(work, *source, s - job->extent.TopLeft(), sourceAt, sourceRect,
                                           Texture::Blender_Mix, float(m_mix)));
    job->requiredRect = s;
    return CmdResult_Done;
}

} // namespace QuarnAV::Compositors
