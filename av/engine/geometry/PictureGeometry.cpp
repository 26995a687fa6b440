/*
 * Stateless arithmetic on rectangles, ratios and small codes, so the order of calls does not
 * matter. GetMovieRectForSize turns a frame size into an aspect and hands it to GetMovieRect,
 * while AdjustRectsForSizeMode reshapes one of its two rectangles through the centring helpers.
 * Input that cannot be handled shows as a false return, a -1 or a value handed back unchanged.
 */
#include "engine/geometry/PictureGeometry.h"
#include "engine/time/KeyInterpolation.h"
#include "engine/time/Rounding.h"

#include <cmath>
#include <cstring>

namespace QuarnAV {

namespace {

// Keep these ascending: SnapPixelAspectRatio stops at the first entry above its ratio.
constexpr double kStandardPixelAspects[] = {
    0.9090909090909091, 1.0, 1.0925925925925926, 1.2121212121212122, 1.3636363636363635,
    1.4567901234567902, 1.6388888888888888, 1.8181818181818181, 2.185185185185185,
};

double SignOf(double v) { return v < 0.0 ? -1.0 : 1.0; }

void SetWidthAboutCentre(DblRect& r, double width)
{
    double centre = (r.x0 + r.x1) * 0.5;
    r.x0 = centre - width * 0.5;
    r.x1 = centre + width * 0.5;
}

void SetHeightAboutCentre(DblRect& r, double height)
{
    double centre = (r.y0 + r.y1) * 0.5;
    r.y0 = centre - height * 0.5;
    r.y1 = centre + height * 0.5;
}

} // namespace

bool GetMovieRect(double aspect, const CRect& bounds, CRect* out)
{
    if (!out)
        return false;
    CRect r = bounds;
    *out = r;
    if (std::fabs(aspect) <= 1e-6)
        return false;
    // Sums in 64 bits: bounds near the ends of the coordinate range must not wrap.
    const LONGLONG w = LONGLONG(r.right) - r.left;
    const LONGLONG h = LONGLONG(r.bottom) - r.top;
    // An aspect of 4/3 in 1920 x 1080 needs 1440 columns, which fit, so left = (1920 - 1440) / 2 =
    // 240 and right = 1680. The far edge is derived from the near one, so rounding the centre
    // cannot change the size.
    if (aspect * double(h) <= double(w)) {
        LONG n = RoundTiesUp32(aspect * double(h));
        r.left = LONG((LONGLONG(r.left) + r.right - n) >> 1);
        r.right = LONG(LONGLONG(r.left) + n);
    } else {
        LONG n = RoundTiesUp32(double(w) / aspect);
        r.top = LONG((LONGLONG(r.top) + r.bottom - n) >> 1);
        r.bottom = LONG(LONGLONG(r.top) + n);
    }
    *out = r;
    return true;
}

bool GetMovieRectForSize(const CSize& frameSize, double pixelAspect, const CRect& bounds, CRect* out)
{
    if (frameSize.cy == 0) {
        if (out)
            *out = bounds;
        return false;
    }
    return GetMovieRect(double(frameSize.cx) * pixelAspect / double(frameSize.cy), bounds, out);
}

void AdjustRectsForSizeMode(DblRect& a, DblRect& b, SizeMode mode)
{
    // With a 1920 x 1080 and b 1440 x 1080, m = 1.333 and t = 1: fitting narrows a to 1440,
    // cropping lowers b to 1080 / 1.333 = 810. SignOf carries the direction of a mirrored
    // rectangle into its new size.
    const double m = (a.x1 - a.x0) / (b.x1 - b.x0);
    const double t = (a.y1 - a.y0) / (b.y1 - b.y0);
    bool crop;
    switch (mode) {
    case SizeMode_Fit: crop = false; break;
    case SizeMode_Crop: crop = true; break;
    case SizeMode_Auto: {
        // A ratio of 0.98 crops and 0.95 fits; the absolute value keeps mirroring out of the
        // choice.
        double ratio = std::fabs(m / t);
        crop = ratio >= 0.97 && ratio < 1.0;
        break;
    }
    default: return;
    }
    if (crop) {
        if (m > t)
            SetHeightAboutCentre(b, (a.y1 - a.y0) / (std::fabs(m) * SignOf(t)));
        else if (m < t)
            SetWidthAboutCentre(b, (a.x1 - a.x0) / (SignOf(m) * std::fabs(t)));
    } else {
        if (m > t)
            SetWidthAboutCentre(a, std::fabs(t) * (b.x1 - b.x0) * SignOf(m));
        else if (m < t)
            SetHeightAboutCentre(a, std::fabs(m) * (b.y1 - b.y0) * SignOf(t));
    }
}

double GetDVPixelAspectRatio(bool lines625, bool wide)
{
    if (lines625)
        return wide ? 1.4567901234567902 : 1.0925925925925926;
    return wide ? 1.2121212121212122 : 0.9090909090909091;
}

// 1.093 snaps to 1.0925925925925926, about 0.0004 away; 1.09 is 0.0026 away and comes back as it
// is.
double SnapPixelAspectRatio(double ratio)
{
    for (double standard : kStandardPixelAspects) {
        if (std::fabs(standard - ratio) <= 0.001)
            return standard;
        if (standard > ratio)
            break;
    }
    return ratio;
}

bool GetFieldTransform(LONG from, LONG to, double& scaleY, double& shiftY)
{
    // With row centres at halves, the first row of 3 (0.5) lands on 2 * 0.5 - 0.5 = 0.5, frame row
    // 0, and that of 4 on 1.5, frame row 1.
    if (from == 3 && to == 2) {
        scaleY = 2.0;
        shiftY = -0.5;
    } else if (from == 4 && to == 2) {
        scaleY = 2.0;
        shiftY = 0.5;
    } else if (from == 3 && to == 4) {
        scaleY = 1.0;
        shiftY = 0.5;
    } else if (from == 4 && to == 3) {
        scaleY = 1.0;
        shiftY = -0.5;
    } else {
        return false;
    }
    return true;
}

LONG FieldIndexFromInterlaceType(LONG type)
{
    return type == 3 ? 0 : type == 4 ? 1 : 2;
}

LONG InterlaceTypeFromFieldIndex(LONG index)
{
    return index == 0 ? 3 : index == 1 ? 4 : -1;
}

bool MapInterlaceCode(LONG code, LONG& out)
{
    switch (code) {
    case 0: out = 1; return true;
    case 1: out = 2; return true;
    case 2: out = 0; return true;
    }
    return false;
}

LONG UnmapInterlaceCode(LONG code)
{
    switch (code) {
    case 0: return 2;
    case 2: return 1;
    case 1: return 0;
    }
    return -1;
}

void GetCubicCoeffs(KeyInterpolation kind, double (&coeffs)[4])
{
    // Indexed by the value of kind, so rows must follow the enumeration. Rows 2 to 6 run from 0 at
    // x = 0 to 1 at x = 1; at x = 0.5 row 4 gives -0.25 + 1 = 0.75.
    static const double table[7][4] = {
        { 0, 0, 0, 1 }, { 0, 0, 0, 0 }, { 0, 0, 1, 0 }, { 0, 1, 0, 0 },
        { 0, -1, 2, 0 }, { -2, 3, 0, 0 }, { 4, -6, 3, 0 },
    };
    if (kind >= 0 && kind < 7)
        std::memcpy(coeffs, table[kind], sizeof coeffs);
    else
        coeffs[0] = coeffs[1] = coeffs[2] = coeffs[3] = 0.0;
}

} // namespace QuarnAV
