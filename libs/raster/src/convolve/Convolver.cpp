#include "Raster/Convolver.h"

#include <algorithm>
#include <cmath>

namespace Raster {

namespace {

// The part of a bitmap that may be read: its clip rectangle within its pixels.
CRect Readable(const Kernel::CBaseBitmap& bitmap)
{
    CRect whole(0, 0, bitmap.Width(), bitmap.Height());
    CRect clip = bitmap.GetClipRect();
    CRect readable;
    if (clip.IsRectEmpty())
        return whole;
    readable.IntersectRect(&whole, &clip);
    return readable;
}

bool Contains(const CRect& outer, const CRect& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

BYTE ToByte(float v)
{
    const float r = std::floor(v + 0.5f);
    return BYTE(r < 0.0f ? 0 : r > 255.0f ? 255 : int(r));
}

} // namespace

int CConvolver::GetGaussianRadius(double blur)
{
    if (!(blur > 0.0))
        return 0;
    const double r = std::floor(3.0 * blur);
    return r > s_nMaxRadius ? s_nMaxRadius : int(r);
}

bool CConvolver::SetGaussian(double blur)
{
    m_weights.assign(1, 1.0f);
    if (!(blur >= 0.0))
        return false;
    const int radius = GetGaussianRadius(blur);
    if (radius == 0)
        return true;
    std::vector<double> weights(size_t(radius) + 1);
    double sum = 0.0;
    for (int i = 0; i <= radius; ++i) {
        weights[size_t(i)] = std::exp(-double(i) * double(i) / (2.0 * blur * blur));
        sum += i == 0 ? weights[0] : 2.0 * weights[size_t(i)];
    }
    m_weights.resize(weights.size());
    for (size_t i = 0; i < weights.size(); ++i)
        m_weights[i] = float(weights[i] / sum);
    return true;
}

bool CConvolver::Convolve(Kernel::CBaseBitmap* destination, const Kernel::CBaseBitmap* source, const CRect& rect,
                          CPoint point, const CRect* limit) const
{
    if (!destination || !source || !source->GetBits())
        return false;
    const int bits = source->GetBitsPerPixel();
    if (bits != 8 && bits != 24 && bits != 32)
        return false;
    CRect readable = Readable(*source);
    if (limit)
        readable &= *limit;
    if (rect.IsRectEmpty())
        return true;
    if (!Contains(readable, rect))
        return false;
    if (point == CPoint(-1, -1)) {
        if (destination->GetBits()) {
            point = rect.TopLeft();
        } else {
            if (!destination->Create(rect.Width(), rect.Height(), bits, source->GetColourOrder(),
                                     source->GetBitmapOrigin()) ||
                !destination->GetBits())
                return false;
            point = CPoint(0, 0);
        }
    }
    if (destination->GetBitsPerPixel() != bits)
        return false;
    const CRect target(point, rect.Size());
    if (!Contains(CRect(0, 0, destination->Width(), destination->Height()), target))
        return false;

    const int n = bits / 8;
    const int r = GetRadius();
    const bool weighted = n == 4 && m_alphaMode == Alpha_Weighted;
    const LONG width = rect.Width();
    const LONG rowTop = std::max(readable.top, rect.top - r);
    const LONG rowBottom = std::min(readable.bottom, rect.bottom + r);
    const LONG colLeft = std::max(readable.left, rect.left - r);
    const LONG colRight = std::min(readable.right, rect.right + r);
    const size_t stride = size_t(width) * size_t(n);
    const size_t padded = (size_t(width) + 2 * size_t(r)) * size_t(n);

    // Every weight that lands outside the readable area is left out and the
    // rest scaled back up to 1, per column here and per row below.
    const auto normaliser = [&](LONG at, LONG low, LONG high) {
        float sum = 0.0f;
        for (int d = -r; d <= r; ++d)
            if (at + d >= low && at + d < high)
                sum += m_weights[size_t(std::abs(d))];
        return 1.0f / sum;
    };
    std::vector<float> columnScale(static_cast<size_t>(width));
    for (LONG x = 0; x < width; ++x)
        columnScale[size_t(x)] = normaliser(rect.left + x, readable.left, readable.right);

    // Across the rows: each needed source row, padded with zeros where the
    // readable area ends, into a row of the rectangle's width.
    std::vector<float> across(size_t(rowBottom - rowTop) * stride);
    std::vector<float> line(padded);
    for (LONG y = rowTop; y < rowBottom; ++y) {
        std::fill(line.begin(), line.end(), 0.0f);
        const BYTE* pixel = source->GetBits(CPoint(colLeft, y));
        for (LONG x = colLeft; x < colRight; ++x, pixel += n) {
            float* to = &line[size_t(x - rect.left + r) * size_t(n)];
            if (weighted) {
                const float alpha = pixel[3] * (1.0f / 255.0f);
                to[0] = pixel[0] * alpha;
                to[1] = pixel[1] * alpha;
                to[2] = pixel[2] * alpha;
                to[3] = pixel[3];
            } else {
                for (int k = 0; k < n; ++k)
                    to[k] = pixel[k];
            }
        }
        float* out = &across[size_t(y - rowTop) * stride];
        const float* centre = &line[size_t(r) * size_t(n)];
        const float w0 = m_weights[0];
        for (size_t j = 0; j < stride; ++j)
            out[j] = w0 * centre[j];
        for (int d = 1; d <= r; ++d) {
            const float w = m_weights[size_t(d)];
            const float* left = centre - size_t(d) * size_t(n);
            const float* right = centre + size_t(d) * size_t(n);
            for (size_t j = 0; j < stride; ++j)
                out[j] += w * (left[j] + right[j]);
        }
        for (LONG x = 0; x < width; ++x)
            for (int k = 0; k < n; ++k)
                out[size_t(x) * size_t(n) + size_t(k)] *= columnScale[size_t(x)];
    }

    // Down the columns, into a row of results, then out as bytes. The sums are
    // all made before any byte is written, so the destination may be the source.
    std::vector<float> results(size_t(rect.Height()) * stride);
    for (LONG y = rect.top; y < rect.bottom; ++y) {
        float* out = &results[size_t(y - rect.top) * stride];
        std::fill(out, out + stride, 0.0f);
        float sum = 0.0f;
        for (int d = -r; d <= r; ++d) {
            const LONG from = y + d;
            if (from < rowTop || from >= rowBottom)
                continue;
            const float w = m_weights[size_t(std::abs(d))];
            sum += w;
            const float* in = &across[size_t(from - rowTop) * stride];
            for (size_t j = 0; j < stride; ++j)
                out[j] += w * in[j];
        }
        const float scale = 1.0f / sum;
        for (size_t j = 0; j < stride; ++j)
            out[j] *= scale;
    }
    for (LONG y = 0; y < rect.Height(); ++y) {
        const float* in = &results[size_t(y) * stride];
        BYTE* pixel = destination->GetBits(CPoint(target.left, target.top + y));
        for (LONG x = 0; x < width; ++x, pixel += n, in += n) {
            if (weighted) {
                const float alpha = in[3];
                const float unweight = alpha > 0.0f ? 255.0f / alpha : 0.0f;
                pixel[0] = ToByte(in[0] * unweight);
                pixel[1] = ToByte(in[1] * unweight);
                pixel[2] = ToByte(in[2] * unweight);
                pixel[3] = ToByte(alpha);
            } else {
                for (int k = 0; k < n; ++k)
                    pixel[k] = ToByte(in[k]);
            }
        }
    }
    return true;
}

} // namespace Raster
