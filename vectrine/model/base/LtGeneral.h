// The general 2-by-3 transform of the older base library: single-precision
// coefficients, double-precision offsets, 32 bytes in an archive.
#pragma once

#include "model/base/LtBase.h"

class CLtRotate;
class CLtScale;
class CLtShearX;
class CLtShearY;
class CLtTranslate;

class CLtGeneral : public CLtBase
{
    DECLARE_SERIAL(CLtGeneral)
public:
    CLtGeneral() = default;
    CLtGeneral(float xx, float xy, double xOffset, float yx, float yy, double yOffset);
    explicit CLtGeneral(const CLtBase& other) { Assign(other); }
    CLtGeneral(const CLtGeneral& other) : CLtBase() { Assign(other); }
    // Maps source onto destination; a source of width (height) 0 keeps the scale 1.
    CLtGeneral(const RECT& destination, const RECT& source);
    CLtGeneral& operator=(const CLtGeneral& other)
    {
        Assign(other);
        return *this;
    }

    double GetXX() const override { return m_XX; }
    double GetXY() const override { return m_XY; }
    double GetXOffset() const override { return m_XOffset; }
    double GetYX() const override { return m_YX; }
    double GetYY() const override { return m_YY; }
    double GetYOffset() const override { return m_YOffset; }
    bool IsIdentity() const override;
    bool IsRotated() const override { return m_XY != 0 || m_YX != 0; }
    bool IsInvertible() const override;
    // Raises CKAssertException when the determinant rounds to 0.
    void GetInverse(CLtGeneral& inverse) const override;
    void Reset() override;
    CPoint TransformPoint(int x, int y) const override;

    void Serialize(CArchive& ar) override;

    void Assign(const CLtBase& other);
    // This transform first, then t. Each does nothing for an identity t,
    // except Translate.
    void Append(const CLtGeneral& t);
    void Translate(const CLtTranslate& t);
    void Scale(const CLtScale& t);
    void ShearX(const CLtShearX& t);
    void ShearY(const CLtShearY& t);
    void Rotate(const CLtRotate& t);

private:
    float m_XX { 1 };
    float m_XY { 0 };
    double m_XOffset { 0 };
    float m_YX { 0 };
    float m_YY { 1 };
    double m_YOffset { 0 };
};
