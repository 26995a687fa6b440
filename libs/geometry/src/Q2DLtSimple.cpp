// The single-purpose transforms: scale, translation, rotation and the two
// shears.
#include "Q2DLtRotate.h"
#include "Q2DLtScale.h"
#include "Q2DLtShear.h"
#include "Q2DLtTranslate.h"
#include "Q2DInternal.h"

IMPLEMENT_SERIAL(Q2DLtScale, Q2DLtBase, 1)
IMPLEMENT_SERIAL(Q2DLtTranslate, Q2DLtBase, 1)
IMPLEMENT_SERIAL(Q2DLtRotate, Q2DLtBase, 1)
IMPLEMENT_SERIAL(Q2DLtShearX, Q2DLtBase, 1)
IMPLEMENT_SERIAL(Q2DLtShearY, Q2DLtBase, 1)

double Q2DLtScale::GetMeanScale() const { return std::sqrt(std::fabs(m_sx * m_sy)); }

void Q2DLtScale::GetMatrix(Q2DMatrix3x3 &m) const { m = Q2DMatrix3x3(m_sx, 0, 0, 0, m_sy, 0); }

void Q2DLtScale::Serialize(CArchive &ar)
{
    Q2DDetail::SerializeSchema(ar, 1);
    if (ar.IsStoring())
        ar << m_sx << m_sy;
    else
        ar >> m_sx >> m_sy;
}

void Q2DLtTranslate::GetMatrix(Q2DMatrix3x3 &m) const { m = Q2DMatrix3x3(1, 0, m_dx, 0, 1, m_dy); }

void Q2DLtTranslate::Serialize(CArchive &ar)
{
    Q2DDetail::SerializeSchema(ar, 1);
    if (ar.IsStoring())
        ar << m_dx << m_dy;
    else
        ar >> m_dx >> m_dy;
}

// An unrecognised type is taken as radians. Degrees go through hundredths, so 90 becomes 9000.
Q2DLtRotate::Q2DLtRotate(double angle, int type)
{
    switch (type) {
    case Degrees: SetFromHundredths(angle * 100); break;
    case Hundredths: SetFromHundredths(angle); break;
    default: SetFromRadians(angle); break;
    }
}

void Q2DLtRotate::SetFromRadians(double radians)
{
    m_angle = radians;
    // Whole quarter turns (to rounding) stay exact, so that they map integer points onto integer points.
    const double quarters = radians / (Q2D_PI / 2);
    // Example: Q2D_PI / 2 gives quarters = 1, so 9000 hundredths is looked up in place of calling
    // sin and cos, whose cosine there would be a tiny nonzero number. NaN, infinite and very large
    // angles take the general branch.
    const double nearest = std::nearbyint(quarters);
    if (std::isfinite(quarters) && std::fabs(quarters - nearest) < 1e-12 && std::fabs(nearest) < 1e9) {
        Q2DSinCosHundredths(nearest * 9000, m_sin, m_cos);
    } else {
        m_sin = std::sin(radians);
        m_cos = std::cos(radians);
    }
}

// 18000 hundredths make a half turn, hence the divisor. Sine and cosine come from the hundredths
// themselves, not from the rounded radian value in m_angle.
void Q2DLtRotate::SetFromHundredths(double hundredths)
{
    m_angle = hundredths * (Q2D_PI / 18000);
    Q2DSinCosHundredths(hundredths, m_sin, m_cos);
}

// Anticlockwise on a page whose y grows downward.
void Q2DLtRotate::GetMatrix(Q2DMatrix3x3 &m) const { m = Q2DMatrix3x3(m_cos, m_sin, 0, -m_sin, m_cos, 0); }

void Q2DLtRotate::Serialize(CArchive &ar)
{
    Q2DDetail::SerializeSchema(ar, 1);
    if (ar.IsStoring()) {
        ar << m_angle;
    } else {
        // The angle alone is archived; SetFromRadians rebuilds m_sin and m_cos from it, which
        // keeps the three fields in step and restores exact quarter turns.
        double angle = 0;
        ar >> angle;
        SetFromRadians(angle);
    }
}

// Moves x in proportion to y: with m_k = 0.5 the point (2, 4) goes to (4, 4).
void Q2DLtShearX::GetMatrix(Q2DMatrix3x3 &m) const { m = Q2DMatrix3x3(1, m_k, 0, 0, 1, 0); }

void Q2DLtShearX::Serialize(CArchive &ar)
{
    Q2DDetail::SerializeSchema(ar, 1);
    if (ar.IsStoring())
        ar << m_k;
    else
        ar >> m_k;
}

// Moves y in proportion to x: with m_k = 0.5 the point (2, 4) goes to (2, 5).
void Q2DLtShearY::GetMatrix(Q2DMatrix3x3 &m) const { m = Q2DMatrix3x3(1, 0, 0, m_k, 1, 0); }

void Q2DLtShearY::Serialize(CArchive &ar)
{
    Q2DDetail::SerializeSchema(ar, 1);
    if (ar.IsStoring())
        ar << m_k;
    else
        ar >> m_k;
}
