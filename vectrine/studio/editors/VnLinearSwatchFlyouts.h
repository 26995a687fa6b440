// The linear gallery flyouts: the linear entries of a gallery table in a
// swatch grid, one to pick (the owner hears of it by a command with its id
// and code 256) or, with a right click, to edit in the gradient editor.
// CVnLinearFillSwatchFlyout lists a fill gallery, CVnLinearTransSwatchFlyout
// the transparency gallery. Other entries are passed over; with reset
// controls each listed gradient runs from the top left to the bottom right
// of the default control rectangle.
#pragma once

#include <QuarnUiGdi/FillSwatchFlyoutBase.h>

class CFillTableBase;
class CVectrineDoc;

class CVnLinearFillSwatchFlyout : public QuarnUiGdi::CFillSwatchFlyoutBase
{
public:
    CVnLinearFillSwatchFlyout(CFillTableBase* pTable, CVectrineDoc* pDoc, bool closeOnCommand = true, bool shadow = true);

    void SetResetControls(bool reset) { m_resetControls = reset; }

protected:
    QuarnUiGdi::CGridCtrl* CreateSwatchWnd() override;
    const QuarnGDI::CFill* TakeSelectedFill() override;
    void EditSelection() override;
    int AddTableCells(int first) override;

private:
    CFillTableBase* m_pTable;
    CVectrineDoc* m_pDoc;
    bool m_resetControls { false };
};

class CVnLinearTransSwatchFlyout : public QuarnUiGdi::CFillSwatchFlyoutBase
{
public:
    CVnLinearTransSwatchFlyout(CFillTableBase* pTable, CVectrineDoc* pDoc, bool closeOnCommand = true, bool shadow = true);

    void SetResetControls(bool reset) { m_resetControls = reset; }

protected:
    QuarnUiGdi::CGridCtrl* CreateSwatchWnd() override;
    const QuarnGDI::CFill* TakeSelectedFill() override;
    void EditSelection() override;
    int AddTableCells(int first) override;

private:
    CFillTableBase* m_pTable;
    CVectrineDoc* m_pDoc;
    bool m_resetControls { false };
};
