// CBorderDo: a decorative border drawn behind its children round an inset
// rectangle, from a corner piece and an edge piece. The border keeps its
// width when resized without rotation: such a transformation goes into the
// inset rectangle, and only a mirror stays in the border transform.
#pragma once

#include "model/objects/ContainerDo.h"

#include <vector>

class CBorderDo : public CContainerDo
{
    DECLARE_SERIAL(CBorderDo)
public:
    enum { ContextId = 33099 };
    // Style flags.
    enum : unsigned long { StyleMirrorCorners = 0x01, StyleRotateCorners = 0x02, StyleRotateEdges = 0x08,
                           StyleStretchEdges = 0x10, StyleNoSideEdges = 0x20, StyleNoTopBottomEdges = 0x40 };
    enum { PieceCount = 4 };

    // One piece as laid out: the source piece, its rectangle in the
    // border's own space (edges swapped for a mirror) and its rotation.
    struct CPlacement
    {
        const CBaseDo* pPiece { nullptr };
        CRect rect;
        int angle { 0 };
    };

    CBorderDo();
    ~CBorderDo() override;

    void Serialize(CArchive& ar) override;

    int GetWidth() const { return m_width; }
    void SetWidth(int width);
    const CString& GetBorderName() const { return m_designName; }
    void SetBorderName(const CString& name) { m_designName = name; }
    unsigned long GetStyleFlags() const { return m_styleFlags; }
    void SetStyleFlags(unsigned long flags);
    bool GetWizardOption() const { return m_wizardOption != 0; }
    void SetWizardOption(bool on) { m_wizardOption = on ? 1 : 0; }
    const CRect& GetBorderRect() const { return m_inset; }
    void SetBorderRect(const CRect& rect);
    const Q2DLtGeneral& GetBorderTransform() const { return m_borderTransform; }
    CBaseDo* GetCornerPiece(int index) const;
    CBaseDo* GetEdgePiece(int index) const;
    void SetCornerPiece(CBaseDo* pPiece, int index);
    void SetEdgePiece(CBaseDo* pPiece, int index);
    void CopyDesign(const CBorderDo& other);
    // The pieces as laid out, corners first; forCurves uses the full width
    // for the pieces' size (conversion), else the size drawing uses.
    std::vector<CPlacement> Layout(bool forCurves) const;

    void Relayout() override;
    void OnChildrenChanged() override {}

    CString GetTypeName() const override;
    int GetContextId() const override { return ContextId; }
    void ConvertToCurves(CBaseDoVector& curves) const override;
    bool Supports3dEffects() const override { return false; }
    CBaseDo* CopyFrom(const CBaseDo& other) override;
    void Transform(const Q2DLtGeneral& t) override;
    void Render(QuarnGDI::CRenderContextStack* pStack) override;
    void RenderEffects(QuarnGDI::CRenderContextStack* pStack) override { CBaseDo::RenderEffects(pStack); }
    bool HitTest(const CPoint& point, int tolerance) const override;

protected:
    void CalcBounds() override;

private:
    // A clone of a placed piece in the border's own space.
    static CBaseDoPtr PlacePiece(const CPlacement& placement);
    void CloneDesignPieces(const CBorderDo& other);

    int m_width { 72000 };
    unsigned long m_styleFlags { 0 };
    int m_wizardOption { 0 };
    CRect m_inset { 0, 0, 0, 0 };
    CBaseDoPtr m_corners[PieceCount];
    CBaseDoPtr m_edges[PieceCount];
    Q2DLtGeneral m_borderTransform;
    CString m_designName;
};
