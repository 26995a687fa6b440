// CRotate3dDo: a container that shows its children turned in three
// dimensions about the centre of their bounds and projected back onto the
// page with perspective. The children keep their flat geometry: bounds are
// projected, drawing warps the children's raster, conversion to curves
// projects their nodes. Angles are degrees; the perspective runs 0..1.
#pragma once

#include "model/base/RotationMatrix.h"
#include "model/objects/ContainerDo.h"

class Q2DOutline;

class CRotate3dDo : public CContainerDo
{
    DECLARE_SERIAL(CRotate3dDo)
public:
    enum { ContextId = 1536 };
    enum { PresetCount = 10 };

    CRotate3dDo();
    ~CRotate3dDo() override;

    void Serialize(CArchive& ar) override;

    CRotationVector GetAngles() const { return m_angles; }
    double GetPerspective() const { return m_perspective; }
    int GetPreset() const { return m_preset; }
    // Normalised: one turn added or taken away, and an edge-on x or y
    // angle of 90 or 270 moved on by a degree.
    void SetAngles(double x, double y, double z);
    void SetAngles(const CRotationVector& angles) { SetAngles(angles.x, angles.y, angles.z); }
    void SetPerspective(double perspective);
    // What the 3-D tool shows while dragging.
    void SetPendingAngles(double x, double y, double z);
    void SetPendingPerspective(double perspective) { m_perspectiveInUse = perspective; }
    void GetFeedbackOutline(Q2DOutline* pOutline);
    void ApplyPreset(int index);
    // Puts back a state read earlier (preset, angles, perspective) exactly.
    void RestoreState(int preset, const CRotationVector& angles, double perspective);
    // This object's angles and perspective become preset 1 for every document.
    void RememberAsDefault();
    static CRotationVector GetPresetAngles(int index);
    void RotateInPlane(const Q2DLtBase& t, float degrees);
    // A point of the children's plane as the container shows it (after
    // SetUpProjection).
    CPoint Project(double x, double y) const;
    void SetUpProjection() { SetUpProjection(m_angles, m_perspective); }

    bool IsObjectHolder(int type) const override { return type != 4; }
    void OnChildrenChanged() override;

    CString GetTypeName() const override;
    int GetContextId() const override { return ContextId; }
    void AddOutline(Q2DPolyPolyCurve& curves) const override;
    void ConvertToCurves(CBaseDoVector& curves) const override;
    bool Supports3dEffects() const override { return false; }
    CBaseDo* CopyFrom(const CBaseDo& other) override;
    void Transform(const Q2DLtGeneral& t) override;
    void Render(QuarnGDI::CRenderContextStack* pStack) override;

protected:
    void CalcBounds() override;

private:
    void SetUpProjection(const CRotationVector& angles, double perspective) const;
    void RenderChild(QuarnGDI::CRenderContextStack* pStack, CBaseDo* pChild) const;

    int m_preset { 0 };
    CRotationVector m_angles;
    double m_perspective { 0.5 };
    // The projection of the last set-up, and what it was made from.
    mutable CRotationVector m_anglesInUse;
    mutable double m_perspectiveInUse { 0 };
    mutable CRotationMatrix m_matrix;
    mutable double m_focal { 1 };
    mutable double m_cx { 0 }, m_cy { 0 };
};
