/*
 * Runs the advanced export page, where the user picks a file type and a template, edits its
 * options and copies, renames or deletes templates. CExportAdvancedTabDlg passes its messages
 * first to CExportAdvancedTemplateSelector, which changes the selection and sends new option pages
 * back through WM_AVUI_SET_OPTION_PAGES. Edits live in the export options until
 * UpdateTemplateFromGraph brings them into the template. They are detected by comparing the
 * options' change count with m_changeCount, so that baseline must be taken again after a switch or
 * a save. Quality and time range travel through the shared CExportDialogData.
 */
#include "AVUI/ExportAdvanced.h"

#include "AVUI/Module.h"
#include "AVUI/TimeText.h"
#include "export/templates/MediaTemplate.h"

#include "QuarnAVUIURes.h"

#include <cwctype>

namespace QuarnAV::UI {

namespace {

CString Say(UINT id)
{
    return ResourceString(id);
}

} // namespace

// ---------------------------------------------------------------------------
// Name dialogs

CEntryNameDlg::CEntryNameDlg(const CString& caption, const CString& label, const CString& name, CWnd* parent)
    : CDialog(IDD_AVUI_ENTRY_NAME, parent), m_name(name), m_caption(caption), m_label(label)
{
}

INT_PTR CEntryNameDlg::DoModal()
{
    // If s_answer is set, it replies in place of the user: it receives the dialog object and its
    // return value becomes the result, with no window created.
    if (s_answer)
        return s_answer(*this);
    CResourceScope scope;
    return CDialog::DoModal();
}

// Refuses an empty name, control characters and the characters Windows reserves in file names, so
// a:b fails and a-b passes.
bool CEntryNameDlg::IsValidName(const CString& name)
{
    if (name.IsEmpty())
        return false;
    for (int i = 0; i < name.GetLength(); ++i)
        if (name[i] < 0x20 || std::wcschr(L"\\/:*?\"<>|", name[i]))
            return false;
    return true;
}

BOOL CEntryNameDlg::OnInitDialog()
{
    SetWindowText(m_caption);
    SetDlgItemText(IDC_AVUI_ENTRY_LABEL, m_label);
    // The base call moves m_name into the edit box through DoDataExchange.
    return CDialog::OnInitDialog();
}

void CEntryNameDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_AVUI_ENTRY_EDIT, m_name);
}

void CEntryNameDlg::OnOK()
{
    CResourceScope scope;
    if (!UpdateData(TRUE))
        return;
    if (IsValidName(m_name)) {
        EndDialog(IDOK);
        return;
    }
    AfxMessageBox(Say(IDS_AVUI_INVALID_NAME), MB_OK | MB_ICONEXCLAMATION);
    // The dialog stays open with the whole entry selected, so that typing replaces the refused
    // name.
    if (CWnd* edit = GetDlgItem(IDC_AVUI_ENTRY_EDIT)) {
        edit->SetFocus();
        edit->SendMessage(EM_SETSEL, 0, -1);
    }
}

void CExportTemplateNameDlg::OnOK()
{
    UpdateData(TRUE);
    EndDialog(IDOK);
}

// ---------------------------------------------------------------------------
// CExportAdvancedTemplateSelector

CExportAdvancedTemplateSelector::~CExportAdvancedTemplateSelector() = default;

void CExportAdvancedTemplateSelector::DDX(CDataExchange* pDX)
{
    CExportTemplateSelector::DDX(pDX);
    DDX_Control(pDX, m_templateId, m_templates);
}

void CExportAdvancedTemplateSelector::PopulateTemplatesList()
{
    // The list box has no window until DDX has bound it, and there is nothing to fill before that.
    if (!m_templates.GetSafeHwnd())
        return;
    m_templates.ResetContent();
    CExportFileType* type = GetCurrentFileType();
    if (m_data.GetFactory().GetFileTypeCount() == 0 || !type)
        return;
    for (int i = 0; i < type->GetTemplateCount(); ++i) {
        const int item = m_templates.AddString(type->GetTemplateName(i));
        // The row keeps the template's index, because a sorted list box may show the template at a
        // different position. Handlers read the index back from the item data and must not use the
        // row number in its place.
        m_templates.SetItemData(item, static_cast<DWORD_PTR>(i));
    }
}

void CExportAdvancedTemplateSelector::SelectCurrentTemplate(int index)
{
    if (m_templates.GetSafeHwnd())
        SelectCurrentItem(m_templates, index);
}

// Gives -1 when the template, its config or its options are missing. AreOptionsModified takes a
// negative count as no change.
long CExportAdvancedTemplateSelector::ChangeCount() const
{
    CExportTemplate* preset = GetCurrentTemplate();
    CExportConfig* config = preset ? preset->GetExportConfig() : nullptr;
    CGraphOptions* options = config ? config->GetExportOptions() : nullptr;
    return options ? static_cast<long>(options->GetChangeCount()) : -1;
}

void CExportAdvancedTemplateSelector::InstallPages(CGraphOptionPages* pages)
{
    m_pages = pages;
    // SendMessage returns after the dialog has swapped its pages. OnTemplateChanged relies on that
    // when it takes the change count right afterwards.
    if (m_parent && m_parent->GetSafeHwnd())
        m_parent->SendMessage(WM_AVUI_SET_OPTION_PAGES, 0, reinterpret_cast<LPARAM>(pages));
}

// Callers run this before they ask about unsaved changes or leave a template, while the pages
// still belong to the template being edited.
void CExportAdvancedTemplateSelector::FinalisePages()
{
    if (m_pages)
        m_pages->FinalisePages();
}

void CExportAdvancedTemplateSelector::OnTemplateChanged()
{
    CExportTemplateSelector::OnTemplateChanged();
    if (!GetCurrentFileType())
        return;
    CExportTemplate* preset = GetCurrentTemplate();
    if (!preset) {
        InstallPages(nullptr);
        return;
    }
    CWaitCursor wait;
    // If no pages are created, the null pointer still goes to InstallPages and takes the previous
    // template's pages away.
    Kernel::CPtr<CGraphOptionPages> pages(preset->CreateOptionPages());
    if (pages)
        pages->BuildPages();
    InstallPages(pages.Get());
    // The pages' first look at the codec starts the exporter, which settles
    // some options: the template is unchanged until the user changes one.
    m_changeCount = ChangeCount();
}

void CExportAdvancedTemplateSelector::SelectFileType(int fileType, int preset)
{
    // The installed pages come from a template of the old type, so they go before the base class
    // switches. Choosing the same type again keeps them.
    if (fileType != m_data.GetFactory().GetCurrentFileTypeIndex())
        InstallPages(nullptr);
    CExportTemplateSelector::SelectFileType(fileType, preset);
}

bool CExportAdvancedTemplateSelector::CanSaveTemplate() const
{
    return CExportTemplateSelector::CanSaveTemplate() || AreOptionsModified();
}

// Compares counts, not option values: with a baseline of 7, a count of 9 means modified and a
// count of 7 means unmodified.
bool CExportAdvancedTemplateSelector::AreOptionsModified() const
{
    const long count = ChangeCount();
    return count >= 0 && count != m_changeCount;
}

void CExportAdvancedTemplateSelector::SetOptionsAsUnModified()
{
    m_changeCount = ChangeCount();
}

bool CExportAdvancedTemplateSelector::CanCopyTemplate() const
{
    return GetCurrentMediaTemplate() != nullptr;
}

// A template that is not custom can be copied, but the Rename and Delete buttons stay disabled for
// it.
bool CExportAdvancedTemplateSelector::CanRenameTemplate() const
{
    CMediaTemplate* preset = GetCurrentMediaTemplate();
    return preset && preset->IsCustomTemplate();
}

bool CExportAdvancedTemplateSelector::CanDeleteTemplate() const
{
    return CanRenameTemplate();
}

// Case is ignored, so WEB clashes with Web. With no file type selected, no name passes.
bool CExportAdvancedTemplateSelector::IsUniqueTemplateName(const CString& name) const
{
    CExportFileType* type = GetCurrentFileType();
    if (!type)
        return false;
    for (int i = 0; i < type->GetTemplateCount(); ++i)
        if (type->GetTemplateName(i).CompareNoCase(name) == 0)
            return false;
    return true;
}

void CExportAdvancedTemplateSelector::UpdateTemplateFromGraph()
{
    if (CExportTemplate* preset = GetCurrentTemplate())
        preset->UpdateFromExportOptions();
}

void CExportAdvancedTemplateSelector::SaveTemplate()
{
    CExportFileType* type = GetCurrentFileType();
    if (!type)
        return;
    // The options go into the template before the commit and the write, so both work on the latest
    // edits.
    UpdateTemplateFromGraph();
    if (type->GetCurrentTemplateIndex() >= 0)
        type->CommitTemplate(type->GetCurrentTemplateIndex());
    SetOptionsAsUnModified();
    type->SaveTemplates();
}

void CExportAdvancedTemplateSelector::OnSelectFileType()
{
    FinalisePages();
    const SaveAction action = PromptSaveTemplate();
    // The combo box already shows the new choice while the factory still holds the old type, so a
    // cancel just puts the combo box back.
    if (action == CancelSave) {
        SelectCurrentItem(m_fileTypes, m_data.GetFactory().GetCurrentFileTypeIndex());
        return;
    }
    // Saving must precede SelectFileType, because SaveTemplate works on whichever type and
    // template are current.
    if (action == Save)
        SaveTemplate();
    const int item = m_fileTypes.GetCurSel();
    if (item < 0)
        return;
    SelectFileType(static_cast<int>(m_fileTypes.GetItemData(item)), -1);
    OnFileTypeChanged();
}

void CExportAdvancedTemplateSelector::OnSelectTemplate()
{
    FinalisePages();
    CExportFileType* type = GetCurrentFileType();
    const SaveAction action = PromptSaveTemplate();
    if (action == CancelSave) {
        SelectCurrentTemplate(type ? type->GetCurrentTemplateIndex() : -1);
        return;
    }
    // Kept because SelectTemplate moves the current index. Going from template 2 to 5 with Discard
    // selects 5, installs its pages and then reverts 2.
    const int left = type ? type->GetCurrentTemplateIndex() : -1;
    if (action == Save)
        SaveTemplate();
    const int item = m_templates.GetCurSel();
    if (item < 0)
        return;
    SelectTemplate(static_cast<int>(m_templates.GetItemData(item)));
    OnTemplateChanged();
    if (action == Discard && type)
        type->RevertTemplate(left);
}

// Asks again until the name is unique or the user cancels, offering the refused text for
// correction. After a false result, name may hold the last proposal, so callers must not use it.
bool CExportAdvancedTemplateSelector::AskName(UINT captionId, const CString& proposed, CString& name)
{
    name = proposed;
    for (;;) {
        CExportTemplateNameDlg dialog(Say(captionId), Say(IDS_AVUI_NAME_OF_COPY), name, m_parent);
        if (dialog.DoModal() != IDOK)
            return false;
        name = dialog.GetName();
        if (IsUniqueTemplateName(name))
            return true;
        CString text;
        text.Format(Say(IDS_AVUI_TEMPLATE_EXISTS), name.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
}

void CExportAdvancedTemplateSelector::CopyTemplate()
{
    CResourceScope scope;
    CExportFileType* type = GetCurrentFileType();
    CExportTemplate* preset = GetCurrentTemplate();
    if (!type || !preset)
        return;
    FinalisePages();
    const SaveAction action = PromptSaveTemplate();
    if (action == CancelSave)
        return;
    CString proposed;
    proposed.Format(Say(IDS_AVUI_COPY_OF), preset->GetName().GetString());
    CString name;
    if (!AskName(IDS_AVUI_COPY_TEMPLATE, proposed, name))
        return;
    // The copy takes the options as they are, unsaved edits included.
    UpdateTemplateFromGraph();
    // Held because the selection moves to the copy below, after which the source is committed or
    // reverted according to the user's answer. UpdateTemplateFromGraph has just brought the edits
    // into the source, so Discard needs the revert to undo that.
    const int from = type->GetCurrentTemplateIndex();
    const int copy = type->CopyTemplate(from, name);
    if (copy < 0) {
        AfxMessageBox(Say(IDS_AVUI_COPY_FAILED), MB_OK | MB_ICONERROR);
        return;
    }
    type->SelectExporter(copy);
    PopulateTemplatesList();
    type->CommitTemplate(type->GetCurrentTemplateIndex());
    OnTemplateChanged();
    if (action == Save)
        type->CommitTemplate(from);
    else if (action == Discard)
        type->RevertTemplate(from);
    type->SaveTemplates();
}

void CExportAdvancedTemplateSelector::RenameTemplate()
{
    CResourceScope scope;
    CExportFileType* type = GetCurrentFileType();
    CExportTemplate* preset = GetCurrentTemplate();
    if (!type || !preset)
        return;
    CString name;
    if (!AskName(IDS_AVUI_RENAME_TEMPLATE, preset->GetName(), name))
        return;
    CMediaTemplate& media = preset->GetMediaTemplate();
    media.SetName(name);
    media.SetState(CMediaTemplate::State_Modified);
    // Filling the list again shows the new name but clears the selection, which is then set from
    // the current index.
    PopulateTemplatesList();
    SelectCurrentTemplate(type->GetCurrentTemplateIndex());
}

void CExportAdvancedTemplateSelector::DeleteTemplate()
{
    CResourceScope scope;
    CExportFileType* type = GetCurrentFileType();
    const int item = m_templates.GetSafeHwnd() ? m_templates.GetCurSel() : -1;
    if (!type || item < 0)
        return;
    const int count = m_templates.GetCount();
    // Takes the row below, or the one above when the last row goes: of rows 0 to 2, deleting row 1
    // moves to row 2 and deleting row 2 moves to row 1. A sole row gives -1, for no template.
    const int neighbour = item + 1 < count ? item + 1 : item - 1;
    CString text;
    m_templates.GetText(item, text);
    FinalisePages();
    CString question;
    question.Format(Say(IDS_AVUI_DELETE_TEMPLATE), text.GetString());
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Both indices are read now, since rebuilding the list discards the item data.
    const int selected = static_cast<int>(m_templates.GetItemData(item));
    const int next = neighbour >= 0 ? static_cast<int>(m_templates.GetItemData(neighbour)) : -1;
    // The selection and the option pages move away before the template is deleted, so the page
    // does not go on showing options of a template that is gone. The current index is asked for
    // again afterwards, because a deletion can shift it.
    type->SelectExporter(next);
    OnTemplateChanged();
    type->DeleteTemplate(selected);
    PopulateTemplatesList();
    SelectCurrentTemplate(type->GetCurrentTemplateIndex());
    type->SaveTemplates();
}

// A nonzero result tells the dialog's WindowProc that the message is dealt with; zero lets it go
// on to the page.
LRESULT CExportAdvancedTemplateSelector::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == m_templateId && HIWORD(wParam) == LBN_SELCHANGE) {
        OnSelectTemplate();
        return 1;
    }
    return CExportTemplateSelector::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// CExportAdvancedTabDlg

BEGIN_MESSAGE_MAP(CExportAdvancedTabDlg, CGraphOptionUIPage)
    ON_WM_DESTROY()
    ON_MESSAGE(WM_AVUI_SET_OPTION_PAGES, &CExportAdvancedTabDlg::OnAppSetOptionPages)
    ON_BN_CLICKED(IDC_AVUI_COPY, &CExportAdvancedTabDlg::OnCopy)
    ON_BN_CLICKED(IDC_AVUI_RENAME, &CExportAdvancedTabDlg::OnRename)
    ON_BN_CLICKED(IDC_AVUI_DELETE, &CExportAdvancedTabDlg::OnDelete)
    ON_UPDATE_COMMAND_UI(IDC_AVUI_COPY, &CExportAdvancedTabDlg::OnUpdateCopy)
    ON_UPDATE_COMMAND_UI(IDC_AVUI_RENAME, &CExportAdvancedTabDlg::OnUpdateRename)
    ON_UPDATE_COMMAND_UI(IDC_AVUI_DELETE, &CExportAdvancedTabDlg::OnUpdateDelete)
END_MESSAGE_MAP()

CExportAdvancedTabDlg::CExportAdvancedTabDlg(CExportDialogData& data)
    : CGraphOptionUIPage(IDD_AVUI_EXPORT_ADVANCED, IDC_AVUI_OPTION_LIST, IDC_AVUI_OPTION_AREA), m_selector(data),
      m_data(data)
{
}

BOOL CExportAdvancedTabDlg::OnInitDialog()
{
    // Init comes before the base call because that call runs DoDataExchange, and the selector's
    // DDX needs the control ids given here. The combo box is filled afterwards, once the controls
    // are bound.
    m_selector.Init(IDC_AVUI_FILE_TYPE, IDC_AVUI_TEMPLATE, IDC_AVUI_ESTIMATED_SIZE, this);
    CGraphOptionUIPage::OnInitDialog();
    m_selector.PopulateFileTypesCombo();
    m_quality.Populate();
    return TRUE;
}

void CExportAdvancedTabDlg::DoDataExchange(CDataExchange* pDX)
{
    CGraphOptionUIPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_AVUI_QUALITY, m_quality);
    m_selector.DDX(pDX);
}

// Reloads the controls from the shared data, so values changed while another page was active show
// up here. OnKillActive writes them back.
BOOL CExportAdvancedTabDlg::OnSetActive()
{
    CWaitCursor wait;
    if (!CGraphOptionUIPage::OnSetActive())
        return FALSE;
    m_quality.SetQuality(m_data.GetQuality());
    SetDlgItemText(IDC_AVUI_START_TIME, FormatTime(m_data.GetExportRange().GetLeft()));
    SetDlgItemText(IDC_AVUI_END_TIME, FormatTime(m_data.GetExportRange().GetRight()));
    m_selector.OnFileTypeChanged();
    return TRUE;
}

BOOL CExportAdvancedTabDlg::OnKillActive()
{
    m_data.SetQuality(m_quality.GetQuality(m_data.GetQuality()));
    CTRange range = m_data.GetExportRange();
    CString text;
    CTPos start = range.GetLeft(), end = range.GetRight();
    GetDlgItemText(IDC_AVUI_START_TIME, text);
    StringToTPos(text, start);
    GetDlgItemText(IDC_AVUI_END_TIME, text);
    StringToTPos(text, end);
    // An end before the start is pulled up to it: 10 s to 4 s becomes 10 s to 10 s, an empty range
    // that OnApply turns down later.
    if (end < start)
        end = start;
    m_data.SetExportRange(CTRange(start, end));
    m_selector.FinalisePages();
    // Asked before the options are brought into the template, so the answer reflects the state in
    // which the user left the page.
    const bool canSave = m_selector.CanSaveTemplate();
    m_selector.UpdateTemplateFromGraph();
    if (canSave)
        if (CMediaTemplate* preset = m_selector.GetCurrentMediaTemplate())
            preset->SetState(CMediaTemplate::State_Modified);
    return CGraphOptionUIPage::OnKillActive();
}

// A property sheet calls OnKillActive on the active page before OnApply, so the range and the
// template are up to date here. Returning FALSE keeps the sheet open.
BOOL CExportAdvancedTabDlg::OnApply()
{
    CPropertySheet* sheet = dynamic_cast<CPropertySheet*>(GetParent());
    // An inactive page leaves the checks below to the active one.
    if (sheet && sheet->GetActivePage() != this)
        return CGraphOptionUIPage::OnApply();
    // Without an owner the action stays Export. With one, a missing template means StayOpen, and
    // CloseAtOnce skips the checks of path, unsaved changes and range.
    CExportDialogOwner::ExportAction action = CExportDialogOwner::Export;
    if (CExportDialogOwner* owner = m_data.GetOwner()) {
        CExportTemplate* preset = m_selector.GetCurrentTemplate();
        action = preset ? owner->CheckCache(*preset) : CExportDialogOwner::StayOpen;
    }
    m_data.SetResult(action);
    if (action == CExportDialogOwner::StayOpen)
        return FALSE;
    if (action == CExportDialogOwner::CloseAtOnce)
        return CGraphOptionUIPage::OnApply();
    // A path that fails ends the checks early, so the user is not asked about saving a template
    // for an export that cannot start.
    bool accepted = m_data.GetExportPathName().ValidatePathName();
    if (accepted) {
        const CExportTemplateSelector::SaveAction save = m_selector.PromptSaveTemplate();
        if (save == CExportTemplateSelector::CancelSave)
            accepted = false;
        else if (save == CExportTemplateSelector::Save)
            m_selector.SaveTemplate();
    }
    if (accepted && m_data.GetExportRange().IsEmpty()) {
        CResourceScope scope;
        AfxMessageBox(ResourceString(IDS_AVUI_EMPTY_RANGE), MB_OK | MB_ICONERROR);
        accepted = false;
    }
    if (accepted)
        return CGraphOptionUIPage::OnApply();
    if (CExportTemplate* preset = m_selector.GetCurrentTemplate())
        preset->SetExportOptions();
    // The baseline is taken after SetExportOptions, so that changes it makes to the options do not
    // count as the user's.
    m_selector.SetOptionsAsUnModified();
    return FALSE;
}

void CExportAdvancedTabDlg::OnOK()
{
    CWaitCursor wait;
    m_selector.UpdateTemplateFromGraph();
    CGraphOptionUIPage::OnOK();
}

void CExportAdvancedTabDlg::OnCancel()
{
    CWaitCursor wait;
    m_selector.UpdateTemplateFromGraph();
    CGraphOptionUIPage::OnCancel();
}

void CExportAdvancedTabDlg::OnDestroy()
{
    // WM_DESTROY arrives while the child windows still exist, so the option pages are detached
    // before the base class cleans up.
    SetOptionPages(nullptr);
    CGraphOptionUIPage::OnDestroy();
}

LRESULT CExportAdvancedTabDlg::OnAppSetOptionPages(WPARAM, LPARAM pages)
{
    CWaitCursor wait;
    SetOptionPages(reinterpret_cast<CGraphOptionPages*>(pages));
    // Runs the update handlers at once, so the Copy, Rename and Delete buttons match the template
    // just selected.
    UpdateDialogControls(this, FALSE);
    return 0;
}

LRESULT CExportAdvancedTabDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The selector sees the message first, and the page gets it when the result is zero.
    if (const LRESULT handled = m_selector.WindowProc(message, wParam, lParam))
        return handled;
    return CGraphOptionUIPage::WindowProc(message, wParam, lParam);
}

void CExportAdvancedTabDlg::OnCopy()
{
    m_selector.CopyTemplate();
}

void CExportAdvancedTabDlg::OnRename()
{
    m_selector.RenameTemplate();
}

void CExportAdvancedTabDlg::OnDelete()
{
    m_selector.DeleteTemplate();
}

void CExportAdvancedTabDlg::OnUpdateCopy(CCmdUI* ui)
{
    ui->Enable(m_selector.CanCopyTemplate());
}

void CExportAdvancedTabDlg::OnUpdateRename(CCmdUI* ui)
{
    ui->Enable(m_selector.CanRenameTemplate());
}

void CExportAdvancedTabDlg::OnUpdateDelete(CCmdUI* ui)
{
    ui->Enable(m_selector.CanDeleteTemplate());
}

} // namespace QuarnAV::UI
