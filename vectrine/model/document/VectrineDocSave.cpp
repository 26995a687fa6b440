// Opening and saving documents: the empty file the shell makes, the open
// through the compound file, Save and Save As with their checks, and the
// report of a failed open.
#include "model/document/VectrineDoc.h"
#include "model/document/ImportedFiles.h"

#include "model/document/DocHint.h"
#include "model/document/VnDocModel.h"
#include "model/file/SummaryInfo.h"
#include "model/host/DocumentHost.h"
#include "model/base/VersionString.h"

#include "Vectrine/DocFileRes.h"

#include <Common/CmdStack.h>
#include <Common/VersionString.h>

#include <afxole.h>
#include <vnpath.h>

#include <algorithm>

namespace {

bool FileExists(LPCTSTR lpszPathName)
{
    const DWORD attributes = ::GetFileAttributesW(lpszPathName);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsEmptyFile(LPCTSTR lpszPathName)
{
    WIN32_FILE_ATTRIBUTE_DATA data {};
    if (!::GetFileAttributesExW(lpszPathName, GetFileExInfoStandard, &data))
        return false;
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && data.nFileSizeHigh == 0 && data.nFileSizeLow == 0;
}

bool IsLoadArchiveCause(int cause)
{
    switch (cause) {
    case CArchiveException::genericException:
    case CArchiveException::endOfFile:
    case CArchiveException::badIndex:
    case CArchiveException::badClass:
    case CArchiveException::badSchema:
        return true;
    default:
        return false;
    }
}

// The file error behind a failed open or save, as a file exception's cause;
// none when the failure was no file error.
int FileCauseOf(const CException* e)
{
    if (const auto* pFileError = dynamic_cast<const CFileException*>(e))
        return pFileError->m_cause;
    if (const auto* pStorageError = dynamic_cast<const COleException*>(e))
        return AfxOleStorageErrorToFileCause(pStorageError->m_sc);
    return CFileException::none;
}

// The program's own message for a file error, by its cause; 0 for causes
// whose framework message says it already (a missing file or folder, a file
// in use).
UINT FileProblemMessage(int cause, BOOL bSaving, LPCTSTR lpszPathName)
{
    switch (cause) {
    case CFileException::none:
    case CFileException::fileNotFound:
    case CFileException::badPath:
    case CFileException::sharingViolation:
    case CFileException::lockViolation:
    case CFileException::tooManyOpenFiles:
        return 0;
    case CFileException::accessDenied:
        return bSaving ? IDS_FILE_NO_WRITE_PERMISSION : IDS_FILE_NO_READ_PERMISSION;
    case CFileException::diskFull:
        return bSaving ? IDS_FILE_DISK_FULL : 0;
    default:
        if (bSaving)
            return 0;
        // What the file is tells a foreign file from a damaged document.
        return lpszPathName != nullptr && ::StgIsStorageFile(lpszPathName) == S_OK ? IDS_FILE_DAMAGED : IDS_FILE_NOT_A_DOCUMENT;
    }
}

} // namespace

BOOL CVectrineDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    if (lpszPathName != nullptr && *lpszPathName != 0) {
        if (IDocumentHost& host = GetDocumentHost(); !host.AnyStudioPaneVisible())
            host.ShowStudioPanes(true);
        // The shell's New command makes empty files: a new document bound to it.
        if (IsEmptyFile(lpszPathName)) {
            if (!COleServerDoc::OnNewDocument())
                return FALSE;
            if (m_lpRootStg != nullptr) {
                m_lpRootStg->Release();
                m_lpRootStg = nullptr;
            }
            LPSTORAGE lpStorage = nullptr;
            if (FAILED(::StgCreateDocfile(lpszPathName, STGM_TRANSACTED | STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0,
                                          &lpStorage)))
                return FALSE;
            m_lpRootStg = lpStorage;
            SetPathName(lpszPathName);
            ResetDocument(GetDefaultDocModel(IsEmbedded() != FALSE));
            MarkSaved();
            UpdateAllViews(nullptr, DocHint::ColourScheme, nullptr);
            return TRUE;
        }
    }
    if (ProbeFile(lpszPathName) == ProbePdf)
        return OpenImported(lpszPathName, 1);

    const BOOL opened = COleServerDoc::OnOpenDocument(lpszPathName);
    if (!opened) {
        // Nothing of the file is kept: an empty document of its kind.
        ResetDocument(GetDefaultDocModel(IsEmbedded() != FALSE));
        UpdateAllViews(nullptr, 0, nullptr);
        return FALSE;
    }
    m_nOrigin = OriginNative;
    MarkSaved();
    if (IsAnimation())
        BroadcastHint(DocHint::LayerNames);
    // What had to be left out is said once, now that the document is open.
    m_loadReport.Show(lpszPathName);
    CheckMissingFonts(lpszPathName);
    return TRUE;
}

BOOL CVectrineDoc::OpenImported(LPCTSTR lpszPathName, int kind)
{
    const ImportedFileOpener* pOpener = kind == ProbePdf ? GetPdfFileOpener() : nullptr;
    if (pOpener == nullptr)
        return FALSE;
    ResetDocument(GetDefaultDocModel(false));
    if (!pOpener->open(*this, lpszPathName)) {
        ResetDocument(GetDefaultDocModel(false));
        UpdateAllViews(nullptr, 0, nullptr);
        return FALSE;
    }
    // Saving asks for a name: the file was another program's.
    m_nOrigin = OriginImported;
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CVectrineDoc::OnSaveDocument(LPCTSTR lpszPathName)
{
    const bool existed = FileExists(lpszPathName);
    if (!COleServerDoc::OnSaveDocument(lpszPathName)) {
        // Only a file this save made goes; one that was there stays as it was.
        if (!existed && FileExists(lpszPathName))
            ::DeleteFileW(lpszPathName);
        return FALSE;
    }
    m_nOrigin = OriginNative;
    MarkSaved();
    return TRUE;
}

BOOL CVectrineDoc::DoFileSave()
{
    if (m_nOrigin != OriginNative)
        return DoSave(nullptr, TRUE);
    return COleServerDoc::DoFileSave();
}

BOOL CVectrineDoc::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    const bool named = lpszPathName != nullptr && *lpszPathName != 0;
    CString newName = named ? CString(lpszPathName) : GetSaveAsName();
    if (!named) {
        CDocTemplate* pTemplate = GetDocTemplate();
        if (bReplace && newName.IsEmpty()) {
            newName = m_strTitle;
            const int cut = newName.FindOneOf(L"\"<>?:*|/\\.");
            if (cut >= 0)
                newName = newName.Left(cut);
            CString ext;
            if (pTemplate != nullptr && pTemplate->GetDocString(ext, CDocTemplate::filterExt) && !ext.IsEmpty()) {
                const int semicolon = ext.Find(L';');
                newName += semicolon >= 0 ? ext.Left(semicolon) : ext;
            }
        }
        if (!AfxGetApp()->DoPromptFileName(newName, bReplace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY,
                                           OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE, pTemplate))
            return FALSE;
    }

    CWaitCursor wait;
    if (FileExists(newName) && (::GetFileAttributesW(newName) & FILE_ATTRIBUTE_READONLY) != 0) {
        AfxMessageBox(LoadVersionString(IDS_FILE_CANNOT_WRITE), MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (IsOpenElsewhere(newName)) {
        AfxMessageBox(LoadVersionString(IDS_FILE_OPEN_ALREADY), MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (!OnSaveDocument(newName))
        return FALSE;
    if (bReplace)
        SetPathName(newName);
    return TRUE;
}

bool CVectrineDoc::SaveCopy(LPCTSTR lpszPathName)
{
    // The save binds the document to what it wrote: its own file, origin
    // and saved state are put aside for the copy and given back after.
    LPSTORAGE lpRootStg = m_lpRootStg;
    const BOOL remember = m_bRemember;
    const int origin = m_nOrigin;
    const long savedChangeCount = m_nSavedChangeCount;
    const BOOL modified = COleServerDoc::IsModified();
    m_lpRootStg = nullptr;
    m_bRemember = FALSE;
    BOOL saved = FALSE;
    try {
        saved = DoSave(lpszPathName, FALSE);
    } catch (CException* e) {
        e->Delete();
        saved = FALSE;
    }
    if (m_lpRootStg != nullptr)
        m_lpRootStg->Release();
    m_lpRootStg = lpRootStg;
    m_bRemember = remember;
    m_nOrigin = origin;
    m_nSavedChangeCount = savedChangeCount;
    COleServerDoc::SetModifiedFlag(modified);
    return saved != FALSE;
}

CString CVectrineDoc::GetSaveAsName() const
{
    const CString path = GetPathName();
    // Authoring mode keeps whatever extension the file has.
    if (path.IsEmpty() || GetDocumentHost().IsAuthoringMode())
        return path;
    const int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
    const int dot = path.ReverseFind(L'.');
    const CString ext = dot > slash ? path.Mid(dot + 1) : CString();
    const CString documentExt = QCVersionString::Expand(
        IsAnimation() ? L"%=FileExtensionAnimation%" : L"%=FileExtensionDocument%");
    const CString templateExt = QCVersionString::Expand(L"%=FileExtensionTemplate%");
    if (ext.CompareNoCase(documentExt) == 0 || ext.CompareNoCase(templateExt) == 0)
        return path;
    return (dot > slash ? path.Left(dot) : path) + L"." + documentExt;
}

bool CVectrineDoc::IsOpenElsewhere(LPCTSTR lpszPathName) const
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr)
        return false;
    for (POSITION templatePos = pApp->GetFirstDocTemplatePosition(); templatePos != nullptr;) {
        CDocTemplate* pTemplate = pApp->GetNextDocTemplate(templatePos);
        for (POSITION docPos = pTemplate->GetFirstDocPosition(); docPos != nullptr;) {
            CDocument* pDoc = pTemplate->GetNextDoc(docPos);
            if (pDoc != this && !pDoc->GetPathName().IsEmpty() && pDoc->GetPathName().CompareNoCase(lpszPathName) == 0)
                return true;
        }
    }
    return false;
}

void CVectrineDoc::ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault)
{
    auto* pArchiveError = dynamic_cast<CArchiveException*>(e);
    if (!bSaving && pArchiveError != nullptr && IsLoadArchiveCause(pArchiveError->m_cause)) {
        ReportLoadError(true, m_pSummaryInfo.get(), lpszPathName);
        return;
    }
    if (const UINT message = FileProblemMessage(FileCauseOf(e), bSaving, lpszPathName)) {
        CString text;
        text.Format(LoadVersionString(message), VnDisplayPath(lpszPathName != nullptr ? lpszPathName : L"").c_str());
        AfxMessageBox(text, MB_ICONEXCLAMATION);
        return;
    }
    COleServerDoc::ReportSaveLoadException(lpszPathName, e, bSaving, nIDPDefault);
}
