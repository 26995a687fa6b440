/*
 * Runs an effect on one frame by turning logical rectangles into bitmap pixels, one level at a
 * time. ProcessFrame fills a job for a new output bitmap or for a work bitmap, ExecuteInto or
 * ExecuteInPlace wraps the job's bitmaps in temporary frames, and Execute works out the pixel
 * rectangles for ExecuteBitmaps. One rule links the levels: a frame's valid rectangle (in its
 * bitmap) and its logical rectangle stand for the same pixels, so the difference of their top-left
 * corners converts one into the other.
 */
#include "effects/EffectOp.h"

#include "pixels/CopyBitmapRect.h"

#include <new>

namespace QuarnAV {

namespace {

// A frame on the given bitmap; null when memory runs out.
CVideoFrame* FrameOn(const CVideoFrame* like, CBitmap* bitmap, const CRect& logical, const CRect& valid)
{
    // Copying like takes over whatever else that frame carries; the three setters below then
    // replace the bitmap and both rectangles.
    auto* frame = like ? new (std::nothrow) CVideoFrame(*like) : new (std::nothrow) CVideoFrame;
    if (!frame)
        return nullptr;
    frame->SetBitmap(bitmap);
    frame->SetLogicalRect(logical);
    frame->SetValidRect(valid);
    return frame;
}

} // namespace

CmdResult CEffectOp::ProcessFrame(Kernel::CPtr<CVideoFrame>& output, CVideoFrame* input, CBitmapAllocator* allocator,
                                  const CRect& required)
{
    // Whatever happens the caller gets a frame; without a result of 2 it is dropped.
    output = new (std::nothrow) CVideoFrame;
    CBitmap* source = input ? input->GetBitmap() : nullptr;
    if (!source)
        return CmdResult_Nothing;

    const CRect& valid = input->GetValidRect();
    const CRect& logical = input->GetLogicalRect();
    // Where bitmap pixel (0,0) lies logically: with valid starting at (10,5) and logical at
    // (100,50), the whole bitmap starts at (90,45).
    const CRect whole = CRect(0, 0, source->Width(), source->Height()) - valid.TopLeft() + logical.TopLeft();

    if (!IsInPlace()) {
        Kernel::CPtr<CVideoFrame> fresh(input->Fresh(required, true));
        if (!fresh || !fresh->GetBitmap())
            return CmdResult_Nothing;
        EFFECTCOPYSTRUCT job;
        job.outputBitmap = fresh->GetBitmap();
        job.inputBitmap = source;
        job.inputRect = logical;
        job.requiredRect = required;
        job.inputExtent = whole;
        // The new bitmap's pixel (0,0) stands for the top-left corner of required, so its pixel
        // rectangle starts at zero.
        job.outputExtent = required;
        job.allocator = allocator;
        const CmdResult result = ExecuteInto(&job);
        // ExecuteInto works on temporary frames around the bitmaps, so rectangles set there do not
        // reach fresh and are set here.
        fresh->SetLogicalRect(required);
        fresh->SetValidRect(required - required.TopLeft());
        output = fresh;
        return result;
    }

    EFFECTINPLACESTRUCT job;
    job.inputRect = logical;
    job.requiredRect = required;
    job.allocator = allocator;
    // Working directly on the input's bitmap takes both: it covers all of required, and the
    // input's context count is at most one.
    if ((whole & required) == required && input->GetContextCount() <= 1) {
        job.bitmap = source;
        job.extent = whole;
    } else {
        // Another holder may still read the input, or it does not cover what is
        // asked for: work on a copy of the union, transparent black outside the input.
        CRect area = logical | required;
        job.bitmap = source->Fresh(area.Size(), false);
        if (!job.bitmap || !job.bitmap->GetBits())
            return CmdResult_Nothing;
        // The offset takes a source pixel to its place in the copy: with logical.left 100,
        // valid.left 10 and area.left 80 it is 10, so source column 10 lands in column 20, which
        // is 100 - 80.
        Cmd::CopyBitmapRect(*job.bitmap, *source, valid, logical.left - valid.left - area.left,
                            logical.top - valid.top - area.top, true);
        job.extent = area;
    }

    const CmdResult result = ExecuteInPlace(&job);
    // Reads job.requiredRect after the run, since ExecuteInPlace may have replaced it; required
    // would claim pixels the effect did not make.
    CVideoFrame* made = FrameOn(input, job.bitmap, job.requiredRect, job.requiredRect - job.extent.TopLeft());
    if (!made)
        return CmdResult_Nothing;
    output = made;
    return result;
}

CmdResult CEffectOp::ExecuteInPlace(EFFECTINPLACESTRUCT* job)
{
    // One frame serves as output and input, so the effect reads the very pixels it overwrites.
    Kernel::CPtr<CVideoFrame> frame(FrameOn(nullptr, job->bitmap, job->inputRect,
                                            job->inputRect - job->extent.TopLeft()));
    if (!frame)
        return CmdResult_Nothing;
    const CmdResult result = Execute(frame, frame, job->allocator, job->requiredRect);
    // An effect that made less than was asked for (the blur within the project
    // frame) says so in the frame; the output frame then covers only that.
    if (result == CmdResult_Done)
        job->requiredRect = frame->GetLogicalRect();
    return result;
}

CmdResult CEffectOp::ExecuteInto(EFFECTCOPYSTRUCT* job)
{
    Kernel::CPtr<CVideoFrame> output(FrameOn(nullptr, job->outputBitmap, job->requiredRect,
                                             job->requiredRect - job->outputExtent.TopLeft()));
    Kernel::CPtr<CVideoFrame> input(FrameOn(nullptr, job->inputBitmap, job->inputRect,
                                            job->inputRect - job->inputExtent.TopLeft()));
    if (!output || !input)
        return CmdResult_Nothing;
    return Execute(output, input, job->allocator, job->requiredRect);
}

CmdResult CEffectOp::Execute(CVideoFrame* output, const CVideoFrame* input, CBitmapAllocator* allocator,
                             const CRect& required)
{
    if (!output->GetBitmap() || !input->GetBitmap())
        return CmdResult_Nothing;
    // Both rectangles are worked out before the effect runs and before the setters below, which
    // matters when output and input are one frame. With required starting at (20,10), logical at
    // (0,0) and valid at (5,5), the pixels start at (25,15).
    const CRect outputRect = required - output->GetLogicalRect().TopLeft() + output->GetValidRect().TopLeft();
    const CRect inputRect = required - input->GetLogicalRect().TopLeft() + input->GetValidRect().TopLeft();
    const CmdResult result = ExecuteBitmaps(output->GetBitmap(), input->GetBitmap(), allocator, outputRect, inputRect);
    // On any other result the output frame keeps the rectangles it came with.
    if (result == CmdResult_Done) {
        output->SetValidRect(outputRect);
        output->SetLogicalRect(required);
    }
    return result;
}

CmdResult CEffectOp::ExecuteBitmaps(CBitmap*, const CBitmap*, CBitmapAllocator*, const CRect&, const CRect&)
{
    // Reached when an effect overrides none of the levels: the run then counts as having made
    // nothing.
    return CmdResult_Nothing;
}

bool CEffectOp::ClipToBitmaps(const CBitmap& output, const CBitmap& input, CRect& outputRect, CRect& inputRect)
{
    // Work in output coordinates: the input bitmap's area moved by the offset.
    const CPoint shift(outputRect.left - inputRect.left, outputRect.top - inputRect.top);
    CRect area = outputRect & CRect(0, 0, output.Width(), output.Height());
    area &= CRect(0, 0, input.Width(), input.Height()) + shift;
    // Both rectangles are emptied, so a caller that goes on to loop over them touches no pixel.
    if (area.IsRectEmpty() || !output.GetBits() || !input.GetBits()) {
        outputRect.SetRectEmpty();
        inputRect.SetRectEmpty();
        return false;
    }
    outputRect = area;
    // Moving the area back keeps both rectangles the same size. Output columns 0 to 50 from input
    // columns 10 to 60 of a bitmap 40 wide give a shift of -10, an area of 0 to 30 and input
    // columns 10 to 40.
    inputRect = area - shift;
    return true;
}

} // namespace QuarnAV
