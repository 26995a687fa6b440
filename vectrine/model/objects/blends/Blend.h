// CBlend: turns two drawing objects into a Blend Group: the first object,
// intermediate steps whose outlines, fills, line fills, transparencies and
// line styles change evenly from the first to the second, and the second.
// Made for one blend and dropped afterwards.
#pragma once

#include "model/objects/ObjectsForward.h"

#include <Common/Interpolater.h>
#include <Kernel/Ptr.h>
#include <Q2DLtGeneral.h>
#include <QuarnGDI/QuarnGDIForward.h>
#include <atltypes.h>

class Q2DCurve;
class Q2DPolyCurve;

class CBlend
{
public:
    // Steps objects between the two (copies the caller took out of the
    // document; they become the group's first and last children).
    CBlend(CBaseDo* pFrom, CBaseDo* pTo, int steps);
    ~CBlend();
    CBlend(const CBlend&) = delete;
    CBlend& operator=(const CBlend&) = delete;

    // Where both objects' closed outlines start their interpolation (by
    // default each one's left, bottom corner).
    void SetAlignmentPoints(const CPoint& from, const CPoint& to);
    CBaseDoPtr CreateGroup();

    // Maps anything inside r into a 5000 x 5000 miniature centred where t
    // puts r's centre. An axis with no extent is kept as it is.
    static Q2DLtGeneral ShrinkTransform(const Q2DLtBase& t, const CRect& r);
    // One sub-curve between two, at the fraction of the interpolater.
    static Q2DCurve* TweenCurve(const Q2DCurve& s1, const Q2DCurve& s2, const QCInterpolater& interpolater);

private:
    void EqualiseObjectCounts();
    static void PadObjects(CBaseDoVector& fewer, const CBaseDoVector& more);
    CBaseDoPtr MakeSteps();
    CBaseDoPtr MakeStep();
    CBaseDoPtr MakeStepObject(size_t index);
    QuarnGDI::CFill* TweenFill(const CRect& stepBox, const QuarnGDI::CFill& a, const CRect& boxA,
                               const QuarnGDI::CFill& b, const CRect& boxB) const;
    Kernel::CPtr<CPolyCurveDo> TweenCurves(const CBaseDo& a, const CBaseDo& b) const;
    static void EqualiseCurveCounts(Q2DPolyCurve& c1, Q2DPolyCurve& c2);
    static void AlignStart(Q2DCurve& curve, const CPoint& point);

    CBaseDoVector m_fromCurves;
    CBaseDoVector m_toCurves;
    CBaseDoPtr m_from;
    CBaseDoPtr m_to;
    int m_steps;
    Kernel::CPtr<QCInterpolater> m_interpolater;
    CPoint m_fromCorner { 0, 0 };
    CPoint m_toCorner { 0, 0 };
};
