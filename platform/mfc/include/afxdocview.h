// Documents, views and the templates that tie them to frames.
#pragma once
#include "afxthread.h"

// Ties data, windows and file types together: a manager holds templates, a template makes a
// document with its frame and view from three runtime classes, and a document keeps a list of its
// views. The links run both ways, since the document points to its template and lists its views
// while a view points back to its document. They are raw pointers, so adding and removing must
// keep both ends in step. A change to the data travels from UpdateAllViews to the views' OnUpdate.
class CDocTemplate;
class CView;

// What a frame needs to know to make its view: passed through creation.
class CCreateContext {
public:
    // The fields start null and own nothing, as the class has no destructor to free them. A
    // creator fills in what it knows, so code that receives the context has to test a field before
    // following it.
    CRuntimeClass *m_pNewViewClass { nullptr };
    CDocument *m_pCurrentDoc { nullptr };
    CDocTemplate *m_pNewDocTemplate { nullptr };
    CView *m_pLastView { nullptr };
    CFrameWnd *m_pCurrentFrame { nullptr };
};

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;

    const CString &GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCTSTR lpszTitle);
    const CString &GetPathName() const { return m_strPathName; }
    virtual void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE);
    // Forgets the path without going through the virtual SetPathName, so a subclass that overrides
    // SetPathName is not told. The title and the modified flag stay as they are.
    void ClearPathName() { m_strPathName.Empty(); }
    CDocTemplate *GetDocTemplate() const { return m_pDocTemplate; }
    virtual BOOL IsModified() { return m_bModified; }
    // Stores the flag and does nothing more: no view or title is refreshed here. Pass FALSE to
    // mark the document unchanged, because the default argument marks it changed.
    virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

    // Views.
    virtual POSITION GetFirstViewPosition() const { return m_viewList.GetHeadPosition(); }
    // GetNext hands back the view at rPosition and moves rPosition on, leaving it null after the
    // last one. With two views, a loop from GetFirstViewPosition runs twice and stops. rPosition
    // must not be null on entry, and the cast holds only while m_viewList contains nothing but
    // CView pointers.
    virtual CView *GetNextView(POSITION &rPosition) const { return static_cast<CView *>(m_viewList.GetNext(rPosition)); }
    void AddView(CView *pView);
    void RemoveView(CView *pView);
    // The arguments match those of CView::OnUpdate. By the MFC contract the sending view is passed
    // over, as it has already shown its own change; a null pSender leaves no view out.
    void UpdateAllViews(CView *pSender, LPARAM lHint = 0L, CObject *pHint = nullptr);
    void UpdateFrameCounts();
    virtual void OnChangedViewList();

    // The document's life.
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(LPCTSTR lpszPathName);
    virtual BOOL OnSaveDocument(LPCTSTR lpszPathName);
    virtual void OnCloseDocument();
    virtual void DeleteContents();
    virtual BOOL CanCloseFrame(CFrameWnd *pFrame);
    virtual void PreCloseFrame(CFrameWnd *pFrame);
    // By the MFC contract TRUE means that closing may go on. That includes the user choosing to
    // drop the changes, so TRUE is no proof that a file was written.
    virtual BOOL SaveModified();
    virtual BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE);
    virtual BOOL DoFileSave();
    virtual void ReportSaveLoadException(LPCTSTR lpszPathName, CException *e, BOOL bSaving, UINT nIDPDefault);
    virtual CFile *GetFile(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException *pError);
    virtual void ReleaseFile(CFile *pFile, BOOL bAbort);
    BOOL OnCmdMsg(UINT nID, int nCode, void *pExtra, AFX_CMDHANDLERINFO *pHandlerInfo) override;

    afx_msg void OnFileClose();
    afx_msg void OnFileSave();
    afx_msg void OnFileSaveAs();

    BOOL m_bAutoDelete { TRUE };
    BOOL m_bEmbedded { FALSE };

protected:
    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate *m_pDocTemplate { nullptr };
    CPtrList m_viewList;
    BOOL m_bModified { FALSE };
    // m_pDocTemplate is protected and has no setter, so a template needs this access to record
    // itself in a document.
    friend class CDocTemplate;

    DECLARE_MESSAGE_MAP()
};

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    ~CView() override;

    CDocument *GetDocument() const { return m_pDocument; }
    BOOL OnCmdMsg(UINT nID, int nCode, void *pExtra, AFX_CMDHANDLERINFO *pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT &cs) override;
    void PostNcDestroy() override;
    virtual void OnInitialUpdate();
    virtual void OnPrepareDC(CDC *pDC, void *pInfo = nullptr);
    virtual void OnActivateView(BOOL bActivate, CView *pActivateView, CView *pDeactiveView);
    virtual void OnActivateFrame(UINT nState, CFrameWnd *pFrameWnd);
    virtual BOOL IsSelected(const CObject *pDocItem) const;

protected:
    CView();
    // Pure, so a concrete view has to supply the drawing. CScrollView does not implement it either
    // and stays abstract.
    virtual void OnDraw(CDC *pDC) = 0;
    virtual void OnUpdate(CView *pSender, LPARAM lHint, CObject *pHint);

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg int OnMouseActivate(CWnd *pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);

    CDocument *m_pDocument { nullptr };
    // OnUpdate and m_pDocument are protected; friendship lets the document call the one and set
    // the other as views come and go.
    friend class CDocument;
    friend class CFrameWnd;

    DECLARE_MESSAGE_MAP()
};

// A view larger than its window: scroll bars move the logical origin.
class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    static const SIZE sizeDefault;
    void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE &sizePage = sizeDefault,
                        const SIZE &sizeLine = sizeDefault);
    CPoint GetScrollPosition() const;
    CPoint GetDeviceScrollPosition() const;
    CSize GetTotalSize() const { return m_totalLog; }
    void ScrollToPosition(POINT pt);
    void OnPrepareDC(CDC *pDC, void *pInfo = nullptr) override;
    virtual BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE);
    // By the MFC contract, bDoScroll FALSE only asks whether the view could scroll by that amount
    // and moves nothing.
    virtual BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE);

protected:
    CScrollView();
    void UpdateBars();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar *pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar *pScrollBar);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);

    // 0 is none of the Win32 mapping modes (MM_TEXT is 1), so it can mark a view whose
    // SetScrollSizes has not been called yet.
    int m_nMapMode { 0 };
    CSize m_totalLog;
    CSize m_pageDev;
    CSize m_lineDev;

    DECLARE_MESSAGE_MAP()
};

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    // The values run from 0 to 6 and follow the order of the newline-separated fields in an MFC
    // document string, so filterExt (4) is the fifth field. Reordering them would make
    // GetDocString pick the wrong text.
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
    // Ordered from weakest to strongest so that answers can be compared as numbers:
    // yesAttemptNative (4) beats maybeAttemptNative (2), and yesAlreadyOpen (5) beats both.
    enum Confidence { noAttempt, maybeAttemptForeign, maybeAttemptNative, yesAttemptForeign, yesAttemptNative, yesAlreadyOpen };

    ~CDocTemplate() override;

    virtual void LoadTemplate();
    virtual BOOL GetDocString(CString &rString, DocStringIndex index) const;
    virtual POSITION GetFirstDocPosition() const = 0;
    virtual CDocument *GetNextDoc(POSITION &rPos) const = 0;
    virtual void AddDocument(CDocument *pDoc);
    virtual void RemoveDocument(CDocument *pDoc);
    virtual CDocument *CreateNewDocument();
    virtual CFrameWnd *CreateNewFrame(CDocument *pDoc, CFrameWnd *pOther);
    virtual void InitialUpdateFrame(CFrameWnd *pFrame, CDocument *pDoc, BOOL bMakeVisible = TRUE);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);
    virtual CDocument *OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    virtual void SetDefaultTitle(CDocument *pDocument) = 0;
    virtual Confidence MatchDocType(LPCTSTR lpszPathName, CDocument *&rpDocMatch);
    BOOL OnCmdMsg(UINT nID, int nCode, void *pExtra, AFX_CMDHANDLERINFO *pHandlerInfo) override;

    // These four have no initialisers; the protected constructor takes a value for each, so a
    // derived template must pass them up.
    UINT m_nIDResource;
    CRuntimeClass *m_pDocClass;
    CRuntimeClass *m_pFrameClass;
    CRuntimeClass *m_pViewClass;
    CString m_strDocStrings;
    BOOL m_bAutoDelete { TRUE };

protected:
    CDocTemplate(UINT nIDResource, CRuntimeClass *pDocClass, CRuntimeClass *pFrameClass, CRuntimeClass *pViewClass);
};

class CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    CSingleDocTemplate(UINT nIDResource, CRuntimeClass *pDocClass, CRuntimeClass *pFrameClass,
                       CRuntimeClass *pViewClass);
    ~CSingleDocTemplate() override;
    void AddDocument(CDocument *pDoc) override;
    void RemoveDocument(CDocument *pDoc) override;
    POSITION GetFirstDocPosition() const override;
    CDocument *GetNextDoc(POSITION &rPos) const override;
    CDocument *OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    void SetDefaultTitle(CDocument *pDocument) override;

protected:
    // One pointer instead of a list, so the template can hold at most one document; null means
    // none.
    CDocument *m_pOnlyDoc { nullptr };
};

class CMultiDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CMultiDocTemplate)
public:
    CMultiDocTemplate(UINT nIDResource, CRuntimeClass *pDocClass, CRuntimeClass *pFrameClass,
                      CRuntimeClass *pViewClass);
    ~CMultiDocTemplate() override;
    void LoadTemplate() override;
    void AddDocument(CDocument *pDoc) override;
    void RemoveDocument(CDocument *pDoc) override;
    POSITION GetFirstDocPosition() const override;
    CDocument *GetNextDoc(POSITION &rPos) const override;
    CDocument *OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    void SetDefaultTitle(CDocument *pDocument) override;

    HMENU m_hMenuShared { nullptr };
    HACCEL m_hAccelTable { nullptr };

protected:
    CPtrList m_docList;
    // Starts at 0 and belongs to one template object, so two templates count separately.
    UINT m_nUntitledCount { 0 };
};

class CDocManager : public CObject {
    DECLARE_DYNAMIC(CDocManager)
public:
    CDocManager();
    ~CDocManager() override;

    virtual void AddDocTemplate(CDocTemplate *pTemplate);
    virtual POSITION GetFirstDocTemplatePosition() const { return m_templateList.GetHeadPosition(); }
    // Moves pos on as CDocument::GetNextView does, so call it only while pos is not null.
    virtual CDocTemplate *GetNextDocTemplate(POSITION &pos) const { return static_cast<CDocTemplate *>(m_templateList.GetNext(pos)); }
    virtual CDocument *OpenDocumentFile(LPCTSTR lpszFileName);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);
    virtual int GetOpenDocumentCount();
    virtual BOOL DoPromptFileName(CString &fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                  CDocTemplate *pTemplate);
    virtual void OnFileNew();
    virtual void OnFileOpen();
    virtual BOOL OnDDECommand(LPTSTR lpszCommand);

protected:
    CPtrList m_templateList;
};

// Compares two paths the way the file system does here (exactly, after
// making both absolute).
BOOL AFXAPI AfxComparePath(LPCTSTR lpszPath1, LPCTSTR lpszPath2);
// The title of a file (its name without the folder).
UINT AFXAPI AfxGetFileTitle(LPCTSTR lpszPathName, LPTSTR lpszTitle, UINT nMax);
// Takes no buffer length, so the caller must provide enough room; the MFC convention is _MAX_PATH
// characters.
BOOL AFXAPI AfxFullPath(LPTSTR lpszPathOut, LPCTSTR lpszFileIn);
