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

    // Loads the document strings of a string resource: 128 for drawings,
    // 905 for animations. False (strings unchanged) when there is none.
    BOOL LoadDocStrings(UINT nIDStrings);
    UINT GetDocStringsId() const { return m_nIDDocStrings; }

    // The document-name string and the next number ("Drawing1"), or the
    // framework's "Untitled". A new document counts up once it is made.
    void SetDefaultTitle(CDocument* pDocument) override;
    // The next untitled title for a document that stops having a file, and
    // counts up.
    void MakeUntitled(CDocument* pDocument) override;
    // The open document whose path is exactly that one, or none.
    CDocument* FindOpenDocument(LPCTSTR lpszPathName) const;
    // Brings the document's frames up; false when it has none.
    BOOL ActivateDocument(CDocument* pDocument) const;

    // A CAD drawing opens as a new untitled document filled by the CAD
    // importer; anything else as the framework opens it.
    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    // True for a file of an extension the CAD library reads.
    static bool IsCADDrawing(LPCTSTR lpszPathName);
    // Reads the drawing and, when it reads, makes the new document from it;
    // otherwise no document, and the reader's message in error.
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
