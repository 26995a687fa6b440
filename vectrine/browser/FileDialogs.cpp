/*
 * Builds the open, import and export dialogs in layers over MFC's CFileDialog. The constructors
 * fill m_ofn, which holds bare pointers, so the strings behind it live in members. While an import
 * dialog shows, a changed selection starts a timer, and its tick imports the file for the preview
 * pane. Accepting a name runs the virtual OnOK chain, which saves the folder, type and option to
 * the profile; DetachPicture then imports the file and gives the picture away. Import types count
 * from 1 in the dialog and profile, but from 0 when passed to the registry.
 */
#include "browser/FileDialogs.h"

#include "dialogs/GdiFilePane.h"
#include "importexport/FilterRegistry.h"
#include "model/base/VersionString.h"
#include "model/pictures/GdiFile.h"
#include "model/settings/FileName.h"

#include <Vectrine/BrowserRes.h>

#include <Common/FileName.h>

namespace {

constexpr UINT_PTR kPreviewTimer = 0;
constexpr int kTypeCombo = 1136;

CString LoadTitle(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

} // namespace

bool IsPreviewableFile(LPCTSTR lpszPath)
{
    if (lpszPath == nullptr || *lpszPath == 0)
        return false;
    // The attributes are read without opening the file.
    WIN32_FILE_ATTRIBUTE_DATA data {};
    if (!::GetFileAttributesExW(lpszPath, GetFileExInfoStandard, &data))
        return false;
    // Pipes, sockets and devices are system entries: opening a pipe waits
    // for a writer that may never come.
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE))
        return false;
    // The size comes in two 32-bit halves, and both must be tested: a file of exactly
    // 4,294,967,296 bytes has a low half of 0 and a high half of 1.
    return data.nFileSizeLow != 0 || data.nFileSizeHigh != 0;
}

int GetDisplayColourCount()
{
    HWND desktop = ::GetDesktopWindow();
    HDC dc = desktop ? ::GetDC(desktop) : nullptr;
    if (dc == nullptr)
        return 0;
    // For a device with more than 8 bits per pixel Windows reports -1 here, so callers must expect
    // a negative value as well as 0.
    const int colours = ::GetDeviceCaps(dc, NUMCOLORS);
    ::ReleaseDC(desktop, dc);
    return colours;
}

int GetLastImportFilterIndex()
{
    CWinApp* pApp = AfxGetApp();
    const int count = GetFilterRegistry().GetImportFilters().GetSize();
    // The default of -1 fails the range test below, so a first run takes the WMF path, as does a
    // stored number beyond the filters now installed.
    const int last = pApp ? static_cast<int>(pApp->GetProfileInt(L"Import/Export", L"LastGraphicImport", -1)) : -1;
    if (last >= 1 && last <= count)
        return last;
    const int wmf = GetFilterRegistry().FindImportFilter(L"x.WMF") + 1;
    if (pApp)
        pApp->WriteProfileInt(L"Import/Export", L"LastGraphicImport", wmf);
    return wmf;
}

// ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CKFileDialog, CFileDialog)

CKFileDialog::CKFileDialog(CWnd* pParentWnd, BOOL bOpenFileDialog)
    : CFileDialog(bOpenFileDialog, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, pParentWnd)
{
    SetTitle(LoadTitle(bOpenFileDialog ? IDS_OPEN_TITLE : IDS_SAVE_AS_TITLE));
}

void CKFileDialog::SetTitle(const CString& title)
{
    // The text is copied before its address goes into m_ofn, which does not own it. A null title
    // leaves the caption to Windows.
    m_title = title;
    m_ofn.lpstrTitle = m_title.IsEmpty() ? nullptr : m_title.GetString();
}

void CKFileDialog::SetInitialFolder(LPCTSTR lpszFolder)
{
    m_folder = lpszFolder ? lpszFolder : L"";
    m_ofn.lpstrInitialDir = m_folder.IsEmpty() ? nullptr : m_folder.GetString();
}

void CKFileDialog::SetFileName(LPCTSTR lpszName)
{
    if (lpszName == nullptr)
        return;
    // wcsncpy writes no null when the name fills the count, hence the explicit one after it. Names
    // are cut at 259 characters; a null name leaves the earlier one in place.
    wcsncpy(m_szFileName, lpszName, MAX_PATH - 1);
    m_szFileName[MAX_PATH - 1] = 0;
}

// Turns the bars of the filter into the nulls Windows expects: "Text|*.txt||" becomes "Text",
// "*.txt" and an empty string that ends the list. A null filter changes the folder and type index
// but keeps the filter set before.
void CKFileDialog::SetFolderAndFilter(LPCTSTR lpszFolder, LPCTSTR lpszFilter, int nFilterIndex)
{
    SetInitialFolder(lpszFolder);
    SetFilterIndex(nFilterIndex);
    if (lpszFilter == nullptr)
        return;
    const CString filter(lpszFilter);
    m_filterText.assign(filter.GetString(), filter.GetString() + filter.GetLength());
    // Two nulls end the list even when the text came without its closing bars.
    m_filterText.push_back(0);
    m_filterText.push_back(0);
    for (wchar_t& c : m_filterText)
        if (c == L'|')
            c = 0;
    // m_ofn now points into the vector, so any later change of m_filterText has to set this
    // pointer again.
    m_ofn.lpstrFilter = m_filterText.data();
}

// Walks the null-separated list to the wanted pair, then splits its patterns at the semicolons.
// For "Pictures", "*.jpg;*.png" with type 0 and pattern 1, the tokens are "*.jpg" and "*.png", and
// the result is "png". A type or pattern that does not exist gives an empty string.
CString CKFileDialog::GetFilterExtension(LPCTSTR lpszFilter, int nType, int nPattern)
{
    if (lpszFilter == nullptr || nType < 0 || nPattern < 0)
        return CString();
    LPCTSTR p = lpszFilter;
    // Skip nType pairs of description and pattern.
    for (int i = 0; i < nType * 2; ++i) {
        // An empty string marks the end of the list; stepping past it would read beyond the
        // buffer.
        if (*p == 0)
            return CString();
        p += wcslen(p) + 1;
    }
    if (*p == 0)
        return CString();
    p += wcslen(p) + 1; // the description
    const CString patterns(p);
    int at = 0;
    CString pattern;
    for (int i = 0; i <= nPattern; ++i) {
        // Tokenize sets the position to -1 once it runs out, and it must not be called again with
        // a negative start.
        if (at < 0)
            return CString();
        pattern = patterns.Tokenize(L";", at);
    }
    if (at < 0 && pattern.IsEmpty())
        return CString();
    // The first dot counts, so "*.tar.gz" gives "tar.gz".
    const int dot = pattern.Find(L'.');
    return dot < 0 ? CString() : pattern.Mid(dot + 1);
}

int CKFileDialog::GetSelectedType() const
{
    // While the dialog shows, the type list is asked directly, and it belongs to the frame, not to
    // this window. An empty selection gives -1. Otherwise m_ofn answers, where an index of 2
    // becomes type 1.
    if (CWnd* pFrame = GetFrame()) {
        HWND combo = ::GetDlgItem(pFrame->GetSafeHwnd(), kTypeCombo);
        return combo ? static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0)) : -1;
    }
    return static_cast<int>(m_ofn.nFilterIndex) - 1;
}

// With a first pattern of "*.jpg", "photo" becomes "photo.jpg", while "photo." and "photo.png"
// stay as typed. Without a selected type or a usable pattern the path is returned unchanged.
CString CKFileDialog::GetPathWithExtension() const
{
    const CString path = GetPathName();
    if (path.IsEmpty() || path[path.GetLength() - 1] == L'.')
        return path;
    CFileName name(path);
    if (!name.GetExtension().IsEmpty())
        return path;
    const CString extension = GetFilterExtension(m_ofn.lpstrFilter, GetSelectedType(), 0);
    if (extension.IsEmpty())
        return path;
    name.SetExtension(extension);
    return name.GetPath();
}

CWnd* CKFileDialog::GetFrame() const
{
    if (m_hWnd == nullptr || !::IsWindow(m_hWnd))
        return nullptr;
    // In an Explorer-style dialog m_hWnd is the child window that holds the template; its parent
    // is the visible dialog.
    return CWnd::FromHandle(::GetParent(m_hWnd));
}

BOOL CKFileDialog::OnInitDialog()
{
    CFileDialog::OnInitDialog();
    if (CWnd* pFrame = GetFrame())
        pFrame->SetWindowText(m_title);
    return TRUE;
}

void CKFileDialog::OnOK() { UpdateData(TRUE); }

BOOL CKFileDialog::OnFileNameOK()
{
    // A nonzero result keeps the dialog open, so settings are saved only for an accepted name.
    // OnOK is virtual, and this one call reaches the most derived handler.
    const BOOL refused = CFileDialog::OnFileNameOK();
    // Every dialog's OK handler runs when the dialog accepts a name.
    if (!refused)
        OnOK();
    return refused;
}

// ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPreviewDlg, CKFileDialog)

BEGIN_MESSAGE_MAP(CPreviewDlg, CKFileDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CPreviewDlg::CPreviewDlg(CWnd* pParentWnd)
    : CKFileDialog(pParentWnd, TRUE), m_pPane(new CGdiFilePane), m_displayColours(GetDisplayColourCount())
{
    // Windows looks for the template in this module, so the handle must be set together with
    // OFN_ENABLETEMPLATE. CImportDlg later changes just the template's name.
    m_ofn.hInstance = AfxGetResourceHandle();
    m_ofn.Flags |= OFN_ENABLETEMPLATE | OFN_FILEMUSTEXIST;
    m_ofn.lpTemplateName = MAKEINTRESOURCEW(IDD_PREVIEW_FILE);
}

CPreviewDlg::~CPreviewDlg() { delete m_pPane; }

void CPreviewDlg::UpdatePreview() {}

void CPreviewDlg::RefreshPreviewPath() { m_previewPath = GetPathWithExtension(); }

BOOL CPreviewDlg::OnInitDialog()
{
    CKFileDialog::OnInitDialog();
    // The pane takes the placeholder's position once; a template without the placeholder simply
    // shows no pane.
    if (m_pPane->GetSafeHwnd() == nullptr && GetDlgItem(IDC_PREVIEW_PLACE) != nullptr)
        m_pPane->ReplaceControl(this, IDC_PREVIEW_PLACE);
    return TRUE;
}

void CPreviewDlg::OnOK()
{
    CKFileDialog::OnOK();
    RefreshPreviewPath();
}

void CPreviewDlg::OnFileNameChange()
{
    // The timer restarts only when the completed path differs. Changes at 0 and 300 ms thus give
    // one preview at about 800 ms, not two.
    const CString before = m_previewPath;
    RefreshPreviewPath();
    if (m_previewPath != before && m_hWnd != nullptr) {
        KillTimer(kPreviewTimer);
        SetTimer(kPreviewTimer, kPreviewDelay, nullptr);
    }
}

void CPreviewDlg::OnTimer(UINT_PTR nIDEvent)
{
    Default();
    if (nIDEvent != kPreviewTimer)
        return;
    // Windows timers repeat, so it is stopped here to fire once per change.
    KillTimer(kPreviewTimer);
    RefreshPreviewPath();
    // A selection made while the button is down waits for the next change.
    if (!m_previewPath.IsEmpty() && (::GetKeyState(VK_LBUTTON) & 0x8000) == 0)
        UpdatePreview();
}

// ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CImportDlg, CPreviewDlg)

CImportDlg::CImportDlg(CWnd* pParentWnd, BOOL bNoVector) : CPreviewDlg(pParentWnd)
{
    m_ofn.lpTemplateName = MAKEINTRESOURCEW(IDD_IMPORT_FILE);
    CString filter;
    if (bNoVector)
        GetFilterRegistry().BuildRasterImportFilterString(filter);
    else
        GetFilterRegistry().BuildImportFilterString(filter);
    CWinApp* pApp = AfxGetApp();
    const CString folder = pApp ? pApp->GetProfileString(L"Directories", L"GraphicImportDir", L"") : CString();
    m_bShowFilterOptions = pApp && pApp->GetProfileInt(L"Import/Export", L"Show Filter Options", 0) != 0;
    // The "All pictures" entry, just before the closing "All files".
    int bars = 0;
    // Each entry brings two bars and the list one more. Three entries make 7 bars, and 7 / 2 - 1 =
    // 2 selects the second, counted from 1.
    for (int i = 0; i < filter.GetLength(); ++i)
        bars += filter[i] == L'|';
    SetFolderAndFilter(folder, filter, bars / 2 - 1);
    SetTitle(LoadTitle(IDS_INSERT_PICTURE_TITLE));
}

// Frees a picture that was not detached; after DetachPicture the pointer is null.
CImportDlg::~CImportDlg() { delete m_pPicture; }

BOOL CImportDlg::OnInitDialog()
{
    CPreviewDlg::OnInitDialog();
    if (CWnd* pBox = GetDlgItem(IDC_SHOW_FILTER_OPTIONS)) {
        // The box is set even when it gets hidden, because LoadPicture and OnOK read the option
        // back from it whenever the control exists.
        CheckDlgButton(IDC_SHOW_FILTER_OPTIONS, m_bShowFilterOptions ? BST_CHECKED : BST_UNCHECKED);
        pBox->ShowWindow(m_bShowOptionsBox ? SW_SHOW : SW_HIDE);
    }
    return TRUE;
}

void CImportDlg::LoadPicture()
{
    // The pane shows this very object, so it must let go before the picture is deleted.
    if (m_pPane->GetPreview() == m_pPicture)
        m_pPane->SetPreview(nullptr);
    delete m_pPicture;
    m_pPicture = nullptr;
    RefreshPreviewPath();
    // A pattern typed into the name never reaches a filter.
    if (m_previewPath.Find(L'*') >= 0 || !IsPreviewableFile(m_previewPath))
        return;
    // The box is read while the window exists. After closing, the value that OnOK saved is used.
    if (m_hWnd != nullptr && GetDlgItem(IDC_SHOW_FILTER_OPTIONS) != nullptr)
        m_bShowFilterOptions = IsDlgButtonChecked(IDC_SHOW_FILTER_OPTIONS) == BST_CHECKED;
    LONG options = m_bShowFilterOptions ? 1 : 0;
    // This value stands if the first ImportFile call throws, so the user then sees the same
    // message as for a failed conversion.
    int result = CFilter::ConversionFailed;
    try {
        result = GetFilterRegistry().ImportFile(m_previewPath, m_pPicture, m_nFilterIndex - 1, INT_PTR(0), &options);
        // A raster picture no installed filter names is read by the imaging
        // toolkit, as the program's other picture imports do.
        if (result == CFilter::NoFilter && GetFilterRegistry().ImportFile(m_previewPath, m_pPicture, 0, 0, nullptr))
            result = CFilter::Done;
    } catch (CException* e) {
        // A caught MFC exception belongs to the handler, which has to delete it.
        e->Delete();
        m_pPicture = nullptr;
    }
    const UINT message = result == CFilter::NoFilter             ? IDS_FILTER_NOT_FOUND
                         : result == CFilter::ConversionFailed ? IDS_ERROR_CONVERTING_FILE
                         : result == CFilter::LzwNotSupported  ? IDS_LZW_NOT_SUPPORTED
                                                               : 0;
    if (message != 0)
        AfxMessageBox(LoadVersionString(message), MB_OK);
    if (m_pPicture != nullptr)
        m_pPicture->SetName(m_previewPath);
}

CGdiFile* CImportDlg::DetachPicture()
{
    // Imports anew instead of trusting the preview, which may be missing or out of date if the
    // dialog closed before the timer fired. The member is then cleared, so the destructor does not
    // delete what the caller now owns.
    LoadPicture();
    if (m_pPane->GetPreview() == m_pPicture)
        m_pPane->SetPreview(nullptr);
    CGdiFile* pPicture = m_pPicture;
    m_pPicture = nullptr;
    return pPicture;
}

void CImportDlg::UpdatePreview()
{
    CWaitCursor wait;
    LoadPicture();
    m_pPane->SetPreview(m_pPicture);
}

void CImportDlg::OnOK()
{
    // The base handler comes first because it refreshes m_previewPath, from which the folder below
    // is taken.
    CPreviewDlg::OnOK();
    if (m_hWnd != nullptr && GetDlgItem(IDC_SHOW_FILTER_OPTIONS) != nullptr)
        m_bShowFilterOptions = IsDlgButtonChecked(IDC_SHOW_FILTER_OPTIONS) == BST_CHECKED;
    if (CWinApp* pApp = AfxGetApp()) {
        pApp->WriteProfileString(L"Directories", L"GraphicImportDir", QCFileName::GetPath(m_previewPath));
        pApp->WriteProfileInt(L"Import/Export", L"LastGraphicImport", static_cast<int>(m_ofn.nFilterIndex));
        pApp->WriteProfileInt(L"Import/Export", L"Show Filter Options", m_bShowFilterOptions ? 1 : 0);
    }
    // Kept for the import in DetachPicture and for GetImportFilterIndex once the dialog has
    // closed.
    m_nFilterIndex = static_cast<int>(m_ofn.nFilterIndex);
}

void CImportDlg::OnTypeChange()
{
    CPreviewDlg::OnTypeChange();
    // Back to counting from 1; with no selection, -1 becomes 0.
    m_nFilterIndex = GetSelectedType() + 1;
}

// ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CExportDlg, CKFileDialog)

CExportDlg::CExportDlg(CWnd* pParentWnd, int nKind, int nExportFilter) : CKFileDialog(pParentWnd, FALSE)
{
    // m_ofn points at the member buffer, so OnTypeChange can fill in the extension later without
    // touching m_ofn.
    m_ofn.lpstrDefExt = m_defaultExtension;
    CWinApp* pApp = AfxGetApp();
    const CString folder = pApp ? pApp->GetProfileString(L"Directories", L"GraphicExportDir", L"") : CString();
    if (nKind == ExportFilter) {
        m_ofn.hInstance = AfxGetResourceHandle();
        m_ofn.Flags |= OFN_ENABLETEMPLATE;
        m_ofn.lpTemplateName = MAKEINTRESOURCEW(IDD_EXPORT_FILE);
        CString filter;
        const CKPtrArray<CFilter>& filters = GetFilterRegistry().GetExportFilters();
        if (nExportFilter >= 0 && nExportFilter < filters.GetSize()) {
            const CFilter* pFilter = filters[nExportFilter];
            // A filter named "Bitmap" with extension "bmp" gives "Bitmap (*.bmp)|*.bmp|", and the
            // bar added below closes the list. An index out of range leaves that bar alone.
            filter = pFilter->GetDisplayName() + L" (*." + pFilter->GetExtension() + L")|*." + pFilter->GetExtension() + L"|";
        }
        filter += L"|";
        SetFolderAndFilter(folder, filter, 0);
        SetTitle(LoadTitle(IDS_EXPORT_TITLE));
        m_nExportFilter = nExportFilter;
    } else {
        SetFolderAndFilter(folder, LoadTitle(IDS_GALLERY_BITMAP_FILTER), 0);
        SetTitle(LoadTitle(IDS_GALLERY_BITMAP_TITLE));
    }
}

BOOL CExportDlg::OnInitDialog()
{
    CKFileDialog::OnInitDialog();
    // Sets the default extension for the type the dialog opens with, before the user changes
    // anything.
    OnTypeChange();
    return TRUE;
}

void CExportDlg::OnTypeChange()
{
    const int type = GetSelectedType();
    if (type < 0)
        return;
    // Counted from 0 here, unlike the member of the same name in CImportDlg.
    m_nFilterIndex = type;
    // The type list holds the one filter being exported to: its extension,
    // whatever its place among the registry's filters.
    const CKPtrArray<CFilter>& filters = GetFilterRegistry().GetExportFilters();
    const CString extension = m_nExportFilter >= 0 && m_nExportFilter < filters.GetSize()
                                  ? filters[m_nExportFilter]->GetExtension()
                                  : GetFilterExtension(m_ofn.lpstrFilter, type, 0);
    // The buffer takes 15 characters and the null; a longer extension is cut.
    wcsncpy(m_defaultExtension, extension, std::size(m_defaultExtension) - 1);
    m_defaultExtension[std::size(m_defaultExtension) - 1] = 0;
}
