/*
 * Spreads the lines of one field over a frame of twice the height, then fills the lines between
 * them. Execute first places the kept lines on rows of the parity m_field, from the bottom up, and
 * then InterpolateFieldLines makes the others from them, so the two steps cannot change places.
 * The rect methods widen or shrink by Margin, counted in field lines, while Execute makes the
 * whole doubled height that the output clip allows.
 */
#include "Cmd/Video/fields/FieldInterpolate.h"

#include "Cmd/Video/fields/FieldTimes.h"
#include "Cmd/Video/VideoSerial.h"

#include "engine/frames/VideoFrame.h"

namespace QuarnAV::Cmd::Video {

VN_IMPLEMENT_SERIAL_NAMED(CFieldInterpolate, CVideoEffectCmd, 1, "QuarnAV::Cmd::Video::CFieldInterpolate")

void CFieldInterpolate::CopyFrom(const CCmd& other)
{
    CVideoEffectCmd::CopyFrom(other);
    if (const auto* interpolate = dynamic_cast<const CFieldInterpolate*>(&other)) {
        m_field = interpolate->m_field;
        m_spare = interpolate->m_spare;
        m_kind = interpolate->m_kind;
    }
}

void CFieldInterpolate::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << LONG(10);
        CVideoEffectCmd::Serialize(ar);
        ar << BYTE(m_field) << BYTE(m_kind);
        return;
    }
    LONG schema = 0;
    BYTE field = 0, kind = 0;
    ar >> schema;
    CVideoEffectCmd::Serialize(ar);
    ar >> field >> kind;
    m_field = field;
    m_kind = ScanlineInterpolation(kind);
}

bool CFieldInterpolate::GetFieldCodes(int codes[2]) const
{
    codes[0] = m_field != 0 ? 4 : 3;
    codes[1] = 2;
    return true;
}

LONG CFieldInterpolate::Margin() const
{
    return m_kind == Scanline_Linear ? 1 : (m_kind == Scanline_Cubic || m_kind == Scanline_SharpCubic) ? 2 : 0;
}

void CFieldInterpolate::GetRequiredRect(CRect& input, const CRect& output)
{
    input = output;
    // The margin is added after halving, because it counts field lines. With a cubic kind, top 8
    // and bottom 16 need field lines from 2 up to 10, and GetAffectedRectOf turns those back into
    // 8 and 16.
    input.top = (output.top >> 1) - Margin();
    input.bottom = (output.bottom >> 1) + Margin();
}

void CFieldInterpolate::GetAffectedRectOf(CRect& output, const CRect& input)
{
    output = input;
    output.top = (input.top + Margin()) * 2;
    output.bottom = (input.bottom - Margin()) * 2;
}

CmdResult CFieldInterpolate::Execute(CVideoFrame*& out, CVideoFrame* in)
{
    // The parity arithmetic below holds for 0 and 1 only, so the default field 2 fails.
    if (!in || !in->GetBitmap() || (m_field != 0 && m_field != 1))
        return CmdResult::Failed;
    CBitmap& source = *in->GetBitmap();
    const CRect logical = in->GetLogicalRect(), valid = in->GetValidRect();
    const CRect r = ClipToOutput(0, CRect(logical.left, 2 * logical.top, logical.right, 2 * logical.bottom));
    // Frame line Y of parity f comes from field line (Y - f) / 2.
    const LONG firstKept = r.top + (((r.top & 1) != m_field) ? 1 : 0);
    // With r from 4 to 9 and field 1, firstKept is 5, lastKept is 7 and two rows are kept. A
    // single line of the other parity gives none.
    const LONG lastKept = r.bottom - 1 - ((((r.bottom - 1) & 1) != m_field) ? 1 : 0);
    const LONG keptRows = lastKept >= firstKept ? (lastKept - firstKept) / 2 + 1 : 0;
    const LONG sx = valid.left + r.left - logical.left;
    const LONG sy = valid.top + (firstKept - m_field) / 2 - logical.top;

    // In place the lines spread downwards, so none may start below where it lands.
    const bool room = valid.left + r.Width() <= source.Width() && valid.top + r.Height() <= std::abs(source.Height()) &&
        sy - valid.top <= firstKept - r.top && sx == valid.left;
    WriteTarget written;
    if (!ChooseTarget(in, IsWritable(in) && room, valid.TopLeft(), r, written))
        return CmdResult::Failed;
    Kernel::CPtr<CVideoFrame>& frame = written.frame;
    CBitmap* target = written.bitmap;
    const CPoint at = written.at;
    // From the last line upwards, so that in place no line is written before it is read.
    if (keptRows > 0)
        CopyRows(*target, at.x, at.y + (firstKept - r.top) + 2 * (keptRows - 1), r.Width(), -2, keptRows, source, sx,
                 sy + keptRows - 1, -1);
    InterpolateFieldLines(*target, at.x, r.Width(), at.y, r.Height(), firstKept - r.top, m_kind);
    frame->SetLogicalRect(r);
    frame->SetValidRect(CRect(at, r.Size()));
    frame->SetFieldInfo(CFieldInfo(0, 2, FieldTime(m_field, InterlacingOf(in->GetFieldInfo())), 0));
    return Produce(out, frame);
}

} // namespace QuarnAV::Cmd::Video
