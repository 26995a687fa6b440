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
    DECLARE_MESSAGE_MAP()
};
