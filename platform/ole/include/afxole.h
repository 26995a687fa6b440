// The framework's OLE classes: start-up of OLE, error checks,
// COleStreamFile (a CFile over an IStream so that CArchive reads and writes
// streams of compound files and memory), data sources and data objects, drag
// and drop, and (afxoledoc.h) OLE documents and their items.
#pragma once
#include <afxwin.h>
#include "ole2.h"
#include <atomic>
#include <vector>

// Starts OLE on the calling thread for the application's life.
BOOL AFXAPI AfxOleInit();
void AFXAPI AfxOleTerm(BOOL bJustRevoke = FALSE);
// Objects and locks that keep the application running (automation, servers).
void AFXAPI AfxOleLockApp();
void AFXAPI AfxOleUnlockApp();
BOOL AFXAPI AfxOleCanExitApp();
// Throws CMemoryException for E_OUTOFMEMORY and COleException for any
// other failure.
void AFXAPI AfxCheckError(SCODE sc);
// The CFileException cause of a storage status code.
int AFXAPI AfxOleStorageErrorToFileCause(SCODE sc);

class COleStreamFile : public CFile {
    DECLARE_DYNAMIC(COleStreamFile)
public:
    // Takes over the caller's reference to lpStream, if one is given.
    explicit COleStreamFile(LPSTREAM lpStream = nullptr);
    ~COleStreamFile() override;

    // Takes over the caller's reference (no AddRef); Detach hands it back.
    void Attach(LPSTREAM lpStream);
    LPSTREAM Detach();
    IStream *GetStream() const { return m_lpStream; }

    // nOpenFlags are CFile's mode and share flags, which are the STGM_ values;
    // the type flags are ignored. FALSE and *pError filled on failure, with
    // m_lOsError holding the status code.
    BOOL OpenStream(LPSTORAGE lpStorage, LPCTSTR lpszStreamName, DWORD nOpenFlags = modeReadWrite | shareExclusive,
        CFileException *pError = nullptr);
    BOOL CreateStream(LPSTORAGE lpStorage, LPCTSTR lpszStreamName, DWORD nOpenFlags = modeReadWrite | shareExclusive | modeCreate,
        CFileException *pError = nullptr);
    BOOL CreateMemoryStream(CFileException *pError = nullptr);

    // Failures throw CFileException with the cause of the status code.
    ULONGLONG GetPosition() const override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    void SetLength(ULONGLONG dwNewLen) override;
    ULONGLONG GetLength() const override;
    UINT Read(void *lpBuf, UINT nCount) override;
    void Write(const void *lpBuf, UINT nCount) override;
    void LockRange(ULONGLONG dwPos, ULONGLONG dwCount) override;
    void UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount) override;
    void Abort() override;
    void Flush() override;
    void Close() override;
    CFile *Duplicate() const override;
    CString GetFilePath() const override;

protected:
    LPSTREAM m_lpStream { nullptr };
    CString m_strStorageName;

private:
    [[noreturn]] void ThrowError(SCODE sc) const;
};

// --- data transfer --------------------------------------------------------------

typedef DWORD DROPEFFECT;  // DROPEFFECT_ values, in oleidl.h

// Data offered to others: formats held in a cache, or rendered when a
// reader asks for them (delayed rendering). Reference counted like the
// framework's command targets: made with new, it starts with one reference,
// which SetClipboard hands to the clipboard; the last release deletes it.
class COleDropSource;

class COleDataSource : public CCmdTarget {
    DECLARE_DYNAMIC(COleDataSource)
public:
    COleDataSource();
    ~COleDataSource() override;

    // The medium becomes the cache's; a null lpFormatEtc means the format in
    // content aspect on the medium's own kind.
    void CacheData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc = nullptr);
    void CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC lpFormatEtc = nullptr);
    // Offered now, rendered by OnRenderData when asked for (global memory by
    // default; for file data global memory or a stream).
    void DelayRenderData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
    void DelayRenderFileData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
    void DelaySetData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
    void Empty();

    // Puts this source on the clipboard (which takes the source's first reference).
    void SetClipboard();
    // Drags the data until it is dropped: the effect the target chose,
    // DROPEFFECT_NONE when cancelled. With lpRectStartDrag the drag begins
    // only once the mouse leaves the rectangle (screen coordinates) with the
    // button held. pDropSource null: a default source.
    DROPEFFECT DoDragDrop(DWORD dwEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, LPCRECT lpRectStartDrag = nullptr,
        COleDropSource *pDropSource = nullptr);
    // Renders what the clipboard's source offers, so that it stays when the source goes.
    static void PASCAL FlushClipboard();
    // The source of this process on the clipboard, if any.
    static COleDataSource *PASCAL GetClipboardOwner();

    // Rendering on demand. The defaults render global memory through
    // OnRenderGlobalData, then file data (global memory or a stream) through
    // OnRenderFileData; each returns FALSE when it has nothing.
    virtual BOOL OnRenderData(LPFORMATETC lpFormatEtc, LPSTGMEDIUM lpStgMedium);
    virtual BOOL OnRenderGlobalData(LPFORMATETC lpFormatEtc, HGLOBAL *phGlobal);
    virtual BOOL OnRenderFileData(LPFORMATETC lpFormatEtc, CFile *pFile);
    virtual BOOL OnSetData(LPFORMATETC lpFormatEtc, LPSTGMEDIUM lpStgMedium, BOOL bRelease);

    // The command target's interface and reference calls.
    LPUNKNOWN GetInterface(const void *piid);
    DWORD InternalAddRef();
    DWORD InternalRelease();
    DWORD ExternalAddRef() { return InternalAddRef(); }
    DWORD ExternalRelease() { return InternalRelease(); }
    virtual void OnFinalRelease();

protected:
    struct CacheEntry {
        FORMATETC m_formatEtc;
        STGMEDIUM m_stgMedium;  // TYMED_NULL when rendered on demand
        DATADIR m_nDataDir;
    };
    // The entry that serves the format, or null.
    CacheEntry *Lookup(LPFORMATETC lpFormatEtc, DATADIR nDataDir);

    class XDataObject : public IDataObject {
    public:
        STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override;
        STDMETHODIMP_(ULONG) AddRef() override;
        STDMETHODIMP_(ULONG) Release() override;
        STDMETHODIMP GetData(FORMATETC *pformatetcIn, STGMEDIUM *pmedium) override;
        STDMETHODIMP GetDataHere(FORMATETC *pformatetc, STGMEDIUM *pmedium) override;
        STDMETHODIMP QueryGetData(FORMATETC *pformatetc) override;
        STDMETHODIMP GetCanonicalFormatEtc(FORMATETC *pformatectIn, FORMATETC *pformatetcOut) override;
        STDMETHODIMP SetData(FORMATETC *pformatetc, STGMEDIUM *pmedium, BOOL fRelease) override;
        STDMETHODIMP EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC **ppenumFormatEtc) override;
        STDMETHODIMP DAdvise(FORMATETC *pformatetc, DWORD advf, IAdviseSink *pAdvSink, DWORD *pdwConnection) override;
        STDMETHODIMP DUnadvise(DWORD dwConnection) override;
        STDMETHODIMP EnumDAdvise(IEnumSTATDATA **ppenumAdvise) override;
        COleDataSource *Owner() const { return m_pOwner; }
        COleDataSource *m_pOwner { nullptr };
    } m_xDataObject;

    CacheEntry *NewEntry(const FORMATETC &fmt, DATADIR nDataDir);
    std::vector<CacheEntry> m_cache;
    std::atomic<LONG> m_dwRef { 1 };
};

// Reads data offered by a data object, usually the clipboard's.
class COleDataObject {
public:
    COleDataObject();
    ~COleDataObject();
    COleDataObject(const COleDataObject &) = delete;
    COleDataObject &operator=(const COleDataObject &) = delete;

    void Attach(LPDATAOBJECT lpDataObject, BOOL bAutoRelease = TRUE);
    LPDATAOBJECT Detach();
    void Release();
    BOOL AttachClipboard();
    LPDATAOBJECT GetIDataObject(BOOL bAddRef);

    void BeginEnumFormats();
    BOOL GetNextFormat(LPFORMATETC lpFormatEtc);
    BOOL IsDataAvailable(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
    // The caller releases the medium (ReleaseStgMedium).
    BOOL GetData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc = nullptr);
    // Global memory of the caller's own, or null.
    HGLOBAL GetGlobalData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
    // A file of the caller's own (delete it) over the data, at its start, or null.
    CFile *GetFileData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);

protected:
    LPDATAOBJECT m_lpDataObject { nullptr };
    LPENUMFORMATETC m_lpEnumerator { nullptr };
    BOOL m_bAutoRelease { TRUE };
};

// The source side of a drag: asked whether the drag goes on and what the
// cursor shows. Usually on the stack of the code that starts the drag.
class COleDropSource : public CCmdTarget {
    DECLARE_DYNAMIC(COleDropSource)
public:
    COleDropSource();
    ~COleDropSource() override;

    // DRAGDROP_S_CANCEL on Escape or the cancel button, DRAGDROP_S_DROP when
    // the drop button is let go (after the drag started), else S_OK.
    virtual SCODE QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState);
    // DRAGDROP_S_USEDEFAULTCURSORS once the drag started, else S_OK.
    virtual SCODE GiveFeedback(DROPEFFECT dropEffect);
    // Waits with the button held until the mouse leaves m_rectStartDrag:
    // TRUE to drag, FALSE when the button was let go first.
    virtual BOOL OnBeginDrag(CWnd *pWnd);

    LPDROPSOURCE GetDropSource() { return &m_xDropSource; }

    BOOL m_bDragStarted { FALSE };
    DWORD m_dwButtonCancel { 0 };
    DWORD m_dwButtonDrop { 0 };
    CRect m_rectStartDrag;

protected:
    class XDropSource : public IDropSource {
    public:
        STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override;
        STDMETHODIMP_(ULONG) AddRef() override;
        STDMETHODIMP_(ULONG) Release() override;
        STDMETHODIMP QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState) override;
        STDMETHODIMP GiveFeedback(DWORD dwEffect) override;
        COleDropSource *m_pOwner { nullptr };
    } m_xDropSource;
    std::atomic<LONG> m_dwRef { 1 };
    friend class COleDataSource;
};

// The target side: a window's drop target, registered on the window. The
// points handed to the handlers are in the window's client coordinates.
class COleDropTarget : public CCmdTarget {
    DECLARE_DYNAMIC(COleDropTarget)
public:
    COleDropTarget();
    ~COleDropTarget() override;

    BOOL Register(CWnd *pWnd);
    virtual void Revoke();

    virtual DROPEFFECT OnDragEnter(CWnd *pWnd, COleDataObject *pDataObject, DWORD dwKeyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd *pWnd, COleDataObject *pDataObject, DWORD dwKeyState, CPoint point);
    virtual BOOL OnDrop(CWnd *pWnd, COleDataObject *pDataObject, DROPEFFECT dropEffect, CPoint point);
    // (DROPEFFECT)-1 (the default): OnDrop handles the drop.
    virtual DROPEFFECT OnDropEx(CWnd *pWnd, COleDataObject *pDataObject, DROPEFFECT dropDefault, DROPEFFECT dropList, CPoint point);
    virtual void OnDragLeave(CWnd *pWnd);
    // Scrolls a scroll view while the point rests within nScrollInset of its
    // client edges (after nScrollDelay, then every nScrollInterval
    // milliseconds): DROPEFFECT_SCROLL with the drop effect, else
    // DROPEFFECT_NONE.
    virtual DROPEFFECT OnDragScroll(CWnd *pWnd, DWORD dwKeyState, CPoint point);

    LPDROPTARGET GetDropTarget() { return &m_xDropTarget; }
    HWND GetRegisteredWindow() const { return m_hWnd; }

    static int nScrollInset;
    static UINT nScrollDelay;
    static UINT nScrollInterval;

protected:
    class XDropTarget : public IDropTarget {
    public:
        STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override;
        STDMETHODIMP_(ULONG) AddRef() override;
        STDMETHODIMP_(ULONG) Release() override;
        STDMETHODIMP DragEnter(IDataObject *pDataObj, DWORD grfKeyState, POINTL pt, DWORD *pdwEffect) override;
        STDMETHODIMP DragOver(DWORD grfKeyState, POINTL pt, DWORD *pdwEffect) override;
        STDMETHODIMP DragLeave() override;
        STDMETHODIMP Drop(IDataObject *pDataObj, DWORD grfKeyState, POINTL pt, DWORD *pdwEffect) override;
        COleDropTarget *m_pOwner { nullptr };
    } m_xDropTarget;

    HWND m_hWnd { nullptr };
    LPDATAOBJECT m_lpDataObject { nullptr };
    // Drag scrolling: the direction being scrolled, since when, and the wait.
    WORD m_nScrollCode { 0xFFFF };
    DWORD m_dwLastTick { 0 };
    UINT m_nWait { 0 };
    std::atomic<LONG> m_dwRef { 1 };

private:
    CWnd *Window() const;
};

#include "afxoledoc.h"
#include "afxodlgs.h"
