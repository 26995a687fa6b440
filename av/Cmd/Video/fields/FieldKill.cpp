/*
 * Copies every second line of a frame into a picture of half the height, leaving out the field
 * named by m_field. The value 2 kills nothing and counts as identity, and Execute refuses it.
 * TakeTransform can swap m_field, which the field codes, both rect methods and Execute all read,
 * so it has to come before them. A writable input is packed in its own bitmap; otherwise a new
 * frame takes the lines.
 */
#include "Cmd/Video/fields/FieldKill.h"

#include "Cmd/Video/fields/FieldTimes.h"
#include "pixels/RowRoutines.h"

#include "engine/frames/VideoFrame.h"
#include "engine/geometry/VerticalSplit.h"
#include "engine/time/Rounding.h"

#include <Q2DLtGeneral.h>
#include <Q2DLtPlanar.h>

namespace QuarnAV::Cmd::Video {

IMPLEMENT_SERIAL(CFieldKill, CVideoEffectCmd, 1)

void CFieldKill::CopyFrom(const CCmd& other)
{
    CVideoEffectCmd::CopyFrom(other);
    if (const auto* kill = dynamic_cast<const CFieldKill*>(&other))
        m_field = kill->m_field;
}

void CFieldKill::Serialize(CArchive& ar)
{
    if (!ar.IsStoring())
        return;
    ar << LONG(10);
    CVideoEffectCmd::Serialize(ar);
    ar << m_field;
}

bool CFieldKill::TakeTransform(const Q2DLtPlanar& in, Q2DLtPlanar& out, Q2DLtPlanar& vertical)
{
    Q2DLtGeneral rest;
    if (!SplitVerticalTransform(in, vertical, rest))
        return false;
    const LONGLONG lines = RoundNearestEven(rest.GetM23());
    // The remainder of a negative odd number is -1, hence the test against 0. Moving 3 lines swaps
    // the field and leaves 1 field line in rest; moving -3 swaps it too and leaves -2.
    if (lines % 2 != 0 && m_field != 2)
        m_field = 1 - m_field;
    // Field lines: half the frame's, rounded down (an arithmetic shift).
    rest.SetM23(double(lines >> 1));
    out = rest;
    return true;
}

bool CFieldKill::GetFieldCodes(int codes[2]) const
{
    codes[0] = 2;
    codes[1] = m_field == 0 ? 4 : 3;
    return true;
}

void CFieldKill::GetRequiredRect(CRect& input, const CRect& output)
{
    input = output;
    if (m_field == 0) {
        input.top = 2 * output.top + 1;
        input.bottom = 2 * output.bottom;
    } else if (m_field == 1) {
        input.top = 2 * output.top;
        input.bottom = 2 * output.bottom - 1;
    }
}

void CFieldKill::GetAffectedRectOf(CRect& output, const CRect& input)
{
    output = input;
    if (m_field == 0) {
        output.top = input.top >> 1;
        output.bottom = input.bottom >> 1;
    } else if (m_field == 1) {
        // Even lines round up where odd ones round down: an input from 0 to 5 holds three even
        // lines but only two odd ones.
        output.top = (input.top + 1) >> 1;
        output.bottom = (input.bottom + 1) >> 1;
    }
}

CmdResult CFieldKill::Execute(CVideoFrame*& out, CVideoFrame* in)
{
    if (!in || !in->GetBitmap() || (m_field != 0 && m_field != 1))
        return CmdResult::Failed;
    const CRect logical = in->GetLogicalRect(), valid = in->GetValidRect();
    CRect r;
    GetAffectedRectOf(r, logical);
    r = ClipToOutput(0, r);
    // Output line y is frame line 2y + 1 when field 0 is killed, 2y when field 1 is.
    const LONG firstLine = 2 * r.top + (m_field == 0 ? 1 : 0);
    const LONG sx = valid.left + r.left - logical.left;
    // Logical top 5 with field 0 killed gives r.top 2 and firstLine 5, so the first kept line is
    // the valid top itself.
    const LONG sy = valid.top + firstLine - logical.top;
    // The lines value is the parity of the field kept, and the time is taken over from the input.
    const CFieldInfo info(0, m_field == 0 ? 1 : 0, in->GetFieldInfo().m_values[2], 0);
    if (IsWritable(in)) {
        // The kept lines move up to start at the valid corner; each is read
        // before any line above it is written.
        CopyRows(*in->GetBitmap(), valid.left, valid.top, r.Width(), 1, r.Height(), *in->GetBitmap(), sx, sy, 2);
        in->SetValidRect(CRect(valid.TopLeft(), r.Size()));
        in->SetLogicalRect(r);
        in->SetFieldInfo(info);
        return Produce(out, in);
    }
    Kernel::CPtr<CVideoFrame> frame(MakeFrame(r, in->GetBitmap()->GetPixelFormat(), OriginType_Any, false));
    if (!frame)
        return CmdResult::Failed;
    CopyRows(*frame->GetBitmap(), 0, 0, r.Width(), 1, r.Height(), *in->GetBitmap(), sx, sy, 2);
    frame->SetFieldInfo(info);
    return Produce(out, frame);
}

} // namespace QuarnAV::Cmd::Video
