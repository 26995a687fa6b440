// The older base library's simple transforms: each keeps only what it needs
// and answers the six coefficients, so it can be applied generically,
// composed into a CLtGeneral or inverted into one. Rotations are in whole
// hundredths of a degree over the fixed-point sine table.
#pragma once

#include "model/base/LtBase.h"

class CLtScale : public CLtBase
{
    DECLARE_SERIAL(CLtScale)
public:
    CLtScale() = default;
    CLtScale(float sx, float sy) : m_sx(sx), m_sy(sy) {}

    double GetXX() const override { return m_sx; }
    double GetYY() const override { return m_sy; }
    bool IsIdentity() const override { return m_sx == 1 && m_sy == 1; }
    bool IsRotated() const override { return false; }
    bool IsInvertible() const override { return m_sx != 0 && m_sy != 0; }
    // Raises CKAssertException for a zero factor.
    void GetInverse(CLtGeneral& inverse) const override;
    void Reset() override { m_sx = m_sy = 1; }
    void TransformPoints(POINT* destination, const POINT* source, int n) const override;
    void Serialize(CArchive& ar) override;

    float GetScaleX() const { return m_sx; }
    float GetScaleY() const { return m_sy; }

private:
    float m_sx { 1 };
    float m_sy { 1 };
};

class CLtTranslate : public CLtBase
{
    DECLARE_SERIAL(CLtTranslate)
public:
    CLtTranslate() = default;
    CLtTranslate(double dx, double dy) : m_dx(dx), m_dy(dy) {}
    explicit CLtTranslate(const POINT& by) : m_dx(by.x), m_dy(by.y) {}

    double GetXOffset() const override { return m_dx; }
    double GetYOffset() const override { return m_dy; }
    bool IsIdentity() const override { return m_dx == 0 && m_dy == 0; }
    bool IsRotated() const override { return false; }
    void GetInverse(CLtGeneral& inverse) const override;
    void Reset() override { m_dx = m_dy = 0; }
    // Moves by the offsets rounded once, in integers.
    void TransformPoints(POINT* destination, const POINT* source, int n) const override;
    void Serialize(CArchive& ar) override;

private:
    double m_dx { 0 };
    double m_dy { 0 };
};

class CLtRotate : public CLtBase
{
    DECLARE_SERIAL(CLtRotate)
public:
    CLtRotate() = default;
    explicit CLtRotate(unsigned short angle) : m_angle(angle) {}

    // (x, y) goes to (c x + s y, -s x + c y).
    double GetXX() const override;
    double GetXY() const override;
    double GetYX() const override;
    double GetYY() const override;
    bool IsIdentity() const override { return m_angle == 0; }
    void GetInverse(CLtGeneral& inverse) const override;
    void Reset() override { m_angle = 0; }
    void AssertValid() const override;
    void Serialize(CArchive& ar) override;

    unsigned short GetAngle() const { return m_angle; }

private:
    unsigned short m_angle { 0 };
};

class CLtShearX : public CLtBase
{
    DECLARE_SERIAL(CLtShearX)
public:
    CLtShearX() = default;
    explicit CLtShearX(float k) : m_k(k) {}

    double GetXY() const override { return m_k; }
    bool IsIdentity() const override { return m_k == 0; }
    void GetInverse(CLtGeneral& inverse) const override;
    void Reset() override { m_k = 0; }
    void Serialize(CArchive& ar) override;

    float GetShear() const { return m_k; }

private:
    float m_k { 0 };
};

class CLtShearY : public CLtBase
{
    DECLARE_SERIAL(CLtShearY)
public:
    CLtShearY() = default;
    explicit CLtShearY(float k) : m_k(k) {}

    double GetYX() const override { return m_k; }
    bool IsIdentity() const override { return m_k == 0; }
    void GetInverse(CLtGeneral& inverse) const override;
    void Reset() override { m_k = 0; }
    void Serialize(CArchive& ar) override;

    float GetShear() const { return m_k; }

private:
    float m_k { 0 };
};
