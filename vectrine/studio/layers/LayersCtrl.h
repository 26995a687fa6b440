// CLayersCtrl: the list of the Layers pane. One row per layer of the spread
// shown in the active view, the topmost layer first (in an animation, the
// frames in frame order). Clicking a row makes its layer the current one;
// Ctrl+click adds or removes rows of a selection whose first row, the focus
// row, stands for the layer the layer commands act on. The icons of a row
// switch its layer's visible, printable and locked flags; dragging rows
// reorders the layers. Every change is one undoable step.
#pragma once

#include "model/document/Layer.h"

#include <afxwin.h>
#include <Kernel/Ptr.h>

#include <vector>

class CSpread;
class CVectrineDoc;
class CVectrineView;

struct CLayerInfo {
    CString name { L"Untitled" };
    int visible { 1 };
    int printable { 1 };
    int locked { 0 };
    int current { 0 };
    // The layer the row shows (not owned: only compared, never followed).
    const CLayer* layer { nullptr };
    COLORREF colour { 0x808080 };
};

class CLayersCtrl : public CWnd
{
public:
    enum { ControlId = 3233, RowHeight = 18 };
    // The flag icons' columns in layer mode: visible, printable, locked.
    enum { IconsLeft = 15, PrintableLeft = 32, LockedLeft = 49, IconsRight = 67 };
    // Sent to the parent, as WM_COMMAND's high word, when the user changes
    // the selected rows.
    enum { NotifySelection = 1 };

    CLayersCtrl() = default;

    BOOL Create(CWnd* pParent, UINT id);
    void SetActiveView(CVectrineDoc* pDoc, CVectrineView* pView);
    void OnDocumentUpdate(LPARAM hint);

    // Reads the rows again from the active view's current spread.
    void Rebuild();
    // Whether the rows still show the spread's layers, in order.
    bool IsCurrent() const;

    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    const CLayerInfo& GetRow(int row) const { return m_rows[static_cast<size_t>(row)]; }
    CString GetRowName(int row) const { return GetRow(row).name; }
    int GetFocusRow() const { return m_selected.empty() ? 0 : m_selected.front(); }
    int GetSelectedCount() const { return static_cast<int>(m_selected.size()); }
    bool IsRowSelected(int row) const;
    bool IsFrameMode() const { return m_bFrameMode; }
    // Rows and layer indexes map onto each other by the same rule.
    int RowToLayer(int index) const;
    // Makes the layer's row the only selected row; the document is not changed.
    void SelectLayer(int layer, bool repaint);
    // The user's pick: the row alone selected and its layer made current.
    void SelectRow(int row, bool notify);
    CSpread* GetSpread() const;

    // Moves the layer of one row to where the other row's layer is.
    void MoveRow(int from, int to);
    // Moves the selected rows' layers as one block, as the drag showed it.
    void MoveSelectedRows(int dropRow);
    void MoveUp();
    void MoveDown();
    // Merges the other selected rows' layers into the current layer.
    void MergeSelected();
    // The row under the mouse while rows are dragged; -1 otherwise.
    int GetDropRow() const { return m_nDropRow; }
    int GetScrollTop() const { return m_nTop; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* pBar);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnCancelMode();
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void Notify();
    void ToggleFlag(int row, int x);
    // Ends a change of the spread's layers: the selection emptied and the
    // list rebuilt from the layers-changed hint.
    void EndLayerChange();
    void SetUpScrollBar();
    int VisibleRows() const;
    int PageRows() const { return VisibleRows() + 1; }
    void ScrollTo(int top);
    CRect RowRect(int row) const;
    void DrawRow(CDC& dc, int row, const CRect& rect, bool active);

    CVectrineDoc* m_pDoc { nullptr };
    CVectrineView* m_pView { nullptr };
    std::vector<CLayerInfo> m_rows;
    // Element 0 is the focus row; never empty.
    std::vector<int> m_selected { 0 };
    bool m_bFrameMode { false };
    bool m_bSuppress { false };
    int m_nDropRow { -1 };
    bool m_bButtonDown { false };
    bool m_bReselect { false };
    // The first row shown (the vertical scroll position).
    int m_nTop { 0 };
};
