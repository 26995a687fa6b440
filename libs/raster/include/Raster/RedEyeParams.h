// CRedEyeParams (filter type 23): the places of a picture where red eyes are
// to be taken out, as pixel points and pixel rectangles. A point stands for
// the square of PointReach pixels either side of it. Within those places a
// pixel counts as red eye when its red is above 64 and more than one and a
// half times both its green and its blue; its red then becomes the mean of
// its green and blue. Other pixels, alpha, and everything outside the places
// stay. It works on 24- and 32-bit pixels.
#pragma once

#include "FilterParams.h"

#include <vector>

class CRedEyeParams : public CFilterParams
{
    DECLARE_SERIAL(CRedEyeParams)
public:
    enum { PointReach = 8 };

    CRedEyeParams() = default;

    int GetType() const override { return TypeRedEye; }
    CRedEyeParams* Clone() const override { return new CRedEyeParams(*this); }
    CEffectFilter* CreateFilter() const override;
    bool IsEqual(const CFilterParams& other) const override;
    void Serialize(CArchive& ar) override;

    void AddPoint(const CPoint& point) { m_points.push_back(point); }
    // Normalised as it is added.
    void AddRect(const CRect& rect);
    const std::vector<CPoint>& GetPoints() const { return m_points; }
    const std::vector<CRect>& GetRects() const { return m_rects; }
    // Every place as a rectangle of pixels (right and bottom excluded).
    std::vector<CRect> GetAreas() const;

private:
    std::vector<CPoint> m_points;
    std::vector<CRect> m_rects;
};
