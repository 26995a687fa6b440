/*
 * Reads one frame of a file's video stream and turns it into the field layout and placement the
 * tree asks for. Tree passes first fold work into the node: kills and merges change the source and
 * target codes, and transforms pile up in m_transform. Emit then writes the read, at most one
 * field filter and at most one transform from that state. ChooseSourceFormats scores formats by
 * the transform and target code as they stand, so whatever is absorbed later has no part in its
 * choice.
 */
#include "render/nodes/FileSourceNode.h"

#include "render/nodes/FieldTransforms.h"
#include "render/nodes/NodeGraphBuilder.h"

#include "Cmd/Video/fields/DeInterlaceCmd.h"
#include "Cmd/Video/fields/FieldKill.h"
#include "Cmd/Video/fields/FieldShift.h"
#include "Cmd/Video/fields/ReInterlace.h"
#include "Cmd/Video/transform/TransformCmd.h"

#include <Q2DLtScale.h>

#include <cmath>

namespace QuarnAV {

// The source code comes from the requested interlacing, not the file's own, and the target starts
// as the whole frame (2). Until a format is chosen, the first available one is read, or the
// requested one if the list is empty.
CFileSourceNode::CFileSourceNode(const CString& name, LONG stream, LONG frame, const CVideoStreamInfoArray& available,
                                 const CVideoStreamInfo& requested, LONG sourceField, LONG deinterlace,
                                 LONG lineDouble, const Q2DLtPlanar& transform, LONG resample,
                                 const Q2DDblRect& window)
    : m_window(window), m_name(name), m_stream(stream), m_frame(frame), m_available(available),
      m_requested(requested), m_sourceField(sourceField), m_deinterlace(deinterlace), m_lineDouble(lineDouble),
      m_sourceCode(CodeOfInterlaceType(requested.GetInterlacingType())), m_transform(transform),
      m_resample(resample)
{
    if (const CVideoStreamInfo* first = m_available.GetVideoFormat(0))
        m_chosen = *first;
    else
        m_chosen = requested;
}

// Frame -1 is the mark by which Emit reads by time when the source and target codes agree.
CFileSourceNode::CFileSourceNode(const CString& name, LONG stream, const CTPos& time,
                                 const CVideoStreamInfoArray& available, const CVideoStreamInfo& requested,
                                 LONG sourceField, LONG deinterlace, LONG lineDouble, const Q2DLtPlanar& transform,
                                 LONG resample, const Q2DDblRect& window)
    : CFileSourceNode(name, stream, -1, available, requested, sourceField, deinterlace, lineDouble, transform,
                      resample, window)
{
    m_time = time;
}

// The field filter goes ahead of the transform because it works on the lines as the file holds
// them; m_transform expects its result as input.
void CFileSourceNode::Emit(CNodeGraphBuilder& builder)
{
    const Q2DLtPlanar t = m_transform;
    const auto kind = Cmd::Video::ScanlineInterpolation(m_lineDouble);
    if (m_sourceCode == m_targetCode) {
        if (m_frame == -1)
            builder.EmitFileSourceAt(m_name, m_stream, m_time, m_chosen, m_window);
        else
            builder.EmitFileSource(m_name, m_stream, m_frame, m_chosen, 2, m_window);
    } else {
        const LONG f = FieldIndexOfCode(m_targetCode);
        if (f == 0 || f == 1) {
            builder.EmitFileSource(m_name, m_stream, m_frame, m_chosen, m_sourceField, m_window);
            // A whole-frame read still holds both fields, so the unwanted one is killed. A read of
            // the opposite field is shifted into place instead, and a read of the wanted field
            // needs no filter.
            if (m_sourceField == 2)
                builder.EmitFilter(new Cmd::Video::CFieldKill(OtherField(f)));
            else if (f == OtherField(m_sourceField))
                builder.EmitFilter(new Cmd::Video::CFieldShift(kind, f));
        } else if (m_targetCode == 2) {
            builder.EmitFileSource(m_name, m_stream, m_frame, m_chosen, 2, m_window);
            if (m_deinterlace != -1)
                builder.EmitFilter(new Cmd::Video::CDeInterlaceCmd(m_deinterlace, m_sourceField, kind, true));
        } else {
            builder.EmitFileSource(m_name, m_stream, m_frame, m_chosen, 2, m_window);
            LONG type = 0;
            InterlaceTypeOfCode(m_sourceCode, type);
            builder.EmitFilter(new Cmd::Video::CReInterlace(type));
        }
    }
    if (!t.IsIdentity())
        builder.EmitFilter(new Cmd::Video::CTransformCmd(t, m_resample));
}

// Joins two nodes that each give one field of the same file frame into one node that gives the
// frame. The transform is converted on a copy and the codes are checked before anything is stored,
// so a false result leaves the node as it was.
bool CFileSourceNode::MergeWith(const CVideoNode& other, LONG)
{
    const auto* source = dynamic_cast<const CFileSourceNode*>(&other);
    if (!source || source->m_name != m_name || source->m_stream != m_stream || source->m_frame != m_frame)
        return false;
    const auto frameCode = [](LONG code) { return code >= 0 && code <= 2; };
    const auto fieldCode = [](LONG code) { return code == 3 || code == 4; };
    if (!frameCode(m_sourceCode) || !frameCode(source->m_sourceCode) || !fieldCode(m_targetCode) ||
        !fieldCode(source->m_targetCode))
        return false;
    Q2DLtPlanar converted = m_transform;
    if (!FieldToFrameTransform(converted))
        return false;
    const LONG b = FieldIndexOfCode(m_targetCode), c = FieldIndexOfCode(source->m_targetCode);
    if (m_requested.GetInterlacingType() != 0) {
        if (b != OtherField(c))
            return false;
        // If both nodes take their output field from the same field of the file, the file's field
        // order already fits and no filter is needed. If the two are crossed, the target becomes
        // the opposite order, for example source code 0 with target 1, and Emit adds a
        // re-interlace.
        if (b == m_sourceField && c == source->m_sourceField)
            m_targetCode = m_sourceCode;
        else if (b == source->m_sourceField && c == m_sourceField)
            m_targetCode = m_sourceCode == 1 ? 0 : 1;
        else
            return false;
    } else {
        m_sourceCode = m_targetCode = 2;
    }
    m_transform = converted;
    m_sourceField = 2;
    return true;
}

CString CFileSourceNode::Describe() const
{
    CString text;
    text.Format(_T("File: %s, frame %ld, field %d, ix=(%d, %d), lt="), m_name.GetString(), long(m_frame),
                int(m_sourceField), int(m_sourceCode), int(m_targetCode));
    return text + DescribeTransform(m_transform);
}

void CFileSourceNode::ChooseSourceFormats(bool)
{
    if (m_resample == 3 || m_available.GetFormatCount() == 0)
        return;
    const CVideoStreamInfo* f0 = m_available.GetVideoFormat(0);
    if (!f0)
        return;
    // Rates are compared relative to the first format. With 25 requested and a first format of 50,
    // k is 0.5, so a format at 50 qualifies and one at 25 counts as 12.5 and is skipped.
    const double k = std::fabs(f0->GetFrameRate()) <= 1e-6 ? 1.0 : m_requested.GetFrameRate() / f0->GetFrameRate();
    const CDIBFormat& req = m_requested.GetDIBFormat();
    // The request may give the file another pixel aspect than its first format states; q carries
    // that correction over to the other formats.
    const double q = req.GetPixelAspectRatio() / f0->GetDIBFormat().GetPixelAspectRatio();
    double sx = 1, sy = 1;
    GetScaleFactors(m_transform, sx, sy);
    const double W = req.GetPixelAspectRatio() * req.GetWidth() * sx;
    const double H = req.GetHeight() * sy;
    const bool singleField = FieldIndexOfCode(m_targetCode) != 2;
    const LONG requestedType = m_requested.GetInterlacingType();
    LONG targetType = -1;
    const bool targetHasType = InterlaceTypeOfCode(m_targetCode, targetType);

    double best = 1e100;
    const CVideoStreamInfo* winner = nullptr;
    LONG winnerType = 0;
    for (int i = 0; i < m_available.GetFormatCount() && best > 1e-6; ++i) {
        const CVideoStreamInfo* d = m_available.GetVideoFormat(i);
        if (!d || d->GetDIBFormat().GetPixelFormat() != req.GetPixelFormat())
            continue;
        if (std::fabs(d->GetFrameRate() * k - m_requested.GetFrameRate()) > 1e-6)
            continue;
        // The request overrides the interlacing type of the first format, so formats sharing that
        // type count as the requested one. Where the request does override it, a format of another
        // type must match the request itself.
        LONG counted;
        if (d->GetInterlacingType() == f0->GetInterlacingType())
            counted = requestedType;
        else if (f0->GetInterlacingType() != requestedType) {
            if (d->GetInterlacingType() != requestedType)
                continue;
            counted = d->GetInterlacingType();
        } else {
            counted = d->GetInterlacingType();
        }
        if (singleField && counted == 0)
            continue;
        // This does not depend on the format: a node that has to deinterlace an interlaced request
        // keeps the format it has.
        if (requestedType != 0 && m_deinterlace != -1 && m_targetCode == 2)
            continue;
        double t = 50;
        if (targetHasType)
            t = counted == targetType ? 0 : counted == 0 ? 10 : 50;
        const CDIBFormat& df = d->GetDIBFormat();
        const double bx = W / (df.GetPixelAspectRatio() * df.GetWidth() * q);
        const double by = H / df.GetHeight();
        if (bx > 100 || by > 100)
            continue;
        // Shrinking and enlarging by the same factor cost the same. With square pixels, a
        // 1920x1080 request drawn at half size wants 960x540: a 1920x1080 format has bx = by = 0.5
        // and scores t + 200, a 960x540 one just t. A zero size gives an infinite score and cannot
        // win.
        const double score = t + 100 * ((bx >= 1 ? bx : 1 / bx) - 1 + (by >= 1 ? by : 1 / by) - 1);
        if (score < best) {
            best = score;
            winner = d;
            winnerType = counted;
        }
    }
    // With no format that qualifies the node stays as it is: the values below
    // come only from a winner.
    if (!winner)
        return;
    m_chosen = *winner;
    m_sourceCode = CodeOfInterlaceType(winnerType);
    const CDIBFormat& cf = m_chosen.GetDIBFormat();
    // On entry m_transform starts from the requested frame size, so a scale from the chosen size
    // goes in front. A 960x540 format for a 1920x1080 request gets a scale of 2, which cancels a
    // later 0.5. Afterwards m_transform starts from the chosen size, so a second call would scale
    // again.
    Q2DLtPlanar t(Q2DLtScale(req.GetPixelAspectRatio() * req.GetWidth() / (cf.GetWidth() * cf.GetPixelAspectRatio() * q),
                             double(req.GetHeight()) / cf.GetHeight()));
    t += m_transform;
    m_transform = t;
}

// Replaces deinterlacing followed by a transform with a read of the source field whose line
// doubling is part of the transform, so the picture is resampled once. An identity transform is
// left alone, as there is no transform step to fold into.
void CFileSourceNode::FoldFieldInterpolation()
{
    if (m_sourceCode == m_targetCode || m_targetCode != 2 || m_deinterlace != 1 || m_transform.IsIdentity())
        return;
    const LONG single = CodeOfFieldIndex(m_sourceField);
    Q2DLtPlanar stretch;
    if (single < 0 || !GetFieldTransform(single, 2, stretch))
        return;
    stretch += m_transform;
    m_transform = stretch;
    // The target is now the field being read, so Emit adds neither a kill nor a shift.
    m_targetCode = single;
}

bool CFileSourceNode::AbsorbKill(LONG field)
{
    // The kill applies after the transform, so it is first moved in front, which may swap the
    // field. Killing field 0 after a shift of 3 means killing field 1 before a shift of 1, so
    // field 0 is kept and the target is code 3.
    if (!FrameToFieldTransform(m_transform, field))
        return false;
    if (m_targetCode == 2)
        m_targetCode = field == 0 ? 4 : field == 1 ? 3 : 2;
    return true;
}

bool CFileSourceNode::AbsorbTransform(Q2DLtPlanar& t, LONG resample, bool preferBetter)
{
    m_transform += t;
    m_resample = CombineResample(resample, m_resample, preferBetter);
    return true;
}

bool CFileSourceNode::TakeTransform(Q2DLtPlanar& out, LONG& resample)
{
    out = m_transform;
    resample = m_resample;
    m_transform.SetToIdentity();
    return true;
}

// Looks for a stream format that differs from the chosen one in pixel format alone, by giving a
// copy the chosen pixel format and comparing. It is tried just when Emit would add no filter, and
// m_chosen changes only on a match.
bool CFileSourceNode::SelectPreferredFormat()
{
    if (m_sourceCode != m_targetCode || !m_transform.IsIdentity())
        return false;
    for (int i = 0; i < m_available.GetFormatCount(); ++i) {
        const CVideoStreamInfo* d = m_available.GetVideoFormat(i);
        if (!d || d->GetDIBFormat().GetPixelFormat() != 8)
            continue;
        CVideoStreamInfo probe = *d;
        CDIBFormat format = probe.GetDIBFormat();
        format.SetPixelFormat(m_chosen.GetDIBFormat().GetPixelFormat());
        probe.SetDIBFormat(format);
        if (probe == m_chosen) {
            m_chosen = *d;
            return true;
        }
    }
    return false;
}

} // namespace QuarnAV
