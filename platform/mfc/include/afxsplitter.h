// CSplitterWnd: panes in rows and columns with bars between them that the
// user drags. The panes are views (or any windows) with ids from IdFromRowCol;
// the splitter takes its frame's pane id, so the frame lays it out.
#pragma once
#include "afxframe.h"
#include <vector>

class CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)
public:
    CSplitterWnd();
    ~CSplitterWnd() override;

    BOOL CreateStatic(CWnd *pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                      UINT nID = 0xE900);
    virtual BOOL CreateView(int row, int col, CRuntimeClass *pViewClass, SIZE sizeInit, CCreateContext *pContext);

    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    void GetRowInfo(int row, int &cyCur, int &cyMin) const;
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    void GetColumnInfo(int col, int &cxCur, int &cxMin) const;
    void SetColumnInfo(int col, int cxIdeal, int cxMin);
    CWnd *GetPane(int row, int col) const;
    BOOL IsChildPane(CWnd *pWnd, int *pRow, int *pCol);
    int IdFromRowCol(int row, int col) const { return 0xE900 + row * 16 + col; }
    virtual void RecalcLayout();
    virtual CWnd *GetActivePane(int *pRow = nullptr, int *pCol = nullptr);
    virtual void SetActivePane(int row, int col, CWnd *pWnd = nullptr);

protected:
    struct CRowColInfo {
        int nMinSize { 0 };
        int nIdealSize { 0 };
        int nCurSize { 0 };
    };
    // The bar under a point: a column bar (>= 0), a row bar (<= -2), or -1.
    int HitBar(CPoint point) const;
    static void Lay(std::vector<CRowColInfo> &info, int available, int bar);

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd *pWnd, UINT nHitTest, UINT message);
    afx_msg void OnCaptureChanged(CWnd *pWnd);

    int m_nRows { 0 };
    int m_nCols { 0 };
    std::vector<CRowColInfo> m_rowInfo;
    std::vector<CRowColInfo> m_colInfo;
    int m_cxSplitter { 7 };
    int m_cySplitter { 7 };
    int m_nTrackBar { -1 };
    int m_nTrackStart { 0 };
    int m_nTrackOffset { 0 };   // where in the bar it was taken

    DECLARE_MESSAGE_MAP()
};
