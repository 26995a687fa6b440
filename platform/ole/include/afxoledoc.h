// OLE documents: documents kept in compound files with the items they hold,
// server documents and the items that present them to others (on the
// clipboard and in drags), container items that hold another object's
// storage with its extent and a cached picture, and the template server.
// Part of afxole.h.
//
// Objects run in process: a container item made by class, or holding the
// storage of a class whose factory this process registered (a template
// server's documents, or any class object given to CoRegisterClassObject),
// runs its object for verbs and is told of its changes. Items of classes
// nobody here serves hold what they were given (their storage and
// presentation) and draw, save and load it; their verbs fail.
#pragma once

// Notifications a container item hears (COleClientItem::OnChange).
enum OLE_NOTIFICATION {
    OLE_CHANGED,
    OLE_SAVED,
    OLE_CLOSED,
    OLE_RENAMED,
    OLE_CHANGED_STATE,
    OLE_CHANGED_ASPECT,
};

enum OLE_OBJTYPE { OT_UNKNOWN = 0, OT_LINK = 1, OT_EMBEDDED = 2, OT_STATIC = 3 };

// How a server registers (COleTemplateServer::UpdateRegistry).
enum OLE_APPTYPE {
    OAT_UNKNOWN = -1,
    OAT_INPLACE_SERVER = 0,
    OAT_SERVER = 1,
    OAT_CONTAINER = 2,
    OAT_DISPATCH_OBJECT = 3,
    OAT_DOC_OBJECT_SERVER = 4,
    OAT_DOC_OBJECT_CONTAINER = 5,
};

class COleDocument;
class COleServerDoc;
class COleServerItem;
class COleClientItem;

// An item kept in a document's list of items.
class CDocItem : public CCmdTarget {
    DECLARE_SERIAL(CDocItem)
public:
    CDocItem();
    ~CDocItem() override;

    CDocument *GetDocument() const;
    // Items that hold nothing are left out of saves.
    virtual BOOL IsBlank() const { return FALSE; }
    void Serialize(CArchive &ar) override {}

protected:
    COleDocument *m_pDocument { nullptr };
    friend class COleDocument;
};

// A document with items, saved as a compound file when enabled: the
// document's own data in its "Contents" stream, each container item's
// object in a storage of its own ("Embedding N").
class COleDocument : public CDocument {
    DECLARE_DYNAMIC(COleDocument)
public:
    COleDocument();
    ~COleDocument() override;

    void EnableCompoundFile(BOOL bEnable = TRUE) { m_bCompoundFile = bEnable; }
    BOOL IsCompoundFile() const { return m_bCompoundFile; }
    BOOL HasBlankItems() const;

    // The items: added by their constructors, removed by their destructors.
    virtual void AddItem(CDocItem *pItem);
    virtual void RemoveItem(CDocItem *pItem);
    POSITION GetStartPosition() const { return m_docItemList.GetHeadPosition(); }
    virtual CDocItem *GetNextItem(POSITION &pos) const;
    COleClientItem *GetNextClientItem(POSITION &pos) const;
    COleServerItem *GetNextServerItem(POSITION &pos) const;
    COleClientItem *GetInPlaceActiveItem(CWnd *pWnd);
    COleClientItem *GetPrimarySelectedItem(CView *pView);

    // The document as a compound file: LoadFromStorage reads the
    // "Contents" stream of m_lpRootStg through Serialize; SaveToStorage
    // writes it (pObject's Serialize instead of the document's when given)
    // and saves the container items into their storages.
    virtual void LoadFromStorage();
    virtual void SaveToStorage(CObject *pObject = nullptr);
    virtual void UpdateModifiedFlag();
    virtual HMENU GetDefaultMenu() { return nullptr; }
    virtual void OnShowViews(BOOL bVisible) {}

    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    void OnCloseDocument() override;
    void DeleteContents() override;

    LPSTORAGE m_lpRootStg { nullptr };
    BOOL m_bCompoundFile { FALSE };
    BOOL m_bSameAsLoad { TRUE };
    BOOL m_bRemember { TRUE };

protected:
    // The number of the next item's storage.
    DWORD GetNewItemNumber() { return ++m_dwNextItemNumber; }

    CPtrList m_docItemList;
    DWORD m_dwNextItemNumber { 0 };
    friend class COleClientItem;
};

// A document that others could link to. Linking needs a running object
// table of the desktop, which is not there: registering succeeds and
// does nothing.
class COleLinkingDoc : public COleDocument {
    DECLARE_DYNAMIC(COleLinkingDoc)
public:
    COleLinkingDoc();
    ~COleLinkingDoc() override;
    BOOL Register(CCmdTarget *pFactory, LPCTSTR lpszPathName) { return TRUE; }
    void Revoke() {}
    virtual COleServerItem *OnGetLinkedItem(LPCTSTR lpszItemName) { return nullptr; }
    virtual COleClientItem *OnFindEmbeddedItem(LPCTSTR lpszItemName) { return nullptr; }
};

// A document that serves itself (its embedded item) and parts of itself
// (other server items) to containers, the clipboard and drags.
class COleServerDoc : public COleLinkingDoc {
    DECLARE_DYNAMIC(COleServerDoc)
public:
    COleServerDoc();
    ~COleServerDoc() override;

    // The item that stands for the whole document, made on first use.
    COleServerItem *GetEmbeddedItem();
    BOOL IsEmbedded() const { return m_bEmbedded; }
    BOOL IsInPlaceActive() const { return FALSE; }
    // Tells every server item (other than pSender) of a change through its OnUpdate.
    void UpdateAllItems(COleServerItem *pSender, LPARAM lHint = 0L, CObject *pHint = nullptr, DVASPECT nDrawAspect = DVASPECT_CONTENT);
    // Notifications to containers of the embedded item (none here) and to
    // the server items.
    void NotifyChanged();
    void NotifyRename(LPCTSTR lpszNewName) {}
    void NotifySaved();
    void NotifyClosed();

    virtual void OnSetItemRects(LPCRECT lpPosRect, LPCRECT lpClipRect);
    virtual void OnShowDocument(BOOL bShow);
    virtual void OnDeactivate() {}
    virtual void OnDeactivateUI(BOOL bUndoable) {}
    virtual BOOL OnUpdateDocument();

    BOOL SaveModified() override;
    void OnCloseDocument() override;
    void DeleteContents() override;

protected:
    virtual COleServerItem *OnGetEmbeddedItem() = 0;

    COleServerItem *m_pEmbeddedItem { nullptr };
    CRect m_rectItem;
    friend class COleServerItem;
};

// A part of a server document (or all of it) as others see it: drawn into a
// metafile or a bitmap for the clipboard and drags, saved into a storage as
// the object's data ("Embed Source"), with an extent in HIMETRIC.
class COleServerItem : public CDocItem {
    DECLARE_DYNAMIC(COleServerItem)
public:
    ~COleServerItem() override;

    COleServerDoc *GetDocument() const { return reinterpret_cast<COleServerDoc *>(m_pDocument); }
    BOOL IsLinkedItem() const;
    BOOL IsConnected() const { return FALSE; }
    const CString &GetItemName() const { return m_strItemName; }
    void SetItemName(LPCTSTR lpszItemName) { m_strItemName = lpszItemName; }
    // The data source of the item's data (its cache for the clipboard).
    COleDataSource *GetDataSource();

    // Draws the item's content aspect at the size given (HIMETRIC).
    virtual BOOL OnDraw(CDC *pDC, CSize &rSize) = 0;
    // Other aspects: drawn as the content.
    virtual BOOL OnDrawEx(CDC *pDC, DVASPECT nDrawAspect, CSize &rSize);
    // The extent in HIMETRIC: m_sizeExtent unless overridden; FALSE when unknown.
    virtual BOOL OnGetExtent(DVASPECT nDrawAspect, CSize &rSize);
    virtual BOOL OnSetExtent(DVASPECT nDrawAspect, const CSize &size);
    virtual void OnUpdate(COleServerItem *pSender, LPARAM lHint, CObject *pHint, DVASPECT nDrawAspect);
    void NotifyChanged(DVASPECT nDrawAspect = DVASPECT_CONTENT);

    // The item's data: "Embed Source" (a storage the document writes the
    // item into), "Object Descriptor", and its picture as a metafile, an
    // enhanced metafile and a DIB, the pictures drawn when asked for.
    void GetClipboardData(COleDataSource *pDataSource, BOOL bIncludeLink = FALSE, LPPOINT lpOffset = nullptr, LPSIZE lpSize = nullptr);
    virtual COleDataSource *OnGetClipboardData(BOOL bIncludeLink, LPPOINT lpOffset, LPSIZE lpSize);
    void CopyToClipboard(BOOL bIncludeLink = FALSE);
    DROPEFFECT DoDragDrop(LPCRECT lpItemRect, CPoint ptOffset, BOOL bIncludeLink = FALSE,
        DWORD dwEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE, LPCRECT lpRectStartDrag = nullptr);
    // The renderings that the data source asks for.
    BOOL GetEmbedSourceData(LPSTGMEDIUM lpStgMedium);
    BOOL GetObjectDescriptorData(LPPOINT lpOffset, LPSIZE lpSize, LPSTGMEDIUM lpStgMedium);
    // The picture of the content aspect; the caller frees it.
    HENHMETAFILE GetEnhMetaFile();
    HGLOBAL GetMetafilePictData();
    HGLOBAL GetDibData();

    virtual BOOL OnRenderGlobalData(LPFORMATETC lpFormatEtc, HGLOBAL *phGlobal);
    virtual BOOL OnRenderFileData(LPFORMATETC lpFormatEtc, CFile *pFile);
    virtual BOOL OnRenderData(LPFORMATETC lpFormatEtc, LPSTGMEDIUM lpStgMedium);

    CSize m_sizeExtent;

protected:
    explicit COleServerItem(COleServerDoc *pServerDoc, BOOL bAutoDelete);

    // The data source that renders through the item.
    class CItemDataSource : public COleDataSource {
    public:
        ~CItemDataSource() override;
        BOOL OnRenderGlobalData(LPFORMATETC lpFormatEtc, HGLOBAL *phGlobal) override;
        BOOL OnRenderFileData(LPFORMATETC lpFormatEtc, CFile *pFile) override;
        BOOL OnRenderData(LPFORMATETC lpFormatEtc, LPSTGMEDIUM lpStgMedium) override;
        COleServerItem *m_pItem { nullptr };  // null once the item is gone
        POINT m_ptOffset {};
        SIZE m_size {};
        BOOL m_bSize { FALSE };
    };

    CString m_strItemName;
    BOOL m_bAutoDelete;
    COleDataSource *m_pDataSource { nullptr };  // ours while it lives; see GetDataSource
    friend class CItemDataSource;
    friend class COleDocument;

private:
    CSize DrawingExtent();
};

// An object held by a container document: its storage (the object's own
// data), its extent (HIMETRIC) and a cached picture (an enhanced metafile)
// that draws it, all saved with the document and loaded back.
class COleClientItem : public CDocItem {
    DECLARE_DYNAMIC(COleClientItem)
public:
    enum ItemState { emptyState, loadedState, openState, activeState, activeUIState };

    explicit COleClientItem(COleDocument *pContainerDoc = nullptr);
    ~COleClientItem() override;

    COleDocument *GetDocument() const { return m_pDocument; }
    ItemState GetItemState() const { return m_nItemState; }
    OLE_OBJTYPE GetType() const { return m_nItemType; }
    void GetClassID(CLSID *pClassID) const { *pClassID = m_clsid; }
    BOOL IsOpen() const { return m_nItemState == openState; }
    BOOL IsInPlaceActive() const { return m_nItemState == activeState || m_nItemState == activeUIState; }
    BOOL IsModified() const { return m_bModified; }
    BOOL IsBlank() const override { return m_nItemState == emptyState; }
    DVASPECT GetDrawAspect() const { return m_nDrawAspect; }
    void SetDrawAspect(DVASPECT nDrawAspect) { m_nDrawAspect = nDrawAspect; }
    LPSTORAGE GetStorage() const { return m_lpStorage; }

    // Made from data: "Embed Source" (a storage, with "Object Descriptor"
    // for the extent) and a picture (enhanced metafile, metafile or DIB).
    // A static item keeps only the picture. FALSE when the data has neither.
    BOOL CreateFromData(COleDataObject *pDataObject, OLERENDER render = OLERENDER_DRAW, CLIPFORMAT cfFormat = 0,
        LPFORMATETC lpFormatEtc = nullptr);
    BOOL CreateStaticFromData(COleDataObject *pDataObject, OLERENDER render = OLERENDER_DRAW, CLIPFORMAT cfFormat = 0,
        LPFORMATETC lpFormatEtc = nullptr);
    BOOL CreateFromClipboard(OLERENDER render = OLERENDER_DRAW, CLIPFORMAT cfFormat = 0, LPFORMATETC lpFormatEtc = nullptr);
    BOOL CreateStaticFromClipboard(OLERENDER render = OLERENDER_DRAW, CLIPFORMAT cfFormat = 0, LPFORMATETC lpFormatEtc = nullptr);
    BOOL CanPaste();
    static BOOL PASCAL CanCreateFromData(const COleDataObject *pDataObject);
    // A copy of another item: storage, extent and picture.
    BOOL CreateCloneFrom(const COleClientItem *pSrcItem);
    // A new object of the class from its class object in this process,
    // running, with a storage of its own; FALSE when nobody here serves the
    // class. Creating from files needs their server program: FALSE.
    BOOL CreateNewItem(REFCLSID clsid, OLERENDER render = OLERENDER_DRAW, CLIPFORMAT cfFormat = 0, LPFORMATETC lpFormatEtc = nullptr);
    BOOL CreateFromFile(LPCTSTR lpszFileName, REFCLSID clsid = CLSID_NULL, OLERENDER render = OLERENDER_DRAW,
        CLIPFORMAT cfFormat = 0, LPFORMATETC lpFormatEtc = nullptr);
    BOOL CreateLinkFromFile(LPCTSTR lpszFileName, OLERENDER render = OLERENDER_DRAW, CLIPFORMAT cfFormat = 0,
        LPFORMATETC lpFormatEtc = nullptr);

    // Plays the cached picture into the rectangle; FALSE without one.
    BOOL Draw(CDC *pDC, LPCRECT lpBounds, DVASPECT nDrawAspect = (DVASPECT)-1);
    BOOL GetExtent(LPSIZE lpSize, DVASPECT nDrawAspect = (DVASPECT)-1);
    void SetExtent(const CSize &size, DVASPECT nDrawAspect = DVASPECT_CONTENT);
    // Replaces the cached picture (the item takes hPicture).
    void SetPresentation(HENHMETAFILE hPicture);
    HENHMETAFILE GetPresentation() const { return m_hPresentation; }

    // Runs the object (from its storage, by its class) and asks it to carry
    // out the verb; FALSE when it cannot run or refuses.
    virtual BOOL DoVerb(LONG nVerb, CView *pView, LPMSG lpMsg = nullptr);
    void Activate(LONG nVerb, CView *pView, LPMSG lpMsg = nullptr) { DoVerb(nVerb, pView, lpMsg); }
    // Asks a running object to close (saving into the item first when
    // asked); the item goes back to the loaded state.
    void Close(OLECLOSE dwCloseOption = OLECLOSE_SAVEIFDIRTY);
    // Runs the object without a verb; TRUE when it runs.
    BOOL Run();
    BOOL IsRunning() const { return m_lpServer != nullptr; }
    // The running object itself (not counted), null when not running.
    LPOLEOBJECT GetServerObject() const { return m_lpServer; }
    // Brings the cached picture and extent up to date from the running object.
    BOOL UpdatePresentation();
    void Deactivate() {}
    void DeactivateUI() {}
    BOOL UpdateLink() { return TRUE; }
    BOOL SetItemRects(LPCRECT lpPosRect = nullptr, LPCRECT lpClipRect = nullptr) { return TRUE; }
    // Lets go of the object and removes its storage from the document;
    // with bAutoDelete the item deletes itself.
    virtual void Delete(BOOL bAutoDelete = TRUE);
    virtual void Release(OLECLOSE dwCloseOption = OLECLOSE_NOSAVE);
    CView *GetActiveView() const { return nullptr; }

    // The item's data offered to others: its storage and picture.
    void GetClipboardData(COleDataSource *pDataSource, BOOL bIncludeLink = FALSE, LPPOINT lpOffset = nullptr, LPSIZE lpSize = nullptr);
    void CopyToClipboard(BOOL bIncludeLink = FALSE);

    virtual void OnChange(OLE_NOTIFICATION nCode, DWORD dwParam);
    virtual void OnGetItemPosition(CRect &rPosition) {}
    virtual BOOL OnChangeItemPosition(const CRect &rectPos) { return TRUE; }
    virtual void OnActivate() {}
    virtual void OnActivateUI() {}
    virtual void OnDeactivate() {}
    virtual void OnDeactivateUI(BOOL bUndoable) {}
    virtual void OnDeactivateAndUndo() {}
    virtual BOOL CanActivate() { return FALSE; }

    // The item's record in the document's archive; the storage goes into
    // the document's root storage (or the archive when it has none).
    void Serialize(CArchive &ar) override;

    // The object while the item holds one (not empty): it draws, tells its
    // extent and class and hands its data over; it does not run.
    LPOLEOBJECT m_lpObject { nullptr };

protected:
    // The item's storage in the document: created, or opened when loading.
    LPSTORAGE OpenItemStorage(BOOL bCreate);
    void ReadItem(CArchive &ar);
    void WriteItem(CArchive &ar);
    void SavePresentation(LPSTORAGE lpStorage);
    void LoadPresentation(LPSTORAGE lpStorage);
    BOOL TakeData(COleDataObject *pDataObject, BOOL bStatic);
    void FreeItem();
    // The running object: connected to the item's site, told apart from
    // the held object in m_lpObject (which forwards to it while it runs).
    BOOL AttachServer(LPOLEOBJECT lpServer);
    // Stops the object's notifications to the item and unsets its site;
    // the item keeps its reference.
    void DisconnectServer();
    // Disconnects the object and lets the item's reference go.
    void DetachServer();
    // The running object's data written into the item's storage.
    BOOL SaveServer();
    // What the running object tells its site.
    void OnServerShow(BOOL bShow);
    void OnServerDataChange();
    void OnServerSaved();
    void OnServerClosed();
    friend class COleItemSite;

    DWORD m_dwItemNumber { 0 };
    LPSTORAGE m_lpStorage { nullptr };
    ItemState m_nItemState { emptyState };
    OLE_OBJTYPE m_nItemType { OT_UNKNOWN };
    DVASPECT m_nDrawAspect { DVASPECT_CONTENT };
    CLSID m_clsid {};
    CSize m_sizeExtent;
    HENHMETAFILE m_hPresentation { nullptr };
    BOOL m_bModified { FALSE };
    LPOLEOBJECT m_lpServer { nullptr };
    IUnknown *m_lpSite { nullptr };
    DWORD m_dwAdvise { 0 };
};

// Ties a document template to a class identifier so that containers can
// make documents of it. UpdateRegistry writes the class's entries under
// HKEY_CLASSES_ROOT (the template's file type identifier and names, the
// class identifier, the program); entries of the caller's own
// (rglpszRegister, rglpszOverwrite) are not taken. Register puts the class
// object into this process's class table, so that container items here
// (CreateNewItem, and items loaded with the class's storage) make and run
// documents of the template; other processes cannot reach it.
class COleTemplateServer : public CCmdTarget {
    DECLARE_DYNAMIC(COleTemplateServer)
public:
    COleTemplateServer();
    ~COleTemplateServer() override;

    void ConnectTemplate(REFCLSID clsid, CDocTemplate *pDocTemplate, BOOL bMultiInstance);
    void UpdateRegistry(OLE_APPTYPE nAppType = OAT_INPLACE_SERVER, LPCTSTR *rglpszRegister = nullptr,
        LPCTSTR *rglpszOverwrite = nullptr, BOOL bRegister = TRUE);
    BOOL Register();
    void Revoke();
    BOOL IsRegistered() const { return m_dwRegister != 0; }
    REFCLSID GetClassID() const { return m_clsid; }
    CDocTemplate *GetDocTemplate() const { return m_pDocTemplate; }
    // A new document of the template, as a container's request would make it.
    CDocument *OpenNewDocument(BOOL bMakeVisible = FALSE);

    static BOOL PASCAL RegisterAll();
    static void PASCAL RevokeAll();
    // The entries of every template server (FALSE: removed); FALSE when one
    // could not be written.
    static BOOL PASCAL UpdateRegistryAll(BOOL bRegister = TRUE);

protected:
    BOOL WriteRegistration(BOOL bRegister);

    OLE_APPTYPE m_nAppType { OAT_INPLACE_SERVER };
    CLSID m_clsid {};
    CDocTemplate *m_pDocTemplate { nullptr };
    BOOL m_bMultiInstance { TRUE };
    DWORD m_dwRegister { 0 };
    IClassFactory *m_pFactory { nullptr };
};

// The class identifier a template was connected with (CLSID_NULL if none).
CLSID AFXAPI AfxOleTemplateClassID(const CDocTemplate *pTemplate);

// Formats of OLE objects on the clipboard, registered on first use.
CLIPFORMAT AFXAPI AfxOleEmbedSourceFormat();
CLIPFORMAT AFXAPI AfxOleObjectDescriptorFormat();
