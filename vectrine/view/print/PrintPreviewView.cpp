/*
 * Shows one imposed printer sheet, with its paper, page marks and placed pages, in the place of
 * the drawing view and lets the user zoom it. Start hides the drawing view, creates the preview in
 * its pane and hands it the document and the zoom tool; End shows the drawing view again and
 * destroys the preview. SetupScreen builds the imposition from the document's print info and the
 * current printer, and drawing and zooming work from the imposition and sheet size it leaves. A
 * hint of changed print settings makes OnUpdate run it again. The page current in the starting
 * view decides which sheet is drawn.
 */
#include "view/print/PrintPreviewView.h"

#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "dialogs/EditZoomDlg.h"
#include "dialogs/files/PrintPropertySheet.h"
#include "tools/ZoomMt.h"
#include "app/MainFrame.h"
#include "view/PrintRenderer.h"
#include "model/document/VnDocPrintInfo.h"
#include "view/print/MappedRender.h"
#include "Vectrine/PrintRes.h"
#include "Vectrine/ToolsRes.h"
#include "Vectrine/ViewRes.h"

#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/contexts/ScreenRC.h>
#include <QuarnUiGdi/PageMarksHelper.h>

#include <afxpriv.h>

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNCREATE(CVectrinePrintPreviewView, CVectrineView)

BEGIN_MESSAGE_MAP(CVectrinePrintPreviewView, CVectrineView)
    ON_COMMAND(1559, &CVectrinePrintPreviewView::OnClose)
    // The menu item that opened the preview closes it again.
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, &CVectrinePrintPreviewView::OnClose)
    ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_PREVIEW, &CVectrinePrintPreviewView::OnUpdateClosePreview)
    ON_COMMAND(1560, &CVectrinePrintPreviewView::OnZoomOut)
    ON_COMMAND(1561, &CVectrinePrintPreviewView::OnZoomIn)
    ON_COMMAND(1563, &CVectrinePrintPreviewView::OnActualSize)
    ON_COMMAND(1564, &CVectrinePrintPreviewView::OnFullPage)
    ON_COMMAND(ID_PREVIEW_ZOOM_TOOL, &CVectrinePrintPreviewView::OnZoomToolCommand)
    ON_COMMAND(ID_TOOL_ZOOM, &CVectrinePrintPreviewView::OnSelectZoomTool)
    ON_COMMAND(ID_PREVIEW_ZOOM_BOX, &CVectrinePrintPreviewView::OnZoomBox)
    ON_UPDATE_COMMAND_UI(ID_PREVIEW_ZOOM_TOOL, &CVectrinePrintPreviewView::OnUpdateZoomTool)
    ON_UPDATE_COMMAND_UI(ID_TOOL_ZOOM, &CVectrinePrintPreviewView::OnUpdateZoomTool)
    ON_UPDATE_COMMAND_UI(ID_PREVIEW_ZOOM_BOX, &CVectrinePrintPreviewView::OnUpdateZoomBox)
    ON_UPDATE_COMMAND_UI(1564, &CVectrinePrintPreviewView::OnUpdateFullPage)
    ON_COMMAND(1569, &CVectrinePrintPreviewView::OnSheets)
    ON_COMMAND(1571, &CVectrinePrintPreviewView::OnNothing)
    ON_UPDATE_COMMAND_UI(1560, &CVectrinePrintPreviewView::OnUpdateZoomOut)
    ON_UPDATE_COMMAND_UI(1561, &CVectrinePrintPreviewView::OnUpdateZoomIn)
    ON_UPDATE_COMMAND_UI(1563, &CVectrinePrintPreviewView::OnUpdateActualSize)
    ON_WM_RBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
END_MESSAGE_MAP()

namespace {

// Sheet lengths are in 72000ths of an inch, 1000 to a point. The margin below multiplies before it
// divides: 72,000,000 / 2540 gives 28346 units, and the product still fits an int.
constexpr int kPreviewUnitsPerInch = 72000;
// The paper lies 1 cm (1000 HIMETRIC units) inside the area that scrolls.
constexpr int kPaperMargin = 1000 * kPreviewUnitsPerInch / 2540;
// Zoom factors, not percentages: 1% to 5000%.
constexpr double kMinPreviewZoom = 0.01, kMaxPreviewZoom = 50.0;
// Hint of changed print settings.
constexpr LPARAM kPrintSettingsHint = 0x20000;
// The same value as MFC's AFX_IDW_PANE_FIRST, the id of the pane that a frame's RecalcLayout fits
// into the space its bars leave. Start and End pass it between the two views.
constexpr UINT kPreviewId = 0xE900;

// Pushes and pops are balanced, so the caller's stack is left as it was. The brush, pen and style
// are locals handed over by address, so they must be popped before their scope ends.
void DrawFilledRect(QuarnGDI::CRenderContextStack& stack, const CRect& rect, COLORREF fill, const COLORREF* pOutline,
                    double lineWidth)
{
    QuarnGDI::CFillSolid brush(fill);
    stack.PushBrush(&brush, nullptr);
    if (pOutline) {
        QuarnGDI::CFillSolid pen(*pOutline);
        QuarnGDI::CLineStyleSolid style(lineWidth);
        stack.PushPen(&pen, nullptr, &style);
        stack.DrawRectangle(rect);
        stack.PopPen();
    } else {
        // Without an outline an empty pen is pushed, so the rectangle is not drawn with whatever
        // pen the caller has on the stack.
        stack.PushPen(nullptr, nullptr, nullptr);
        stack.DrawRectangle(rect);
        stack.PopPen();
    }
    stack.PopBrush();
}

} // namespace

CVectrinePrintPreviewView::CVectrinePrintPreviewView()
{
    // Saved before it is replaced; the destructor puts it back.
    m_nPreviousDrawMode = GetScreen().GetDrawMode();
    GetScreen().SetDrawMode(2);
}

CVectrinePrintPreviewView::~CVectrinePrintPreviewView()
{
    // The tool is deactivated while the view and the tool both still exist. If it is the preview's
    // own zoom tool it is also forgotten, since the reset below frees it and the view would keep a
    // dangling pointer.
    if (CBaseMt* pTool = GetTool()) {
        pTool->Deactivate(this);
        if (pTool == m_pZoomTool.get())
            ForgetTool();
    }
    m_pZoomTool.reset();
    m_pImposition.reset();
    GetScreen().SetDrawMode(m_nPreviousDrawMode);
}

void CVectrinePrintPreviewView::SetDocument(CVectrineDoc* pDoc)
{
    // AddView is skipped for the document the view already has, as MFC expects a view to be added
    // once.
    if (pDoc && m_pDocument != pDoc)
        pDoc->AddView(this);
    if (pDoc && !m_pZoomTool) {
        m_pZoomTool = std::make_unique<CZoomMt>();
        // The ids the message map sends to OnZoomIn, OnZoomOut and OnFullPage, in that order.
        m_pZoomTool->SetZoomCommands(1561, 1560, 1564);
        m_pZoomTool->Bind(pDoc, this);
        m_pZoomTool->OnAttach();
    }
}

// Ends with the whole sheet in view, so running it again after a change of settings drops the zoom
// the user had chosen. Without a document the last sheet size stays in use.
void CVectrinePrintPreviewView::SetupScreen()
{
    m_pImposition.reset();
    CVectrineDoc* pDoc = GetDocument();
    if (pDoc) {
        HDC hdc = CPrintPropertySheet::CreateCurrentPrinterDC();
        QuarnUiGdi::CPrinterPaper paper;
        if (hdc) {
            paper = QuarnUiGdi::CPrinterPaper::FromDC(hdc, kPreviewUnitsPerInch);
            ::DeleteDC(hdc);
        }
        // A paper without width or height counts as no printer: the imposition then gets null and
        // the preview stays in colour.
        const bool printer = paper.paper.cx > 0 && paper.paper.cy > 0;
        m_bMonochrome = printer && paper.monochrome;
        m_pImposition = std::make_unique<QuarnUiGdi::CImposition>(pDoc->GetDocModel(), pDoc->GetPrintInfo(),
                                                                  printer ? &paper : nullptr);
        m_pImposition->Impose(1);
        m_sheetSize = m_pImposition->GetSheetSize();
    }
    SetTileKind(TileOneSpread);
    // The sheet keeps its corner at 0,0 and the margin goes to negative coordinates. A Letter
    // sheet of 612000 x 792000 units gives a rectangle from -28346,-28346 to 640346,820346.
    m_rcPaper.SetRect(-kPaperMargin, -kPaperMargin, m_sheetSize.cx + kPaperMargin, m_sheetSize.cy + kPaperMargin);
    SetPaperRect(m_rcPaper);
    SetZoomRange(kMinPreviewZoom, kMaxPreviewZoom, 1.0);
    ZoomToSheet();
    UpdateEraseColour();
    InvalidateAll();
}

void CVectrinePrintPreviewView::UpdateEraseColour()
{
    SetEraseColour(kEraseColour);
}

void CVectrinePrintPreviewView::InvalidateAll()
{
    // The window may not exist yet, but the screen context is marked in either case.
    if (GetSafeHwnd())
        Invalidate(FALSE);
    GetScreen().InvalidateAll(TRUE);
}

int CVectrinePrintPreviewView::GetShownSheet() const
{
    const CVectrineDoc* pDoc = GetDocument();
    if (!m_pImposition || !pDoc || pDoc->IsAnimation())
        return 0;
    // Page ids count from 0 and the sheets' page numbers from 1. Page id 2 becomes 3 and so
    // matches a sheet holding pages 3 to 4. Without a starting view the first page is wanted.
    const int wanted = (m_pStartingView ? m_pStartingView->GetCurrentPageId() : 0) + 1;
    int shown = 0;
    for (int sheet = 0; sheet < m_pImposition->GetSheetCount(); ++sheet) {
        int first = 0, last = 0;
        m_pImposition->GetSheetPageNumbers(sheet, first, last);
        // The range includes both ends. The loop runs on after a match, so the last matching sheet
        // wins; with no match sheet 0 is shown.
        if (wanted >= first && wanted <= last)
            shown = sheet;
    }
    return shown;
}

void CVectrinePrintPreviewView::Render(QuarnGDI::CRenderContextStack* pStack)
{
    CVectrineDoc* pDoc = GetDocument();
    if (!pStack || !pDoc || !m_pImposition || m_pImposition->GetSheetCount() == 0)
        return;
    // The paper with a black outline and a shadow of 2 window pixels.
    const CRect sheet(CPoint(0, 0), m_sheetSize);
    // One window pixel in layout units, kept at 1 or more so that the outline and shadow never
    // lose their width.
    const int pixel = std::max(1, WindowToLayoutLength(1));
    const COLORREF black = RGB(0, 0, 0);
    // The shadow is two strips that meet without overlapping: this one lies below the sheet,
    // shifted right by two pixels, and the next runs down the right side and stops at the sheet's
    // bottom edge.
    DrawFilledRect(*pStack, CRect(sheet.left + 2 * pixel, sheet.bottom, sheet.right + 2 * pixel, sheet.bottom + 2 * pixel),
                   black, nullptr, 0);
    DrawFilledRect(*pStack, CRect(sheet.right, sheet.top + 2 * pixel, sheet.right + 2 * pixel, sheet.bottom), black,
                   nullptr, 0);
    DrawFilledRect(*pStack, sheet, RGB(255, 255, 255), &black, pixel);

    // Marks and pages are clipped to the area the printer can reach, while paper and shadow are
    // drawn before the clip. An empty area means no clip; the rectangle must not change before
    // PopClip, which tests the same condition.
    CRect printable = m_pImposition->GetPrinterArea();
    printable.NormalizeRect();
    const int shown = GetShownSheet();
    if (!printable.IsRectEmpty())
        pStack->PushClip(printable);
    // The marks come before the pages, so page content lies over them where they meet.
    QuarnUiGdi::CPageMarksHelper(pDoc->GetPrintInfo()).Draw(*pStack, *m_pImposition, shown,
                                                             QuarnUiGdi::CPageMarksHelper::ModeCropMarks);
    QuarnUiGdi::CPageMarksHelper(pDoc->GetPrintInfo()).Draw(*pStack, *m_pImposition, shown,
                                                             QuarnUiGdi::CPageMarksHelper::ModeRegistration);
    const std::vector<CPrintRenderer::Placement> placements = CPrintRenderer::PlacementsOf(*m_pImposition, shown, *pDoc);
    // A black-only printer shows its sheet in greys, at the screen's resolution.
    auto draw = [&](QuarnGDI::CRenderContextStack& stack) { CPrintRenderer(placements, *pDoc).Render(&stack); };
    // Pixels per inch at the current zoom: at 96 pixels per inch, a zoom of 0.5 gives 48.
    const int dpi = static_cast<int>(std::lround(GetZoom() * GetScreenPixelsPerInch()));
    // If the grey rendering reports failure, the sheet is drawn directly in colour instead of
    // being left blank.
    if (!m_bMonochrome || !RenderMapped(*pStack, sheet, dpi, &GreyOf, draw))
        draw(*pStack);
    if (!printable.IsRectEmpty())
        pStack->PopClip();
}

void CVectrinePrintPreviewView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint)
{
    CVectrineDoc* pDoc = GetDocument();
    if (!pDoc || pDoc->GetPageCount() == 0)
        return;
    // The imposition is rebuilt before the base class handles the same hint, so what follows sees
    // the new sheet.
    if (lHint == kPrintSettingsHint)
        SetupScreen();
    CVectrineView::OnUpdate(pSender, lHint, pHint);
}

void CVectrinePrintPreviewView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    CVectrineView::OnActivateView(bActivate, pActivateView, pDeactiveView);
    const bool active = bActivate && pActivateView == this;
    // MFC can report the same activation more than once; only a real change goes on to the redraw.
    if (active == m_bActive)
        return;
    m_bActive = active;
    if (active) {
        SetScreenRect(false);
        InvalidateAll();
    }
}

void CVectrinePrintPreviewView::OnZoomChanged()
{
    CVectrineView::OnZoomChanged();
    InvalidateAll();
}

void CVectrinePrintPreviewView::ZoomToSheet()
{
    SetZoomToRect(CRect(CPoint(0, 0), m_sheetSize));
    // The zoom is read back after the fit, so IsZoomedToSheet compares with the factor really in
    // force.
    m_dSheetZoom = GetZoom();
}

bool CVectrinePrintPreviewView::IsZoomedToSheet() const
{
    // Zero means no fit has been made yet. Only the factor is compared, so a sheet scrolled aside
    // still counts as fitted.
    return m_dSheetZoom > 0.0 && std::abs(GetZoom() - m_dSheetZoom) < 1e-9;
}

CRect CVectrinePrintPreviewView::GetVisibleLayout() const
{
    const CRect area = GetViewArea();
    CRect visible(WindowToLayout(area.TopLeft()), WindowToLayout(area.BottomRight()));
    // Makes width and height positive, which the zoom steps rely on.
    visible.NormalizeRect();
    return visible;
}

void CVectrinePrintPreviewView::ZoomIn()
{
    CRect visible = GetVisibleLayout();
    // A quarter off each side leaves the middle half: 400 units become 200, which doubles the zoom
    // about the centre. An empty rectangle is not zoomed to.
    visible.DeflateRect(visible.Width() / 4, visible.Height() / 4);
    if (!visible.IsRectEmpty())
        SetZoomToRect(visible);
    InvalidateAll();
}

void CVectrinePrintPreviewView::ZoomOut()
{
    CRect visible = GetVisibleLayout();
    // Half the size added on each side doubles the area's width and height, 400 units to 800, the
    // reverse of ZoomIn apart from rounding.
    visible.InflateRect(visible.Width() / 2, visible.Height() / 2);
    SetZoomToRect(visible);
    InvalidateAll();
}

void CVectrinePrintPreviewView::OnUpdateClosePreview(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(TRUE);
}

void CVectrinePrintPreviewView::OnClose()
{
    End();
}

void CVectrinePrintPreviewView::OnZoomIn()
{
    ZoomIn();
}

void CVectrinePrintPreviewView::OnZoomOut()
{
    ZoomOut();
}

void CVectrinePrintPreviewView::OnActualSize()
{
    SetZoom(1.0);
    InvalidateAll();
}

void CVectrinePrintPreviewView::OnFullPage()
{
    ZoomToSheet();
    InvalidateAll();
}

void CVectrinePrintPreviewView::OnSheets()
{
    InvalidateAll();
}

void CVectrinePrintPreviewView::OnZoomToolCommand()
{
    // The zoom tool is chosen as everywhere else: through the main window,
    // which offers the command to the active view, this preview.
    CWnd* pMain = AfxGetMainWnd();
    // The frame stands in when there is no usable main window or when that window is the preview
    // itself.
    if (pMain == nullptr || pMain->GetSafeHwnd() == nullptr || pMain == this)
        pMain = GetParentFrame();
    if (pMain != nullptr && pMain->GetSafeHwnd() != nullptr)
        pMain->SendMessage(WM_COMMAND, ID_TOOL_ZOOM);
}

void CVectrinePrintPreviewView::OnSelectZoomTool()
{
    // Choosing the tool that is already current does nothing, so it is not set a second time.
    if (m_pZoomTool && GetTool() != m_pZoomTool.get())
        SetTool(m_pZoomTool.get());
}

void CVectrinePrintPreviewView::OnUpdateZoomTool(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pZoomTool != nullptr);
    pCmdUI->SetCheck(m_pZoomTool != nullptr && GetTool() == m_pZoomTool.get() ? 1 : 0);
}

void CVectrinePrintPreviewView::OnZoomBox()
{
    CEditZoomDlg dialog(GetZoom(), GetMinZoom(), GetMaxZoom(), this);
    // The fit button closes the dialog with its own id; any answer other than that or OK leaves
    // the zoom alone.
    const INT_PTR answer = dialog.DoModal();
    if (answer == IDOK) {
        SetZoom(dialog.GetZoom());
        InvalidateAll();
    } else if (answer == IDC_EDIT_ZOOM_FIT) {
        OnFullPage();
    }
}

void CVectrinePrintPreviewView::OnUpdateZoomBox(CCmdUI* pCmdUI)
{
    CString text;
    // Rounded to whole percent: a zoom of 0.125 shows as 13%.
    text.Format(L"%d%%", static_cast<int>(std::lround(GetZoom() * 100.0)));
    pCmdUI->Enable(TRUE);
    pCmdUI->SetText(text);
}

void CVectrinePrintPreviewView::OnUpdateFullPage(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(IsZoomedToSheet() ? 1 : 0);
}

void CVectrinePrintPreviewView::OnUpdateZoomIn(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetZoom() < GetMaxZoom());
}

void CVectrinePrintPreviewView::OnUpdateZoomOut(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetZoom() > GetMinZoom());
}

void CVectrinePrintPreviewView::OnUpdateActualSize(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(std::abs(GetZoom() - 1.0) < 1e-9 ? 1 : 0);
}

void CVectrinePrintPreviewView::OnRButtonUp(UINT, CPoint)
{
    // No context menu in the preview.
}

void CVectrinePrintPreviewView::OnKeyDown(UINT, UINT, UINT)
{
    // Passes the key message to the default window procedure and bypasses the base view's key
    // handling.
    Default();
}

void CVectrinePrintPreviewView::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}

BOOL CVectrinePrintPreviewView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The preview's own handlers go first. Only the print commands are then offered to the
    // starting view, with the code unchanged, so it answers their menu updates as well as the
    // commands.
    if (CVectrineView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    const bool print = nID == ID_PREVIEW_FILE_PRINT || nID == ID_FILE_PRINT || nID == ID_FILE_PRINT_DIRECT;
    return print && m_pStartingView != nullptr && m_pStartingView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Returns null when the view, its document or its frame is missing, or when the window cannot be
// created; in that last case the drawing view gets its id and place back. The caller must not
// delete the result, since the view deletes itself with its window.
CVectrinePrintPreviewView* CVectrinePrintPreviewView::Start(CVectrineView* pStartingView)
{
    if (!pStartingView || !pStartingView->GetDocument())
        return nullptr;
    CFrameWnd* pFrame = pStartingView->GetParentFrame();
    if (!pFrame)
        return nullptr;
    auto* pPreview = static_cast<CVectrinePrintPreviewView*>(RUNTIME_CLASS(CVectrinePrintPreviewView)->CreateObject());
    if (!pPreview)
        return nullptr;
    pPreview->m_pStartingView = pStartingView;
    auto* pMainFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (pMainFrame)
        pMainFrame->EnterPrintPreview();
    // The window rectangle is in screen coordinates, but a child window is placed in its parent's
    // client coordinates.
    CRect client;
    pStartingView->GetWindowRect(&client);
    pFrame->ScreenToClient(&client);
    // The preview takes the drawing view's place (and its pane id) until it closes.
    pStartingView->ShowWindow(SW_HIDE);
    // The drawing view gives up the pane id before the preview is created with it, so the frame
    // never finds two panes with one id.
    pStartingView->SetDlgCtrlID(AFX_IDW_PANE_SAVE);
    if (!pPreview->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, client, pFrame, kPreviewId, nullptr)) {
        pStartingView->SetDlgCtrlID(kPreviewId);
        pStartingView->ShowWindow(SW_SHOW);
        if (pMainFrame)
            pMainFrame->LeavePrintPreview();
        delete pPreview;
        return nullptr;
    }
    // Must come before SetTool, because it creates the zoom tool, and before OnInitialUpdate,
    // which needs the document.
    pPreview->SetDocument(pStartingView->GetDocument());
    pPreview->SetTool(pPreview->m_pZoomTool.get());
    pPreview->OnInitialUpdate();
    pFrame->SetActiveView(pPreview);
    pFrame->RecalcLayout();
    pPreview->UpdateWindow();
    return pPreview;
}

void CVectrinePrintPreviewView::End()
{
    // Copied to locals because the members are gone after DestroyWindow; the lines after it may
    // use only these.
    CVectrineView* pStarting = m_pStartingView;
    CFrameWnd* pFrame = GetParentFrame();
    const bool starting = pStarting && pStarting->GetSafeHwnd();
    if (auto* pMainFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        pMainFrame->LeavePrintPreview();
    if (starting) {
        pStarting->ShowWindow(SW_SHOW);
        if (pFrame)
            pFrame->SetActiveView(pStarting);
    } else if (pFrame && pFrame->GetActiveView() == this) {
        // With no drawing view to return to, the frame must still let go of the preview before it
        // is destroyed.
        pFrame->SetActiveView(nullptr);
    }
    DestroyWindow();  // the view deletes itself
    // The pane id goes back only once the preview's window is gone, and before RecalcLayout, which
    // finds the pane by it.
    if (starting)
        pStarting->SetDlgCtrlID(kPreviewId);
    if (pFrame) {
        pFrame->RecalcLayout();
        pFrame->SetMessageText(AFX_IDS_IDLEMESSAGE);
        pFrame->UpdateWindow();
    }
}
