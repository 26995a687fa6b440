// A point or direction in space, three floats.
#pragma once

namespace Quarn3D {

class Vector
{
public:
    constexpr Vector() = default;
    constexpr Vector(float x, float y, float z) : m_x(x), m_y(y), m_z(z) {}

    float X() const { return m_x; }
    float Y() const { return m_y; }
    float Z() const { return m_z; }
    void Set(float x, float y, float z) { m_x = x, m_y = y, m_z = z; }

    // This × other, right-handed: (1, 0, 0) × (0, 1, 0) is (0, 0, 1).
    Vector Cross(const Vector& other) const;
    float Dot(const Vector& other) const { return m_x * other.m_x + m_y * other.m_y + m_z * other.m_z; }
    float Magnitude() const;
    // To length 1; a vector of length 0 is left as it is.
    void Normalize();

    Vector operator+(const Vector& o) const { return { m_x + o.m_x, m_y + o.m_y, m_z + o.m_z }; }
    Vector operator-(const Vector& o) const { return { m_x - o.m_x, m_y - o.m_y, m_z - o.m_z }; }
    Vector operator-() const { return { -m_x, -m_y, -m_z }; }
    Vector operator*(float f) const { return { m_x * f, m_y * f, m_z * f }; }
    bool operator==(const Vector& o) const { return m_x == o.m_x && m_y == o.m_y && m_z == o.m_z; }

private:
    float m_x { 0 };
    float m_y { 0 };
    float m_z { 0 };
};

} // namespace Quarn3D
