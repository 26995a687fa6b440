/*
 * Builds a grey relief by comparing two pixels on opposite sides of each one, so it needs an
 * untouched source while it writes. ExecuteInPlace clones the frame, decides which of the two
 * bitmaps is read and which is written, prepares the contrast table and the shift, and then calls
 * MakeRelief, followed by BlendBack when part of a 4-byte frame is to show through. Both helpers
 * rely on the members set up there.
 */
#include "effects/stylize/EmbossOp.h"

#include "effects/EffectRounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace QuarnAV::Effects {

CPoint CEmbossOp::Shift(double angle, double depth)
{
    const double a = angle * std::numbers::pi / 180.0;
    // Half the depth goes to each side, so the two neighbours lie the full depth apart. Angle 30
    // and depth 4 give a shift of (2, 1).
    const double h = depth * 0.5;
    // Beyond a million pixels no neighbour exists; the bound keeps sums in range.
    const auto pixels = [](double v) { return std::clamp<LONG>(RoundHalfUp(v), -1000000, 1000000); };
    return CPoint(pixels(std::cos(a) * h), pixels(std::sin(a) * h));
}

CmdResult CEmbossOp::ExecuteInPlace(EFFECTINPLACESTRUCT* job)
{
    // A blend source outside 0 to 100 percent is held to it.
    const LONG keep = 255 - std::clamp<LONG>(RoundHalfUp(m_blendSource * 2.55), 0, 255);
    if (keep == 0)
        return CmdResult_Done;
    CBitmap* work = job->bitmap;
    if (!work || !work->GetBits())
        return CmdResult_Nothing;
    Kernel::CPtr<CBitmap> copy(static_cast<CBitmap*>(work->Clone()));
    if (!copy || !copy->GetBits())
        return CmdResult_Nothing;
    // With no blending the relief goes straight into the frame and the copy supplies the old
    // pixels. Otherwise the copy takes the relief, and the frame stays whole for BlendBack to lay
    // it over.
    if (keep == 255) {
        m_source = copy;
        m_destination = work;
    } else {
        m_source = work;
        m_destination = copy;
    }
    m_bytesPerPixel = work->GetBytesPerPixel();

    // One entry for each difference of two bytes, stored at d + 255. At contrast 200 a difference
    // of 30 gives 188 and one of 100 is held at 255; equal pixels give 128 at any contrast.
    for (int d = -255; d <= 255; ++d)
        m_relief[d + 255] = LimitToByte(LONG(std::clamp<LONGLONG>(LONGLONG(RoundHalfUp(d * m_contrast * 0.01)) + 128, 0, 255)));
    m_shift = Shift(m_angle, m_depth);

    const CPoint origin = job->extent.TopLeft();
    const CRect bitmapRect(0, 0, work->Width(), work->Height());
    // Takes the rectangles from the job's coordinates to the bitmap's, whose corner is the
    // extent's.
    const CRect data = (job->inputRect - origin) & bitmapRect;
    const CRect clip = (job->requiredRect - origin) & bitmapRect;
    MakeRelief(data, clip);
    if (keep != 255 && m_bytesPerPixel == 4)
        BlendBack(*work, clip, keep);
    return CmdResult_Done;
}

void CEmbossOp::MakeRelief(const CRect& data, const CRect& clip)
{
    // Neighbours count only inside the frame's own data, wherever that lies in
    // the work bitmap, so nothing outside the input is ever read.
    const CRect area = data & clip;
    const LONG n = m_bytesPerPixel;
    const LONG colours = std::min<LONG>(n, 3);
    const auto relief = [this](LONG d) { return BYTE(m_relief[std::clamp<LONG>(d, -255, 255) + 255]); };
    const LONG dx = m_shift.x, dy = m_shift.y;
    const auto pixel = [&](LONG x, LONG y) {
        const CPoint p(x - dx, y + dy);
        const CPoint q(x + dx, y - dy);
        const bool hasP = data.PtInRect(p);
        const bool hasN = data.PtInRect(q);
        const BYTE* sp = hasP ? m_source->GetBits(p) : nullptr;
        const BYTE* sn = hasN ? m_source->GetBits(q) : nullptr;
        const BYTE* self = m_source->GetBits(CPoint(x, y));
        BYTE* out = m_destination->GetBits(CPoint(x, y));
        // Grey 128 stands in for a single missing neighbour, and with both missing the result is
        // plain 128.
        for (LONG c = 0; c < colours; ++c)
            out[c] = hasP && hasN ? relief(LONG(sn[c]) - sp[c])
                     : hasP       ? relief(128 - LONG(sp[c]))
                     : hasN       ? relief(LONG(sn[c]) - 128)
                                  : BYTE(128);
        // A fourth byte gets no relief: it is the neighbours' average, the one neighbour's value,
        // or the pixel's own.
        for (LONG c = colours; c < n; ++c)
            out[c] = hasP && hasN ? BYTE((sn[c] + sp[c]) >> 1) : hasP ? sp[c] : hasN ? sn[c] : self[c];
    };
    // Where both neighbours lie inside the data the row runs without tests.
    const LONG innerLeft = std::max({ area.left, data.left + dx, data.left - dx });
    const LONG innerRight = std::min({ area.right, data.right + dx, data.right - dx });
    for (LONG y = area.top; y < area.bottom; ++y) {
        const bool rowsInside = y + dy >= data.top && y + dy < data.bottom && y - dy >= data.top && y - dy < data.bottom;
        if (!rowsInside || innerLeft >= innerRight) {
            for (LONG x = area.left; x < area.right; ++x)
                pixel(x, y);
            continue;
        }
        for (LONG x = area.left; x < innerLeft; ++x)
            pixel(x, y);
        const BYTE* sp = m_source->GetBits(CPoint(innerLeft - dx, y + dy));
        const BYTE* sn = m_source->GetBits(CPoint(innerLeft + dx, y - dy));
        BYTE* out = m_destination->GetBits(CPoint(innerLeft, y));
        for (LONG x = innerLeft; x < innerRight; ++x, sp += n, sn += n, out += n) {
            for (LONG c = 0; c < colours; ++c)
                out[c] = BYTE(m_relief[LONG(sn[c]) - sp[c] + 255]);
            for (LONG c = colours; c < n; ++c)
                out[c] = BYTE((sn[c] + sp[c]) >> 1);
        }
        for (LONG x = innerRight; x < area.right; ++x)
            pixel(x, y);
    }
}

void CEmbossOp::BlendBack(CBitmap& work, const CRect& clip, LONG keep) const
{
    for (LONG y = clip.top; y < clip.bottom; ++y) {
        const BYTE* e = m_destination->GetBits(CPoint(clip.left, y));
        BYTE* o = work.GetBits(CPoint(clip.left, y));
        for (LONG x = clip.left; x < clip.right; ++x, e += 4, o += 4) {
            const LONG ek = LONG(e[3]) * keep;
            // The relief's alpha times its share, divided by 255 with rounding: 255 and 153 give
            // 153.
            const LONG w = ((ek >> 8) + ek + 128) >> 8;
            if (w == 0)
                continue;
            if (w == 255) {
                std::copy(e, e + 3, o);
                o[3] = 255;
            } else if (o[3] == 0) {
                std::copy(e, e + 3, o);
                o[3] = BYTE(w);
            } else if (o[3] == 255) {
                for (int c = 0; c < 3; ++c) {
                    const LONG mixed = e[c] * w + o[c] * (255 - w);
                    o[c] = BYTE(((mixed >> 8) + mixed + 128) >> 8);
                }
            } else {
                const double fw = w / 255.0;
                const double fo = o[3] / 255.0;
                // Both layers are partly transparent, so colours are weighted by coverage and
                // divided by the combined alpha, which is above 0 because w is. With w 102 over
                // alpha 128, colours 200 over 100 give 157 and alpha 179.
                const double a = fw + fo * (1.0 - fw);
                for (int c = 0; c < 3; ++c)
                    o[c] = LimitToByte(LONG(std::lrint((o[c] * fo * (1.0 - fw) + e[c] * fw) / a)));
                o[3] = LimitToByte(LONG(std::lrint(a * 255.0)));
            }
        }
    }
}

} // namespace QuarnAV::Effects
