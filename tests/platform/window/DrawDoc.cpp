/*
 * Implements the drawing document and its view. The document keeps a fill colour, a grid flag and
 * a note and stores them through its archive. Its command handlers change the colour or flag, mark
 * the document modified and tell its views to repaint, and the view reads that state when it
 * draws. Overrides and route handlers append to the shared log, so its order is the order of the
 * framework's calls.
 */
#include "TestDraw.h"

IMPLEMENT_DYNCREATE(CDrawDoc, CDocument)

BEGIN_MESSAGE_MAP(CDrawDoc, CDocument)
    ON_COMMAND_EX(ID_DRAW_ROUTE, &CDrawDoc::OnRoute)
    ON_UPDATE_COMMAND_UI(ID_VIEW_GRID, &CDrawDoc::OnUpdateViewGrid)
    ON_COMMAND(ID_VIEW_GRID, &CDrawDoc::OnViewGrid)
    ON_COMMAND(ID_DRAW_FILL, &CDrawDoc::OnDrawFill)
END_MESSAGE_MAP()

CDrawDoc::CDrawDoc() = default;

BOOL CDrawDoc::OnNewDocument()
{
    TestDrawLog().push_back(L"OnNewDocument");
    return CDocument::OnNewDocument();
}

BOOL CDrawDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    TestDrawLog().push_back(L"OnOpenDocument");
    return CDocument::OnOpenDocument(lpszPathName);
}

BOOL CDrawDoc::OnSaveDocument(LPCTSTR lpszPathName)
{
    TestDrawLog().push_back(L"OnSaveDocument");
    return CDocument::OnSaveDocument(lpszPathName);
}

BOOL CDrawDoc::SaveModified()
{
    TestDrawLog().push_back(L"SaveModified");
    return CDocument::SaveModified();
}

void CDrawDoc::Serialize(CArchive &ar)
{
    // Reading must mirror writing: fill, grid, then note. Fill and grid pass through locals, so a
    // read that throws leaves those two members as they were.
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_fill) << static_cast<DWORD>(m_bGrid);
        ar << m_strNote;
    } else {
        DWORD fill = 0, grid = 0;
        ar >> fill >> grid;
        ar >> m_strNote;
        m_fill = fill;
        m_bGrid = grid != 0;
    }
}

BOOL CDrawDoc::OnRoute(UINT)
{
    // FALSE from an ON_COMMAND_EX handler lets the command go on to the next target.
    TestDrawLog().push_back(L"document");
    return FALSE;
}

void CDrawDoc::OnUpdateViewGrid(CCmdUI *pCmdUI) { pCmdUI->SetCheck(m_bGrid ? 1 : 0); }

void CDrawDoc::OnViewGrid()
{
    m_bGrid = !m_bGrid;
    SetModifiedFlag();
    UpdateAllViews(nullptr);
}

void CDrawDoc::OnDrawFill()
{
    m_fill = RGB(0x20, 0x60, 0xC0);
    SetModifiedFlag();
    UpdateAllViews(nullptr);
}

// ---------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CDrawView, CView)

BEGIN_MESSAGE_MAP(CDrawView, CView)
    ON_COMMAND_EX(ID_DRAW_ROUTE, &CDrawView::OnRoute)
    ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, &CDrawView::OnUpdateEditCut)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CDrawView::CDrawView() = default;

void CDrawView::OnDraw(CDC *pDC)
{
    ++m_nPaints;
    CDrawDoc *pDoc = GetDocument();
    CRect client;
    GetClientRect(&client);
    // The fill covers the client area first, so the grid lines at x = 0, 20, 40 and the shape stay
    // on top.
    pDC->FillSolidRect(&client, pDoc ? pDoc->m_fill : RGB(255, 255, 255));
    if (pDoc && pDoc->m_bGrid)
        for (int x = 0; x < client.right; x += 20)
            pDC->FillSolidRect(x, 0, 1, client.bottom, RGB(0xC8, 0xC8, 0xE0));
    // A shape, so that screenshots show the view drew.
    pDC->FillSolidRect(30, 30, 80, 50, RGB(0xD0, 0x30, 0x30));
}

BOOL CDrawView::OnRoute(UINT)
{
    TestDrawLog().push_back(L"view");
    return FALSE;
}

// Nothing is ever selected in this view.
void CDrawView::OnUpdateEditCut(CCmdUI *pCmdUI) { pCmdUI->Enable(FALSE); }

void CDrawView::OnTimer(UINT_PTR nIDEvent)
{
    // Ticks count for timer id 1 alone.
    if (nIDEvent == 1)
        ++m_nTimerTicks;
}
