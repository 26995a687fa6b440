// A QuickShape source: one shape of the QuickShapes library filled with a fill
// at a transparency, in a centred square of the project frame or over all of
// it, carried through any transform the placement offers.
#pragma once

#include "effects/SourceParams.h"

#include <Q2DLtScale.h>

class Q2DQuickShape;

namespace QuarnGDI {
class CFill;
}

namespace QuarnAV::Sources {

class CQuickShapeParams final : public CSourceParams
{
public:
    // The library's first kind, a solid white fill at full opacity.
    CQuickShapeParams();
    CQuickShapeParams(const CQuickShapeParams& other);
    CQuickShapeParams& operator=(const CQuickShapeParams& other);
    ~CQuickShapeParams() override;

    // Schema 10: the set part, the scale, the shape, fill and transparency as
    // objects, the two scale factors and the aspect flag.
    void Serialize(CArchive& ar) override;
    CQuickShapeParams* Clone() const override { return new CQuickShapeParams(*this); }
    CParams* TweenParams(double t, const CParams* other) const override;
    CParamsTarget* CreateTarget() const override;
    bool SetIntoTarget(CParamsTarget* target) const override;
    // Any transform: the shape is drawn through all of it.
    bool Transform(const Q2DLtPlanar& t, Q2DLtPlanar& taken) override;
    bool Scale(double, double) override { return true; }
    bool IsUsingProgress() const override { return true; }
    // A frame depends on nothing but the set.
    bool IsResultCached() const override { return true; }
    CRect GetBBox(const CDIBFormat&, double) const override { return CRect(0, 0, 0, 0); }
    // The shape rectangle through the accepted transform.
    CRect GetSourceRect() const override;
    bool operator==(const CSourceParams& other) const override;
    bool operator==(const CQuickShapeParams& other) const;
    using CSourceParams::operator==;

    Q2DQuickShape* GetQuickShape() { return m_shape; }
    const Q2DQuickShape* GetQuickShape() const { return m_shape; }
    // Keeps a copy.
    void ReplaceQuickShape(const Q2DQuickShape& shape);
    // The library's kind at index, unless it is the current kind (whose
    // parameters stay); an index outside the library changes nothing.
    void SetType(int index);
    const QuarnGDI::CFill* GetFill() const { return m_fill; }
    const QuarnGDI::CFill* GetTrans() const { return m_trans; }
    void SetFill(const QuarnGDI::CFill* fill);
    void SetTrans(const QuarnGDI::CFill* trans);
    bool GetProjectAspect() const { return m_projectAspect; }
    void SetProjectAspect(bool whole) { m_projectAspect = whole; }
    double GetScaleX() const { return m_scaleX; }
    double GetScaleY() const { return m_scaleY; }
    void SetScaleXY(double x, double y)
    {
        m_scaleX = x;
        m_scaleY = y;
    }

    // The whole frame, or the largest square centred in it.
    CRect GetQSRect() const;

private:
    Q2DLtScale m_scale;
    Q2DQuickShape* m_shape { nullptr };
    QuarnGDI::CFill* m_fill { nullptr };
    QuarnGDI::CFill* m_trans { nullptr };
    double m_scaleX { 1.0 };
    double m_scaleY { 1.0 };
    bool m_projectAspect { false };
};

} // namespace QuarnAV::Sources
