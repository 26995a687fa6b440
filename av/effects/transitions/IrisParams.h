// A rectangle or an ellipse growing from the centre of each cell of a grid of
// RepeatX x RepeatY cells, until together they cover the frame. Polygons in
// 1/16 pixel. The centre fields are kept but every shape grows from its cell's centre.
#pragma once

#include "effects/CompositorParams.h"

class Q2DPolyPolygon;
class Q2DLtGeneral;

namespace QuarnAV::Compositors {

class CIrisParams : public CCompositorParams
{
public:
    static constexpr LONG s_nSchema = 10;
    // Grids of more cells draw nothing: fuzzing found 4608 ellipses taking seconds.
    static constexpr LONGLONG s_nMaxCells = 4096;
    enum Shape : LONG { Shape_Rectangle = 0, Shape_Ellipse = 1 };

    CIrisParams() = default;
    CIrisParams(const CIrisParams&) = default;
    CIrisParams& operator=(const CIrisParams&) = default;
    ~CIrisParams() override = default;

    void Serialize(CArchive& ar) override;
    CIrisParams* Clone() const override { return new CIrisParams(*this); }
    CParams* TweenParams(double t, const CParams* other) const override;
    CParamsTarget* CreateTarget() const override;
    bool SetIntoTarget(CParamsTarget* target) const override;
    bool operator==(const CCompositorParams& other) const override;
    using CCompositorParams::operator==;
    bool Scale(double factor) override;
    bool Scale(double sx, double sy) override;
    void GetShape(Q2DPolyPolygon& polygons, Q2DLtGeneral& transform) const;

    // The box that just covers a cell of that size; the box of a cell at the
    // progress; a square about the box's centre when constrained.
    CSize GetMaxShapeSize(const CSize& cell) const;
    CRect GetLogShapeBox(const CRect& cell) const;
    CRect GetConstrainedBox(const CRect& box) const;

    void SetFeather(double feather) { m_feather = feather; }
    double GetFeather() const { return m_feather; }
    void SetShape(LONG shape) { m_shape = shape; }
    LONG GetShape() const { return m_shape; }
    void SetRepeatX(LONG repeat) { m_repeatX = repeat; }
    LONG GetRepeatX() const { return m_repeatX; }
    void SetRepeatY(LONG repeat) { m_repeatY = repeat; }
    LONG GetRepeatY() const { return m_repeatY; }
    void SetCentreX(double x) { m_centreX = x; }
    double GetCentreX() const { return m_centreX; }
    void SetCentreY(double y) { m_centreY = y; }
    double GetCentreY() const { return m_centreY; }
    void SetConstrain(bool constrain) { m_constrain = constrain; }
    bool IsConstrain() const { return m_constrain; }

private:
    double m_feather { 0 };
    LONG m_shape { Shape_Rectangle };
    LONG m_repeatX { 1 };
    LONG m_repeatY { 1 };
    double m_centreX { 0.5 };
    double m_centreY { 0.5 };
    bool m_constrain { false };
};

} // namespace QuarnAV::Compositors
