/*
 * Makes a progressive picture from one interlaced frame, either at the frame's height or at half
 * of it. Execute takes the path that m_lineDouble selects. Both paths map the clipped output rect
 * to bitmap lines, let ChooseTarget settle which frame is written, fill its rows, then set field
 * information and rects before Produce hands it on. The two rect methods say which input and
 * output lines go together, so a change in the lines a path reads concerns them too.
 */
#include "Cmd/Video/fields/DeInterlaceCmd.h"

#include "Cmd/Video/fields/FieldTimes.h"

#include "engine/frames/VideoFrame.h"

namespace QuarnAV::Cmd::Video {

IMPLEMENT_SERIAL(CDeInterlaceCmd, CVideoEffectCmd, 1)

void CDeInterlaceCmd::CopyFrom(const CCmd& other)
{
    CVideoEffectCmd::CopyFrom(other);
    if (const auto* de = dynamic_cast<const CDeInterlaceCmd*>(&other)) {
        m_method = de->m_method;
        m_keep = de->m_keep;
        m_kind = de->m_kind;
        m_lineDouble = de->m_lineDouble;
    }
}

void CDeInterlaceCmd::Serialize(CArchive& ar)
{
    if (!ar.IsStoring())
        return;
    ar << LONG(10);
    CVideoEffectCmd::Serialize(ar);
    ar << m_method << m_keep << LONG(m_kind) << BYTE(m_lineDouble ? 1 : 0);
}

void CDeInterlaceCmd::GetDescription(CString& text) const
{
    text.Format(_T("DeInterlace Deint(%d)\\nVKeep(%d), Line Double(%d)"), int(m_method), int(m_keep),
                int(m_lineDouble ? 1 : 0));
}

void CDeInterlaceCmd::GetRequiredRect(CRect& input, const CRect& output)
{
    input = output;
    if (!m_lineDouble) {
        const LONG k1 = m_keep == 1 ? 1 : 0;
        input.top = 2 * output.top + k1;
        input.bottom = 2 * output.bottom + k1;
    } else if (m_method == 0) {
        // Blending works on pairs that start at an even line, so both ends widen to whole pairs:
        // top 3 and bottom 7 become 2 and 8.
        input.top = output.top & ~1L;
        input.bottom = (output.bottom + 1) & ~1L;
    } else if (m_method == 2) {
        if ((output.top & 1) != (m_keep & 1))
            input.top = output.top - 1;
        if ((m_keep == 1) == ((output.bottom & 1) != 0))
            input.bottom = output.bottom + 1;
    }
}

void CDeInterlaceCmd::GetAffectedRectOf(CRect& output, const CRect& input)
{
    output = input;
    if (!m_lineDouble) {
        output.top = input.top >> 1;
        output.bottom = input.bottom >> 1;
    }
}

CmdResult CDeInterlaceCmd::Execute(CVideoFrame*& out, CVideoFrame* in)
{
    if (!in || !in->GetBitmap() || !in->GetBitmap()->GetBits())
        return CmdResult::Failed;
    return m_lineDouble ? LineDouble(out, in) : FieldHeight(out, in);
}

CmdResult CDeInterlaceCmd::LineDouble(CVideoFrame*& out, CVideoFrame* in)
{
    CBitmap& source = *in->GetBitmap();
    const CRect logical = in->GetLogicalRect(), valid = in->GetValidRect();
    const CRect r = ClipToOutput(0, logical);
    const LONG width = r.Width(), rows = r.Height();
    // A line's distance from the logical corner is counted again from the valid corner: logical
    // top 10, valid top 4 and r.top 12 give sy 6.
    const LONG sx = valid.left + r.left - logical.left, sy = valid.top + r.top - logical.top;
    const LONG keptParity = (m_keep == 1 && m_method != 0) ? 1 : 0;
    // The first output row whose frame line has the kept parity.
    const LONG keptOffset = ((r.top & 1) != keptParity) ? 1 : 0;

    WriteTarget written;
    const bool inPlace = IsWritable(in);
    if (!ChooseTarget(in, inPlace, CPoint(sx, sy), r, written))
        return CmdResult::Failed;
    Kernel::CPtr<CVideoFrame>& frame = written.frame;
    CBitmap* target = written.bitmap;
    const CPoint at = written.at;
    // Every line first: the kept ones stay, the median reads the others.
    if (!inPlace)
        CopyRows(*target, 0, 0, width, 1, rows, source, sx, sy, 1);
    const LONG count = width * target->GetBytesPerPixel();
    if (m_method == 0) {
        // Each kept line becomes the mean of its pair; the pair's second line is
        // still the input's when it is read.
        for (LONG row = keptOffset; row + 1 < rows; row += 2)
            AverageRows(target->GetBits(CPoint(at.x, at.y + row)), target->GetBits(CPoint(at.x, at.y + row)),
                        target->GetRowByteInc(), count);
    }
    if (m_method == 2) {
        const LONG offset = target->GetRowByteInc();
        // The rows written here have kept lines as neighbours, which this loop leaves alone, so no
        // median reads another median's result.
        for (LONG row = 1 - keptOffset; row < rows; row += 2) {
            if (row == 0 || row == rows - 1)
                continue; // the first and last lines keep the input's own
            BYTE* d = target->GetBits(CPoint(at.x, at.y + row));
            MedianRows(d, d, offset, count);
        }
    } else {
        // Blending comes through here too: its means sit on the kept rows, and the rows between
        // are made from them.
        InterpolateFieldLines(*target, at.x, width, at.y, rows, keptOffset, m_kind);
    }
    // Read before SetFieldInfo, since frame may be the input itself.
    const LONG interlacing = InterlacingOf(in->GetFieldInfo());
    frame->SetFieldInfo(m_method == 0 ? CFieldInfo(1, 2, 2, 0) : CFieldInfo(0, 2, FieldTime(m_keep, interlacing), 0));
    frame->SetLogicalRect(r);
    frame->SetValidRect(CRect(at, r.Size()));
    return Produce(out, frame);
}

CmdResult CDeInterlaceCmd::FieldHeight(CVideoFrame*& out, CVideoFrame* in)
{
    CBitmap& source = *in->GetBitmap();
    const CRect logical = in->GetLogicalRect(), valid = in->GetValidRect();
    CRect r;
    GetAffectedRectOf(r, logical);
    r = ClipToOutput(0, r);
    const LONG width = r.Width(), rows = r.Height();
    const LONG k = m_keep == 1 ? 1 : 0;
    const LONG sx = valid.left + r.left - logical.left;
    // Output line y comes from frame line 2y (and 2y + 1), or 2y + k.
    const LONG sy = valid.top + 2 * r.top + (m_method == 0 ? 0 : k) - logical.top;

    WriteTarget written;
    if (!ChooseTarget(in, IsWritable(in) && sy >= valid.top, valid.TopLeft(), r, written))
        return CmdResult::Failed;
    Kernel::CPtr<CVideoFrame>& frame = written.frame;
    CBitmap* target = written.bitmap;
    const CPoint at = written.at;
    // Top down: each output line is read from lines at or below it.
    if (m_method == 0)
        BlendFieldRows(*target, at.x, at.y, width, 1, rows, source, sx, sy, 2, 1);
    else
        CopyRows(*target, at.x, at.y, width, 1, rows, source, sx, sy, 2);
    const LONG interlacing = InterlacingOf(in->GetFieldInfo());
    frame->SetFieldInfo(m_method == 0 ? CFieldInfo(0, 2, 2, 0) : CFieldInfo(0, k, FieldTime(m_keep, interlacing), 0));
    frame->SetLogicalRect(r);
    frame->SetValidRect(CRect(at, r.Size()));
    return Produce(out, frame);
}

} // namespace QuarnAV::Cmd::Video
