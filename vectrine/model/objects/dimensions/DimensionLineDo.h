// CDimensionLineDo: a connector that measures a distance or an angle and
// shows it with extension lines, a dimension line with arrowheads and a
// text. Its ends glue to the measured objects and follow them; its router
// (one of the dimension routers) draws the lines and says where the text
// goes; its style holds the text's unit, precision and position; its text
// frame shows the measured value.
#pragma once

#include "model/objects/connectors/ConnectorDo.h"

#include <memory>

class CDimensionRouter;
class CDsBase;

class CDimensionLineDo : public CConnectorDo
{
    DECLARE_SERIAL(CDimensionLineDo)
public:
    CDimensionLineDo();
    ~CDimensionLineDo() override;

    void Serialize(CArchive& ar) override;

    CString GetTypeName() const override;
    void AddOutline(Q2DPolyPolyCurve& curves) const override;
    void ConvertToCurves(CBaseDoVector& curves) const override;
    bool IsText() const override { return true; }
    CBaseDo* CopyFrom(const CBaseDo& other) override;
    bool SetLineStyle(const QuarnGDI::CLineStyle& style, unsigned long mask) override;
    void RenderEffects(QuarnGDI::CRenderContextStack* pStack) override;
    void Render(QuarnGDI::CRenderContextStack* pStack) override;
    void RenderText(QuarnGDI::CRenderContextStack* pStack) override;
    bool HitTest(const CPoint& point, int tolerance) const override;
    // The label's frame is hit over its whole flow box, which the bounds
    // need not hold.
    bool IsHitWithinBounds() const override { return false; }
    void Relayout() override;
    void GetOutline(Q2DOutline* pOutline, int precision) const override;
    void GetCurves(Q2DPolyPolyCurve* pCurves) const override;
    bool UsesAllConnectionPoints() const override { return true; }
    void SetRouter(const CConnectorRouter* pRouter, bool rebuildGraph) override;
    void Reroute(bool rebuildGraph) override;

    const CDsBase& GetStyle() const { return *m_pStyle; }
    // Mask bit 1 replaces the style by a clone of the given one; otherwise
    // the masked fields are taken. Reroutes.
    void SetStyle(const CDsBase& style, int mask);
    CDimensionRouter* GetDimensionRouter() const;
    // The router's measurement in the style's unit and precision.
    void UpdateText();
    // The composed text's untransformed box.
    CRect GetTextBox() const;
    void PlaceText();
    void SetTextFrame(const CRect& rect, const Q2DLtGeneral& transform);
    int GetTextPosition() const;
    // The line style each route polyline is drawn with: arrowheads on the
    // dimension line (split between its halves when the text cuts it), none
    // on the extension lines. The caller owns the answer.
    QuarnGDI::CLineStyle* MakePolylineStyle(INT_PTR index) const;

protected:
    void CalcBounds() override;

private:
    // A text frame for the measurement when the object has none.
    void EnsureTextFrame();
    void ReadOlderText(CArchive& ar);
    void ReadOlderStyle(CArchive& ar, int schema);
    void TakeStyle(CDsBase* pStyle);

    std::unique_ptr<CDsBase> m_pStyle;
    int m_layoutDepth { 0 };
};
