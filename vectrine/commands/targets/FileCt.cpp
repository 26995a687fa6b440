/*
 * Carries out the File menu's commands: open, save, revert, convert to animation, wizards, clip
 * art, and export as picture, web page, PDF or CAD file. The handlers share the document and view
 * pointers of the target and return early when one they need is null. Save and Save As meet in
 * SaveOrSaveAs, the gallery items in ShowGallery. Export first settles filter and options, then
 * hands them to the animation, web or picture writer; the web and picture paths report through
 * ReportExportResult. Folders, the last filter and the last CAD extension are kept in the user
 * registry between commands.
 */
#include "commands/targets/FileCt.h"
#include "model/settings/SettingsNames.h"

#include "Vectrine/EditToolsRes.h"
#include "Vectrine/ExportAnimationRes.h"
#include "Vectrine/ExportRes.h"
#include "Vectrine/FileCmdsRes.h"
#include "Vectrine/MenuTargetsRes.h"
#include "Vectrine/PdfPublishRes.h"
#include "Vectrine/PlotterExportRes.h"
#include "Vectrine/ViewRes.h"
#include "Vectrine/resource.h"
#include "app/MainFrame.h"
#include "browser/ClipartBrowser.h"
#include "dialogs/controls/GalleryNames.h"
#include "browser/VNTemplate.h"
#include "dialogs/files/OpenDlg.h"
#include "browser/wizards/AreaWizard.h"
#include "Vectrine/WizardsRes.h"
#include "dialogs/files/SaveSettingsDlg.h"
#include "dialogs/files/SummaryPages.h"
#include "importexport/ExportOptions.h"
#include "importexport/FilterRegistry.h"
#include "importexport/VectrineDataSource.h"
#include "importexport/web/WebExport.h"
#include "importexport/export/AnimationExport.h"
#include "importexport/export/ExportArea.h"
#include "importexport/export/CADExporter.h"
#include "importexport/export/ExportInfo.h"
#include "importexport/export/ExportOptionsDialog.h"
#include "importexport/pdf/PublishPdfCommand.h"
#include "model/base/ResourceString.h"
#include "model/animation/AnimationInfo.h"
#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/pictures/GdiFile.h"
#include "model/document/VnDocModel.h"
#include "model/web/WebLayer.h"
#include "model/objects/BaseDo.h"
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"
#include "model/undo/DocChangeScope.h"
#include "view/VectrineView.h"

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>

#include <afxwin.h>
#include <objbase.h>
#include <shellapi.h>
#include <vnfolders.h>
#include <vnpath.h>

#include <algorithm>
#include <memory>

// Two items may share a handler: Export and Export Animation both run OnFileExport, which asks the
// document for its kind, and differ just in the update handler that enables them. The CAD and
// browser preview items borrow OnUpdateFileExport, since they too need a spread with objects.
IMPLEMENT_DYNAMIC(CFileCt, CBaseCt)

BEGIN_MESSAGE_MAP(CFileCt, CBaseCt)
    ON_COMMAND(ID_INSERT_PICTURE, &CFileCt::OnInsertPicture)
    ON_COMMAND(ID_INSERT_PICTURE_FILE, &CFileCt::OnInsertPicture)
    ON_COMMAND(ID_OLE_INSERT_NEW, &CFileCt::OnInsertObject)
    ON_COMMAND(ID_TWAIN_SELECT_SOURCE, &CFileCt::OnTwainSelectSource)
    ON_COMMAND(ID_INSERT_PHOTO_CD, &CFileCt::OnInsertPhotoCD)
    ON_COMMAND(ID_INSERT_PICTURE_WIZARD, &CFileCt::OnPictureWizard)
    ON_COMMAND(ID_INSERT_AUTOTRACE, &CFileCt::OnInsertAutoTrace)
    ON_COMMAND(ID_INSERT_CUBARY, &CFileCt::OnInsertCubary)
    ON_UPDATE_COMMAND_UI(ID_INSERT_CUBARY, &CFileCt::OnUpdateInsertCubary)
    ON_UPDATE_COMMAND_UI(ID_TWAIN_SELECT_SOURCE, &CFileCt::EnableAlways)
    ON_COMMAND(ID_TWAIN_ACQUIRE, &CFileCt::OnTwainAcquire)
    ON_UPDATE_COMMAND_UI(ID_TWAIN_ACQUIRE, &CFileCt::EnableAlways)
    ON_COMMAND(ID_FILE_OPEN, &CFileCt::OnFileOpen)
    ON_UPDATE_COMMAND_UI(ID_FILE_OPEN, &CFileCt::OnUpdateFileOpen)
    ON_COMMAND(ID_FILE_SAVE, &CFileCt::OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, &CFileCt::OnFileSaveAs)
    ON_COMMAND(ID_FILE_REVERT, &CFileCt::OnFileRevert)
    ON_UPDATE_COMMAND_UI(ID_FILE_REVERT, &CFileCt::OnUpdateFileRevert)
    ON_COMMAND(ID_FILE_PROPERTIES, &CFileCt::OnFileProperties)
    ON_COMMAND(ID_FILE_SAVE_SETTINGS, &CFileCt::OnFileSaveSettings)
    ON_COMMAND(ID_FILE_CONVERT_TO_ANIMATION, &CFileCt::OnConvertToAnimation)
    ON_UPDATE_COMMAND_UI(ID_FILE_CONVERT_TO_ANIMATION, &CFileCt::OnUpdateConvertToAnimation)
    ON_COMMAND(ID_FILE_EXECUTE_WIZARD, &CFileCt::OnExecuteWizard)
    ON_UPDATE_COMMAND_UI(ID_FILE_EXECUTE_WIZARD, &CFileCt::OnUpdateExecuteWizard)
    ON_COMMAND(ID_FILE_REPLACE, &CFileCt::OnReplace)
    ON_COMMAND(ID_FILE_CLIPART_BROWSER, &CFileCt::OnClipartBrowser)
    ON_COMMAND_RANGE(ID_FILE_CLIPART_GALLERY_FIRST, ID_FILE_CLIPART_GALLERY_LAST, &CFileCt::OnClipartGallery)
    ON_COMMAND(ID_FILE_EXPORT, &CFileCt::OnFileExport)
    ON_UPDATE_COMMAND_UI(ID_FILE_EXPORT, &CFileCt::OnUpdateFileExport)
    ON_COMMAND(ID_FILE_EXPORT_ANIMATION, &CFileCt::OnFileExport)
    ON_UPDATE_COMMAND_UI(ID_FILE_EXPORT_ANIMATION, &CFileCt::OnUpdateExportAnimation)
    ON_COMMAND(ID_FILE_PUBLISH_PDF, &CFileCt::OnFilePublishPdf)
    ON_COMMAND(ID_FILE_PREVIEW_BROWSER, &CFileCt::OnPreviewInBrowser)
    ON_COMMAND(ID_FILE_EXPORT_CAD, &CFileCt::OnExportForCad)
    ON_UPDATE_COMMAND_UI(ID_FILE_EXPORT_CAD, &CFileCt::OnUpdateFileExport)
    ON_UPDATE_COMMAND_UI(ID_FILE_PREVIEW_BROWSER, &CFileCt::OnUpdateFileExport)
END_MESSAGE_MAP()

namespace {

constexpr LPCTSTR kDirectories = SettingsNames::Commands::kDirectories;
constexpr LPCTSTR kSaveDir = SettingsNames::Commands::kSaveDir;
// The size in characters offered to GetCurrentDirectoryW; the buffer in StoreSaveFolder is one
// longer.
constexpr DWORD kMaxFolder = 260;

QCRegistry& UserRegistry() { return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User); }

// Returns the text by value, so it outlives the temporary CResourceString it is read from.
CString Text(UINT id) { return CResourceString(id).Get(); }

} // namespace

CFileCt::CFileCt() = default;

// Defined here, where CGalleryNames is a complete type, because destroying the unique_ptr in
// m_pGalleries needs one.
CFileCt::~CFileCt() = default;

// Builds a fresh list on each call, so a repeated call replaces the names instead of adding to
// them. ShowGallery relies on this when it finds no list yet.
void CFileCt::OnCreated()
{
    m_pGalleries = std::make_unique<CGalleryNames>();
    GetGalleryCDNames(*m_pGalleries);
}

void CFileCt::StoreSaveFolder()
{
    wchar_t folder[kMaxFolder + 1] {};
    const DWORD length = ::GetCurrentDirectoryW(kMaxFolder, folder);
    // On success the result is the length without the terminator; when the buffer is too small it
    // is the size needed, terminator included. A folder of 259 characters returns 259 and is
    // stored. One of 260 returns 261, exceeds the limit and leaves the stored folder as it was.
    if (length == 0 || length > kMaxFolder)
        return;
    UserRegistry().SetString(kDirectories, kSaveDir, folder);
}

// The current directory belongs to the whole process, so this moves every relative path with it.
// If the stored folder no longer exists, the call fails, the directory stays where it was and the
// save goes on.
void CFileCt::RestoreSaveFolder()
{
    const CString folder = UserRegistry().GetString(kDirectories, kSaveDir, L"");
    ::SetCurrentDirectoryW(folder);
}

CString CFileCt::AnimationFileName(const CString& drawingPath)
{
    const CString name = Text(IDS_FILE_ANIMATION_NAME);
    // The later of the two separators ends the folder part, whichever kind the path uses. For
    // "C:\Art\Logo" it is at index 6, so Left(7) gives "C:\Art\" and the animation name follows. A
    // path without a separator gives -1 and yields the bare name.
    const int slash = std::max(drawingPath.ReverseFind(L'\\'), drawingPath.ReverseFind(L'/'));
    return slash >= 0 ? drawingPath.Left(slash + 1) + name : name;
}

void CFileCt::WriteRecentFiles() const
{
    CWinApp* pApp = AfxGetApp();
    // MFC by itself writes the list when the application exits; writing it here keeps the entries
    // even if the session ends abnormally.
    if (pApp != nullptr && pApp->m_pRecentFileList != nullptr)
        pApp->m_pRecentFileList->WriteList();
}

// With no document at all the item stays enabled; just an embedded document, which lives inside
// its container, turns it off. OnFileOpen repeats the test, as a command can arrive without its
// menu item having been updated.
void CFileCt::OnUpdateFileOpen(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pDoc == nullptr || !m_pDoc->IsEmbedded()); }

void CFileCt::OnFileOpen()
{
    if (m_pDoc != nullptr && m_pDoc->IsEmbedded())
        return;
    COpenDlg dlg(m_pView, TRUE);
    if (dlg.DoModal() != IDOK)
        return;
    // Set before the document is loaded, and left set even if the load then fails.
    CPreferences::Layers().SetViewAllLayers(TRUE);
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr)
        return;
    // A document opened as untitled keeps no tie to its file: the file goes
    // into no recent-file list, which is then not written either.
    CRecentFileList* pRecent = pApp->m_pRecentFileList;
    // MFC's AddToRecentFileList does nothing while this member is null, so taking the list away
    // for the length of the call keeps the copy out of it. pRecent holds the list meanwhile and
    // must be put back on every way out, or the application loses it.
    if (dlg.IsOpenAsCopy())
        pApp->m_pRecentFileList = nullptr;
    CDocument* pOpened = nullptr;
    try {
        pOpened = pApp->OpenDocumentFile(dlg.GetPathName());
    } catch (...) {
        // The exception travels on to the caller, so the list has to be back in place before the
        // rethrow.
        pApp->m_pRecentFileList = pRecent;
        throw;
    }
    pApp->m_pRecentFileList = pRecent;
    auto* pDoc = dynamic_cast<CVectrineDoc*>(pOpened);
    // Null stands for a failed open as well as for a document of another class. Either way the
    // user returns to the frame they came from, its views are redrawn, and the recent-file list is
    // not written.
    if (pDoc == nullptr) {
        if (m_pView != nullptr && m_pView->GetSafeHwnd() != nullptr)
            if (CFrameWnd* pFrame = m_pView->GetParentFrame())
                pFrame->ActivateFrame();
        if (m_pDoc != nullptr)
            m_pDoc->UpdateAllViews(nullptr);
        return;
    }
    if (dlg.IsOpenAsCopy()) {
        // Nothing binds the copy to the file: the next Save asks for a name.
        pDoc->MakeUntitled();
        // Comes after MakeUntitled, when the copy has already let go of its file.
        pDoc->CreateScratchStorage();
        return;
    }
    WriteRecentFiles();
}

// Common path of Save and Save As. It returns nothing: a caller that must know whether the save
// went through, such as OnConvertToAnimation, looks at IsModified afterwards.
void CFileCt::SaveOrSaveAs(UINT nID)
{
    if (m_pDoc == nullptr)
        return;
    // Has to come before the save, so that the stored folder is the current directory while
    // DoFileSave or DoSave runs.
    RestoreSaveFolder();
    // DoFileSave writes to the known path where there is one. DoSave with a null path asks for a
    // name, and TRUE makes the chosen file the document's own from then on.
    if (nID == ID_FILE_SAVE)
        m_pDoc->DoFileSave();
    else
        m_pDoc->DoSave(nullptr, TRUE);
    WriteRecentFiles();
}

void CFileCt::OnFileSave() { SaveOrSaveAs(ID_FILE_SAVE); }

void CFileCt::OnFileSaveAs() { SaveOrSaveAs(ID_FILE_SAVE_AS); }

void CFileCt::OnUpdateFileRevert(CCmdUI* pCmdUI)
{
    // Revert needs a file to go back to and changes to drop; an untitled document has an empty
    // path and an unmodified one has nothing to lose. OnFileRevert checks the same conditions
    // again.
    pCmdUI->Enable(m_pDoc != nullptr && !m_pDoc->GetPathName().IsEmpty() && m_pDoc->IsModified());
}

// Reloads the document from its own file, in place: the CVectrineDoc object and its views stay,
// and just the contents are replaced. The order is ask, probe the file, load, then reset path,
// undo stack and saved state, and finally restart the views.
void CFileCt::OnFileRevert()
{
    if (m_pDoc == nullptr)
        return;
    const CString path = m_pDoc->GetPathName();
    if (path.IsEmpty() || !m_pDoc->IsModified())
        return;
    if (AfxMessageBox(Text(IDS_FILE_REVERT_ASK), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Prepared ahead because both the probe and the load can end in this message.
    CString failed;
    failed.Format(Text(IDS_FILE_REVERT_FAILED), VnDisplayPath(path.GetString()).c_str());
    // A file that is not a document any more is refused before the
    // document is emptied for the reload: the changes stay.
    if (CVectrineDoc::ProbeFile(path) != CVectrineDoc::ProbeDocument) {
        AfxMessageBox(failed, MB_ICONEXCLAMATION);
        return;
    }
    CWaitCursor wait;
    BOOL reloaded = FALSE;
    try {
        reloaded = m_pDoc->OnOpenDocument(path);
    } catch (CException* e) {
        // MFC exceptions caught by pointer must be released with Delete. reloaded is still FALSE
        // here, so a throw and a plain failure share the branch below.
        e->Delete();
    }
    if (!reloaded) {
        // Whatever the failed load left is not the saved version: it must
        // not pass for it, and the file stays as it is.
        m_pDoc->SetPathName(path, FALSE);
        // The modified flag makes the application ask before closing, and keeps Revert enabled for
        // another try.
        m_pDoc->SetModifiedFlag(TRUE);
        AfxMessageBox(failed, MB_ICONEXCLAMATION);
        return;
    }
    // FALSE keeps the path out of the recent-file list: a revert is not a new opening.
    m_pDoc->SetPathName(path, FALSE);
    // The recorded commands refer to contents the reload has replaced, so undoing one of them
    // would act on objects that are gone.
    m_pDoc->ClearCmdStack();
    m_pDoc->MarkSaved();
    // Every frame showing the document starts over with the reloaded contents.
    for (POSITION pos = m_pDoc->GetFirstViewPosition(); pos != nullptr;) {
        CView* pView = m_pDoc->GetNextView(pos);
        // A view without a window has no frame to restart and is passed over.
        if (CFrameWnd* pFrame = pView->GetSafeHwnd() ? pView->GetParentFrame() : nullptr)
            pFrame->InitialUpdateFrame(m_pDoc, TRUE);
    }
}

void CFileCt::OnFileProperties()
{
    if (m_pDoc == nullptr)
        return;
    // The document is marked as changed just when the dialog reports a change, so looking at the
    // properties and cancelling leaves it as it was.
    if (RunDocumentProperties(*m_pDoc, m_pView))
        m_pDoc->SetModifiedFlag(TRUE);
}

// Copies the preferences into the dialog, and back again on OK or Save Now; any other result
// leaves them untouched. Both answers store the choices. They differ in the last step, where Save
// Now writes the document's settings as defaults at once and OK does so under the condition the
// document checks.
void CFileCt::OnFileSaveSettings()
{
    CPreferences* pPreferences = CPreferences::Instance();
    CSaveSettingsDialog dlg(m_pView);
    dlg.m_bSaveOnExit = pPreferences->IsSaveOnExit();
    for (int i = 0; i < 3; ++i)
        dlg.m_bCategory[i] = pPreferences->IsSaveCategoryOn(i);
    const INT_PTR result = dlg.DoModal();
    if (result != IDOK && result != CSaveSettingsDialog::SaveNow)
        return;
    pPreferences->SetSaveOnExit(dlg.m_bSaveOnExit);
    for (int i = 0; i < 3; ++i)
        pPreferences->SetSaveCategory(i, dlg.m_bCategory[i]);
    // The dialog offers categories 0 to 2 only; 3 to 6 have no check box and are switched on each
    // time the dialog is accepted.
    for (int i = 3; i <= 6; ++i)
        pPreferences->SetSaveCategory(i, TRUE);
    if (m_pDoc == nullptr)
        return;
    if (result == CSaveSettingsDialog::SaveNow)
        m_pDoc->SaveSettingsAsDefaults();
    else
        m_pDoc->SaveSettingsAsDefaultsIfEnabled();
}

void CFileCt::OnUpdateConvertToAnimation(CCmdUI* pCmdUI)
{
    // Only a drawing of exactly one page can be converted, and one that is already an animation
    // cannot be converted again.
    pCmdUI->Enable(m_pDoc != nullptr && !m_pDoc->IsAnimation() && m_pDoc->GetPageCount() == 1);
}

// Gathers the objects of all layers of one spread into a single layer, which becomes frame 1; a
// layer named "Paper" is kept apart as the background. The spread is the view's current one, or
// the first without a view, so m_pDoc must not be null.
void CFileCt::MergeLayersIntoFirstFrame()
{
    CSpread* pSpread = m_pView != nullptr ? m_pView->GetCurrentSpread() : m_pDoc->GetSpread(0);
    if (pSpread == nullptr)
        return;
    int first = 0;
    if (CLayer* pPaper = pSpread->FindLayerByName(L"Paper")) {
        // This reference keeps the layer alive between its removal and its insertion at the
        // bottom; without it DeleteLayer could release the last one and leave pPaper dangling.
        Kernel::CPtr<CLayer> paper(pPaper);
        pSpread->DeleteLayer(pPaper);
        pSpread->InsertLayer(0, pPaper);
        pSpread->SetCurrentLayer(0);
        pPaper->SetFrameStyle(CLayer::FrameBackground);
        // With the background at index 0 the first frame is layer 1; without a Paper layer it is
        // layer 0.
        first = 1;
    }
    // The spread holds nothing but the background, or no layer at all, so there is no layer to
    // turn into a frame.
    if (first >= pSpread->GetLayerCount())
        return;
    CLayer* pFrame = pSpread->GetLayer(first);
    for (int i = first + 1; i < pSpread->GetLayerCount(); ++i) {
        CLayer* pLayer = pSpread->GetLayer(i);
        // Takes the lowest object each time and appends it, which keeps the stacking order. With
        // layers A(1,2), B(3) and C(4), A ends up as 1, 2, 3, 4. The smart pointer holds each
        // object while it belongs to neither layer.
        while (pLayer->GetCount() > 0) {
            CBaseDoPtr object(pLayer->GetAt(0));
            pLayer->RemoveAt(0);
            pFrame->InsertAt(object, pFrame->GetCount());
        }
    }
    // The layers above the frame are empty by now. Going from the top down keeps the remaining
    // indices valid after each deletion.
    for (int i = pSpread->GetLayerCount() - 1; i > first; --i)
        pSpread->DeleteLayer(i);
    if (CWebLayer* pWeb = pSpread->GetWebLayer())
        pWeb->RemoveAll();
    // The layers were taken apart beneath the selection, so it is emptied before anything uses it
    // again.
    m_pDoc->GetSelection().RemoveAll();
    CString name;
    name.Format(Text(IDS_FILE_FRAME_NAME), 1);
    pFrame->SetName(name);
}

// Turns the open drawing into an animation in place. The steps run in order: offer to save the
// drawing, cut the tie to its file, change the model's type, merge the layers into the first
// frame, then refresh views, tool, bars and menu to match.
void CFileCt::OnConvertToAnimation()
{
    if (m_pDoc == nullptr || m_pDoc->IsAnimation())
        return;
    if (m_pDoc->IsModified()) {
        const int answer = AfxMessageBox(Text(IDS_FILE_CONVERT_ASK), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return;
        if (answer == IDYES) {
            OnFileSave();
            // Still modified means the save failed or was cancelled; converting now would lose the
            // drawing's changes, so the conversion stops before anything is touched.
            if (m_pDoc->IsModified())
                return;
        }
    }
    CDocChangeScope change(*m_pDoc);
    m_pDoc->GetSelection().RemoveAll();

    // The animation is a new document as far as files go: its first Save
    // asks for a name, proposing "Animation.vna" beside the drawing, and
    // the drawing's own file is never written again through it.
    const CString drawingPath = m_pDoc->GetPathName();
    m_pDoc->SetTitle(Text(IDS_FILE_ANIMATION_TITLE));
    if (!drawingPath.IsEmpty()) {
        m_pDoc->SetPathName(AnimationFileName(drawingPath), FALSE);
        // Set a second time because MFC's SetPathName replaces the title with the file name. A
        // drawing that was never saved skips this block and keeps the title given above.
        m_pDoc->SetTitle(Text(IDS_FILE_ANIMATION_TITLE));
        m_pDoc->CreateScratchStorage();
    }
    m_pDoc->SetOrigin(CVectrineDoc::OriginConstructed);

    // Works on a local model; the new type reaches the document with SetDocModel, after the locks
    // of all layers on all spreads have been cleared.
    CVnDocModel model(m_pDoc->GetDocModel());
    model.SetType(QuarnUiGdi::DocModel::TypeAnimation);
    for (int s = 0; s < m_pDoc->GetSpreadCount(); ++s) {
        CSpread* pSpread = m_pDoc->GetSpread(s);
        for (int i = 0; i < pSpread->GetLayerCount(); ++i)
            pSpread->GetLayer(i)->SetFlag(CLayer::FlagLocked, false);
    }
    m_pDoc->SetDocModel(model);

    m_pDoc->SetModifiedFlag(TRUE);
    m_pDoc->SaveSettingsAsDefaultsIfEnabled();
    CPreferences::Layers().SetEditAllLayers(FALSE);

    // Runs after the model has become an animation, and before the hints that make the views show
    // the new layers.
    MergeLayersIntoFirstFrame();

    m_pDoc->BroadcastHint(DocHint::LayerNames);
    m_pDoc->OpenCmdGroup();
    m_pDoc->BroadcastHint(0);
    m_pDoc->CloseCmdGroup();
    if (CWnd* pMain = AfxGetMainWnd()) {
        // SendMessage returns only after the command has been handled, so the pointer tool is
        // chosen before the animation bar appears.
        pMain->SendMessage(WM_COMMAND, ID_TOOL_POINTER, 0);
        if (auto* pFrame = dynamic_cast<CFrameWnd*>(pMain))
            if (CControlBar* pBar = pFrame->GetControlBar(IDW_ANIMATION_BAR))
                pFrame->ShowControlBar(pBar, TRUE, FALSE);
    }
    // The template now takes its strings from the animation resource, so what MFC derives from
    // them, such as file filter and extension, is that of an animation.
    if (auto* pTemplate = dynamic_cast<CVNTemplate*>(m_pDoc->GetDocTemplate()))
        pTemplate->LoadDocStrings(IDR_ANIMATIONTYPE);
    // The menu bar of an animation: frames in place of layers.
    if (auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        pFrame->UpdateDocumentMenu();
}

void CFileCt::OnUpdateExecuteWizard(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pDoc != nullptr && m_pView != nullptr); }

void CFileCt::OnExecuteWizard()
{
    // A wizard file the author picks runs as the logo wizard does, starting
    // on the file's first question.
    COpenDlg dialog(AfxGetMainWnd(), FALSE);
    // The tests run from left to right, so the file dialog opens only when there is a document and
    // a view for the wizard to work on.
    if (m_pDoc == nullptr || m_pView == nullptr || dialog.DoModal() != IDOK)
        return;
    const CString file = dialog.GetPathName();
    const CString name = Text(IDS_WIZARD_LOGO_NAME);
    CAreaWizard wizard;
    wizard.SetTitle(file);
    wizard.SetFirstAndLastPages(-1, CAreaWizard::LogoLastPage);
    wizard.SetPicture(CAreaWizard::LogoPicture);
    wizard.SetRootFolder(L"Templates\\Logo");
    wizard.SetPlacementMode(0);
    // The wizard receives the address of this local string, which therefore has to live until
    // DoModal returns.
    wizard.SetName(&name);
    wizard.SetKindTag(CAreaWizard::KindLogo);
    wizard.SetPlacementCommand(ID_WIZARD_LOGO);
    wizard.SetDocument(m_pDoc, m_pView);
    wizard.SetAreaSelection(GetSelection());
    wizard.SetCurrentPath(CString());
    wizard.SetDataFile(file);
    wizard.SetStartAtRoot();
    wizard.DoModal();
}

void CFileCt::OnReplace()
{
    // Search and Replace has no behaviour of its own; the item is offered
    // only in the developer menu.
}

// Shows the clip art browser at the gallery with this index. An index outside the list, or an
// empty name, opens the browser without choosing a gallery.
void CFileCt::ShowGallery(int index)
{
    if (m_pGalleries == nullptr)
        OnCreated();
    CClipartBrowser& browser = CClipartBrowser::Instance();
    if (!browser.Launch()) {
        AfxMessageBox(Text(IDS_FILE_CLIPART_MISSING), MB_ICONEXCLAMATION);
    } else {
        const CString name = m_pGalleries != nullptr && index >= 0 && index < m_pGalleries->GetSize()
            ? m_pGalleries->GetAt(index).m_strName
            : CString();
        if (!name.IsEmpty())
            browser.SendText1(name);
        else
            browser.Show();
    }
    // Runs whether or not the browser could be launched, so the main window is repainted in both
    // cases.
    if (CWnd* pMain = AfxGetMainWnd(); pMain != nullptr && pMain->GetSafeHwnd() != nullptr)
        pMain->Invalidate(TRUE);
}

void CFileCt::OnClipartBrowser() { ShowGallery(0); }

// The ids of the range run parallel to the gallery list: the first id plus 2 gives index 2.
void CFileCt::OnClipartGallery(UINT nID) { ShowGallery(static_cast<int>(nID - ID_FILE_CLIPART_GALLERY_FIRST)); }

// Export.

void CFileCt::OnUpdateFileExport(CCmdUI* pCmdUI)
{
    // An empty spread has nothing to write, so Export, CAD export and browser preview are all
    // disabled on it.
    CSpread* pSpread = m_pView != nullptr ? m_pView->GetCurrentSpread() : nullptr;
    pCmdUI->Enable(m_pDoc != nullptr && pSpread != nullptr && pSpread->GetObjectCount() > 0);
}

// Export Animation: the Export Optimizer for an animation with frames.
void CFileCt::OnUpdateExportAnimation(CCmdUI* pCmdUI)
{
    CSpread* pSpread = m_pView != nullptr ? m_pView->GetCurrentSpread() : nullptr;
    pCmdUI->Enable(m_pDoc != nullptr && m_pDoc->IsAnimation() && pSpread != nullptr && pSpread->GetObjectCount() > 0);
}

// Runs the optimizer dialog, then the file dialog, then the writer that fits the chosen filter.
// Cancelling either dialog writes no file, but the filter chosen in the optimizer is remembered
// even if the file dialog is then cancelled.
void CFileCt::OnFileExport()
{
    if (m_pDoc == nullptr || m_pView == nullptr)
        return;
    const bool animation = m_pDoc->IsAnimation();
    // Animations and drawings remember their filters separately, since a filter of one kind cannot
    // serve the other.
    LPCTSTR lastValue = animation ? L"LastAnimationExport" : L"LastGraphicExport";
    QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    const CKPtrArray<CFilter>& filters = GetFilterRegistry().GetExportFilters();
    const int count = int(filters.GetSize());
    // The filter last used for this kind of document, else its PNG filter,
    // else its first filter.
    int start = registry.GetInt(SettingsNames::Commands::kImportExport, lastValue, -1);
    // The stored index is checked against the present list, which may be shorter than when it was
    // saved. With nothing stored, start is -1; if the fitting filters are at 1 and 3 and the one
    // at 3 writes png, 3 is chosen, otherwise 1.
    if (start < 0 || start >= count || filters[start]->IsAnimation() != animation) {
        const bool remembered = start >= 0 && start < count;
        int png = -1;
        int first = -1;
        for (int i = 0; i < count; ++i) {
            if (filters[i]->IsAnimation() != animation)
                continue;
            if (first < 0)
                first = i;
            if (png < 0 && filters[i]->GetExtension().CompareNoCase(L"png") == 0)
                png = i;
        }
        if (png >= 0)
            start = png;
        else if (!remembered)
            start = std::max(first, 0);
    }
    CExportOptions options;
    options.m_nFilterIndex = start;
    const int spread = m_pView->GetCurrentSpreadIndex();
    CExportOptionsDialog optimizer(options, m_pView, m_pDoc, true, spread);
    if (optimizer.DoModal() != CExportOptionsDialog::ResultExport)
        return;
    registry.SetInt(SettingsNames::Commands::kImportExport, lastValue, options.m_nFilterIndex);
    // The dialog may have changed the index, so it is checked again before it is used on the list.
    if (options.m_nFilterIndex < 0 || options.m_nFilterIndex >= count)
        return;
    const CFilter& filter = *filters[options.m_nFilterIndex];
    const CString extension = filter.GetExtension();
    // CFileDialog expects pairs of text and pattern, closed by two bars: a filter shown as
    // "Picture" with extension png gives "Picture (*.png)|*.png||".
    CString pattern = filter.GetDisplayName() + L" (*." + extension + L")|*." + extension + L"||";
    CFileDialog dialog(FALSE, extension, nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, pattern, m_pView);
    CString folder = registry.GetString(L"Directories", L"GraphicExportDir", L"");
    // The dialog structure borrows the string's buffer, so folder must stay alive and unchanged
    // until DoModal returns.
    if (!folder.IsEmpty())
        dialog.m_ofn.lpstrInitialDir = folder.GetString();
    if (dialog.DoModal() != IDOK)
        return;
    CString path = dialog.GetPathName();
    const int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
    // Only the name after the last separator is searched, so a dot in a folder name does not
    // count. "C:\My.Art\logo" becomes "C:\My.Art\logo.png", while "logo.v2" keeps its own ending.
    if (path.Mid(slash + 1).Find(L'.') < 0)
        path += L"." + extension;
    // slash was found before the extension was appended, and still holds because the text grows
    // only at its end. "C:\Out\logo.png" stores "C:\Out".
    registry.SetString(L"Directories", L"GraphicExportDir", slash > 0 ? path.Left(slash) : CString());
    CWaitCursor wait;
    if (filter.IsAnimation()) {
        // The writer leaves the target as it was when it fails; the user
        // hears of it here, once.
        if (!WriteAnimationExport(m_pDoc, spread, options, path))
            AfxMessageBox(L"Error writing file.", MB_OK);
        return;
    }
    // Both functions show their own message on failure, so their results are not needed here.
    if (options.m_bHtmlPage)
        ExportWebPage(path, options);
    else
        ExportPicture(path, options);
}

// Builds a new file path for a preview, or returns an empty string when the user folder, the
// private folder or the unique name cannot be had. The caller takes empty as the sign to stop.
CString CFileCt::NewPreviewPath(LPCTSTR extension)
{
    CString area;
    if (!QCAppUserFile::Instance().IsInitialised() || !QCAppUserFile::Instance().GetUserFolder(area, TRUE))
        return CString();
    if (!area.IsEmpty() && area[area.GetLength() - 1] != L'\\')
        area += L'\\';
    // The previews lie in a folder of the user's alone, under names nobody
    // can guess beforehand.
    const CString folder = area + L"Preview";
    if (!VnCreatePrivateFolder(folder))
        return CString();
    GUID guid {};
    wchar_t text[64] = {};
    if (FAILED(CoCreateGuid(&guid)) || StringFromGUID2(guid, text, 64) == 0)
        return CString();
    // StringFromGUID2 writes 38 characters with the braces; without them 36 remain, and each
    // preview gets a file of its own instead of overwriting an earlier one.
    CString name(text);
    name.Remove(L'{');
    name.Remove(L'}');
    return folder + L"\\" + name + L"." + extension;
}

// Exports the current spread as a page with a gif or png picture into a new preview path, then
// opens the page with the program registered for it. It asks nothing and takes its options from
// the stored ones.
void CFileCt::OnPreviewInBrowser()
{
    CSpread* pSpread = m_pView != nullptr ? m_pView->GetCurrentSpread() : nullptr;
    if (m_pDoc == nullptr || pSpread == nullptr || pSpread->GetObjectCount() == 0)
        return;
    const bool animation = m_pDoc->IsAnimation();
    const CString path = NewPreviewPath(animation ? L"gif" : L"png");
    if (path.IsEmpty())
        return;
    const CFilterRegistry& filters = GetFilterRegistry();
    const int index = filters.FindExportFilter(path, animation);
    if (index < 0)
        return;
    CExportOptions options;
    options.m_nFilterIndex = index;
    ReadExportOptions(options, L"ExportOptionsPng");
    // Set again after the stored options are read, so that the filter found for this path counts,
    // whatever index they held. The format is then taken from that same filter.
    options.m_nFilterIndex = index;
    options.m_nFormat = filters.GetExportFilters()[index]->GetFormat();
    QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    options.m_bImageMaps = registry.GetInt(L"Preferences", L"ImageMaps", 0) != 0;
    options.m_bImageSlices = registry.GetInt(L"Preferences", L"ImageSlices", 0) != 0;
    options.m_bHtmlPage = 1;
    bool written = false;
    if (animation)
        options.m_nResolution = 96;
    // The page at the options' resolution.
    const CRect extent = MeasureExportArea(*m_pDoc, m_pView->GetCurrentSpreadIndex(), CExportOptions::AreaWholePage, true).extent;
    // The size depends on the resolution, so it is computed after an animation has had its own
    // value set.
    options.m_nWidth = ExportPixels(options.m_nResolution, extent.Width());
    options.m_nHeight = ExportPixels(options.m_nResolution, extent.Height());
    {
        // The block ends the wait cursor before a message or the browser can appear.
        CWaitCursor wait;
        if (animation) {
            written = WriteAnimationExport(m_pDoc, m_pView->GetCurrentSpreadIndex(), options, path);
        } else {
            written = ExportWebPage(path, options);
        }
    }
    if (!written)
        return;
    CString page = path;
    // Keeps everything up to and including the last dot: "name.png" is cut to "name." and becomes
    // "name.html", the page beside the picture.
    page.Truncate(page.ReverseFind(L'.') + 1);
    page += L"html";
    CWnd* pMain = AfxGetMainWnd();
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(pMain != nullptr ? pMain->GetSafeHwnd() : nullptr, L"open", page, nullptr, nullptr, SW_SHOWDEFAULT));
    // ShellExecute reports success with a value above 32; anything up to 32 is an error code,
    // which goes into the message.
    if (result <= 32) {
        CString message;
        message.Format(L"Unable to Preview in Browser (Error %d)", static_cast<int>(result));
        AfxMessageBox(message, MB_OK);
    }
}

// Writes the picture with its page, and shows the message itself when something fails. Result code
// and written flags are weighed together: even a code of Done counts as a failure if a page was
// asked for and not written.
bool CFileCt::ExportWebPage(const CString& path, CExportOptions& options)
{
    const int spread = m_pView != nullptr ? m_pView->GetCurrentSpreadIndex() : 0;
    const WebExportResult written = WriteWebExport(m_pDoc, spread, options, path);
    // The page itself, or its spacer, not written: the export failed.
    if ((written.code == 3 && !written.shimWritten && written.pageWritten)
        || (written.code == CFilter::Done && options.m_bHtmlPage && !written.pageWritten)) {
        AfxMessageBox(L"Error writing file.", MB_OK);
        return false;
    }
    return ReportExportResult(written.code, path);
}

// Renders the spread into a picture, then lets the filter matching the path's extension write it.
// The filter is looked up anew from the path, since the user may have typed another extension than
// the one chosen in the optimizer.
bool CFileCt::ExportPicture(const CString& path, CExportOptions& options)
{
    const int spread = m_pView != nullptr ? m_pView->GetCurrentSpreadIndex() : 0;
    std::unique_ptr<CGdiFile> picture;
    {
        CVectrineDataSource source(m_pDoc, spread, options);
        // The picture now belongs to the unique_ptr, so it outlasts the data source, which is gone
        // at the end of this block.
        picture.reset(source.RenderExportPicture(options));
    }
    if (!picture)
        return false;
    const CFilterRegistry& registry = GetFilterRegistry();
    const int index = registry.FindExportFilter(path, false);
    const int result = index < 0 ? CFilter::NoFilter
                                 : registry.GetExportFilters()[index]->ExportPicture(path, picture.get(), nullptr, &options);
    return ReportExportResult(result, path);
}

// Turns a filter's result into a message and a yes or no. The three codes listed give a message
// and false; all others return true silently.
bool CFileCt::ReportExportResult(int result, const CString& path)
{
    CString message;
    switch (result) {
    case CFilter::NoFilter:
        message = L"Graphic filter not found";
        break;
    case CFilter::FileMissing:
        message.Format(L"File \"%s\" does not exist", path.GetString());
        break;
    case CFilter::ConversionFailed:
        message = L"Error converting file";
        break;
    default:
        return true;
    }
    AfxMessageBox(message, MB_OK);
    return false;
}

// Publish as PDF: the current page is the first of the view's spread.
void CFileCt::OnFilePublishPdf()
{
    if (m_pDoc == nullptr)
        return;
    // The page id is raised by one for the publisher: a spread whose first page has id 4 is
    // published with current page 5.
    const int page = m_pDoc->GetDocModel().GetFirstPageIdForSpreadId(GetCurrentSpreadIndex()) + 1;
    PublishDocumentAsPdf(*m_pDoc, m_pView, page);
}

// Export for CAD/CAM.

bool CFileCt::ExportForCad(CVectrineDoc* pDoc, HWND hOwner, const CString& path)
{
    if (pDoc == nullptr)
        return false;
    const int dot = path.ReverseFind(L'.');
    const int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
    // The dot must come after the last separator to start an extension. "C:\v1.2\part" has its dot
    // in the folder, so the extension is empty and no exporter is chosen.
    const CString extension = dot > slash ? path.Mid(dot + 1) : CString();
    // Stored before the export runs, so the next dialog proposes this type even if the export
    // fails.
    QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).SetString(L"\\Import/Export", L"LastExtension", extension);
    CExportInfo info(hOwner, QCFileName(path), pDoc);
    // The comparison ignores case, so "DXF" and "dxf" reach the same exporter; a path that is
    // neither of these nor plt returns false.
    if (extension.CompareNoCase(L"DWG") == 0 || extension.CompareNoCase(L"dxf") == 0) {
        QuarnCADExport::CCADExporter exporter(extension.CompareNoCase(L"dxf") == 0 ? QuarnCADExport::FORMAT_DXF
                                                                                  : QuarnCADExport::FORMAT_DWG);
        return exporter.Save(&info);
    }
    if (extension.CompareNoCase(L"plt") == 0)
        return ExportPlotterFile(pDoc, hOwner, path);
    return false;
}

void CFileCt::OnExportForCad()
{
    if (m_pDoc == nullptr)
        return;
    QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    const CString last = registry.GetString(L"\\Import/Export", L"LastExtension", L"");
    CFileDialog dialog(FALSE, L"DWG", QCFileName(m_pDoc->GetTitle()).GetName(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       L"DWG Files (*.DWG)|*.DWG|DXF Files (*.dxf)|*.dxf|HPGL Files (*.plt)|*.plt||", m_pView);
    // Filter positions count from 1 in the order of the list above: dxf is 2, plt is 3, and
    // anything else, including no stored value, gives 1 for DWG.
    dialog.m_ofn.nFilterIndex = last.CompareNoCase(L"dxf") == 0 ? 2 : last.CompareNoCase(L"plt") == 0 ? 3 : 1;
    dialog.m_ofn.lpstrTitle = L"Export as...";
    if (dialog.DoModal() != IDOK)
        return;
    CWnd* pMain = AfxGetMainWnd();
    ExportForCad(m_pDoc, pMain != nullptr ? pMain->GetSafeHwnd() : nullptr, dialog.GetPathName());
}

// The plotter plug-in's exporter, reached as delayed imports reach it: the
// library is loaded at the first export and its constructor, Save and
// destructor are found by their C++ names. The exporter is one pointer (its
// virtual table) and lives on this stack.
bool CFileCt::ExportPlotterFile(CVectrineDoc* pDoc, HWND hOwner, const CString& path)
{
    using Construct = void (*)(void*);
    using Save = bool (*)(void*, IExportInfo*);
    HMODULE library = ::LoadLibraryW(L"QuarnHPGLImportExportU.dll");
    // Each function takes the object's address as an explicit first argument, in the place of the
    // hidden this pointer. The signatures here must match the library's exactly, as a name found
    // at run time is not checked by the compiler.
    const auto construct = library != nullptr
        ? reinterpret_cast<Construct>(reinterpret_cast<void*>(::GetProcAddress(library, "_ZN9QuarnHPGL13CHPGLExporterC1Ev"))) : nullptr;
    const auto save = library != nullptr
        ? reinterpret_cast<Save>(reinterpret_cast<void*>(::GetProcAddress(library, "_ZN9QuarnHPGL13CHPGLExporter4SaveEP11IExportInfo"))) : nullptr;
    const auto destroy = library != nullptr
        ? reinterpret_cast<Construct>(reinterpret_cast<void*>(::GetProcAddress(library, "_ZN9QuarnHPGL13CHPGLExporterD1Ev"))) : nullptr;
    // All three are required before anything is constructed, so an exporter that has been built
    // can also be destroyed. A missing library leaves them null and ends here too.
    if (construct == nullptr || save == nullptr || destroy == nullptr) {
        AfxMessageBox(Text(IDS_PLOTTER_LIBRARY_MISSING), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    CExportInfo info(hOwner, QCFileName(path), pDoc);
    // Raw storage the size and alignment of one pointer. It must grow if the exporter ever gains a
    // data member, or the constructor would write past it.
    alignas(void*) unsigned char exporter[sizeof(void*)];
    construct(exporter);
    const bool written = save(exporter, &info);
    // The storage is a plain array, so the compiler calls no destructor for it; the result is kept
    // first, as the exporter is gone after this call.
    destroy(exporter);
    return written;
}
