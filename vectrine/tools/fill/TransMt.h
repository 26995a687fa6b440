// CTransMt: the transparency tool. It edits the selected object's
// transparency with the fill editors (a transparency is a fill whose colours
// are opacity levels); while it is current, the opacity pane's level goes to
// the transparency it edits.
#pragma once

#include "tools/fill/FillTransMt.h"

class CTransMt : public CFillTransMt
{
    DECLARE_DYNCREATE(CTransMt)
public:
    enum Kind { KindSolid, KindLinear, KindConical, KindEllipse, KindSquare, KindThreePoint, KindFourPoint,
                KindPlasma, KindBitmap, KindCount };

    CTransMt() = default;

    const QuarnGDI::CFill* GetObjectFill(const CFilledDo& object) const override;
    void CreateDefaultFill() override;
    bool EditsTransparency() const override { return true; }
    void FillContextToolbarIds() override;

    static int KindOfTransparency(const QuarnGDI::CFill* pFill);
    void PickKind(int kind);
    // The Opacity box: percent 100 is opaque.
    void SetOpacityPercent(double percent);
    int GetOpacityPercent() const;

protected:
    // The Opacity, From and To sliders (percent, 100 opaque).
    afx_msg void OnUpdateLevelSlider(CCmdUI* pCmdUI);
    afx_msg void OnOpacitySlider();
    afx_msg void OnFromSlider();
    afx_msg void OnToSlider();
    afx_msg void OnUpdateKinds(CCmdUI* pCmdUI);
    afx_msg void OnKindPicked();
    DECLARE_MESSAGE_MAP()

private:
    // The key a slider sets: -1 the selected one.
    int SliderKey(UINT id) const;
    void TakeSlider(UINT id);
};
