// CImageList over image list handles.
#include "afxcmn.h"
#include <map>
#include <memory>
#include <mutex>

// Ties CImageList objects to system image list handles and decides who destroys them. Attach
// records an object as the permanent owner of its handle, and the Create overloads go through it.
// FromHandle returns that owner or else a temporary object kept in a second map, which owns
// nothing. Both maps are shared by all threads under one mutex.
IMPLEMENT_DYNCREATE(CImageList, CObject)

namespace {

// Guards both maps. FromHandlePermanent, Attach and Detach lock it themselves, so they must be
// called without it held.
std::mutex g_mapMutex;
// Objects that own a handle, and temporary ones made for handles without one.
std::map<HIMAGELIST, CImageList *> &Permanent()
{
    static std::map<HIMAGELIST, CImageList *> map;
    return map;
}
std::map<HIMAGELIST, std::unique_ptr<CImageList>> &Temporary()
{
    static std::map<HIMAGELIST, std::unique_ptr<CImageList>> map;
    return map;
}

} // namespace

// Destroys the list only if this object is recorded as its owner.
CImageList::~CImageList() { DeleteImageList(); }

CImageList *PASCAL CImageList::FromHandle(HIMAGELIST hImageList)
{
    if (!hImageList)
        return nullptr;
    std::lock_guard lock(g_mapMutex);
    auto found = Permanent().find(hImageList);
    if (found != Permanent().end())
        return found->second;
    // Indexing adds an empty entry for a new handle, which is filled just below; later calls get
    // the same object. It belongs to the map, so callers must not delete it.
    auto &temp = Temporary()[hImageList];
    if (!temp) {
        temp = std::make_unique<CImageList>();
        // Set directly instead of through Attach, which would record the temporary object as the
        // owner and lock the mutex again.
        temp->m_hImageList = hImageList;
    }
    return temp.get();
}

CImageList *PASCAL CImageList::FromHandlePermanent(HIMAGELIST hImageList)
{
    std::lock_guard lock(g_mapMutex);
    auto found = Permanent().find(hImageList);
    return found != Permanent().end() ? found->second : nullptr;
}

BOOL CImageList::Attach(HIMAGELIST hImageList)
{
    // A failed ImageList call passes null here, so the Create overloads report failure without a
    // test of their own.
    if (!hImageList || m_hImageList)
        return FALSE;
    std::lock_guard lock(g_mapMutex);
    m_hImageList = hImageList;
    Permanent()[hImageList] = this;
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    HIMAGELIST handle = m_hImageList;
    if (handle) {
        std::lock_guard lock(g_mapMutex);
        auto found = Permanent().find(handle);
        // The entry is removed only if it names this object, so detaching a temporary object
        // leaves the real owner recorded. The caller becomes responsible for the returned handle.
        if (found != Permanent().end() && found->second == this)
            Permanent().erase(found);
    }
    m_hImageList = nullptr;
    return handle;
}

BOOL CImageList::DeleteImageList()
{
    // A temporary object never owns its list.
    if (!m_hImageList || FromHandlePermanent(m_hImageList) != this)
        return FALSE;
    // The entry goes before the list is destroyed: the system may give the same handle value to a
    // new list, and a stale entry would then name the wrong object.
    HIMAGELIST handle = Detach();
    {
        std::lock_guard lock(g_mapMutex);
        Temporary().erase(handle);
    }
    return ImageList_Destroy(handle);
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
{
    return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    return Create(MAKEINTRESOURCEW(nBitmapID), cx, nGrow, crMask);
}

BOOL CImageList::Create(LPCTSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask)
{
    // The number of images follows from the bitmap's width: 64 pixels with cx 16 gives 4.
    return Attach(ImageList_LoadImageW(AfxGetResourceHandle(), lpszBitmapID, cx, nGrow, crMask, IMAGE_BITMAP, 0));
}

BOOL CImageList::Create(CImageList &imagelist1, int nImage1, CImageList &imagelist2, int nImage2, int dx, int dy)
{
    // The merged image goes into a new list; both sources keep their own.
    return Attach(ImageList_Merge(imagelist1.m_hImageList, nImage1, imagelist2.m_hImageList, nImage2, dx, dy));
}

BOOL CImageList::Create(CImageList *pImageList)
{
    // Copies the images, so the two objects own separate lists.
    return pImageList && Attach(ImageList_Duplicate(pImageList->m_hImageList));
}

int CImageList::Add(CBitmap *pbmImage, CBitmap *pbmMask)
{
    return ImageList_Add(m_hImageList, pbmImage ? static_cast<HBITMAP>(*pbmImage) : nullptr,
                         pbmMask ? static_cast<HBITMAP>(*pbmMask) : nullptr);
}

int CImageList::Add(CBitmap *pbmImage, COLORREF crMask)
{
    // Pixels of colour crMask become transparent, and the call may alter the source bitmap, so
    // don't rely on its contents afterwards.
    return ImageList_AddMasked(m_hImageList, pbmImage ? static_cast<HBITMAP>(*pbmImage) : nullptr, crMask);
}

BOOL CImageList::Replace(int nImage, CBitmap *pbmImage, CBitmap *pbmMask)
{
    return ImageList_Replace(m_hImageList, nImage, pbmImage ? static_cast<HBITMAP>(*pbmImage) : nullptr,
                             pbmMask ? static_cast<HBITMAP>(*pbmMask) : nullptr);
}

BOOL CImageList::Draw(CDC *pDC, int nImage, POINT pt, UINT nStyle)
{
    // A missing device context gives FALSE before anything is drawn.
    return pDC && ImageList_Draw(m_hImageList, nImage, pDC->m_hDC, pt.x, pt.y, nStyle);
}

BOOL CImageList::DrawEx(CDC *pDC, int nImage, POINT pt, SIZE sz, COLORREF clrBk, COLORREF clrFg, UINT nStyle)
{
    return pDC && ImageList_DrawEx(m_hImageList, nImage, pDC->m_hDC, pt.x, pt.y, sz.cx, sz.cy, clrBk, clrFg, nStyle);
}
