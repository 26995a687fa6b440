// One segment of the curve that the paintbrush fits to a sampled stroke: a
// cubic Bezier standing for the stretch of the stroke between the stroke
// parameters t0 and t1.
#pragma once

#include <Q2DParametricBezier.h>

#include <afxtempl.h>
#include <atltypes.h>

class ParametricBezier : public Q2DParametricBezier
{
public:
    ParametricBezier(double t0, double t1) : m_t0(t0), m_t1(t1) {}

    double GetStart() const { return m_t0; }
    double GetEnd() const { return m_t1; }

    // The largest whole distance between a sample of the stretch and the
    // segment's point for that sample's parameter, and in index the first
    // sample that reaches it; 0 and 0 when no sample lies in the stretch.
    // The parameters are those of the points at the same indices, rising.
    int MaxDeviation(const CArray<CPoint>& points, const CArray<double>& parameters, int& index) const;

private:
    double m_t0;
    double m_t1;
};
