/*
 * Resizes a picture by mapping destination pixels back into the source and letting the deformer
 * sample there. The two rectangle methods carry regions forward through the scales and back
 * through their reciprocals, and Execute uses the same mapping for the extent of its result. The
 * vertical scale, the resampling and the sampling offset come through virtual calls, so CPreScale
 * inherits this work and adds only its parameters.
 */
#include "Cmd/Video/transform/HScale.h"

#include "Cmd/Video/VideoSerial.h"

#include "engine/frames/VideoFrame.h"

#include <Q2DLtScale.h>
#include <Q2DLtTranslate.h>
#include <Raster/Deformer.h>

#include <cmath>

namespace QuarnAV::Cmd::Video {

VN_IMPLEMENT_SERIAL_NAMED(CHScale, CVideoEffectCmd, 1, "QuarnAV::Cmd::Video::CHScale")
VN_IMPLEMENT_SERIAL_NAMED(CPreScale, CHScale, 1, "QuarnAV::Cmd::Video::CPreScale")

namespace {

CRect ScaledRect(const CRect& rect, double sx, double sy)
{
    CRect scaled = rect;
    Q2DLtScale(sx, sy).ApplyToMaxRect(scaled);
    return scaled;
}

} // namespace

void CHScale::CopyFrom(const CCmd& other)
{
    CVideoEffectCmd::CopyFrom(other);
    if (const auto* scale = dynamic_cast<const CHScale*>(&other)) {
        m_sx = scale->m_sx;
        m_resample = scale->m_resample;
    }
}

// Only storing does anything. CCmd hashes what is written here, so a parameter that changes the
// pixels has to be in it.
void CHScale::Serialize(CArchive& ar)
{
    if (!ar.IsStoring())
        return;
    ar << LONG(10);
    CVideoEffectCmd::Serialize(ar);
    ar << m_sx << BYTE(m_resample);
}

bool CHScale::IsIdentity() const
{
    return std::fabs(m_sx - 1.0) <= 1e-6 && std::fabs(ScaleY() - 1.0) <= 1e-6;
}

void CHScale::GetRequiredRect(CRect& input, const CRect& output)
{
    input = ScaledRect(output, 1.0 / m_sx, 1.0 / ScaleY());
}

void CHScale::GetAffectedRectOf(CRect& output, const CRect& input)
{
    output = ScaledRect(input, m_sx, ScaleY());
}

CmdResult CHScale::Execute(CVideoFrame*& out, CVideoFrame* in)
{
    if (!in || !in->GetBitmap() || m_sx == 0.0 || ScaleY() == 0.0)
        return CmdResult::Failed;
    const CRect l = in->GetLogicalRect(), v = in->GetValidRect();
    CRect r;
    GetAffectedRectOf(r, l);
    r = ClipToOutput(0, r);
    CRect s;
    // With m_sx 0.5 a 720 wide input gives a 360 wide result, which maps back to 720; the
    // intersection keeps any excess off the source.
    s.IntersectRect(ScaledRect(r, 1.0 / m_sx, 1.0 / ScaleY()), l);
    Kernel::CPtr<CVideoFrame> frame(MakeFrame(r, in->GetBitmap()->GetPixelFormat(), OriginType_Any, false));
    if (!frame)
        return CmdResult::Failed;
    // New bitmap pixels to frame coordinates, back through the scale, to input pixels.
    Q2DLtPlanar dstToSrc(Q2DLtTranslate(r.left, r.top));
    dstToSrc += Q2DLtScale(1.0 / m_sx, 1.0 / ScaleY());
    dstToSrc += Q2DLtTranslate(v.left - l.left, v.top - l.top);
    // From frame coordinates to bitmap pixels: with the logical left at 0 and the valid left at 8,
    // column 0 is read from pixel 8.
    s.OffsetRect(v.TopLeft() - l.TopLeft());
    Raster::CDeformer deformer;
    deformer.PushTransform(dstToSrc);
    deformer.PushResampleOption(Raster::Resample(Resample()));
    deformer.PushAcquireOption(0);
    if (ZeroOffset())
        deformer.PushPixelSamplingOffset(Q2DDblSize(0, 0));
    if (!deformer.Apply(*frame->GetBitmap(), *in->GetBitmap(), s, CRect(0, 0, r.Width(), r.Height())))
        return CmdResult::Failed;
    return Produce(out, frame);
}

void CPreScale::CopyFrom(const CCmd& other)
{
    CHScale::CopyFrom(other);
    if (const auto* scale = dynamic_cast<const CPreScale*>(&other)) {
        m_sy = scale->m_sy;
        m_keptField = scale->m_keptField;
    }
}

void CPreScale::Serialize(CArchive& ar)
{
    if (!ar.IsStoring())
        return;
    // Goes past CHScale::Serialize, whose resample option has no effect here since Resample()
    // returns 0.
    ar << LONG(10);
    CVideoEffectCmd::Serialize(ar);
    ar << m_sx << m_sy << m_keptField;
}

void CPreScale::GetDescription(CString& text) const
{
    text.Format(_T("Pre-Scale %.2f, %.2f\\nVkeep (%d)"), m_sx, m_sy, int(m_keptField));
}

} // namespace QuarnAV::Cmd::Video
