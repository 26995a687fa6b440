/*
 * Keeps a document tied to its views, its file and its template. Opening and saving run Serialize
 * through a CArchive: a load reads the file directly, while a save goes through a mirror file that
 * takes the old file's place on commit. The save commands pass through DoFileSave or DoSave to
 * OnSaveDocument, and a change of path or of the view list ends in UpdateFrameCounts, which
 * renumbers and retitles the frames. With m_bAutoDelete set, losing the last view or closing
 * destroys the object, so callers must not touch the document after those calls.
 */
#include "afxwin.h"
#include "afxpriv.h"
#include <commdlg.h>
#include <vnpath.h>
#include <cstdio>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
    ON_COMMAND(ID_FILE_CLOSE, &CDocument::OnFileClose)
    ON_COMMAND(ID_FILE_SAVE, &CDocument::OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs)
END_MESSAGE_MAP()

namespace {

// A save goes to a new file beside the old one, which it replaces only once
// it is complete, so a failed save never damages what was on disk.
class CMirrorFile : public CFile {
public:
    // Saving to notes.txt writes notes.txt.~save in the same directory. Both names are set before
    // Open, so after a failed Open the destructor still goes through Abort.
    BOOL OpenMirror(LPCTSTR lpszFileName, CFileException *pError)
    {
        m_strTarget = lpszFileName;
        m_strMirror = m_strTarget + L".~save";
        return Open(m_strMirror, modeCreate | modeWrite | shareExclusive | typeBinary, pError);
    }
    // Puts the new file in place of the old; throws when that fails.
    void Commit()
    {
        // Closing comes first, so an error while closing is thrown before the old file has been
        // touched.
        Close();
        CFileStatus status;
        // Remove throws for a missing file, and on a first save under a new name there is no
        // target yet, hence the status check.
        if (CFile::GetStatus(m_strTarget, status))
            CFile::Remove(m_strTarget);
        CFile::Rename(m_strMirror, m_strTarget);
        // An empty mirror name marks the save as committed; from here on neither Abort nor the
        // destructor removes anything.
        m_strMirror.Empty();
    }
    // Closes the file without reporting errors, then deletes the half-written mirror. A failure to
    // delete is swallowed because this runs inside catch blocks and from the destructor, where
    // another exception must not escape. Clearing the name afterwards makes a second call
    // harmless.
    void Abort() override
    {
        CFile::Abort();
        if (!m_strMirror.IsEmpty()) {
            TRY {
                CFile::Remove(m_strMirror);
            }
            CATCH_ALL(e) {
            }
            END_CATCH_ALL
            m_strMirror.Empty();
        }
    }
    // Covers the paths that reach neither Commit nor Abort, such as the early return in
    // OnSaveDocument when the mirror cannot be opened.
    ~CMirrorFile() override
    {
        if (!m_strMirror.IsEmpty())
            Abort();
    }

private:
    CString m_strTarget;
    CString m_strMirror;
};

} // namespace

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    // Views still attached forget their document.
    while (!m_viewList.IsEmpty()) {
        // The list is emptied directly and not through RemoveView, whose OnChangedViewList could
        // start OnCloseDocument and delete the object a second time.
        CView *pView = static_cast<CView *>(m_viewList.RemoveHead());
        pView->m_pDocument = nullptr;
    }
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCTSTR lpszTitle)
{
    m_strTitle = lpszTitle;
    UpdateFrameCounts();
}

// Stores the full path, or the path as given when it cannot be expanded, and derives the title
// from its file name. SetTitle in turn refreshes the frame titles.
void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU)
{
    wchar_t full[4096];
    m_strPathName = AfxFullPath(full, lpszPathName) ? CString(full) : CString(lpszPathName);
    wchar_t title[1024];
    // AfxGetFileTitle returns 0 on success; on any other result the previous title stays.
    if (AfxGetFileTitle(m_strPathName, title, 1024) == 0)
        SetTitle(title);
    // Documents are also made without an application (tools, tests): no recent list then.
    if (bAddToMRU)
        if (CWinApp *app = AfxGetApp())
            app->AddToRecentFileList(m_strPathName);
}

void CDocument::AddView(CView *pView)
{
    m_viewList.AddTail(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView *pView)
{
    POSITION pos = m_viewList.Find(pView);
    if (!pos)
        return;
    m_viewList.RemoveAt(pos);
    pView->m_pDocument = nullptr;
    // If this was the last view of an automatic document, the call deletes the document, so
    // nothing may follow it here.
    OnChangedViewList();
}

void CDocument::OnChangedViewList()
{
    // The last view gone takes an automatic document with it.
    if (m_viewList.IsEmpty() && m_bAutoDelete) {
        // This may end in delete this, so the method returns at once and does not go on to
        // UpdateFrameCounts.
        OnCloseDocument();
        return;
    }
    UpdateFrameCounts();
}

// The sender is skipped because it already shows its own change; a null pSender reaches every
// view. The position moves on before OnUpdate runs, so the loop no longer depends on the current
// view's list entry.
void CDocument::UpdateAllViews(CView *pSender, LPARAM lHint, CObject *pHint)
{
    for (POSITION pos = GetFirstViewPosition(); pos;) {
        CView *pView = GetNextView(pos);
        if (pView != pSender)
            pView->OnUpdate(pSender, lHint, pHint);
    }
}

void CDocument::UpdateFrameCounts()
{
    // Frames showing this document are numbered when there is more than one.
    CPtrList frames;
    for (POSITION pos = GetFirstViewPosition(); pos;) {
        CView *pView = GetNextView(pos);
        // A view is left out only when it is not visible and also has no window handle; a hidden
        // view with a window still counts.
        if (!pView->IsWindowVisible() && !pView->m_hWnd)
            continue;
        CFrameWnd *pFrame = pView->GetParentFrame();
        // Several views can share one frame, as in a splitter, so a frame is collected once.
        if (pFrame && !frames.Find(pFrame))
            frames.AddTail(pFrame);
    }
    // Two frames get the numbers 1 and 2, while a single frame gets -1, which stands for no
    // number. The titles are refreshed in both cases, so closing the second of two frames also
    // takes the number off the first.
    int nFrame = frames.GetCount() > 1 ? 1 : -1;
    for (POSITION pos = frames.GetHeadPosition(); pos;) {
        CFrameWnd *pFrame = static_cast<CFrameWnd *>(frames.GetNext(pos));
        pFrame->m_nWindow = nFrame > 0 ? nFrame++ : -1;
        pFrame->OnUpdateFrameTitle(TRUE);
    }
}

// Clearing the path makes the next save ask for a name, since DoFileSave treats an empty path as a
// document without a file.
BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

// The caller owns the returned file and hands it back through ReleaseFile. On failure the result
// is null and the cause is in pError.
CFile *CDocument::GetFile(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException *pError)
{
    auto *pFile = new CFile;
    if (!pFile->Open(lpszFileName, nOpenFlags, pError)) {
        delete pFile;
        return nullptr;
    }
    return pFile;
}

// When Close throws, the delete is not reached and the file object stays valid; OnOpenDocument
// relies on this when its catch block releases the same file again with bAbort set.
void CDocument::ReleaseFile(CFile *pFile, BOOL bAbort)
{
    if (bAbort)
        pFile->Abort();
    else
        pFile->Close();
    delete pFile;
}

BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName)
{
    CFileException fe;
    // The file is opened before DeleteContents, so a path that cannot be opened leaves the current
    // contents as they were.
    CFile *pFile = GetFile(lpszPathName, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &fe);
    if (!pFile) {
        ReportSaveLoadException(lpszPathName, &fe, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    DeleteContents();
    // The document counts as modified until loading has succeeded; the failure path returns with
    // the flag still set.
    SetModifiedFlag(TRUE);
    // The file object is deleted before the archive goes out of scope. Close or Abort must
    // therefore detach the archive first, and bNoFlushOnDelete keeps its destructor from flushing.
    CArchive loadArchive(pFile, CArchive::load | CArchive::bNoFlushOnDelete);
    loadArchive.m_pDocument = this;
    try {
        CWaitCursor wait;
        // An empty file opens as an empty document; Serialize would run into the end of the file
        // at its first read.
        if (pFile->GetLength() != 0)
            Serialize(loadArchive);
        loadArchive.Close();
        ReleaseFile(pFile, FALSE);
    } catch (CException *e) {
        loadArchive.Abort();
        ReleaseFile(pFile, TRUE);
        // What was read of a damaged file is not kept.
        DeleteContents();
        ReportSaveLoadException(lpszPathName, e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        e->Delete();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Serializes into the mirror file and commits it at the end. The modified flag is cleared only
// after the commit, so a failed save still prompts when the document is closed.
BOOL CDocument::OnSaveDocument(LPCTSTR lpszPathName)
{
    CFileException fe;
    CMirrorFile file;
    if (!file.OpenMirror(lpszPathName, &fe)) {
        ReportSaveLoadException(lpszPathName, &fe, TRUE, AFX_IDP_INVALID_FILENAME);
        return FALSE;
    }
    // Declared after the file, so the archive is destroyed first and does not outlive the file it
    // writes to.
    CArchive saveArchive(&file, CArchive::store | CArchive::bNoFlushOnDelete);
    saveArchive.m_pDocument = this;
    try {
        CWaitCursor wait;
        Serialize(saveArchive);
        // Closing the archive writes its buffered data into the file, so it has to come before
        // Commit, which closes the file itself.
        saveArchive.Close();
        file.Commit();
    } catch (CException *e) {
        saveArchive.Abort();
        file.Abort();
        ReportSaveLoadException(lpszPathName, e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        e->Delete();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Picks the message from the exception's type and cause, falls back to nIDPDefault when neither
// gives one, and puts the document's name in place of %1.
void CDocument::ReportSaveLoadException(LPCTSTR lpszPathName, CException *e, BOOL bSaving, UINT nIDPDefault)
{
    if (e && e->IsKindOf(RUNTIME_CLASS(CUserException)))
        return;  // already told
    UINT nIDP = nIDPDefault;
    CString prompt;
    if (e && e->IsKindOf(RUNTIME_CLASS(CFileException))) {
        const int cause = static_cast<CFileException *>(e)->m_cause;
        // The message ids follow the order of the causes, so the cause serves as an offset:
        // fileNotFound is 2 and gives AFX_IDP_FILE_NONE + 2, the text "%1 was not found." New
        // causes and ids must keep the two in step.
        if (cause >= CFileException::none && cause <= CFileException::endOfFile)
            nIDP = AFX_IDP_FILE_NONE + static_cast<UINT>(cause);
        // Without this, a failure that recorded no cause would be shown as "No error occurred."
        if (cause == CFileException::none)
            nIDP = nIDPDefault;
    } else if (e && e->IsKindOf(RUNTIME_CLASS(CArchiveException))) {
        const int cause = static_cast<CArchiveException *>(e)->m_cause;
        if (cause > CArchiveException::none && cause <= CArchiveException::badSchema)
            nIDP = AFX_IDP_ARCH_NONE + static_cast<UINT>(cause);
    } else if (e && e->IsKindOf(RUNTIME_CLASS(CMemoryException))) {
        nIDP = AFX_IDP_FAILED_MEMORY_ALLOC;
    }
    CString format;
    // The program's own resource text wins over the framework's built-in one.
    if (!format.LoadString(nIDP))
        AfxLoadFrameworkString(nIDP, format);
    const CString name = lpszPathName ? CString(VnDisplayPath(lpszPathName).c_str()) : m_strTitle;
    format.Replace(L"%1", name);
    // Reached when neither source knows the id, so the user still sees some message.
    if (format.IsEmpty())
        format = bSaving ? L"Failed to save document." : L"Failed to open document.";
    AfxMessageBox(format, MB_ICONEXCLAMATION, nIDP);
}

void CDocument::OnCloseDocument()
{
    // The document stays while its frames close.
    const BOOL bAutoDelete = m_bAutoDelete;
    // While the flag is off, removing the last view in the loop cannot re-enter this method
    // through OnChangedViewList and delete the document in the middle of it.
    m_bAutoDelete = FALSE;
    while (!m_viewList.IsEmpty()) {
        // The head is read afresh on each round because destroying one frame can take several
        // views off the list.
        CView *pView = static_cast<CView *>(m_viewList.GetHead());
        CFrameWnd *pFrame = pView->GetParentFrame();
        if (!pFrame) {
            RemoveView(pView);
            continue;
        }
        PreCloseFrame(pFrame);
        pFrame->DestroyWindow();
        // A view that outlived its frame is let go of.
        if (!m_viewList.IsEmpty() && m_viewList.GetHead() == pView)
            RemoveView(pView);
    }
    m_bAutoDelete = bAutoDelete;
    DeleteContents();
    // Requires a document made with new. The local copy of the flag was written back just above,
    // so a document that is not automatic survives and can be used again.
    if (m_bAutoDelete)
        delete this;
}

// A hook for derived classes to empty their data. It runs for a new document, before a load, after
// a failed load and on closing, so an override must cope with contents that are already empty.
void CDocument::DeleteContents() {}

BOOL CDocument::CanCloseFrame(CFrameWnd *pFrameArg)
{
    // Another frame of the document keeps it open.
    for (POSITION pos = GetFirstViewPosition(); pos;) {
        CView *pView = GetNextView(pos);
        CFrameWnd *pFrame = pView->GetParentFrame();
        if (pFrame && pFrame != pFrameArg)
            return TRUE;
    }
    // With no other frame left, the answer depends on the user: Cancel or an unsuccessful save
    // gives FALSE.
    return SaveModified();
}

void CDocument::PreCloseFrame(CFrameWnd *) {}

// TRUE means the caller may go on: nothing was modified, the save succeeded, or the user chose No.
// Choosing No leaves the modified flag set.
BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    // The document by its file's name, or by its title while it has none.
    CString name = m_strTitle;
    if (!m_strPathName.IsEmpty()) {
        wchar_t title[1024];
        if (AfxGetFileTitle(m_strPathName, title, 1024) == 0)
            name = title;
    }
    if (name.IsEmpty() && !name.LoadString(AFX_IDS_UNTITLED))
        AfxLoadFrameworkString(AFX_IDS_UNTITLED, name);
    CString prompt;
    if (!prompt.LoadString(AFX_IDP_ASK_TO_SAVE))
        AfxLoadFrameworkString(AFX_IDP_ASK_TO_SAVE, prompt);
    prompt.Replace(L"%1", name);
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL, AFX_IDP_ASK_TO_SAVE)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        // Cancelling the file dialog or failing to save returns FALSE here, which stops the
        // closing just as Cancel does.
        return DoFileSave();
    case IDNO:
        return TRUE;
    // Any other answer, such as 0 from a message box that could not be shown, counts as Cancel, so
    // changes are not dropped unasked.
    default:
        return FALSE;
    }
}

BOOL CDocument::DoFileSave()
{
    // A document without a file, or whose file is read-only, asks for a name.
    const CStringA path(m_strPathName);
    // Existence is tested first because a missing file would also fail the write test; a file
    // deleted since it was opened is simply written again under its old name.
    const bool readOnly = !m_strPathName.IsEmpty() && access(path, F_OK) == 0 && access(path, W_OK) != 0;
    if (m_strPathName.IsEmpty() || readOnly)
        return DoSave(nullptr);
    return DoSave(m_strPathName);
}

// A null or empty path brings up the file dialog. With bReplace FALSE the document is written as a
// copy and keeps its own path and title.
BOOL CDocument::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    CString newName = lpszPathName ? lpszPathName : L"";
    if (newName.IsEmpty()) {
        CDocTemplate *pTemplate = GetDocTemplate();
        newName = m_strPathName;
        if (bReplace && newName.IsEmpty()) {
            // The template may list several extensions, and the first is used: the title "a/b: c"
            // with ".txt;.text" becomes "ab c.txt".
            newName = m_strTitle;
            // The title as a file name, with the type's extension.
            newName.Remove(L':');
            newName.Remove(L'/');
            CString ext;
            if (pTemplate && pTemplate->GetDocString(ext, CDocTemplate::filterExt) && !ext.IsEmpty()) {
                const int semicolon = ext.Find(L';');
                if (semicolon >= 0)
                    ext = ext.Left(semicolon);
                newName += ext;
            }
        }
        if (!AfxGetApp()->DoPromptFileName(newName, bReplace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY,
                                           OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE, pTemplate))
            return FALSE;
    }
    CWaitCursor wait;
    if (!OnSaveDocument(newName))
        return FALSE;
    // The new name is adopted only after the save succeeded, so a failed Save As leaves the
    // document tied to its old file.
    if (bReplace)
        SetPathName(newName);
    return TRUE;
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void *pExtra, AFX_CMDHANDLERINFO *pHandlerInfo)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // Then the document's template.
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDocument::OnFileClose()
{
    if (!SaveModified())
        return;
    // An automatic document is deleted by this call, so it must stay the last statement.
    OnCloseDocument();
}

void CDocument::OnFileSave() { DoFileSave(); }
// Null forces the dialog even when the document already has a file.
void CDocument::OnFileSaveAs() { DoSave(nullptr); }
