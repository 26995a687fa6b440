/*
 * Prepares two video frames for a transition's pixel work and wraps the result in a frame.
 * ProcessFrames works out where each bitmap lies on the canvas, then either hands ComposeInto a
 * fresh output or hands ComposeInPlace a bitmap that already holds A. Compose is the plainer
 * route, which only maps one canvas rectangle into three existing bitmaps. Throughout, a frame's
 * logical rectangle says where its valid rectangle of bitmap pixels lies on the canvas.
 */
#include "effects/CompositorOp.h"

#include "pixels/CopyBitmapRect.h"

#include <new>

namespace QuarnAV {

namespace {

// The whole of a frame's bitmap in logical coordinates.
CRect ExtentOf(const CVideoFrame& frame)
{
    // The frame must have a bitmap. For one of 640 by 480 whose valid area starts at (16, 8) and
    // shows at (100, 50), the extent is (84, 42, 724, 522), which puts canvas point (100, 50) back
    // at pixel (16, 8).
    const CBitmap* bitmap = frame.GetBitmap();
    return CRect(0, 0, bitmap->Width(), bitmap->Height()) - frame.GetValidRect().TopLeft() +
           frame.GetLogicalRect().TopLeft();
}

} // namespace

CmdResult CCompositorOp::Compose(CVideoFrame* output, CVideoFrame* first, CVideoFrame* second,
                                 CBitmapAllocator* allocator, const CRect* required)
{
    if (!output || !first || !second || !required)
        return CmdResult_Nothing;
    const CRect rq = *required;
    // Canvas to bitmap: with a logical corner of (100, 50) and a valid corner of (0, 0), canvas
    // point (120, 60) becomes pixel (20, 10). The results are not clipped to the bitmaps.
    const CRect out = rq - output->GetLogicalRect().TopLeft() + output->GetValidRect().TopLeft();
    const CRect ra = rq - first->GetLogicalRect().TopLeft() + first->GetValidRect().TopLeft();
    const CRect rb = rq - second->GetLogicalRect().TopLeft() + second->GetValidRect().TopLeft();
    const CmdResult result =
        ComposeBitmaps(output->GetBitmap(), first->GetBitmap(), second->GetBitmap(), allocator, out, ra, rb);
    // Both rectangles change together, and only on success; otherwise the output keeps its old
    // mapping.
    if (result == CmdResult_Done) {
        output->SetValidRect(out);
        output->SetLogicalRect(rq);
    }
    return result;
}

CmdResult CCompositorOp::ProcessFrames(Kernel::CPtr<CVideoFrame>& output, CVideoFrame* first, CVideoFrame* second,
                                       CBitmapAllocator* allocator, const CRect* required)
{
    // Whatever happens the caller gets a frame; without a result of 2 the command
    // passes A or B on instead.
    output = new (std::nothrow) CVideoFrame;
    if (!first || !second || !required)
        return CmdResult_Nothing;
    // A transition may ask nothing of one input (a colour fade past its middle):
    // that input then comes without pixels and counts as transparent black.
    CBitmap* bitmapA = first->GetBitmap();
    CBitmap* bitmapB = second->GetBitmap();
    const CRect rq = *required;
    const CRect empty(0, 0, 0, 0);
    const CRect logicalA = bitmapA ? first->GetLogicalRect() : empty;
    const CRect logicalB = bitmapB ? second->GetLogicalRect() : empty;
    const CRect extentA = bitmapA ? ExtentOf(*first) : empty;
    const CRect extentB = bitmapB ? ExtentOf(*second) : empty;
    // B's transparency can reach the result, so the result is marked as having alpha whenever B
    // has it, whatever A's format.
    const bool alphaB = bitmapB && bitmapB->GetPixelFormat() == Kernel::PixelFormat_32Alpha;

    if (!IsInPlace()) {
        Kernel::CPtr<CVideoFrame> fresh(first->Fresh(rq, true));
        if (!fresh || !fresh->GetBitmap())
            return CmdResult_Nothing;
        COMPOSITORCOPYSTRUCT job;
        job.outputBitmap = fresh->GetBitmap();
        job.bitmapA = bitmapA;
        job.bitmapB = bitmapB;
        job.rectA = logicalA;
        job.rectB = logicalB;
        job.requiredRect = rq;
        job.extentA = extentA;
        job.extentB = extentB;
        job.outputExtent = rq;
        job.allocator = allocator;
        const CmdResult result = ComposeInto(&job);
        if (alphaB)
            job.outputBitmap->SetPixelFormat(Kernel::PixelFormat_32Alpha);
        fresh->SetLogicalRect(job.requiredRect);
        // Uses the rectangle as the operation left it. If (100, 50, 300, 250) was narrowed to
        // start at (120, 60), the valid area starts at pixel (20, 10) of the output.
        fresh->SetValidRect(job.requiredRect - job.outputExtent.TopLeft());
        output = fresh;
        return result;
    }

    COMPOSITORINPLACESTRUCT job;
    job.bitmapB = bitmapB;
    job.rectA = logicalA;
    job.rectB = logicalB;
    job.requiredRect = rq;
    job.extentB = extentB;
    job.allocator = allocator;
    // Writing straight into A's pixels needs A to cover the whole required area and nobody else to
    // hold the frame.
    if (bitmapA && (extentA & rq) == rq && first->GetContextCount() <= 1) {
        job.bitmap = bitmapA;
        job.extent = extentA;
    } else if (bitmapA) {
        // Another holder may still read A, or A does not cover what is asked
        // for: work on a copy of the union, transparent black outside A.
        const CRect area = logicalA | rq;
        const CRect& validA = first->GetValidRect();
        job.bitmap = bitmapA->Fresh(area.Size(), false);
        if (!job.bitmap || !job.bitmap->GetBits())
            return CmdResult_Nothing;
        // The shift takes A's valid corner to its place in the union: with logical left 100, valid
        // left 16 and area left 80 it is 4, so pixel 16 lands at 20, which is 100 - 80.
        Cmd::CopyBitmapRect(*job.bitmap, *bitmapA, validA, logicalA.left - validA.left - area.left,
                            logicalA.top - validA.top - area.top, true);
        job.extent = area;
    } else {
        // Without A the work starts on a new bitmap of just the required area, from a local
        // allocator if the caller gave none.
        CBitmapPtr made;
        CBitmapAllocator fallback;
        if (rq.IsRectEmpty() ||
            !(allocator ? allocator : &fallback)
                 ->CreateBitmap(made, rq.Width(), rq.Height(), Kernel::PixelFormat_32Alpha, true, OriginType_TopDown))
            return CmdResult_Nothing;
        job.bitmap = made;
        job.extent = rq;
    }
    const CmdResult result = ComposeInPlace(&job);
    if (alphaB)
        job.bitmap->SetPixelFormat(Kernel::PixelFormat_32Alpha);
    // Copying the first frame carries over its other properties; the bitmap and both rectangles
    // are then replaced. Until the assignment to output, a failure leaves the caller the empty
    // frame made at the start.
    Kernel::CPtr<CVideoFrame> made(new (std::nothrow) CVideoFrame(*first));
    if (!made)
        return CmdResult_Nothing;
    made->SetBitmap(job.bitmap);
    made->SetLogicalRect(job.requiredRect);
    made->SetValidRect(job.requiredRect - job.extent.TopLeft());
    output = made;
    return result;
}

} // namespace QuarnAV
