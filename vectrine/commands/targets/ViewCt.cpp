/*
 * Controls how the view shows the drawing and opens the dialogs for options, zoom and pages. Zoom
 * steps, fixed zooms, the dialog's value and typed percentages end as whole percents in
 * SetZoomPercent, which also keeps the selection in sight; fitting a page, a page width or the
 * selection is left to the view. The update handlers write the current zoom back into the zoom
 * boxes, but not while the user is working in one. Snapping, grid and web object visibility are
 * kept in CPreferences, so those handlers change the preference and then refresh what depends on
 * it.
 */
#include "commands/targets/ViewCt.h"

#include "model/document/VectrineDoc.h"
#include "dialogs/EditZoomDlg.h"
#include "dialogs/controls/ToolbarComboCommands.h"
#include "dialogs/document/PageManager.h"
#include "dialogs/options/OptionsManager.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/document/DocHint.h"
#include "model/document/Spread.h"
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"
#include "model/stdobj/PopupMenuDef.h"
#include "model/web/WebLayer.h"
#include "model/web/WebObjectVisitor.h"
#include "studio/palettes/TPComboBox.h"
#include "view/VectrineView.h"
#include "dialogs/controls/canvas/ViewSnapper.h"
#include "Vectrine/MenuTargetsRes.h"
#include "Vectrine/ToolsRes.h"
#include "Vectrine/ViewRes.h"
#include "Vectrine/OptionsRes.h"

#include <QUI/ToolBarButtonWnd.h>
#include <Common/Unit.h>
#include <Q2DLtGeneral.h>

#include <cwchar>

IMPLEMENT_DYNAMIC(CViewCt, CBaseCt)

BEGIN_MESSAGE_MAP(CViewCt, CBaseCt)
    ON_COMMAND(ID_VIEW_SINGLE_PAGE, &CViewCt::OnSinglePageView)
    ON_UPDATE_COMMAND_UI(ID_VIEW_SINGLE_PAGE, &CViewCt::OnUpdateSinglePageView)
    ON_COMMAND(ID_VIEW_ZOOM_IN, &CViewCt::OnZoomIn)
    ON_COMMAND(ID_VIEW_ZOOM_OUT, &CViewCt::OnZoomOut)
    ON_COMMAND(ID_VIEW_FIT_PAGE, &CViewCt::OnFitPage)
    ON_UPDATE_COMMAND_UI(ID_VIEW_ZOOM_IN, &CViewCt::OnUpdateZoomIn)
    ON_UPDATE_COMMAND_UI(ID_VIEW_ZOOM_OUT, &CViewCt::OnUpdateZoomOut)
    ON_UPDATE_COMMAND_UI(ID_VIEW_FIT_PAGE, &CViewCt::OnUpdateFitPage)
    ON_COMMAND_RANGE(ID_VIEW_ZOOM_50, ID_VIEW_ZOOM_800, &CViewCt::OnFixedZoom)
    ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_ZOOM_50, ID_VIEW_ZOOM_800, &CViewCt::OnUpdateFixedZoom)
    ON_COMMAND(ID_VIEW_PAGE_WIDTH, &CViewCt::OnPageWidth)
    ON_COMMAND(ID_VIEW_ZOOM_SELECTION, &CViewCt::OnZoomSelection)
    ON_UPDATE_COMMAND_UI(ID_VIEW_ZOOM_SELECTION, &CViewCt::OnUpdateZoomSelection)
    ON_COMMAND(ID_VIEW_ZOOM_DIALOG, &CViewCt::OnZoomDialog)
    ON_COMMAND(ID_VIEW_ZOOM_BOX_DIALOG, &CViewCt::OnZoomDialog)
    ON_COMMAND(ID_VIEW_ZOOM_BOX, &CViewCt::OnZoomBox)
    ON_UPDATE_COMMAND_UI(ID_VIEW_ZOOM_BOX, &CViewCt::OnUpdateZoomBox)
    ON_COMMAND(ID_VIEW_PALETTE_ZOOM, &CViewCt::OnPaletteZoom)
    ON_UPDATE_COMMAND_UI(ID_VIEW_PALETTE_ZOOM, &CViewCt::OnUpdatePaletteZoom)
    ON_COMMAND(ID_VIEW_SNAPPING, &CViewCt::OnSnapping)
    ON_UPDATE_COMMAND_UI(ID_VIEW_SNAPPING, &CViewCt::OnUpdateSnapping)
    ON_COMMAND(ID_VIEW_SNAPPING_GRID, &CViewCt::OnSnappingGrid)
    ON_UPDATE_COMMAND_UI(ID_VIEW_SNAPPING_GRID, &CViewCt::OnUpdateSnappingGrid)
    ON_COMMAND(ID_VIEW_UPDATE_DEFAULTS, &CViewCt::OnUpdateDefaults)
    ON_UPDATE_COMMAND_UI(ID_VIEW_UPDATE_DEFAULTS, &CViewCt::OnUpdateUpdateDefaults)
    ON_COMMAND(ID_VIEW_WEB_OBJECTS, &CViewCt::OnWebObjects)
    ON_UPDATE_COMMAND_UI(ID_VIEW_WEB_OBJECTS, &CViewCt::OnUpdateWebObjects)
    ON_COMMAND(ID_VIEW_TOOLBARS, &CViewCt::OnToolbars)
    ON_COMMAND(ID_VIEW_GOTO_PAGE, &CViewCt::OnGoToPage)
    ON_UPDATE_COMMAND_UI(ID_VIEW_GOTO_PAGE, &CViewCt::OnUpdateGoToPage)
    ON_COMMAND(ID_OPTIONS_GENERAL, &CViewCt::OnOptions)
    ON_COMMAND(ID_OPTIONS_SNAPPING, &CViewCt::OnSnappingOptions)
    ON_COMMAND(ID_OPTIONS_DRAWING_SCALE, &CViewCt::OnDrawingScaleOptions)
    ON_COMMAND(ID_OPTIONS_SNAPPING_BAR, &CViewCt::OnSnappingBar)
    ON_UPDATE_COMMAND_UI(ID_OPTIONS_GENERAL, &CViewCt::OnUpdateOptions)
    ON_UPDATE_COMMAND_UI(ID_OPTIONS_SNAPPING, &CViewCt::OnUpdateOptions)
    ON_UPDATE_COMMAND_UI(ID_OPTIONS_DRAWING_SCALE, &CViewCt::OnUpdateOptions)
    ON_UPDATE_COMMAND_UI(ID_OPTIONS_SNAPPING_BAR, &CViewCt::OnUpdateOptions)
END_MESSAGE_MAP()

void CViewCt::OnOptions() { RunOptionsDialog(m_pView, IDD_OPTIONS_GENERAL, true); }
void CViewCt::OnSnappingOptions() { RunOptionsDialog(m_pView, IDD_OPTIONS_SNAPPING, true); }
void CViewCt::OnDrawingScaleOptions() { RunOptionsDialog(m_pView, IDD_OPTIONS_DRAWING_SCALE, true); }
// Opens the same page as OnSnappingOptions and differs only in the last argument.
void CViewCt::OnSnappingBar() { RunOptionsDialog(m_pView, IDD_OPTIONS_SNAPPING, false); }
void CViewCt::OnUpdateOptions(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pView != nullptr); }

void CViewCt::OnSinglePageView()
{
    if (m_pView == nullptr)
        return;
    // The two kinds swap. Any other kind, such as TileInPlace, is kept and only the screen is set
    // up again; the update handler disables the command for TileInPlace.
    const int kind = m_pView->GetTileKind();
    if (kind == CVectrineView::TileAllSpreads)
        m_pView->SetTileKind(CVectrineView::TileOneSpread);
    else if (kind == CVectrineView::TileOneSpread)
        m_pView->SetTileKind(CVectrineView::TileAllSpreads);
    m_pView->SetupScreen();
}

void CViewCt::OnUpdateSinglePageView(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pView != nullptr && m_pView->GetTileKind() != CVectrineView::TileInPlace);
    pCmdUI->SetCheck(m_pView != nullptr && m_pView->GetTileKind() == CVectrineView::TileOneSpread);
}

namespace {

// Indexed by command id minus ID_VIEW_ZOOM_50, so the order here must match the ids from
// ID_VIEW_ZOOM_50 to ID_VIEW_ZOOM_800, and those must be consecutive. A zoom added in one place
// needs its counterpart in the other.
constexpr int kFixedZooms[] = { 50, 75, 100, 200, 400, 800 };

// Adding a half rounds to the nearest percent. A plain cast would turn 0.57, whose product falls
// just under 57, into 56. This holds for positive zooms, the only ones that make sense here.
int Percent(double zoom) { return static_cast<int>(zoom * 100.0 + 0.5); }

bool IsZoomBox(CComboBox* pCombo) { return pCombo != nullptr && pCombo->GetDlgCtrlID() == ID_VIEW_ZOOM_BOX; }

} // namespace

CViewCt::CViewCt()
{
    // The table is shared, not a member, so every CViewCt constructed writes the same entries into
    // it again.
    CPopupMenuDef& table = CPopupMenuDef::GetCommandGroupTable();
    table.SetCommandItem(ID_TOOL_ZOOM, ID_VIEW_ZOOM_DIALOG, L"&Zoom...");
    table.SetDefault(ID_TOOL_ZOOM, ID_VIEW_ZOOM_DIALOG);
    table.SetCommandItem(ID_VIEW_ZOOM_BOX, ID_VIEW_ZOOM_DIALOG, L"&Zoom...");
    // The default differs from the id listed just above, but the message map sends both to
    // OnZoomDialog.
    table.SetDefault(ID_VIEW_ZOOM_BOX, ID_VIEW_ZOOM_BOX_DIALOG);
    table.SetDefault(ID_VIEW_SNAPPING, ID_OPTIONS_SNAPPING_BAR);
}

void CViewCt::SetZoomPercent(int percent)
{
    // Zero and negative percents are dropped here, so callers may pass on a computed value
    // unchecked.
    if (m_pView == nullptr || percent <= 0)
        return;
    // The old zoom is compared with what the view reports after the change, not with the percent
    // asked for. A request that leaves the zoom as it was therefore does not scroll.
    const double before = m_pView->GetZoom();
    m_pView->SetZoom(percent / 100.0);
    // Zooming in keeps the selection in sight, in the middle of the window.
    CSelection* pSelection = GetSelection();
    if (m_pView->GetZoom() <= before || pSelection == nullptr || pSelection->GetCount() == 0)
        return;
    CRect bounds = pSelection->GetBounds();
    // The selection's bounds are in its spread's coordinates, while scrolling works in layout
    // coordinates. The transform may swap edges, hence the normalizing before the centre is taken.
    m_pView->GetSpreadToLayoutTransform(pSelection->GetSpreadIndex()).ApplyToMaxRect(bounds);
    bounds.NormalizeRect();
    m_pView->ScrollLayoutTo(bounds.CenterPoint(), m_pView->GetViewArea().CenterPoint());
}

// Steps multiply then divide whole percents: 100 goes to 150 in, 66 out.
void CViewCt::OnZoomIn()
{
    // Whole-number division makes the steps uneven: 100 goes out to 66, and 66 comes back in to
    // 99, not 100.
    if (m_pView != nullptr)
        SetZoomPercent(Percent(m_pView->GetZoom()) * 3 / 2);
}

void CViewCt::OnZoomOut()
{
    // At 1 percent the result is 0, which SetZoomPercent ignores.
    if (m_pView != nullptr)
        SetZoomPercent(Percent(m_pView->GetZoom()) * 2 / 3);
}

// The strict comparison disables the command once the limit itself is reached; zooming out does
// the same at the minimum.
void CViewCt::OnUpdateZoomIn(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pView != nullptr && m_pView->GetZoom() < m_pView->GetMaxZoom()); }

void CViewCt::OnUpdateZoomOut(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pView != nullptr && m_pView->GetMinZoom() < m_pView->GetZoom()); }

void CViewCt::OnFitPage()
{
    if (m_pView != nullptr)
        m_pView->ZoomToSpread(m_pView->GetCurrentSpreadIndex());
}

void CViewCt::OnUpdateFitPage(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pView != nullptr);
    // Spread 0 is a valid answer, so the check mark tests for a non-negative index.
    pCmdUI->SetCheck(m_pView != nullptr && m_pView->GetZoomedSpread() >= 0 ? 1 : 0);
}

// The third id of the range, for example, has index 2 and gives 100. A missing view is handled in
// SetZoomPercent.
void CViewCt::OnFixedZoom(UINT nID) { SetZoomPercent(kFixedZooms[nID - ID_VIEW_ZOOM_50]); }

void CViewCt::OnUpdateFixedZoom(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pView != nullptr);
    // Compares rounded percents, so a zoom of 0.996 still checks the 100 entry.
    pCmdUI->SetCheck(m_pView != nullptr && Percent(m_pView->GetZoom()) == kFixedZooms[pCmdUI->m_nID - ID_VIEW_ZOOM_50] ? 1 : 0);
}

void CViewCt::OnPageWidth()
{
    if (m_pView != nullptr)
        m_pView->ZoomToSpreadWidth(m_pView->GetCurrentSpreadIndex());
}

void CViewCt::OnZoomSelection()
{
    if (m_pView != nullptr && GetSelection() != nullptr && GetSelection()->GetCount() > 0)
        m_pView->ZoomToSelection();
}

void CViewCt::OnUpdateZoomSelection(CCmdUI* pCmdUI) { pCmdUI->Enable(GetSelection() != nullptr && GetSelection()->GetCount() > 0); }

void CViewCt::OnZoomDialog()
{
    if (m_pView == nullptr)
        return;
    CEditZoomDlg dialog(m_pView->GetZoom(), m_pView->GetMinZoom(), m_pView->GetMaxZoom(), m_pView);
    const INT_PTR result = dialog.DoModal();
    // The dialog can end in a third way besides OK and Cancel: its fit button asks for the whole
    // page instead of a number. Cancel changes nothing.
    if (result == IDOK)
        SetZoomPercent(Percent(dialog.GetZoom()));
    else if (result == IDC_EDIT_ZOOM_FIT)
        OnFitPage();
}

// The two named zooms are matched first, in any letter case and without surrounding spaces;
// anything else must begin with a number.
void CViewCt::ApplyZoomText(const CString& text)
{
    CString trimmed = text;
    trimmed.Trim();
    if (trimmed.CompareNoCase(L"Full Page") == 0) {
        OnFitPage();
        return;
    }
    if (trimmed.CompareNoCase(L"Page Width") == 0) {
        OnPageWidth();
        return;
    }
    const wchar_t* start = trimmed.GetString();
    wchar_t* end = nullptr;
    // Reading stops at the first character that is not part of the number, so "150%" gives 150.
    // Text without a leading number leaves end equal to start and is ignored, as is a value under
    // 1. The cast then drops fractions: 66.7 becomes 66.
    const double percent = std::wcstod(start, &end);
    if (end != start && percent >= 1.0)
        SetZoomPercent(static_cast<int>(percent));
}

// The toolbar's zoom box sends its command with itself as the current combo;
// the command on its own (a menu, the zoom tool's popup) opens the dialog.
void CViewCt::OnZoomBox()
{
    CComboBox* pCombo = GetCurrentToolbarCombo();
    if (!IsZoomBox(pCombo) || GetComboButton(pCombo) == nullptr) {
        OnZoomDialog();
        return;
    }
    const UINT code = GetComboButton(pCombo)->GetLastNotification();
    if (code == QUI_TBBN_ENTER || code == QUI_TBBN_SELCHANGE) {
        CString text;
        const int selected = pCombo->GetCurSel();
        // On a selection change the box's own text may still be the old one, so the new choice is
        // read from the list by its index. After Enter the typed text counts.
        if (code == QUI_TBBN_SELCHANGE && selected >= 0)
            pCombo->GetLBText(selected, text);
        else
            pCombo->GetWindowText(text);
        ApplyZoomText(text);
    }
    // Focus goes back to the drawing, except after a selection change, when it stays in the box.
    if (code != QUI_TBBN_SELCHANGE && m_pView != nullptr && m_pView->GetSafeHwnd() != nullptr)
        m_pView->SetFocus();
}

void CViewCt::OnUpdateZoomBox(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    CComboBox* pCombo = GetCommandCombo(pCmdUI);
    // A focused or dropped-down box is left alone, since writing the current zoom would overwrite
    // what the user is entering.
    if (!IsZoomBox(pCombo) || m_pView == nullptr || ::GetFocus() == pCombo->GetSafeHwnd() || pCombo->GetDroppedState())
        return;
    const CString shown = QCUnit(Percent(m_pView->GetZoom()), QCUnit::Percent).FormatUnits(true);
    CString text;
    pCombo->GetWindowText(text);
    // Update handlers run again and again, so the text is set only when it differs; this spares
    // the box needless redrawing.
    if (text != shown)
        pCombo->SetWindowText(shown);
}

// A zoom box on a tab palette commits its text as a percentage.
void CViewCt::OnPaletteZoom()
{
    CTPCtrl* pControl = GetCurrentTPControl();
    // The current control may be absent or of another type; the cast then gives null and the
    // command does nothing.
    auto* pBox = pControl != nullptr ? dynamic_cast<CTPComboBox*>(pControl->GetControl()) : nullptr;
    if (pBox == nullptr || m_pView == nullptr)
        return;
    CString text;
    pBox->GetText(text);
    QCUnit value;
    // Text that does not parse leaves the zoom unchanged. A fraction is cut off, not rounded.
    if (QCUnit::ParseUnits(text, QCUnit::Percent, value))
        SetZoomPercent(static_cast<int>(value.GetValue(QCUnit::Percent)));
}

void CViewCt::OnUpdatePaletteZoom(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    auto* pBox = dynamic_cast<CTPComboBox*>(GetCmdUIControl(pCmdUI));
    // As with the toolbar's box, text being typed must not be replaced.
    if (pBox == nullptr || m_pView == nullptr || pBox->HasFocus())
        return;
    const CString shown = QCUnit(Percent(m_pView->GetZoom()), QCUnit::Percent).FormatUnits(true);
    CString text;
    pBox->GetText(text);
    if (text != shown)
        pBox->SetText(shown, true);
}

// Snapping and the grid.

void CViewCt::OnSnapping()
{
    CViewPrefs& prefs = CPreferences::View();
    prefs.SetSnapping(!prefs.IsSnapping());
}

void CViewCt::OnUpdateSnapping(CCmdUI* pCmdUI)
{
    const CViewSnapper* pSnapper = m_pView != nullptr ? m_pView->GetSnapper() : nullptr;
    // The mark shows the state of the view's snapper, not the preference that OnSnapping flips;
    // without a view or a snapper it is clear.
    pCmdUI->SetCheck(pSnapper != nullptr && pSnapper->GetSnapping() != 0 ? 1 : 0);
}

void CViewCt::OnSnappingGrid()
{
    CViewPrefs& prefs = CPreferences::View();
    prefs.SetGridEnabled(!prefs.IsGridEnabled());
    // The preference changes even without a view; only the redraw needs an existing window.
    if (m_pView != nullptr && m_pView->GetSafeHwnd() != nullptr)
        m_pView->Invalidate();
}

void CViewCt::OnUpdateSnappingGrid(CCmdUI* pCmdUI) { pCmdUI->SetCheck(CPreferences::View().IsGridEnabled() ? 1 : 0); }

// The object defaults take the settings of the one selected object.
void CViewCt::OnUpdateDefaults()
{
    // With none or several objects selected there is no single source for the defaults, so nothing
    // happens.
    if (m_pDoc != nullptr && GetSelection() != nullptr && GetSelection()->GetCount() == 1)
        m_pDoc->GetObjectDefaults().SynchroniseFromSelection(true);
}

void CViewCt::OnUpdateUpdateDefaults(CCmdUI* pCmdUI) { pCmdUI->Enable(GetSelection() != nullptr && GetSelection()->GetCount() == 1); }

// Web objects: hiding them first lets go of any that are selected.
void CViewCt::OnWebObjects()
{
    if (m_pDoc == nullptr || m_pView == nullptr)
        return;
    CLayerPrefs& prefs = CPreferences::Layers();
    CSelection* pSelection = GetSelection();
    // The flag still holds the old state here: set means that this call is about to hide the web
    // objects. When they are being shown, the selection is left alone.
    if (prefs.IsViewWebLayer() && pSelection != nullptr && pSelection->GetCount() > 0) {
        CImageSliceExistanceVisitor slices;
        CImageMapExistanceVisitor hotspots;
        for (int i = 0; i < pSelection->GetCount(); ++i) {
            slices.VisitObject(pSelection->GetItem(i));
            hotspots.VisitObject(pSelection->GetItem(i));
        }
        // One slice or hotspot anywhere in the selection is enough, and then the whole selection
        // is cleared, ordinary objects included.
        if (slices.IsFound() || hotspots.IsFound()) {
            m_pDoc->OpenCmdGroup();
            m_pDoc->BroadcastHint(DocHint::BeginChange);
            // Must come before ClearSelection: the hint carries the selection itself, and its
            // receivers would otherwise find it empty.
            m_pDoc->BroadcastHint(DocHint::ObjectsRemoving, pSelection);
            m_pView->ClearSelection();
            m_pDoc->BroadcastHint(DocHint::EndChange);
            m_pDoc->CloseCmdGroup();
        }
    }
    const bool shown = !prefs.IsViewWebLayer();
    prefs.SetViewWebLayer(shown);
    // The preference alone does not switch the layer, so the current spread's web layer gets the
    // same state. A spread without one is skipped, and no other spread is touched here.
    if (CSpread* pSpread = m_pView->GetCurrentSpread(); pSpread != nullptr && pSpread->GetWebLayer() != nullptr)
        pSpread->GetWebLayer()->SetFlag(CLayer::FlagVisible, shown);
    if (m_pView->GetSafeHwnd() != nullptr)
        m_pView->Invalidate();
}

void CViewCt::OnUpdateWebObjects(CCmdUI* pCmdUI)
{
    // Enabled for any document that is not an animation; the check mark follows the preference
    // even while the command is disabled.
    pCmdUI->Enable(m_pDoc != nullptr && !m_pDoc->IsAnimation());
    pCmdUI->SetCheck(CPreferences::Layers().IsViewWebLayer() ? 1 : 0);
}

void CViewCt::OnGoToPage()
{
    // A document without pages offers nothing to go to; the update handler disables the command
    // under the same conditions.
    if (m_pView == nullptr || m_pDoc == nullptr || m_pDoc->GetPageCount() == 0)
        return;
    CPageManager manager(m_pView, CPageManager::TabGoto);
    manager.DoModal();
}

void CViewCt::OnUpdateGoToPage(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pView != nullptr && m_pDoc != nullptr && m_pDoc->GetPageCount() > 0);
}
