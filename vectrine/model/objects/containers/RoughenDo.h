// CRoughenDo: shows its first child with a rough, jagged outline. The child
// is converted to curves and densified (the base curves), and every point is
// moved sideways by a stored random amount times the amplitude (the rough
// curves, which are drawn). The random amounts are stored, so the object
// looks the same after saving, loading, moving or a change of amplitude.
#pragma once

#include "model/objects/ContainerDo.h"
#include "model/objects/PolyCurveDo.h"

#include <afxtempl.h>

#include <vector>

class Q2DOutline;

class CRoughenDo : public CContainerDo
{
    DECLARE_SERIAL(CRoughenDo)
public:
    enum { ContextId = 1544 };
    using CurveVector = std::vector<Kernel::CPtr<CPolyCurveDo>>;

    CRoughenDo();
    ~CRoughenDo() override;

    void Serialize(CArchive& ar) override;

    double GetAmplitude() const { return m_amplitude; }
    // Clamped to 1.5 times the first child's smaller side, sign kept.
    void SetAmplitude(double amplitude);
    void SetPendingAmplitude(double amplitude) { m_pendingAmplitude = ClampAmplitude(amplitude); }
    double GetPendingAmplitude() const { return m_pendingAmplitude; }
    // The base curves roughened with the pending amplitude, added to the outline.
    void GetFeedbackOutline(Q2DOutline* pOutline, int precision);
    virtual void Invalidate();
    // Brings the rough curves up to date with the child and the amplitude.
    void Update();

    const CurveVector& GetBaseCurves() const { return m_baseCurves; }
    const CurveVector& GetRoughCurves() const { return m_roughCurves; }
    const CArray<int, int>& GetRandomTable() const { return m_randomTable; }
    bool IsValid() const { return m_valid != 0; }

    void SetEffects(const CDoFX* pEffects) override;
    void InvalidateRendering() override;
    void OnChildrenChanged() override;
    void OnRemoved(CBaseDo* pChild) override;
    void Relayout() override;

    CString GetTypeName() const override;
    int GetContextId() const override { return ContextId; }
    void AddOutline(Q2DPolyPolyCurve& curves) const override;
    void ConvertToCurves(CBaseDoVector& curves) const override;
    void Set3dEffectsEnabled(bool on) override;
    void Toggle3dEffects(CRect* pInvalid, bool from) override;
    void SetDocumentRoot(Story::CRoot* pRoot) override;
    CBaseDo* CopyFrom(const CBaseDo& other) override;
    void Transform(const Q2DLtGeneral& t) override;
    void RenderEffects(QuarnGDI::CRenderContextStack* pStack) override;
    void Render(QuarnGDI::CRenderContextStack* pStack) override;
    bool HitTest(const CPoint& point, int tolerance) const override;

protected:
    void CalcBounds() override;

private:
    double ClampAmplitude(double amplitude) const;
    void Densify(CPolyCurveDo& curve) const;
    void ExtendRandomTable();
    void Roughen();
    void Rebuild3dGroup();
    // The point moved sideways of the direction toward the next point.
    CPoint Jitter(const CPoint& p0, const CPoint& p1);
    void JitterRing(CPoint* points, INT_PTR count, bool closed);

    CurveVector m_baseCurves;
    CurveVector m_roughCurves;
    CArray<int, int> m_randomTable;
    BYTE m_valid { 0 };
    int m_cursor { 0 };
    double m_amplitude { 0 };
    double m_pendingAmplitude { 0 };
};
