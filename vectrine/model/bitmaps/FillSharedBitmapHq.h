// A bitmap fill over a shared bitmap that remembers the rectangle it was
// placed on and every transform since, so that a fill nobody has edited can
// be drawn from the full picture at full quality.
#pragma once

#include "model/bitmaps/FillSharedBitmap.h"

#include <Q2DLtGeneral.h>

class CFillSharedBitmapHq : public CFillSharedBitmap
{
    DECLARE_SERIAL(CFillSharedBitmapHq)
public:
    // The default picture, untouched, no transform.
    CFillSharedBitmapHq();
    // The picture placed over the rectangle with the fill's default controls.
    CFillSharedBitmapHq(CSharedBitmap* pShared, const CRect& placement);
    CFillSharedBitmapHq(const CFillSharedBitmapHq& other);
    ~CFillSharedBitmapHq() override;

    QuarnGDI::CFill* Clone() const override { return new CFillSharedBitmapHq(*this); }
    // Also the placement, the transform and the untouched flag.
    bool operator==(const QuarnGDI::CFill& other) const override;
    void Serialize(CArchive& ar) override;
    // The fill's transform, then t after what was gathered so far.
    void Transform(const Q2DLtBase& t) override;
    using CFillSharedBitmap::Transform;

    // An edit of the control points: one that moves any point leaves the
    // fill touched for good.
    virtual void SetControlPoints(const CPoint& p0, const CPoint& p1, const CPoint& p2);

    bool IsUntouched() const { return m_bUntouched; }
    const CRect& GetPlacement() const { return m_placement; }
    const Q2DLtGeneral& GetTransform() const { return m_transform; }
    // Untouched, not recoloured and not tiled inverted.
    bool CanDrawHighQuality() const;

private:
    CRect m_placement;
    Q2DLtGeneral m_transform;
    bool m_bUntouched { true };
};
