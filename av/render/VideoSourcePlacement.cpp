// Which frames of a clip's file are shown at the frame time, and where: looping,
// clamping, sampling rates, temporal taps, field choice, crop and size mode.
#include "render/VideoRenderTree.h"

#include "render/VideoRenderContext.h"
#include "render/nodes/FileSourceNode.h"
#include "render/nodes/LinCombNode.h"

#include "engine/state/EngineServices.h"
#include "engine/audio/ResampleKernel.h"
#include "engine/audio/ResampleTaps.h"
#include "engine/formats/MediaFileStreamsInfo.h"
#include "engine/geometry/PictureGeometry.h"
#include "engine/time/Rounding.h"

#include <Raster/FilterKernel.h>

#include <algorithm>
#include <cmath>

namespace QuarnAV {

namespace {

// How long a clip's file may take to describe itself before the clip is left out.
constexpr DWORD kPlacementFormatTimeout = 5000;

// The raster library's kernel as the temporal taps read it.
class CTemporalKernel : public CResampleKernel
{
public:
    // Call IsValid before GetSupport or GetValue, which use the pointer unchecked. Copying is
    // deleted so that the kernel is destroyed once.
    explicit CTemporalKernel(LONG type) : m_kernel(CFilterKernel::_Create_(Raster::FilterKernelType(type))) {}
    ~CTemporalKernel() override { CFilterKernel::_Destroy_(m_kernel); }
    CTemporalKernel(const CTemporalKernel&) = delete;
    CTemporalKernel& operator=(const CTemporalKernel&) = delete;

    bool IsValid() const { return m_kernel != nullptr; }
    double GetSupport() const override { return m_kernel->GetSupport(); }
    double GetValue(double offset) const override { return m_kernel->GetValue(offset); }

private:
    CFilterKernel* m_kernel;
};

// Wraps x into one period counted from 0: with period 10, 23 gives 3 and -3 gives 7, as trunc
// leaves the sign and the last step adds a period. A period of zero or less returns x unchanged.
double FloatingRemainder(double x, double period)
{
    if (period <= 0)
        return x;
    x -= period * std::trunc(x / period);
    if (x < 0)
        x += period;
    return x;
}

// Scales a rectangle given in fractions of a picture to its size, with x also stretched by the
// pixel aspect so that both axes share one unit. In a picture 100 pixels wide with aspect 2, right
// = 0.5 lands at 100.
DblRect RectFromUnitRect(const Q2DDblRect& r, double sx, double sy, double aspect)
{
    return DblRect { sx * r.left * aspect, sy * r.top, sx * r.right * aspect, sy * r.bottom };
}

DblRect LerpRect(const DblRect& a, const DblRect& b, double f)
{
    return DblRect { (b.x0 - a.x0) * f + a.x0, (b.y0 - a.y0) * f + a.y0, (b.x1 - a.x1) * f + a.x1,
                     (b.y1 - a.y1) * f + a.y1 };
}

DblRect Normalised(const DblRect& r)
{
    return DblRect { std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1), std::max(r.y0, r.y1) };
}

// A mirrored rectangle, with x0 above x1, counts as empty too, so it must go through Normalised
// first. The negated form also makes NaN edges count as empty.
bool IsEmpty(const DblRect& r)
{
    return !(r.x1 > r.x0 && r.y1 > r.y0);
}

double AspectOf(const DblRect& r)
{
    return (r.x1 - r.x0) / (r.y1 - r.y0);
}

// Scales and shifts src onto dst: x from 0..100 to 50..250 gives m11 = 2 and m13 = 50. Edges
// swapped on one side give a negative scale, a mirror image. The source must have a width and a
// height, as both are divisors.
void SetRectToRectTransform(Q2DLtGeneral& out, const DblRect& dst, const DblRect& src)
{
    const double m11 = (dst.x1 - dst.x0) / (src.x1 - src.x0);
    const double m22 = (dst.y1 - dst.y0) / (src.y1 - src.y0);
    out.SetM11(m11);
    out.SetM12(0);
    out.SetM21(0);
    out.SetM22(m22);
    out.SetM13(dst.x0 - m11 * src.x0);
    out.SetM23(dst.y0 - m22 * src.y0);
}

// Returns 0 or 1 for a single field and 2 for the whole frame. Type 1 keeps the parity, type 2
// swaps it, and other types give 2.
LONG FieldChoice(LONG interlaceType, LONG parity)
{
    if (parity != 0 && parity != 1)
        return 2;
    if (interlaceType == 1)
        return parity;
    if (interlaceType == 2)
        return 1 - parity;
    return 2;
}

} // namespace

bool CVideoRenderTree::QueryVideoStream(LPCWSTR file, LONG stream, CVideoStreamInfoArray& out) const
{
    IEngineServices* engine = GetContext()->GetEngine();
    if (!engine)
        return false;
    CMediaFileStreamsInfo* info = nullptr;
    if (!engine->GetFileFormats(&info, file, kPlacementFormatTimeout) || !info)
        return false;
    bool found = false;
    if (CVideoStreamInfoArray* video = info->GetVideoStream(stream)) {
        out = *video;
        found = true;
    }
    info->Release();
    return found;
}

// Maps source pixels to the output picture, whose x is measured with the pixel aspect applied.
// False means there is nothing to place: the crop factor lies outside 0..1, or the source
// rectangle has collapsed, in which case out is left untouched.
bool CVideoRenderTree::GetSourceTransform(Q2DLtGeneral& out, const CSize& size, double sourceAspect) const
{
    const CDIBFormat& output = m_videoContext->GetOutput().GetDIBFormat();
    const double W = output.GetWidth(), H = output.GetHeight(), ao = output.GetPixelAspectRatio();
    const CropEntry& crop = m_crops.back();
    const double f = crop.factor;
    if (f < 0 || f > 1) {
        out.SetToIdentity();
        return false;
    }
    const auto rectsOf = [&](const CCropParams* set, DblRect& dst, DblRect& src) {
        const CCropParams fallback;
        const CCropParams& c = set ? *set : fallback;
        dst = RectFromUnitRect(c.GetEffectiveDstRect(), W, H, ao);
        src = RectFromUnitRect(c.GetEffectiveSrcRect(), size.cx, size.cy, sourceAspect);
        AdjustRectsForSizeMode(dst, src, c.GetSizeMode());
    };
    DblRect dst, src;
    if (std::fabs(f) <= 1e-6) {
        rectsOf(crop.first.Get(), dst, src);
    } else if (std::fabs(f - 1) <= 1e-6) {
        rectsOf(crop.second.Get(), dst, src);
    } else {
        DblRect dst0, src0, dst1, src1;
        rectsOf(crop.first.Get(), dst0, src0);
        rectsOf(crop.second.Get(), dst1, src1);
        dst = LerpRect(dst0, dst1, f);
        src = LerpRect(src0, src1, f);
        const DblRect nd0 = Normalised(dst0), ns0 = Normalised(src0), nd1 = Normalised(dst1), ns1 = Normalised(src1);
        const DblRect nd = Normalised(dst), ns = Normalised(src);
        if (!IsEmpty(nd0) && !IsEmpty(ns0) && !IsEmpty(nd1) && !IsEmpty(ns1) && !IsEmpty(nd) && !IsEmpty(ns)) {
            // The interpolated source keeps the aspect the interpolated distortion
            // calls for, so the picture does not wobble between two crop keys.
            const double k0 = AspectOf(nd0) / AspectOf(ns0);
            const double k1 = AspectOf(nd1) / AspectOf(ns1);
            const double k = k0 + (k1 - k0) * f;
            // p is the source aspect wanted. The side that is too long is trimmed equally at both
            // ends: a 200 x 100 source with p = 1.5 gets dx = -25 and becomes 150 x 100.
            const double p = AspectOf(nd) / k;
            const double ws = ns.x1 - ns.x0, hs = ns.y1 - ns.y0;
            double dx = 0, dy = 0;
            if (ws / hs > p)
                dx = (hs * p - ws) / 2;
            else if (ws / hs < p)
                dy = (ws / p - hs) / 2;
            // On a mirrored source x0 is the right edge, so the sign turns round to keep this a
            // trim.
            if (src.x0 > src.x1)
                dx = -dx;
            if (src.y0 > src.y1)
                dy = -dy;
            src.x0 -= dx;
            src.x1 += dx;
            src.y0 -= dy;
            src.y1 += dy;
        }
    }
    // Takes the aspect out of the source again, as the transform starts from stored pixels. The
    // size test that follows guards the divisions in SetRectToRectTransform.
    src.x0 /= sourceAspect;
    src.x1 /= sourceAspect;
    if (std::fabs(src.x1 - src.x0) <= 1e-6 || std::fabs(src.y1 - src.y0) <= 1e-6)
        return false;
    SetRectToRectTransform(out, dst, src);
    return true;
}

// Returns null when the stream cannot be described or no taps result; a node without children
// means the crop left nothing to place. The picture size comes from the file's own format, while
// rate, interlacing and pixel aspect follow the format argument when it is given.
CLinCombNode* CVideoRenderTree::MakeFileSourceNode(LPCWSTR file, LONG stream, const CTPos& start, const CTPos& end,
                                                   bool loop, const CVideoStreamInfo* format)
{
    CVideoStreamInfoArray formats;
    if (!QueryVideoStream(file, stream, formats))
        return nullptr;
    const CVideoStreamInfo* native = formats.GetVideoFormat(0);
    if (!native)
        return nullptr;
    const CVideoStreamInfo a = *native;
    CVideoStreamInfo b = format ? *format : *native;
    if (!m_videoContext->IsFieldRendering())
        b.SetInterlacingType(Interlace_Progressive);
    const double aspect = SnapPixelAspectRatio(b.GetDIBFormat().GetPixelAspectRatio());
    CDouble128 local = GetSampleTime();
    GetOutputToLocal().ApplyTo(local);
    const double speed = GetOutputToLocal().GetScale();
    // The range gets at least one tick and is then cut at the media end; last itself is exclusive.
    CTPos last = std::max(end, start + CTDur(1));
    last = std::min(last, b.GetMediaEnd());
    const CString name(file);
    const CSize size = a.GetDIBFormat().GetFrameSize();
    const LONG resample = GetEffectiveSpatialResampling();
    const Q2DDblRect window(0, 1, 0, 1);
    const LONG lineDouble = m_videoContext->GetScanlineInterpolation();

    if (b.IsVariableRate()) {
        double x = double(local);
        const double period = double((last - start).Ticks());
        if (loop)
            x = FloatingRemainder(x, period);
        // Rounding can reach last even after the loop wrap: start 100, last 110 and x = 9.6 give
        // 110, which the clamp turns into 109.
        CTPos pos = start + CTDur(RoundTiesUp(x));
        if (pos < start)
            pos = start;
        if (pos >= last)
            pos = last - CTDur(1);
        auto* node = new CLinCombNode;
        Q2DLtGeneral g;
        if (GetSourceTransform(g, size, aspect))
            node->Append(new CFileSourceNode(name, stream, pos, formats, b, 2, -1, lineDouble, Q2DLtPlanar(g),
                                             resample, window),
                         1.0);
        return node;
    }

    const bool interlaced = b.GetInterlacingType() != Interlace_Progressive;
    const LONG deinterlace =
        interlaced ? std::min<LONG>(m_videoContext->GetDeInterlaceCap(), m_deinterlace.back()) : -1;
    const LONG kernel = std::min<LONG>(m_videoContext->GetTemporalCap(), m_temporal.back());
    const double rate = b.GetFrameRate();
    const double sampling = m_samplingRates.back();
    // The lower rate is the basis, so a rate of 50 sampled at 25 gives a ratio of 2, while
    // sampling it at 60 gives 1.
    const double basis = rate < sampling ? rate : sampling;
    const double ratio = basis > 0 ? rate / basis : 1.0;
    LONG first = LONG(start.Ticks()), end2 = LONG(last.Ticks());
    double x = double(local);
    // Positions count fields from here on, two to a frame, so the loop period and the tap limits
    // must be doubled along with x.
    if (interlaced) {
        x *= 2;
        first *= 2;
        end2 *= 2;
    }
    if (loop)
        x = FloatingRemainder(x, double(end2 - first));
    CTemporalKernel temporal(kernel);
    CResampleTaps taps;
    taps.Build(first + x, speed, kernel != 0 && temporal.IsValid() ? &temporal : nullptr, first, end2 - 1, ratio);
    if (taps.GetTaps().empty())
        return nullptr;
    auto* node = new CLinCombNode;
    for (const CResampleTaps::Tap& tap : taps.GetTaps()) {
        LONG frame = tap.position;
        LONG field = 2;
        if (interlaced) {
            // The low bit names the field and must be read before the shift drops it: position 15
            // is frame 7 with parity 1, which type 2 turns into field 0.
            field = FieldChoice(b.GetInterlacingType(), frame & 1);
            frame >>= 1;
        }
        Q2DLtGeneral g;
        if (!GetSourceTransform(g, size, aspect))
            continue;
        node->Append(new CFileSourceNode(name, stream, frame, formats, b, field, deinterlace, lineDouble,
                                         Q2DLtPlanar(g), resample, window),
                     tap.weight);
    }
    return node;
}

} // namespace QuarnAV
