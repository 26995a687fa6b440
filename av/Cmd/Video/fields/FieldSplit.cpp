/*
 * Sends the even and the odd lines of one frame to two outputs. Execute copies the odd lines to a
 * new bitmap first, because a writable input is then reused for the even lines, and packing them
 * overwrites odd ones. Both results take their time from the interlacing of the input, which is
 * read before its field information is replaced.
 */
#include "Cmd/Video/fields/FieldSplit.h"

#include "Cmd/Video/fields/FieldTimes.h"
#include "pixels/RowRoutines.h"
#include "Cmd/Video/VideoSerial.h"

#include "engine/frames/VideoFrame.h"

#include <algorithm>

namespace QuarnAV::Cmd::Video {

VN_IMPLEMENT_SERIAL_NAMED(CFieldSplit, CVideoCmd, 1, "QuarnAV::Cmd::Video::CFieldSplit")

void CFieldSplit::Serialize(CArchive& ar)
{
    LONG schema = 10;
    if (ar.IsStoring())
        ar << schema;
    else
        ar >> schema;
    CVideoCmd::Serialize(ar);
}

void CFieldSplit::GetRequiredInputRects(CRect inputs[], const CRect outputs[])
{
    const CRect& a = outputs[0];
    const CRect& b = outputs[1];
    inputs[0] = CRect(std::min(a.left, b.left), std::min(2 * a.top, 2 * b.top + 1), std::max(a.right, b.right),
                      std::max(2 * a.bottom - 1, 2 * b.bottom));
}

CmdResult CFieldSplit::Execute()
{
    CVideoFrame* in = GetInputFrame(0);
    if (!in || !in->GetBitmap())
        return CmdResult::Failed;
    const CRect l = in->GetLogicalRect(), valid = in->GetValidRect();
    const CRect r0 = ClipToOutput(0, CRect(l.left, (l.top + 1) >> 1, l.right, (l.bottom + 1) >> 1));
    const CRect r1 = ClipToOutput(1, CRect(l.left, l.top >> 1, l.right, l.bottom >> 1));
    const LONG interlacing = InterlacingOf(in->GetFieldInfo());
    const PixelFormat format = in->GetBitmap()->GetPixelFormat();
    auto source = [&](const CRect& r, LONG firstLine) { return CPoint(valid.left + r.left - l.left, valid.top + firstLine - l.top); };

    // Field 1 first, into its own bitmap, so that field 0 may then move up in place.
    Kernel::CPtr<CVideoFrame> odd(MakeFrame(r1, format, OriginType_Any, false));
    // Failing here leaves the input as it was.
    if (!odd)
        return CmdResult::Failed;
    const CPoint s1 = source(r1, 2 * r1.top + 1);
    CopyRows(*odd->GetBitmap(), 0, 0, r1.Width(), 1, r1.Height(), *in->GetBitmap(), s1.x, s1.y, 2);
    odd->SetFieldInfo(CFieldInfo(0, 1, FieldTime(1, interlacing), 0));

    const CPoint s0 = source(r0, 2 * r0.top);
    const CFieldInfo evenInfo(0, 0, FieldTime(0, interlacing), 0);
    Kernel::CPtr<CVideoFrame> even;
    // The first even line is never above the logical top, as r0.top was rounded up, so the rows
    // move up or stay and are read before being overwritten.
    if (IsWritable(in)) {
        CopyRows(*in->GetBitmap(), valid.left, valid.top, r0.Width(), 1, r0.Height(), *in->GetBitmap(), s0.x, s0.y, 2);
        in->SetValidRect(CRect(valid.TopLeft(), r0.Size()));
        in->SetLogicalRect(r0);
        even = in;
    } else {
        even = MakeFrame(r0, format, OriginType_Any, false);
        if (!even)
            return CmdResult::Failed;
        CopyRows(*even->GetBitmap(), 0, 0, r0.Width(), 1, r0.Height(), *in->GetBitmap(), s0.x, s0.y, 2);
    }
    even->SetFieldInfo(evenInfo);
    // Output 1 is placed only if output 0 was.
    return PlaceOutput(0, even) && PlaceOutput(1, odd) ? CmdResult::Done : CmdResult::Failed;
}

} // namespace QuarnAV::Cmd::Video
