// CFillSwatchFlyoutBase: a flyout that shows fills of a table in a swatch
// grid. A click on a cell holds a copy of its fill, tells the owner (a
// command with the owner's command id and ChosenCode) and closes the flyout;
// a right click on a cell holds its fill and opens the subclass's editor on
// it. The subclass makes the swatch window and its cells and edits.
#pragma once

#include <QUI/Flyout.h>
#include <QuarnUiGdi/GridCtrl.h>

#include <QuarnGDI/QuarnGDIForward.h>

#include <memory>

namespace QuarnUiGdi {

class CFillSwatchFlyoutBase : public QUIFlyout
{
    DECLARE_DYNAMIC(CFillSwatchFlyoutBase)
public:
    enum : UINT { IdSwatch = 16006, ChosenCode = 256 };

    // closeOnCommand and shadow as the flyout takes them; columns and the
    // cell size lay out the grid.
    CFillSwatchFlyoutBase(bool closeOnCommand, bool shadow, int columns = 6, int cellSize = 24);
    ~CFillSwatchFlyoutBase() override;

    void SetOwner(CWnd* pOwner, UINT commandId);
    // The fill held last (chosen or edited); null for none.
    const QuarnGDI::CFill* GetHeldFill() const { return m_pHeld.get(); }
    CGridCtrl* GetSwatch() const { return m_pSwatch.get(); }

    BOOL Flyout(int x, int y, CWnd* pParent) override;
    // Cells added now, before the window is made (to count them); their number.
    int FillCells();

protected:
    // The swatch window the cells go into (the flyout owns it).
    virtual CGridCtrl* CreateSwatchWnd() = 0;
    // Holds a copy of the swatch's selected cell's fill (or none) and returns it.
    virtual const QuarnGDI::CFill* TakeSelectedFill() = 0;
    // Opens the editor on the held fill; on OK holds the result and tells the owner.
    virtual void EditSelection() = 0;
    // Adds the cells from index first on; first plus the number of cells.
    virtual int AddTableCells(int first) = 0;

    // The held fill replaced (the flyout takes it; null for none).
    void Hold(QuarnGDI::CFill* pFill);
    void TellOwner();

    CSize GetFlyoutSize() const override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    void EnsureSwatch();

    std::unique_ptr<CGridCtrl> m_pSwatch;
    std::unique_ptr<QuarnGDI::CFill> m_pHeld;
    CWnd* m_pOwner { nullptr };
    UINT m_commandId { 0 };
    int m_columns;
    int m_cellSize;
    bool m_filled { false };
};

} // namespace QuarnUiGdi
