// CEnvelopeDo: a container that distorts its children through an envelope
// mapping their undistorted box onto a curved shape. The children keep
// their own geometry; the envelope applies whenever they are outlined,
// measured, drawn or converted. The envelope tools edit the shape through
// the curve-edit interface.
#pragma once

#include "model/objects/ContainerDo.h"
#include "model/objects/CurveEditInterface.h"

#include <Q2DEnvelope.h>

class Q2DOutline;

class CEnvelopeDo : public CContainerDo, public CCurveEditInterface
{
    DECLARE_SERIAL(CEnvelopeDo)
public:
    enum { ContextId = 32971 };
    // Flattening tolerance of distorted outlines (1/25 inch).
    static constexpr double DistortTolerance = 2880;

    CEnvelopeDo();
    ~CEnvelopeDo() override;

    void Serialize(CArchive& ar) override;

    const Q2DEnvelope& GetEnvelope() const { return *m_envelope; }
    void SetEnvelope(const Q2DEnvelope& envelope);
    const Q2DLtGeneral& GetEnvelopeTransform() const { return m_envelopeTransform; }
    int GetStyleIndex() const { return m_styleIndex; }
    void SetStyleIndex(int index) { m_styleIndex = index; }
    // Puts back an envelope taken earlier (with GetEnvelope) exactly as it
    // was: fitted and moved already, so neither is done again.
    void RestoreEnvelope(const Q2DEnvelope& envelope, int styleIndex);
    // The envelope's box becomes the children's undistorted box.
    void Refit();
    // The outline through the envelope.
    void Distort(Q2DOutline& outline) const;

    // Curve editing: the envelope's own shape.
    bool CanCloseCurves() const override { return false; }
    bool CanBreakCurves() const override { return false; }
    bool CanChangeNodeType() const override { return false; }
    bool IsCurveEditable() const override { return true; }
    const Q2DPolyCurve* GetEditCurves() const override;
    Q2DPolyCurve* BeginCurveEdit() override;
    void EndCurveEdit() override;

    // Child list.
    bool IsObjectHolder(int type) const override { return type != 4; }
    void OnChildrenChanged() override;
    void OnRemoved(CBaseDo* pChild) override;
    void Relayout() override;

    CString GetTypeName() const override;
    int GetContextId() const override { return ContextId; }
    void AddOutline(Q2DPolyPolyCurve& curves) const override;
    void ConvertToCurves(CBaseDoVector& curves) const override;
    void Set3dEffectsEnabled(bool on) override;
    CBaseDo* CopyFrom(const CBaseDo& other) override;
    bool SetLineStyle(const QuarnGDI::CLineStyle& style, unsigned long mask) override;
    void Render(QuarnGDI::CRenderContextStack* pStack) override;
    void Transform(const Q2DLtGeneral& t) override;
    void Toggle3dEffects(CRect* pInvalid, bool from) override;

protected:
    void CalcBounds() override;

private:
    // The child's filled objects (itself, or what it converts to); text is converted.
    static void FilledParts(const CBaseDo* pChild, std::vector<Kernel::CPtr<CFilledDo>>& parts);
    CRect ChildBounds(const CBaseDo* pChild, bool distort, int kind) const;
    CRect ChildrenBounds(bool distort, int kind) const;
    CRect UndistortedBox() const;
    void DrawEnveloped(QuarnGDI::CRenderContextStack* pStack, const CBaseDo* pObject) const;
    void DrawFilledEnveloped(QuarnGDI::CRenderContextStack* pStack, const CFilledDo& object) const;
    // A clone of the fill with its control points through the envelope.
    QuarnGDI::CFill* DistortFill(const QuarnGDI::CFill& fill) const;

    Kernel::CPtr<Q2DEnvelope> m_envelope;
    int m_styleIndex { 1 };
    Q2DLtGeneral m_envelopeTransform;
    CBaseDo* m_pDrawing { nullptr };
    CBaseDoVector m_3dPieces;
};
