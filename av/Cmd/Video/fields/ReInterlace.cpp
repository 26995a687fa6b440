/*
 * Shifts a picture by one line, by moving its logical rectangle where that is enough and by
 * copying rows where it is not. GetRequiredRect maps an output area back to the input lines it
 * needs; GetAffectedRectOf maps an input area forward, and Execute sizes its frame by it. With a
 * field other than 1 or 2 both hand the rectangle through and the shift is zero.
 */
#include "Cmd/Video/fields/ReInterlace.h"

#include "pixels/RowRoutines.h"

#include "engine/frames/VideoFrame.h"

#include <algorithm>

namespace QuarnAV::Cmd::Video {

IMPLEMENT_SERIAL(CReInterlace, CVideoEffectCmd, 1)

void CReInterlace::CopyFrom(const CCmd& other)
{
    CVideoEffectCmd::CopyFrom(other);
    if (const auto* re = dynamic_cast<const CReInterlace*>(&other))
        m_field = re->m_field;
}

void CReInterlace::Serialize(CArchive& ar)
{
    if (!ar.IsStoring())
        return;
    ar << LONG(10);
    CVideoEffectCmd::Serialize(ar);
    ar << m_field;
}

void CReInterlace::GetRequiredRect(CRect& input, const CRect& output)
{
    input = output;
    if (m_field == 1) {
        // At least two lines are asked for, as an open line is filled from two lines away: output
        // 10 to 11 gives a top of min(9, 8) = 8 and a bottom of 10.
        input.top = std::min(output.top - 1, output.bottom - 3);
        input.bottom = output.bottom - 1;
    } else if (m_field == 2) {
        input.top = output.top + 1;
        input.bottom = std::max(output.bottom + 1, output.top + 3);
    }
}

void CReInterlace::GetAffectedRectOf(CRect& output, const CRect& input)
{
    output = input;
    if (m_field == 1)
        output.bottom = input.bottom + 1;
    else if (m_field == 2)
        output.top = input.top - 1;
}

CmdResult CReInterlace::Execute(CVideoFrame*& out, CVideoFrame* in)
{
    if (!in || !in->GetBitmap())
        return CmdResult::Failed;
    const LONG shift = m_field == 1 ? 1 : m_field == 2 ? -1 : 0;
    CRect moved = in->GetLogicalRect();
    moved.OffsetRect(0, shift);
    CRect wanted;
    GetAffectedRectOf(wanted, in->GetLogicalRect());
    wanted = ClipToOutput(0, wanted);

    // Moving the rectangle is enough when no open line is wanted and the frame may be changed; the
    // pixels stay put.
    if (moved == wanted && IsWritable(in)) {
        in->SetLogicalRect(moved);
        return Produce(out, in);
    }
    Kernel::CPtr<CVideoFrame> frame(MakeFrame(wanted, in->GetBitmap()->GetPixelFormat()));
    if (!frame)
        return CmdResult::Failed;
    CBitmap& target = *frame->GetBitmap();
    // The logical rectangle starts at the valid corner in the bitmap, so source offsets are the
    // distance into moved plus that corner.
    const CRect& valid = in->GetValidRect();
    CRect part;
    part.IntersectRect(moved, wanted);
    if (!part.IsRectEmpty())
        CopyRows(target, part.left - wanted.left, part.top - wanted.top, part.Width(), 1, part.Height(),
                 *in->GetBitmap(), valid.left + part.left - moved.left, valid.top + part.top - moved.top, 1);
    if (part.Height() > 2) {
        // The open line takes the line of the same field two away.
        if (wanted.bottom == part.bottom + 1)
            CopyRows(target, part.left - wanted.left, wanted.Height() - 1, part.Width(), 1, 1, target,
                     part.left - wanted.left, wanted.Height() - 3, 1);
        if (wanted.top == part.top - 1)
            CopyRows(target, part.left - wanted.left, 0, part.Width(), 1, 1, target, part.left - wanted.left, 2, 1);
    }
    frame->SetFieldInfo(in->GetFieldInfo());
    return Produce(out, frame);
}

} // namespace QuarnAV::Cmd::Video
