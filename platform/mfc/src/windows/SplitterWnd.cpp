/*
 * Divides a window into a fixed grid of child panes with draggable bars between them. CreateStatic
 * sets up the size tables, CreateView fills one cell at a time, and RecalcLayout turns the ideal
 * sizes into current sizes and moves the panes. A drag runs from OnLButtonDown through OnMouseMove
 * to OnLButtonUp; it changes one ideal size and lays everything out again. Panes are not stored:
 * they are found by a child id that encodes row and column, so changing a pane's id takes it out
 * of the grid.
 */
#include "WndState.h"
#include "afxpriv.h"
#include "afxsplitter.h"

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_SETCURSOR()
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CSplitterWnd::CSplitterWnd() = default;
CSplitterWnd::~CSplitterWnd() = default;

BOOL CSplitterWnd::CreateStatic(CWnd *pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID)
{
    // Sixteen is the limit because a pane id keeps the column in its remainder by 16, as
    // IsChildPane decodes it; a seventeenth column would read as column 0 of the next row.
    if (!pParentWnd || nRows < 1 || nCols < 1 || nRows > 16 || nCols > 16)
        return FALSE;
    m_nRows = nRows;
    m_nCols = nCols;
    // The tables are filled before the window is made, since a WM_SIZE during creation already
    // runs RecalcLayout over them.
    m_rowInfo.assign(static_cast<size_t>(nRows), CRowColInfo {});
    m_colInfo.assign(static_cast<size_t>(nCols), CRowColInfo {});
    // The bars show the button face between the panes.
    LPCTSTR lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                            reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    return CreateEx(0, lpszClass, nullptr, dwStyle | WS_CHILD | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), pParentWnd, nID);
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass *pViewClass, SIZE sizeInit, CCreateContext *pContext)
{
    // A cell that already has a pane is refused, because two children with one id could not be
    // told apart by GetPane.
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols || !pViewClass || GetPane(row, col))
        return FALSE;
    m_colInfo[static_cast<size_t>(col)].nIdealSize = sizeInit.cx;
    m_rowInfo[static_cast<size_t>(row)].nIdealSize = sizeInit.cy;
    auto *pWnd = static_cast<CWnd *>(pViewClass->CreateObject());
    if (!pWnd)
        return FALSE;
    // A view that fails to be made deletes itself.
    if (!pWnd->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this,
                      static_cast<UINT>(IdFromRowCol(row, col)), pContext))
        return FALSE;
    // While the splitter is hidden the panes keep their empty rectangles; a later OnSize or
    // RecalcLayout gives them their places.
    if (m_hWnd && IsWindowVisible())
        RecalcLayout();
    return TRUE;
}

void CSplitterWnd::GetRowInfo(int row, int &cyCur, int &cyMin) const
{
    const CRowColInfo &info = m_rowInfo.at(static_cast<size_t>(row));
    cyCur = info.nCurSize;
    cyMin = info.nMinSize;
}

void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin)
{
    // An index outside the grid makes at() throw std::out_of_range. The new sizes show only after
    // the next RecalcLayout.
    CRowColInfo &info = m_rowInfo.at(static_cast<size_t>(row));
    info.nIdealSize = std::max(0, cyIdeal);
    info.nMinSize = std::max(0, cyMin);
}

void CSplitterWnd::GetColumnInfo(int col, int &cxCur, int &cxMin) const
{
    const CRowColInfo &info = m_colInfo.at(static_cast<size_t>(col));
    cxCur = info.nCurSize;
    cxMin = info.nMinSize;
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin)
{
    CRowColInfo &info = m_colInfo.at(static_cast<size_t>(col));
    info.nIdealSize = std::max(0, cxIdeal);
    info.nMinSize = std::max(0, cxMin);
}

CWnd *CSplitterWnd::GetPane(int row, int col) const
{
    if (!m_hWnd)
        return nullptr;
    HWND hPane = ::GetDlgItem(m_hWnd, IdFromRowCol(row, col));
    return hPane ? CWnd::FromHandle(hPane) : nullptr;
}

BOOL CSplitterWnd::IsChildPane(CWnd *pWnd, int *pRow, int *pCol)
{
    if (!pWnd || ::GetParent(pWnd->m_hWnd) != m_hWnd)
        return FALSE;
    // The offset from 0xE900 holds row times 16 plus column: id 0xE912 gives 18, so row 1 and
    // column 2. Ids outside the current grid are turned down.
    const int id = pWnd->GetDlgCtrlID() - 0xE900;
    if (id < 0 || id / 16 >= m_nRows || id % 16 >= m_nCols)
        return FALSE;
    if (pRow)
        *pRow = id / 16;
    if (pCol)
        *pCol = id % 16;
    return TRUE;
}

// Shares the available length among the panes in order. With 300 available, a bar of 7 and a first
// ideal size of 100, the first of two panes gets 100 and the last gets 193, whatever its own ideal
// or minimum size.
void CSplitterWnd::Lay(std::vector<CRowColInfo> &info, int available, int bar)
{
    // Each pane its ideal size while room is left; the last one the rest.
    int left = available;
    for (size_t i = 0; i < info.size(); ++i) {
        if (i + 1 == info.size()) {
            info[i].nCurSize = std::max(0, left);
            break;
        }
        // Room for the bar after this pane is held back first, so a large ideal size cannot push
        // that bar out while there is space for it.
        int size = std::min(info[i].nIdealSize, std::max(0, left - bar));
        // A pane that cannot have its minimum is collapsed to nothing rather than shown too small;
        // its ideal size is kept, so it comes back when there is room.
        if (size < info[i].nMinSize)
            size = 0;
        info[i].nCurSize = size;
        left -= size + bar;
    }
}

void CSplitterWnd::RecalcLayout()
{
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    Lay(m_colInfo, client.Width(), m_cxSplitter);
    Lay(m_rowInfo, client.Height(), m_cySplitter);
    // The moves are collected and applied together. Each DeferWindowPos may return a different
    // handle, which is why hdwp is assigned again every time.
    HDWP hdwp = ::BeginDeferWindowPos(m_nRows * m_nCols);
    int y = 0;
    for (int row = 0; row < m_nRows; ++row) {
        int x = 0;
        const int cy = m_rowInfo[static_cast<size_t>(row)].nCurSize;
        for (int col = 0; col < m_nCols; ++col) {
            const int cx = m_colInfo[static_cast<size_t>(col)].nCurSize;
            if (CWnd *pPane = GetPane(row, col))
                hdwp = ::DeferWindowPos(hdwp, pPane->m_hWnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
            // A collapsed pane still leaves its bar's width behind, so HitBar must add up sizes
            // and bars in the same way.
            x += cx + m_cxSplitter;
        }
        y += cy + m_cySplitter;
    }
    ::EndDeferWindowPos(hdwp);
    // The bars lie in the splitter's own client area, so moving the panes alone would leave them
    // drawn at the old place.
    Invalidate();
}

CWnd *CSplitterWnd::GetActivePane(int *pRow, int *pCol)
{
    CWnd *pView = nullptr;
    if (CFrameWnd *pFrame = GetParentFrame())
        pView = pFrame->GetActiveView();
    // The focus is asked only when the frame has no active view. An active view outside this
    // splitter gives null, and then pRow and pCol are left unset.
    if (!pView)
        pView = CWnd::GetFocus();
    if (pView && !IsChildPane(pView, pRow, pCol))
        pView = nullptr;
    return pView;
}

void CSplitterWnd::SetActivePane(int row, int col, CWnd *pWnd)
{
    CWnd *pPane = pWnd ? pWnd : GetPane(row, col);
    if (!pPane)
        return;
    CFrameWnd *pFrame = GetParentFrame();
    // A view is activated through its frame so that the frame's record of the active view stays
    // right; other windows just take the focus.
    if (pFrame && pPane->IsKindOf(RUNTIME_CLASS(CView)))
        pFrame->SetActiveView(static_cast<CView *>(pPane));
    else
        pPane->SetFocus();
}

// Returns the column for a vertical bar, -2 minus the row for a horizontal one, and -1 for no bar.
// With columns of 100 and 80 before the last and a bar of 7, x from 100 to 106 gives 0 and x from
// 187 to 193 gives 1; the bar under row 1 gives -3. Where bars cross, the vertical one wins.
int CSplitterWnd::HitBar(CPoint point) const
{
    int x = 0;
    for (int col = 0; col + 1 < m_nCols; ++col) {
        x += m_colInfo[static_cast<size_t>(col)].nCurSize;
        if (point.x >= x && point.x < x + m_cxSplitter)
            return col;
        x += m_cxSplitter;
    }
    int y = 0;
    for (int row = 0; row + 1 < m_nRows; ++row) {
        y += m_rowInfo[static_cast<size_t>(row)].nCurSize;
        if (point.y >= y && point.y < y + m_cySplitter)
            return -2 - row;
        y += m_cySplitter;
    }
    return -1;
}

void CSplitterWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point)
{
    m_nTrackBar = HitBar(point);
    if (m_nTrackBar == -1)
        return;
    // Where the dragged bar's pane starts.
    m_nTrackStart = 0;
    if (m_nTrackBar >= 0)
        for (int col = 0; col < m_nTrackBar; ++col)
            m_nTrackStart += m_colInfo[static_cast<size_t>(col)].nCurSize + m_cxSplitter;
    else
        for (int row = 0; row < -2 - m_nTrackBar; ++row)
            m_nTrackStart += m_rowInfo[static_cast<size_t>(row)].nCurSize + m_cySplitter;
    // Keeps how far into the bar the button went down, so the bar does not jump to the pointer. A
    // pane 100 wide pressed at x 103 gives an offset of 3; moving to 153 then makes the pane 150.
    m_nTrackOffset = m_nTrackBar >= 0
                         ? static_cast<int>(point.x) - m_nTrackStart - m_colInfo[static_cast<size_t>(m_nTrackBar)].nCurSize
                         : static_cast<int>(point.y) - m_nTrackStart - m_rowInfo[static_cast<size_t>(-2 - m_nTrackBar)].nCurSize;
    SetCapture();
}

void CSplitterWnd::OnMouseMove(UINT, CPoint point)
{
    if (m_nTrackBar == -1 || CWnd::GetCapture() != this)
        return;
    if (m_nTrackBar >= 0)
        m_colInfo[static_cast<size_t>(m_nTrackBar)].nIdealSize =
            std::max(0, static_cast<int>(point.x) - m_nTrackOffset - m_nTrackStart);
    else
        m_rowInfo[static_cast<size_t>(-2 - m_nTrackBar)].nIdealSize =
            std::max(0, static_cast<int>(point.y) - m_nTrackOffset - m_nTrackStart);
    RecalcLayout();
}

void CSplitterWnd::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_nTrackBar == -1)
        return;
    // The release point counts as a last move, so it must be handled while m_nTrackBar still names
    // the bar.
    OnMouseMove(nFlags, point);
    // Cleared before the capture is released, since ReleaseCapture sends WM_CAPTURECHANGED back
    // here at once.
    m_nTrackBar = -1;
    if (CWnd::GetCapture() == this)
        ::ReleaseCapture();
}

void CSplitterWnd::OnCaptureChanged(CWnd *pWnd)
{
    // Losing the capture to another window ends the drag and leaves the pane at the size it had
    // reached.
    m_nTrackBar = -1;
    CWnd::OnCaptureChanged(pWnd);
}

BOOL CSplitterWnd::OnSetCursor(CWnd *pWnd, UINT nHitTest, UINT message)
{
    // The message also comes up from the panes, so the window test keeps the sizing cursors to the
    // splitter's own surface.
    if (nHitTest == HTCLIENT && pWnd == this) {
        POINT pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        const int bar = HitBar(pt);
        if (bar != -1) {
            ::SetCursor(::LoadCursorW(nullptr, bar >= 0 ? IDC_SIZEWE : IDC_SIZENS));
            return TRUE;
        }
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}
