/*
 * Decides how documents are opened, titled and found again within MFC's multi-document framework.
 * A path is first tested against the CAD extensions: a match is read by the importer and poured
 * into a new untitled document, while other paths, and none at all, take the framework's route.
 * Titles combine the document strings, which can be swapped at run time, with the framework's
 * running count m_nUntitledCount. Finding an open document and reloading one share the walk over
 * its views that refreshes the frames.
 */
#include "browser/VNTemplate.h"

#include "importexport/import/CADImporter.h"
#include "model/document/VectrineDoc.h"
#include "model/settings/Preferences.h"

#include <Vectrine/BrowserRes.h>

#include <Common/FileName.h>

#include <vnpath.h>

IMPLEMENT_DYNAMIC(CVNTemplate, CMultiDocTemplate)

CVNTemplate::CVNTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                         CRuntimeClass* pViewClass)
    : CMultiDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass), m_nIDDocStrings(nIDResource)
{
}

BOOL CVNTemplate::GetDocString(CString& rString, DocStringIndex index) const
{
    // The main frame's title is its own, whatever the strings hold.
    if (index == windowTitle)
        return FALSE;
    return CMultiDocTemplate::GetDocString(rString, index);
}

BOOL CVNTemplate::LoadDocStrings(UINT nIDStrings)
{
    CString strings;
    if (!strings.LoadString(nIDStrings) || strings.IsEmpty())
        return FALSE;
    SwapDocStrings(strings);
    // Recorded after the text was accepted, so a failed load keeps the old text and the old id
    // together. SwapDocStrings called by itself leaves the id as it was.
    m_nIDDocStrings = nIDStrings;
    return TRUE;
}

CString CVNTemplate::LoadDocString(UINT nIDStrings)
{
    // Copied first, because a successful load overwrites the member.
    const CString before = m_strDocStrings;
    return LoadDocStrings(nIDStrings) ? before : CString();
}

CString CVNTemplate::SwapDocStrings(const CString& strings)
{
    if (strings.IsEmpty())
        return CString();
    CString before = m_strDocStrings;
    m_strDocStrings = strings;
    return before;
}

void CVNTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString title;
    if (GetDocString(title, docName) && !title.IsEmpty()) {
        CString number;
        // The count is read but not raised here: with "Drawing" and a count of 3 the title is
        // "Drawing4".
        number.Format(L"%u", m_nUntitledCount + 1);
        title += number;
    } else if (!title.LoadString(AFX_IDS_UNTITLED)) {
        AfxLoadFrameworkString(AFX_IDS_UNTITLED, title);
    }
    pDocument->SetTitle(title);
}

void CVNTemplate::MakeUntitled(CDocument* pDocument) { SetNumberedTitle(pDocument, m_nUntitledCount + 1); }

void CVNTemplate::SetNumberedTitle(CDocument* pDocument, UINT number)
{
    CString title;
    if (GetDocString(title, docName) && !title.IsEmpty()) {
        CString digits;
        digits.Format(L"%u", number);
        title += digits;
    } else if (!title.LoadString(AFX_IDS_UNTITLED)) {
        AfxLoadFrameworkString(AFX_IDS_UNTITLED, title);
    }
    pDocument->SetTitle(title);
    // Rises by one whatever number was given: number 9 at a count of 3 leaves the count at 4.
    ++m_nUntitledCount;
}

CDocument* CVNTemplate::FindOpenDocument(LPCTSTR lpszPathName)
{
    if (!lpszPathName || !*lpszPathName)
        return nullptr;
    for (POSITION pos = GetFirstDocPosition(); pos;) {
        CDocument* pDoc = GetNextDoc(pos);
        // A document without a file has an empty path, which IsSamePath refuses, so untitled
        // documents do not match.
        if (IsSamePath(pDoc->GetPathName(), lpszPathName)) {
            ReinitialiseFrames(pDoc, FALSE);
            return pDoc;
        }
    }
    return nullptr;
}

bool CVNTemplate::IsSamePath(LPCTSTR lpszFirst, LPCTSTR lpszSecond)
{
    if (lpszFirst == nullptr || lpszSecond == nullptr || *lpszFirst == 0 || *lpszSecond == 0)
        return false;
    // Documents keep their paths in full form; a dialog gives its own.
    wchar_t first[4096], second[4096];
    // A relative path is completed from the current directory before the comparison. Where no full
    // form can be made, the text is compared as given.
    const CString a = AfxFullPath(first, lpszFirst) ? CString(first) : CString(lpszFirst);
    const CString b = AfxFullPath(second, lpszSecond) ? CString(second) : CString(lpszSecond);
    return a.CompareNoCase(b) == 0;
}

BOOL CVNTemplate::ReloadDocument(CDocument* pDocument)
{
    if (pDocument == nullptr || pDocument->GetPathName().IsEmpty())
        return FALSE;
    // An own copy keeps the argument valid should the read replace the document's path.
    const CString path = pDocument->GetPathName();
    if (!pDocument->OnOpenDocument(path))
        return FALSE;
    ReinitialiseFrames(pDocument, TRUE);
    return TRUE;
}

// Frames are reached through the views, so a frame holding two views is handled twice. With FALSE,
// MFC refreshes the frame's title and counts; with TRUE it also sends the views their initial
// update and activates the frame. A null document does nothing.
void CVNTemplate::ReinitialiseFrames(CDocument* pDocument, BOOL bMakeVisible)
{
    for (POSITION pos = pDocument ? pDocument->GetFirstViewPosition() : nullptr; pos;) {
        CView* pView = pDocument->GetNextView(pos);
        if (CFrameWnd* pFrame = pView->GetSafeHwnd() ? pView->GetParentFrame() : nullptr)
            InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
    }
}

BOOL CVNTemplate::ActivateDocument(CDocument* pDocument) const
{
    BOOL found = FALSE;
    for (POSITION pos = pDocument ? pDocument->GetFirstViewPosition() : nullptr; pos;) {
        CView* pView = pDocument->GetNextView(pos);
        if (CFrameWnd* pFrame = pView->GetParentFrame()) {
            // The loop goes on after a hit, so the other frames of the document come up too, in
            // view order.
            pFrame->ActivateFrame();
            found = TRUE;
        }
    }
    return found;
}

// Just remembers the two ids; no menu or accelerator table is loaded here.
void CVNTemplate::SetServerInfo(UINT nIDOleEmbedding, UINT nIDOleInPlaceServer)
{
    m_nIDServerResource = nIDOleEmbedding;
    m_nIDInPlaceResource = nIDOleInPlaceServer;
}

bool CVNTemplate::IsCADDrawing(LPCTSTR lpszPathName)
{
    if (lpszPathName == nullptr)
        return false;
    const CString extension = QCFileName::GetExt(lpszPathName);
    if (extension.IsEmpty())
        return false;
    // The preference's extensions, without dots, separated by blanks.
    const CString list = CPreferences::Files().GetAutocadExtns();
    int at = 0;
    // Tokenize sets the position to -1 once the pieces run out, which ends the loop. With the list
    // "dwg dxf", plan.DXF matches on the second round; an empty list matches nothing.
    for (CString item = list.Tokenize(L" ", at); at >= 0; item = list.Tokenize(L" ", at))
        if (item.CompareNoCase(extension) == 0)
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
    // An empty error with no document means the drawing was read but the framework made no
    // document, so there is no import message to show.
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
    // The file is read before a document exists, so a failed read leaves no empty window behind.
    if (!importer.Load(pMain != nullptr ? pMain->GetSafeHwnd() : nullptr, lpszPathName)) {
        CString format;
        if (!format.LoadString(IDS_CAD_LOAD_FAILED))
            format = L"%s";
        error.Format(format, VnDisplayPath(lpszPathName).c_str());
        // What the reader found, below the file's name.
        if (!importer.GetError().IsEmpty())
            error += L"\n" + importer.GetError();
        return nullptr;
    }
    // A new untitled drawing, filled by the importer; destroying it finishes
    // the document.
    CDocument* pDocument = CMultiDocTemplate::OpenDocumentFile(nullptr, bMakeVisible);
    if (auto* pDoc = dynamic_cast<CVectrineDoc*>(pDocument)) {
        importer.ApplyTo(pDoc);
        // Set after the import, because the content is not yet in any file of the document's own
        // and closing should offer to save it.
        pDoc->SetModifiedFlag(TRUE);
    }
    return pDocument;
}
