/*
 * Implements scale, translation, rotation and the two shears on top of the generic base. Each
 * inverse is written directly from the stored parameters into a CLtGeneral, without a matrix
 * inversion. Scale and translation also replace the base's point loop with cheaper ones that run
 * from last to first, while rotation and shears use the inherited loop. Serialize reads the fields
 * in the order it writes them, and that order is the archive format.
 */
#include "model/base/LtBasic.h"

#include "model/base/Angles.h"
#include "model/base/KAssertException.h"
#include "model/base/LtGeneral.h"

#include <afxarchive.h>

#include <cstring>

IMPLEMENT_SERIAL(CLtScale, CLtBase, 1)
IMPLEMENT_SERIAL(CLtTranslate, CLtBase, 1)
IMPLEMENT_SERIAL(CLtRotate, CLtBase, 1)
IMPLEMENT_SERIAL(CLtShearX, CLtBase, 1)
IMPLEMENT_SERIAL(CLtShearY, CLtBase, 1)

// -- scale --------------------------------------------------------------------

void CLtScale::GetInverse(CLtGeneral& inverse) const
{
    // Checked before the reciprocals below, which would divide by zero. Factors 2 and 4 invert to
    // 0.5 and 0.25.
    if (m_sx == 0 || m_sy == 0)
        KAssertFailed(".\\Ltscale.cpp", 77);
    inverse = CLtGeneral(1 / m_sx, 0, 0, 0, 1 / m_sy, 0);
}

void CLtScale::TransformPoints(POINT* destination, const POINT* source, int n) const
{
    if (n <= 0)
        return;
    if (IsIdentity()) {
        if (destination != source)
            std::memmove(destination, source, static_cast<size_t>(n) * sizeof(POINT));
        return;
    }
    // Last to first, so a destination overlapping the source still works.
    for (int i = n - 1; i >= 0; --i) {
        const POINT p = source[i];
        // The product is formed in float, so large coordinates keep only about 24 significant
        // bits.
        destination[i].x = RoundToInt(static_cast<float>(p.x) * m_sx);
        destination[i].y = RoundToInt(static_cast<float>(p.y) * m_sy);
    }
}

void CLtScale::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_sx << m_sy;
    else
        ar >> m_sx >> m_sy;
}

// -- translation --------------------------------------------------------------

void CLtTranslate::GetInverse(CLtGeneral& inverse) const
{
    // The signs of the offsets are flipped unrounded, so fractions survive in the inverse although
    // TransformPoints moves by whole units.
    inverse = CLtGeneral(1, 0, -m_dx, 0, 1, -m_dy);
}

void CLtTranslate::TransformPoints(POINT* destination, const POINT* source, int n) const
{
    if (n <= 0)
        return;
    // Rounding the offset once moves all points by the same amount, but can differ from
    // TransformPoint, which rounds the sum. With an offset of 0.5, x = -1 goes to 0 here, while
    // TransformPoint rounds -0.5 to -1.
    const int ix = RoundToInt(m_dx);
    const int iy = RoundToInt(m_dy);
    // Tests the rounded offsets instead of IsIdentity, so a shift of 0.4 is also a plain copy.
    if (ix == 0 && iy == 0) {
        if (destination != source)
            std::memmove(destination, source, static_cast<size_t>(n) * sizeof(POINT));
        return;
    }
    for (int i = n - 1; i >= 0; --i) {
        const POINT p = source[i];
        // Wraps like the 32-bit additions it stands for, without undefined behaviour.
        destination[i].x = static_cast<LONG>(static_cast<unsigned>(p.x) + static_cast<unsigned>(ix));
        destination[i].y = static_cast<LONG>(static_cast<unsigned>(p.y) + static_cast<unsigned>(iy));
    }
}

void CLtTranslate::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_dx << m_dy;
    else
        ar >> m_dx >> m_dy;
}

// -- rotation -----------------------------------------------------------------

double CLtRotate::GetXX() const
{
    return CosAngle(m_angle);
}

double CLtRotate::GetXY() const
{
    return SinAngle(m_angle);
}

double CLtRotate::GetYX() const
{
    return -SinAngle(m_angle);
}

double CLtRotate::GetYY() const
{
    return CosAngle(m_angle);
}

void CLtRotate::GetInverse(CLtGeneral& inverse) const
{
    // Turning back is turning on to the full circle: 9000 inverts to 27000. Zero stays 0 because
    // 36000 is outside the range AssertValid accepts. The temporary rotation is turned into
    // coefficients by CLtGeneral's converting constructor.
    inverse = CLtGeneral(CLtRotate(m_angle == 0 ? 0 : static_cast<unsigned short>(36000 - m_angle)));
}

void CLtRotate::AssertValid() const
{
    CObject::AssertValid();
    // The angle is unsigned, so only the upper end needs a test.
    if (m_angle > 35999)
        KAssertFailed(".\\Ltrotate.cpp", 78);
}

void CLtRotate::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << static_cast<WORD>(m_angle);
    else {
        WORD angle = 0;
        ar >> angle;
        m_angle = angle;
    }
}

// -- shears -------------------------------------------------------------------

void CLtShearX::GetInverse(CLtGeneral& inverse) const
{
    // The shear leaves y alone, so subtracting the same multiple of y undoes it: with k = 2, (1,
    // 3) goes to (7, 3) and back to 7 - 6 = 1.
    inverse = CLtGeneral(1, -m_k, 0, 0, 1, 0);
}

void CLtShearX::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_k;
    else
        ar >> m_k;
}

void CLtShearY::GetInverse(CLtGeneral& inverse) const
{
    // Here x is the unchanged coordinate, so the negated factor on x restores y.
    inverse = CLtGeneral(1, 0, 0, -m_k, 1, 0);
}

void CLtShearY::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_k;
    else
        ar >> m_k;
}
