// CPlasmaDlgBase: the key editor of a plasma fill or transparency: the
// plasma's colour keys in a stops control without segments, and its grain
// (1..100), seed (0..100) and size (64..1024 cells) and tile inversion. A
// number typed outside its range is not taken; leaving the edit shows the
// value in force again.
#pragma once

#include "dialogs/fills/GradientDlgBase.h"

class CPlasmaDlgBase : public CGradientDlgBase
{
public:
    struct Range
    {
        UINT id;
        int low, high;
    };
    static constexpr Range kGrain { 4103, 1, 100 };
    static constexpr Range kSeed { 3007, 0, 100 };
    static constexpr Range kSize { 4356, 64, 1024 };

protected:
    CPlasmaDlgBase(UINT templateId, const QuarnGDI::CFillFractal& fill, CVectrineDoc* pDoc, CWnd* pParent);

    bool ShowsSegments() const override { return false; }
    CRect GetPreviewControlRect() const override;
    void OnControlsReady() override;
    afx_msg void OnParameterChanged(UINT id);
    afx_msg void OnParameterKillFocus(UINT id);
    afx_msg void OnTileInverted();
    DECLARE_MESSAGE_MAP()

private:
    QuarnGDI::CFillFractal& Plasma();
    static const Range* RangeOf(UINT id);
    int ValueOf(UINT id);
    void SetValue(UINT id, int value);
    void ShowValue(UINT id);

    // Set while the program writes the edits (the up-downs write their first
    // positions while the controls are made).
    bool m_bShowing { true };
};
