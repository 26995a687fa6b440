/*
 * Shows a row of text panes and keeps their ids, styles, widths and strings in m_panes, from which
 * the control is refreshed. SetIndicators builds the panes, UpdateAllPanes sends their edges and
 * texts to the control, and the setters change one pane and then send what changed. During idle
 * updates OnUpdateCmdUI walks the panes, and a CStatusCmdUI turns a handler's Enable, SetCheck and
 * SetText into calls on the pane. Text set while a pane is disabled is kept and appears once it is
 * enabled.
 */
#include "windows/WndState.h"
#include "afxpriv.h"
#include "afxbars.h"
#include <vector>

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
    ON_WM_SIZE()
    ON_MESSAGE(WM_SETTEXT, &CStatusBar::OnSetText)
END_MESSAGE_MAP()

namespace {

// The width of text in the bar's font, as the control shows it.
int TextWidth(HWND hWnd, const CString &text)
{
    HDC hdc = ::GetDC(hWnd);
    // Without a DC the width is a rough 8 pixels a character, so SCRL would get 32.
    if (!hdc)
        return text.GetLength() * 8;
    HGDIOBJ hOld = nullptr;
    // A fresh DC carries the system font, so the bar's own font must be selected or the widths
    // would not match what is shown.
    if (HFONT hFont = reinterpret_cast<HFONT>(::SendMessageW(hWnd, WM_GETFONT, 0, 0)))
        hOld = ::SelectObject(hdc, hFont);
    SIZE size {};
    ::GetTextExtentPoint32W(hdc, text.GetString(), text.GetLength(), &size);
    // The old font goes back before the DC is released, so the DC does not keep hold of the bar's
    // font.
    if (hOld)
        ::SelectObject(hdc, hOld);
    ::ReleaseDC(hWnd, hdc);
    return size.cx;
}

// What a pane needs beside its text: the control's margins either side of
// the text and the gap to the next pane.
int PaneBorders(const CWnd &bar)
{
    // The control fills in the horizontal border, the vertical border and the gap between panes.
    // Values of 2, 2 and 2 give 2 * 2 + 2 = 6; if the message fails, the zeros add nothing.
    int borders[3] = { 0, 0, 0 };
    bar.SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
    return 2 * borders[0] + borders[2];
}

// Carries a command handler's wishes to one pane. m_pOther must be a CStatusBar and m_nIndex the
// pane, both of which OnUpdateCmdUI sets before DoUpdate.
class CStatusCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        auto *pStatusBar = static_cast<CStatusBar *>(m_pOther);
        // Clearing the bit and then setting it again if needed leaves the other style bits as they
        // were.
        UINT nNewStyle = pStatusBar->GetPaneStyle(static_cast<int>(m_nIndex)) & ~SBPS_DISABLED;
        if (!bOn)
            nNewStyle |= SBPS_DISABLED;
        pStatusBar->SetPaneStyle(static_cast<int>(m_nIndex), nNewStyle);
    }
    void SetCheck(int nCheck) override
    {
        auto *pStatusBar = static_cast<CStatusBar *>(m_pOther);
        // A checked pane is shown with the raised border; there is no separate mark, and any
        // nonzero nCheck counts as checked.
        UINT nNewStyle = pStatusBar->GetPaneStyle(static_cast<int>(m_nIndex)) & ~SBPS_POPOUT;
        if (nCheck)
            nNewStyle |= SBPS_POPOUT;
        pStatusBar->SetPaneStyle(static_cast<int>(m_nIndex), nNewStyle);
    }
    void SetText(LPCTSTR lpszText) override
    {
        static_cast<CStatusBar *>(m_pOther)->SetPaneText(static_cast<int>(m_nIndex), lpszText);
    }
};

} // namespace

CStatusBar::CStatusBar() { m_cyTopBorder = 2; }
CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWnd *pParentWnd, DWORD dwStyle, UINT nID) { return CreateEx(pParentWnd, 0, dwStyle, nID); }

BOOL CStatusBar::CreateEx(CWnd *pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID)
{
    // Done before the window exists, so the bar's style and frame are already known when its first
    // messages arrive.
    AttachToFrame(pParentWnd, dwStyle);
    // The CBRS bits are for the bar class and would mean something else as window styles. The CCS
    // styles stop the control from placing and sizing itself, which OnSizeParent does.
    const DWORD windowStyle = (dwStyle & ~CBRS_ALL) | dwCtrlStyle | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER
                              | CCS_NORESIZE | WS_CHILD;
    if (!CWnd::CreateEx(0, STATUSCLASSNAMEW, nullptr, windowStyle, 0, 0, 100, 22, pParentWnd->GetSafeHwnd(),
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID))))
        return FALSE;
    // The bar shows its panes in the interface font, and sizes them by it.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)));
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT *lpIDArray, int nIDCount)
{
    m_panes.RemoveAll();
    for (int i = 0; i < nIDCount; ++i) {
        // A null array makes each pane a separator, giving nIDCount blank panes.
        Pane pane { lpIDArray ? lpIDArray[i] : 0, SBPS_NORMAL, 0, CString() };
        if (pane.nID != ID_SEPARATOR) {
            // An indicator shows its own string, sized to it.
            if (!pane.strText.LoadString(pane.nID))
                AfxLoadFrameworkString(pane.nID, pane.strText);
            // Measured with the bar's font, so the window must exist and have its font before the
            // indicators are set.
            pane.cxText = TextWidth(m_hWnd, pane.strText);
            if (i == 0)
                pane.nStyle |= SBPS_STRETCH;
        } else {
            // A separator has a text width of 0, so unless it is the first pane it stays as narrow
            // as its borders until SetPaneInfo widens it.
            pane.nStyle |= SBPS_NOBORDERS;
            if (i == 0)
                pane.nStyle |= SBPS_STRETCH;
        }
        m_panes.Add(pane);
    }
    UpdateAllPanes(TRUE, TRUE);
    return TRUE;
}

void CStatusBar::UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText)
{
    if (!m_hWnd || m_panes.GetSize() == 0)
        return;
    const int count = static_cast<int>(m_panes.GetSize());
    if (bUpdateRects) {
        CRect client;
        GetClientRect(&client);
        // Fixed panes at the right; the stretching one takes what is left.
        const int borders = PaneBorders(*this);
        int fixed = 0;
        for (int i = 0; i < count; ++i)
            if (!(m_panes[i].nStyle & SBPS_STRETCH))
                fixed += m_panes[i].cxText + borders;
        // With a client width of 800, a stretching pane and two panes of 30 and 40 with borders of
        // 6, fixed is 36 + 46 = 82 and stretch is 800 - 82 - 16 = 702. A window that is too narrow
        // gives 0 instead of a negative width.
        const int stretch = std::max(0, static_cast<int>(client.Width()) - fixed - 16);
        std::vector<int> rights(static_cast<size_t>(count));
        int right = 0;
        for (int i = 0; i < count; ++i) {
            right += (m_panes[i].nStyle & SBPS_STRETCH) ? stretch : m_panes[i].cxText + borders;
            // The control wants right edges, not widths: the panes above end at 702, 738 and 784.
            rights[static_cast<size_t>(i)] = right;
        }
        // -1 runs the last pane to the window's right edge, in place of the 784 worked out above.
        rights.back() = -1;
        SendMessage(SB_SETPARTS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(rights.data()));
    }
    if (bUpdateText)
        for (int i = 0; i < count; ++i) {
            const Pane &pane = m_panes[i];
            // A disabled pane is drawn empty while its own text stays in m_panes, ready for when
            // it is enabled.
            const CString text = (pane.nStyle & SBPS_DISABLED) ? CString() : pane.strText;
            // The message packs the pane's index into the low byte and the drawing style above it,
            // where these SBPS bits lie, so both go into one argument.
            SendMessage(SB_SETTEXTW, static_cast<WPARAM>(i) | (pane.nStyle & (SBPS_NOBORDERS | SBPS_POPOUT)),
                        reinterpret_cast<LPARAM>(text.GetString()));
        }
}

int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    // The first match wins when panes share an id, as several separators do.
    for (INT_PTR i = 0; i < m_panes.GetSize(); ++i)
        if (m_panes[i].nID == nIDFind)
            return static_cast<int>(i);
    return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_panes.GetSize() ? m_panes[nIndex].nID : 0;
}

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    SendMessage(SB_GETRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect));
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_panes.GetSize() ? m_panes[nIndex].strText : CString();
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate)
{
    // A bad index is refused, while text the pane already has counts as success and is not sent
    // again, which spares a redraw.
    if (nIndex < 0 || nIndex >= m_panes.GetSize())
        return FALSE;
    Pane pane = m_panes[nIndex];
    const CString text = lpszNewText ? lpszNewText : L"";
    if (pane.strText == text)
        return TRUE;
    pane.strText = text;
    m_panes.SetAt(nIndex, pane);
    // The text of a disabled pane is stored but not drawn; SetPaneStyle sends it when the pane is
    // enabled.
    if (bUpdate && m_hWnd && !(pane.nStyle & SBPS_DISABLED))
        SendMessage(SB_SETTEXTW, static_cast<WPARAM>(nIndex) | (pane.nStyle & (SBPS_NOBORDERS | SBPS_POPOUT)),
                    reinterpret_cast<LPARAM>(text.GetString()));
    return TRUE;
}

void CStatusBar::GetPaneInfo(int nIndex, UINT &nID, UINT &nStyle, int &cxWidth) const
{
    // A bad index leaves the caller's three variables as they were.
    if (nIndex < 0 || nIndex >= m_panes.GetSize())
        return;
    nID = m_panes[nIndex].nID;
    nStyle = m_panes[nIndex].nStyle;
    cxWidth = m_panes[nIndex].cxText;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    if (nIndex < 0 || nIndex >= m_panes.GetSize())
        return;
    Pane pane = m_panes[nIndex];
    pane.nID = nID;
    pane.nStyle = nStyle;
    pane.cxText = cxWidth;
    m_panes.SetAt(nIndex, pane);
    // A new width or stretch style moves the edges of other panes too, so both edges and texts are
    // sent.
    UpdateAllPanes(TRUE, TRUE);
}

UINT CStatusBar::GetPaneStyle(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_panes.GetSize() ? m_panes[nIndex].nStyle : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle)
{
    // Idle updates call this again and again with the same style; without the comparison each call
    // would redraw the texts.
    if (nIndex < 0 || nIndex >= m_panes.GetSize() || m_panes[nIndex].nStyle == nStyle)
        return;
    Pane pane = m_panes[nIndex];
    pane.nStyle = nStyle;
    m_panes.SetAt(nIndex, pane);
    // Only the texts and borders are sent. A change to SBPS_STRETCH shows at the next edge
    // calculation, such as the one in OnSize.
    UpdateAllPanes(FALSE, TRUE);
}

CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // The stretched width is cut to the free area by OnSizeParent; the height stays at 22
    // whichever way the bar lies.
    return CSize(bStretch ? 32767 : 200, 22);
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd *pTarget, BOOL bDisableIfNoHndler)
{
    CStatusCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(m_panes.GetSize());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = m_panes[static_cast<INT_PTR>(state.m_nIndex)].nID;
        // The message pane's text belongs to the frame's prompts, wherever
        // the pane lies.
        if (state.m_nID == ID_SEPARATOR)
            continue;
        // A pane without a command handler keeps its text: indicators are
        // shown, not commanded.
        (void)bDisableIfNoHndler;
        // Passing FALSE keeps DoUpdate from disabling a pane that has no handler, which would
        // blank its text.
        state.DoUpdate(pTarget, FALSE);
    }
}

void CStatusBar::OnSize(UINT nType, int cx, int cy)
{
    CControlBar::OnSize(nType, cx, cy);
    // Edges depend on the client width, but the texts do not. A WM_SIZE sent before any panes are
    // set does nothing.
    UpdateAllPanes(TRUE, FALSE);
}

LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lParam)
{
    // The window text is the first pane's.
    const int nIndex = CommandToIndex(ID_SEPARATOR);
    // Setting the window text needs a separator pane, wherever it lies; without one the message
    // fails with -1.
    if (nIndex < 0)
        return -1;
    return SetPaneText(nIndex, reinterpret_cast<LPCTSTR>(lParam)) ? TRUE : -1;
}
