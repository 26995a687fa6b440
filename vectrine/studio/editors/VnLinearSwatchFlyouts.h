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

// What the two flyouts share: the table, the listing and the editing.
class CVnLinearSwatchFlyout : public QuarnUiGdi::CFillSwatchFlyoutBase
{
public:
    void SetResetControls(bool reset) { m_resetControls = reset; }

protected:
    CVnLinearSwatchFlyout(CFillTableBase* pTable, CVectrineDoc* pDoc, bool closeOnCommand, bool shadow);

    const QuarnGDI::CFill* TakeSelectedFill() override;
    void EditSelection() override;
    int AddTableCells(int first) override;

    // Whether an entry is listed (a linear one of the flyout's kind).
    virtual bool IsListed(const QuarnGDI::CFill& entry) const = 0;
    virtual void AddCell(const QuarnGDI::CFill& entry) = 0;
    // The editor of the kind on the held entry: its result, or null when cancelled.
    virtual QuarnGDI::CFill* Edit(const QuarnGDI::CFill& held) = 0;

    CVectrineDoc* GetDocument() const { return m_pDoc; }

private:
    CFillTableBase* m_pTable;
    CVectrineDoc* m_pDoc;
    bool m_resetControls { false };
};

class CVnLinearFillSwatchFlyout : public CVnLinearSwatchFlyout
{
public:
    CVnLinearFillSwatchFlyout(CFillTableBase* pTable, CVectrineDoc* pDoc, bool closeOnCommand = true, bool shadow = true)
        : CVnLinearSwatchFlyout(pTable, pDoc, closeOnCommand, shadow)
    {
    }

protected:
    QuarnUiGdi::CGridCtrl* CreateSwatchWnd() override;
    bool IsListed(const QuarnGDI::CFill& entry) const override;
    void AddCell(const QuarnGDI::CFill& entry) override;
    QuarnGDI::CFill* Edit(const QuarnGDI::CFill& held) override;
};

class CVnLinearTransSwatchFlyout : public CVnLinearSwatchFlyout
{
public:
    CVnLinearTransSwatchFlyout(CFillTableBase* pTable, CVectrineDoc* pDoc, bool closeOnCommand = true, bool shadow = true)
        : CVnLinearSwatchFlyout(pTable, pDoc, closeOnCommand, shadow)
    {
    }

protected:
    QuarnUiGdi::CGridCtrl* CreateSwatchWnd() override;
    bool IsListed(const QuarnGDI::CFill& entry) const override;
    void AddCell(const QuarnGDI::CFill& entry) override;
    QuarnGDI::CFill* Edit(const QuarnGDI::CFill& held) override;
};
