// CDashEdit: the dash pattern editor: a row of cells, each standing for one
// cell length of line (in document units) drawn or left out. A click on a
// cell turns it over and reports WM_COMMAND with the code DashEditChanged
// to the parent, which reads the pattern with UpdateToLine. The pattern
// starts at the first drawn cell; the cells after the last drawn one are the
// last gap.
#pragma once

#include <afxwin.h>

#include <vector>

namespace QuarnGDI {
class CLineStyleDashed;
}

namespace QuarnUiGdi {

class CDashEdit : public CWnd
{
    DECLARE_DYNAMIC(CDashEdit)
public:
    static constexpr UINT DashEditChanged = 1;

    // The length of a cell (document units) and the number of cells.
    CDashEdit(int cellLength, int cells);

    BOOL Create(CWnd* pParent, const RECT& rect, UINT id, bool visible);

    void UpdateFromLine(const QuarnGDI::CLineStyleDashed& style);
    void UpdateToNothing();
    void UpdateToLine(QuarnGDI::CLineStyleDashed& style) const;

    int GetCellCount() const { return static_cast<int>(m_cells.size()); }
    bool IsCellOn(int cell) const { return m_cells[cell]; }
    bool IsEmpty() const { return m_empty; }
    // The cell under a client point, or -1.
    int CellAt(CPoint point) const;
    CRect GetCellRect(int cell) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint();

    int m_cellLength;
    std::vector<bool> m_cells;
    bool m_empty { true };
};

} // namespace QuarnUiGdi
