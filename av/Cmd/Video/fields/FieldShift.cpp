/*
 * Resamples a picture half a line up or down, byte by byte, from four neighbouring lines. The two
 * middle lines carry the weight, and the cubic kinds subtract a share of the outer two to keep
 * edges sharp. Each output line reads on both sides of its place, so a writable input is first
 * copied to a snapshot and then overwritten; otherwise a new frame receives the result.
 */
#include "Cmd/Video/fields/FieldShift.h"

#include "engine/frames/VideoFrame.h"

#include <algorithm>
#include <vector>

namespace QuarnAV::Cmd::Video {

IMPLEMENT_SERIAL(CFieldShift, CVideoEffectCmd, 1)

void CFieldShift::CopyFrom(const CCmd& other)
{
    CVideoEffectCmd::CopyFrom(other);
    if (const auto* shift = dynamic_cast<const CFieldShift*>(&other)) {
        m_kind = shift->m_kind;
        m_field = shift->m_field;
    }
}

void CFieldShift::Serialize(CArchive& ar)
{
    if (!ar.IsStoring())
        return;
    ar << LONG(10);
    CVideoEffectCmd::Serialize(ar);
    ar << LONG(m_kind) << m_field;
}

CmdResult CFieldShift::Execute(CVideoFrame*& out, CVideoFrame* in)
{
    if (!in || !in->GetBitmap() || (m_field != 0 && m_field != 1))
        return CmdResult::Failed;
    CBitmap& source = *in->GetBitmap();
    const LONG bytes = source.GetBytesPerPixel();
    if (bytes < 1 || !source.GetBits())
        return CmdResult::Failed;
    const CRect logical = in->GetLogicalRect(), valid = in->GetValidRect();
    const CRect r = ClipToOutput(0, logical);
    const LONG width = r.Width(), count = width * bytes;
    const LONG x0 = valid.left + r.left - logical.left;

    // The input's valid lines, read from a copy when the result overwrites them.
    const LONG lineCount = valid.Height();
    std::vector<BYTE> snapshot;
    const bool inPlace = IsWritable(in);
    if (inPlace) {
        // Holds the columns of r but all the valid lines, since the filter also reads lines
        // outside r. A negative width counts as zero.
        snapshot.resize(size_t(lineCount) * size_t(std::max<LONG>(count, 0)));
        for (LONG i = 0; i < lineCount; ++i)
            std::copy_n(source.GetBits(CPoint(x0, valid.top + i)), count, snapshot.begin() + i * count);
    }
    // Takes a line number relative to the valid top, from either the snapshot or the source; at
    // least one valid line is needed for the clamp.
    auto line = [&](LONG i) -> const BYTE* {
        i = std::clamp<LONG>(i, 0, lineCount - 1); // beyond the valid lines: the edge line
        return inPlace ? snapshot.data() + i * count : source.GetBits(CPoint(x0, valid.top + i));
    };

    Kernel::CPtr<CVideoFrame> frame;
    CBitmap* target = &source;
    CPoint at(x0, valid.top + r.top - logical.top);
    if (inPlace) {
        frame = in;
    } else {
        frame = MakeFrame(r, source.GetPixelFormat(), source.IsBottomUp() ? OriginType_BottomUp : OriginType_TopDown);
        if (!frame)
            return CmdResult::Failed;
        target = frame->GetBitmap();
        at = CPoint(0, 0);
    }
    // Field 1 moves up: output line y from lines y and y + 1; field 0 down: from y - 1 and y.
    const LONG first = r.top - logical.top - (m_field == 0 ? 1 : 0);
    for (LONG y = 0; y < r.Height(); ++y) {
        const LONG a = first + y;
        const BYTE* rows[4] = { line(a - 1), line(a), line(a + 1), line(a + 2) };
        BYTE* d = target->GetBits(CPoint(at.x, at.y + y));
        for (LONG i = 0; i < count; ++i) {
            const int p = rows[0][i], b = rows[1][i], c = rows[2][i], e = rows[3][i];
            // The weights sum to 2, 16 and 8, matching the shifts, and half the divisor is added
            // for rounding, so a flat area of 100 stays 100.
            int v;
            if (m_kind == Scanline_Linear)
                v = (b + c + 1) >> 1;
            else if (m_kind == Scanline_Cubic)
                v = (9 * (b + c) - p - e + 8) >> 4;
            else
                v = (5 * (b + c) - p - e + 4) >> 3;
            // The negative outer weights overshoot at edges: middle lines of 255 between outer
            // lines of 0 give 287 with the cubic kind.
            d[i] = BYTE(std::clamp(v, 0, 255));
        }
    }
    if (inPlace) {
        CRect moved = r;
        // The rows were written where r already lay in the bitmap, so the valid rect is r moved by
        // the offset between the two corners.
        moved.OffsetRect(valid.TopLeft() - logical.TopLeft());
        frame->SetValidRect(moved);
        frame->SetLogicalRect(r);
    }
    return Produce(out, frame);
}

} // namespace QuarnAV::Cmd::Video
