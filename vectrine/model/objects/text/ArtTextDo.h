// CArtTextDo: artistic ("free") text: a filled object whose whole content is
// a text frame. Outline, bounds, drawing, hit testing, transforms and text
// edits all go to the frame; the object's own fill, line and transparency
// are the brush, pen and transparency the text is drawn under.
#pragma once

#include "model/objects/FilledDo.h"

#include <vector>

class QCCmd;
namespace Story {
class CGlyphAttsDelta;
class CParaAttsDelta;
}

class CArtTextDo : public CFilledDo
{
    DECLARE_SERIAL(CArtTextDo)
public:
    CArtTextDo();
    ~CArtTextDo() override;

    void Serialize(CArchive& ar) override;
    CString GetTypeName() const override;
    int GetContextId() const override;
    void AddOutline(Q2DPolyPolyCurve& curves) const override;
    void ConvertToCurves(CBaseDoVector& curves) const override;
    bool IsDegenerate() const override;
    bool IsText() const override { return true; }
    bool IsClosed() const override { return false; }
    const Q2DLtGeneral& GetTransform() const override;
    CRect GetLocalBox(bool withLine) const override;
    CPoint GetAnchorPoint() const override;
    bool HasStoryPermission(int type) const override;
    void SetBounds(const CRect& rect) override;
    void Render(QuarnGDI::CRenderContextStack* pStack) override;
    void PrefetchHeld(int step) const override;
    void RenderText(QuarnGDI::CRenderContextStack*) override {}
    void Transform(const Q2DLtGeneral& t) override;
    void TransformEffects(const Q2DLtGeneral& t) override;
    bool IsCurveClosed() const override { return true; }
    void GetCurves(Q2DPolyPolyCurve* pCurves) const override;
    void GetOutlineNear(Q2DOutline* pOutline, int precision, const CRect& around) const override;
    bool SavePlacement(std::vector<double>& placement) const override;
    void RestorePlacement(const double*& from) override;
    void SetTextAtt(CTextAtt* pTextAtt) override;

    bool IsEmpty() const;
    void SetText(const CString& text);
    void MoveOriginTo(int x, int y);
    void SetVAlign(int align);
    void ApplyCommand(QCCmd* pCmd);
    void ApplyParaDelta(Story::CParaAttsDelta* pDelta);
    void ApplyGlyphDelta(Story::CGlyphAttsDelta* pDelta);

protected:
    void CalcBounds() override;
    bool BoundsFollowMove(const CSize& offset) const override;
};
