// The older base library's transforms: x' = XX x + XY y + XOffset,
// y' = YX x + YY y + YOffset, seen only through virtual getters. Mapped
// coordinates round half away from zero (RoundToInt).
#pragma once

#include <afx.h>
#include <atltypes.h>

class CArrayPoint;
class CArrayPolyPoint;
class CLtGeneral;
class CPolyPointList;
class Q2DLtGeneral;

// Halves away from zero; saturates at the ends of the 32-bit range.
int RoundToInt(double value);

class CLtBase : public CObject
{
    DECLARE_DYNAMIC(CLtBase)
public:
    virtual double GetXX() const { return 1; }
    virtual double GetXY() const { return 0; }
    virtual double GetXOffset() const { return 0; }
    virtual double GetYX() const { return 0; }
    virtual double GetYY() const { return 1; }
    virtual double GetYOffset() const { return 0; }
    virtual bool IsIdentity() const { return false; }
    virtual bool IsRotated() const { return GetXY() != 0 || GetYX() != 0; }
    virtual bool IsInvertible() const { return true; }
    virtual void GetInverse(CLtGeneral& inverse) const = 0;
    virtual void Reset() {}
    virtual void TransformPoints(POINT* destination, const POINT* source, int n) const;
    virtual CPoint TransformPoint(int x, int y) const;
    virtual CRect TransformRect(const RECT& rect) const;

    // Without rounding.
    void TransformPointD(double x, double y, double& outX, double& outY) const;
    // The mapped difference of (0, 0) and (width, height), rounded.
    CSize TransformSize(int width, int height) const;
    // The length of a mapped vertical run of that length.
    int TransformLength(int length) const;
    // Destination and source may be the same.
    void TransformArray(CArrayPoint& destination, const CArrayPoint& source) const;
    void TransformArray(CArrayPolyPoint& destination, const CArrayPolyPoint& source) const;
    void TransformArray(CPolyPointList& destination, const CPolyPointList& source) const;
    Q2DLtGeneral ToGeometry() const;

protected:
    CLtBase() = default;
};
