// CFillMt: the fill tool. It edits the selected object's fill, or its line's
// fill, as the view's colour target says; its context toolbar picks the kind
// of fill and where colours go.
#pragma once

#include "tools/fill/FillTransMt.h"

class CFillMt : public CFillTransMt
{
    DECLARE_DYNCREATE(CFillMt)
public:
    // The kinds of the Fill Types box, in its order.
    enum Kind { KindNone, KindSolid, KindLinear, KindRadial, KindEllipse, KindConical, KindPlasma, KindSquare,
                KindFourColour, KindThreeColour, KindMesh, KindBitmap, KindCount };

    CFillMt() = default;

    const QuarnGDI::CFill* GetObjectFill(const CFilledDo& object) const override;
    void CreateDefaultFill() override;
    bool EditsTransparency() const override { return false; }
    void FillContextToolbarIds() override;

    // The kind box's index for a fill; -1 for a kind it does not list.
    static int KindOfFill(const QuarnGDI::CFill* pFill);
    // The kind picked in the box: a default fill of that kind replaces the
    // first filled object's unless it already is one.
    void PickKind(int kind);

protected:
    afx_msg void OnApplyToFill();
    afx_msg void OnUpdateApplyToFill(CCmdUI* pCmdUI);
    afx_msg void OnApplyToLine();
    afx_msg void OnUpdateApplyToLine(CCmdUI* pCmdUI);
    afx_msg void OnEditFill();
    // The Fill Colour button: the first filled object's solid colour, and a
    // colour picked there given to the selection.
    afx_msg void OnUpdateFillColour(CCmdUI* pCmdUI);
    afx_msg void OnFillColourPicked(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnUpdateFormatFill(CCmdUI* pCmdUI);
    afx_msg void OnUpdateKinds(CCmdUI* pCmdUI);
    afx_msg void OnKindPicked();
    DECLARE_MESSAGE_MAP()

private:
    void SetTarget(int target);
    void SendToView(UINT code, const struct FillApplyRecord* pRecord);
};
