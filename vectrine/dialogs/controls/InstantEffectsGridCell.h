// CInstantEffectsGridCell: one style of the Effects pane's grid: the style's
// preview fitted to the cell with its name under it (in cells tall enough),
// or a row with the preview and the name in the list view. A selected or
// hovered tile lies on the grid's gradient; such a row is framed in the
// highlight colour. The style belongs
// to the pane's table (or is the pane's "None"), which outlives the cell.
#pragma once

#include <QuarnUiGdi/GridCell.h>

class CInstantEffect;

class CInstantEffectsGridCell : public QuarnUiGdi::CGridCell
{
public:
    explicit CInstantEffectsGridCell(CInstantEffect* pEffect);

    void Draw(CDC& dc, const CRect& rect, bool list) const override;
    void DrawInGrid(const QuarnUiGdi::CGridCtrl& grid, CDC& dc, const CRect& rect, bool list, bool selected,
                    bool hovered) const override;
    CInstantEffect* GetEffect() const { return m_pEffect; }

protected:
    CString GetText() const override;

private:
    CInstantEffect* m_pEffect;
};
