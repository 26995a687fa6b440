/*
 * Keeps the list of document templates, uses it to create, open, save and close documents, and
 * holds the path helpers this needs. To open a file, the path is made absolute, the templates rate
 * it, and the best one opens it, unless the document is open already and is just brought to the
 * front. The file dialog's filters are built from the templates' strings, which AddDocTemplate
 * loads before a template joins the list. Paths are compared as text after AfxFullPath has brought
 * them to one form.
 */
#include "afxwin.h"
#include <commdlg.h>
#include <climits>
#include <cwctype>
#include <vector>
#include <cstdlib>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CDocManager, CObject)

CDocManager::CDocManager() = default;

CDocManager::~CDocManager()
{
    while (!m_templateList.IsEmpty()) {
        auto *pTemplate = static_cast<CDocTemplate *>(m_templateList.RemoveHead());
        // Templates not marked for auto delete stay with whoever made them and are only dropped
        // from the list.
        if (pTemplate->m_bAutoDelete)
            delete pTemplate;
    }
}

void CDocManager::AddDocTemplate(CDocTemplate *pTemplate)
{
    // A second add of the same template is ignored, so the destructor can't delete it twice.
    if (!pTemplate || m_templateList.Find(pTemplate))
        return;
    pTemplate->LoadTemplate();
    m_templateList.AddTail(pTemplate);
}

CDocument *CDocManager::OpenDocumentFile(LPCTSTR lpszFileName)
{
    if (!lpszFileName || !*lpszFileName)
        return nullptr;
    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    CDocTemplate *pBestTemplate = nullptr;
    CDocument *pOpenDocument = nullptr;
    wchar_t full[4096];
    CString path = AfxFullPath(full, lpszFileName) ? CString(full) : CString(lpszFileName);
    for (POSITION pos = m_templateList.GetHeadPosition(); pos;) {
        auto *pTemplate = static_cast<CDocTemplate *>(m_templateList.GetNext(pos));
        CDocument *pMatch = nullptr;
        const CDocTemplate::Confidence match = pTemplate->MatchDocType(path, pMatch);
        // Only a strictly better rating replaces the choice, so on a tie the template added first
        // wins. That settles where a file goes when several templates rate it yesAttemptForeign.
        if (match > bestMatch) {
            bestMatch = match;
            pBestTemplate = pTemplate;
        }
        if (match == CDocTemplate::yesAlreadyOpen) {
            pOpenDocument = pMatch;
            break;
        }
    }
    if (pOpenDocument) {
        // An open document comes to the front instead of opening twice.
        POSITION pos = pOpenDocument->GetFirstViewPosition();
        if (pos) {
            CView *pView = pOpenDocument->GetNextView(pos);
            if (CFrameWnd *pFrame = pView->GetParentFrame()) {
                pFrame->ActivateFrame();
                // When the document's frame is not the main window itself, the main window is
                // activated as well.
                if (CFrameWnd *pAppFrame = static_cast<CFrameWnd *>(AfxGetApp()->m_pMainWnd); pAppFrame && pAppFrame != pFrame)
                    pAppFrame->ActivateFrame();
            }
        }
        return pOpenDocument;
    }
    if (!pBestTemplate) {
        AfxMessageBox(AFX_IDP_FAILED_TO_OPEN_DOC);
        return nullptr;
    }
    return pBestTemplate->OpenDocumentFile(path);
}

BOOL CDocManager::SaveAllModified()
{
    for (POSITION pos = m_templateList.GetHeadPosition(); pos;) {
        auto *pTemplate = static_cast<CDocTemplate *>(m_templateList.GetNext(pos));
        // One refusal stops the round, and later templates are not asked.
        if (!pTemplate->SaveAllModified())
            return FALSE;
    }
    return TRUE;
}

void CDocManager::CloseAllDocuments(BOOL bEndSession)
{
    for (POSITION pos = m_templateList.GetHeadPosition(); pos;) {
        auto *pTemplate = static_cast<CDocTemplate *>(m_templateList.GetNext(pos));
        pTemplate->CloseAllDocuments(bEndSession);
    }
}

int CDocManager::GetOpenDocumentCount()
{
    int nOpen = 0;
    for (POSITION pos = m_templateList.GetHeadPosition(); pos;) {
        auto *pTemplate = static_cast<CDocTemplate *>(m_templateList.GetNext(pos));
        // GetNextDoc is called only to advance posDoc; its result isn't needed.
        for (POSITION posDoc = pTemplate->GetFirstDocPosition(); posDoc; pTemplate->GetNextDoc(posDoc))
            ++nOpen;
    }
    return nOpen;
}

namespace {

// "Drawings (*.vec)|*.vec|" pairs in the dialog's own form, with \0 between.
void AppendFilter(CString &filter, CDocTemplate *pTemplate, CString *pstrDefaultExt)
{
    CString filterName, filterExt;
    // A template lacking either string adds no filter and offers no default extension.
    if (!pTemplate->GetDocString(filterExt, CDocTemplate::filterExt) || filterExt.IsEmpty()
        || !pTemplate->GetDocString(filterName, CDocTemplate::filterName) || filterName.IsEmpty())
        return;
    CString patterns;
    int start = 0;
    for (CString ext = filterExt.Tokenize(L";", start); !ext.IsEmpty(); ext = filterExt.Tokenize(L";", start)) {
        ext.Trim();
        if (ext.Left(1) != L"*")
            ext = L"*" + ext;
        if (!patterns.IsEmpty())
            patterns += L";";
        patterns += ext;
        // For .vec;.svg the patterns become *.vec;*.svg, and Mid(2) strips the star and dot to
        // leave vec. Later extensions and templates find the string filled and leave it.
        if (pstrDefaultExt && pstrDefaultExt->IsEmpty())
            *pstrDefaultExt = ext.Mid(2);
    }
    filter += filterName;
    filter += L'\n';
    filter += patterns;
    filter += L'\n';
}

} // namespace

BOOL CDocManager::DoPromptFileName(CString &fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                   CDocTemplate *pTemplate)
{
    CString title;
    // The application's own string comes first; the framework's is the fallback.
    if (!title.LoadString(nIDSTitle))
        AfxLoadFrameworkString(nIDSTitle, title);
    CString filter, defaultExt;
    if (pTemplate) {
        AppendFilter(filter, pTemplate, &defaultExt);
    } else {
        for (POSITION pos = m_templateList.GetHeadPosition(); pos;)
            AppendFilter(filter, static_cast<CDocTemplate *>(m_templateList.GetNext(pos)), &defaultExt);
    }
    CString allFilter;
    if (!allFilter.LoadString(AFX_IDS_ALLFILTER))
        AfxLoadFrameworkString(AFX_IDS_ALLFILTER, allFilter);
    // The two closing newlines become the double zero that ends a filter list. Newlines stand in
    // until then because a zero inside a literal would cut the text short when it is appended.
    filter += allFilter + L"\n*.*\n\n";
    // The filter string's separators become the terminators the dialog reads.
    std::vector<wchar_t> filterChars(filter.GetString(), filter.GetString() + filter.GetLength() + 1);
    for (wchar_t &c : filterChars)
        if (c == L'\n')
            c = 0;
    std::vector<wchar_t> file(4096, 0);
    // The copy stops one short of the buffer, so its last zero ends even a name that is too long.
    wcsncpy(file.data(), fileName, file.size() - 1);
    OPENFILENAMEW ofn {};
    ofn.lStructSize = sizeof(ofn);
    CWnd *pMainWnd = AfxGetMainWnd();
    ofn.hwndOwner = pMainWnd ? pMainWnd->GetSafeHwnd() : nullptr;
    ofn.lpstrFilter = filterChars.data();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrTitle = title;
    ofn.Flags = lFlags | OFN_EXPLORER | (bOpenFileDialog ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT);
    ofn.lpstrDefExt = defaultExt.IsEmpty() ? nullptr : defaultExt.GetString();
    const BOOL bResult = bOpenFileDialog ? ::GetOpenFileNameW(&ofn) : ::GetSaveFileNameW(&ofn);
    // On cancel or failure fileName keeps its old value.
    if (bResult)
        fileName = file.data();
    return bResult;
}

void CDocManager::OnFileNew()
{
    if (m_templateList.IsEmpty()) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        return;
    }
    // With several document types the first is made; choosing among them
    // belongs to the dialog layer's new-type dialog.
    auto *pTemplate = static_cast<CDocTemplate *>(m_templateList.GetHead());
    // A null path asks for a new, untitled document.
    pTemplate->OpenDocumentFile(nullptr);
}

void CDocManager::OnFileOpen()
{
    CString newName;
    if (!DoPromptFileName(newName, AFX_IDS_OPENFILE, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr))
        return;
    AfxGetApp()->OpenDocumentFile(newName);
}

BOOL CDocManager::OnDDECommand(LPTSTR) { return FALSE; }

// ---------------------------------------------------------------------------
// Paths

BOOL AFXAPI AfxFullPath(LPTSTR lpszPathOut, LPCTSTR lpszFileIn)
{
    // lpszPathOut must have room for 4096 characters. For C:\a\..\b.vec the result is /b.vec: the
    // drive goes, and a is added and then removed again by the part after it.
    if (!lpszPathOut || !lpszFileIn)
        return FALSE;
    CString path(lpszFileIn);
    path.Replace(L'\\', L'/');
    // A drive letter is the root here, as the file dialogs give paths ("C:\..."):
    // "C:/x" and "C:x" are both the absolute "/x".
    if (path.GetLength() >= 2 && path[1] == L':' && iswalpha(path[0])) {
        path = path.Mid(2);
        if (path.Left(1) != L"/")
            path = L"/" + path;
    }
    if (path.Left(1) != L"/") {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof(cwd)))
            path = CString(cwd) + L"/" + path;
    }
    // Drop "." and resolve ".." by the text, without touching the disk.
    CStringArray parts;
    int start = 0;
    for (CString part = path.Tokenize(L"/", start); start >= 0; part = path.Tokenize(L"/", start)) {
        if (part.IsEmpty() || part == L".")
            continue;
        // At the root there is nothing to remove and the part is just dropped, so /../a gives /a.
        if (part == L"..") {
            if (parts.GetSize() > 0)
                parts.RemoveAt(parts.GetSize() - 1);
            continue;
        }
        parts.Add(part);
    }
    CString result;
    for (INT_PTR i = 0; i < parts.GetSize(); ++i)
        result += L"/" + parts[i];
    if (result.IsEmpty())
        result = L"/";
    // A result that would not fit with its terminator is refused: the caller gets the input text,
    // cut to 4095 characters, and FALSE.
    if (result.GetLength() >= 4096) {
        wcsncpy(lpszPathOut, lpszFileIn, 4095);
        lpszPathOut[4095] = 0;
        return FALSE;
    }
    wcscpy(lpszPathOut, result);
    return TRUE;
}

BOOL AFXAPI AfxComparePath(LPCTSTR lpszPath1, LPCTSTR lpszPath2)
{
    if (!lpszPath1 || !lpszPath2)
        return FALSE;
    wchar_t full1[4096], full2[4096];
    // Both sides are made absolute first, so a.vec and ./a.vec are equal. The comparison heeds
    // case, so a.vec and A.vec are not.
    AfxFullPath(full1, lpszPath1);
    AfxFullPath(full2, lpszPath2);
    return wcscmp(full1, full2) == 0;
}

UINT AFXAPI AfxGetFileTitle(LPCTSTR lpszPathName, LPTSTR lpszTitle, UINT nMax)
{
    if (!lpszPathName)
        return 0;
    CString path(lpszPathName);
    path.Replace(L'\\', L'/');
    const CString title = path.Mid(path.ReverseFind(L'/') + 1);
    // The result is the size needed, counting the terminator: 6 for /tmp/a.vec. With a smaller
    // nMax nothing is copied and the same size comes back. Zero means the title was copied, or
    // that the path was null.
    if (!lpszTitle)
        return static_cast<UINT>(title.GetLength() + 1);
    if (static_cast<UINT>(title.GetLength()) + 1 > nMax)
        return static_cast<UINT>(title.GetLength() + 1);
    wcscpy(lpszTitle, title);
    return 0;
}
