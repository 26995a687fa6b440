// CLineStyleCalligraphic: a line drawn by a flat nib of the style's width
// held at a fixed angle (hundredths of a degree, anticlockwise on the page
// from 3 o'clock; new ones 4500). Where the path runs along the nib the line
// is thin, across it the full width: a path at angle a is |sin(a - nib)|
// times the width across. The ends are the nib's edge.
#pragma once
#include "LineStyle.h"

namespace QuarnGDI {

class CLineStyleCalligraphic : public CLineStyle {
    DECLARE_SERIAL(CLineStyleCalligraphic)
public:
    explicit CLineStyleCalligraphic(double width = 0) : CLineStyle(width) {}
    CLineStyleCalligraphic(const CLineStyleCalligraphic &other) : CLineStyle(other), m_angle(other.m_angle) {}

    int GetNibAngle() const { return m_angle; }
    // Wrapped into 0..35999.
    void SetNibAngle(int angle);

    CLineStyle *Clone() const override { return new CLineStyleCalligraphic(*this); }
    UINT GetHash() const override;
    // The nib turns with the transform; its width scales.
    void Transform(const Q2DLtBase &t) override;
    void Serialize(CArchive &ar) override;
    // The nib's quads are built from shifted points.
    bool IsShiftExact() const override { return false; }

protected:
    void StrokePath(const double *xy, int n, bool closed, const Q2DLtGeneral &toOutput, CStrokeSink &sink,
                    double tolerance) const override;
    bool SameKindSettings(const CLineStyle &other) const override;
    void TweenKindSettings(const CLineStyle &from, const CLineStyle &to, double t) override;

private:
    int m_angle { 4500 };
};

}  // namespace QuarnGDI
