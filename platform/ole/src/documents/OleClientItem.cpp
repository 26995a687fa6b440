// COleClientItem: an object a container holds, as it was handed over: its
// storage, its extent and a picture that draws it, saved and loaded with
// the document.
#include "transfer/HeldObject.h"
#include <vngdi_backend.h>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

// Fills an item from transferred data, another item or an archive, and gives it back to the
// clipboard, a device context or an archive. What it holds is a private in-memory storage for the
// object's data, an enhanced metafile that draws it, an extent in HIMETRIC and a class id; a
// static item has the picture without the storage. TakeData and CreateCloneFrom gather new
// contents first and call FreeItem after that, so a failed attempt leaves the old contents
// standing. Serialize writes the fixed fields and then lets WriteItem or ReadItem move the
// storage, which relies on the item number and type being set beforehand.
IMPLEMENT_DYNAMIC(COleClientItem, CDocItem)

namespace {

// The cached picture, kept beside the object's own data in its storage.
const wchar_t kPictureStream[] = L"\x0002VnPicture";
// LoadPresentation accepts exactly this value, so changing it makes pictures saved with the old
// one fail to load as corrupt.
constexpr DWORD kPictureVersion = 1;
// Where an item's storage went in the archive.
constexpr BYTE kNoStorage = 0;
// These markers are written to the archive as single bytes, so their values are part of the
// document format and cannot be renumbered without losing existing documents.
constexpr BYTE kInRootStorage = 1;
constexpr BYTE kInArchive = 2;
// An item's storage in an archive is read into memory: bounded.
constexpr DWORD kMaxArchivedStorage = 512u * 1024 * 1024;

// Writes the low byte first whatever the machine's own order: 0x12345678 becomes 78 56 34 12.
// GetDword reads the same order back.
void PutDword(BYTE *p, DWORD v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

DWORD GetDword(const BYTE *p)
{
    // Each byte is widened to DWORD before the shift; left as a promoted int, a top byte of 0x80
    // or more would be shifted into the sign bit.
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 | static_cast<DWORD>(p[3]) << 24;
}

// A storage of the item's own, in memory.
LPSTORAGE NewMemoryStorage(LPLOCKBYTES *ppLockBytes = nullptr)
{
    // TRUE lets the lock bytes own their memory, which is freed with the last reference to them.
    LPLOCKBYTES lpLockBytes = nullptr;
    if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, &lpLockBytes))) return nullptr;
    LPSTORAGE lpStorage = nullptr;
    if (FAILED(StgCreateDocfileOnILockBytes(lpLockBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &lpStorage))) lpStorage = nullptr;
    // A caller that asks for the lock bytes gets this reference and must release it as well as the
    // storage. Otherwise it is dropped here, and the storage's own reference keeps the memory
    // alive; if no storage was made, the release frees the memory.
    if (ppLockBytes && lpStorage) *ppLockBytes = lpLockBytes;
    else lpLockBytes->Release();
    return lpStorage;
}

// A copy in memory of a storage's elements, without the cached picture.
LPSTORAGE CopyStorage(LPSTORAGE lpSource, SCODE *psc)
{
    // The caller owns the copy. A null result comes with the reason in *psc, and a partly filled
    // copy is released rather than returned.
    LPSTORAGE lpCopy = NewMemoryStorage();
    if (lpCopy == nullptr) {
        *psc = E_OUTOFMEMORY;
        return nullptr;
    }
    SNB exclude = nullptr;
    *psc = lpSource->CopyTo(0, nullptr, exclude, lpCopy);
    if (SUCCEEDED(*psc)) {
        // The result is ignored because a source without a cached picture is normal. The item
        // holds its picture in m_hPresentation, and SavePresentation writes the stream anew on
        // each save.
        lpCopy->DestroyElement(kPictureStream);
        *psc = lpCopy->Commit(STGC_DEFAULT);
    }
    if (FAILED(*psc)) {
        lpCopy->Release();
        return nullptr;
    }
    return lpCopy;
}

// Converts through the metafile's raw bits. The handle inside the block still belongs to the
// caller, and the enhanced metafile returned is a separate one that the caller must delete.
HENHMETAFILE PictureFromMetafilePict(HGLOBAL hPict)
{
    auto *pict = hPict ? static_cast<METAFILEPICT *>(GlobalLock(hPict)) : nullptr;
    if (pict == nullptr) return nullptr;
    // The structure is copied so that the block can be unlocked at once; its mapping mode and
    // extents are needed again for the conversion below.
    METAFILEPICT mfp = *pict;
    GlobalUnlock(hPict);
    // The first call asks for the size only. Zero covers both a missing metafile and one that
    // cannot be read.
    UINT n = mfp.hMF ? GetMetaFileBitsEx(mfp.hMF, 0, nullptr) : 0;
    if (n == 0) return nullptr;
    std::vector<BYTE> bits(n);
    if (GetMetaFileBitsEx(mfp.hMF, n, bits.data()) != n) return nullptr;
    return SetWinMetaFileBits(n, bits.data(), nullptr, &mfp);
}

// A picture that draws a packed DIB over the frame given (HIMETRIC).
HENHMETAFILE PictureFromDib(HGLOBAL hDib, SIZE *pExtent)
{
    // The block must hold at least a bitmap header before it is locked, so a null pointer here
    // means there is nothing to unlock.
    SIZE_T size = hDib ? GlobalSize(hDib) : 0;
    const auto *p = size >= sizeof(BITMAPINFOHEADER) ? static_cast<const BYTE *>(GlobalLock(hDib)) : nullptr;
    if (p == nullptr) return nullptr;
    HENHMETAFILE hEmf = nullptr;
    // Checked by the drawing layer against the block's size.
    if (HBITMAP hbm = VnGdi::BitmapFromPackedDib(p, size)) {
        BITMAP bm {};
        GetObjectW(hbm, sizeof(bm), &bm);
        // Pixels become hundredths of a millimetre at 96 to the inch, rounded: 96 pixels give 2540
        // and 100 pixels give 2646. The frame and the extent handed back use the same figures.
        SIZE extent = { MulDiv(bm.bmWidth, 2540, 96), MulDiv(bm.bmHeight, 2540, 96) };
        RECT frame = { 0, 0, extent.cx, extent.cy };
        if (HDC hdc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr)) {
            HDC hdcMem = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(hdcMem, hbm);
            StretchBlt(hdc, 0, 0, bm.bmWidth, bm.bmHeight, hdcMem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
            // The bitmap has to be out of the memory context before DeleteObject below can delete
            // it.
            SelectObject(hdcMem, old);
            DeleteDC(hdcMem);
            hEmf = CloseEnhMetaFile(hdc);
            // Set only when a metafile was begun, so on the earlier failures the caller's extent
            // keeps its value.
            if (pExtent) *pExtent = extent;
        }
        DeleteObject(hbm);
    }
    GlobalUnlock(hDib);
    return hEmf;
}

// The picture's frame, which is in HIMETRIC.
SIZE PictureExtent(HENHMETAFILE hEmf)
{
    // A null or unreadable picture gives a zero size, which the callers treat as an unknown
    // extent.
    ENHMETAHEADER header {};
    if (hEmf == nullptr || GetEnhMetaFileHeader(hEmf, sizeof(header), &header) == 0) return SIZE {};
    return { header.rclFrame.right - header.rclFrame.left, header.rclFrame.bottom - header.rclFrame.top };
}

} // namespace

COleClientItem::COleClientItem(COleDocument *pContainerDoc)
{
    // A null document is allowed: Serialize attaches such an item to the archive's document later.
    if (pContainerDoc) pContainerDoc->AddItem(this);
}

COleClientItem::~COleClientItem()
{
    FreeItem();
    AfxOleReleaseItemSite(m_lpSite);
    m_lpSite = nullptr;
}

// Brings the item back to empty and may be called repeatedly, since each handle is cleared once
// released. The extent, item number and draw aspect are left alone, so callers that refill the
// item set what they need afterwards.
void COleClientItem::FreeItem()
{
    if (m_lpServer) {
        // Told nothing more, the object closes without saving; the item's
        // reference keeps it alive until it has closed, and goes last.
        DisconnectServer();
        m_lpServer->Close(OLECLOSE_NOSAVE);
        // The member is cleared before Release runs, so anything reached from that call already
        // finds no server.
        std::exchange(m_lpServer, nullptr)->Release();
    }
    if (m_lpObject) {
        AfxOleReleaseHeldObject(m_lpObject);
        m_lpObject = nullptr;
    }
    if (m_lpStorage) {
        m_lpStorage->Release();
        m_lpStorage = nullptr;
    }
    if (m_hPresentation) {
        DeleteEnhMetaFile(m_hPresentation);
        m_hPresentation = nullptr;
    }
    m_nItemState = emptyState;
    m_nItemType = OT_UNKNOWN;
    m_clsid = CLSID_NULL;
}

BOOL PASCAL COleClientItem::CanCreateFromData(const COleDataObject *pDataObject)
{
    auto *pData = const_cast<COleDataObject *>(pDataObject);
    if (pData == nullptr) return FALSE;
    // The same formats TakeData reads. Offering one is enough here, though TakeData can still fail
    // if the data turns out to be unusable, or if a static item is wanted and only the embedded
    // object is offered.
    for (CLIPFORMAT cf : { AfxOleEmbedSourceFormat(), static_cast<CLIPFORMAT>(CF_ENHMETAFILE), static_cast<CLIPFORMAT>(CF_METAFILEPICT),
             static_cast<CLIPFORMAT>(CF_DIB) })
        if (pData->IsDataAvailable(cf)) return TRUE;
    return FALSE;
}

BOOL COleClientItem::CanPaste()
{
    COleDataObject data;
    return data.AttachClipboard() && CanCreateFromData(&data);
}

// Collects picture, storage, class and extent into locals and touches the item only once there is
// something to keep. Returns FALSE when neither a picture nor a storage could be had; with bStatic
// set the storage is never asked for, so a picture is required.
BOOL COleClientItem::TakeData(COleDataObject *pDataObject, BOOL bStatic)
{
    if (pDataObject == nullptr) return FALSE;
    // The picture: an enhanced metafile, else a metafile, else a bitmap.
    HENHMETAFILE hPicture = nullptr;
    SIZE extent {};
    STGMEDIUM medium {};
    FORMATETC fmt = { CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF };
    if (pDataObject->GetData(CF_ENHMETAFILE, &medium, &fmt)) {
        // Copied because ReleaseStgMedium below deletes the handle in the medium.
        if (medium.tymed == TYMED_ENHMF) hPicture = CopyEnhMetaFileW(medium.hEnhMetaFile, nullptr);
        ReleaseStgMedium(&medium);
    }
    fmt = { CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT };
    if (hPicture == nullptr && pDataObject->GetData(CF_METAFILEPICT, &medium, &fmt)) {
        if (medium.tymed == TYMED_MFPICT) {
            hPicture = PictureFromMetafilePict(medium.hMetaFilePict);
            if (auto *pict = static_cast<METAFILEPICT *>(GlobalLock(medium.hMetaFilePict))) {
                // Only positive extents are sizes. Zero or negative ones, which some mapping modes
                // use for "none given" or for a ratio, leave the extent to be found from the
                // descriptor or the picture's frame.
                if (pict->xExt > 0 && pict->yExt > 0) extent = { pict->xExt, pict->yExt };
                GlobalUnlock(medium.hMetaFilePict);
            }
        }
        ReleaseStgMedium(&medium);
    }
    if (hPicture == nullptr) {
        // The last resort, tried only when neither metafile format gave a picture.
        if (HGLOBAL hDib = pDataObject->GetGlobalData(CF_DIB)) {
            hPicture = PictureFromDib(hDib, &extent);
            GlobalFree(hDib);
        }
    }
    // The object's own data.
    LPSTORAGE lpStorage = nullptr;
    CLSID clsid = CLSID_NULL;
    fmt = { AfxOleEmbedSourceFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE };
    if (!bStatic && pDataObject->GetData(fmt.cfFormat, &medium, &fmt)) {
        SCODE sc = S_OK;
        if (medium.tymed == TYMED_ISTORAGE && medium.pstg) {
            lpStorage = CopyStorage(medium.pstg, &sc);
            // The class written in the storage is preferred; the descriptor's is used further down
            // only if this leaves CLSID_NULL.
            if (lpStorage) ReadClassStg(lpStorage, &clsid);
        }
        ReleaseStgMedium(&medium);
    }
    // Nothing is held at this point and the item has not been changed, so returning needs no
    // cleanup.
    if (hPicture == nullptr && lpStorage == nullptr) return FALSE;
    // The extent the object gives of itself comes first.
    if (HGLOBAL hDesc = pDataObject->GetGlobalData(AfxOleObjectDescriptorFormat())) {
        // The block comes from another program, so its size is checked before the structure is
        // read.
        if (GlobalSize(hDesc) >= sizeof(OBJECTDESCRIPTOR)) {
            if (auto *od = static_cast<const OBJECTDESCRIPTOR *>(GlobalLock(hDesc))) {
                // Replaces an extent taken from a metafile or bitmap: if the bitmap gave 2540 by
                // 2540 and the descriptor says 5000 by 3000, the item is 5000 by 3000. A
                // descriptor with a zero or negative side changes nothing.
                if (od->sizel.cx > 0 && od->sizel.cy > 0) extent = od->sizel;
                if (clsid == CLSID_NULL) clsid = od->clsid;
                GlobalUnlock(hDesc);
            }
        }
        GlobalFree(hDesc);
    }
    if ((extent.cx <= 0 || extent.cy <= 0) && hPicture) extent = PictureExtent(hPicture);
    // Must come before the assignments: it releases the old storage and picture through these same
    // members and resets type, state and class.
    FreeItem();
    m_lpStorage = lpStorage;
    m_hPresentation = hPicture;
    m_clsid = clsid;
    m_sizeExtent = extent;
    m_nItemType = lpStorage ? OT_EMBEDDED : OT_STATIC;
    m_nItemState = loadedState;
    m_lpObject = AfxOleNewHeldObject(this);
    m_bModified = TRUE;
    return TRUE;
}

BOOL COleClientItem::CreateFromData(COleDataObject *pDataObject, OLERENDER, CLIPFORMAT, LPFORMATETC)
{
    // The render option and format arguments have no effect; TakeData picks the formats by its own
    // order of preference.
    return TakeData(pDataObject, FALSE);
}

BOOL COleClientItem::CreateStaticFromData(COleDataObject *pDataObject, OLERENDER, CLIPFORMAT, LPFORMATETC)
{
    return TakeData(pDataObject, TRUE);
}

BOOL COleClientItem::CreateFromClipboard(OLERENDER render, CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    COleDataObject data;
    return data.AttachClipboard() && CreateFromData(&data, render, cfFormat, lpFormatEtc);
}

BOOL COleClientItem::CreateStaticFromClipboard(OLERENDER render, CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    COleDataObject data;
    return data.AttachClipboard() && CreateStaticFromData(&data, render, cfFormat, lpFormatEtc);
}

BOOL COleClientItem::CreateCloneFrom(const COleClientItem *pSrcItem)
{
    // An empty source has nothing to clone, and this item then keeps what it had.
    if (pSrcItem == nullptr || pSrcItem->m_nItemState == emptyState) return FALSE;
    LPSTORAGE lpStorage = nullptr;
    if (pSrcItem->m_lpStorage) {
        SCODE sc = S_OK;
        // A storage of its own, so that later changes to either item do not reach the other. A
        // failed copy returns before FreeItem and leaves this item untouched.
        lpStorage = CopyStorage(pSrcItem->m_lpStorage, &sc);
        if (lpStorage == nullptr) return FALSE;
    }
    HENHMETAFILE hPicture = pSrcItem->m_hPresentation ? CopyEnhMetaFileW(pSrcItem->m_hPresentation, nullptr) : nullptr;
    FreeItem();
    m_lpStorage = lpStorage;
    m_hPresentation = hPicture;
    m_clsid = pSrcItem->m_clsid;
    m_sizeExtent = pSrcItem->m_sizeExtent;
    m_nItemType = pSrcItem->m_nItemType;
    m_nDrawAspect = pSrcItem->m_nDrawAspect;
    m_nItemState = loadedState;
    m_lpObject = AfxOleNewHeldObject(this);
    m_bModified = TRUE;
    return TRUE;
}

// Not supported: FALSE tells the caller that no object was made, and the item stays as it was. The
// same holds for links below.
BOOL COleClientItem::CreateFromFile(LPCTSTR, REFCLSID, OLERENDER, CLIPFORMAT, LPFORMATETC) { return FALSE; }

BOOL COleClientItem::CreateLinkFromFile(LPCTSTR, OLERENDER, CLIPFORMAT, LPFORMATETC) { return FALSE; }

BOOL COleClientItem::Draw(CDC *pDC, LPCRECT lpBounds, DVASPECT)
{
    // An item without a picture draws nothing, even when it holds an object's storage, and the
    // caller learns it from FALSE.
    if (pDC == nullptr || lpBounds == nullptr || m_hPresentation == nullptr) return FALSE;
    return PlayEnhMetaFile(pDC->m_hDC, m_hPresentation, lpBounds);
}

BOOL COleClientItem::GetExtent(LPSIZE lpSize, DVASPECT)
{
    // A running object knows its present size.
    SIZEL extent {};
    // Refreshes the stored extent as a side effect, even when lpSize is null. A failed call or a
    // size with a zero or negative side keeps the last known extent.
    if (m_lpServer && SUCCEEDED(m_lpServer->GetExtent(DVASPECT_CONTENT, &extent)) && extent.cx > 0 && extent.cy > 0)
        m_sizeExtent = CSize(extent.cx, extent.cy);
    // An extent of 0 by 0 counts as unknown and is reported as failure; *lpSize is then not
    // written.
    if (lpSize == nullptr || m_nItemState == emptyState || (m_sizeExtent.cx == 0 && m_sizeExtent.cy == 0)) return FALSE;
    *lpSize = m_sizeExtent;
    return TRUE;
}

void COleClientItem::SetExtent(const CSize &size, DVASPECT)
{
    // Compared before the assignment, so setting the size it already has does not mark the item
    // modified.
    if (size != m_sizeExtent) m_bModified = TRUE;
    m_sizeExtent = size;
}

// The item takes ownership of the handle, and the caller must not delete it afterwards. Null drops
// the present picture.
void COleClientItem::SetPresentation(HENHMETAFILE hPicture)
{
    // Passing the handle already held must not delete it, as it is kept on the next line.
    if (m_hPresentation && m_hPresentation != hPicture) DeleteEnhMetaFile(m_hPresentation);
    m_hPresentation = hPicture;
    // A picture given to an empty item is enough to make it a loaded one; with no type set yet it
    // becomes static. A null picture leaves an empty item empty.
    if (m_nItemState == emptyState && hPicture) {
        m_nItemState = loadedState;
        if (m_nItemType == OT_UNKNOWN) m_nItemType = OT_STATIC;
        if (m_lpObject == nullptr) m_lpObject = AfxOleNewHeldObject(this);
    }
    m_bModified = TRUE;
}

void COleClientItem::Release(OLECLOSE) { FreeItem(); }

void COleClientItem::Delete(BOOL bAutoDelete)
{
    Release();
    if (m_pDocument) m_pDocument->RemoveItem(this);
    // Has to be the last statement, since no member may be touched after it. The document has let
    // go of the item by then.
    if (bAutoDelete) delete this;
}

void COleClientItem::OnChange(OLE_NOTIFICATION nCode, DWORD)
{
    // Only changed or saved data marks the document; other notifications leave its modified flag
    // alone.
    if ((nCode == OLE_CHANGED || nCode == OLE_SAVED) && m_pDocument) m_pDocument->SetModifiedFlag(TRUE);
}

// Offers the formats TakeData looks for, so an item copied from here can be pasted as an item
// again. Copies are handed over, and the item keeps its own storage and picture.
void COleClientItem::GetClipboardData(COleDataSource *pDataSource, BOOL, LPPOINT lpOffset, LPSIZE lpSize)
{
    ENSURE(pDataSource != nullptr);
    STGMEDIUM medium {};
    if (m_lpStorage) {
        SCODE sc = S_OK;
        if (LPSTORAGE lpCopy = CopyStorage(m_lpStorage, &sc)) {
            medium.tymed = TYMED_ISTORAGE;
            medium.pstg = lpCopy;
            pDataSource->CacheData(AfxOleEmbedSourceFormat(), &medium);
        }
    }
    // The two extra characters are left zero by GMEM_ZEROINIT and serve as empty type and source
    // names, which the two offsets below point to. A null lpOffset likewise leaves the point at 0,
    // 0.
    HGLOBAL hDesc = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(OBJECTDESCRIPTOR) + 2 * sizeof(wchar_t));
    if (auto *od = hDesc ? static_cast<OBJECTDESCRIPTOR *>(GlobalLock(hDesc)) : nullptr) {
        od->cbSize = static_cast<ULONG>(GlobalSize(hDesc));
        od->clsid = m_clsid;
        od->dwDrawAspect = m_nDrawAspect;
        od->sizel = lpSize ? *lpSize : static_cast<SIZE>(m_sizeExtent);
        if (lpOffset) od->pointl = { lpOffset->x, lpOffset->y };
        od->dwFullUserTypeName = sizeof(OBJECTDESCRIPTOR);
        od->dwSrcOfCopy = sizeof(OBJECTDESCRIPTOR) + sizeof(wchar_t);
        GlobalUnlock(hDesc);
        pDataSource->CacheGlobalData(AfxOleObjectDescriptorFormat(), hDesc);
    }
    if (m_hPresentation) {
        if (HENHMETAFILE hCopy = CopyEnhMetaFileW(m_hPresentation, nullptr)) {
            // Cleared because it may still describe the storage cached above.
            medium = STGMEDIUM {};
            medium.tymed = TYMED_ENHMF;
            medium.hEnhMetaFile = hCopy;
            pDataSource->CacheData(CF_ENHMETAFILE, &medium);
        }
    }
}

void COleClientItem::CopyToClipboard(BOOL bIncludeLink)
{
    auto *pSource = new COleDataSource;
    try {
        GetClipboardData(pSource, bIncludeLink);
    } catch (CException *) {
        // The source has not reached the clipboard, so its reference is dropped here before the
        // exception goes on to the caller.
        pSource->InternalRelease();
        throw;
    }
    pSource->SetClipboard();
}

// --- saving and loading -------------------------------------------------------------

void COleClientItem::SavePresentation(LPSTORAGE lpStorage)
{
    // Any earlier picture stream goes first, so an item that no longer has a picture does not
    // leave an old one behind. A missing stream is no error.
    lpStorage->DestroyElement(kPictureStream);
    if (m_hPresentation == nullptr) return;
    UINT n = GetEnhMetaFileBits(m_hPresentation, 0, nullptr);
    // Sixteen bytes of header, four DWORDs for version, width, height and byte count, come before
    // the metafile: a picture of 100 bytes makes a stream of 116.
    std::vector<BYTE> bytes(16 + n);
    if (n == 0 || GetEnhMetaFileBits(m_hPresentation, n, bytes.data() + 16) != n) return;
    PutDword(bytes.data(), kPictureVersion);
    PutDword(bytes.data() + 4, static_cast<DWORD>(m_sizeExtent.cx));
    PutDword(bytes.data() + 8, static_cast<DWORD>(m_sizeExtent.cy));
    PutDword(bytes.data() + 12, n);
    LPSTREAM lpStream = nullptr;
    SCODE sc = lpStorage->CreateStream(kPictureStream, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &lpStream);
    if (FAILED(sc)) AfxThrowOleException(sc);
    ULONG written = 0;
    sc = lpStream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    lpStream->Release();
    if (FAILED(sc)) AfxThrowOleException(sc);
}

void COleClientItem::LoadPresentation(LPSTORAGE lpStorage)
{
    LPSTREAM lpStream = nullptr;
    // No stream is a valid state, an item saved without a picture. Once the stream exists, any
    // defect in it throws instead.
    if (FAILED(lpStorage->OpenStream(kPictureStream, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &lpStream))) return;  // none kept
    STATSTG stat {};
    BYTE header[16];
    ULONG got = 0;
    // The checks run in order, so the version is looked at only after all sixteen header bytes
    // have been read.
    bool ok = SUCCEEDED(lpStream->Stat(&stat, STATFLAG_NONAME)) && SUCCEEDED(lpStream->Read(header, sizeof(header), &got)) &&
        got == sizeof(header) && GetDword(header) == kPictureVersion;
    DWORD n = ok ? GetDword(header + 12) : 0;
    // A picture that claims more than its stream holds is not read.
    ok = ok && n > 0 && n <= stat.cbSize.QuadPart - sizeof(header);
    // Sized only after the count has been held against the stream: with 116 bytes stored, a count
    // of 100 passes and 101 is refused before memory is taken for it.
    std::vector<BYTE> bits(ok ? n : 0);
    if (ok) ok = SUCCEEDED(lpStream->Read(bits.data(), n, &got)) && got == n;
    lpStream->Release();
    if (!ok) AfxThrowOleException(STG_E_DOCFILECORRUPT);
    HENHMETAFILE hPicture = SetEnhMetaFileBits(n, bits.data());
    if (hPicture == nullptr) AfxThrowOleException(STG_E_DOCFILECORRUPT);
    // The old picture is deleted only now that the new one exists, so an exception above leaves
    // the item with a valid handle.
    if (m_hPresentation) DeleteEnhMetaFile(m_hPresentation);
    m_hPresentation = hPicture;
    // The extent Serialize has read comes first; the stream's is used only when both sides of that
    // one are zero.
    if (m_sizeExtent.cx == 0 && m_sizeExtent.cy == 0)
        m_sizeExtent = CSize(static_cast<LONG>(GetDword(header + 4)), static_cast<LONG>(GetDword(header + 8)));
}

// Gives the item's sub-storage in the document's file, named after its number, such as "Embedding
// 5" for item 5. Returns null when there is no root storage and throws when the element cannot be
// opened or created. The caller releases the result.
LPSTORAGE COleClientItem::OpenItemStorage(BOOL bCreate)
{
    LPSTORAGE lpRoot = m_pDocument ? m_pDocument->m_lpRootStg : nullptr;
    if (lpRoot == nullptr) return nullptr;
    wchar_t name[32];
    swprintf(name, 32, L"Embedding %lu", static_cast<unsigned long>(m_dwItemNumber));
    LPSTORAGE lpStorage = nullptr;
    // STGM_CREATE replaces an element of the same name, so item numbers must be unique within a
    // document or one item would overwrite another. Elements inside a storage have to be opened
    // for exclusive sharing.
    SCODE sc = bCreate ? lpRoot->CreateStorage(name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &lpStorage)
                       : lpRoot->OpenStorage(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &lpStorage);
    if (FAILED(sc)) AfxThrowOleException(sc);
    return lpStorage;
}

// Writes a marker byte and then the storage, either into the document's root storage or as bytes
// in the archive. ReadItem chooses its path by the marker. The modified flag is cleared only after
// everything has succeeded.
void COleClientItem::WriteItem(CArchive &ar)
{
    if (m_nItemState == emptyState) {
        ar << kNoStorage;
        return;
    }
    // A running object's present state goes with the document.
    if (m_lpServer && !SaveServer()) AfxThrowOleException(STG_E_WRITEFAULT);
    if (m_pDocument && m_pDocument->m_lpRootStg) {
        // Beside the document's stream, in the same file.
        ar << kInRootStorage;
        LPSTORAGE lpStorage = OpenItemStorage(TRUE);
        // A static item has no storage to copy; its sub-storage then holds just the picture.
        SCODE sc = m_lpStorage ? m_lpStorage->CopyTo(0, nullptr, nullptr, lpStorage) : S_OK;
        try {
            if (FAILED(sc)) AfxThrowOleException(sc);
            SavePresentation(lpStorage);
            sc = lpStorage->Commit(STGC_DEFAULT);
            if (FAILED(sc)) AfxThrowOleException(sc);
        } catch (CException *) {
            // The storage must be released on this path too, or its element would stay open in the
            // document's file.
            lpStorage->Release();
            throw;
        }
        lpStorage->Release();
        m_bModified = FALSE;
        return;
    }
    // A document of one stream: the storage's bytes go into the archive.
    LPLOCKBYTES lpLockBytes = nullptr;
    LPSTORAGE lpStorage = NewMemoryStorage(&lpLockBytes);
    if (lpStorage == nullptr) AfxThrowOleException(E_OUTOFMEMORY);
    std::vector<BYTE> bytes;
    SCODE sc = m_lpStorage ? m_lpStorage->CopyTo(0, nullptr, nullptr, lpStorage) : S_OK;
    try {
        if (FAILED(sc)) AfxThrowOleException(sc);
        SavePresentation(lpStorage);
        // Committed before the size is taken, so that the lock bytes hold the whole storage when
        // they are read.
        sc = lpStorage->Commit(STGC_DEFAULT);
        STATSTG stat {};
        if (SUCCEEDED(sc)) sc = lpLockBytes->Stat(&stat, STATFLAG_NONAME);
        // Checked before the resize and the casts to 32 bits below. ReadItem refuses anything
        // above the same limit, so nothing is saved that could not be loaded.
        if (SUCCEEDED(sc) && stat.cbSize.QuadPart > kMaxArchivedStorage) sc = STG_E_MEDIUMFULL;
        if (SUCCEEDED(sc)) {
            bytes.resize(static_cast<size_t>(stat.cbSize.QuadPart));
            ULARGE_INTEGER at {};
            ULONG got = 0;
            sc = lpLockBytes->ReadAt(at, bytes.data(), static_cast<ULONG>(bytes.size()), &got);
            if (SUCCEEDED(sc) && got != bytes.size()) sc = STG_E_READFAULT;
        }
        if (FAILED(sc)) AfxThrowOleException(sc);
    } catch (CException *) {
        lpStorage->Release();
        lpLockBytes->Release();
        throw;
    }
    lpStorage->Release();
    lpLockBytes->Release();
    // The marker, length and bytes go out only after the storage has been read completely, so a
    // failure while building it puts nothing of it in the archive.
    ar << kInArchive;
    ar << static_cast<DWORD>(bytes.size());
    ar.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    m_bModified = FALSE;
}

void COleClientItem::ReadItem(CArchive &ar)
{
    BYTE where = 0;
    ar >> where;
    // The item was empty when saved and stays in the empty state FreeItem gave it.
    if (where == kNoStorage) return;
    LPSTORAGE lpSource = nullptr;
    if (where == kInRootStorage) {
        lpSource = OpenItemStorage(FALSE);
        if (lpSource == nullptr) AfxThrowOleException(STG_E_FILENOTFOUND);
    } else if (where == kInArchive) {
        DWORD n = 0;
        ar >> n;
        // The length comes from the file, so it is bounded before memory is requested for it.
        if (n > kMaxArchivedStorage) AfxThrowOleException(STG_E_DOCFILECORRUPT);
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
        if (h == nullptr) AfxThrowOleException(E_OUTOFMEMORY);
        void *p = GlobalLock(h);
        UINT got = n ? ar.Read(p, n) : 0;
        GlobalUnlock(h);
        LPLOCKBYTES lpLockBytes = nullptr;
        // On success the lock bytes own the block and free it with their last reference.
        // GlobalFree is therefore right only on this failure path.
        if (got != n || FAILED(CreateILockBytesOnHGlobal(h, TRUE, &lpLockBytes))) {
            GlobalFree(h);
            AfxThrowOleException(STG_E_DOCFILECORRUPT);
        }
        SCODE sc = StgOpenStorageOnILockBytes(lpLockBytes, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &lpSource);
        // The opened storage keeps its own reference; if opening failed, this release frees the
        // memory.
        lpLockBytes->Release();
        if (FAILED(sc)) AfxThrowOleException(sc);
    } else {
        AfxThrowOleException(STG_E_DOCFILECORRUPT);
    }
    try {
        LoadPresentation(lpSource);
        SCODE sc = S_OK;
        // Static items keep only the picture. For the others the object's data is copied into
        // memory, so the item does not hold the document's sub-storage open after loading. Depends
        // on Serialize having set the type already.
        if (m_nItemType != OT_STATIC) {
            LPSTORAGE lpCopy = CopyStorage(lpSource, &sc);
            if (lpCopy == nullptr) AfxThrowOleException(sc);
            if (m_lpStorage) m_lpStorage->Release();
            m_lpStorage = lpCopy;
        }
    } catch (CException *) {
        lpSource->Release();
        throw;
    }
    lpSource->Release();
    m_nItemState = loadedState;
    if (m_lpObject == nullptr) m_lpObject = AfxOleNewHeldObject(this);
}

void COleClientItem::Serialize(CArchive &ar)
{
    CDocItem::Serialize(ar);
    // An item made by the archive (or whose document was let go before
    // loading) belongs to the archive's document.
    if (m_pDocument == nullptr)
        if (auto *pDoc = DYNAMIC_DOWNCAST(COleDocument, ar.m_pDocument)) pDoc->AddItem(this);
    if (ar.IsStoring()) {
        // Numbered on first save, before WriteItem runs, because the number names the sub-storage.
        if (m_dwItemNumber == 0 && m_pDocument) m_dwItemNumber = m_pDocument->GetNewItemNumber();
        // The order and widths of these fields are the file format, and the loading half below
        // must read them in the same way.
        ar << static_cast<DWORD>(m_dwItemNumber) << static_cast<DWORD>(m_nDrawAspect) << static_cast<LONG>(m_nItemType);
        ar << static_cast<LONG>(m_sizeExtent.cx) << static_cast<LONG>(m_sizeExtent.cy);
        ar << static_cast<DWORD>(m_clsid.Data1) << static_cast<WORD>(m_clsid.Data2) << static_cast<WORD>(m_clsid.Data3);
        ar.Write(m_clsid.Data4, 8);
        WriteItem(ar);
        return;
    }
    // Drops earlier contents before any field is read, because it also resets the class and type
    // filled in below.
    FreeItem();
    DWORD number = 0, aspect = 0, data1 = 0;
    LONG type = 0, cx = 0, cy = 0;
    WORD data2 = 0, data3 = 0;
    ar >> number >> aspect >> type >> cx >> cy >> data1 >> data2 >> data3;
    if (ar.Read(m_clsid.Data4, 8) != 8) AfxThrowArchiveException(CArchiveException::endOfFile);
    // The range is checked before the value is cast to the enumeration, so a damaged document
    // cannot bring in an unknown type.
    if (type < OT_UNKNOWN || type > OT_STATIC) AfxThrowOleException(STG_E_DOCFILECORRUPT);
    m_dwItemNumber = number;
    // Raises the document's counter to the highest number loaded, so that it does not lag behind
    // numbers in use: loading item 7 when it stands at 3 makes it 7, while loading item 2 changes
    // nothing.
    if (m_pDocument && number > m_pDocument->m_dwNextItemNumber) m_pDocument->m_dwNextItemNumber = number;
    m_nDrawAspect = static_cast<DVASPECT>(aspect);
    m_nItemType = static_cast<OLE_OBJTYPE>(type);
    m_sizeExtent = CSize(cx, cy);
    m_clsid.Data1 = data1;
    m_clsid.Data2 = data2;
    m_clsid.Data3 = data3;
    // Comes after the fields are set, since it uses the number to find the storage, the type to
    // decide what to copy and the extent to judge whether the picture's is needed.
    ReadItem(ar);
    m_bModified = FALSE;
}
