#include "browser/VNTemplate.h"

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
