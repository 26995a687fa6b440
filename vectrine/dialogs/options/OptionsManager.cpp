/*
 * Carries settings from the preferences, snap grid, connectors and drawing scale into the dialog's
 * pages, and back once the dialog has closed with OK. RunOptionsDialog sets the order: SetupPages,
 * DoModal, ApplyChanges. The page objects hold the values in between and outlive their windows.
 * While the dialog runs, page changes go through the tree's TVN_SELCHANGING, where the page on
 * show may refuse to go and the next may refuse to come. m_scale is the shared working scale,
 * which reaches the document only in ApplyChanges.
 */
#include "dialogs/options/OptionsManager.h"

#include "dialogs/TipMan.h"
#include "dialogs/options/DrawingScalePg.h"
#include "dialogs/options/EaseOfUsePg.h"
#include "dialogs/options/GeneralPg.h"
#include "dialogs/options/LayoutPg.h"
#include "dialogs/options/OptionsAutoUpdatePg.h"
#include "dialogs/options/SnappingPg.h"
#include "dialogs/options/StudioOptionPage.h"
#include "dialogs/options/ViewQualityPg.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/ConnectorMan.h"
#include "model/settings/Preferences.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoEventsPages.h"
#include "view/VectrineView.h"
#include "view/snap/SnapGrid.h"
#include "Vectrine/OptionsRes.h"

#include <afxdc.h>

#include <algorithm>

namespace {

constexpr UINT kHelpContext = 103;
constexpr int kStripMargin = 5;

// Position in the Snapping page's style list: 0 dots, 1 lines, 2 dashes. Solid is tested first, so
// a style with both flags counts as lines.
int StyleIndex(DWORD style)
{
    if (style & CSnapGrid::StyleSolid)
        return 1;
    return (style & CSnapGrid::StyleDashed) ? 2 : 0;
}

// Reverse of StyleIndex. An index other than 1 or 2, such as the -1 of a combo without a
// selection, gives style 0, the dots.
DWORD StyleOfIndex(int index)
{
    return index == 1 ? CSnapGrid::StyleSolid : index == 2 ? CSnapGrid::StyleDashed : 0;
}

} // namespace

UINT OptionsManager::s_lastPageId = IDD_OPTIONS_GENERAL;

BEGIN_MESSAGE_MAP(OptionsManager, CAnsweredDialog)
    ON_WM_PAINT()
    ON_WM_DESTROY()
    ON_NOTIFY(TVN_SELCHANGING, IDC_OPTIONS_TREE, &OptionsManager::OnSelChanging)
    ON_NOTIFY(TVN_SELCHANGED, IDC_OPTIONS_TREE, &OptionsManager::OnSelChanged)
    ON_COMMAND(ID_HELP, &OptionsManager::OnHelp)
END_MESSAGE_MAP()

OptionsManager::OptionsManager(CVectrineView* pView, UINT firstPageId, CWnd* pParent)
    : CAnsweredDialog(IDD_OPTIONS, pParent), m_pView(pView), m_nFirstPage(firstPageId != 0 ? firstPageId : s_lastPageId)
{
    CVectrineDoc* pDoc = GetDocument();
    // m_pages owns each page, while the typed pointer handed back only gives access to the page's
    // own members. Pages appear in the tree in the order they are added here.
    const auto add = [&](auto* pPage) {
        m_pages.emplace_back(pPage);
        return pPage;
    };
    m_pGeneral = add(new CGeneralPg(pDoc, this));
    m_pViewQuality = add(new CViewQualityPg(pDoc, this));
    m_pLayout = add(new CLayoutPg(pDoc, this));
    m_pEaseOfUse = add(new CEaseOfUsePg(pDoc, this));
    m_pSnapping = add(new CSnappingPg(pDoc, this));
    m_pDrawingScale = add(new CDrawingScalePg(pDoc, this));
    m_pStudio = add(new CStudioOptionPage(pDoc, this));
    m_pAutoUpdate = add(new COptionsAutoUpdatePg(pDoc, this));
}

// Defined here because the header only forward-declares OptionsManagerPage, and the unique_ptrs in
// m_pages need the complete type to delete it.
OptionsManager::~OptionsManager() = default;

CVectrineDoc* OptionsManager::GetDocument() const { return m_pView != nullptr ? m_pView->GetDocument() : nullptr; }

void OptionsManager::SetDrawingScale(const CDrawingScale& scale)
{
    m_scale = scale;
    m_scale.Normalise();
}

OptionsManagerPage* OptionsManager::FindPage(UINT id) const
{
    for (const auto& pPage : m_pages)
        if (auto* pOptionsPage = dynamic_cast<OptionsManagerPage*>(pPage.get()); pOptionsPage && pOptionsPage->GetID() == id)
            return pOptionsPage;
    return nullptr;
}

void OptionsManager::SetupPages(CPreferences& preferences, const CDrawingScale& scale, const CConnectorMan& connectors,
                                const CSnapGrid& grid)
{
    // Copied without normalising, so that ApplyChanges finds it equal to the document's scale as
    // long as no page has handed in another.
    m_scale = scale;
    const CViewPrefs& view = preferences.GetViewPrefs();
    const CToolPrefs& tools = preferences.GetToolPrefs();
    const CFilePrefs& files = preferences.GetFilePrefs();
    const CWizardPrefs& wizards = preferences.GetWizardPrefs();

    m_pGeneral->m_nUndoLevels = tools.GetUndoOrderingLevel();
    m_pGeneral->m_nAutosaveMinutes = files.GetAutosaveInterval();
    m_pGeneral->m_bAutosave = files.IsAutosaveEnabled();
    m_pGeneral->m_bCleanCurves = tools.IsSmoothCurves();

    m_pViewQuality->m_bRealTimeEditing = tools.IsRealTimeEditing();
    m_pViewQuality->m_bFilterEffects = view.IsDrawFilterEffects();
    m_pViewQuality->m_nResolution = view.GetViewResolution();
    m_pViewQuality->m_bSmoothing = view.IsEffectsSmoothing();

    m_pLayout->m_bShowRulers = view.IsShowRulers();
    m_pLayout->m_bScrollbars = view.IsShowScrollbars();
    m_pLayout->m_bLockRulers = view.IsLockRulers();
    m_pLayout->m_nNudge = tools.GetNudgeDistance();
    m_pLayout->m_nStandoff = connectors.GetStandoff();
    m_pLayout->m_nBridgeRadius = connectors.GetBridgeRadius();
    m_pLayout->m_nBridgeGap = connectors.GetBridgeGap();

    m_pEaseOfUse->m_bStartupWizard = wizards.IsStartupWizard();
    // The box is hidden: it carries the preference through as it is.
    m_pEaseOfUse->m_bPictureWizard = wizards.IsImportWizard();
    m_pEaseOfUse->m_bEnvelopeWizard = wizards.IsEnvelopeWizard();
    m_pEaseOfUse->m_bCurveTextWizard = wizards.IsCurveTextWizard();
    m_pEaseOfUse->m_bReplicateWizard = wizards.IsReplicateWizard();
    m_pEaseOfUse->m_bTransformWizard = wizards.IsTransformWizard();
    m_pEaseOfUse->m_bHelpfulCursors = view.IsHelpfulCursors();
    m_pEaseOfUse->m_bPageHints = view.IsPageHints();
    m_pEaseOfUse->m_bEventTips = GetTipMan()->IsEventTipsEnabled();

    m_pSnapping->m_dHorizontalSpacing = grid.GetSlice(CSnapGrid::Horizontal).GetSpacing();
    m_pSnapping->m_dVerticalSpacing = grid.GetSlice(CSnapGrid::Vertical).GetSpacing();
    // The page accepts 1 to 100 subdivisions, so a period of 0 from the grid is shown as 1.
    m_pSnapping->m_nHorizontalSubdivisions = std::max(1, grid.GetMajorPeriod(CSnapGrid::Horizontal));
    m_pSnapping->m_nVerticalSubdivisions = std::max(1, grid.GetMajorPeriod(CSnapGrid::Vertical));
    m_pSnapping->m_nStyle = StyleIndex(grid.GetStyle());
    m_pSnapping->m_gridColour = grid.GetColour();
    m_pSnapping->m_bGridBehind = view.IsGridBehind();
    m_pSnapping->m_bShowGrid = view.IsGridEnabled();
    m_pSnapping->m_bShowGuides = view.IsShowGuides();
    m_pSnapping->m_bSnapping = view.IsSnapping();
    m_pSnapping->m_bSnapToGrid = view.IsSnapToGrid();
    m_pSnapping->m_bSnapToGuides = view.IsSnapToGuides();
    m_pSnapping->m_bLockGuides = view.IsLockGuides();
    m_pSnapping->m_guideColour = view.GetGuidesColour();
}

void OptionsManager::ApplyChanges(CVectrineDoc* pDoc, CVectrineView* pView, CPreferences& preferences,
                                  CConnectorMan& connectors)
{
    CViewPrefs& view = preferences.GetViewPrefs();
    CToolPrefs& tools = preferences.GetToolPrefs();
    CFilePrefs& files = preferences.GetFilePrefs();
    CWizardPrefs& wizards = preferences.GetWizardPrefs();
    const CLayoutPg& layout = *m_pLayout;
    const CViewQualityPg& quality = *m_pViewQuality;

    // These flags must be worked out before the setters below, which overwrite the old values they
    // compare with.
    const bool layoutChanged = layout.m_nStandoff != connectors.GetStandoff() ||
                               layout.m_nBridgeGap != connectors.GetBridgeGap() ||
                               layout.m_nBridgeRadius != connectors.GetBridgeRadius();
    const bool scaleChanged = pDoc != nullptr && !(m_scale == pDoc->GetDrawingScale());
    // Both smoothing values are reduced to true or false first, so that a BOOL of 2 against one of
    // 1 doesn't count as a change.
    const bool resolutionChanged = quality.m_nResolution != view.GetViewResolution() ||
                                   (quality.m_bSmoothing != FALSE) != (view.IsEffectsSmoothing() != FALSE);

    tools.SetUndoOrderingLevel(m_pGeneral->m_nUndoLevels);
    files.SetAutosaveInterval(m_pGeneral->m_nAutosaveMinutes);
    files.SetAutosaveEnabled(m_pGeneral->m_bAutosave);
    tools.SetSmoothCurves(m_pGeneral->m_bCleanCurves);

    tools.SetRealTimeEditing(quality.m_bRealTimeEditing);
    view.SetDrawFilterEffects(quality.m_bFilterEffects);
    view.SetViewResolution(quality.m_nResolution);
    view.SetEffectsSmoothing(quality.m_bSmoothing);

    view.SetShowRulers(layout.m_bShowRulers);
    view.SetShowScrollbars(layout.m_bScrollbars);
    view.SetLockRulers(layout.m_bLockRulers);
    tools.SetNudgeDistance(layout.m_nNudge);
    const int oldStandoff = connectors.GetStandoff();
    const int oldBridgeRadius = connectors.GetBridgeRadius();
    const int oldBridgeGap = connectors.GetBridgeGap();
    if (layoutChanged)
        connectors.SetDistances(layout.m_nStandoff, layout.m_nBridgeRadius, layout.m_nBridgeGap);

    if (scaleChanged)
        pDoc->GetDrawingScale() = m_scale;

    const CEaseOfUsePg& ease = *m_pEaseOfUse;
    wizards.SetStartupWizard(ease.m_bStartupWizard);
    wizards.SetImportWizard(ease.m_bPictureWizard);
    wizards.SetEnvelopeWizard(ease.m_bEnvelopeWizard);
    wizards.SetCurveTextWizard(ease.m_bCurveTextWizard);
    wizards.SetReplicateWizard(ease.m_bReplicateWizard);
    wizards.SetTransformWizard(ease.m_bTransformWizard);
    view.SetHelpfulCursors(ease.m_bHelpfulCursors);
    view.SetPageHints(ease.m_bPageHints);
    GetTipMan()->SetEventTipsEnabled(ease.m_bEventTips);

    const CSnappingPg& snapping = *m_pSnapping;
    CSnapGrid* pGrid = pView != nullptr ? &pView->GetSnapGrid() : nullptr;
    // Without a view, the default grid itself is edited.
    CSnapGrid& grid = pGrid != nullptr ? *pGrid : CSnapGrid::Default();
    grid.GetSlice(CSnapGrid::Horizontal).SetSpacing(snapping.m_dHorizontalSpacing);
    grid.GetSlice(CSnapGrid::Vertical).SetSpacing(snapping.m_dVerticalSpacing);
    // The clamp holds even for values set through Snapping() that never passed the page's own
    // range check.
    grid.SetMajorPeriod(CSnapGrid::Vertical, std::clamp(snapping.m_nVerticalSubdivisions, 1, 100));
    grid.SetMajorPeriod(CSnapGrid::Horizontal, std::clamp(snapping.m_nHorizontalSubdivisions, 1, 100));
    grid.SetStyle(StyleOfIndex(snapping.m_nStyle));
    grid.SetColour(snapping.m_gridColour);
    // With a view, its grid is copied to the default as well; when grid already is the default
    // there is nothing to copy.
    if (&grid != &CSnapGrid::Default())
        CSnapGrid::Default() = grid;
    view.SetGridEnabled(snapping.m_bShowGrid);
    view.SetShowGuides(snapping.m_bShowGuides);
    view.SetLockGuides(snapping.m_bLockGuides);
    view.SetSnapping(snapping.m_bSnapping);
    view.SetSnapGrid(snapping.m_bSnapToGrid);
    view.SetSnapGuides(snapping.m_bSnapToGuides);
    view.SetGuidesColour(snapping.m_guideColour);
    view.SetGridBehind(snapping.m_bGridBehind);

    // A changed scale alone sends the hint within the command group but adds no undo event. Only
    // changed distances add one, filled with the old values saved before SetDistances replaced
    // them.
    if ((layoutChanged || scaleChanged) && pDoc != nullptr) {
        if (pView != nullptr)
            pView->UpdateRulersAndNavigator();
        pDoc->OpenCmdGroup();
        pDoc->BroadcastHint(DocHint::PageLayout);
        if (layoutChanged) {
            auto* pEvent = new CUndoChangeLayoutPrefs(pDoc, pView != nullptr ? pView->GetCurrentSpreadIndex() : 0);
            pEvent->Set(oldStandoff, oldBridgeRadius, oldBridgeGap);
            UndoDoc::AddUndoEvent(pDoc, pEvent, nullptr);
        }
        pDoc->CloseCmdGroup();
    }
    // The grid settings are written without a comparison, so a visible grid alone is reason enough
    // to repaint the view.
    if (pView != nullptr && (resolutionChanged || grid.IsVisible()))
        pView->Invalidate();
}

void OptionsManager::OnControlsReady()
{
    m_tree.SubclassDlgItem(IDC_OPTIONS_TREE, this);
    CString caption;
    GetWindowText(caption);
    const HTREEITEM root = m_tree.InsertItem(caption);
    CRect area;
    GetDlgItem(IDC_OPTIONS_PLACEHOLDER)->GetWindowRect(&area);
    ScreenToClient(&area);
    for (const auto& pPage : m_pages)
        AddPage(pPage.get(), root, area);
    m_tree.Expand(root, TVE_EXPAND);
    // The General page is selected first, so that it stays on show if the wanted page is unknown,
    // has no window or refuses. This also sets s_lastPageId, but m_nFirstPage was already copied
    // from it in the constructor.
    SelectPage(IDD_OPTIONS_GENERAL);
    SelectPage(m_nFirstPage);
}

// A page whose window can't be created gets no tree item and so can't be picked, but it stays in
// m_pages.
void OptionsManager::AddPage(OptionsManagerPage* pPage, HTREEITEM root, const CRect& area)
{
    if (!pPage->CreatePage(this))
        return;
    pPage->SetWindowPos(nullptr, area.left, area.top, area.Width(), area.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    const HTREEITEM item = m_tree.InsertItem(pPage->GetTitle(), root, TVI_LAST);
    pPage->SetTreeItem(item);
    m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(pPage));
}

// Compares the stored pointer with the pages before handing it out and doesn't dereference it. The
// root item carries no page, so it gives null, and OnSelChanging then refuses to select it.
OptionsManagerPage* OptionsManager::PageOf(HTREEITEM item) const
{
    if (item == nullptr)
        return nullptr;
    auto* pData = reinterpret_cast<OptionsManagerPage*>(m_tree.GetItemData(item));
    for (const auto& pPage : m_pages)
        if (pPage.get() == pData)
            return pData;
    return nullptr;
}

bool OptionsManager::SelectPage(UINT id)
{
    OptionsManagerPage* pPage = FindPage(id);
    if (pPage == nullptr || pPage->GetSafeHwnd() == nullptr)
        return false;
    if (pPage == m_pCurrent)
        return true;
    // SelectItem sends TVN_SELCHANGING before it returns, so OnSelChanging has already accepted or
    // refused the page and m_pCurrent tells which.
    m_tree.SelectItem(pPage->GetTreeItem());
    return m_pCurrent == pPage;
}

// The result starts as TRUE, which forbids the selection, and turns FALSE only at the end, so each
// early return leaves the tree on the old item. The old page is left before the new one is
// activated, so a scale written by the old page's OnKillActive is there for the new page's
// OnSetActive to read.
void OptionsManager::OnSelChanging(NMHDR* pNotify, LRESULT* pResult)
{
    const auto* pTree = reinterpret_cast<const NMTREEVIEWW*>(pNotify);
    OptionsManagerPage* pPage = PageOf(pTree->itemNew.hItem);
    *pResult = TRUE;
    if (pPage == nullptr)
        return;
    if (m_pCurrent != nullptr) {
        if (!m_pCurrent->OnKillActive())
            return;
        m_pCurrent->ShowWindow(SW_HIDE);
    }
    // The old page is already hidden here, so a refusal by the new one has to show it again.
    if (!pPage->OnSetActive()) {
        if (m_pCurrent != nullptr)
            m_pCurrent->ShowWindow(SW_SHOW);
        return;
    }
    pPage->ShowWindow(SW_SHOW);
    m_pCurrent = pPage;
    s_lastPageId = pPage->GetID();
    *pResult = FALSE;
}

// m_pCurrent is already the new page, so the repainted strip shows its title and description.
// UpdateWindow paints at once instead of waiting for the queue to run empty.
void OptionsManager::OnSelChanged(NMHDR*, LRESULT* pResult)
{
    CRect strip;
    GetDlgItem(IDC_OPTIONS_TITLE)->GetWindowRect(&strip);
    ScreenToClient(&strip);
    InvalidateRect(&strip, TRUE);
    UpdateWindow();
    *pResult = 0;
}

COLORREF OptionsManager::StripColour(int x, int width, COLORREF left, COLORREF right)
{
    // Each channel steps in 8.8 fixed point and never passes its end.
    const auto channel = [&](int from, int to) {
        // A strip of one column or less has no gap to step across and would divide by zero below.
        if (width <= 1)
            return from;
        // From 128 to 240 over 101 columns the step is 28672 / 100 = 286; column 50 gives 47068 /
        // 256 = 183 and the last column 239. Both divisions truncate, so the last column can fall
        // just short of the end, and the clamp matters only for an x beyond the strip.
        const int step = ((to - from) * 256) / (width - 1);
        const int value = (from * 256 + step * x) / 256;
        return from <= to ? std::min(value, to) : std::max(value, to);
    };
    return RGB(channel(GetRValue(left), GetRValue(right)), channel(GetGValue(left), GetGValue(right)),
               channel(GetBValue(left), GetBValue(right)));
}

void OptionsManager::OnPaint()
{
    CPaintDC dc(this);
    CRect strip;
    GetDlgItem(IDC_OPTIONS_TITLE)->GetWindowRect(&strip);
    ScreenToClient(&strip);
    const COLORREF left = ::GetSysColor(COLOR_BTNSHADOW), right = ::GetSysColor(COLOR_BTNFACE);
    for (int x = 0; x < strip.Width(); ++x)
        dc.FillSolidRect(strip.left + x, strip.top, 1, strip.Height(), StripColour(x, strip.Width(), left, right));
    if (m_pCurrent == nullptr)
        return;
    CFont* pOldFont = dc.SelectObject(GetFont());
    dc.SetBkMode(TRANSPARENT);
    CRect text = strip;
    text.DeflateRect(kStripMargin, 0);
    dc.DrawText(m_pCurrent->GetTitle(), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    dc.DrawText(m_pCurrent->GetDescription(), &text, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    dc.SelectObject(pOldFont);
}

void OptionsManager::OnOK()
{
    // A value the page on show refuses keeps the dialog open, with the focus
    // on the field.
    if (m_pCurrent != nullptr && (m_pCurrent->GetStyle() & WS_VISIBLE) && !m_pCurrent->OnKillActive())
        return;
    // Pages that aren't on show get their OK too, after the shared scale has taken in any change
    // the current page made in OnKillActive.
    for (const auto& pPage : m_pages)
        pPage->OnOK();
    EndDialog(IDOK);
}

void OptionsManager::OnCancel()
{
    for (const auto& pPage : m_pages)
        pPage->OnCancel();
    EndDialog(IDCANCEL);
}

void OptionsManager::OnHelp()
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->WinHelp(kHelpContext);
}

void OptionsManager::OnDestroy()
{
    // Only the windows go. The page objects stay in m_pages, so ApplyChanges can still read their
    // values after DoModal has returned.
    for (const auto& pPage : m_pages)
        if (pPage->GetSafeHwnd() != nullptr)
            pPage->DestroyWindow();
    m_pCurrent = nullptr;
    CAnsweredDialog::OnDestroy();
}

bool RunOptionsDialog(CVectrineView* pView, UINT firstPageId, bool saveDefaults)
{
    CVectrineDoc* pDoc = pView != nullptr ? pView->GetDocument() : nullptr;
    CPreferences* pPreferences = CPreferences::Instance();
    OptionsManager dialog(pView, firstPageId, AfxGetMainWnd());
    CDrawingScale scale;
    // Without a document this temporary object supplies the connector distances and takes the
    // changed ones, which are then gone when the function returns.
    CConnectorMan noDocument(nullptr);
    CConnectorMan& connectors = pDoc != nullptr ? pDoc->GetConnectorMan() : noDocument;
    // Must come before DoModal, since the pages fill their controls from these values once their
    // windows exist.
    dialog.SetupPages(*pPreferences, pDoc != nullptr ? pDoc->GetDrawingScale() : scale, connectors,
                      pView != nullptr ? pView->GetSnapGrid() : CSnapGrid::Default());
    if (dialog.DoModal() != IDOK)
        return false;
    dialog.ApplyChanges(pDoc, pView, *pPreferences, connectors);
    if (saveDefaults && pDoc != nullptr)
        pDoc->SaveSettingsAsDefaultsIfEnabled();
    return true;
}
