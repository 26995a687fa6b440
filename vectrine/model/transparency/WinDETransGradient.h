// The graded transparencies: stops of levels (0..255) at ascending percent
// positions, and two to four geometry points in the holder's space.
#pragma once

#include "model/transparency/WinDETrans.h"

#include <afxcoll.h>

#include <initializer_list>
#include <vector>

class WinDETransGradient : public WinDETrans
{
    DECLARE_SERIAL(WinDETransGradient)
public:
    static constexpr int MaxPoints = 4;

    WinDETransGradient() : WinDETransGradient(TransKind_None, 0) {}

    // Base, the mode word, the levels and positions, then the points.
    void Serialize(CArchive& ar) override;

    void SetFromRect(const CRect& rect) override;
    void FromRelative(const CRect& rect) override;
    void ToRelative(const CRect& rect) override;
    void GetPoints(CPoint& p1, CPoint& p2, CPoint& p3) const override;
    void SetPoints(const CPoint& p1, const CPoint& p2, const CPoint& p3) override;
    void Transform(const CLtBase& map) override;
    // The first stop's level.
    int GetLevel() const override;
    void SetLevel(int level) override;
    // The mode word, levels and positions of any graded transparency; the
    // points only from one of this class.
    void CopyFrom(const WinDETrans& other) override;
    void Render(Kernel::CBaseBitmap* bitmap, bool asStrip, bool useGeometry, bool reuseCache) override;

    int GetStopCount() const { return int(m_levels.GetSize()); }
    int GetLevelAt(int index) const { return m_levels[index]; }
    int GetPosition(int index) const { return m_positions[index]; }
    void RemoveAllStops();
    void AddStop(int level, int position);
    // The stops as preview greys, and their positions.
    void GetPreviewStops(std::vector<COLORREF>& greys, std::vector<int>& positions) const;
    int GetPointCount() const { return m_pointCount; }
    const CPoint& GetPoint(int i) const { return m_points[i]; }
    void SetPoint(int i, const CPoint& point) { m_points[i] = point; }
    LONG GetMode() const { return m_mode; }
    void SetMode(LONG mode) { m_mode = mode; }

protected:
    WinDETransGradient(LONG kind, int pointCount);

    void SetDefaultPoints(std::initializer_list<CPoint> points);
    // The points as a swatch of the bitmap's size.
    virtual void GetSwatchPoints(int width, int height, CPoint* points) const;
    // Paints the grey stops through the kind's rasteriser.
    virtual void RenderRamp(Kernel::CBaseBitmap*, const CPoint*, const COLORREF*, const int*, int) {}
    void SerializeStops(CArchive& ar);
    void SerializePoints(CArchive& ar);
    // Stop levels given as bytes after the points by older streams.
    void ReadLevelBytes(CArchive& ar, std::initializer_list<int> positions);

    LONG m_mode { 1 };
    CWordArray m_levels;
    CWordArray m_positions;
    CPoint m_points[MaxPoints];
    int m_pointCount { 0 };
};
