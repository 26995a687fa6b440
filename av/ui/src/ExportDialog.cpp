/*
 * Runs the export settings sheet: the user picks a target path, file type, template and quality,
 * and OnApply checks them before the sheet may close. Path and current type are kept in the file
 * type factory, which the path helper, the selectors and the page all work on, so each sees the
 * others' changes. A combo choice reaches the page as WM_COMMAND and goes first to the selector,
 * which asks about unsaved template changes, switches the factory and refreshes the dependent
 * controls. The page loads from the shared data when activated and writes path and quality back
 * when left.
 */
#include "AVUI/ExportDialog.h"

#include "AVUI/Module.h"
#include "export/templates/MediaTemplate.h"

#include "QuarnAVUIURes.h"

#include <Common/FileName.h>

namespace QuarnAV::UI {

namespace {

constexpr UINT_PTR kPathTimer = 1;

bool IsFolder(const CString& path)
{
    return !path.IsEmpty() && QCFileName::IsFolder(path);
}

bool EndsWithSeparator(const CString& path)
{
    return !path.IsEmpty() && (path[path.GetLength() - 1] == L'\\' || path[path.GetLength() - 1] == L'/');
}

} // namespace

// ---------------------------------------------------------------------------
// CExportPathName

CExportPathName::CExportPathName(CExportFileTypeFactory& factory) : m_factory(factory)
{
    // Taking the extension off and putting it back leaves it there once: for a type with the
    // extension avi, "clip" and "clip.avi" both end as "clip.avi", while "clip.mpg" becomes
    // "clip.mpg.avi" because mpg does not match.
    const CString ext = CurrentExtension();
    StripFileExtension(ext);
    AddFileExtension(ext);
}

CString CExportPathName::CurrentExtension() const
{
    return m_factory.GetFileTypeInfo(m_factory.GetCurrentFileTypeIndex()).GetFileExtension();
}

void CExportPathName::SetPathName(const CString& path)
{
    m_factory.SetPathName(path);
}

// An existing folder comes back with a trailing backslash, so that ValidatePathName takes the
// whole path as the folder part and not its last name as a file name. The stored path is not
// changed.
CString CExportPathName::GetPathName() const
{
    CString path = m_factory.GetPathName();
    if (IsFolder(path) && !EndsWithSeparator(path))
        path += L"\\";
    return path;
}

void CExportPathName::StripFileExtension(const CString& ext)
{
    QCFileName path(m_factory.GetPathName());
    if (!ext.IsEmpty() && path.GetExt().CompareNoCase(ext) == 0)
        path.SetExt(L"");
    m_factory.SetPathName(path.GetPathName());
}

// Does not look for an extension already there, so StripFileExtension has to run first or
// "clip.avi" would become "clip.avi.avi". An empty path, or one ending in a separator, has no file
// name to extend and stays as it is.
void CExportPathName::AddFileExtension(const CString& ext)
{
    CString path = m_factory.GetPathName();
    if (!path.IsEmpty() && !EndsWithSeparator(path)) {
        if (path[path.GetLength() - 1] != L'.')
            path += L".";
        path += ext;
    }
    m_factory.SetPathName(path);
}

// Walks up from the stored path to the nearest folder that exists: for "D:\a\b\c.avi" with just
// "D:\a" on disk it tries the full path, then "D:\a\b", and returns "D:\a". The result is empty
// when nothing on the way exists.
CString CExportPathName::GetValidPath() const
{
    CString path = m_factory.GetPathName();
    while (!path.IsEmpty() && !IsFolder(path)) {
        // ReverseFind gives -1 for a missing character, so the larger value is the last separator
        // of either kind. A negative value means none is left; the path then becomes empty, which
        // ends the loop.
        const int cut = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
        path = cut < 0 ? CString() : path.Left(cut);
    }
    return path;
}

// Talks to the user, so OnApply leaves it out in silent mode. False means the user declined or the
// path cannot be used, and the sheet then stays open. The extension is put right first, because
// the questions must be about the final name.
bool CExportPathName::ValidatePathName()
{
    CResourceScope scope;
    if (m_factory.GetCurrentFileType()) {
        const CString ext = CurrentExtension();
        StripFileExtension(ext);
        AddFileExtension(ext);
    }
    const CString path = GetPathName();
    const CString folder = QCFileName::GetPath(path);
    CString text;
    if (!folder.IsEmpty() && !IsFolder(folder)) {
        text.Format(ResourceString(IDS_AVUI_CREATE_FOLDER), folder.GetString());
        if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
        // CreateDirectoryW makes one level: with two missing levels the call fails, the user is
        // told and the path is refused.
        if (!::CreateDirectoryW(folder, nullptr)) {
            text.Format(ResourceString(IDS_AVUI_CANNOT_CREATE_FOLDER), folder.GetString());
            AfxMessageBox(text, MB_OK | MB_ICONERROR);
            return false;
        }
    }
    if (IsFolder(path)) {
        text.Format(ResourceString(IDS_AVUI_NAME_IS_FOLDER), path.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
        return false;
    }
    if (QCFileName::Exists(path)) {
        text.Format(ResourceString(IDS_AVUI_FILE_EXISTS), path.GetString());
        if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// CExportDialogData

CExportDialogData::CExportDialogData(CExportFileTypeFactory& factory, CExportDialogOwner* owner)
    : m_factory(factory), m_path(factory), m_owner(owner)
{
}

// ---------------------------------------------------------------------------
// CManufactureQualityCombo

void CManufactureQualityCombo::Populate()
{
    CResourceScope scope;
    ResetContent();
    for (int level = ManufactureQuality_Draft; level <= ManufactureQuality_Best; ++level) {
        // The quality strings must have consecutive IDs in the order of the enum, as the level is
        // added to the first one. The level goes into the item data, so lookups do not depend on
        // where the combo places the item.
        const int item = AddString(ResourceString(IDS_AVUI_QUALITY_DRAFT + level));
        SetItemData(item, static_cast<DWORD_PTR>(level));
    }
}

void CManufactureQualityCombo::SetQuality(ManufactureQuality quality)
{
    CExportTemplateSelector::SelectCurrentItem(*this, quality);
}

// With nothing selected the caller's value comes back. OnKillActive passes the stored quality, so
// leaving the page without a selection keeps it unchanged.
ManufactureQuality CManufactureQualityCombo::GetQuality(ManufactureQuality otherwise) const
{
    const int item = GetCurSel();
    return item < 0 ? otherwise : static_cast<ManufactureQuality>(GetItemData(item));
}

// ---------------------------------------------------------------------------
// CExportDlg

BEGIN_MESSAGE_MAP(CExportDlg, CPropertySheet)
    ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

CExportDlg::CExportDlg(UINT captionId, UINT, CWnd* parent, UINT firstPage)
    : CPropertySheet(captionId, parent, firstPage)
{
    SetUpButtons();
}

CExportDlg::CExportDlg(const wchar_t* caption, UINT, CWnd* parent, UINT firstPage)
    : CPropertySheet(caption, parent, firstPage)
{
    SetUpButtons();
}

CExportDlg::~CExportDlg()
{
    m_silent = false;
}

// Must run before the sheet's window is created, because the header flags are read at that moment;
// both constructors call it. PSH_NOAPPLYNOW drops the Apply button, and OnInitDialog later puts
// m_exportText on OK.
void CExportDlg::SetUpButtons()
{
    CResourceScope scope;
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    m_psh.dwFlags &= ~PSH_HASHELP;
    m_exportText = ResourceString(IDS_AVUI_EXPORT_BUTTON);
}

BOOL CExportDlg::OnInitDialog()
{
    const BOOL result = CPropertySheet::OnInitDialog();
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->SetWindowText(m_exportText);
    return result;
}

INT_PTR CExportDlg::DoModal()
{
    // The pages' templates are the library's.
    CResourceScope scope;
    return CPropertySheet::DoModal();
}

// A silent sheet still runs its message loop and its page; taking SWP_SHOWWINDOW out of the
// position changes keeps the window from appearing.
void CExportDlg::OnWindowPosChanging(WINDOWPOS* position)
{
    if (m_silent && position)
        position->flags &= ~SWP_SHOWWINDOW;
    CPropertySheet::OnWindowPosChanging(position);
}

// ---------------------------------------------------------------------------
// CExportTemplateSelector

CExportTemplateSelector::CExportTemplateSelector(CExportDialogData& data) : m_data(data) {}

void CExportTemplateSelector::Init(UINT fileTypeComboId, UINT templateCtrlId, UINT estimatedSizeEditId, CWnd* parent)
{
    m_fileTypeId = fileTypeComboId;
    m_templateId = templateCtrlId;
    m_sizeId = estimatedSizeEditId;
    m_parent = parent;
}

void CExportTemplateSelector::DDX(CDataExchange* pDX)
{
    DDX_Control(pDX, m_fileTypeId, m_fileTypes);
    DDX_Control(pDX, m_sizeId, m_size);
}

void CExportTemplateSelector::PopulateFileTypesCombo()
{
    m_fileTypes.ResetContent();
    CExportFileTypeFactory& factory = m_data.GetFactory();
    for (int i = 0; i < factory.GetFileTypeCount(); ++i) {
        const int item = m_fileTypes.AddString(factory.GetFileTypeInfo(i).GetFilterString());
        m_fileTypes.SetItemData(item, static_cast<DWORD_PTR>(i));
    }
}

// Finds the entry by item data, not by position, and clears the selection when none matches.
// SetCurSel sends no CBN_SELENDOK, so a selection made from code does not come back through
// WindowProc as a user choice.
void CExportTemplateSelector::SelectCurrentItem(CComboBox& combo, int value)
{
    for (int i = 0; i < combo.GetCount(); ++i)
        if (static_cast<int>(combo.GetItemData(i)) == value) {
            combo.SetCurSel(i);
            return;
        }
    combo.SetCurSel(-1);
}

void CExportTemplateSelector::SelectCurrentItem(CListBox& list, int value)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (static_cast<int>(list.GetItemData(i)) == value) {
            list.SetCurSel(i);
            return;
        }
    list.SetCurSel(-1);
}

CExportFileType* CExportTemplateSelector::GetCurrentFileType() const
{
    return m_data.GetFactory().GetCurrentFileType();
}

CExportTemplate* CExportTemplateSelector::GetCurrentTemplate() const
{
    CExportFileType* type = GetCurrentFileType();
    return type ? type->GetCurrentTemplate() : nullptr;
}

CMediaTemplate* CExportTemplateSelector::GetCurrentMediaTemplate() const
{
    CExportTemplate* preset = GetCurrentTemplate();
    return preset ? &preset->GetMediaTemplate() : nullptr;
}

CString CExportTemplateSelector::GetFileExtension() const
{
    CExportFileType* type = GetCurrentFileType();
    return type ? type->GetFileTypeInfo().GetFileExtension() : CString();
}

// The template list must be filled before OnTemplateChanged, which selects the current template in
// it.
void CExportTemplateSelector::OnFileTypeChanged()
{
    SelectCurrentItem(m_fileTypes, m_data.GetFactory().GetCurrentFileTypeIndex());
    PopulateTemplatesList();
    OnTemplateChanged();
}

void CExportTemplateSelector::OnTemplateChanged()
{
    CExportFileType* type = GetCurrentFileType();
    if (!type)
        return;
    SelectCurrentTemplate(type->GetCurrentTemplateIndex());
    UpdateBitrate();
    if (m_parent && m_parent->GetSafeHwnd())
        m_parent->UpdateDialogControls(m_parent, FALSE);
    if (CExportTemplate* preset = type->GetCurrentTemplate())
        preset->SetExportOptions();
}

// Estimates for the length of the export range, right end minus left end, and empties the field
// when there is no template. Before DDX has attached the control there is no window to write to.
void CExportTemplateSelector::UpdateBitrate()
{
    if (!m_size.GetSafeHwnd())
        return;
    CExportTemplate* preset = GetCurrentTemplate();
    const CTRange& range = m_data.GetExportRange();
    m_size.SetWindowText(preset ? preset->GetEstimatedSize(range.GetRight() - range.GetLeft()) : CString());
}

// Leaves the type combo alone; OnFileTypeChanged updates it. A negative preset asks for the
// template nearest to the factory's video and audio formats, and that search must follow the
// switch because it runs on the current type.
void CExportTemplateSelector::SelectFileType(int fileType, int preset)
{
    CExportFileTypeFactory& factory = m_data.GetFactory();
    if (fileType != factory.GetCurrentFileTypeIndex()) {
        CExportPathName& path = m_data.GetExportPathName();
        // GetFileExtension answers for the type current at the call, so the old extension goes
        // before the factory switches and the new one is added after: from avi to wmv, "clip.avi"
        // turns into "clip" and then "clip.wmv".
        path.StripFileExtension(GetFileExtension());
        factory.SelectFileType(fileType);
        PopulateTemplatesList();
        path.AddFileExtension(GetFileExtension());
    }
    if (preset < 0)
        preset = FindNearestMatchTemplateIndex(preset);
    SelectTemplate(preset);
}

void CExportTemplateSelector::SelectTemplate(int index)
{
    CExportFileType* type = GetCurrentFileType();
    if (type && type->GetCurrentTemplateIndex() != index)
        type->SelectExporter(index);
}

int CExportTemplateSelector::FindNearestMatchTemplateIndex(int)
{
    CExportFileType* type = GetCurrentFileType();
    CExportFileTypeFactory& factory = m_data.GetFactory();
    return type ? type->FindNearestTemplateIndex(factory.GetVideoFormat(), factory.GetAudioFormat()) : 0;
}

bool CExportTemplateSelector::CanSaveTemplate() const
{
    CMediaTemplate* preset = GetCurrentMediaTemplate();
    return preset && preset->GetState() == CMediaTemplate::State_Modified;
}

// Asks but saves nothing: the caller commits on Save. It looks at the current template, so it has
// to be called before the selection moves on. A template without a name yields NothingToSave, the
// same as an unchanged one.
CExportTemplateSelector::SaveAction CExportTemplateSelector::PromptSaveTemplate()
{
    CResourceScope scope;
    CExportFileType* type = GetCurrentFileType();
    if (!CanSaveTemplate() || !type)
        return NothingToSave;
    const CString name = type->GetTemplateName(type->GetCurrentTemplateIndex());
    if (name.IsEmpty())
        return NothingToSave;
    CString text;
    text.Format(ResourceString(IDS_AVUI_TEMPLATE_MODIFIED), name.GetString());
    switch (AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return Save;
    case IDNO: return Discard;
    default: return CancelSave;
    }
}

// The combo already shows the new choice while the factory still holds the old type. That is why
// Save commits the old type's template here, and why a cancel has to set the combo back to the
// factory's index.
void CExportTemplateSelector::OnSelectFileType()
{
    const SaveAction action = PromptSaveTemplate();
    if (action == CancelSave) {
        SelectCurrentItem(m_fileTypes, m_data.GetFactory().GetCurrentFileTypeIndex());
        return;
    }
    if (action == Save) {
        if (CExportFileType* type = GetCurrentFileType()) {
            type->CommitTemplate(type->GetCurrentTemplateIndex());
            type->SaveTemplates();
        }
    }
    const int item = m_fileTypes.GetCurSel();
    if (item < 0)
        return;
    SelectFileType(static_cast<int>(m_fileTypes.GetItemData(item)), -1);
    OnFileTypeChanged();
}

// Nonzero means handled, and the page then does not pass the message on.
LRESULT CExportTemplateSelector::WindowProc(UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELENDOK && LOWORD(wParam) == m_fileTypeId) {
        OnSelectFileType();
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// CExportBasicTemplateSelector

void CExportBasicTemplateSelector::Init(UINT fileTypeComboId, UINT templateComboId, UINT estimatedSizeEditId,
                                        UINT infoEditId, UINT fileNameEditId, CWnd* parent)
{
    CExportTemplateSelector::Init(fileTypeComboId, templateComboId, estimatedSizeEditId, parent);
    m_infoId = infoEditId;
    m_fileNameId = fileNameEditId;
}

void CExportBasicTemplateSelector::DDX(CDataExchange* pDX)
{
    CExportTemplateSelector::DDX(pDX);
    DDX_Control(pDX, m_templateId, m_templates);
    DDX_Control(pDX, m_infoId, m_info);
}

void CExportBasicTemplateSelector::PopulateTemplatesList()
{
    m_templates.ResetContent();
    CExportFileType* type = GetCurrentFileType();
    if (m_data.GetFactory().GetFileTypeCount() == 0 || !type)
        return;
    for (int i = 0; i < type->GetTemplateCount(); ++i) {
        const int item = m_templates.AddString(type->GetTemplateName(i));
        m_templates.SetItemData(item, static_cast<DWORD_PTR>(i));
    }
}

void CExportBasicTemplateSelector::SelectCurrentTemplate(int index)
{
    SelectCurrentItem(m_templates, index);
}

void CExportBasicTemplateSelector::OnTemplateChanged()
{
    CExportTemplateSelector::OnTemplateChanged();
    CExportTemplate* preset = GetCurrentTemplate();
    if (GetCurrentFileType() && m_info.GetSafeHwnd())
        m_info.SetWindowText(preset ? preset->GetInfo() : CString());
}

// The text box may hold typing that the factory has not seen yet. It is read first so that the
// extension swap works on that text, and the changed path is shown afterwards.
void CExportBasicTemplateSelector::SelectFileType(int fileType, int preset)
{
    UpdatePathNameFromCtrl();
    CExportTemplateSelector::SelectFileType(fileType, preset);
    UpdatePathNameFromVar();
}

void CExportBasicTemplateSelector::OnSelectTemplate()
{
    CExportFileType* type = GetCurrentFileType();
    const SaveAction action = PromptSaveTemplate();
    if (action == CancelSave) {
        SelectCurrentTemplate(type ? type->GetCurrentTemplateIndex() : -1);
        return;
    }
    // Kept before the switch: Save commits this index now, and Discard reverts it at the end, when
    // the current index may already be another.
    const int left = type ? type->GetCurrentTemplateIndex() : -1;
    if (action == Save && type) {
        type->CommitTemplate(left);
        type->SaveTemplates();
    }
    const int item = m_templates.GetCurSel();
    if (item < 0)
        return;
    SelectTemplate(static_cast<int>(m_templates.GetItemData(item)));
    OnTemplateChanged();
    if (action == Discard && type)
        type->RevertTemplate(left);
}

LRESULT CExportBasicTemplateSelector::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELENDOK && LOWORD(wParam) == m_templateId) {
        OnSelectTemplate();
        return 1;
    }
    return CExportTemplateSelector::WindowProc(message, wParam, lParam);
}

void CExportBasicTemplateSelector::UpdatePathNameFromCtrl()
{
    CWnd* edit = m_parent ? m_parent->GetDlgItem(m_fileNameId) : nullptr;
    if (!edit)
        return;
    CString text;
    edit->GetWindowText(text);
    text.Trim();
    m_data.GetExportPathName().SetPathName(text);
}

void CExportBasicTemplateSelector::UpdatePathNameFromVar()
{
    if (CWnd* edit = m_parent ? m_parent->GetDlgItem(m_fileNameId) : nullptr)
        edit->SetWindowText(m_data.GetFactory().GetPathName());
}

// ---------------------------------------------------------------------------
// Tabs

CExportPropPage::CExportPropPage(UINT dialogId) : CPropertyPage(dialogId) {}

BEGIN_MESSAGE_MAP(CExportBasicTabDlg, CExportPropPage)
    ON_EN_CHANGE(IDC_AVUI_FILE_NAME, &CExportBasicTabDlg::OnPathNameChanged)
    ON_BN_CLICKED(IDC_AVUI_BROWSE, &CExportBasicTabDlg::OnBrowse)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CExportBasicTabDlg::CExportBasicTabDlg(CExportDialogData& data)
    : CExportPropPage(IDD_AVUI_EXPORT_BASIC), m_selector(data), m_data(data)
{
}

CExportBasicTabDlg::~CExportBasicTabDlg() = default;

CExportDlg* CExportBasicTabDlg::GetExportDlg() const
{
    return dynamic_cast<CExportDlg*>(GetParent());
}

bool CExportBasicTabDlg::IsSilent() const
{
    CExportDlg* sheet = GetExportDlg();
    return sheet && sheet->IsSilent();
}

BOOL CExportBasicTabDlg::OnInitDialog()
{
    // Init comes before the base call, whose data exchange runs m_selector.DDX with these IDs. The
    // combos can be filled only after it, once they are attached to their windows.
    m_selector.Init(IDC_AVUI_FILE_TYPE, IDC_AVUI_TEMPLATE, IDC_AVUI_ESTIMATED_SIZE, IDC_AVUI_INFO,
                    IDC_AVUI_FILE_NAME, this);
    const BOOL result = CExportPropPage::OnInitDialog();
    m_selector.PopulateFileTypesCombo();
    m_quality.Populate();
    return result;
}

void CExportBasicTabDlg::DoDataExchange(CDataExchange* pDX)
{
    CExportPropPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_AVUI_FILE_NAME, m_fileName);
    DDX_Control(pDX, IDC_AVUI_QUALITY, m_quality);
    m_selector.DDX(pDX);
}

BOOL CExportBasicTabDlg::OnSetActive()
{
    m_quality.SetQuality(m_data.GetQuality());
    m_selector.OnFileTypeChanged();
    m_selector.UpdatePathNameFromVar();
    return CExportPropPage::OnSetActive();
}

BOOL CExportBasicTabDlg::OnKillActive()
{
    m_data.SetQuality(m_quality.GetQuality(m_data.GetQuality()));
    m_selector.UpdatePathNameFromCtrl();
    return CExportPropPage::OnKillActive();
}

// Each change restarts the timer, so it fires after a pause in the typing: 100 ms when silent,
// 3000 ms otherwise.
void CExportBasicTabDlg::OnPathNameChanged()
{
    if (m_timerRunning)
        KillTimer(m_pathTimer);
    m_pathTimer = SetTimer(kPathTimer, IsSilent() ? 100 : 3000, nullptr);
    m_timerRunning = true;
}

// One shot: the timer is killed on its first tick. In silent mode that tick closes the sheet with
// IDOK in the user's place.
void CExportBasicTabDlg::OnTimer(UINT_PTR id)
{
    if (id != kPathTimer) {
        CExportPropPage::OnTimer(id);
        return;
    }
    KillTimer(m_pathTimer);
    m_timerRunning = false;
    if (IsSilent())
        if (CPropertySheet* sheet = GetExportDlg())
            sheet->EndDialog(IDOK);
}

void CExportBasicTabDlg::OnBrowse()
{
    CResourceScope scope;
    m_selector.UpdatePathNameFromCtrl();
    const CString path = m_data.GetFactory().GetPathName();
    CString name = QCFileName::GetName(path);
    if (name.IsEmpty())
        name = ResourceString(IDS_AVUI_UNTITLED);
    CExportFileType* type = m_selector.GetCurrentFileType();
    const CExportFileTypeInfo info = type ? type->GetFileTypeInfo() : CExportFileTypeInfo();
    CString filter = info.GetFilterString() + L"|*." + info.GetFileExtension() + L"||";
    // The flags hold no overwrite prompt; ValidatePathName asks that question when the sheet is
    // confirmed.
    CFileDialog dialog(FALSE, info.GetFileExtension(), name, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, filter, this);
    // m_ofn keeps bare pointers to the title and folder strings, so both must live until DoModal
    // returns; temporaries would dangle.
    const CString title = ResourceString(IDS_AVUI_SAVE_AS);
    const CString folder = QCFileName::GetPath(path);
    dialog.m_ofn.lpstrTitle = title;
    dialog.m_ofn.lpstrInitialDir = folder;
    if (dialog.DoModal() != IDOK)
        return;
    m_data.GetExportPathName().SetPathName(dialog.GetPathName());
    m_selector.UpdatePathNameFromVar();
}

// Returning FALSE keeps the sheet open. The order is the owner's verdict, the path, unsaved
// template changes, then the range; CloseAtOnce ends after the first of them and skips the rest.
BOOL CExportBasicTabDlg::OnApply()
{
    CPropertySheet* sheet = dynamic_cast<CPropertySheet*>(GetParent());
    // The sheet applies each page that has been created, so a page that is not in front must not
    // run the checks.
    if (sheet && sheet->GetActivePage() != this)
        return CExportPropPage::OnApply();
    CExportDialogOwner::ExportAction action = CExportDialogOwner::Export;
    if (CExportDialogOwner* owner = m_data.GetOwner()) {
        CExportTemplate* preset = m_selector.GetCurrentTemplate();
        action = preset ? owner->CheckCache(*preset) : CExportDialogOwner::StayOpen;
    }
    // Stored before the early returns, so the data holds the verdict for StayOpen and CloseAtOnce
    // too.
    m_data.SetResult(action);
    if (action == CExportDialogOwner::StayOpen)
        return FALSE;
    if (action == CExportDialogOwner::CloseAtOnce)
        return CExportPropPage::OnApply();
    m_selector.UpdatePathNameFromCtrl();
    if (!IsSilent() && !m_data.GetExportPathName().ValidatePathName())
        return FALSE;
    const CExportTemplateSelector::SaveAction save = m_selector.PromptSaveTemplate();
    if (save == CExportTemplateSelector::CancelSave)
        return FALSE;
    if (save == CExportTemplateSelector::Save)
        if (CExportFileType* type = m_selector.GetCurrentFileType()) {
            type->CommitTemplate(type->GetCurrentTemplateIndex());
            type->SaveTemplates();
        }
    if (m_data.GetExportRange().IsEmpty()) {
        CResourceScope scope;
        AfxMessageBox(ResourceString(IDS_AVUI_EMPTY_RANGE), MB_OK | MB_ICONERROR);
        return FALSE;
    }
    return CExportPropPage::OnApply();
}

// The selector sees each message first, so a choice made in its two combos does not get to the
// page's message map.
LRESULT CExportBasicTabDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (const LRESULT handled = m_selector.WindowProc(message, wParam, lParam))
        return handled;
    return CExportPropPage::WindowProc(message, wParam, lParam);
}

} // namespace QuarnAV::UI
