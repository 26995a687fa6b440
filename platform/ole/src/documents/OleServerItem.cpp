// COleServerItem: a server document's part as others see it, drawn for the
// clipboard and drags and saved into a storage as the object's data.
#include <afxole.h>
#include "ServedDocument.h"
#include <algorithm>
#include <cstring>

// Renders part or all of a server document as a storage, metafiles, a bitmap and a descriptor, for
// the clipboard and for drags. The pictures come from OnDraw over the extent DrawingExtent gives,
// and the bitmap is played from the enhanced metafile. A data source renders either at once
// through GetClipboardData or on demand by calling back into its item. All such sources are on one
// shared list, so that a dying item can cut them off and a dying source can take itself off.
// Handles and storages returned belong to the caller or to the medium filled.
IMPLEMENT_DYNAMIC(COleServerItem, CDocItem)

namespace {

// A bitmap of the picture is made at the screen's resolution and kept
// within a size that memory can always hold.
constexpr int kDibDpi = 96;
// At this limit a bitmap takes 4096 * 4096 * 4 bytes, which is 64 MB.
constexpr int kMaxDibSide = 4096;

// The item's live data sources, told when the item goes.
CPtrList &LiveSources()
{
    // Not freed, so sources released late in the program's shutdown can still take themselves off
    // it.
    static auto *s_list = new CPtrList;
    return *s_list;
}

} // namespace

// Without a document the item stands alone and counts as linked.
COleServerItem::COleServerItem(COleServerDoc *pServerDoc, BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete)
{
    if (pServerDoc) pServerDoc->AddItem(this);
}

COleServerItem::~COleServerItem()
{
    // (A document going away deletes its items when it is no server document any more.)
    if (auto *pDoc = DYNAMIC_DOWNCAST(COleServerDoc, m_pDocument); pDoc && pDoc->m_pEmbeddedItem == this) pDoc->m_pEmbeddedItem = nullptr;
    // Sources still on the clipboard or in a drag render nothing from here on.
    POSITION pos = LiveSources().GetHeadPosition();
    while (pos != nullptr) {
        auto *pSource = static_cast<CItemDataSource *>(LiveSources().GetNext(pos));
        // The source stays on the list and takes itself off in its own destructor; here it only
        // loses its item.
        if (pSource->m_pItem == this) pSource->m_pItem = nullptr;
    }
    // Comes after the loop, as this may destroy the source, whose destructor changes the list.
    if (m_pDataSource) m_pDataSource->InternalRelease();
}

// The embedded item stands for the whole document; any other item is a part of it.
// GetEmbedSourceData uses this to choose what to write.
BOOL COleServerItem::IsLinkedItem() const
{
    const COleServerDoc *pDoc = GetDocument();
    return pDoc == nullptr || pDoc->m_pEmbeddedItem != this;
}

// Made at first use and then kept. The item owns the reference and gives it up in its destructor,
// so callers do not release the result.
COleDataSource *COleServerItem::GetDataSource()
{
    if (m_pDataSource == nullptr) {
        auto *pSource = new CItemDataSource;
        pSource->m_pItem = this;
        LiveSources().AddTail(pSource);
        m_pDataSource = pSource;
    }
    return m_pDataSource;
}

BOOL COleServerItem::OnDrawEx(CDC *pDC, DVASPECT, CSize &rSize) { return OnDraw(pDC, rSize); }

BOOL COleServerItem::OnGetExtent(DVASPECT nDrawAspect, CSize &rSize)
{
    // An extent is unknown only when both sides are zero. One with a single zero side passes here
    // and is replaced in DrawingExtent.
    if (nDrawAspect != DVASPECT_CONTENT || (m_sizeExtent.cx == 0 && m_sizeExtent.cy == 0)) return FALSE;
    rSize = m_sizeExtent;
    return TRUE;
}

BOOL COleServerItem::OnSetExtent(DVASPECT nDrawAspect, const CSize &size)
{
    if (nDrawAspect != DVASPECT_CONTENT) return FALSE;
    m_sizeExtent = size;
    return TRUE;
}

void COleServerItem::OnUpdate(COleServerItem *, LPARAM, CObject *, DVASPECT nDrawAspect) { NotifyChanged(nDrawAspect); }

void COleServerItem::NotifyChanged(DVASPECT)
{
    // The container holding the document as an object hears of changes to
    // the whole; data sources of other items render afresh when asked.
    COleServerDoc *pDoc = GetDocument();
    if (pDoc && pDoc->m_pEmbeddedItem == this) AfxOleServedChanged(pDoc);
}

// Gives sides above zero in every case, since the callers divide the picture into them as a window
// extent.
CSize COleServerItem::DrawingExtent()
{
    CSize size;
    if (!OnGetExtent(DVASPECT_CONTENT, size) || size.cx <= 0 || size.cy <= 0) size = CSize(2540, 2540);  // an inch when unknown
    return size;
}

HENHMETAFILE COleServerItem::GetEnhMetaFile()
{
    CSize size = DrawingExtent();
    // The frame is in HIMETRIC, as the item's extent.
    RECT frame = { 0, 0, size.cx, size.cy };
    HDC hdc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    if (hdc == nullptr) return nullptr;
    CDC dc;
    dc.Attach(hdc);
    // The item draws in HIMETRIC over its extent; the picture's records are
    // in the screen's pixels, as the frame is on the screen.
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(0, 0);
    dc.SetWindowExt(size.cx, size.cy);
    // At 96 dots an inch, an extent of 5080 by 2540 becomes 192 by 96 pixels. A side of 10 would
    // round to 0, which is no usable viewport, so it is raised to 1.
    dc.SetViewportExt(std::max(1, MulDiv(size.cx, kDibDpi, 2540)), std::max(1, MulDiv(size.cy, kDibDpi, 2540)));
    BOOL bDrawn = FALSE;
    try {
        bDrawn = OnDraw(&dc, size);
    } catch (CException *e) {
        // The wrapper must let go of the handle first, or its destructor would delete a context
        // that CloseEnhMetaFile has already ended.
        dc.Detach();
        DeleteEnhMetaFile(CloseEnhMetaFile(hdc));
        throw;
    }
    dc.Detach();
    HENHMETAFILE hEmf = CloseEnhMetaFile(hdc);
    // An item that reports it drew nothing gives no picture, rather than an empty one that readers
    // would take as real.
    if (!bDrawn && hEmf) {
        DeleteEnhMetaFile(hEmf);
        return nullptr;
    }
    return hEmf;
}

// Returns a memory block that in turn holds a metafile handle. Freeing the block alone does not
// free the metafile, which is why the failure paths below delete both.
HGLOBAL COleServerItem::GetMetafilePictData()
{
    CSize size = DrawingExtent();
    HDC hdc = CreateMetaFileW(nullptr);
    if (hdc == nullptr) return nullptr;
    // Only the window is set: the reader's viewport places the picture.
    CDC dc;
    dc.Attach(hdc);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(0, 0);
    dc.SetWindowExt(size.cx, size.cy);
    BOOL bDrawn = FALSE;
    try {
        bDrawn = OnDraw(&dc, size);
    } catch (CException *) {
        // As in GetEnhMetaFile, the wrapper lets go before the handle is closed, and the half-made
        // metafile is deleted before the exception goes on.
        dc.Detach();
        DeleteMetaFile(CloseMetaFile(hdc));
        throw;
    }
    dc.Detach();
    HMETAFILE hmf = CloseMetaFile(hdc);
    if (!bDrawn || hmf == nullptr) {
        if (hmf) DeleteMetaFile(hmf);
        return nullptr;
    }
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(METAFILEPICT));
    auto *pict = h ? static_cast<METAFILEPICT *>(GlobalLock(h)) : nullptr;
    if (pict == nullptr) {
        if (h) GlobalFree(h);
        DeleteMetaFile(hmf);
        return nullptr;
    }
    pict->mm = MM_ANISOTROPIC;
    // Under MM_ANISOTROPIC these are the suggested size in HIMETRIC, the same unit as the item's
    // extent.
    pict->xExt = size.cx;
    pict->yExt = size.cy;
    pict->hMF = hmf;
    GlobalUnlock(h);
    return h;
}

// Plays the enhanced metafile into a bitmap and copies header and pixels into one memory block.
// The result is null if any step fails.
HGLOBAL COleServerItem::GetDibData()
{
    HENHMETAFILE hEmf = GetEnhMetaFile();
    if (hEmf == nullptr) return nullptr;
    CSize size = DrawingExtent();
    // An inch, 2540, gives 96 pixels; 254000 would give 9600 and is held at 4096. The lower limit
    // keeps tiny items from asking for a bitmap with no pixels.
    int cx = std::clamp(MulDiv(size.cx, kDibDpi, 2540), 1, kMaxDibSide);
    int cy = std::clamp(MulDiv(size.cy, kDibDpi, 2540), 1, kMaxDibSide);
    BITMAPINFO bmi {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = cx;
    // A positive height means the rows run from the bottom up, the usual order for CF_DIB.
    bmi.bmiHeader.biHeight = cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void *pvBits = nullptr;
    HBITMAP hbm = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pvBits, nullptr, 0);
    HDC hdc = hbm ? CreateCompatibleDC(nullptr) : nullptr;
    HGLOBAL h = nullptr;
    if (hdc != nullptr) {
        HGDIOBJ old = SelectObject(hdc, hbm);
        RECT rc = { 0, 0, cx, cy };
        // A new bitmap section starts out as zeros, which is black, and the metafile covers only
        // what the item draws.
        FillRect(hdc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        PlayEnhMetaFile(hdc, hEmf, &rc);
        // GetDIBits needs a bitmap that is not selected into a context, so it is taken out before
        // the pixels are read.
        SelectObject(hdc, old);
        DeleteDC(hdc);
        // With 32 bits a pixel each row is already a multiple of four bytes and needs no padding:
        // 96 by 96 pixels take 36864 bytes. The product is widened before it is multiplied.
        const SIZE_T cbBits = static_cast<SIZE_T>(cx) * 4 * cy;
        h = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + cbBits);
        if (auto *p = h ? static_cast<BYTE *>(GlobalLock(h)) : nullptr) {
            // GetDIBits may write to the header it is given, so it works on this copy while the
            // block gets its header beforehand.
            BITMAPINFO info = bmi;
            info.bmiHeader.biSizeImage = static_cast<DWORD>(cbBits);
            memcpy(p, &info.bmiHeader, sizeof(BITMAPINFOHEADER));
            HDC hdcBits = CreateCompatibleDC(nullptr);
            int lines = GetDIBits(hdcBits, hbm, 0, static_cast<UINT>(cy), p + sizeof(BITMAPINFOHEADER), &info, DIB_RGB_COLORS);
            DeleteDC(hdcBits);
            GlobalUnlock(h);
            // A partial copy is not handed out: the block is freed and the caller gets null.
            if (lines != cy) {
                GlobalFree(h);
                h = nullptr;
            }
        }
    }
    if (hbm) DeleteObject(hbm);
    DeleteEnhMetaFile(hEmf);
    return h;
}

// Makes a compound file in memory and lends it to the document as its root storage while it saves.
// The caller owns the storage on success; on failure the medium is left untouched.
BOOL COleServerItem::GetEmbedSourceData(LPSTGMEDIUM lpStgMedium)
{
    ENSURE(lpStgMedium != nullptr);
    COleServerDoc *pDoc = GetDocument();
    if (pDoc == nullptr) return FALSE;
    LPLOCKBYTES lpLockBytes = nullptr;
    if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, &lpLockBytes))) return FALSE;
    LPSTORAGE lpStorage = nullptr;
    SCODE sc = StgCreateDocfileOnILockBytes(lpLockBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &lpStorage);
    lpLockBytes->Release();
    if (FAILED(sc)) return FALSE;
    // The class goes into the storage so that a reader knows which object to create from it.
    WriteClassStg(lpStorage, AfxOleTemplateClassID(pDoc->GetDocTemplate()));
    // The document writes the item (or itself, for its embedded item) into
    // the storage as into a file of its own, and keeps its own storage.
    LPSTORAGE lpOld = pDoc->m_lpRootStg;
    BOOL bSameAsLoad = pDoc->m_bSameAsLoad, bRemember = pDoc->m_bRemember;
    // From here until the fields are put back, the document's root is the temporary storage. Each
    // way out below must restore all three, or the document would go on with a storage that
    // belongs to the medium.
    pDoc->m_lpRootStg = lpStorage;
    pDoc->m_bSameAsLoad = FALSE;
    pDoc->m_bRemember = FALSE;
    BOOL bDone = FALSE;
    try {
        pDoc->SaveToStorage(IsLinkedItem() ? static_cast<CObject *>(this) : nullptr);
        // Without the commit, what was written might not be in the storage a reader receives.
        bDone = SUCCEEDED(lpStorage->Commit(STGC_DEFAULT));
    } catch (CException *e) {
        // The document gets its own storage back before the temporary one is released.
        pDoc->m_lpRootStg = lpOld;
        pDoc->m_bSameAsLoad = bSameAsLoad;
        pDoc->m_bRemember = bRemember;
        lpStorage->Release();
        throw;
    }
    pDoc->m_lpRootStg = lpOld;
    pDoc->m_bSameAsLoad = bSameAsLoad;
    pDoc->m_bRemember = bRemember;
    if (!bDone) {
        lpStorage->Release();
        return FALSE;
    }
    lpStgMedium->tymed = TYMED_ISTORAGE;
    lpStgMedium->pstg = lpStorage;
    // Null means that ReleaseStgMedium releases the storage itself.
    lpStgMedium->pUnkForRelease = nullptr;
    return TRUE;
}

// Packs the descriptor and two strings into one block: the structure first, then the type name,
// then the source, found by byte offsets from the start. Without a document the strings are empty
// and the class is null.
BOOL COleServerItem::GetObjectDescriptorData(LPPOINT lpOffset, LPSIZE lpSize, LPSTGMEDIUM lpStgMedium)
{
    ENSURE(lpStgMedium != nullptr);
    COleServerDoc *pDoc = GetDocument();
    CString typeName, source;
    if (pDoc) {
        if (CDocTemplate *pTemplate = pDoc->GetDocTemplate()) pTemplate->GetDocString(typeName, CDocTemplate::docName);
        // A document that has not been saved has no path, so its title names the source.
        source = pDoc->GetPathName().IsEmpty() ? pDoc->GetTitle() : pDoc->GetPathName();
    }
    // Sizes are in bytes with the closing zero: "Note" takes (4 + 1) * sizeof(wchar_t), and the
    // source text begins that many bytes after the structure.
    const size_t cbType = (static_cast<size_t>(typeName.GetLength()) + 1) * sizeof(wchar_t);
    const size_t cbSource = (static_cast<size_t>(source.GetLength()) + 1) * sizeof(wchar_t);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(OBJECTDESCRIPTOR) + cbType + cbSource);
    auto *p = h ? static_cast<BYTE *>(GlobalLock(h)) : nullptr;
    if (p == nullptr) {
        if (h) GlobalFree(h);
        return FALSE;
    }
    // Zeroed first, so the offset stays at 0, 0 when the caller gives none.
    OBJECTDESCRIPTOR od {};
    od.cbSize = static_cast<ULONG>(sizeof(OBJECTDESCRIPTOR) + cbType + cbSource);
    od.clsid = pDoc ? AfxOleTemplateClassID(pDoc->GetDocTemplate()) : CLSID_NULL;
    od.dwDrawAspect = DVASPECT_CONTENT;
    CSize size = lpSize ? CSize(*lpSize) : DrawingExtent();
    od.sizel = { size.cx, size.cy };
    if (lpOffset) od.pointl = { lpOffset->x, lpOffset->y };
    od.dwFullUserTypeName = sizeof(OBJECTDESCRIPTOR);
    od.dwSrcOfCopy = static_cast<DWORD>(sizeof(OBJECTDESCRIPTOR) + cbType);
    memcpy(p, &od, sizeof(od));
    memcpy(p + od.dwFullUserTypeName, static_cast<LPCWSTR>(typeName), cbType);
    memcpy(p + od.dwSrcOfCopy, static_cast<LPCWSTR>(source), cbSource);
    GlobalUnlock(h);
    lpStgMedium->tymed = TYMED_HGLOBAL;
    lpStgMedium->hGlobal = h;
    lpStgMedium->pUnkForRelease = nullptr;
    return TRUE;
}

void COleServerItem::GetClipboardData(COleDataSource *pDataSource, BOOL, LPPOINT lpOffset, LPSIZE lpSize)
{
    ENSURE(pDataSource != nullptr);
    // Rendered now: the source may outlive the item.
    STGMEDIUM medium {};
    // The formats stand on their own: one that cannot be rendered is left out and the rest are
    // still offered.
    if (GetEmbedSourceData(&medium)) pDataSource->CacheData(AfxOleEmbedSourceFormat(), &medium);
    // CacheData took over the storage, so the medium is wiped, not released, before it is used
    // again.
    medium = STGMEDIUM {};
    if (GetObjectDescriptorData(lpOffset, lpSize, &medium)) pDataSource->CacheData(AfxOleObjectDescriptorFormat(), &medium);
    if (HENHMETAFILE hEmf = GetEnhMetaFile()) {
        medium = STGMEDIUM {};
        medium.tymed = TYMED_ENHMF;
        medium.hEnhMetaFile = hEmf;
        pDataSource->CacheData(CF_ENHMETAFILE, &medium);
    }
    if (HGLOBAL hPict = GetMetafilePictData()) {
        medium = STGMEDIUM {};
        medium.tymed = TYMED_MFPICT;
        medium.hMetaFilePict = hPict;
        pDataSource->CacheData(CF_METAFILEPICT, &medium);
    }
    if (HGLOBAL hDib = GetDibData()) pDataSource->CacheGlobalData(CF_DIB, hDib);
}

// The caller gets the source's first reference and must release it or pass it on. The source keeps
// the offset and the size, which it needs when the descriptor is asked for later.
COleDataSource *COleServerItem::OnGetClipboardData(BOOL, LPPOINT lpOffset, LPSIZE lpSize)
{
    // Offered now, drawn when a reader asks.
    auto *pSource = new CItemDataSource;
    pSource->m_pItem = this;
    LiveSources().AddTail(pSource);
    if (lpOffset) pSource->m_ptOffset = *lpOffset;
    if (lpSize) {
        pSource->m_size = *lpSize;
        // Tells a given size from none, so that rendering falls back on the drawing extent only
        // when nothing was passed.
        pSource->m_bSize = TRUE;
    }
    FORMATETC fmt = { AfxOleEmbedSourceFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE };
    pSource->DelayRenderData(fmt.cfFormat, &fmt);
    pSource->DelayRenderData(AfxOleObjectDescriptorFormat());
    fmt = { CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF };
    pSource->DelayRenderData(CF_ENHMETAFILE, &fmt);
    fmt = { CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT };
    pSource->DelayRenderData(CF_METAFILEPICT, &fmt);
    pSource->DelayRenderData(CF_DIB);
    return pSource;
}

void COleServerItem::CopyToClipboard(BOOL bIncludeLink)
{
    COleDataSource *pSource = OnGetClipboardData(bIncludeLink, nullptr, nullptr);
    // SetClipboard takes over the reference from OnGetClipboardData, so there is no release here.
    pSource->SetClipboard();
}

DROPEFFECT COleServerItem::DoDragDrop(LPCRECT lpItemRect, CPoint ptOffset, BOOL bIncludeLink, DWORD dwEffects, LPCRECT lpRectStartDrag)
{
    CSize size;
    if (lpItemRect) size = CSize(lpItemRect->right - lpItemRect->left, lpItemRect->bottom - lpItemRect->top);
    POINT offset = ptOffset;
    // Without a rectangle no size is passed, and the descriptor then carries the item's own
    // extent.
    COleDataSource *pSource = OnGetClipboardData(bIncludeLink, &offset, lpItemRect ? &size : nullptr);
    DROPEFFECT effect = DROPEFFECT_NONE;
    try {
        effect = pSource->DoDragDrop(dwEffects, lpRectStartDrag);
    } catch (CException *) {
        // The reference from OnGetClipboardData is given up on both ways out; a target still
        // holding the data keeps the source alive.
        pSource->InternalRelease();
        throw;
    }
    pSource->InternalRelease();
    return effect;
}

BOOL COleServerItem::OnRenderGlobalData(LPFORMATETC lpFormatEtc, HGLOBAL *phGlobal)
{
    if (*phGlobal != nullptr) return FALSE;  // the caller's own block: not filled here
    // CF_DIB is the one format served as plain memory here; OnRenderData handles those with media
    // of their own.
    if (lpFormatEtc->cfFormat == CF_DIB) {
        *phGlobal = GetDibData();
        return *phGlobal != nullptr;
    }
    return FALSE;
}

BOOL COleServerItem::OnRenderFileData(LPFORMATETC, CFile *) { return FALSE; }

// Fills the medium only when it returns TRUE; for FALSE the data source goes on to its base class.
BOOL COleServerItem::OnRenderData(LPFORMATETC lpFormatEtc, LPSTGMEDIUM lpStgMedium)
{
    const CLIPFORMAT cf = lpFormatEtc->cfFormat;
    // An empty medium asks for a new storage. A storage supplied by the caller is not written to
    // and gets FALSE.
    if (cf == AfxOleEmbedSourceFormat() && (lpFormatEtc->tymed & TYMED_ISTORAGE) && lpStgMedium->tymed == TYMED_NULL)
        return GetEmbedSourceData(lpStgMedium);
    // Tested as a bit, since one request may accept several kinds of medium.
    if (cf == CF_ENHMETAFILE && (lpFormatEtc->tymed & TYMED_ENHMF)) {
        HENHMETAFILE hEmf = GetEnhMetaFile();
        if (hEmf == nullptr) return FALSE;
        lpStgMedium->tymed = TYMED_ENHMF;
        lpStgMedium->hEnhMetaFile = hEmf;
        lpStgMedium->pUnkForRelease = nullptr;
        return TRUE;
    }
    if (cf == CF_METAFILEPICT && (lpFormatEtc->tymed & TYMED_MFPICT)) {
        HGLOBAL h = GetMetafilePictData();
        if (h == nullptr) return FALSE;
        lpStgMedium->tymed = TYMED_MFPICT;
        lpStgMedium->hMetaFilePict = h;
        lpStgMedium->pUnkForRelease = nullptr;
        return TRUE;
    }
    return FALSE;
}

// --- the item's data source ---------------------------------------------------------

COleServerItem::CItemDataSource::~CItemDataSource()
{
    // Leaves the shared list, so an item destroyed later does not follow a pointer to a deleted
    // source.
    if (POSITION pos = LiveSources().Find(this)) LiveSources().RemoveAt(pos);
}

// Tries the descriptor, then the item, then the base class, which leads back to the item through
// the two handlers below. A CF_DIB request goes all the way: the item's OnRenderData declines it
// and its OnRenderGlobalData makes the bitmap.
BOOL COleServerItem::CItemDataSource::OnRenderData(LPFORMATETC lpFormatEtc, LPSTGMEDIUM lpStgMedium)
{
    // The item is gone, so formats promised earlier can no longer be drawn.
    if (m_pItem == nullptr) return FALSE;
    // Answered here and not in the item, because the offset and size of this copy or drag are kept
    // in the source.
    if (lpFormatEtc->cfFormat == AfxOleObjectDescriptorFormat() && (lpFormatEtc->tymed & TYMED_HGLOBAL) && lpStgMedium->tymed == TYMED_NULL)
        return m_pItem->GetObjectDescriptorData(&m_ptOffset, m_bSize ? &m_size : nullptr, lpStgMedium);
    if (m_pItem->OnRenderData(lpFormatEtc, lpStgMedium)) return TRUE;
    // Global memory and files through the item's own handlers.
    return COleDataSource::OnRenderData(lpFormatEtc, lpStgMedium);
}

BOOL COleServerItem::CItemDataSource::OnRenderGlobalData(LPFORMATETC lpFormatEtc, HGLOBAL *phGlobal)
{
    // Checked here as well, since these handlers can be entered without passing through
    // OnRenderData.
    return m_pItem ? m_pItem->OnRenderGlobalData(lpFormatEtc, phGlobal) : FALSE;
}

BOOL COleServerItem::CItemDataSource::OnRenderFileData(LPFORMATETC lpFormatEtc, CFile *pFile)
{
    return m_pItem ? m_pItem->OnRenderFileData(lpFormatEtc, pFile) : FALSE;
}
