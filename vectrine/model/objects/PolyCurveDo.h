// CPolyCurveDo: the line and curve object: sub-curves of Bezier and straight
// segments, open or closed, drawn with a filled object's attributes. The
// curves are kept in local coordinates with a geometry transform: scale goes
// into the nodes and the rest of each transformation into the transform, so
// rotated and sheared curves keep their shape and handles exact.
#pragma once

#include "model/objects/CurveEditInterface.h"
#include "model/objects/FilledDo.h"
#include "model/objects/OptionalTransform.h"

#include <Q2DPolyCurve.h>

#include <atomic>

class Q2DCurve;
class Q2DPolyPolygon;

class CPolyCurveDo : public CFilledDo, public CCurveEditInterface
{
    DECLARE_SERIAL(CPolyCurveDo)
public:
    CPolyCurveDo() = default;
    explicit CPolyCurveDo(const Q2DPolyCurve& curves);
    explicit CPolyCurveDo(const Q2DCurve& curve);
    // The polygons as sub-curves, each closed when asked.
    CPolyCurveDo(const Q2DPolyPolygon& polygons, bool close);
    // The curves of any object (converted); its attributes when asked.
    CPolyCurveDo(const CBaseDo& object, bool copyAttributes);
    ~CPolyCurveDo() override;

    void Serialize(CArchive& ar) override;

    // Curve editing.
    bool IsCurveEditable() const override { return true; }
    const Q2DPolyCurve* GetEditCurves() const override;
    Q2DPolyCurve* BeginCurveEdit() override;
    void EndCurveEdit() override { InvalidateAll(); }

    CString GetTypeName() const override;
    void ConvertToCurves(CBaseDoVector& curves) const override;
    bool HasSnapPoints() const override { return true; }
    bool CanConnect() const override;
    const Q2DLtGeneral& GetTransform() const override { return m_geometryTransform; }
    CRect GetLocalBox(bool withLine) const override;
    void SetCanConnect(bool on) override;
    CBaseDo* CopyFrom(const CBaseDo& other) override;
    void Transform(const Q2DLtGeneral& t) override;
    bool IsCurveClosed() const override;
    // Worked out on the first draw after the curves, their placement or
    // the bounds last changed, and kept until the next change.
    double GetShareOfBox() const override;
    void InvalidateCaches() override;
    void GetOutline(Q2DOutline* pOutline, int precision) const override;
    bool GetOutlineBBox(int precision, CRect& box) const override;
    void PrefetchForBounds(int step) const override;
    void GetCurves(Q2DPolyPolyCurve* pCurves) const override;
    // Every sub-curve has at most two nodes.
    virtual bool IsLineSegments() const;

    int GetCurveCount() const { return static_cast<int>(m_curves.GetSize()); }
    const Q2DPolyCurve& GetLocalCurves() const { return m_curves; }
    void DropTransformedCache() { m_pTransformed.reset(); }
    bool IsHorizontalLine() const;
    bool IsVerticalLine() const;

    bool SavePlacement(std::vector<double>& placement) const override;
    void RestorePlacement(const double*& from) override;
    bool MovesBackExactly(const CSize& offset) const override;

protected:
    bool BoundsFollowMove(const CSize& offset) const override;

private:
    // The curves under the geometry transform, made for the caller; null
    // when the local curves or the editing copy already are placed.
    std::unique_ptr<Q2DPolyCurve> PlacedCurves() const;
    // GetShareOfBox worked out in full.
    double WorkOutShareOfBox() const;

    Q2DPolyCurve m_curves;
    COptionalTransform m_geometryTransform;  // held once it is not the identity
    mutable std::unique_ptr<Q2DPolyCurve> m_pTransformed;
    int m_autoConnect { 1 };
    // GetShareOfBox's answer, kNoShareKept until asked; tiles drawn on
    // several threads may each work it out, and all store the same value.
    static constexpr double kNoShareKept = -2;
    mutable std::atomic<double> m_shareOfBox { kNoShareKept };
};
