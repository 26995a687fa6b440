/*
 * Blends a transformed layer over a background within the requested output area. Execute works out
 * that area and the result's pixel format, then picks a destination (the background's own bitmap
 * or a new one) and blends into it with one of two sets of routines: the texture blenders for
 * modes up to 4 when SSE is available, the layer blenders otherwise. Logical rectangles are in
 * frame coordinates and valid rectangles in bitmap pixels, so the difference of their corners
 * converts between the two; most offsets below are built from it.
 */
#include "Cmd/Video/blend/AlphaBlend.h"

#include "pixels/FillRoutines.h"
#include "pixels/RowRoutines.h"
#include "Cmd/Video/VideoData.h"
#include "pixels/VideoMath.h"
#include "Cmd/core/Pin.h"

#include "engine/frames/VideoFrame.h"

#include <Kernel/ProcessorFeatures.h>
#include <Q2DLtTranslate.h>
#include <Raster/BlendLayer.h>
#include <Raster/Texture.h>

#include <cmath>

namespace QuarnAV::Cmd::Video {

IMPLEMENT_SERIAL(CAlphaBlend, CVideoCmd, 1)

namespace {

// The union differs from outer when inner sticks out. The emptiness test is needed because the
// union of two empty rectangles is all zeros, which need not equal an empty outer.
bool Contains(const CRect& outer, const CRect& inner)
{
    CRect both;
    both.UnionRect(outer, inner);
    return both == outer || inner.IsRectEmpty();
}

// Only the scale and shear terms are compared, so the offset may still be fractional; Execute
// tests that separately.
bool IsTranslation(const Q2DLtPlanar& t)
{
    const Q2DMatrix3x3& m = t.Matrix();
    return m.IsAffine() && std::fabs(m(0, 0) - 1) <= 1e-9 && std::fabs(m(1, 1) - 1) <= 1e-9 &&
           std::fabs(m(0, 1)) <= 1e-9 && std::fabs(m(1, 0)) <= 1e-9;
}

CRect Intersect(const CRect& a, const CRect& b)
{
    CRect r;
    r.IntersectRect(a, b);
    return r;
}

// Sets a clip rectangle for the length of a draw.
class CClipScope
{
public:
    CClipScope(Kernel::CBaseBitmap& bitmap, const CRect& clip) : m_bitmap(bitmap), m_old(bitmap.SetClipRect(clip)) {}
    // The layer's bitmap belongs to an input frame, so its old clip has to come back on every way
    // out, early returns included.
    ~CClipScope() { m_bitmap.SetClipRect(m_old); }

private:
    Kernel::CBaseBitmap& m_bitmap;
    CRect m_old;
};

} // namespace

::BlendMode::Type CAlphaBlend::ToLayerMode(LONG mode)
{
    // Both ranges are mapped by arithmetic and depend on the numbering of the library's enum: 5
    // becomes 1 and 16 becomes 12, while 17 becomes 14 and 19 becomes 16.
    if (mode >= 5 && mode <= 16)
        return ::BlendMode::Type(mode - 4);
    if (mode >= 17 && mode <= 19)
        return ::BlendMode::Type(mode - 3);
    switch (mode) {
    case 2: return ::BlendMode::Mix;
    case 3: return ::BlendMode::SourceIn;
    case 4: return ::BlendMode::Add;
    case 20: return ::BlendMode::DestinationIn;
    default: return ::BlendMode::Normal;
    }
}

void CAlphaBlend::CopyFrom(const CCmd& other)
{
    CVideoCmd::CopyFrom(other);
    if (const auto* blend = dynamic_cast<const CAlphaBlend*>(&other)) {
        m_opacity = blend->m_opacity;
        m_mode = blend->m_mode;
        m_transform = blend->m_transform;
        m_resample = blend->m_resample;
    }
}

void CAlphaBlend::Serialize(CArchive& ar)
{
    if (!ar.IsStoring())
        return;
    ar << LONG(10);
    CVideoCmd::Serialize(ar);
    m_transform.Serialize(ar);
    // The order and width of these fields shape the archive form and so the command's hash; only
    // the low byte of the mode goes in.
    ar << m_opacity << BYTE(m_mode & 0xFF) << m_resample;
}

void CAlphaBlend::GetDescription(CString& text) const
{
    text.Format(_T("Alpha Blend, op. %u, mode %u"), unsigned(m_opacity), unsigned(m_mode & 0xFF));
}

void CAlphaBlend::GetRequiredInputRects(CRect inputs[], const CRect outputs[])
{
    inputs[0] = outputs[0];
    CRect layer = outputs[0];
    // The inverse takes the output area back to the layer: for a layer moved 100 to the right, an
    // output from 0 to 200 asks for -100 to 100.
    m_transform.GetInverse().ApplyToMaxRect(layer);
    inputs[1] = layer;
}

void CAlphaBlend::GetRequiredInputFormats(LONG inputs[], const LONG[])
{
    inputs[0] = inputs[1] = Kernel::PixelFormat_24;
}

CmdResult CAlphaBlend::Execute()
{
    CVideoFrame* back = GetInputFrame(0);
    CVideoFrame* layer = GetInputFrame(1);
    if (!back || !layer || !back->GetBitmap() || !layer->GetBitmap())
        return CmdResult::Failed;
    CBitmap& layerBitmap = *layer->GetBitmap();
    const CRect lb = back->GetLogicalRect(), vb = back->GetValidRect();
    const CRect lf = layer->GetLogicalRect(), vf = layer->GetValidRect();
    CRect tf = lf;
    m_transform.ApplyToMaxRect(tf);

    // At full opacity these two modes leave nothing outside the overlap, so the output shrinks to
    // it; at a lower opacity part of the background remains and the union is needed.
    const bool intersect = (m_mode == 3 || m_mode == 20) && m_opacity == 255;
    CRect area;
    if (intersect)
        area.IntersectRect(lb, tf);
    else
        area.UnionRect(lb, tf);
    const CRect o = ClipToOutput(0, area);

    const LONG backFormat = back->GetBitmap()->GetPixelFormat();
    const LONG layerFormat = layerBitmap.GetPixelFormat();
    const bool texturePath = m_mode <= 4 && Kernel::IsSSEAvailable();
    LONG p = Kernel::PixelFormat_32Alpha;
    if (texturePath) {
        // A format without alpha is kept when a picture without alpha covers O by its rectangle;
        // for the layer this also takes full opacity. Otherwise p stays 32 bits with alpha, so
        // that uncovered pixels can be transparent.
        if (m_mode == 1) {
            if (!CarriesAlpha(backFormat) && Contains(lb, o))
                p = backFormat;
            else if (!CarriesAlpha(layerFormat) && Contains(tf, o) && m_opacity == 255)
                p = layerFormat;
        } else if (m_mode == 2 && !CarriesAlpha(backFormat) && !CarriesAlpha(layerFormat) && Contains(lb, o) &&
                   Contains(tf, o)) {
            p = backFormat;
        }
    } else if (m_mode != 2 && m_mode != 3 && m_mode != 20) {
        p = backFormat;
    }

    const Q2DMatrix3x3& m = m_transform.Matrix();
    const LONG tx = RoundHalfUp(m(0, 2)), ty = RoundHalfUp(m(1, 2));
    // An offset of 10.4 gives tx 10 and is not exact: the texture path then places the layer at 10
    // when m_resample is below 2, and resamples it when it is 2.
    const bool exact = std::fabs(tx - m(0, 2)) <= 1e-6 && std::fabs(ty - m(1, 2)) <= 1e-6;
    const bool translation = IsTranslation(m_transform);
    // These modes also change pixels that the layer does not reach, so the blend has to run over
    // all of O.
    const bool wholeArea = m_mode == 2 || m_mode == 3;
    // A mix of a layer placed whole pixels away reads the background where it
    // lies, so a new destination needs no copy of it.
    const bool mixesFromBack = texturePath && m_mode == 2 && translation && (exact || m_resample < 2);
    const CBitmap* under = nullptr;
    CSize toUnder(0, 0);

    // The destination: the background's own bitmap when no one else holds it and
    // it reaches over the output area, else a new one with the background copied in.
    Kernel::CPtr<CVideoFrame> out;
    CRect ov; // O in the destination's pixels
    CBitmap* backBitmap = back->GetBitmap();
    CRect extent(0, 0, backBitmap->Width(), std::abs(backBitmap->Height()));
    // The whole bitmap in frame coordinates, which may reach beyond the logical rectangle: with
    // logical left 100 and valid left 20, a bitmap 640 wide spans 80 to 720.
    extent.OffsetRect(lb.TopLeft() - vb.TopLeft());
    // The pixel sizes must match because the bitmap is later only relabelled as p, without
    // converting its pixels.
    if (back->GetContextCount() <= 1 && Contains(extent, o) &&
        Kernel::BitsPerPixelOf(p) == backBitmap->GetBitsPerPixel() && backBitmap->GetBits()) {
        out = back;
        ov = o;
        ov.OffsetRect(vb.TopLeft() - lb.TopLeft());
        // Whatever of O lies outside the background's picture starts clear.
        const CRect inside = Intersect(o, lb);
        // The strips are top, left, right and bottom and do not overlap. For O from 0 to 100 and a
        // background from 20 to 80 both ways, the top one is 100 x 20 and the left one 20 x 60.
        // Without any overlap the first strip is all of O and the others are empty.
        const CRect strips[4] = {
            CRect(o.left, o.top, o.right, inside.IsRectEmpty() ? o.bottom : inside.top),
            inside.IsRectEmpty() ? CRect() : CRect(o.left, inside.top, inside.left, inside.bottom),
            inside.IsRectEmpty() ? CRect() : CRect(inside.right, inside.top, o.right, inside.bottom),
            inside.IsRectEmpty() ? CRect() : CRect(o.left, inside.bottom, o.right, o.bottom),
        };
        for (CRect strip : strips) {
            if (strip.IsRectEmpty())
                continue;
            strip.OffsetRect(vb.TopLeft() - lb.TopLeft());
            FillSolid(*backBitmap, strip.left, strip.top, strip.Width(), strip.Height(), 0);
        }
    } else {
        const CRect part = Intersect(lb, o);
        if (mixesFromBack && part == o && backBitmap->GetBitsPerPixel() == 32 && Kernel::BitsPerPixelOf(p) == 32) {
            under = backBitmap;
            // The place of O's corner in the background's bitmap: logical left 100, valid left 0
            // and O starting at 130 give 30.
            toUnder = CSize(vb.left - lb.left + o.left, vb.top - lb.top + o.top);
        }
        // The background's copy covers all of O, or what it leaves starts clear.
        const bool copies = backBitmap->GetBitsPerPixel() >= 24 && Kernel::BitsPerPixelOf(p) >= 24;
        // Clearing can be skipped when the copy writes every pixel, or when the blend reads the
        // background through under, since mode 2 blends over the whole of O.
        out = MakeFrame(o, PixelFormat(p), OriginType_Any, !under && (part != o || !copies));
        if (!out)
            return CmdResult::Failed;
        ov = CRect(0, 0, o.Width(), o.Height());
        if (!part.IsRectEmpty() && !under)
            CopyRows(*out->GetBitmap(), part.left - o.left, part.top - o.top, part.Width(), 1, part.Height(),
                     *backBitmap, vb.left + part.left - lb.left, vb.top + part.top - lb.top, 1);
    }
    CBitmap& dst = *out->GetBitmap();
    // A background without alpha becomes opaque pixels of a picture with alpha,
    // whatever its fourth bytes held (read from the background, it counts as opaque).
    if (CarriesAlpha(p) && !CarriesAlpha(backFormat) && !under) {
        CRect inside = Intersect(lb, o);
        inside.OffsetRect(ov.TopLeft() - o.TopLeft());
        FillAlpha(dst, inside, 255);
    }
    // The blenders read the destination as what it is about to become.
    dst.SetPixelFormat(PixelFormat(p));
    // Frame coordinates to destination pixels and to layer pixels.
    const CSize toDst = ov.TopLeft() - o.TopLeft();
    const CSize toLayer = vf.TopLeft() - lf.TopLeft();

    LONG resultFormat = p;

    if (texturePath) {
        if (translation && (exact || m_resample < 2)) {
            CRect placed = lf;
            placed.OffsetRect(tx, ty);
            CRect blendRect = wholeArea ? o : Intersect(o, placed);
            const bool partial = p == Kernel::PixelFormat_32PartAlpha && blendRect != o;
            blendRect.OffsetRect(toDst);
            CPoint at = placed.TopLeft() + toDst;
            const Kernel::PixelFormat made = Texture::Blend(dst, layerBitmap, blendRect, at, vf,
                                                            Texture::Blender(m_mode), float(m_opacity) / 255.0f,
                                                            partial, under, toUnder);
            // The blender reports the format it made; Unknown leaves p in force.
            if (made != Kernel::PixelFormat_Unknown)
                resultFormat = made;
        } else if (m_resample <= 2) {
            if (!m_transform.HasInverse())
                return CmdResult::Failed;
            // Built in the order a pixel travels: destination to frame, frame to layer by the
            // inverse, layer to its bitmap. With O starting at 130 in a new bitmap and a layer
            // moved by 100.5, destination pixel 0 is frame 130 and layer position 29.5, before
            // toLayer is added.
            Q2DLtPlanar dstToSrc(Q2DLtTranslate(-toDst.cx, -toDst.cy));
            dstToSrc += m_transform.GetInverse();
            dstToSrc += Q2DLtTranslate(toLayer.cx, toLayer.cy);
            dstToSrc.Normalize();
            CRect blendRect = wholeArea ? o : Intersect(tf, o);
            blendRect.OffsetRect(toDst);
            const Kernel::PixelFormat made = Texture::XfBlend(
                dst, layerBitmap, dstToSrc, blendRect, vf, Texture::Blender(m_mode), float(m_opacity) / 255.0f,
                m_resample > 0, m_resample > 1 ? Texture::Sampler_Bicubic : Texture::Sampler_Bilinear);
            if (made != Kernel::PixelFormat_Unknown)
                resultFormat = made;
        }
    } else {
        const ::BlendMode::Type layerMode = m_mode <= 0 ? ::BlendMode::Normal : ToLayerMode(m_mode);
        // Unlike wholeArea this includes mode 20, which never takes the texture path.
        const bool whole = m_mode == 2 || m_mode == 3 || m_mode == 20;
        // The rounded offset is used here whatever m_resample says, even when it is not exact.
        if (translation && !whole) {
            CRect placed = lf;
            placed.OffsetRect(tx, ty);
            const CRect clip = Intersect(o, placed);
            if (!clip.IsRectEmpty()) {
                CRect dstClip = clip;
                dstClip.OffsetRect(toDst);
                // BlendLayer is given no position, so the two clips carry the placement: a layer
                // from 0 to 50 moved by 10, with O from 0 to 40, pairs 10 to 40 of the frame with
                // 0 to 30 of the layer.
                CRect srcClip = clip;
                srcClip.OffsetRect(CSize(-tx, -ty) + toLayer);
                const CClipScope dstScope(dst, dstClip);
                const CClipScope srcScope(layerBitmap, Intersect(srcClip, vf));
                BlendLayer(dst, layerBitmap, m_opacity, nullptr, layerMode);
            }
        } else {
            if (!m_transform.HasInverse())
                return CmdResult::Failed;
            // This runs the opposite way to dstToSrc above, from layer bitmap pixels to
            // destination pixels, as BlendLayerLT takes the forward transform.
            Q2DLtPlanar layerToDst(Q2DLtTranslate(-toLayer.cx, -toLayer.cy));
            layerToDst += m_transform;
            layerToDst += Q2DLtTranslate(toDst.cx, toDst.cy);
            CRect dstClip = whole ? o : Intersect(o, tf);
            dstClip.OffsetRect(toDst);
            const CClipScope dstScope(dst, dstClip);
            const CClipScope srcScope(layerBitmap, vf);
            if (!BlendLayerLT(dst, layerBitmap, layerToDst, m_opacity, layerMode))
                return CmdResult::Failed;
        }
    }
    dst.SetPixelFormat(PixelFormat(resultFormat));
    // An in-place result needs this too, as its frame still carries the rectangles of the old
    // background.
    out->SetLogicalRect(o);
    out->SetValidRect(ov);
    return PlaceOutput(0, out) ? CmdResult::Done : CmdResult::Failed;
}

} // namespace QuarnAV::Cmd::Video
