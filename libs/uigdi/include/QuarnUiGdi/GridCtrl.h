// CGridCtrl: a scrolling grid of cells (square cells of the cell size, as
// many to a row as fit), or one cell to a row with its text in the list
// style. It owns its cells. A click selects a cell and tells the parent
// (WM_NOTIFY with an NMGRID: Clicked); dragging a cell out of the grid
// asks the parent for a cursor on every move (Dragging; the answer is a
// cursor handle or 0) and reports where it was let go (Dropped); a right
// click reports RightClicked. With the hover highlight on, the cell under
// the pointer is drawn as hovered until the pointer leaves it; the selected
// and the hovered cell are drawn with the grid's two gradient colours.
#pragma once

#include <afxwin.h>

#include <QuarnGDI/QuarnGDIForward.h>

#include <memory>
#include <vector>

namespace QuarnUiGdi {

class CGridCell;

struct NMGRID {
    NMHDR hdr;
    int item;     // the cell concerned, -1 for none
    POINT point;  // the pointer in screen coordinates
};

class CGridCtrl : public CWnd
{
    DECLARE_DYNAMIC(CGridCtrl)
public:
    enum : UINT { Clicked = 1, Dragging = 6, Dropped = 7, RightClicked = 0xB };
    // One cell to a row, with its text.
    static constexpr DWORD ListStyle = 0x200000;

    CGridCtrl();
    ~CGridCtrl() override;

    BOOL Create(DWORD style, const CRect& rect, CWnd* pParent, UINT id, DWORD gridStyle = 0);

    DWORD GetGridStyle() const { return m_gridStyle; }
    void ModifyGridStyle(DWORD remove, DWORD add);

    // Takes the cell; its index.
    int AddCell(CGridCell* pCell);
    void RemoveAll();
    // The cell goes; the selection stays on the cell it was on, if any.
    void RemoveCell(int index);
    int GetCount() const { return static_cast<int>(m_cells.size()); }
    CGridCell* GetCell(int index) const;

    int GetCellSize() const { return m_cellSize; }
    void SetCellSize(int size);
    // What fits of the client area, whole cells.
    int GetColumns() const;
    int GetVisibleRows() const;

    int GetCurSel() const { return m_selection; }
    // -1 clears the selection; the cell is scrolled into view.
    void SetCurSel(int index);
    // The first cell whose fill equals the fill; -1 when none.
    int FindFill(const QuarnGDI::CFill& fill) const;

    // The cell under the pointer is marked while the highlight is on (off
    // after construction); -1 when none.
    void EnableHoverHighlight(bool enable);
    bool IsHoverHighlightEnabled() const { return m_hoverEnabled; }
    int GetHoverItem() const { return m_hoverEnabled ? m_hover : -1; }
    // The colours a selected or hovered cell's gradient runs between.
    void SetGradientColours(COLORREF first, COLORREF second);
    COLORREF GetGradientColour(int index) const { return index == 0 ? m_gradient[0] : m_gradient[1]; }
    // A marked cell's ground: the highlight colour, then inside it (the
    // rectangle shrinks by 1) the gradient top to bottom, in the grid's
    // order for a hovered cell and the other way round for a selected one.
    void DrawMarkedCell(CDC& dc, CRect& rect, bool selected) const;

    // Shown in the middle of an empty grid.
    void SetEmptyText(LPCTSTR text);

    CRect GetItemRect(int index) const;
    int ItemFromPoint(CPoint clientPoint) const;
    int GetTopRow() const { return m_topRow; }
    void SetTopRow(int row);

protected:
    // A cell was clicked; the base tells the parent (Clicked).
    virtual void OnCellClicked(int item, CPoint clientPoint);
    LRESULT Notify(UINT code, int item, CPoint clientPoint);

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    int RowHeight() const { return m_cellSize; }
    void SetHover(int item);

    std::vector<std::unique_ptr<CGridCell>> m_cells;
    CString m_emptyText;
    DWORD m_gridStyle { 0 };
    int m_cellSize { 16 };
    int m_selection { -1 };
    int m_topRow { 0 };
    int m_pressed { -1 };
    CPoint m_pressPoint;
    bool m_dragging { false };
    bool m_hoverEnabled { false };
    bool m_tracking { false };
    int m_hover { -1 };
    COLORREF m_gradient[2] { RGB(255, 255, 255), RGB(198, 214, 239) };
};

} // namespace QuarnUiGdi
