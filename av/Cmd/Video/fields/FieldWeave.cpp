/*
 * Interleaves two field pictures into one frame, even lines from one input and odd lines from the
 * other. GetFieldInput turns m_order into the input that holds a field, and the rect methods and
 * Execute all go through it, so they agree on the roles. Execute works in frame lines: it joins
 * both fields' extents, clips them, and copies each field to every second row of a new bitmap,
 * leaving the inputs unwritten.
 */
#include "Cmd/Video/fields/FieldWeave.h"

#include "pixels/RowRoutines.h"

#include "engine/frames/VideoFrame.h"

namespace QuarnAV::Cmd::Video {

IMPLEMENT_SERIAL(CFieldWeave, CBlendCmd, 1)

namespace {

// A field picture's rows as frame lines of its parity.
CRect AsFrameLines(const CRect& field, LONG parity)
{
    // The end is one past the last line of the parity, not a full pair: rows 0 to 3 become 0 to 5
    // for parity 0 and 1 to 6 for parity 1.
    return CRect(field.left, 2 * field.top + parity, field.right, 2 * field.bottom - 1 + parity);
}

bool WeaveCovers(const CRect& lines, LONG parity, const CRect& area)
{
    // Every line of that parity in the area lies in the picture.
    const LONG first = area.top + ((area.top & 1) != parity ? 1 : 0);
    const LONG last = area.bottom - 1 - (((area.bottom - 1) & 1) != parity ? 1 : 0);
    if (first > last)
        return true;
    return lines.left <= area.left && lines.right >= area.right && lines.top <= first && lines.bottom > last;
}

} // namespace

void CFieldWeave::CopyFrom(const CCmd& other)
{
    CBlendCmd::CopyFrom(other);
    if (const auto* weave = dynamic_cast<const CFieldWeave*>(&other))
        m_order = weave->m_order;
}

void CFieldWeave::Serialize(CArchive& ar)
{
    if (!ar.IsStoring())
        return;
    ar << LONG(11);
    CBlendCmd::Serialize(ar);
}

int CFieldWeave::GetFieldInput(LONG field) const
{
    if ((m_order != 1 && m_order != 2) || (field != 0 && field != 1))
        return -1;
    // Order 1 puts field 0 on input 0, order 2 puts field 1 there. Execute stores the same number
    // as the interlacing type, so input 0 is the field that comes first in time.
    return (m_order == 1) == (field == 0) ? 0 : 1;
}

void CFieldWeave::GetRequiredRects(CRect inputs[2], const CRect& output)
{
    CRect even(output.left, (output.top + 1) >> 1, output.right, (output.bottom + 1) >> 1);
    CRect odd(output.left, output.top >> 1, output.right, output.bottom >> 1);
    if (even.top >= even.bottom)
        even.SetRectEmpty();
    if (odd.top >= odd.bottom)
        odd.SetRectEmpty();
    const int evenInput = GetFieldInput(0);
    const int oddInput = GetFieldInput(1);
    inputs[0] = inputs[1] = CRect(0, 0, 0, 0);
    if (evenInput >= 0)
        inputs[evenInput] = even;
    if (oddInput >= 0)
        inputs[oddInput] = odd;
}

void CFieldWeave::CombineRects(CRect& output, const CRect& in0, const CRect& in1)
{
    const int evenInput = GetFieldInput(0);
    if (evenInput < 0) {
        output.SetRectEmpty();
        return;
    }
    const CRect& even = evenInput == 0 ? in0 : in1;
    const CRect& odd = evenInput == 0 ? in1 : in0;
    // A field without rows becomes a rect whose bottom is above its top, which UnionRect ignores,
    // so the other field alone decides the result.
    output.UnionRect(AsFrameLines(even, 0), AsFrameLines(odd, 1));
}

CmdResult CFieldWeave::Execute(CVideoFrame*& out, CVideoFrame* in0, CVideoFrame* in1)
{
    const int evenInput = GetFieldInput(0);
    if (evenInput < 0 || !in0 || !in1 || !in0->GetBitmap() || !in1->GetBitmap())
        return CmdResult::Failed;
    CVideoFrame* fields[2] = { evenInput == 0 ? in0 : in1, evenInput == 0 ? in1 : in0 };
    const CRect lines[2] = { AsFrameLines(fields[0]->GetLogicalRect(), 0),
                             AsFrameLines(fields[1]->GetLogicalRect(), 1) };
    CRect area;
    area.UnionRect(lines[0], lines[1]);
    area = ClipToOutput(0, area);

    const LONG f0 = fields[0]->GetBitmap()->GetPixelFormat(), f1 = fields[1]->GetBitmap()->GetPixelFormat();
    // The shared format is kept only if each line of the area has a source over its full width.
    // Otherwise the frame is 32-bit with alpha, and CopyRows can meet two different formats.
    const PixelFormat format = f0 == f1 && WeaveCovers(lines[0], 0, area) && WeaveCovers(lines[1], 1, area)
        ? PixelFormat(f0)
        : Kernel::PixelFormat_32Alpha;
    CBitmapPtr bitmap;
    if (!Allocator().CreateBitmap(bitmap, area.Width(), area.Height(), format, true, OriginType_Any))
        return CmdResult::Failed;
    for (LONG parity = 0; parity < 2; ++parity) {
        const CVideoFrame& field = *fields[parity];
        const CRect& logical = field.GetLogicalRect();
        const CRect& valid = field.GetValidRect();
        // The field's rows whose frame lines fall in the area.
        CRect rows = logical;
        rows.left = std::max(rows.left, area.left);
        rows.right = std::min(rows.right, area.right);
        rows.top = std::max(rows.top, (area.top - parity + 1) >> 1);
        rows.bottom = std::min(rows.bottom, (area.bottom - parity + 1) >> 1);
        if (rows.IsRectEmpty())
            continue;
        // A target step of 2 leaves the other parity's rows alone, so the order of the two passes
        // does not matter.
        CopyRows(*bitmap, rows.left - area.left, 2 * rows.top + parity - area.top, rows.Width(), 2, rows.Height(),
                 *field.GetBitmap(), valid.left + rows.left - logical.left, valid.top + rows.top - logical.top, 1);
    }
    Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
    frame->SetBitmap(bitmap);
    frame->SetLogicalRect(area);
    frame->SetValidRect(CRect(0, 0, area.Width(), area.Height()));
    frame->SetFieldInfo(CFieldInfo(1, 2, 2, m_order));
    return Produce(out, frame);
}

} // namespace QuarnAV::Cmd::Video
