// Graded fills whose stops blend along transfer curves: curve i describes
// the interval ending at stop i (curve 0 only position 0), and the stop's
// position is the curve's last x. No separate positions are kept.
#pragma once

#include "model/fills/WinDEFillGradient.h"

class CColourCurve;

class WinDEFillColourCurve : public WinDEFillGradient
{
    DECLARE_SERIAL(WinDEFillColourCurve)
public:
    WinDEFillColourCurve() : WinDEFillColourCurve(FillKind_None, 0) {}
    ~WinDEFillColourCurve() override;

    // Base, the stop colours, an empty position array, the curves, the points.
    void Serialize(CArchive& ar) override;
    void Render(Kernel::CBaseBitmap* bitmap, bool asStrip, bool useGeometry, bool reuseCache) override;
    void CopyFrom(const WinDEFill& other) override;

    void GetPositions(std::vector<int>& out) const override { out.clear(); }
    int GetPosition(int index) const override;
    int MoveStop(int, int) override { return 0; }
    void CopyStops(const WinDEFillGradient& from) override;
    void ResetStops() override;
    void RemoveAllStops() override;
    // Count, colours and each curve's end position.
    bool IsEqualStops(const WinDEFillGradient& other) const override;

    const CColourCurve& GetCurve(int index) const;
    // Copies every curve into consecutive elements of the array; returns the count.
    int CopyCurvesTo(CColourCurve* curves) const;
    // Appends a stop with the curve of the interval ending at it.
    void AddStop(const CRefColour& colour, const CColourCurve& curve);

protected:
    WinDEFillColourCurve(LONG kind, int pointCount);

    virtual void RenderCurves(Kernel::CBaseBitmap*, const CPoint*, const COLORREF*, const CColourCurve*, int) {}
    // A plain fill's stops as straight transfer curves.
    void CopyStopsAsCurves(const WinDEFillGradient& from);
    // Two stops at 0 and 100 joined by a straight curve.
    void AddStraightStops(const CRefColour& first, const CRefColour& last);

    CObArray m_curves;  // owned CColourCurve
};
