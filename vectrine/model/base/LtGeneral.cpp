/*
 * Stores all six coefficients of a transform and composes further transforms onto it. Append takes
 * any general transform, while Translate, Scale, ShearX, ShearY and Rotate do the same composition
 * for one simple kind with fewer products. In each of them the new step acts after what is already
 * held, so call order matters. Sums are formed in Extended and narrowed only when stored, which
 * limits the rounding to one step per coefficient and call.
 */
#include "model/base/LtGeneral.h"

#include "model/base/KAssertException.h"
#include "model/base/LtBasic.h"

#include <afxarchive.h>

IMPLEMENT_SERIAL(CLtGeneral, CLtBase, 1)

using Extended = long double;

CLtGeneral::CLtGeneral(float xx, float xy, double xOffset, float yx, float yy, double yOffset)
    : m_XX(xx)
    , m_XY(xy)
    , m_XOffset(xOffset)
    , m_YX(yx)
    , m_YY(yy)
    , m_YOffset(yOffset)
{
}

// Scales by the ratio of the sizes, then picks the offsets so that the top left corners meet.
// Source 10 to 110 onto destination 0 to 200 gives XX = 200 / 100 = 2 and XOffset = 0 - 2 * 10 =
// -20, so 110 lands on 200. The members not set here keep their defaults, without rotation or
// shear.
CLtGeneral::CLtGeneral(const RECT& destination, const RECT& source)
{
    const int sourceWidth = source.right - source.left;
    const int sourceHeight = source.bottom - source.top;
    m_XX = sourceWidth == 0 ? 1.0f : static_cast<float>(static_cast<Extended>(destination.right - destination.left) / sourceWidth);
    m_YY = sourceHeight == 0 ? 1.0f : static_cast<float>(static_cast<Extended>(destination.bottom - destination.top) / sourceHeight);
    // Uses the scale as already narrowed to float, so that source.left still lands on
    // destination.left when the ratio is not exact.
    m_XOffset = static_cast<double>(destination.left - static_cast<Extended>(m_XX) * source.left);
    m_YOffset = static_cast<double>(destination.top - static_cast<Extended>(m_YY) * source.top);
}

bool CLtGeneral::IsIdentity() const
{
    // The comparison is exact: a product that misses 1 or 0 by a rounding error does not count as
    // the identity.
    return m_XX == 1 && m_XY == 0 && m_XOffset == 0 && m_YX == 0 && m_YY == 1 && m_YOffset == 0;
}

bool CLtGeneral::IsInvertible() const
{
    return static_cast<Extended>(m_XX) * m_YY - static_cast<Extended>(m_YX) * m_XY != 0;
}

void CLtGeneral::GetInverse(CLtGeneral& inverse) const
{
    // Narrowed to float before the test, so a determinant too small for a float counts as 0 here,
    // though IsInvertible, which does not narrow it, answers true.
    const float det = static_cast<float>(static_cast<Extended>(m_XX) * m_YY - static_cast<Extended>(m_YX) * m_XY);
    if (det == 0)
        KAssertFailed(".\\Ltgenerl.cpp", 126);
    const Extended i = 1 / static_cast<Extended>(det);
    // The offsets are the old ones taken back through the inverted coefficients. With XX = 2, YY =
    // 4 and offsets 6 and 8, det is 8 and i is 0.125, giving scales 0.5 and 0.25 and offsets -3
    // and -2; x = 1 goes to 8 and back to 1. The new object is complete before it is assigned, so
    // inverse may be this transform itself.
    inverse = CLtGeneral(static_cast<float>(m_YY * i), static_cast<float>(-m_XY * i),
                         static_cast<double>((m_XY * static_cast<Extended>(m_YOffset) - m_YY * static_cast<Extended>(m_XOffset)) * i),
                         static_cast<float>(-m_YX * i), static_cast<float>(m_XX * i),
                         static_cast<double>((m_YX * static_cast<Extended>(m_XOffset) - m_XX * static_cast<Extended>(m_YOffset)) * i));
}

void CLtGeneral::Reset()
{
    *this = CLtGeneral();
}

CPoint CLtGeneral::TransformPoint(int x, int y) const
{
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    // Unlike the base version, no product is narrowed to float on the way; only the finished sum
    // is narrowed, to double. The inherited TransformPoints comes here for a single point.
    const double outY = static_cast<double>(static_cast<Extended>(fx) * m_YX + static_cast<Extended>(fy) * m_YY + m_YOffset);
    const double outX = static_cast<double>(static_cast<Extended>(fx) * m_XX + static_cast<Extended>(fy) * m_XY + m_XOffset);
    return CPoint(RoundToInt(outX), RoundToInt(outY));
}

void CLtGeneral::Serialize(CArchive& ar)
{
    // Each row is stored as its two coefficients and then its offset; a changed order would
    // misread existing archives.
    if (ar.IsStoring())
        ar << m_XX << m_XY << m_XOffset << m_YX << m_YY << m_YOffset;
    else
        ar >> m_XX >> m_XY >> m_XOffset >> m_YX >> m_YY >> m_YOffset;
}

// Reads through the virtual getters, so any kind of transform can be taken over. Coefficients
// narrow to float, offsets stay double. Copying and assignment come through here as well.
void CLtGeneral::Assign(const CLtBase& other)
{
    m_XX = static_cast<float>(other.GetXX());
    m_XY = static_cast<float>(other.GetXY());
    m_XOffset = other.GetXOffset();
    m_YX = static_cast<float>(other.GetYX());
    m_YY = static_cast<float>(other.GetYY());
    m_YOffset = other.GetYOffset();
}

void CLtGeneral::Append(const CLtGeneral& t)
{
    if (t.IsIdentity())
        return;
    // All six results are worked out before any member is stored, because each new row needs both
    // old ones; this also lets t be this transform. Appending a shift of 5 to a scale of 2 gives
    // 2x + 5, whereas the opposite order would give 2x + 10.
    const Extended xx = static_cast<Extended>(t.m_XX) * m_XX + static_cast<Extended>(t.m_XY) * m_YX;
    const Extended xy = static_cast<Extended>(t.m_XX) * m_XY + static_cast<Extended>(t.m_XY) * m_YY;
    const Extended xOffset = static_cast<Extended>(t.m_XX) * m_XOffset + static_cast<Extended>(t.m_XY) * m_YOffset + t.m_XOffset;
    const Extended yx = static_cast<Extended>(t.m_YX) * m_XX + static_cast<Extended>(t.m_YY) * m_YX;
    const Extended yy = static_cast<Extended>(t.m_YX) * m_XY + static_cast<Extended>(t.m_YY) * m_YY;
    const Extended yOffset = static_cast<Extended>(t.m_YX) * m_XOffset + static_cast<Extended>(t.m_YY) * m_YOffset + t.m_YOffset;
    m_XX = static_cast<float>(xx);
    m_XY = static_cast<float>(xy);
    m_XOffset = static_cast<double>(xOffset);
    m_YX = static_cast<float>(yx);
    m_YY = static_cast<float>(yy);
    m_YOffset = static_cast<double>(yOffset);
}

void CLtGeneral::Translate(const CLtTranslate& t)
{
    // The shift acts last, so the coefficients stay as they are and it simply adds to the offsets.
    m_XOffset = static_cast<double>(static_cast<Extended>(m_XOffset) + t.GetXOffset());
    m_YOffset = static_cast<double>(static_cast<Extended>(m_YOffset) + t.GetYOffset());
}

void CLtGeneral::Scale(const CLtScale& t)
{
    if (t.IsIdentity())
        return;
    const Extended sx = t.GetXX();
    const Extended sy = t.GetYY();
    // Scaling the finished result multiplies each whole row, offset included: an offset of 10
    // under a factor of 3 becomes 30.
    m_XX = static_cast<float>(m_XX * sx);
    m_XY = static_cast<float>(m_XY * sx);
    m_XOffset = static_cast<double>(m_XOffset * sx);
    m_YX = static_cast<float>(m_YX * sy);
    m_YY = static_cast<float>(m_YY * sy);
    m_YOffset = static_cast<double>(m_YOffset * sy);
}

void CLtGeneral::ShearX(const CLtShearX& t)
{
    if (t.IsIdentity())
        return;
    const Extended k = t.GetXY();
    // Adds k times the second row to the first. The second row is not changed, so the first can be
    // updated in place.
    m_XX = static_cast<float>(m_XX + k * m_YX);
    m_XY = static_cast<float>(m_XY + k * m_YY);
    m_XOffset = static_cast<double>(m_XOffset + k * m_YOffset);
}

void CLtGeneral::ShearY(const CLtShearY& t)
{
    if (t.IsIdentity())
        return;
    const Extended k = t.GetYX();
    // The mirror of ShearX: the first row is only read, so the second can be updated in place.
    m_YX = static_cast<float>(m_YX + k * m_XX);
    m_YY = static_cast<float>(m_YY + k * m_XY);
    m_YOffset = static_cast<double>(m_YOffset + k * m_XOffset);
}

void CLtGeneral::Rotate(const CLtRotate& t)
{
    if (t.IsIdentity())
        return;
    const Extended s = t.GetXY();
    const Extended c = t.GetXX();
    // Both rows change, so the results wait in locals until the old values are no longer needed.
    // With c = 0 and s = 1 the new first row is the old second, and the new second is the old
    // first negated.
    const Extended xx = c * m_XX + s * m_YX;
    const Extended xy = c * m_XY + s * m_YY;
    const Extended xOffset = c * m_XOffset + s * m_YOffset;
    const Extended yx = c * m_YX - s * m_XX;
    const Extended yy = c * m_YY - s * m_XY;
    const Extended yOffset = c * m_YOffset - s * m_XOffset;
    m_XX = static_cast<float>(xx);
    m_XY = static_cast<float>(xy);
    m_XOffset = static_cast<double>(xOffset);
    m_YX = static_cast<float>(yx);
    m_YY = static_cast<float>(yy);
    m_YOffset = static_cast<double>(yOffset);
}
