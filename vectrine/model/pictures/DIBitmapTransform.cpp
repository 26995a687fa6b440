// The device-independent bitmap drawn through a transform: resampled by the
// inverse of the transform's linear part, nearest source pixel, into the
// box the picture maps onto.
#include "model/pictures/DIBitmap.h"

#include "model/base/LtBase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Draws a picture through the four linear terms of a transform; its offset plays no part.
// CreateTransformed finds the box the picture maps onto, walks the pixels of that box and fetches
// for each the source pixel the inverse points at, giving a new bottom-up DIB with the same depth
// and colour table. DrawTransformed chooses the scale and background for it, then stretches the
// result into the rectangle or sends it unscaled in bands, depending on the enlargement and the
// kind of DC.
DWORD TrDword(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }
WORD TrWord(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
void TrPutDword(BYTE* p, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = BYTE(v >> (8 * i));
}

// Resampled pictures are drawn, never kept: bound what one may cost.
constexpr LONGLONG kMaxTransformedSide = 0x8000;
constexpr ULONGLONG kMaxTransformedBytes = 1ull << 28;

// Division in C++ rounds towards zero, which would put a point just outside the left or bottom
// edge into pixel 0. Here -500 / 2000 gives -1, and the caller's range check rejects it.
LONGLONG FloorDiv(LONGLONG a, LONGLONG b)
{
    const LONGLONG q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Maps (x, y) to (a*x + b*y, c*x + d*y).
struct Linear {
    double a, b, c, d;
};

// The box (whole pixels) the source rectangle maps onto.
bool MappedBox(const Linear& m, LONG width, LONG height, LONGLONG box[4])
{
    // The images of the four corners. A quarter turn with b = -1 and c = 1 takes a picture of 10
    // by 20 to x from -20 to 0 and y from 0 to 10.
    const double xs[4] = { 0, m.a * width, m.b * height, m.a * width + m.b * height };
    const double ys[4] = { 0, m.c * width, m.d * height, m.c * width + m.d * height };
    const double minX = std::floor(*std::min_element(xs, xs + 4));
    const double maxX = std::ceil(*std::max_element(xs, xs + 4));
    const double minY = std::floor(*std::min_element(ys, ys + 4));
    const double maxY = std::ceil(*std::max_element(ys, ys + 4));
    // Written as a negated test so that NaN fails it too. As one corner is the origin, a box
    // within the side limit also has coordinates within that limit, which keeps the casts and the
    // later integer products in range.
    if (!(maxX - minX >= 1 && maxY - minY >= 1) || maxX - minX > kMaxTransformedSide
        || maxY - minY > kMaxTransformedSide)
        return false;
    box[0] = static_cast<LONGLONG>(minX);
    box[1] = static_cast<LONGLONG>(minY);
    box[2] = static_cast<LONGLONG>(maxX);
    box[3] = static_cast<LONGLONG>(maxY);
    return true;
}

} // namespace

BYTE CDIBitmap::GetBackgroundByte(const BITMAPINFO* dib)
{
    if (!dib)
        return 0xFF;
    const auto* p = reinterpret_cast<const BYTE*>(dib);
    const WORD bits = TrWord(p + 14);
    if (bits != 4 && bits != 8)
        return 0xFF;
    DWORD colours = TrDword(p + 32);
    // Zero means a full table; a larger count than the depth can index is cut so that the index
    // fits a pixel.
    if (colours == 0 || colours > (1u << bits))
        colours = 1u << bits;
    // The colour table follows the header, whose own first field gives its length.
    const BYTE* table = p + TrDword(p);
    // From the last entry down; an earlier entry wins only when strictly brighter.
    int best = -1;
    // Since best starts below any sum, even an all-black table yields an entry, the last one.
    BYTE index = 0;
    for (int i = static_cast<int>(colours) - 1; i >= 0; --i) {
        const int sum = table[4 * i] + table[4 * i + 1] + table[4 * i + 2];
        if (sum > best) {
            best = sum;
            index = static_cast<BYTE>(i);
        }
    }
    // One byte holds two 4-bit pixels, so index 7 becomes 0x77.
    return bits == 4 ? static_cast<BYTE>(index | (index << 4)) : index;
}

CDIBitmap* CDIBitmap::CreateTransformed(const CLtBase& transform, int background) const
{
    if (!m_pDib)
        return nullptr;
    const ULONGLONG packed = PackedSize(m_pDib, m_nSize);
    if (packed == 0)
        return nullptr;
    const LONG width = static_cast<LONG>(TrDword(m_pDib + 4));
    const LONG signedHeight = static_cast<LONG>(TrDword(m_pDib + 8));
    const LONG height = std::abs(signedHeight);
    const WORD bits = TrWord(m_pDib + 14);
    const LONG rowSize = static_cast<LONG>(((ULONGLONG(width) * bits + 31) / 32) * 4);
    // What precedes the rows: header, any colour masks and the colour table, all copied to the
    // result as they are.
    const ULONGLONG head = packed - ULONGLONG(rowSize) * ULONGLONG(height);

    const Linear m { transform.GetXX(), transform.GetXY(), transform.GetYX(), transform.GetYY() };
    const double det = m.a * m.d - m.b * m.c;
    // The inverse divides by the determinant, so a transform that flattens the picture to a line
    // or point stops here.
    if (!std::isfinite(det) || std::fabs(det) < 1e-12)
        return nullptr;
    LONGLONG box[4];
    if (!MappedBox(m, width, height, box))
        return nullptr;
    const LONG outWidth = static_cast<LONG>(box[2] - box[0]);
    const LONG outHeight = static_cast<LONG>(box[3] - box[1]);
    const LONG outRow = static_cast<LONG>(((ULONGLONG(outWidth) * bits + 31) / 32) * 4);
    const ULONGLONG outSize = head + ULONGLONG(outRow) * ULONGLONG(outHeight);
    if (outSize > kMaxTransformedBytes)
        return nullptr;

    // The inverse's coefficients in thousandths, truncated.
    const auto thousandths = [](double v) {
        // With box coordinates within 32768, the clamp keeps the sums of products below in 64
        // bits, however large the inverse gets.
        return static_cast<LONGLONG>(std::clamp(v * 1000.0, -1.0e12, 1.0e12));
    };
    // The inverse matrix, by which a box position leads back to the source. For a scale of one
    // half, p and s are 2000 and q and r are 0.
    const LONGLONG p = thousandths(m.d / det), q = thousandths(-m.b / det);
    const LONGLONG r = thousandths(-m.c / det), s = thousandths(m.a / det);

    std::vector<BYTE> out(static_cast<size_t>(outSize));
    std::memcpy(out.data(), m_pDib, static_cast<size_t>(head));
    TrPutDword(out.data() + 4, DWORD(outWidth));
    // Positive whatever the source's row order, so readers of the result need not handle a
    // negative height.
    TrPutDword(out.data() + 8, DWORD(outHeight));  // bottom-up
    // The masks of a bit-field DIB came along with the head, so the format must still announce
    // them.
    TrPutDword(out.data() + 16, TrDword(m_pDib + 16) == BI_BITFIELDS ? BI_BITFIELDS : BI_RGB);
    TrPutDword(out.data() + 20, DWORD(ULONGLONG(outRow) * ULONGLONG(outHeight)));
    const BYTE fill = background < 0 ? GetBackgroundByte(GetDib()) : static_cast<BYTE>(background);
    BYTE* outRows = out.data() + head;
    // Filled before sampling, because box pixels that fall outside the source are simply skipped.
    std::memset(outRows, fill, size_t(outRow) * size_t(outHeight));
    const BYTE* inRows = m_pDib + head;
    // Rows of both are addressed from the bottom of the picture.
    auto sourceRow = [&](LONGLONG fromBottom) {
        // Row 0 is the lowest row for either storage order; a top-down source is counted from its
        // end.
        return inRows + size_t(signedHeight > 0 ? fromBottom : height - 1 - fromBottom) * size_t(rowSize);
    };
    const int bytes = bits / 8;
    for (LONG row = 0; row < outHeight; ++row) {
        const LONGLONG y2 = 2 * (box[1] + row) + 1;
        BYTE* target = outRows + size_t(row) * size_t(outRow);
        for (LONG col = 0; col < outWidth; ++col) {
            // Pixel centres (halves, so twice the coordinates): with corners
            // a mirrored or turned picture would lose its edge row.
            const LONGLONG x2 = 2 * (box[0] + col) + 1;
            // The doubled coordinate and the thousandths together make the divisor 2000. At half
            // scale, columns 0 and 1 have x2 of 1 and 3 and so fetch source columns 1 and 3.
            // Mirrored at width 4, x2 runs from -7 to -1 and fetches columns 3 down to 0.
            const LONGLONG sx = FloorDiv(p * x2 + q * y2, 2000);
            const LONGLONG sy = FloorDiv(r * x2 + s * y2, 2000);
            if (sx < 0 || sy < 0 || sx >= width || sy >= height)
                continue;
            const BYTE* source = sourceRow(sy);
            switch (bits) {
            case 1: {
                // The leftmost pixel is the highest bit: pixel 10 is bit 5 of byte 1.
                const int bit = (source[sx / 8] >> (7 - sx % 8)) & 1;
                BYTE& b = target[col / 8];
                const int shift = 7 - col % 8;
                b = static_cast<BYTE>((b & ~(1 << shift)) | (bit << shift));
                break;
            }
            case 4: {
                // Even pixels sit in the high nibble, odd ones in the low; the other nibble of the
                // target is left as it was.
                const int nibble = (source[sx / 2] >> (sx % 2 ? 0 : 4)) & 0xF;
                BYTE& b = target[col / 2];
                b = col % 2 ? static_cast<BYTE>((b & 0xF0) | nibble) : static_cast<BYTE>((b & 0x0F) | (nibble << 4));
                break;
            }
            default:
                // From 8 bits up a pixel is whole bytes, copied unconverted; that is valid because
                // depth, masks and colour table are the source's.
                std::memcpy(target + size_t(col) * bytes, source + size_t(sx) * bytes, size_t(bytes));
                break;
            }
        }
    }
    auto* result = new CDIBitmap;
    if (!result->LoadFromPacked(out.data(), out.size())) {
        delete result;
        return nullptr;
    }
    return result;
}

void CDIBitmap::DrawTransformed(HDC dc, const RECT& rect, const CLtBase& transform) const
{
    if (!m_pDib || !dc)
        return;
    const double a = transform.GetXX(), b = transform.GetXY(), c = transform.GetYX(), d = transform.GetYY();
    const double det = std::fabs(a * d - b * c);
    std::unique_ptr<CDIBitmap> resampled;
    // The determinant's size is the factor by which area grows, so mirroring does not matter; a
    // scale of exactly 1 is not an enlargement.
    const bool enlarged = det > 1;
    if (enlarged) {
        // No more pixels than the picture has: the device does the enlarging.
        class Scaled : public CLtBase
        {
        public:
            Scaled(const CLtBase& t, double k) : m_t(t), m_k(k) {}
            double GetXX() const override { return m_t.GetXX() * m_k; }
            double GetXY() const override { return m_t.GetXY() * m_k; }
            double GetYX() const override { return m_t.GetYX() * m_k; }
            double GetYY() const override { return m_t.GetYY() * m_k; }
            // Left empty because CreateTransformed inverts the four linear terms itself.
            void GetInverse(CLtGeneral&) const override {}

        private:
            // Only a reference, so the object must not outlive the transform; here it lasts for
            // the one CreateTransformed call.
            const CLtBase& m_t;
            double m_k;
        };
        // The root spreads the reduction over both axes: at three times the size the determinant
        // is 9, the factor 1/3, and the resampled area equals the source's.
        resampled.reset(CreateTransformed(Scaled(transform, std::sqrt(1 / det)), 0xFF));
    } else {
        const bool memory = ::GetObjectType(dc) == OBJ_MEMDC;
        // On a memory DC uncovered pixels get the lightest palette colour; elsewhere they get zero
        // bytes, which is palette entry 0 or, without a palette, black.
        resampled.reset(CreateTransformed(transform, memory ? -1 : 0));
    }
    // A flat transform or a box past the limits draws nothing.
    if (!resampled)
        return;
    const BYTE* dib = reinterpret_cast<const BYTE*>(resampled->GetDib());
    const LONG width = static_cast<LONG>(TrDword(dib + 4));
    const LONG height = static_cast<LONG>(TrDword(dib + 8));
    const ULONGLONG packed = PackedSize(dib, resampled->GetDibSize());
    const LONG rowSize = static_cast<LONG>(((ULONGLONG(width) * TrWord(dib + 14) + 31) / 32) * 4);
    const BYTE* rows = dib + (packed - ULONGLONG(rowSize) * ULONGLONG(height));
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib);
    if (enlarged || ::GetObjectType(dc) == OBJ_MEMDC) {
        const int oldMode = ::SetStretchBltMode(dc, COLORONCOLOR);
        ::StretchDIBits(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0, 0, width, height,
                        rows, info, DIB_RGB_COLORS, SRCCOPY);
        ::SetStretchBltMode(dc, oldMode);
        return;
    }
    // Other devices take the picture unscaled, in bands of 64 KB of rows.
    const size_t head = static_cast<size_t>(rows - dib);
    // A private copy of the head, as its height and image size change with every band.
    std::vector<BYTE> scratch(dib, dib + head);
    const LONG band = GetBandRows(rowSize, height);
    // The step may run past the end on the last pass; n is what limits that band to the rows left.
    // With 30 rows and bands of 11, the passes send 11, 11 and 8.
    for (LONG done = 0; done < height; done += band) {
        const LONG n = std::min(band, height - done);
        // Each band is described as a complete DIB of n rows, which is why the scan start passed
        // below is 0 and the data pointer moves instead.
        TrPutDword(scratch.data() + 8, DWORD(n));
        TrPutDword(scratch.data() + 20, DWORD(n * rowSize));
        // Bands from the top of the picture: the last rows of the data.
        ::SetDIBitsToDevice(dc, rect.left, rect.top + done, DWORD(width), DWORD(n), 0, 0, 0, UINT(n),
                            rows + size_t(height - done - n) * size_t(rowSize),
                            reinterpret_cast<const BITMAPINFO*>(scratch.data()), DIB_RGB_COLORS);
    }
}
