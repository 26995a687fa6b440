// The document template of the program: drawings and animations share one
// template whose document strings switch between the two kinds.
#pragma once

#include <afxwin.h>

#include "model/host/UntitledTemplate.h"

class CVNTemplate : public CMultiDocTemplate, public IUntitledTemplate
{
    DECLARE_DYNAMIC(CVNTemplate)
public:
    CVNTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);

    // The fields of the document strings but the window title (index 0),
    // which the main frame keeps: false for it and for a missing field.
    BOOL GetDocString(CString& rString, DocStringIndex index) const override;

    // Loads the document strings of a string resource: 128 for drawings,
    // 905 for animations. False (strings unchanged) when there is none.
    BOOL LoadDocStrings(UINT nIDStrings);
    // The same, answering the strings it replaced (empty when the resource
    // did not load and nothing changed).
    CString LoadDocString(UINT nIDStrings);
    // Takes a new set of document strings and answers the old one; an empty
    // text changes nothing and answers an empty text.
    CString SwapDocStrings(const CString& strings);
    UINT GetDocStringsId() const { return m_nIDDocStrings; }

    // The document-name string and the next number ("Drawing1"), or the
    // framework's "Untitled". A new document counts up once it is made.
    void SetDefaultTitle(CDocument* pDocument) override;
    // The next untitled title for a document that stops having a file, and
    // counts up.
    void MakeUntitled(CDocument* pDocument) override;
    // How many untitled documents were numbered: the next is one more.
    UINT GetUntitledCount() const { return m_nUntitledCount; }
    // An untitled document that becomes something else gives its number
    // back (the count never goes below none).
    void LowerUntitledCount()
    {
        if (m_nUntitledCount > 0)
            --m_nUntitledCount;
    }
    // Names the document by the document-name string and the number
    // ("Drawing4"), or "Untitled" without one, and counts up.
    void SetNumberedTitle(CDocument* pDocument, UINT number);
    // The open document of that path, compared without regard to case, with
    // its frames brought up to date (not shown); none without one.
    CDocument* FindOpenDocument(LPCTSTR lpszPathName);
    // Whether two paths name one file, in whichever form each is written,
    // compared without regard to case.
    static bool IsSamePath(LPCTSTR lpszFirst, LPCTSTR lpszSecond);
    // Brings the document's frames up; false when it has none.
    BOOL ActivateDocument(CDocument* pDocument) const;

    // Reads the document again from its own file; on success every frame
    // showing it starts over. False when the read fails.
    virtual BOOL ReloadDocument(CDocument* pDocument);
    // Runs the initial update of every frame showing the document.
    virtual void ReinitialiseFrames(CDocument* pDocument, BOOL bMakeVisible);

    // A CAD drawing opens as a new untitled document filled by the CAD
    // importer; anything else as the framework opens it.
    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    // True for a file whose extension the preferences list as a CAD
    // drawing's, compared without regard to case.
    static bool IsCADDrawing(LPCTSTR lpszPathName);
    // Reads the drawing and, when it reads, makes the new document from it;
    // otherwise no document, and the message to show in error.
    CDocument* OpenCADDrawing(LPCTSTR lpszPathName, BOOL bMakeVisible, CString& error);

    // OLE server resources: the menu and accelerators of an embedded
    // document (0 for none), and of in-place editing.
    void SetServerInfo(UINT nIDOleEmbedding, UINT nIDOleInPlaceServer = 0);
    UINT GetEmbeddingResource() const { return m_nIDServerResource; }

private:
    UINT m_nIDDocStrings;
    UINT m_nIDServerResource { 0 };
    UINT m_nIDInPlaceResource { 0 };
};
