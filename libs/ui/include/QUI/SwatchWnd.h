// QUISwatchWnd: a window of equal cells in rows, scrolled up and down. A
// click selects a cell and tells the parent (WM_COMMAND, code 270); a cell
// dragged asks the parent for a drag cursor (269) and, let go outside the
// window, tells it so (268). Each cell paints itself; the window draws the
// cells' borders (PaintBorder), which a derived window may do its own way.
// The window is also a broadcaster of commands.
#pragma once

#include <QUI/Broadcast.h>

#include <afxwin.h>

#include <memory>
#include <vector>

class QUISwatchCell
{
public:
    virtual ~QUISwatchCell() = default;
    // Draws the cell's picture into its rectangle (client pixels).
    virtual void Paint(CDC& dc, const CRect& rect);
    // The cell's tip; a number after it when number is not 0.
    virtual void ToolTip(CString& text, int& number);
};

class QUISwatchWnd : public CWnd, public QUIBroadcast
{
    DECLARE_DYNAMIC(QUISwatchWnd)
public:
    // How the cells lie (pixels): spacing across and down, cell width and
    // height, style bits (none yet), the least number of columns (0: as many
    // as fit), the width of a selected cell's border, whether cells can be
    // selected and dragged, and whether cells show tips.
    struct tagCreateAppearance {
        int spacingX { 0 }, spacingY { 0 }, cellWidth { 0 }, cellHeight { 0 }, style { 0 }, columns { 0 };
        int border { 3 }, selectable { 1 }, draggable { 1 }, tips { 0 };
    };
    // What PaintBorder is told of the cell.
    struct BorderInfo {
        bool selected { false };
        int width { 3 };
    };
    enum : WORD { NotifyDroppedOutside = 268, NotifyDragStart = 269, NotifyClicked = 270 };

    QUISwatchWnd() = default;
    ~QUISwatchWnd() override;

    virtual BOOL Create(CWnd* pParent, const CRect& rect, const tagCreateAppearance& appearance, UINT id);

    // Cells are owned by the window.
    void AddCell(QUISwatchCell* pCell);
    void DeleteAll();
    int GetCount() const { return static_cast<int>(m_cells.size()); }
    QUISwatchCell* CellFromIndex(int index) const;
    int GetCurSel() const { return m_selected; }
    // -1 clears the selection.
    void SelectCell(int index, bool redraw);
    CSize GetCellDim() const { return CSize(m_cellWidth, m_cellHeight); }
    int GetSpacing() const { return m_spacingX; }
    int GetColumns() const { return m_columns; }
    // The cell's rectangle in client pixels, scrolled; empty for no cell.
    CRect GetCellRect(int index) const;
    int CellAt(CPoint point) const;
    void SetDragCursor(HCURSOR cursor) { m_dragCursor = cursor; }
    HCURSOR GetDragCursor() const { return m_dragCursor; }

protected:
    virtual void PaintBorder(CDC& dc, QUISwatchCell& cell, CRect first, CRect second, BorderInfo info);
    // Columns, rows and the scroll range from the client size.
    void Relayout(int width, int height);

    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* pBar);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    DECLARE_MESSAGE_MAP()

    // Rewritten by derived windows as they size their cells.
    int m_spacingX { 0 };
    int m_cellWidth { 16 };

private:
    void Notify(WORD code);
    void ScrollTo(int y);

    std::vector<std::unique_ptr<QUISwatchCell>> m_cells;
    tagCreateAppearance m_appearance;
    int m_spacingY { 0 };
    int m_cellHeight { 16 };
    int m_columns { 1 };
    int m_scroll { 0 };
    int m_contentHeight { 0 };
    int m_selected { -1 };
    int m_pressed { -1 };
    CPoint m_pressPoint;
    bool m_dragging { false };
    HCURSOR m_dragCursor { nullptr };
};
