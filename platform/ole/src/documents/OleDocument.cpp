// CDocItem, COleDocument, COleLinkingDoc, COleServerDoc and
// COleTemplateServer: documents with items, kept in compound files.
#include <afxole.h>
#include "ServedDocument.h"
#include <map>
#include <mutex>
#include <vector>

// Keeps documents in compound files, holds the items on their lists and registers document
// templates as OLE classes. Opening and saving put a root storage into m_lpRootStg and then run
// LoadFromStorage or SaveToStorage, which refuse to work without one. A document and its items
// point at each other, and AddItem and RemoveItem keep both sides in step. Server documents pass
// their saves and closes on to the container holding them. Template servers share two process-wide
// tables under one mutex, and ConnectTemplate has to come before Register or WriteRegistration can
// succeed.
IMPLEMENT_SERIAL(CDocItem, CCmdTarget, 1)
IMPLEMENT_DYNAMIC(COleDocument, CDocument)
IMPLEMENT_DYNAMIC(COleLinkingDoc, COleDocument)
IMPLEMENT_DYNAMIC(COleServerDoc, COleLinkingDoc)
IMPLEMENT_DYNAMIC(COleTemplateServer, CCmdTarget)

namespace {

// Reading and writing both use this name; with a different one, files saved earlier would no
// longer open.
const wchar_t kContentsStream[] = L"Contents";

// Reports a storage failure the way file failures are reported.
void ReportStorageError(COleDocument *pDoc, LPCTSTR lpszPathName, SCODE sc, BOOL bSaving)
{
    // The exception lives on the stack and is only lent to the report, so nothing deletes it. The
    // storage code goes in twice: translated to a file cause, and as it is.
    CFileException fe(AfxOleStorageErrorToFileCause(sc), sc);
    pDoc->ReportSaveLoadException(lpszPathName, &fe, bSaving, bSaving ? AFX_IDP_FAILED_TO_SAVE_DOC : AFX_IDP_FAILED_TO_OPEN_DOC);
}

} // namespace

// --- items ----------------------------------------------------------------------

CDocItem::CDocItem() = default;

// An item deleted by itself leaves its document's list here, so the list does not keep a dangling
// pointer.
CDocItem::~CDocItem()
{
    if (m_pDocument) m_pDocument->RemoveItem(this);
}

CDocument *CDocItem::GetDocument() const { return m_pDocument; }

// --- COleDocument -----------------------------------------------------------------

COleDocument::COleDocument() = default;

COleDocument::~COleDocument()
{
    // The items are the document's (each one's destructor takes it off the
    // list), except server items that their makers delete themselves.
    while (!m_docItemList.IsEmpty()) {
        // The head is fetched afresh on each pass, because deleting an item changes the list and
        // would spoil a saved position.
        auto *pItem = static_cast<CDocItem *>(m_docItemList.GetHead());
        auto *pServerItem = DYNAMIC_DOWNCAST(COleServerItem, pItem);
        if (pServerItem && !pServerItem->m_bAutoDelete) {
            // Taking the item off the list lets the loop move on, and clears its document pointer
            // so that its later destructor does not reach this document.
            RemoveItem(pItem);
            continue;
        }
        delete pItem;
        // An item whose document pointer was already null does not take itself off the list. The
        // address is only compared, not followed; without this the next pass would meet the
        // deleted item again.
        if (!m_docItemList.IsEmpty() && m_docItemList.GetHead() == pItem) m_docItemList.RemoveHead();
    }
    if (m_lpRootStg) m_lpRootStg->Release();
}

void COleDocument::AddItem(CDocItem *pItem)
{
    ENSURE(pItem != nullptr);
    // An item belongs to one document at a time, so moving it takes it off the old list first.
    if (pItem->m_pDocument && pItem->m_pDocument != this) pItem->m_pDocument->RemoveItem(pItem);
    // Once only, also for an item that let go of its document pointer.
    if (m_docItemList.Find(pItem) == nullptr) m_docItemList.AddTail(pItem);
    pItem->m_pDocument = this;
}

// Takes the item off without deleting it; from here its lifetime is the caller's concern. Null and
// items that are not on the list are accepted.
void COleDocument::RemoveItem(CDocItem *pItem)
{
    if (pItem == nullptr) return;
    if (POSITION pos = m_docItemList.Find(pItem)) m_docItemList.RemoveAt(pos);
    // An item that meanwhile belongs to another document keeps that pointer.
    if (pItem->m_pDocument == this) pItem->m_pDocument = nullptr;
}

CDocItem *COleDocument::GetNextItem(POSITION &pos) const { return static_cast<CDocItem *>(m_docItemList.GetNext(pos)); }

// Skips items of other kinds. The position may already be null when the last match is returned, so
// callers loop on the returned pointer and not on the position.
COleClientItem *COleDocument::GetNextClientItem(POSITION &pos) const
{
    while (pos != nullptr) {
        CDocItem *pItem = GetNextItem(pos);
        if (auto *pClient = DYNAMIC_DOWNCAST(COleClientItem, pItem)) return pClient;
    }
    return nullptr;
}

COleServerItem *COleDocument::GetNextServerItem(POSITION &pos) const
{
    while (pos != nullptr) {
        CDocItem *pItem = GetNextItem(pos);
        if (auto *pServer = DYNAMIC_DOWNCAST(COleServerItem, pItem)) return pServer;
    }
    return nullptr;
}

BOOL COleDocument::HasBlankItems() const
{
    POSITION pos = GetStartPosition();
    while (pos != nullptr)
        if (GetNextItem(pos)->IsBlank()) return TRUE;
    return FALSE;
}

COleClientItem *COleDocument::GetInPlaceActiveItem(CWnd *)
{
    POSITION pos = GetStartPosition();
    while (COleClientItem *pItem = GetNextClientItem(pos))
        if (pItem->IsInPlaceActive()) return pItem;
    return nullptr;
}

// Gives an item only when exactly one client item is selected in the view: none, two or more, or a
// null view all give null.
COleClientItem *COleDocument::GetPrimarySelectedItem(CView *pView)
{
    COleClientItem *pSelected = nullptr;
    POSITION pos = GetStartPosition();
    while (COleClientItem *pItem = GetNextClientItem(pos)) {
        if (pView && pView->IsSelected(pItem)) {
            if (pSelected) return nullptr;  // more than one
            pSelected = pItem;
        }
    }
    return pSelected;
}

// Only ever sets the flag. Unmodified items do not clear it, since the document may have changes
// of its own.
void COleDocument::UpdateModifiedFlag()
{
    POSITION pos = GetStartPosition();
    while (COleClientItem *pItem = GetNextClientItem(pos)) {
        if (pItem->IsModified()) {
            SetModifiedFlag(TRUE);
            return;
        }
    }
}

// Needs m_lpRootStg set by the caller. Failures leave as exceptions, and the caller then drops the
// storage and what was read.
void COleDocument::LoadFromStorage()
{
    ENSURE(m_lpRootStg != nullptr);
    COleStreamFile file;
    CFileException fe;
    if (!file.OpenStream(m_lpRootStg, kContentsStream, CFile::modeRead | CFile::shareExclusive, &fe))
        AfxThrowFileException(fe.m_cause, fe.m_lOsError);
    CArchive loadArchive(&file, CArchive::load | CArchive::bNoFlushOnDelete);
    loadArchive.m_pDocument = this;
    try {
        // An empty stream is taken as an empty document: Serialize is skipped, as it would run
        // into the end of the file at its first read.
        if (file.GetLength() != 0) Serialize(loadArchive);
        loadArchive.Close();
        file.Close();
    } catch (CException *) {
        // The archive is given up before the file it works on, and Abort does not throw, so the
        // first error is the one that travels on.
        loadArchive.Abort();
        file.Abort();
        throw;
    }
}

// Writes the given object, or the whole document when pObject is null; COleServerItem passes
// itself to write one part. The root storage is not committed here, so the caller must do that for
// the data to last.
void COleDocument::SaveToStorage(CObject *pObject)
{
    ENSURE(m_lpRootStg != nullptr);
    COleStreamFile file;
    CFileException fe;
    if (!file.CreateStream(m_lpRootStg, kContentsStream, CFile::modeReadWrite | CFile::shareExclusive | CFile::modeCreate, &fe))
        AfxThrowFileException(fe.m_cause, fe.m_lOsError);
    CArchive saveArchive(&file, CArchive::store | CArchive::bNoFlushOnDelete);
    saveArchive.m_pDocument = this;
    try {
        // Container items write their storages beside the stream as they
        // are serialized.
        if (pObject) pObject->Serialize(saveArchive);
        else Serialize(saveArchive);
        // Closing the archive pushes its buffer into the stream, so it has to come before the
        // stream is closed.
        saveArchive.Close();
        file.Close();
    } catch (CException *) {
        saveArchive.Abort();
        file.Abort();
        throw;
    }
}

BOOL COleDocument::OnNewDocument()
{
    // A new document has no file behind it, so the storage of the one shown before is let go
    // first.
    if (m_lpRootStg) {
        m_lpRootStg->Release();
        m_lpRootStg = nullptr;
    }
    return CDocument::OnNewDocument();
}

BOOL COleDocument::OnOpenDocument(LPCTSTR lpszPathName)
{
    if (!m_bCompoundFile) return CDocument::OnOpenDocument(lpszPathName);
    LPSTORAGE lpStorage = nullptr;
    // Read only: a save writes a new file and replaces this one when complete.
    SCODE sc = StgOpenStorage(lpszPathName, nullptr, STGM_READ | STGM_TRANSACTED | STGM_SHARE_DENY_WRITE, nullptr, 0, &lpStorage);
    if (FAILED(sc)) {
        ReportStorageError(this, lpszPathName, sc, FALSE);
        return FALSE;
    }
    // The old contents go only after the new file has opened; a file that cannot be opened leaves
    // the document as it was.
    DeleteContents();
    // The document counts as modified while it is being read, and the flag is cleared only after
    // everything has loaded.
    SetModifiedFlag(TRUE);
    if (m_lpRootStg) m_lpRootStg->Release();
    m_lpRootStg = lpStorage;
    try {
        CWaitCursor wait;
        LoadFromStorage();
    } catch (CException *e) {
        // The field is emptied along with the release, so that neither the destructor nor a later
        // save releases the storage a second time.
        m_lpRootStg->Release();
        m_lpRootStg = nullptr;
        // What was read of a damaged file is not kept.
        DeleteContents();
        ReportSaveLoadException(lpszPathName, e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        e->Delete();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL COleDocument::OnSaveDocument(LPCTSTR lpszPathName)
{
    if (!m_bCompoundFile) return CDocument::OnSaveDocument(lpszPathName);
    // The items hold their objects themselves, so the file read last can go
    // before the new one (which replaces it only once committed) is written.
    if (m_lpRootStg) {
        m_lpRootStg->Release();
        m_lpRootStg = nullptr;
    }
    LPSTORAGE lpStorage = nullptr;
    // In transacted mode the file keeps its earlier contents until Commit, which is what lets a
    // failed save end without harm to it.
    SCODE sc = StgCreateDocfile(lpszPathName, STGM_READWRITE | STGM_TRANSACTED | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0, &lpStorage);
    if (FAILED(sc)) {
        ReportStorageError(this, lpszPathName, sc, TRUE);
        return FALSE;
    }
    m_lpRootStg = lpStorage;
    try {
        CWaitCursor wait;
        SaveToStorage(nullptr);
        // The commit stands inside the try so that its failure takes the same way out as a failed
        // Serialize: release, report, return FALSE.
        sc = m_lpRootStg->Commit(STGC_DEFAULT);
        if (FAILED(sc)) AfxThrowOleException(sc);
    } catch (CException *e) {
        // Nothing reached the file: the storage goes without a commit.
        m_lpRootStg->Release();
        m_lpRootStg = nullptr;
        ReportSaveLoadException(lpszPathName, e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        e->Delete();
        return FALSE;
    }
    // Kept open for reading as after opening it, so others may read it too.
    m_lpRootStg->Release();
    m_lpRootStg = nullptr;
    // The data is in the file by now, so a failed reopening does not fail the save. The pointer is
    // just null, which the release code and the next save accept.
    if (FAILED(StgOpenStorage(lpszPathName, nullptr, STGM_READ | STGM_TRANSACTED | STGM_SHARE_DENY_WRITE, nullptr, 0, &m_lpRootStg)))
        m_lpRootStg = nullptr;
    SetModifiedFlag(FALSE);
    return TRUE;
}

void COleDocument::OnCloseDocument()
{
    // Done before the base class call, which may delete this document; nothing may touch a member
    // after it.
    if (m_lpRootStg) {
        m_lpRootStg->Release();
        m_lpRootStg = nullptr;
    }
    CDocument::OnCloseDocument();
}

void COleDocument::DeleteContents() { CDocument::DeleteContents(); }

// --- COleLinkingDoc and COleServerDoc --------------------------------------------------------

COleLinkingDoc::COleLinkingDoc() = default;
COleLinkingDoc::~COleLinkingDoc() = default;

COleServerDoc::COleServerDoc() = default;

COleServerDoc::~COleServerDoc() = default;

// The embedded item is asked for once and then remembered. COleServerItem's destructor clears the
// pointer when that item goes, so the next call asks again.
COleServerItem *COleServerDoc::GetEmbeddedItem()
{
    if (m_pEmbeddedItem == nullptr) m_pEmbeddedItem = OnGetEmbeddedItem();
    return m_pEmbeddedItem;
}

// The sender is left out because it already knows of the change; with a null sender every server
// item is updated.
void COleServerDoc::UpdateAllItems(COleServerItem *pSender, LPARAM lHint, CObject *pHint, DVASPECT nDrawAspect)
{
    POSITION pos = GetStartPosition();
    while (COleServerItem *pItem = GetNextServerItem(pos))
        if (pItem != pSender) pItem->OnUpdate(pSender, lHint, pHint, nDrawAspect);
}

void COleServerDoc::NotifyChanged()
{
    POSITION pos = GetStartPosition();
    while (COleServerItem *pItem = GetNextServerItem(pos)) pItem->NotifyChanged(DVASPECT_CONTENT);
}

// Saving and closing are told to the container that holds the document as
// an object, when there is one (a container item of this process).
void COleServerDoc::NotifySaved() { AfxOleServedSaved(this); }

void COleServerDoc::NotifyClosed() { AfxOleServedClosed(this); }

void COleServerDoc::OnSetItemRects(LPCRECT lpPosRect, LPCRECT)
{
    if (lpPosRect) m_rectItem = *lpPosRect;
}

void COleServerDoc::OnShowDocument(BOOL bShow)
{
    // A document made for a container has no window until it is shown.
    if (bShow && GetFirstViewPosition() == nullptr && m_pDocTemplate != nullptr) {
        // If no frame can be made, control falls through to the loop below, which finds no views
        // and does nothing.
        if (CFrameWnd *pFrame = m_pDocTemplate->CreateNewFrame(this, nullptr)) {
            m_pDocTemplate->InitialUpdateFrame(pFrame, this, TRUE);
            return;
        }
    }
    // The document's frames, shown or hidden with it.
    POSITION pos = GetFirstViewPosition();
    while (pos != nullptr) {
        CView *pView = GetNextView(pos);
        // Several views may share one frame, which is then told more than once; repeating the same
        // ShowWindow changes nothing.
        if (CWnd *pFrame = pView ? pView->GetParentFrame() : nullptr) pFrame->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
    }
}

BOOL COleServerDoc::OnUpdateDocument()
{
    // An embedded document is saved by its container.
    if (IsEmbedded() && !AfxOleServedSaveObject(this)) return FALSE;
    // Reached only when the container took the data, or when there is none. After a refused save
    // the document stays modified and nobody is told it was saved.
    SetModifiedFlag(FALSE);
    NotifySaved();
    return TRUE;
}

// The user is not asked about an embedded document: OnCloseDocument hands its changes to the
// container instead.
BOOL COleServerDoc::SaveModified()
{
    if (IsEmbedded()) return TRUE;
    return COleLinkingDoc::SaveModified();
}

void COleServerDoc::OnCloseDocument()
{
    // Closed by its user, an embedded document's changes go to its container.
    if (IsEmbedded() && IsModified()) AfxOleServedSaveObject(this);
    // The container hears of the closing after it got the last changes and before the base class
    // call, which may delete the document.
    NotifyClosed();
    COleLinkingDoc::OnCloseDocument();
}

void COleServerDoc::DeleteContents() { COleLinkingDoc::DeleteContents(); }

// --- COleTemplateServer ---------------------------------------------------------------

namespace {

// Guards both tables below. It is not recursive, so code holding it must not call anything that
// locks it again, such as AfxOleTemplateClassID.
std::mutex g_serverMutex;
std::map<const CDocTemplate *, CLSID> &ServerClasses()
{
    // Made at first use and not freed, so a template server destroyed late in the program's
    // shutdown still finds the table.
    static auto *s_classes = new std::map<const CDocTemplate *, CLSID>;
    return *s_classes;
}

// The template servers alive, for UpdateRegistryAll.
std::vector<COleTemplateServer *> &LiveServers()
{
    static auto *s_servers = new std::vector<COleTemplateServer *>;
    return *s_servers;
}

// A null name writes the key's default value. The size is in bytes and includes the closing zero:
// "abc" gives (3 + 1) * sizeof(wchar_t).
bool SetClassesString(const CString &key, LPCTSTR name, const CString &value)
{
    HKEY hKey = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_WRITE, nullptr, &hKey, nullptr) != ERROR_SUCCESS)
        return false;
    const LONG error = RegSetValueExW(hKey, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.GetString()),
                                      static_cast<DWORD>((value.GetLength() + 1) * sizeof(wchar_t)));
    RegCloseKey(hKey);
    return error == ERROR_SUCCESS;
}

// For entries whose mere presence tells something, so no value is written.
bool MakeClassesKey(const CString &key)
{
    HKEY hKey = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_WRITE, nullptr, &hKey, nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(hKey);
    return true;
}

CString ProgramPath()
{
    wchar_t path[1024] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, 1024);
    // A path that does not fit is cut and returns the full buffer size, 1024. That is treated like
    // a failure, and the empty result makes WriteRegistration leave out the entries naming the
    // program.
    return length > 0 && length < 1024 ? CString(path) : CString();
}

} // namespace

// The class identifier a document's template was connected with.
CLSID AFXAPI AfxOleTemplateClassID(const CDocTemplate *pTemplate)
{
    std::lock_guard<std::mutex> lock(g_serverMutex);
    auto it = ServerClasses().find(pTemplate);
    // CLSID_NULL stands for a template that was not connected.
    return it == ServerClasses().end() ? CLSID_NULL : it->second;
}

COleTemplateServer::COleTemplateServer()
{
    std::lock_guard<std::mutex> lock(g_serverMutex);
    LiveServers().push_back(this);
}

COleTemplateServer::~COleTemplateServer()
{
    // Comes before the lock is taken, since it calls into COM and needs neither table.
    Revoke();
    std::lock_guard<std::mutex> lock(g_serverMutex);
    std::erase(LiveServers(), this);
    auto it = ServerClasses().find(m_pDocTemplate);
    // The entry is erased only if it still carries this server's class; another server may have
    // connected the same template since.
    if (it != ServerClasses().end() && it->second == m_clsid) ServerClasses().erase(it);
}

void COleTemplateServer::ConnectTemplate(REFCLSID clsid, CDocTemplate *pDocTemplate, BOOL bMultiInstance)
{
    m_clsid = clsid;
    m_pDocTemplate = pDocTemplate;
    m_bMultiInstance = bMultiInstance;
    std::lock_guard<std::mutex> lock(g_serverMutex);
    // Connecting a template again replaces its class, so the latest connection is the one found.
    ServerClasses()[pDocTemplate] = clsid;
}

void COleTemplateServer::UpdateRegistry(OLE_APPTYPE nAppType, LPCTSTR *, LPCTSTR *, BOOL bRegister)
{
    m_nAppType = nAppType;
    WriteRegistration(bRegister);
}

// Fails without a template, a program identifier or a class string. Entries are written one after
// another up to the first failure, and those already written stay.
BOOL COleTemplateServer::WriteRegistration(BOOL bRegister)
{
    CString progId, typeName, shortName;
    if (!m_pDocTemplate || !m_pDocTemplate->GetDocString(progId, CDocTemplate::regFileTypeId) || progId.IsEmpty())
        return FALSE;
    // The text form takes 38 characters with its braces and one closing zero, so 40 is enough.
    wchar_t guid[40] = {};
    if (!StringFromGUID2(m_clsid, guid, 40))
        return FALSE;
    const CString classKey = CString(L"CLSID\\") + guid;
    if (!bRegister) {
        // A missing key counts as removed; only a refusal is a failure. Both trees are tried even
        // if the first is refused.
        const bool progIdGone = RegDeleteTreeW(HKEY_CLASSES_ROOT, progId) != ERROR_ACCESS_DENIED;
        const bool classGone = RegDeleteTreeW(HKEY_CLASSES_ROOT, classKey) != ERROR_ACCESS_DENIED;
        return progIdGone && classGone;
    }
    m_pDocTemplate->GetDocString(typeName, CDocTemplate::regFileTypeName);
    m_pDocTemplate->GetDocString(shortName, CDocTemplate::fileNewName);
    // Each name falls back on the one before it: with the identifier "Demo.Doc" and no other
    // strings, the type name becomes "Demo.Doc", and so does the short name. No entry is then
    // written empty.
    if (typeName.IsEmpty())
        typeName = progId;
    if (shortName.IsEmpty())
        shortName = typeName;
    const CWinApp *pApp = AfxGetApp();
    const CString appName = pApp && pApp->m_pszAppName ? CString(pApp->m_pszAppName) : shortName;
    const CString program = ProgramPath();
    const bool server = m_nAppType == OAT_INPLACE_SERVER || m_nAppType == OAT_SERVER
        || m_nAppType == OAT_DOC_OBJECT_SERVER;

    // The entries by which containers know the class: its name, its
    // identifier both ways, the program that serves it and, for a server,
    // that documents of it can be inserted and edited.
    bool ok = SetClassesString(progId, nullptr, typeName) && SetClassesString(progId + L"\\CLSID", nullptr, guid)
        && SetClassesString(classKey, nullptr, typeName) && SetClassesString(classKey + L"\\ProgID", nullptr, progId)
        && SetClassesString(classKey + L"\\AuxUserType\\2", nullptr, shortName)
        && SetClassesString(classKey + L"\\AuxUserType\\3", nullptr, appName);
    if (ok && !program.IsEmpty())
        ok = SetClassesString(classKey + L"\\LocalServer32", nullptr, program);
    if (ok && server) {
        // Other application types stop at the entries above, so containers do not offer their
        // documents for insertion.
        ok = MakeClassesKey(progId + L"\\Insertable") && MakeClassesKey(classKey + L"\\Insertable")
            && SetClassesString(classKey + L"\\MiscStatus", nullptr, L"32")
            && SetClassesString(classKey + L"\\verb\\0", nullptr, L"&Edit,0,2")
            && SetClassesString(progId + L"\\protocol\\StdFileEditing\\verb\\0", nullptr, L"&Edit");
        if (ok && m_nAppType == OAT_INPLACE_SERVER)
            ok = SetClassesString(classKey + L"\\verb\\1", nullptr, L"&Open,0,2");
        if (ok && !program.IsEmpty())
            ok = SetClassesString(progId + L"\\protocol\\StdFileEditing\\server", nullptr, program);
    }
    return ok;
}

BOOL PASCAL COleTemplateServer::UpdateRegistryAll(BOOL bRegister)
{
    std::vector<COleTemplateServer *> servers;
    {
        std::lock_guard<std::mutex> lock(g_serverMutex);
        // The list is copied and the lock let go before any server is called, so a slow or
        // re-entrant call does not hold the mutex. The servers must stay alive until the loop
        // ends.
        servers = LiveServers();
    }
    BOOL bAll = TRUE;
    for (COleTemplateServer *pServer : servers)
        if (!pServer->WriteRegistration(bRegister))
            bAll = FALSE;
    return bAll;
}

BOOL COleTemplateServer::Register()
{
    // A nonzero cookie means the class is already registered, so repeated calls do not register it
    // twice.
    if (m_dwRegister != 0) return TRUE;
    if (m_pDocTemplate == nullptr || m_clsid == CLSID_NULL) return FALSE;
    IClassFactory *pFactory = AfxOleNewTemplateFactory(this);
    DWORD dwRegister = 0;
    if (FAILED(CoRegisterClassObject(m_clsid, pFactory, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &dwRegister))) {
        // The factory is cut from this server before the release, as a reference held elsewhere
        // could keep it alive.
        AfxOleForgetTemplateFactory(pFactory);
        pFactory->Release();
        return FALSE;
    }
    // The reference from its creation is kept here until Revoke; both fields are set only after
    // registration succeeded.
    m_pFactory = pFactory;
    m_dwRegister = dwRegister;
    return TRUE;
}

// Can be called any number of times, and the destructor relies on that. The class is withdrawn
// first, so no new caller can get the factory while it is being cut off.
void COleTemplateServer::Revoke()
{
    if (m_dwRegister != 0) CoRevokeClassObject(m_dwRegister);
    m_dwRegister = 0;
    if (m_pFactory) {
        // Whoever still holds the class object gets nothing more from it.
        AfxOleForgetTemplateFactory(m_pFactory);
        m_pFactory->Release();
        m_pFactory = nullptr;
    }
}

BOOL PASCAL COleTemplateServer::RegisterAll()
{
    std::vector<COleTemplateServer *> servers;
    {
        std::lock_guard<std::mutex> lock(g_serverMutex);
        // Copied under the lock as in UpdateRegistryAll, because Register calls into COM and the
        // factory code.
        servers = LiveServers();
    }
    BOOL bAll = TRUE;
    for (COleTemplateServer *pServer : servers)
        if (!pServer->Register()) bAll = FALSE;
    return bAll;
}

void PASCAL COleTemplateServer::RevokeAll()
{
    std::vector<COleTemplateServer *> servers;
    {
        std::lock_guard<std::mutex> lock(g_serverMutex);
        // Revoke runs on a copy and outside the lock for the same reason.
        servers = LiveServers();
    }
    for (COleTemplateServer *pServer : servers) pServer->Revoke();
}

CDocument *COleTemplateServer::OpenNewDocument(BOOL bMakeVisible)
{
    // A null path makes the template create a new, empty document.
    return m_pDocTemplate ? m_pDocTemplate->OpenDocumentFile(nullptr, bMakeVisible) : nullptr;
}

CLIPFORMAT AFXAPI AfxOleEmbedSourceFormat()
{
    // Registered once at first use; the system gives the same number for the same name, so other
    // programs recognise the format.
    static const CLIPFORMAT s_cf = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"Embed Source"));
    return s_cf;
}

CLIPFORMAT AFXAPI AfxOleObjectDescriptorFormat()
{
    static const CLIPFORMAT s_cf = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"Object Descriptor"));
    return s_cf;
}
