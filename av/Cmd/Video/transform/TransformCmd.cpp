/*
 * Maps a picture through a planar transform by the cheapest way that fits. Execute first tries a
 * whole-pixel move, which changes only rectangles or copies rows; failing that it works out the
 * result and source rectangles, picks a format, and gives the work to the texture blender or,
 * where that does not apply, the deformer. Both take a map from destination to source pixels,
 * hence the need for an inverse. ChangeBasis and Scale rewrite the stored transform, so they must
 * come before the Execute they are meant to affect.
 */
#include "Cmd/Video/transform/TransformCmd.h"

#include "pixels/RowRoutines.h"
#include "pixels/VideoMath.h"
#include "Cmd/Video/VideoSerial.h"

#include "engine/frames/VideoFrame.h"
#include "engine/geometry/PictureGeometry.h"

#include <Kernel/ProcessorFeatures.h>
#include <Q2DLtGeneral.h>
#include <Q2DLtRotate.h>
#include <Q2DLtScale.h>
#include <Q2DLtTranslate.h>
#include <Raster/Deformer.h>
#include <Raster/Texture.h>

#include <cmath>

namespace QuarnAV::Cmd::Video {

VN_IMPLEMENT_SERIAL_NAMED(CTransformCmd, CVideoEffectCmd, 1, "QuarnAV::Cmd::Video::CTransformCmd")

namespace {

bool IsPureTranslation(const Q2DMatrix3x3& m)
{
    return m.IsAffine() && std::fabs(m(0, 0) - 1) <= 1e-9 && std::fabs(m(1, 1) - 1) <= 1e-9 &&
           std::fabs(m(0, 1)) <= 1e-9 && std::fabs(m(1, 0)) <= 1e-9;
}

CRect Mapped(const Q2DLtBase& t, const CRect& rect)
{
    CRect mapped = rect;
    t.ApplyToMaxRect(mapped);
    return mapped;
}

} // namespace

void CTransformCmd::CopyFrom(const CCmd& other)
{
    CVideoEffectCmd::CopyFrom(other);
    if (const auto* transform = dynamic_cast<const CTransformCmd*>(&other)) {
        m_transform = transform->m_transform;
        m_resample = transform->m_resample;
    }
}

void CTransformCmd::Serialize(CArchive& ar)
{
    if (!ar.IsStoring())
        return;
    m_transform.Serialize(ar);
    ar << BYTE(m_resample);
}

void CTransformCmd::GetDescription(CString& text) const
{
    const Q2DMatrix3x3& m = m_transform.Matrix();
    text.Format(_T("Transform (%.2f, %.2f, %.2f)\\n(%.2f, %.2f, %.2f)\\n(%.2f, %.2f, %.2f)"), m(0, 0), m(0, 1),
                m(0, 2), m(1, 0), m(1, 1), m(1, 2), m(2, 0), m(2, 1), m(2, 2));
}

// An area of 100000 costs 280000 without resampling and 580000 with it; the constant keeps even an
// empty output from being free.
double CTransformCmd::GetOwnCost() const
{
    return double(GetOutputArea()) * (m_resample != 0 ? 5.0 : 2.0) + 80000.0;
}

void CTransformCmd::GetRequiredRect(CRect& input, const CRect& output)
{
    if (!m_transform.HasInverse()) {
        input.SetRectEmpty();
        return;
    }
    input = Mapped(m_transform.GetInverse(), output);
}

bool CTransformCmd::ChangeBasis(int from, int to)
{
    double scaleY = 1.0, shiftY = 0.0;
    if (!GetFieldTransform(from, to, scaleY, shiftY))
        return false;
    Q2DLtPlanar g(Q2DLtScale(1.0, scaleY));
    g += Q2DLtTranslate(0.0, shiftY);
    if (!g.HasInverse())
        return false;
    // Applied in the order written: g, the transform, g's inverse. With scaleY 2 and no shift, a
    // move down by 10 takes y to 2y, 2y + 10 and y + 5, so it becomes a move by 5.
    Q2DLtPlanar changed(g);
    changed += m_transform;
    changed += g.GetInverse();
    m_transform = changed;
    return true;
}

// The scales wrap the transform in the same way, so its shift follows the picture size while a
// plain scale stays as it is: at 0.5, a move by 10 becomes one by 5.
bool CTransformCmd::Scale(double sx, double sy)
{
    Q2DLtPlanar scaled(Q2DLtScale(1.0 / sx, 1.0 / sy));
    scaled += m_transform;
    scaled += Q2DLtScale(sx, sy);
    m_transform = scaled;
    return true;
}

bool CTransformCmd::IsResampling() const
{
    return !IsIdentity() && m_resample != 0;
}

bool CTransformCmd::IsHorizontalOnly() const
{
    const Q2DMatrix3x3& m = m_transform.Matrix();
    return m_transform.IsScaleOrTranslate() && std::fabs(m(1, 1) - 1.0) <= 1e-6 && std::fabs(m(1, 2)) <= 1e-6;
}

CmdResult CTransformCmd::Execute(CVideoFrame*& out, CVideoFrame* in)
{
    if (!in || !in->GetBitmap() || !m_transform.HasInverse())
        return CmdResult::Failed;
    CBitmap& source = *in->GetBitmap();
    const CRect l = in->GetLogicalRect(), v = in->GetValidRect();
    const Q2DLtPlanar inverse = m_transform.GetInverse();
    const Q2DMatrix3x3& m = m_transform.Matrix();

    const LONG tx = RoundHalfUp(m(0, 2)), ty = RoundHalfUp(m(1, 2));
    const bool exact = std::fabs(tx - m(0, 2)) <= 1e-6 && std::fabs(ty - m(1, 2)) <= 1e-6;
    // Up to option 1 a fractional shift is rounded: 3.4 moves by 3. Above that only a shift within
    // 1e-6 of whole pixels passes, and 3.4 goes on to be resampled.
    if (IsPureTranslation(m) && (m_resample <= 1 || exact)) {
        // Whole pixels: the picture moves, its pixels need not.
        CRect moved = l;
        moved.OffsetRect(tx, ty);
        const CRect r = ClipToOutput(0, moved);
        // The part of the input that stays visible: a 100 wide picture moved right by 10 and
        // clipped to 100 gives r from 10 to 100 and s from 0 to 90.
        CRect s = r;
        s.OffsetRect(-tx, -ty);
        if (r.IsRectEmpty())
            return ProduceEmpty(out, Kernel::PixelFormat_32Alpha);
        // Only the rectangles change here, but they belong to the input frame, so it has to be
        // writable. s is turned into bitmap pixels for the valid rectangle.
        if (IsWritable(in)) {
            s.OffsetRect(v.TopLeft() - l.TopLeft());
            in->SetLogicalRect(r);
            in->SetValidRect(s);
            return Produce(out, in);
        }
        CBitmapPtr bitmap;
        if (!Allocator().CreateBitmap(bitmap, r.Width(), r.Height(), source.GetPixelFormat(), false, OriginType_Any))
            return CmdResult::Failed;
        // s is still in frame coordinates here, so the offset is added in the call: l.left 0,
        // v.left 8 and s.left 10 start at column 18.
        CopyRows(*bitmap, 0, 0, r.Width(), 1, r.Height(), source, v.left + s.left - l.left, v.top + s.top - l.top, 1);
        Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
        frame->SetBitmap(bitmap);
        frame->SetLogicalRect(r);
        frame->SetValidRect(CRect(0, 0, r.Width(), r.Height()));
        return Produce(out, frame);
    }

    const CRect r = ClipToOutput(0, Mapped(m_transform, l));
    CRect s;
    s.IntersectRect(Mapped(inverse, r), l);
    if (r.IsRectEmpty() || s.IsRectEmpty())
        return ProduceEmpty(out, Kernel::PixelFormat_32Alpha);
    CRect needed = Mapped(inverse, r);
    needed.NormalizeRect();
    CRect both;
    // The union equals l only if everything the result needs lies within the picture. A square
    // turned by 45 degrees leaves bare corners, so unless clipping removes them the result takes a
    // format with alpha.
    both.UnionRect(l, needed);
    const bool inside = both == l;
    const PixelFormat format = inside ? source.GetPixelFormat() : Kernel::PixelFormat_32Alpha;

    Kernel::CPtr<CVideoFrame> frame(MakeFrame(r, format));
    if (!frame)
        return CmdResult::Failed;
    CBitmap& target = *frame->GetBitmap();
    // Destination pixels to frame coordinates, back through the transform, to source pixels.
    Q2DLtPlanar dstToSrc(Q2DLtTranslate(r.left, r.top));
    dstToSrc += inverse;
    dstToSrc += Q2DLtTranslate(v.left - l.left, v.top - l.top);
    dstToSrc.Normalize();
    CRect srcRect = s;
    srcRect.OffsetRect(v.TopLeft() - l.TopLeft());

    const LONG rowBytes = source.GetBytesPerScanline();
    if (m_resample <= 2 && rowBytes <= 32767 && Kernel::IsSSEAvailable()) {
        // Where the picture does not cover the result the source is copied in,
        // clear around it. Smoothing follows the resample option either way, so
        // that a fractional move is resampled even when its edge shows.
        const int blender = inside ? int(m_resample) : 0;
        target.SetPixelFormat(Kernel::PixelFormat_32Transparent);
        const Kernel::PixelFormat made =
            Texture::XfBlend(target, source, dstToSrc, CRect(0, 0, r.Width(), r.Height()), srcRect,
                             Texture::Blender(blender), 1.0f, m_resample > 0,
                             m_resample > 1 ? Texture::Sampler_Bicubic : Texture::Sampler_Bilinear);
        // Put back before the result is tested, since the other format serves only the blend.
        target.SetPixelFormat(format);
        if (made == Kernel::PixelFormat_Unknown)
            return CmdResult::Failed;
        return Produce(out, frame);
    }

    // The deformer: a box filter for shrinking, bicubic otherwise.
    Q2DLtGeneral remainder;
    Q2DLtScale scale;
    Q2DLtRotate rotation;
    Q2DLtTranslate translation;
    Q2DLtGeneral(m_transform).PolarDecompose(remainder, scale, rotation, translation);
    // Both axes have to shrink: 0.5 by 0.5 uses the box filter, 0.5 by 1 the bicubic one. The
    // absolute values let a mirrored picture count as well.
    const bool shrinking = std::fabs(scale.GetScaleX()) < 1 && std::fabs(scale.GetScaleY()) < 1;
    Raster::CDeformer deformer;
    deformer.PushTransform(dstToSrc);
    deformer.PushResampleOption(shrinking ? Raster::Resample_Box : Raster::Resample_Bicubic);
    deformer.PushAcquireOption(0);
    if (!inside)
        deformer.PushBitsPerPixel(32);
    if (!deformer.Apply(target, source, srcRect, CRect(0, 0, r.Width(), r.Height())))
        return CmdResult::Failed;
    frame->SetFieldInfo(in->GetFieldInfo());
    return Produce(out, frame);
}

} // namespace QuarnAV::Cmd::Video
