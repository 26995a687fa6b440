// The envelope record of older documents: a rectangle whose four sides are
// cubic Bezier edges, kept as one closed curve of 13 points (top, right,
// bottom and left edges from the top-left node round) and each edge's cubic
// in power form for the per-pixel mapping.
#pragma once

#include "model/base/Curve.h"
#include "model/objects/ObjectWa.h"

// One edge: its four points and, per axis, a t^3 + b t^2 + c t + p0.
struct CEnvelopeEdge
{
    POINT points[4] {};
    long ax { 0 }, ay { 0 };
    long bx { 0 }, by { 0 };
    long cx { 0 }, cy { 0 };

    void Set(const POINT* edge);
};

class CEnvelope : public CObjectWa
{
    DECLARE_SERIAL(CEnvelope)
public:
    // The bounds (0, 0, 16384, 16384) with straight sides.
    CEnvelope();
    CEnvelope(const CEnvelope& other) : CObjectWa() { *this = other; }
    CEnvelope& operator=(const CEnvelope& other);

    // From the first curve; MFC's invalid-argument exception without one.
    void BuildEdges();
    // Maps the curves from the old bounds onto the rectangle.
    void SetBounds(const RECT& bounds);
    const CRect& GetBounds() const { return m_bounds; }
    CCurveList& GetCurves() { return m_curves; }
    const CCurveList& GetCurves() const { return m_curves; }
    const CEnvelopeEdge& GetLeftEdge() const { return m_left; }
    const CEnvelopeEdge& GetTopEdge() const { return m_top; }
    const CEnvelopeEdge& GetRightEdge() const { return m_right; }
    const CEnvelopeEdge& GetBottomEdge() const { return m_bottom; }

    void Serialize(CArchive& ar) override;

    // The older layout kept each edge's midpoint: 25 points become 13.
    static void ConvertFrom25Points(CCurve& curve);

private:
    CCurveList m_curves;
    CRect m_bounds { 0, 0, 16384, 16384 };
    CEnvelopeEdge m_left;
    CEnvelopeEdge m_top;
    CEnvelopeEdge m_right;
    CEnvelopeEdge m_bottom;
};
