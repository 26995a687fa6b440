/*
 * Works out right-handed cross products and lengths; Normalize divides by the length, so (3, 0, 4)
 * with length 5 becomes (0.6, 0, 0.8).
 */
#include "Quarn3D/Vector.h"

#include <cmath>

namespace Quarn3D {

Vector Vector::Cross(const Vector& o) const
{
    return { m_y * o.m_z - m_z * o.m_y, m_z * o.m_x - m_x * o.m_z, m_x * o.m_y - m_y * o.m_x };
}

float Vector::Magnitude() const
{
    return std::sqrt(Dot(*this));
}

void Vector::Normalize()
{
    const float length = Magnitude();
    if (length > 0)
        m_x /= length, m_y /= length, m_z /= length;
}

} // namespace Quarn3D
