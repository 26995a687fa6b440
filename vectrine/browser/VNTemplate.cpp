#include "browser/VNTemplate.h"

#include "importexport/import/CADImporter.h"
#include "model/document/VectrineDoc.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CVNTemplate, CMultiDocTemplate)

CVNTemplate::CVNTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                         CRuntimeClass* pViewClass)
    : CMultiDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass), m_nIDDocStrings(nIDResource)
{
}

BOOL CVNTemplate::LoadDocStrings(UINT nIDStrings)
{
    CString strings;
    if (!strings.LoadString(nIDStrings))
        return FALSE;
    m_strDocStrings = strings;
    m_nIDDocStrings = nIDStrings;
    return TRUE;
}

void CVNTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString title;
    if (GetDocString(title, docName) && !title.IsEmpty()) {
        CString number;
        number.Format(L"%u", m_nUntitledCount + 1);
        title += number;
    } else if (!title.LoadString(AFX_IDS_UNTITLED)) {
        AfxLoadFrameworkString(AFX_IDS_UNTITLED, title);
    }
    pDocument->SetTitle(title);
}

void CVNTemplate::MakeUntitled(CDocument* pDocument)
{
    SetDefaultTitle(pDocument);
    ++m_nUntitledCount;
}

CDocument* CVNTemplate::FindOpenDocument(LPCTSTR lpszPathName) const
{
    if (!lpszPathName || !*lpszPathName)
        return nullptr;
    for (POSITION pos = GetFirstDocPosition(); pos;) {
        CDocument* pDoc = GetNextDoc(pos);
        if (pDoc->GetPathName() == lpszPathName)
            return pDoc;
    }
    return nullptr;
}

BOOL CVNTemplate::ActivateDocument(CDocument* pDocument) const
{
    BOOL found = FALSE;
    for (POSITION pos = pDocument ? pDocument->GetFirstViewPosition() : nullptr; pos;) {
        CView* pView = pDocument->GetNextView(pos);
        if (CFrameWnd* pFrame = pView->GetParentFrame()) {
            pFrame->ActivateFrame();
            found = TRUE;
        }
    }
    return found;
}

void CVNTemplate::SetServerInfo(UINT nIDOleEmbedding, UINT nIDOleInPlaceServer)
{
    m_nIDServerResource = nIDOleEmbedding;
    m_nIDInPlaceResource = nIDOleInPlaceServer;
}

bool CVNTemplate::IsCADDrawing(LPCTSTR lpszPathName)
{
    if (lpszPathName == nullptr)
        return false;
    const CString path(lpszPathName);
    const int dot = path.ReverseFind(L'.');
    if (dot < 0 || dot < std::max(path.ReverseFind(L'/'), path.ReverseFind(L'\\')))
        return false;
    const CString extension = path.Mid(dot + 1);
    // The library's list, separated by semicolons.
    CString list(CCADImporter::GetExtensions());
    int at = 0;
    for (CString item = list.Tokenize(L";", at); at >= 0; item = list.Tokenize(L";", at))
        if (!item.IsEmpty() && item.CompareNoCase(extension) == 0)
            return true;
    return false;
}

CDocument* CVNTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    if (!IsCADDrawing(lpszPathName)) {
        CDocument* pDocument = CMultiDocTemplate::OpenDocumentFile(lpszPathName, bMakeVisible);
        // Another program's file (PDF) opens as a new untitled drawing: nothing
        // ties it to the file, so a save asks for a name.
        if (auto* pDoc = dynamic_cast<CVectrineDoc*>(pDocument); pDoc != nullptr && pDoc->GetOrigin() == CVectrineDoc::OriginImported)
            pDoc->MakeUntitled();
        return pDocument;
    }
    CString error;
    CDocument* pDocument = OpenCADDrawing(lpszPathName, bMakeVisible, error);
    if (pDocument == nullptr && !error.IsEmpty())
        AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    return pDocument;
}

CDocument* CVNTemplate::OpenCADDrawing(LPCTSTR lpszPathName, BOOL bMakeVisible, CString& error)
{
    error.Empty();
    CWaitCursor wait;
    CCADImporter importer;
    CWnd* pMain = AfxGetMainWnd();
    if (!importer.Load(pMain != nullptr ? pMain->GetSafeHwnd() : nullptr, lpszPathName)) {
        error = importer.GetError();
        return nullptr;
    }
    // A new untitled drawing, filled by the importer; destroying it finishes
    // the document.
    CDocument* pDocument = CMultiDocTemplate::OpenDocumentFile(nullptr, bMakeVisible);
    if (auto* pDoc = dynamic_cast<CVectrineDoc*>(pDocument)) {
        importer.ApplyTo(pDoc);
        pDoc->SetModifiedFlag(TRUE);
    }
    return pDocument;
}
