/*
 * Handles the commands that show, hide, arrange and store the studio's tabs, plus the context menu
 * commands of its panes. Nearly every handler starts by asking GetStudioManager for the studio,
 * accepts that there may be none, and works on a pane or on the farm's current shed from there.
 * Update handlers repeat the lookups of the commands they belong to, so a command is greyed when
 * its target cannot be found. No state is kept in the class: visibility lives in the panes, the
 * automatic palette switch in the preferences.
 */
#include "commands/targets/DockTabCt.h"

#include "Vectrine/ColourPanesRes.h"
#include "Vectrine/MenuTargetsRes.h"
#include "Vectrine/OptionsRes.h"
#include "Vectrine/StudioGalleryRes.h"
#include "Vectrine/StudioRes.h"
#include "commands/colour/PaletteEdits.h"
#include "dialogs/options/OptionsManager.h"
#include "model/colour/AppPalettes.h"
#include "model/colour/ColourTableVn.h"
#include "model/colour/LinkedColour.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/settings/Preferences.h"
#include "studio/colour/ColourPane.h"
#include "studio/frame/CollectionNames.h"
#include "studio/frame/StudioManager.h"
#include "studio/panes/GalleryPane.h"

#include <QUI/Dock/Shed.h>

#include <afxdlgs.h>

#include <algorithm>
#include <memory>

IMPLEMENT_DYNAMIC(CDockTabCt, CBaseCt)

BEGIN_MESSAGE_MAP(CDockTabCt, CBaseCt)
    ON_COMMAND(ID_STUDIO_SHOW_HIDE_TABS, &CDockTabCt::OnShowHideTabs)
    ON_UPDATE_COMMAND_UI(ID_STUDIO_SHOW_HIDE_TABS, &CDockTabCt::OnUpdateShowHideTabs)
    ON_COMMAND(ID_STUDIO_SAVE_WORKSPACE, &CDockTabCt::OnSaveWorkspace)
    ON_UPDATE_COMMAND_UI(ID_STUDIO_SAVE_WORKSPACE, &CDockTabCt::EnableAlways)
    ON_COMMAND(ID_STUDIO_LOAD_WORKSPACE, &CDockTabCt::OnLoadWorkspace)
    ON_UPDATE_COMMAND_UI(ID_STUDIO_LOAD_WORKSPACE, &CDockTabCt::EnableAlways)
    ON_COMMAND(ID_STUDIO_RESET_WORKSPACE, &CDockTabCt::OnResetWorkspace)
    ON_UPDATE_COMMAND_UI(ID_STUDIO_RESET_WORKSPACE, &CDockTabCt::EnableAlways)
    ON_COMMAND(ID_STUDIO_OPTIONS, &CDockTabCt::OnStudioOptions)
    ON_UPDATE_COMMAND_UI(ID_STUDIO_OPTIONS, &CDockTabCt::EnableAlways)
    // The tab commands lie around Expand and Collapse.
    ON_COMMAND_RANGE(ID_TAB_COLOUR, ID_TAB_SWATCHES, &CDockTabCt::OnTab)
    ON_UPDATE_COMMAND_UI_RANGE(ID_TAB_COLOUR, ID_TAB_SWATCHES, &CDockTabCt::OnUpdateTab)
    ON_COMMAND_RANGE(ID_TAB_EFFECTS, ID_TAB_PRESSURE, &CDockTabCt::OnTab)
    ON_UPDATE_COMMAND_UI_RANGE(ID_TAB_EFFECTS, ID_TAB_PRESSURE, &CDockTabCt::OnUpdateTab)
    ON_COMMAND_RANGE(ID_TAB_LINE_STYLES, ID_TAB_LINE_STYLES, &CDockTabCt::OnTab)
    ON_UPDATE_COMMAND_UI_RANGE(ID_TAB_LINE_STYLES, ID_TAB_LINE_STYLES, &CDockTabCt::OnUpdateTab)
    ON_COMMAND(ID_STUDIO_EXPAND, &CDockTabCt::OnExpand)
    ON_UPDATE_COMMAND_UI(ID_STUDIO_EXPAND, &CDockTabCt::OnUpdateExpand)
    ON_COMMAND(ID_STUDIO_COLLAPSE, &CDockTabCt::OnCollapse)
    ON_UPDATE_COMMAND_UI(ID_STUDIO_COLLAPSE, &CDockTabCt::OnUpdateCollapse)
    ON_COMMAND_RANGE(ID_COLOUR_ADD_TO_PALETTE, ID_COLOUR_ADD_TO_PALETTE, &CDockTabCt::OnAddToPalette)
    ON_COMMAND_RANGE(ID_COLOUR_ADD_TO_PALETTE_LINKED, ID_COLOUR_ADD_TO_PALETTE_LINKED, &CDockTabCt::OnAddToPalette)
    ON_UPDATE_COMMAND_UI(ID_COLOUR_ADD_TO_PALETTE, &CDockTabCt::OnUpdateAddToPalette)
    ON_UPDATE_COMMAND_UI(ID_COLOUR_ADD_TO_PALETTE_LINKED, &CDockTabCt::OnUpdateAddToPalette)
    ON_COMMAND(ID_COLOUR_AUTO_ADD_PALETTE, &CDockTabCt::OnAutoAddPalette)
    ON_UPDATE_COMMAND_UI(ID_COLOUR_AUTO_ADD_PALETTE, &CDockTabCt::OnUpdateAutoAddPalette)
    ON_COMMAND_RANGE(ID_SWATCH_SMALL, ID_SWATCH_SMALL, &CDockTabCt::OnPaneCommand)
    ON_COMMAND_RANGE(ID_SWATCH_LARGE, ID_SWATCH_LIST, &CDockTabCt::OnPaneCommand)
    ON_COMMAND_RANGE(ID_GALLERY_ADD_CATEGORY, ID_GALLERY_DELETE_CATEGORY, &CDockTabCt::OnPaneCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_GALLERY_ADD_FOLDER, ID_GALLERY_RENAME_CATEGORY, &CDockTabCt::OnUpdateGalleryCategory)
    ON_COMMAND_RANGE(ID_STYLES_ADD_CATEGORY, ID_STYLES_DELETE_CATEGORY, &CDockTabCt::OnPaneCommand)
    ON_COMMAND_RANGE(ID_BITMAP_ADD_CATEGORY, ID_BITMAP_DELETE_CATEGORY, &CDockTabCt::OnPaneCommand)
    ON_COMMAND_RANGE(ID_PALETTE_DELETE, ID_PALETTE_ADD, &CDockTabCt::OnPaneCommand)
    ON_COMMAND_RANGE(ID_PRESSURE_ADD_PROFILE, ID_PRESSURE_ADD_PROFILE, &CDockTabCt::OnPaneCommand)
    ON_COMMAND_RANGE(ID_PRESSURE_MANAGE_PROFILES, ID_PRESSURE_MANAGE_PROFILES, &CDockTabCt::OnPaneCommand)
    ON_COMMAND(ID_STUDIO_HELP, &CDockTabCt::OnStudioHelp)
END_MESSAGE_MAP()

void CDockTabCt::OnShowHideTabs()
{
    if (CStudioManager* pStudio = GetStudioManager())
        pStudio->ToggleTabs();
}

void CDockTabCt::OnUpdateShowHideTabs(CCmdUI* pCmdUI)
{
    CStudioManager* pStudio = GetStudioManager();
    pCmdUI->Enable(pStudio != nullptr);
    // The mark means that the tabs are showing, hence the negation; without a studio the item is
    // both grey and unmarked.
    pCmdUI->SetCheck(pStudio != nullptr && !pStudio->AreTabsHidden() ? 1 : 0);
}

namespace {

CString WorkspaceFilter()
{
    CString filter;
    filter.LoadString(IDS_WORKSPACE_FILTER);
    return filter;
}

} // namespace

void CDockTabCt::OnSaveWorkspace()
{
    CStudioManager* pStudio = GetStudioManager();
    if (!pStudio)
        return;
    // FALSE makes this a save dialog, and "wtb" is appended when the user types no extension:
    // "Plan" comes back as "Plan.wtb".
    CFileDialog dialog(FALSE, L"wtb", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, WorkspaceFilter());
    // The name is checked only after the dialog has closed. A refused name ends the command with
    // CheckWorkspaceName's message and nothing saved; the user has to start the command again.
    if (dialog.DoModal() == IDOK && CheckWorkspaceName(dialog.GetPathName()))
        pStudio->SaveLayout(dialog.GetPathName());
}

// Reduces the path to a bare name, lets CheckCollectionName judge it, and reports the problem in a
// message box itself, so callers need only the answer.
bool CDockTabCt::CheckWorkspaceName(const CString& path)
{
    // Takes what follows the last separator of either kind. In "C:\Work\Plan.wtb" that separator
    // is at 7, so the name starts at 8. With no separator both searches give -1 and the whole
    // string is kept.
    CString name = path.Mid(std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/')) + 1);
    // Ignores case, so "Plan.WTB" also becomes "Plan". A file called just ".wtb" becomes an empty
    // name here, which is then left to the check below. The extension has to go first, since a
    // full stop is not allowed in a name.
    if (name.GetLength() >= 4 && name.Right(4).CompareNoCase(L".wtb") == 0)
        name.Truncate(name.GetLength() - 4);
    const CollectionNameProblem problem = CheckCollectionName(name, L".wtb");
    if (problem == CollectionNameProblem::None)
        return true;
    CString message;
    // Only this message has a place for the forbidden characters and so goes through Format, which
    // loads the string from the resources; the other problems have fixed texts.
    if (problem == CollectionNameProblem::BadCharacter)
        message.Format(IDS_WORKSPACE_BAD_CHARACTERS, kCollectionNameForbidden);
    else
        message.LoadString(CollectionNameMessage(problem));
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void CDockTabCt::OnLoadWorkspace()
{
    CStudioManager* pStudio = GetStudioManager();
    if (!pStudio)
        return;
    CFileDialog dialog(TRUE, L"wtb", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, WorkspaceFilter());
    // The chosen path goes to the studio as it is; the name rules apply only when saving.
    if (dialog.DoModal() == IDOK)
        pStudio->LoadLayout(dialog.GetPathName());
}

void CDockTabCt::OnResetWorkspace()
{
    if (CStudioManager* pStudio = GetStudioManager())
        pStudio->ResetLayout();
}

void CDockTabCt::OnStudioOptions() { RunOptionsDialog(m_pView, IDD_OPTIONS_STUDIO, true); }

void CDockTabCt::OnTab(UINT nID)
{
    CStudioManager* pStudio = GetStudioManager();
    // A null pane covers both a missing studio and an id that no tab belongs to, so past the
    // return below pStudio is known to be valid.
    VNDockPane* pPane = pStudio ? pStudio->GetPaneOfTabCommand(nID) : nullptr;
    if (!pPane)
        return;
    pPane->SetVisible(!pPane->IsVisible(), true, true);
    // Showing or hiding a pane changes the room the studio takes: the farm is laid out first, then
    // the main frame around it. The frame step is skipped when there is no frame or its window
    // does not exist.
    pStudio->GetFarm().UpdateLayout();
    if (CFrameWnd* pFrame = pStudio->GetMainFrame(); pFrame && pFrame->GetSafeHwnd())
        pFrame->RecalcLayout(TRUE);
}

void CDockTabCt::OnUpdateTab(CCmdUI* pCmdUI)
{
    CStudioManager* pStudio = GetStudioManager();
    VNDockPane* pPane = pStudio ? pStudio->GetPaneOfTabCommand(pCmdUI->m_nID) : nullptr;
    // Greys the ids inside the mapped ranges that have no pane.
    pCmdUI->Enable(pPane != nullptr);
    pCmdUI->SetCheck(pPane != nullptr && pPane->IsVisible() ? 1 : 0);
}

void CDockTabCt::OnExpand()
{
    if (CStudioManager* pStudio = GetStudioManager())
        pStudio->ExpandShed(pStudio->GetFarm().GetCurrentShed());
}

void CDockTabCt::OnCollapse()
{
    if (CStudioManager* pStudio = GetStudioManager())
        pStudio->CollapseShed(pStudio->GetFarm().GetCurrentShed());
}

void CDockTabCt::OnUpdateExpand(CCmdUI* pCmdUI)
{
    CStudioManager* pStudio = GetStudioManager();
    QUI::Dock::Shed* pShed = pStudio ? pStudio->GetFarm().GetCurrentShed() : nullptr;
    // With a current shed exactly one of Expand and Collapse is enabled, depending on its state;
    // without one both are grey.
    pCmdUI->Enable(pShed != nullptr && !pShed->IsExpanded());
}

void CDockTabCt::OnUpdateCollapse(CCmdUI* pCmdUI)
{
    CStudioManager* pStudio = GetStudioManager();
    QUI::Dock::Shed* pShed = pStudio ? pStudio->GetFarm().GetCurrentShed() : nullptr;
    pCmdUI->Enable(pShed != nullptr && pShed->IsExpanded());
}

namespace {

// Gives null when there is no studio, no pane under StudioColour, or a pane of another class.
// Callers therefore need a single null test.
ColourPane* TheColourPane()
{
    CStudioManager* pStudio = GetStudioManager();
    return pStudio != nullptr ? dynamic_cast<ColourPane*>(pStudio->GetPane(StudioColour)) : nullptr;
}

} // namespace

// Serves both Add to Palette commands. The id decides whether the new entry is a CLinkedColour
// made from the pane's current colour or a clone of it.
void CDockTabCt::OnAddToPalette(UINT nID)
{
    ColourPane* pPane = TheColourPane();
    const QuarnGDI::CColour* pColour = pPane != nullptr ? pPane->GetCurrentColour() : nullptr;
    if (pColour == nullptr || GetDocument() == nullptr)
        return;
    std::unique_ptr<QuarnGDI::CColour> added;
    if (nID == ID_COLOUR_ADD_TO_PALETTE_LINKED) {
        added = std::make_unique<CLinkedColour>(pColour);
        // The linked colour is a new object rather than a clone, so the name is carried over
        // explicitly.
        added->SetName(pColour->GetName());
    } else {
        added.reset(pColour->Clone());
    }
    // get() leaves ownership with the unique_ptr: the colour is destroyed when this handler
    // returns, so this pointer must not be kept beyond that.
    AddColourToTable(GetAppPalettes(), *GetDocument(), GetDocument()->GetColourTable(), added.get(), false, true);
    // Broadcast after the colour has been added, so that whoever reacts by reading the table finds
    // the new entry.
    GetDocument()->BroadcastHint(DocHint::ColoursChanged);
}

void CDockTabCt::OnUpdateAddToPalette(CCmdUI* pCmdUI)
{
    const ColourPane* pPane = TheColourPane();
    // The same three conditions under which OnAddToPalette does any work.
    pCmdUI->Enable(GetDocument() != nullptr && pPane != nullptr && pPane->GetCurrentColour() != nullptr);
}

void CDockTabCt::OnAutoAddPalette()
{
    CWizardPrefs& prefs = CPreferences::Wizards();
    // Writes the opposite of the stored value straight into the preferences; the check mark
    // follows the next time the item is updated.
    prefs.SetAutoAddPalette(!prefs.IsAutoAddPalette());
}

void CDockTabCt::OnUpdateAutoAddPalette(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(CPreferences::Wizards().IsAutoAddPalette() ? 1 : 0);
}

// The pane commands of the studio's context menu go to the pane in front of
// the shed it was opened on.
// Add Folder, Delete and Rename Category/Folder as the Gallery pane's current item allows.
void CDockTabCt::OnUpdateGalleryCategory(CCmdUI* pCmdUI)
{
    CStudioManager* pStudio = GetStudioManager();
    auto* pGallery = pStudio != nullptr ? dynamic_cast<GalleryPane*>(pStudio->GetPane(StudioGallery)) : nullptr;
    // A menu state of 0 is the plain enabled state, so any flag the pane returns greys the
    // command. The pane is looked up by its id here and need not be the one in front of the
    // current shed.
    pCmdUI->Enable(pGallery != nullptr && pGallery->GetMenuState(pCmdUI->m_nID) == 0);
}

// One handler for the commands of several panes: it knows nothing of what they do and only passes
// the id on, so a new pane command needs a map entry here and a handler in the pane.
void CDockTabCt::OnPaneCommand(UINT nID)
{
    CStudioManager* pStudio = GetStudioManager();
    QUI::Dock::Shed* pShed = pStudio != nullptr ? pStudio->GetFarm().GetCurrentShed() : nullptr;
    QUI::Dock::Pane* pPane = pShed != nullptr ? pShed->GetFrontPane() : nullptr;
    // A pane without a window cannot receive messages. The command is sent in the form a menu
    // choice has, with notification code 0 and no control handle, and SendMessage returns only
    // when the pane has dealt with it.
    if (pPane != nullptr && pPane->GetSafeHwnd() != nullptr)
        pPane->SendMessage(WM_COMMAND, nID, 0);
}

// Help from the studio's context menu: the topic of the pane in front of the
// shed the menu was opened on.
void CDockTabCt::OnStudioHelp()
{
    CStudioManager* pStudio = GetStudioManager();
    QUI::Dock::Shed* pShed = pStudio != nullptr ? pStudio->GetFarm().GetCurrentShed() : nullptr;
    auto* pPane = pShed != nullptr ? dynamic_cast<VNDockPane*>(pShed->GetFrontPane()) : nullptr;
    // 0 stands for no topic, whether there is no studio, no shed, no front pane of class
    // VNDockPane, or a pane with no help id. Help is then not opened.
    const UINT topic = pPane != nullptr ? pPane->GetHelpID() : 0;
    constexpr UINT kHelpContext = 0x0001; // the framework's help-context command
    if (topic != 0)
        if (CWinApp* pApp = AfxGetApp())
            pApp->WinHelp(topic, kHelpContext);
}
