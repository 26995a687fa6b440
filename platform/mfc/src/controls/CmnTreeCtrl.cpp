// CTreeCtrl: the tree view control's messages.
#include "afxcmn.h"

// Wraps tree view messages as typed calls. The item methods fill a zeroed structure whose mask
// names the fields in use, then pass it to the overload that takes a structure, so a field without
// its mask bit is ignored.
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

CTreeCtrl::~CTreeCtrl() { DestroyWindow(); }

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
    return CWnd::Create(WC_TREEVIEWW, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CTreeCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
    return CWnd::CreateEx(dwExStyle, WC_TREEVIEWW, nullptr, dwStyle, rect, pParentWnd, nID);
}

CImageList *CTreeCtrl::GetImageList(int nImageList) const
{
    return CImageList::FromHandle(
        reinterpret_cast<HIMAGELIST>(Send(TVM_GETIMAGELIST, static_cast<WPARAM>(nImageList))));
}

// Returns the list that was set before, since the message answers with the old handle. The tree
// does not destroy the list it is given, so the caller keeps it alive while the tree uses it and
// frees it afterwards.
CImageList *CTreeCtrl::SetImageList(CImageList *pImageList, int nImageListType)
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(Send(
        TVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType), reinterpret_cast<LPARAM>(pImageList->GetSafeHandle()))));
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
    TVITEMW item {};
    item.hItem = hItem;
    item.mask = TVIF_CHILDREN;
    // The result is not checked: when the query fails, the zeroed cChildren reads as no children.
    GetItem(&item);
    return item.cChildren;
}

BOOL CTreeCtrl::SetItem(HTREEITEM hItem, UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                        UINT nStateMask, LPARAM lParam)
{
    TVITEMW item {};
    item.hItem = hItem;
    // The mask decides which arguments count: with TVIF_TEXT alone, the images, state and lParam
    // passed here change nothing.
    item.mask = nMask;
    // The structure also serves reads, so its text pointer is not const; setting an item only
    // reads through it.
    item.pszText = const_cast<LPWSTR>(lpszItem);
    item.iImage = nImage;
    item.iSelectedImage = nSelectedImage;
    item.state = nState;
    item.stateMask = nStateMask;
    item.lParam = lParam;
    return SetItem(&item);
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    // The control cuts long text without saying so, so a result that fills the buffer is taken as
    // cut and read again at twice the size. A label of 300 characters gives 255 at size 256, which
    // is not below 255, and then all 300 at size 512. Growth ends at 1 << 20 characters, where the
    // text is returned even if cut.
    for (int size = 256;; size *= 2) {
        CString text;
        TVITEMW item {};
        item.hItem = hItem;
        item.mask = TVIF_TEXT;
        item.cchTextMax = size;
        item.pszText = text.GetBuffer(size);
        // ReleaseBuffer finds the length by the terminator, so a failed query must leave an empty
        // string here rather than stray memory.
        item.pszText[0] = 0;
        GetItem(&item);
        text.ReleaseBuffer();
        if (text.GetLength() < size - 1 || size >= (1 << 20))
            return text;
    }
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int &nImage, int &nSelectedImage) const
{
    TVITEMW item {};
    item.hItem = hItem;
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    const BOOL ok = GetItem(&item);
    // On failure the caller's variables keep their old values.
    if (ok) {
        nImage = item.iImage;
        nSelectedImage = item.iSelectedImage;
    }
    return ok;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    TVITEMW item {};
    item.hItem = hItem;
    item.mask = TVIF_PARAM;
    // A failed query returns 0, the same as an item whose stored data is 0.
    GetItem(&item);
    return static_cast<DWORD_PTR>(item.lParam);
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const
{
    // The message takes the item's handle in the first bytes of the rectangle it later fills, so
    // the handle is written there before sending. When the result is FALSE, as for an item under a
    // collapsed parent, the rectangle holds no usable coordinates.
    if (!lpRect)
        return FALSE;
    *reinterpret_cast<HTREEITEM *>(lpRect) = hItem;
    return static_cast<BOOL>(Send(TVM_GETITEMRECT, bTextOnly, reinterpret_cast<LPARAM>(lpRect)));
}

CEdit *CTreeCtrl::GetEditControl() const
{
    // The edit box exists only while a label is being edited.
    return reinterpret_cast<CEdit *>(CWnd::FromHandle(reinterpret_cast<HWND>(Send(TVM_GETEDITCONTROL))));
}

// The tree needs the focus before this is called. The edit box belongs to the control, which
// destroys it when editing ends, so the pointer must not be kept beyond that.
CEdit *CTreeCtrl::EditLabel(HTREEITEM hItem)
{
    return reinterpret_cast<CEdit *>(
        CWnd::FromHandle(reinterpret_cast<HWND>(Send(TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(hItem)))));
}

// The shorter forms below end here. As in SetItem, nMask selects which of the item arguments the
// control reads; the parent and the position apply whatever the mask.
HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCTW insert {};
    insert.hParent = hParent;
    insert.hInsertAfter = hInsertAfter;
    insert.item.mask = nMask;
    insert.item.pszText = const_cast<LPWSTR>(lpszItem);
    insert.item.iImage = nImage;
    insert.item.iSelectedImage = nSelectedImage;
    insert.item.state = nState;
    insert.item.stateMask = nStateMask;
    insert.item.lParam = lParam;
    return InsertItem(&insert);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    // The zeros are placeholders: with TVIF_TEXT alone the control does not read them.
    return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter)
{
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0, hParent,
                      hInsertAfter);
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT *pFlags) const
{
    TVHITTESTINFO info {};
    info.pt = pt;
    HTREEITEM item = HitTest(&info);
    // The flags tell where on or around the item the point fell, and are filled in by the call
    // above; pass null when they are not wanted.
    if (pFlags)
        *pFlags = info.flags;
    return item;
}

CImageList *CTreeCtrl::CreateDragImage(HTREEITEM hItem)
{
    HIMAGELIST handle = reinterpret_cast<HIMAGELIST>(Send(TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(hItem)));
    if (!handle)
        return nullptr;
    // The caller owns the returned object and must delete it; Attach hands it the image list the
    // control has just made.
    auto *images = new CImageList;
    images->Attach(handle);
    return images;
}
