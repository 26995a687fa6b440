// The graded fills: colour stops (colours with ascending percent positions,
// first 0 and last 100) and two to four geometry points, whose space is the
// holder's (document units, or per-mille of a box while detached). Each
// kind paints its ramp through its rasteriser.
#pragma once

#include "model/fills/WinDEFill.h"

#include <afxcoll.h>

#include <vector>

class WinDEFillGradient : public WinDEFill
{
    DECLARE_SERIAL(WinDEFillGradient)
public:
    static constexpr int MaxPoints = 4;

    // White at 0, black at 100.
    WinDEFillGradient() : WinDEFillGradient(FillKind_None, 0) {}
    ~WinDEFillGradient() override;

    // Base, the stop colours and the stop positions, then the points.
    void Serialize(CArchive& ar) override;

    bool IsGradient() const override { return true; }
    void SetFromRect(const CRect& rect) override;
    void ToRelative(const CRect& rect) override;
    void FromRelative(const CRect& rect) override;
    void Transform(const CLtBase& map) override;
    void GetPoints(CPoint& p1, CPoint& p2, CPoint& p3) const override;
    void SetPoints(const CPoint& p1, const CPoint& p2, const CPoint& p3) override;
    void Render(Kernel::CBaseBitmap* bitmap, bool asStrip, bool useGeometry, bool reuseCache) override;
    void CopyFrom(const WinDEFill& other) override;
    // Kind, stops and points.
    bool IsEqual(const WinDEFill& other) const override;
    bool ForEachColour(const ColourVisitor& visitor) override;

    // Stop colours resolved, without and with the shade.
    virtual void GetColours(std::vector<COLORREF>& out) const;
    virtual void GetShadedColours(std::vector<COLORREF>& out) const;
    virtual void GetPositions(std::vector<int>& out) const;
    virtual int GetPosition(int index) const;
    // Moves a stop to a free position keeping the order; returns its new index.
    virtual int MoveStop(int index, int position);
    virtual void CopyStops(const WinDEFillGradient& from);
    // Black at 0, white at 100.
    virtual void ResetStops();
    virtual void RemoveAllStops();
    virtual bool IsEqualStops(const WinDEFillGradient& other) const;

    int GetStopCount() const { return int(m_colours.GetSize()); }
    const CRefColour& GetStopColour(int index) const;
    CRefColour& GetStopColour(int index);
    // Appends a stop (positions are the caller's to keep ascending).
    void AddStop(const CRefColour& colour, int position);
    int GetPointCount() const { return m_pointCount; }
    const CPoint& GetPoint(int i) const { return m_points[i]; }
    void SetPoint(int i, const CPoint& point) { m_points[i] = point; }

protected:
    WinDEFillGradient(LONG kind, int pointCount);

    // Points as pixel coordinates of a swatch of the bitmap's size.
    virtual void GetSwatchPoints(int width, int height, CPoint* points) const;
    // The fill's own points, or the swatch's for the bitmap.
    void GetRenderPoints(const Kernel::CBaseBitmap& bitmap, bool useGeometry, CPoint* points) const;
    // Paints the ramp through the kind's rasteriser.
    virtual void RenderRamp(Kernel::CBaseBitmap*, const CPoint*, const COLORREF*, const int*, int) {}
    // The default points as per-mille of a box.
    void SetDefaultPoints(std::initializer_list<CPoint> points);
    void SerializePoints(CArchive& ar);
    // What follows the stops: the points, and a kind's own fields around them.
    virtual void SerializeGeometry(CArchive& ar) { SerializePoints(ar); }
    void SerializeStops(CArchive& ar);

    CObArray m_colours;  // owned CRefColour
    CWordArray m_positions;
    CPoint m_points[MaxPoints];
    int m_pointCount { 0 };
};
