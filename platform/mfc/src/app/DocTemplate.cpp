/*
 * Ties a document class to its frame and view classes and creates them together when a file is
 * opened or a new document is wanted. The base class does the creating, the matching of paths and
 * the walks over documents. The derived classes decide how documents are kept: one pointer whose
 * document is reused, or a list that grows with each open. Opening goes in a fixed order:
 * document, frame, contents, then the first update of the frame. Template and document point at
 * each other, so AddDocument and RemoveDocument must keep both sides in step.
 */
#include "afxwin.h"
#include "afxpriv.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass *pDocClass, CRuntimeClass *pFrameClass,
                           CRuntimeClass *pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass)
{
}

CDocTemplate::~CDocTemplate() = default;

void CDocTemplate::LoadTemplate()
{
    if (m_strDocStrings.IsEmpty())
        m_strDocStrings.LoadString(m_nIDResource);
}

BOOL CDocTemplate::GetDocString(CString &rString, DocStringIndex index) const
{
    // The strings are one text with newline separators, and index picks a part, counted from 0.
    return AfxExtractSubString(rString, m_strDocStrings, static_cast<int>(index));
}

void CDocTemplate::AddDocument(CDocument *pDoc) { pDoc->m_pDocTemplate = this; }

void CDocTemplate::RemoveDocument(CDocument *pDoc)
{
    // The test keeps a link to another template from being cleared.
    if (pDoc->m_pDocTemplate == this)
        pDoc->m_pDocTemplate = nullptr;
}

CDocument *CDocTemplate::CreateNewDocument()
{
    if (!m_pDocClass)
        return nullptr;
    auto *pDocument = static_cast<CDocument *>(m_pDocClass->CreateObject());
    if (!pDocument)
        return nullptr;
    // The derived AddDocument runs here, so the template already holds the document when the
    // caller gets it.
    AddDocument(pDocument);
    return pDocument;
}

CFrameWnd *CDocTemplate::CreateNewFrame(CDocument *pDoc, CFrameWnd *pOther)
{
    CCreateContext context;
    // The context lives only for this call; LoadFrame gets it so that the frame can create its
    // view for pDoc.
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    if (!m_pFrameClass)
        return nullptr;
    auto *pFrame = static_cast<CFrameWnd *>(m_pFrameClass->CreateObject());
    if (!pFrame)
        return nullptr;
    if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
        return nullptr;  // the frame deleted itself
    return pFrame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd *pFrame, CDocument *pDoc, BOOL bMakeVisible)
{
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

BOOL CDocTemplate::SaveAllModified()
{
    for (POSITION pos = GetFirstDocPosition(); pos;) {
        CDocument *pDoc = GetNextDoc(pos);
        if (!pDoc->SaveModified())
            return FALSE;
    }
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    for (POSITION pos = GetFirstDocPosition(); pos;) {
        // The position moves on before the close, since closing may take the document off the
        // list.
        CDocument *pDoc = GetNextDoc(pos);
        pDoc->OnCloseDocument();
    }
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCTSTR lpszPathName, CDocument *&rpDocMatch)
{
    rpDocMatch = nullptr;
    for (POSITION pos = GetFirstDocPosition(); pos;) {
        CDocument *pDoc = GetNextDoc(pos);
        // An open document is looked for before the extension is, as this rating ends the search
        // in CDocManager::OpenDocumentFile.
        if (AfxComparePath(pDoc->GetPathName(), lpszPathName)) {
            rpDocMatch = pDoc;
            return yesAlreadyOpen;
        }
    }
    CString strFilterExt;
    if (GetDocString(strFilterExt, CDocTemplate::filterExt) && !strFilterExt.IsEmpty()) {
        const CString path(lpszPathName);
        const int dot = path.ReverseFind(L'.');
        const int slash = path.ReverseFind(L'/');
        // A dot before the last slash belongs to a folder: /a.b/file has no extension. For
        // /a/x.VEC, ext is .VEC, which matches *.vec once the star is stripped, as case is
        // ignored.
        if (dot > slash && dot >= 0) {
            const CString ext = path.Mid(dot);
            // Several extensions may be listed, separated by semicolons.
            int start = 0;
            for (CString one = strFilterExt.Tokenize(L";", start); !one.IsEmpty(); one = strFilterExt.Tokenize(L";", start)) {
                one.Trim();
                if (one.Left(1) == L"*")
                    one = one.Mid(1);
                if (ext.CompareNoCase(one) == 0)
                    return yesAttemptNative;
            }
        }
    }
    // Even an unknown extension gets a rating, so a template can still try the file.
    return yesAttemptForeign;
}

BOOL CDocTemplate::OnCmdMsg(UINT nID, int nCode, void *pExtra, AFX_CMDHANDLERINFO *pHandlerInfo)
{
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---------------------------------------------------------------------------

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass *pDocClass, CRuntimeClass *pFrameClass,
                                       CRuntimeClass *pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    // The close happens here and not in the base destructor, by which time the overrides of this
    // class no longer run.
    if (m_pOnlyDoc)
        m_pOnlyDoc->OnCloseDocument();
}

void CSingleDocTemplate::AddDocument(CDocument *pDoc)
{
    CDocTemplate::AddDocument(pDoc);
    m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument *pDoc)
{
    CDocTemplate::RemoveDocument(pDoc);
    if (m_pOnlyDoc == pDoc)
        m_pOnlyDoc = nullptr;
}

POSITION CSingleDocTemplate::GetFirstDocPosition() const
{
    // The 1 is only a non-null mark and must not be used as an address. GetNextDoc clears it, so a
    // walk makes one round.
    return m_pOnlyDoc ? reinterpret_cast<POSITION>(static_cast<intptr_t>(1)) : nullptr;
}

CDocument *CSingleDocTemplate::GetNextDoc(POSITION &rPos) const
{
    CDocument *pDoc = rPos ? m_pOnlyDoc : nullptr;
    rPos = nullptr;
    return pDoc;
}

CDocument *CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    CDocument *pDocument = m_pOnlyDoc;
    CFrameWnd *pFrame = nullptr;
    bool created = false;
    if (pDocument) {
        // The one document is reused: its changes are saved or dropped first.
        if (!pDocument->SaveModified())
            return nullptr;
        CView *pView = nullptr;
        POSITION pos = pDocument->GetFirstViewPosition();
        if (pos)
            pView = pDocument->GetNextView(pos);
        // A reused document without a view gives no frame, and a new one is created below.
        pFrame = pView ? pView->GetParentFrame() : nullptr;
    } else {
        pDocument = CreateNewDocument();
        created = true;
    }
    if (!pDocument) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        return nullptr;
    }
    if (!pFrame) {
        const BOOL bAutoDelete = pDocument->m_bAutoDelete;
        // With the flag off, a frame that fails can't take the document with it, so pDocument
        // stays valid for the lines after.
        pDocument->m_bAutoDelete = FALSE;
        pFrame = CreateNewFrame(pDocument, nullptr);
        pDocument->m_bAutoDelete = bAutoDelete;
        if (!pFrame) {
            AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
            // Only a document made in this call is deleted; a reused one stays with the template.
            if (created)
                delete pDocument;
            return nullptr;
        }
    }
    if (!lpszPathName) {
        SetDefaultTitle(pDocument);
        if (!pDocument->OnNewDocument()) {
            if (created)
                pFrame->DestroyWindow();
            return nullptr;
        }
    } else {
        CWaitCursor wait;
        const BOOL bWasModified = pDocument->IsModified();
        // Clearing the flag turns it into a probe: after a failed load, IsModified tells whether
        // the load had already touched the document.
        pDocument->SetModifiedFlag(FALSE);
        if (!pDocument->OnOpenDocument(lpszPathName)) {
            if (created) {
                pFrame->DestroyWindow();
            } else if (!pDocument->IsModified()) {
                // The old contents are intact, so their former flag comes back.
                pDocument->SetModifiedFlag(bWasModified);
            } else {
                // The load has changed the old contents, so the document starts afresh under the
                // default title. The caller still gets null, as the file was not opened.
                SetDefaultTitle(pDocument);
                if (!pDocument->OnNewDocument())
                    return nullptr;
            }
            return nullptr;
        }
        pDocument->SetPathName(lpszPathName);
    }
    CWinThread *pThread = AfxGetThread();
    // A main window set earlier is kept.
    if (created && pThread && !pThread->m_pMainWnd)
        pThread->m_pMainWnd = pFrame;
    // This comes last so that the first update finds the contents in place.
    InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
    return pDocument;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument *pDocument)
{
    CString title;
    // Tries the template's own name, then the application's untitled string, then the framework's.
    if (!GetDocString(title, docName) || title.IsEmpty())
        if (!title.LoadString(AFX_IDS_UNTITLED))
            AfxLoadFrameworkString(AFX_IDS_UNTITLED, title);
    pDocument->SetTitle(title);
}

// ---------------------------------------------------------------------------

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, CRuntimeClass *pDocClass, CRuntimeClass *pFrameClass,
                                     CRuntimeClass *pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
    // AddDocTemplate calls this again later; the handle tests in LoadTemplate keep the menu and
    // accelerator table from being loaded twice.
    LoadTemplate();
}

CMultiDocTemplate::~CMultiDocTemplate()
{
    while (!m_docList.IsEmpty()) {
        auto *pDoc = static_cast<CDocument *>(m_docList.GetHead());
        pDoc->OnCloseDocument();
        // A close is expected to take the document off the list through RemoveDocument. One still
        // at the head is removed here, or the loop would never end.
        if (!m_docList.IsEmpty() && m_docList.GetHead() == pDoc)
            m_docList.RemoveHead();
    }
    // This template loaded the menu and accelerator table and owns them, so the handles are of no
    // use to others after this.
    if (m_hMenuShared)
        ::DestroyMenu(m_hMenuShared);
    if (m_hAccelTable)
        ::DestroyAcceleratorTable(m_hAccelTable);
}

void CMultiDocTemplate::LoadTemplate()
{
    CDocTemplate::LoadTemplate();
    HINSTANCE hInst = AfxGetResourceHandle();
    if (!m_hMenuShared)
        m_hMenuShared = ::LoadMenuW(hInst, MAKEINTRESOURCEW(m_nIDResource));
    if (!m_hAccelTable)
        m_hAccelTable = ::LoadAcceleratorsW(hInst, MAKEINTRESOURCEW(m_nIDResource));
}

void CMultiDocTemplate::AddDocument(CDocument *pDoc)
{
    CDocTemplate::AddDocument(pDoc);
    m_docList.AddTail(pDoc);
}

void CMultiDocTemplate::RemoveDocument(CDocument *pDoc)
{
    CDocTemplate::RemoveDocument(pDoc);
    if (POSITION pos = m_docList.Find(pDoc))
        m_docList.RemoveAt(pos);
}

POSITION CMultiDocTemplate::GetFirstDocPosition() const { return m_docList.GetHeadPosition(); }

CDocument *CMultiDocTemplate::GetNextDoc(POSITION &rPos) const
{
    // rPos must not be null here, unlike in the single document version, which accepts it.
    return static_cast<CDocument *>(m_docList.GetNext(rPos));
}

CDocument *CMultiDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    CDocument *pDocument = CreateNewDocument();
    if (!pDocument) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        return nullptr;
    }
    const BOOL bAutoDelete = pDocument->m_bAutoDelete;
    pDocument->m_bAutoDelete = FALSE;   // the frame failing must not delete it
    CFrameWnd *pFrame = CreateNewFrame(pDocument, nullptr);
    pDocument->m_bAutoDelete = bAutoDelete;
    if (!pFrame) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        // No frame was returned to take over the document, so it is freed here.
        delete pDocument;
        return nullptr;
    }
    if (!lpszPathName) {
        SetDefaultTitle(pDocument);
        if (!pDocument->OnNewDocument()) {
            pFrame->DestroyWindow();
            return nullptr;
        }
        // Counted only after success, so a failed attempt leaves its number for the next document.
        ++m_nUntitledCount;
    } else {
        CWaitCursor wait;
        if (!pDocument->OnOpenDocument(lpszPathName)) {
            pFrame->DestroyWindow();
            return nullptr;
        }
        pDocument->SetPathName(lpszPathName);
    }
    InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
    return pDocument;
}

void CMultiDocTemplate::SetDefaultTitle(CDocument *pDocument)
{
    CString title;
    if (GetDocString(title, docName) && !title.IsEmpty()) {
        CString number;
        // With the name Drawing and a count of 0 the title is Drawing1. The untitled fallback
        // below gets no number.
        number.Format(L"%u", m_nUntitledCount + 1);
        title += number;
    } else if (!title.LoadString(AFX_IDS_UNTITLED)) {
        AfxLoadFrameworkString(AFX_IDS_UNTITLED, title);
    }
    pDocument->SetTitle(title);
}
