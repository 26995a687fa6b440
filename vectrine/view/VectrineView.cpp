/*
 * Shows a document's spreads in a window that scrolls and zooms, and hosts the rulers, snap grid,
 * screen buffer and current tool. A tiling object places spreads in layout space and the scroll
 * view's transform takes layout to window pixels; the coordinate methods chain these two or their
 * inverses. SetupScreen fits tiling, paper and zoom to the document. Changes come back through
 * OnZoomChanged, OnScrolledBy and OnSize, which pass the new transform to the screen before
 * repainting. m_nZoomedSpread remembers a fitted spread so that a resize can fit it again.
 */
#include "view/VectrineView.h"
#include "importexport/import/ImportMan.h"
#include "view/VnOleDropTarget.h"

#include "Vectrine/ToolsRes.h"
#include "Vectrine/ViewRes.h"
#include "commands/targets/BaseCt.h"
#include "commands/targets/CreateCommandTargets.h"
#include "model/document/DocHint.h"
#include "model/objects/ObjectVisitor.h"
#include "model/objects/BaseDo.h"
#include "model/settings/PreferenceChange.h"
#include "model/settings/Preferences.h"
#include "model/tiles/TileModel.h"
#include "model/document/VectrineDoc.h"
#include "model/document/Spread.h"
#include "model/document/VnDocModel.h"
#include "model/tiles/Tile1.h"
#include "model/tiles/TileAll.h"
#include "model/tiles/TileInPlace.h"
#include "model/undo/DocChangeScope.h"
#include "browser/VNTemplate.h"
#include "studio/frame/StudioManager.h"
#include "tools/BaseMt.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionBox.h"
#include "view/snap/SnapGrid.h"
#include "view/print/PrintPreviewView.h"
#include "view/RulerMan.h"
#include "dialogs/controls/canvas/ViewSnapper.h"
#include "model/units/Measure.h"

#include <Q2DDblSize.h>
#include <QuarnGDI/contexts/ScreenRC.h>
#include <QuiStory/Caret.h>

#include <algorithm>
#include <cstdint>

IMPLEMENT_DYNCREATE(CVectrineView, Q2DScrollView32)

BEGIN_MESSAGE_MAP(CVectrineView, Q2DScrollView32)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_RBUTTONDBLCLK()
    ON_WM_MBUTTONDOWN()
    ON_WM_MBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_SYSKEYDOWN()
    ON_WM_SYSKEYUP()
    ON_WM_CHAR()
    ON_WM_SETCURSOR()
    ON_COMMAND(ID_VIEW_ESCAPE, &CVectrineView::OnEscapeCommand)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, &CVectrineView::OnFilePrintPreview)
    ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_PREVIEW, &CVectrineView::OnUpdateFilePrintPreview)
END_MESSAGE_MAP()

namespace {

// A thousand units to the point, so a quarter of an inch is 18000.
constexpr int kViewUnitsPerInch = 72000;
// Zoom range: 1 % to 5000 %, 100 % the reference.
constexpr double kMinZoom = 0.01;
constexpr double kMaxZoom = 50.0;
// The rulers' bitmap and the control ids of their windows (the corner box,
// then the two rulers).
constexpr UINT kRulerBitmap = 198;
constexpr UINT kRulerId = 100;

// Each byte of the colour within 119..135: a grey the pages would not stand
// out from, shown as 0x888888.
bool IsNearMidGrey(COLORREF colour)
{
    // One channel outside the range is enough to refuse: 128, 128, 128 passes, 128, 128, 140 does
    // not. The replacement's 0x88 is 136, one past the range, so it is not taken for a near grey
    // itself.
    for (int channel : { GetRValue(colour), GetGValue(colour), GetBValue(colour) })
        if (channel < 119 || channel > 135)
            return false;
    return true;
}

} // namespace

CVectrineView::CVectrineView()
    : m_pRulerMan(std::make_unique<RulerMan>(kRulerBitmap)), m_pSnapGrid(std::make_unique<CSnapGrid>()), m_pSelectionBox(std::make_unique<CSelectionBox>()),
      m_pScreen(std::make_unique<QuarnGDI::CScreenRC>(1)), m_pCaret(std::make_unique<QuiStory::CCaret>())
{
    *m_pSnapGrid = CSnapGrid::Default();
    m_pScreen->SetRenderer(this);
    // Passed on directly, because the view's own SetEraseColour returns early when the colour
    // equals m_eraseColour, and the screen would miss its first one.
    m_pScreen->SetEraseColour(m_eraseColour);
    SetBarsVisibility(BarsAuto, BarsAuto);
}

// The studio is told to let go of the view before its parts are taken down. m_targets is emptied
// ahead of m_ownedTargets, so that it does not hold pointers to targets already destroyed. The
// tool and tool set are only borrowed and are just forgotten.
CVectrineView::~CVectrineView()
{
    RemoveStoryListeners();
    if (CStudioManager* pStudio = GetStudioManager())
        pStudio->ReleaseView(this);
    m_pTiles.reset();
    m_targets.clear();
    m_ownedTargets.clear();
    m_pTool = nullptr;
    m_pToolSet = nullptr;
}

CVectrineDoc* CVectrineView::GetDocument() const
{
    return dynamic_cast<CVectrineDoc*>(m_pDocument);
}

CSelection* CVectrineView::GetSelection() const
{
    CVectrineDoc* pDoc = GetDocument();
    return pDoc != nullptr ? &pDoc->GetSelection() : nullptr;
}

CVnDocModel* CVectrineView::GetDocModel() const
{
    CVectrineDoc* pDoc = GetDocument();
    return pDoc != nullptr ? &pDoc->GetDocModel() : nullptr;
}

// --- creation -----------------------------------------------------------------------

int CVectrineView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (Q2DScrollView32::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Returning -1 makes Windows destroy the window, so the steps below can count on the rulers
    // being there.
    if (!m_pRulerMan->Create(this, kRulerId, this))
        return -1;
    AttachRulers(m_pRulerMan.get());
    // The print preview keeps its rulers hidden and makes no command targets:
    // its commands are its own.
    const bool preview = IsKindOf(RUNTIME_CLASS(CVectrinePrintPreviewView));
    m_settings.rulers = !preview && CPreferences::View().IsShowRulers();
    m_pRulerMan->Show(m_settings.rulers);
    m_pSnapper = std::make_unique<CViewSnapper>(GetDocument(), this);
    if (CStudioManager* pStudio = GetStudioManager())
        pStudio->SetActiveView(GetDocument(), this);
    SetUnitsPerInch(kViewUnitsPerInch);
    m_nCurrentSpread = 0;
    // Gives the view a tiling from the start: while m_pTiles is null the transforms fall back to
    // default ones and the spread methods return early. SetupScreen may replace it once it has
    // asked the document whether it is active in place.
    SetTileKind(TileOneSpread);
    SetScreenRect(false);
    if (!preview) {
        CreateCommandTargets(*this);
        m_pOleDropTarget = std::make_unique<CVnOleDropTarget>(this);
        m_pOleDropTarget->Register(this);
    }
    return 0;
}

void CVectrineView::OnInitialUpdate()
{
    m_pSnapGrid->SetVisible(CPreferences::View().IsGridEnabled());
    AddStoryListeners();
    // SendMessage returns only after the command has been handled, so whatever the two commands
    // set up is done before SetupScreen runs.
    if (CWnd* pMain = AfxGetMainWnd(); pMain != nullptr && pMain->GetSafeHwnd() != nullptr) {
        pMain->SendMessage(WM_COMMAND, ID_VIEW_ACTIVATED);
        pMain->SendMessage(WM_COMMAND, ID_TOOL_POINTER);
    }
    SetupScreen();
    Q2DScrollView32::OnInitialUpdate();
}

void CVectrineView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    // The view last activated, so that a repeated activation does nothing.
    static CView* s_pLastActivated = nullptr;
    CVectrineDoc* pDoc = GetDocument();
    // The static is shared by the views, not kept per view. A deactivation that gets in here sets
    // it back to null, so that activating the same view again counts as a change. The caret, the
    // document strings and the base class below are served on each call, repeated or not.
    if (pActivateView != s_pLastActivated) {
        if (pActivateView == this && bActivate) {
            if (CStudioManager* pStudio = GetStudioManager())
                pStudio->SetActiveView(pDoc, this);
            if (CWnd* pMain = AfxGetMainWnd(); pMain != nullptr && pMain->GetSafeHwnd() != nullptr)
                pMain->SendMessage(WM_COMMAND, ID_VIEW_ACTIVATED);
            m_contextIds.clear();
            UpdateContextToolbar(m_pTool, true);
        }
        OnUpdate(bActivate ? this : nullptr, DocHint::ColourDisplay, nullptr);
        s_pLastActivated = bActivate ? pActivateView : nullptr;
    }
    SetCaretMode(bActivate != FALSE);
    if (pDoc != nullptr && bActivate)
        if (auto* pTemplate = dynamic_cast<CVNTemplate*>(pDoc->GetDocTemplate()))
            pTemplate->LoadDocStrings(pDoc->IsAnimation() ? 905 : 128);
    Q2DScrollView32::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

BOOL CVectrineView::OnEraseBkgnd(CDC*)
{
    // The buffer covers the whole client area.
    return TRUE;
}

void CVectrineView::OnSize(UINT nType, int cx, int cy)
{
    SetScreenRect(false);
    // Read before the base class handles the size, since a zoom change on the way would reset
    // m_nZoomedSpread in OnZoomChanged. The fit is repeated only for a real size: a minimised
    // window reports 0 by 0 and has nothing to fit to.
    const int zoomed = m_nZoomedSpread;
    Q2DScrollView32::OnSize(nType, cx, cy);
    if (zoomed >= 0 && !IsIgnoringResize() && m_nTileKind != TileInPlace && cx > 0 && cy > 0)
        ZoomToSpread(zoomed);
    PrepareScreen();
    LayoutRulers();
    InvalidateClient();
}

// Only borrows the target, which has to outlive its entry in m_targets. Binding comes with the
// registration, so a target gets its document and view here and needs no separate call.
void CVectrineView::AddCommandTarget(CBaseCt* pTarget)
{
    if (pTarget == nullptr)
        return;
    m_targets.push_back(pTarget);
    pTarget->Bind(GetDocument(), this);
}

// Takes ownership as well: the target is stored in m_ownedTargets, destroyed with the view, and
// then registered like a borrowed one. The caller must not delete it.
void CVectrineView::AdoptCommandTarget(CBaseCt* pTarget)
{
    m_ownedTargets.emplace_back(pTarget);
    AddCommandTarget(pTarget);
}

// --- spreads ------------------------------------------------------------------------

int CVectrineView::GetSpreadCount() const
{
    const CVectrineDoc* pDoc = GetDocument();
    return pDoc != nullptr ? pDoc->GetSpreadCount() : 0;
}

CSpread* CVectrineView::GetCurrentSpread() const
{
    CVectrineDoc* pDoc = GetDocument();
    return pDoc != nullptr ? pDoc->GetSpread(GetCurrentSpreadIndex()) : nullptr;
}

int CVectrineView::GetCurrentPageId() const
{
    const CVnDocModel* pModel = GetDocModel();
    return pModel != nullptr ? pModel->GetFirstPageIdForSpreadId(GetCurrentSpreadIndex()) : 0;
}

int CVectrineView::GetCurrentPageCount() const
{
    const CVnDocModel* pModel = GetDocModel();
    return pModel != nullptr ? pModel->GetPageCountForSpreadId(GetCurrentSpreadIndex()) : 0;
}

bool CVectrineView::IsSpreadCurrent(int index) const
{
    // Looking up the tile and asking it for its spread has to lead back to the same index, which
    // rules out a spread the tiling does not show. With all spreads tiled that is enough;
    // otherwise, with spread 2 current, only 2 passes.
    if (index < 0 || !m_pTiles)
        return false;
    return m_pTiles->GetTileSpread(TileOfSpread(index)) == index &&
           (m_nTileKind == TileAllSpreads || index == m_nCurrentSpread);
}

// The tool is deactivated while m_nCurrentSpread still names the old spread and activated once it
// names the new one, so it can clean up and set up in the right coordinates. Feedback stays
// suspended across the switch. The index is taken as given; GoToSpread clamps it first.
void CVectrineView::SetCurrentSpread(int index)
{
    if (index == m_nCurrentSpread)
        return;
    SuspendToolFeedback(0);
    if (m_pTool != nullptr)
        m_pTool->Deactivate(this);
    m_nCurrentSpread = index;
    InvalidateClient();
    if (m_pTool != nullptr)
        m_pTool->Activate(this);
    ResumeToolFeedback(0);
}

void CVectrineView::GoToSpread(int index)
{
    CVectrineDoc* pDoc = GetDocument();
    if (pDoc == nullptr || !m_pTiles)
        return;
    // With all spreads tiled, going to one is only a scroll: the left edge is kept, the tile's top
    // is brought to the top of the view area, and the selection and m_nCurrentSpread stay as they
    // are.
    if (m_nTileKind == TileAllSpreads) {
        const CRect tile = m_pTiles->GetTileWindowRect(TileOfSpread(index));
        ScrollLayoutTo(CPoint(m_rcVisible.left, tile.top), GetViewArea().TopLeft());
        return;
    }
    {
        // The scope spans both the emptied selection and the switch. The selection goes first
        // because its objects belong to the spread being left. The index is clamped, so 9 in a
        // document of four spreads goes to 3, and a document without spreads gives 0.
        CDocChangeScope scope(*pDoc);
        pDoc->GetSelection().RemoveAll();
        SetCurrentSpread(std::clamp(index, 0, std::max(0, GetSpreadCount() - 1)));
        pDoc->BroadcastHint(DocHint::RefreshAll);
        pDoc->BroadcastHint(DocHint::CurrentSpread);
    }
    UpdateMouseFeedback(0x1F);
}

void CVectrineView::GoToPage(int pageId)
{
    const CVnDocModel* pModel = GetDocModel();
    if (pModel == nullptr)
        return;
    // Page ids count from 0 here, and a page outside the document goes to the nearest end. Pages
    // sharing a spread lead to the same place.
    pageId = std::clamp(pageId, 0, std::max(0, pModel->GetPageCount() - 1));
    GoToSpread(pModel->GetSpreadIdForPageId(pageId));
}

bool CVectrineView::IsObjectSpreadCurrent(const CBaseDo* pObject) const
{
    const CVectrineDoc* pDoc = GetDocument();
    const CSpread* pSpread = GetSpreadOfObject(pObject);
    return pDoc != nullptr && pSpread != nullptr && IsSpreadCurrent(pDoc->GetSpreadIndex(pSpread));
}

int CVectrineView::GetSpreadAtPoint(const CPoint& layout) const
{
    if (!m_pTiles)
        return 0;
    return m_pTiles->GetTileSpread(m_pTiles->TileAt(layout.x, layout.y, m_nCurrentSpread));
}

int CVectrineView::GetSpreadAtWindowPoint(const CPoint& window) const
{
    return GetSpreadAtPoint(WindowToLayout(window));
}

// The result is in the spread's own coordinates. The client area is mapped back into them and cut
// to the spread's rectangle, then the sides facing no neighbouring tile are widened again to the
// client edge, so that the surroundings of the page count as well. With a single row and column
// all four sides are replaced and the result is the whole visible area.
CRect CVectrineView::GetVisibleSpreadRect(int index) const
{
    if (!m_pTiles)
        return CRect(0, 0, 0, 0);
    const CTile tile = TileOfSpread(index);
    const CRect spreadRect = m_pTiles->GetTileSpreadRect(tile);
    CRect client;
    GetClientRect(&client);
    CRect visible = client;
    GetDeviceToSpreadTransform(index).ApplyToMaxRect(visible);
    visible.NormalizeRect();
    CRect result;
    result.IntersectRect(spreadRect, visible);
    // On the outer sides of the grid the client edge bounds the spread.
    if (tile.m_nColumn == 0)
        result.left = visible.left;
    if (tile.m_nRow == 0)
        result.top = visible.top;
    if (tile.m_nColumn == m_pTiles->GetColumnCount() - 1)
        result.right = visible.right;
    if (m_nTileKind != TileAllSpreads || tile.m_nRow == m_pTiles->GetRowCount() - 1)
        result.bottom = visible.bottom;
    return result;
}

void CVectrineView::VisitVisibleSpreads(CObjectVisitor& visitor, const CRect& window)
{
    CVectrineDoc* pDoc = GetDocument();
    if (pDoc == nullptr || !m_pTiles)
        return;
    CRect layout = window;
    m_ltWindowToLayout.ApplyToMaxRect(layout);
    layout.NormalizeRect();
    CKArrayB<CTile> tiles;
    m_pTiles->TilesInRect(tiles, layout, m_nCurrentSpread);
    // Goes by tiles, so a spread shown in two of them is visited twice.
    for (int i = 0; i < tiles.GetSize(); ++i)
        visitor.VisitSpreadAt(pDoc, m_pTiles->GetTileSpread(tiles[i]));
}

// --- transforms ---------------------------------------------------------------------

CTile CVectrineView::TileOfSpread(int index) const
{
    if (!m_pTiles)
        return CTile();
    // A negative index stands for the current spread, and through this method also in the
    // transforms and GetVisibleSpreadRect.
    if (index < 0)
        index = m_nCurrentSpread;
    return m_pTiles->GetFirstTile(index);
}

Q2DLtGeneral CVectrineView::TileSpreadToLayout(const CTile& tile) const
{
    if (!m_pTiles)
        return Q2DLtGeneral();
    // The transform is given by two rectangles, the tile's place in the layout and the part of the
    // spread it shows. The tile's window rectangle is in layout units, not pixels: scrolling and
    // zooming come in with m_ltLayoutToWindow.
    return Q2DLtGeneral(m_pTiles->GetTileWindowRect(tile), m_pTiles->GetTileSpreadRect(tile));
}

Q2DLtGeneral CVectrineView::GetSpreadToLayoutTransform(int index) const
{
    return TileSpreadToLayout(TileOfSpread(index));
}

Q2DLtGeneral CVectrineView::GetLayoutToSpreadTransform(int index) const
{
    return GetSpreadToLayoutTransform(index).GetInverse();
}

Q2DLtGeneral CVectrineView::GetSpreadToDeviceTransform(int index) const
{
    Q2DLtGeneral t = GetSpreadToLayoutTransform(index);
    // The appended transform acts second, so the order matters. If the tile shifts by 1000 and the
    // view scales by 0.1, a spread's 0 becomes 1000 in the layout and 100 in the window; the other
    // way round it would end at 1000.
    t += m_ltLayoutToWindow;
    return t;
}

Q2DLtGeneral CVectrineView::GetDeviceToSpreadTransform(int index) const
{
    // The inverse chain runs in the opposite order: out of the window first, then out of the tile.
    Q2DLtGeneral t = m_ltWindowToLayout;
    t += GetLayoutToSpreadTransform(index);
    return t;
}

Q2DLtGeneral CVectrineView::GetDeviceToSpreadTransformAt(const CPoint& window) const
{
    // The spread comes from the point itself, so with all spreads tiled this may be another than
    // the current one.
    return GetDeviceToSpreadTransform(GetSpreadAtWindowPoint(window));
}

Q2DLtGeneral CVectrineView::GetRulerOriginTransform() const
{
    const CPoint origin = m_pRulerMan ? m_pRulerMan->GetOrigin() : CPoint(0, 0);
    // Subtracts the origin, so with the origin at 30 the position 100 reads 70 on the ruler.
    // GetDocumentFromRulerTransform adds it again; the two have to stay inverses of each other.
    return Q2DLtGeneral(1, 0, -origin.x, 0, 1, -origin.y);
}

Q2DLtGeneral CVectrineView::GetDocumentFromRulerTransform() const
{
    const CPoint origin = m_pRulerMan ? m_pRulerMan->GetOrigin() : CPoint(0, 0);
    return Q2DLtGeneral(1, 0, origin.x, 0, 1, origin.y);
}

Q2DLtGeneral CVectrineView::GetLayoutToSpreadTransformAt(const CPoint& layout) const
{
    if (!m_pTiles)
        return Q2DLtGeneral();
    return TileSpreadToLayout(m_pTiles->TileAt(layout.x, layout.y, m_nCurrentSpread)).GetInverse();
}

int CVectrineView::WindowToLayoutLength(int pixels) const
{
    // A size is transformed rather than a point, so the scroll offset does not enter. Taking the
    // hypotenuse keeps the length right if the transform turns it: at 10 units a pixel, 4 pixels
    // give 40 whether they come out as 40, 0 or as 24, 32.
    Q2DDblSize length(pixels, 0);
    m_ltWindowToLayout.ApplyTo(length);
    return static_cast<int>(std::lround(std::hypot(length.cx, length.cy)));
}

// --- zoom and screen ----------------------------------------------------------------

void CVectrineView::ZoomToSpread(int index)
{
    CVectrineDoc* pDoc = GetDocument();
    if (index < 0)
        index = m_nCurrentSpread;
    // Cleared first, so that a spread that does not exist leaves none remembered as fitted.
    m_nZoomedSpread = -1;
    const CSpread* pSpread = pDoc != nullptr ? pDoc->GetSpread(index) : nullptr;
    if (pSpread == nullptr)
        return;
    CRect rect = pSpread->GetBounds();
    GetSpreadToLayoutTransform(index).ApplyToMaxRect(rect);
    rect.NormalizeRect();
    // A twentieth is added on each side, so a spread 1000 wide is fitted as 1100. In place there
    // is no margin, since the spread has to fill its frame.
    if (m_nTileKind != TileInPlace)
        rect.InflateRect(rect.Width() / 20, rect.Height() / 20);
    SetZoomToRect(rect, ZoomFit);
    // Set after the zoom, not before, because OnZoomChanged resets it to -1. From here on OnSize
    // repeats the fit until the zoom changes in another way.
    m_nZoomedSpread = index;
}

void CVectrineView::ZoomToSpreadWidth(int index)
{
    CVectrineDoc* pDoc = GetDocument();
    if (index < 0)
        index = m_nCurrentSpread;
    m_nZoomedSpread = -1;
    const CSpread* pSpread = pDoc != nullptr ? pDoc->GetSpread(index) : nullptr;
    const CRect client = GetViewArea();
    // Without a client area there is no width to fit.
    if (pSpread == nullptr || client.Width() <= 0 || client.Height() <= 0)
        return;
    // Builds a rectangle as wide as the spread and of the client area's proportions, around the
    // spread's vertical middle, so that fitting it fits the width. A spread 60000 wide in an area
    // of 800 by 600 gets a height of 60000 * 600 / 800 = 45000, even where the page is taller.
    const CRect spread = pSpread->GetBounds();
    const std::int64_t w = spread.Width();
    // Document units times pixels overflow 32 bits for large spreads.
    const std::int64_t h = w * client.Height() / client.Width();
    const std::int64_t centre = (static_cast<std::int64_t>(spread.top) + spread.bottom) / 2;
    const std::int64_t top = std::clamp<std::int64_t>(centre - h / 2, INT32_MIN, INT32_MAX);
    const std::int64_t bottom = std::clamp<std::int64_t>(centre + h / 2, INT32_MIN, INT32_MAX);
    CRect rect(spread.left, static_cast<int>(top), spread.right, static_cast<int>(bottom));
    rect.InflateRect(rect.Width() / 50, rect.Height() / 50);
    GetSpreadToLayoutTransform(index).ApplyToMaxRect(rect);
    rect.NormalizeRect();
    SetZoomToRect(rect, ZoomFit);
    // OnSize repeats a remembered fit through ZoomToSpread, so after a resize the whole spread is
    // fitted, not its width.
    m_nZoomedSpread = index;
}

void CVectrineView::ZoomToSelection(CSelection* pSelection)
{
    if (pSelection == nullptr)
        pSelection = GetSelection();
    if (pSelection == nullptr || pSelection->GetCount() == 0)
        return;
    // A zoom to the selection is not repeated on resizing, so no spread stays remembered. The
    // bounds are refreshed first, since edits to the selection only mark them as out of date, and
    // they are mapped through the selection's own spread, which need not be the current one.
    m_nZoomedSpread = -1;
    pSelection->RecalcBounds();
    CRect rect = pSelection->GetDisplayBounds();
    GetSpreadToLayoutTransform(pSelection->GetSpreadIndex()).ApplyToMaxRect(rect);
    rect.NormalizeRect();
    rect.InflateRect(rect.Width() / 20, rect.Height() / 20);
    SetZoomToRect(rect, ZoomFit);
}

void CVectrineView::SetTileKind(int kind)
{
    // The check relies on TileOneSpread being the lowest kind and TileInPlace the highest. A kind
    // outside them leaves the present tiling alone.
    if (kind < TileOneSpread || kind > TileInPlace)
        return;
    // Only the tiling is exchanged. The paper rectangle and the zoom still belong to the old one
    // until the caller renews them, as SetupScreen does. Objects and rectangles taken from the old
    // tiling must not be used afterwards.
    m_nTileKind = kind;
    CVectrineDoc* pDoc = GetDocument();
    switch (kind) {
    case TileAllSpreads: m_pTiles = std::make_unique<CTileAll>(pDoc); break;
    case TileInPlace: m_pTiles = std::make_unique<CTileInPlace>(pDoc); break;
    default: m_pTiles = std::make_unique<CTile1>(pDoc); break;
    }
}

void CVectrineView::SetupScreen()
{
    CVectrineDoc* pDoc = GetDocument();
    if (pDoc == nullptr)
        return;
    const bool inPlace = pDoc->IsInPlaceActive() != FALSE;
    // Switches only when entering or leaving in-place editing, so a view that tiles all spreads
    // keeps doing so when it is set up again. Leaving always returns to one spread.
    if ((m_nTileKind == TileInPlace) != inPlace)
        SetTileKind(inPlace ? TileInPlace : TileOneSpread);
    // The document may have fewer spreads than before. The index is brought into range before the
    // paper rectangle and the zoom below are worked out from it.
    m_nCurrentSpread = std::clamp(m_nCurrentSpread, 0, std::max(0, GetSpreadCount() - 1));
    SetPaperRect(m_pTiles->GetTotalRect(m_nCurrentSpread));
    SetZoomRange(kMinZoom, kMaxZoom, 1.0);
    if (inPlace) {
        SetBarsVisibility(BarsAuto, BarsNever);
        ZoomInPlace();
    } else {
        SetBarsVisibility(m_settings.scrollBars ? BarsAuto : BarsNever, m_settings.scrollBars ? BarsAuto : BarsNever);
        ZoomToSpread(-1);
    }
    PrepareScreen();
    UpdateRulersAndNavigator();
    UpdateEraseColour();
    InvalidateClient();
}

void CVectrineView::UpdateRulersAndNavigator()
{
    // The studio's navigator outlines what the view shows.
    if (CStudioManager* pStudio = GetStudioManager())
        pStudio->UpdateNavigator(this);
    if (!m_pRulerMan)
        return;
    const double factor = GetUnitFactor(kUnitHorizontal);
    // The factor says how many display units make an inch. With 72000 layout units to the inch and
    // a factor of 10, one unit is 7200 long. A factor of 0 would divide by zero, so an inch stands
    // in for it.
    m_pRulerMan->SetUnit(factor > 0 ? GetUnitsPerInch() / factor : kViewUnitsPerInch, GetHorizontalUnit());
    // Without a current spread the rulers keep the page extent they had.
    if (const CSpread* pSpread = GetCurrentSpread()) {
        CRect page = pSpread->GetBounds();
        GetSpreadToLayoutTransform(m_nCurrentSpread).ApplyToMaxRect(page);
        page.NormalizeRect();
        m_pRulerMan->SetPageExtent(page.left, page.top, page.Width(), page.Height());
    }
    m_pRulerMan->SetTransforms(m_ltLayoutToWindow);
}

void CVectrineView::LayoutRulers()
{
    if (m_pRulerMan)
        m_pRulerMan->Layout();
}

void CVectrineView::OnRulersChanged()
{
    if (m_pRulerMan && !m_pRulerMan->IsUpdating())
        InvalidateClient();
}

// With a selection the rulers' origin is its top-left corner in spread units, while the box is
// moved by pixels, so the corner is needed in both forms. The snap grid then takes the origin read
// back from the rulers, which keeps grid lines and ruler marks counting from the same place.
// Without a selection the base class places the origin under the dropped box.
void CVectrineView::OnRulerCornerDropped(UINT flags, const CPoint& window)
{
    CSelection* pSelection = GetSelection();
    if ((flags & MK_SHIFT) != 0 || !m_pRulerMan) {
        // Shift drops leave the rulers alone.
    } else if (pSelection == nullptr || pSelection->GetCount() == 0) {
        RulerOwner::OnRulerCornerDropped(flags, window);
    } else {
        // The rulers count from the selection's top-left corner, wherever
        // the box was dropped.
        pSelection->RecalcBounds();
        const CPoint corner = pSelection->GetOutlineBounds().TopLeft();
        m_pRulerMan->InvalidateRulers(corner.x, corner.y);
        CPoint at = corner;
        GetSpreadToDeviceTransform(pSelection->GetSpreadIndex()).ApplyTo(at);
        const CPoint centre = m_pRulerMan->GetCornerCentre();
        if (CPoint(at.x - 2, at.y - 2) == centre) {
            // Dropped where it already counts from: back to the page's origin.
            m_pRulerMan->InvalidateRulers(0, 0);
            m_pRulerMan->MoveCorner(-centre.x, -centre.y);
        } else {
            m_pRulerMan->MoveCorner(at.x - centre.x, at.y - centre.y);
        }
        if (m_settings.grid)
            InvalidateClient();
        const CPoint origin = m_pRulerMan->GetOrigin();
        m_pSnapGrid->SetOrigin(origin.x, origin.y);
        if (m_settings.grid)
            InvalidateClient();
        LayoutRulers();
    }
    UpdateMouseFeedback(0x12);
}

void CVectrineView::OnRulerRightClick(const CPoint&)
{
    if (CWnd* pMain = AfxGetMainWnd(); pMain != nullptr && pMain->GetSafeHwnd() != nullptr)
        pMain->SendMessage(WM_COMMAND, ID_RULER_UNITS_MENU);
}

void CVectrineView::SetEraseColour(COLORREF colour)
{
    // The substitution comes before the comparison, so m_eraseColour holds the colour really shown
    // and a second near grey does not cause another repaint.
    if (IsNearMidGrey(colour))
        colour = 0x888888;
    if (colour == m_eraseColour)
        return;
    m_eraseColour = colour;
    m_pScreen->SetEraseColour(colour);
    InvalidateClient();
}

void CVectrineView::UpdateEraseColour()
{
    const CVectrineDoc* pDoc = GetDocument();
    SetEraseColour(::GetSysColor(pDoc != nullptr && pDoc->IsAnimation() ? COLOR_INFOBK : COLOR_APPWORKSPACE));
}

void CVectrineView::SetRasterDpi()
{
    m_pScreen->SetRasterDpi(CPreferences::View().GetViewResolution());
}

void CVectrineView::SetScreenRect(bool invalidate)
{
    // The buffer is kept at least one pixel in each direction: before the window exists it is 1 by
    // 1, and a minimised window's empty client area is widened to the same.
    CRect client(0, 0, 1, 1);
    if (GetSafeHwnd() != nullptr)
        GetClientRect(&client);
    client.right = std::max(client.right, client.left + 1);
    client.bottom = std::max(client.bottom, client.top + 1);
    m_pScreen->SetScreenRect(client);
    if (invalidate)
        InvalidateClient();
}

void CVectrineView::PrepareScreen()
{
    m_pScreen->SetViewTransform(m_ltLayoutToWindow);
}

void CVectrineView::ShapeTiles()
{
    CVectrineDoc* pDoc = GetDocument();
    if (pDoc == nullptr || !m_pTiles)
        return;
    // On one thread the indexes are built here rather than by the first
    // tile, as early: a build shared among threads waits for the tiles.
    const bool prepare = m_pScreen->GetRenderThreads() <= 1;
    CKArrayB<CTile> tiles;
    m_pTiles->TilesInRect(tiles, m_rcVisible, m_nCurrentSpread);
    std::vector<int> spreads;
    // Both sums are passed to each spread, which adds its share, and their quotient shapes the
    // render tiles. Spans of 300 and 100 in total give 3.0. If either sum is 0 the tiles are
    // square.
    double width = 0, height = 0;
    for (int i = 0; i < tiles.GetSize(); ++i) {
        const int index = m_pTiles->GetTileSpread(tiles[i]);
        // One spread can appear in several tiles, but it may count only once in the sums.
        if (std::find(spreads.begin(), spreads.end(), index) != spreads.end())
            continue;
        spreads.push_back(index);
        if (CSpread* pSpread = pDoc->GetSpread(index))
            pSpread->AddDrawnBoxSpans(prepare, width, height);
    }
    m_pScreen->SetTileAspect(width > 0 && height > 0 ? width / height : 1.0);
}

void CVectrineView::GetBorderSizes(CRect& borders) const
{
    Q2DScrollView32::GetBorderSizes(borders);
    if (m_pRulerMan && m_pRulerMan->IsShown()) {
        // The drawing starts past the corner box: the rulers end there too.
        borders.left += RulerMan::kCornerSize;
        borders.top += RulerMan::kCornerSize;
    }
    if (m_nTileKind == TileInPlace)
        borders.InflateRect(15, 15, 15, 15);
}

void CVectrineView::OnHideFeedback()
{
    if (m_pTool != nullptr)
        m_pTool->HideFeedback(this);
}

void CVectrineView::OnScrolledBy(int dx, int dy)
{
    // The tool, screen, caret and rulers are brought up to date even for a scroll of 0, 0, because
    // the transform may have changed without one. Only the shifting of the buffer below needs a
    // real distance.
    if (m_pTool != nullptr)
        m_pTool->OnViewChanged(this);
    PrepareScreen();
    RefreshCaret();
    if (m_pRulerMan)
        m_pRulerMan->SetTransforms(m_ltLayoutToWindow);
    if (dx == 0 && dy == 0)
        return;
    if (CStudioManager* pStudio = GetStudioManager())
        pStudio->UpdateNavigator(this);
    CRect client;
    GetClientRect(&client);
    // Scrolling forward moves the picture the other way, so the buffer shifts by the negated
    // distance and only the strip that comes into view is redrawn. In a client area 800 wide, a dx
    // of 10 uncovers 790 to 800 and a dx of -10 uncovers 0 to 10. A diagonal scroll redraws a
    // strip along two edges.
    m_pScreen->Scroll(-dx, -dy);
    // Past the size of the client area nothing of the old picture can be kept, so the whole buffer
    // is redrawn.
    if (std::abs(dx) > client.Width() || std::abs(dy) > client.Height()) {
        InvalidateBufferRect(client, true, true);
    } else {
        if (dx > 0)
            InvalidateBufferRect(CRect(client.right - dx, client.top, client.right, client.bottom), false, false);
        else if (dx < 0)
            InvalidateBufferRect(CRect(client.left, client.top, client.left - dx, client.bottom), false, dy == 0);
        if (dy > 0)
            InvalidateBufferRect(CRect(client.left, client.bottom - dy, client.right, client.bottom), false, false);
        else if (dy < 0)
            InvalidateBufferRect(CRect(client.left, client.top, client.right, client.top - dy), false, dx == 0);
    }
    Invalidate(FALSE);
    UpdateMouseFeedback(0x12);
}

void CVectrineView::OnZoomChanged()
{
    // A new zoom ends the fit that OnSize would repeat. The fitting methods go through here too
    // and set their spread again afterwards.
    m_nZoomedSpread = -1;
    if (m_pTool != nullptr)
        m_pTool->OnViewChanged(this);
    SetRasterDpi();
    PrepareScreen();
    RefreshCaret();
    UpdateRulersAndNavigator();
    InvalidateClient();
}

void CVectrineView::ApplyPreferences(const PreferenceChange& change)
{
    // A setting that was not given keeps its present value. They are stored ahead of the window
    // check, so a view still without a window remembers them, although nothing is applied to it
    // yet.
    m_settings.snapping = change.snapping.value_or(m_settings.snapping);
    m_settings.rulers = change.rulers.value_or(m_settings.rulers);
    m_settings.grid = change.grid.value_or(m_settings.grid);
    m_settings.scrollBars = change.scrollBars.value_or(m_settings.scrollBars);
    m_settings.guides = change.guides.value_or(m_settings.guides);
    m_settings.pageHints = change.pageHints.value_or(m_settings.pageHints);
    if (change.snapping && m_pSnapper)
        m_pSnapper->SetSnapping(*change.snapping);
    if (!GetSafeHwnd())
        return;
    if (change.grid) {
        m_pSnapGrid->SetVisible(*change.grid);
        InvalidateClient();
    }
    if (change.scrollBars) {
        const int bars = *change.scrollBars ? BarsAuto : BarsNever;
        SetBarsVisibility(bars, bars);
    }
    if (change.guides)
        InvalidateGuides();
    if (change.pageHints)
        InvalidateAllPageHints();
    if (change.redraw)
        Invalidate(TRUE);
    // GetBorderSizes reserves room by asking whether the rulers are shown, so they are switched
    // before the layout is redone. The rulers and the screen then follow the layout that results.
    if (change.rulers) {
        m_pRulerMan->Show(*change.rulers);
        UpdateLayout();
        LayoutRulers();
        PrepareScreen();
    }
    // A setting that was given repaints even at its present value.
    if (change.rulers || change.scrollBars || change.pageHints || change.redrawEffects)
        InvalidateClient();
}

void CVectrineView::SetColourTarget(int target)
{
    m_nColourTarget = target;
    if (CVectrineDoc* pDoc = GetDocument())
        pDoc->BroadcastHint(DocHint::ColourTarget);
}

BOOL CVectrineView::IsSelected(const CObject* pDocItem) const
{
    const CSelection* pSelection = GetSelection();
    // An item that is not a drawing object gives null in the cast and counts as not selected.
    const auto* pObject = dynamic_cast<const CBaseDo*>(pDocItem);
    return pSelection != nullptr && pObject != nullptr && pSelection->IndexOf(pObject) >= 0;
}

CVectrineView* GetActiveVectrineView()
{
    auto* pFrame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    // Gives null at each step that may fail: a main window that is not an MDI frame or has no
    // handle yet, no open child, or an active view of another kind. Callers have to expect that.
    if (!pFrame || !pFrame->GetSafeHwnd())
        return nullptr;
    CMDIChildWnd* pChild = pFrame->MDIGetActive();
    return pChild ? dynamic_cast<CVectrineView*>(pChild->GetActiveView()) : nullptr;
}

CVectrinePrintPreviewView* CVectrineView::StartPrintPreview()
{
    // A preview previews nothing of its own.
    if (IsKindOf(RUNTIME_CLASS(CVectrinePrintPreviewView)) || GetDocument() == nullptr)
        return nullptr;
    return CVectrinePrintPreviewView::Start(this);
}

void CVectrineView::OnFilePrintPreview() { StartPrintPreview(); }

void CVectrineView::OnUpdateFilePrintPreview(CCmdUI* pCmdUI)
{
    CVectrineDoc* pDoc = GetDocument();
    // Matches the conditions of StartPrintPreview and also asks for at least one page, so the
    // command is greyed in an empty document.
    pCmdUI->Enable(!IsKindOf(RUNTIME_CLASS(CVectrinePrintPreviewView)) && pDoc != nullptr && pDoc->GetPageCount() > 0);
}
