/*
 * Runs the file dialog with a live preview and remembers the last folder and type in the profile.
 * UpdatePreview chooses what to show for the selected path: animation frames first, then a stored
 * bitmap thumbnail, then a rendered PDF page. The picture pane and the animation control share one
 * window, which ShowAnimation passes between them. Both point at data held by the summary and
 * animation records, so they are detached before those records are cleared or deleted.
 * OnTypeChange moves between the templates folder and the user's own.
 */
#include "dialogs/files/OpenDlg.h"

#include "browser/VNTemplate.h"
#include "dialogs/AnimationCtrl.h"
#include "dialogs/GdiFilePane.h"
#include "importexport/import/CADImporter.h"
#include "importexport/import/PdfImporter.h"
#include "model/animation/AnimationInfo.h"
#include "model/base/VersionString.h"
#include "model/document/VectrineDoc.h"
#include "model/file/KStorage.h"
#include "model/file/SummaryInfo.h"
#include "model/pictures/DIBitmap.h"

#include <Vectrine/AppRes.h>
#include <Vectrine/BrowserRes.h>

#include <Common/FileName.h>
#include <Vectrine/CadImportRes.h>
#include <Vectrine/PdfImportRes.h>

#include <Common/AppUserFile.h>
#include <Common/VersionString.h>
#include <QuarnGDI/bitmaps/BitmapResource.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <shlobj.h>

#include <cwctype>
#include <memory>
#include <vector>

namespace {

// All the program's documents and PDF files together, then every template's
// documents, CAD drawings, PDF files, templates, everything.
CString OpenFilter()
{
    // Nothing is added after this text, so the resource has to bring its own pattern and closing
    // bar.
    CString filter = LoadVersionString(IDS_OPEN_ALL_DOCUMENTS);
    if (CWinApp* pApp = AfxGetApp()) {
        for (POSITION pos = pApp->GetFirstDocTemplatePosition(); pos;) {
            CDocTemplate* pTemplate = pApp->GetNextDocTemplate(pos);
            CString name, ext;
            // A template without a filter name or extension is left out. The extension already has
            // its dot, so only the star is put before it.
            if (pTemplate->GetDocString(name, CDocTemplate::filterName) && !name.IsEmpty()
                && pTemplate->GetDocString(ext, CDocTemplate::filterExt) && !ext.IsEmpty())
                filter += name + L"|*" + ext + L"|";
        }
    }
    CString cad;
    if (cad.LoadString(IDS_CAD_DRAWING_FILTER)) {
        CString patterns;
        CString extensions(CCADImporter::GetExtensions());
        int at = 0;
        // Tokenize sets the position to -1 once no token is left, which ends the loop. A list such
        // as "dwg;dxf" becomes "*.dwg;*.dxf".
        for (CString item = extensions.Tokenize(L";", at); at >= 0; item = extensions.Tokenize(L";", at))
            patterns += (patterns.IsEmpty() ? L"*." : L";*.") + item;
        filter += cad + L" (" + patterns + L")|" + patterns + L"|";
    }
    CString pdf;
    if (pdf.LoadString(IDS_PDF_DOCUMENT_FILTER))
        filter += pdf + L" (*.pdf)|*.pdf|";
    filter += LoadVersionString(IDS_TEMPLATE_FILTER) + L"|*." + GetTemplatesExtension() + L"|";
    CString all;
    // Falls back to the framework's own text when the program's resources have none.
    if (!all.LoadString(AFX_IDS_ALLFILTER))
        AfxLoadFrameworkString(AFX_IDS_ALLFILTER, all);
    return filter + all + L"|*.*||";
}

} // namespace

CString GetTemplatesExtension() { return QCVersionString::Expand(L"%=FileExtensionTemplate%"); }

CString GetTemplatesFolder()
{
    CString name, folder;
    name.LoadString(IDS_MY_TEMPLATES_FOLDER);
    QCAppUserFile::Instance().GetUserFolderName(name, folder);
    return folder;
}

bool BrowseFileDialogTo(CWnd* pFrame, const CString& folder)
{
    // The frame answers this message with a pointer to its shell browser, or zero. The pointer is
    // only borrowed, so it isn't released here.
    auto* pBrowser = pFrame ? reinterpret_cast<IShellBrowser*>(pFrame->SendMessage(VN_FILEDIALOG_GETSHELLBROWSER, 0, 0))
                            : nullptr;
    if (pBrowser == nullptr || folder.IsEmpty())
        return false;
    PIDLIST_ABSOLUTE pidl = ::ILCreateFromPathW(folder);
    // A path the shell can't resolve, such as a missing folder, gives no item list and ends here.
    if (pidl == nullptr)
        return false;
    pBrowser->BrowseObject(pidl, 0);
    ::ILFree(pidl);
    return true;
}

IMPLEMENT_DYNAMIC(COpenDlg, CPreviewDlg)

COpenDlg::COpenDlg(CWnd* pParentWnd, BOOL bEnableOpenAsUntitled)
    : CPreviewDlg(pParentWnd), m_pSummaryInfo(new CSummaryInfo(L"")), m_pAnimationInfo(new CAnimationInfo),
      m_pAnimation(new CAnimationCtrl), m_bEnableOpenAsUntitled(bEnableOpenAsUntitled)
{
    m_pAnimation->SetBackground(RGB(255, 255, 255));
    m_ofn.lpTemplateName = MAKEINTRESOURCEW(IDD_OPEN_FILE);
    CWinApp* pApp = AfxGetApp();
    const CString folder = pApp ? pApp->GetProfileString(L"Directories", L"LoadDir", L"") : CString();
    // The type is stored as a position in the list, counted from 1. Changing the order of
    // OpenFilter makes a remembered number select another type.
    const int type = pApp ? static_cast<int>(pApp->GetProfileInt(L"Import/Export", L"LastFileOpen", 1)) : 1;
    SetFolderAndFilter(folder.IsEmpty() ? nullptr : folder.GetString(), OpenFilter(), type);
}

COpenDlg::~COpenDlg()
{
    // The pane may still point at a thumbnail owned by m_pSummaryInfo, so it lets go before that
    // is deleted.
    m_pPane->SetPreview(nullptr);
    // The control stops and forgets the frames before their record goes.
    delete m_pAnimation;
    delete m_pSummaryInfo;
    delete m_pAnimationInfo;
}

void COpenDlg::EnableOpenAsUntitled(BOOL bEnable)
{
    m_bEnableOpenAsUntitled = bEnable;
    // Before the window exists only the member is set; OnInitDialog calls this again to apply it
    // to the check box.
    if (m_hWnd != nullptr)
        if (CWnd* pBox = GetDlgItem(IDC_OPEN_AS_COPY))
            pBox->EnableWindow(bEnable);
}

const CGdiFile* COpenDlg::GetShownPreview() const { return m_pPane->GetPreview(); }

// Having the window is the state itself; no separate flag has to be kept in step.
bool COpenDlg::IsAnimationShown() const { return m_pAnimation->GetSafeHwnd() != nullptr; }

void COpenDlg::ShowAnimation(bool animation)
{
    if (animation == IsAnimationShown())
        return;
    CWnd& from = animation ? static_cast<CWnd&>(*m_pPane) : static_cast<CWnd&>(*m_pAnimation);
    CWnd& to = animation ? static_cast<CWnd&>(*m_pAnimation) : static_cast<CWnd&>(*m_pPane);
    // The same window handle changes its MFC object, so position, size and id stay as they were.
    // The new owner then repaints over what the other one drew.
    if (HWND hWnd = from.UnsubclassWindow())
        to.SubclassWindow(hWnd);
    to.Invalidate();
}

void COpenDlg::DoDataExchange(CDataExchange* pDX)
{
    CPreviewDlg::DoDataExchange(pDX);
    // The exchange would fail on a missing control, so it is skipped when the box isn't there.
    if (GetDlgItem(IDC_OPEN_AS_COPY) != nullptr)
        DDX_Check(pDX, IDC_OPEN_AS_COPY, m_bOpenAsUntitled);
}

BOOL COpenDlg::OnInitDialog()
{
    CPreviewDlg::OnInitDialog();
    EnableOpenAsUntitled(m_bEnableOpenAsUntitled);
    return TRUE;
}

CString COpenDlg::GetDefaultExtension(LPCTSTR lpszFilter, int nType)
{
    if (lpszFilter == nullptr || nType < 0)
        return CString();
    LPCTSTR p = lpszFilter;
    // The filter is a run of null-ended strings, name then pattern for each type. Type 0 skips one
    // string and type 2 skips five. An empty string marks the end of the list, so a type beyond it
    // gives an empty result.
    for (int i = 0; i < nType * 2 + 1; ++i) {
        if (*p == 0)
            return CString();
        p += wcslen(p) + 1;
    }
    CString pattern(p);
    const int dot = pattern.ReverseFind(L'.');
    if (dot >= 0)
        pattern = pattern.Mid(dot);
    pattern.MakeLower();
    pattern.Trim();
    int end = 0;
    while (end < pattern.GetLength() && (pattern[end] == L'.' || std::iswalnum(pattern[end])))
        ++end;
    return pattern.Left(end);
}

void COpenDlg::ReadPreviewInfo()
{
    CWaitCursor wait;
    // Cleared first, so a file that can't be previewed doesn't keep the data of the one before.
    m_pSummaryInfo->Clear();
    m_pAnimationInfo->Reset();
    if (!IsPreviewableFile(m_previewPath))
        return;
    try {
        CKStorage storage(m_previewPath, CKStorage::modeOpen);
        if (storage.IsOpen()) {
            m_pSummaryInfo->ReadFromStorage(storage);
            m_pAnimationInfo->ReadFromStorage(storage);
        }
    } catch (CException* e) {
        e->Delete();
        // Reading may have failed halfway, so both records are emptied again rather than left
        // partly filled.
        m_pSummaryInfo->Clear();
        m_pAnimationInfo->Reset();
    }
}

void COpenDlg::UpdatePreview()
{
    CVectrineDoc* pActive = CVectrineDoc::GetActiveDoc();
    // The frames about to be read again are the ones playing.
    if (IsAnimationShown())
        m_pAnimation->Stop();
    // Both views let go of their data here, because ReadPreviewInfo clears the records it may
    // belong to.
    m_pAnimation->SetFrames(nullptr);
    m_pPane->SetPreview(nullptr);
    ReadPreviewInfo();
    // The active document previews from memory, not from its saved file.
    CSummaryInfo* pSummary = m_pSummaryInfo;
    CAnimationInfo* pAnimation = m_pAnimationInfo;
    if (pActive != nullptr && CVNTemplate::IsSamePath(pActive->GetPathName(), m_previewPath)) {
        pSummary = pActive->GetSummaryInfo();
        pAnimation = &pActive->GetAnimationInfo();
    }
    // Frames win over a thumbnail, even when the document has both.
    if (pAnimation->GetFrameCount() > 0) {
        ShowAnimation(true);
        m_pAnimation->Clear();
        m_pAnimation->SetFrames(pAnimation->GetFrames());
        m_pAnimation->Play(0, 0, 0);
        return;
    }
    ShowAnimation(false);
    const CGdiFile* pThumbnail = pSummary ? pSummary->GetThumbnail() : nullptr;
    // The pane is given bitmap thumbnails only; any other kind falls through to the PDF test.
    if (dynamic_cast<const CDIBitmap*>(pThumbnail) != nullptr) {
        m_pPane->SetPreview(pThumbnail);
        return;
    }
    if (!IsPreviewableFile(m_previewPath) || !PdfImporter::IsPdfFile(m_previewPath))
        return;
    try {
        PdfImporter importer;
        if (!importer.OpenFile(m_previewPath))
            return;
        std::unique_ptr<QuarnGDI::BitmapResource> page(importer.GetThumbnail(2000));
        if (page == nullptr || page->GetBitmap() == nullptr)
            return;
        // Packed and loaded into a new bitmap, so the picture no longer depends on the page, which
        // is destroyed at the end of this block.
        const std::vector<BYTE> dib = CDIBitmap::PackBitmap(*page->GetBitmap());
        auto picture = std::make_unique<CDIBitmap>();
        if (!picture->LoadFromPacked(dib.data(), dib.size()))
            return;
        m_pPane->SetPreview(picture.get());
        // The pane has only the plain pointer, while the summary record takes over the picture and
        // keeps it alive. This is the dialog's own record, not pSummary, which may belong to the
        // active document.
        m_pSummaryInfo->SetThumbnail(picture.release());
    } catch (CException* e) {
        e->Delete();
    }
}

void COpenDlg::OnOK()
{
    // Playing stops before the base class closes the dialog and its window.
    if (IsAnimationShown())
        m_pAnimation->Stop();
    CPreviewDlg::OnOK();
    if (CWinApp* pApp = AfxGetApp()) {
        pApp->WriteProfileString(L"Directories", L"LoadDir", QCFileName::GetPath(m_previewPath));
        pApp->WriteProfileInt(L"Import/Export", L"LastFileOpen", static_cast<int>(m_ofn.nFilterIndex));
    }
}

void COpenDlg::OnCancel()
{
    if (IsAnimationShown())
        m_pAnimation->Stop();
    CPreviewDlg::OnCancel();
}

void COpenDlg::OnTypeChange()
{
    CWnd* pFrame = GetFrame();
    if (pFrame == nullptr)
        return;
    UpdateData(TRUE);
    const CString extension = GetDefaultExtension(m_ofn.lpstrFilter, GetSelectedType());
    // Without a shell browser the folder can't be changed, so this ends before m_savedFolder is
    // touched.
    if (pFrame->SendMessage(VN_FILEDIALOG_GETSHELLBROWSER, 0, 0) == 0)
        return;
    const CString templates = GetTemplatesFolder();
    const bool isTemplates = extension.GetLength() > 1 && extension.Mid(1).CompareNoCase(GetTemplatesExtension()) == 0;
    if (isTemplates) {
        // A saved folder means the templates type is already in force. Saving again would replace
        // the user's folder with the templates one.
        if (!m_savedFolder.IsEmpty())
            return;
        m_savedFolder = GetFolderPath();
        BrowseFileDialogTo(pFrame, templates);
        m_bOpenAsUntitled = TRUE;
        // The box is set directly to match the member; otherwise the next data exchange would read
        // the old state back.
        if (CWnd* pBox = GetDlgItem(IDC_OPEN_AS_COPY))
            pBox->SendMessage(BM_SETCHECK, BST_CHECKED, 0);
    } else if (!m_savedFolder.IsEmpty()) {
        const CString current = GetFolderPath();
        // If the user has browsed away from the templates folder meanwhile, that newer place is
        // kept instead of the saved one.
        if (current.CompareNoCase(templates) != 0)
            m_savedFolder = current;
        BrowseFileDialogTo(pFrame, m_savedFolder);
        // Emptied so that the next choice of the templates type saves a folder again.
        m_savedFolder.Empty();
    }
}
