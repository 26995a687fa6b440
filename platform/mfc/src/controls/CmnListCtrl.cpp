// CListCtrl: the list view control's messages.
#include "afxcmn.h"

// Turns CListCtrl calls into list view messages. The overloads with many arguments fill a zeroed
// item or column structure and pass it to the overload that takes a pointer, where the mask
// decides which fields count. Selected items are walked by a position that carries an index, and
// owner drawing comes back from the parent through OnChildNotify to DrawItem. The control holds
// the items; the methods here keep no copy.
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

CListCtrl::~CListCtrl() { DestroyWindow(); }

BOOL CListCtrl::Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
    return CWnd::Create(WC_LISTVIEWW, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CListCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
    return CWnd::CreateEx(dwExStyle, WC_LISTVIEWW, nullptr, dwStyle, rect, pParentWnd, nID);
}

CImageList *CListCtrl::GetImageList(int nImageList) const
{
    return CImageList::FromHandle(
        reinterpret_cast<HIMAGELIST>(Send(LVM_GETIMAGELIST, static_cast<WPARAM>(nImageList))));
}

CImageList *CListCtrl::SetImageList(CImageList *pImageList, int nImageListType)
{
    // Returns the list previously set for this type, or null if there was none.
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(Send(
        LVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType), reinterpret_cast<LPARAM>(pImageList->GetSafeHandle()))));
}

BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                        LPARAM lParam)
{
    LVITEMW item {};
    // Fields not named in the mask are left as they are in the item, whatever the arguments hold.
    item.mask = nMask;
    item.iItem = nItem;
    item.iSubItem = nSubItem;
    item.state = nState;
    item.stateMask = nStateMask;
    item.pszText = const_cast<LPWSTR>(lpszItem);
    item.iImage = nImage;
    item.lParam = lParam;
    return SetItem(&item);
}

BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                        LPARAM lParam, int nIndent)
{
    LVITEMW item {};
    item.mask = nMask;
    item.iItem = nItem;
    item.iSubItem = nSubItem;
    item.state = nState;
    item.stateMask = nStateMask;
    item.pszText = const_cast<LPWSTR>(lpszItem);
    item.iImage = nImage;
    item.lParam = lParam;
    // Used only if nMask contains LVIF_INDENT.
    item.iIndent = nIndent;
    return SetItem(&item);
}

// Positions of selected items are their indices plus one, so that null ends the walk.
POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    // The search starts after -1, so item 0 is included and becomes position 1. With nothing
    // selected, -1 + 1 gives null.
    const int first = GetNextItem(-1, LVNI_SELECTED);
    return reinterpret_cast<POSITION>(static_cast<INT_PTR>(first + 1));
}

int CListCtrl::GetNextSelectedItem(POSITION &pos) const
{
    // pos must not be null. With items 2 and 5 selected, pos starts at 3: the first call returns 2
    // and sets pos to 6, the second returns 5 and sets it to null.
    const int current = static_cast<int>(reinterpret_cast<INT_PTR>(pos)) - 1;
    // The next item is found before this one is returned, so the caller may deselect the returned
    // item. Deleting it would shift the index already stored in pos.
    const int next = GetNextItem(current, LVNI_SELECTED);
    pos = reinterpret_cast<POSITION>(static_cast<INT_PTR>(next + 1));
    return current;
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
{
    if (!lpRect)
        return FALSE;
    // The message reads from left which part of the item is wanted, then overwrites the whole
    // rectangle with the answer.
    lpRect->left = static_cast<LONG>(nCode);
    return static_cast<BOOL>(Send(LVM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(lpRect)));
}

BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, CRect &ref) const
{
    // Here too the rectangle carries the question in: the subitem in top and the wanted area in
    // left.
    ref.top = iSubItem;
    ref.left = nArea;
    return static_cast<BOOL>(
        Send(LVM_GETSUBITEMRECT, static_cast<WPARAM>(iItem), reinterpret_cast<LPARAM>(static_cast<RECT *>(&ref))));
}

CEdit *CListCtrl::GetEditControl() const
{
    return reinterpret_cast<CEdit *>(CWnd::FromHandle(reinterpret_cast<HWND>(Send(LVM_GETEDITCONTROL))));
}

CEdit *CListCtrl::EditLabel(int nItem)
{
    return reinterpret_cast<CEdit *>(
        CWnd::FromHandle(reinterpret_cast<HWND>(Send(LVM_EDITLABELW, static_cast<WPARAM>(nItem)))));
}

BOOL CListCtrl::GetColumnOrderArray(LPINT piArray, int iCount)
{
    // A negative count means all columns, taken from the header; without a header it is 0. piArray
    // must have room for that many.
    if (iCount < 0) {
        CHeaderCtrl *header = GetHeaderCtrl();
        iCount = header ? header->GetItemCount() : 0;
    }
    return static_cast<BOOL>(
        Send(LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(iCount), reinterpret_cast<LPARAM>(piArray)));
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    LVITEMW item {};
    item.state = nState;
    // Only the bits in nMask change: nState 0 with LVIS_SELECTED in nMask deselects the item and
    // leaves its focus alone.
    item.stateMask = nMask;
    return SetItemState(nItem, &item);
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    // Grows the buffer until the text fits.
    for (int size = 256;; size *= 2) {
        CString text;
        LVITEMW item {};
        // Column 0 is the item's own text, higher numbers its subitems.
        item.iSubItem = nSubItem;
        item.cchTextMax = size;
        item.pszText = text.GetBuffer(size);
        const int length
            = static_cast<int>(Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
        text.ReleaseBuffer(length);
        // A result of size - 1 may have been cut off. A text of 255 characters fills the first
        // buffer of 256, so it is read again with 512, where 255 < 511 ends the loop. Growth stops
        // at 1048576 characters, and a longer text is returned cut.
        if (length < size - 1 || size >= (1 << 20))
            return text;
    }
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const
{
    LVITEMW item {};
    item.iSubItem = nSubItem;
    // The length includes the terminator, so at most nLen - 1 characters are copied.
    item.cchTextMax = nLen;
    item.pszText = lpszText;
    return static_cast<int>(Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
    LVITEMW item {};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPWSTR>(lpszText);
    return static_cast<BOOL>(Send(LVM_SETITEMTEXTW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    LVITEMW item {};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    // If the item does not exist, lParam keeps its initial 0, which can't be told from stored data
    // of 0.
    GetItem(&item);
    return static_cast<DWORD_PTR>(item.lParam);
}

CHeaderCtrl *CListCtrl::GetHeaderCtrl() const
{
    return reinterpret_cast<CHeaderCtrl *>(CWnd::FromHandle(reinterpret_cast<HWND>(Send(LVM_GETHEADER))));
}

// Only the text is named in the mask; the zeros for state, image and data are not read.
int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem) { return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0); }

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage)
{
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}

int CListCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam)
{
    LVITEMW item {};
    item.mask = nMask;
    item.iItem = nItem;
    item.state = nState;
    item.stateMask = nStateMask;
    item.pszText = const_cast<LPWSTR>(lpszItem);
    item.iImage = nImage;
    item.lParam = lParam;
    // Use the returned index, not nItem, for later calls: a sorting list may place the item
    // elsewhere. A failure gives -1.
    return InsertItem(&item);
}

int CListCtrl::HitTest(CPoint pt, UINT *pFlags) const
{
    LVHITTESTINFO info {};
    info.pt = pt;
    // info carries the point in and the flags out, so the flags can be read only after this call.
    // The item is -1 when the point is on none.
    const int item = HitTest(&info);
    if (pFlags)
        *pFlags = info.flags;
    return item;
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMNW column {};
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.pszText = const_cast<LPWSTR>(lpszColumnHeading);
    column.fmt = nFormat;
    // -1 means not given, and the field is left out of the mask. Width 100 with nSubItem -1 sends
    // text, format and width.
    if (nWidth != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    if (nSubItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &column);
}

CImageList *CListCtrl::CreateDragImage(int nItem, LPPOINT lpPoint)
{
    HIMAGELIST handle = reinterpret_cast<HIMAGELIST>(
        Send(LVM_CREATEDRAGIMAGE, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(lpPoint)));
    if (!handle)
        return nullptr;
    auto *images = new CImageList;
    // Makes the new object the owner of the list. The caller owns the object, and deleting it
    // destroys the list too.
    images->Attach(handle);
    return images;
}

// Does nothing by default; a derived class with owner-drawn items overrides it.
void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    // Windows sends WM_DRAWITEM to the parent, which passes it back here. Returning TRUE marks it
    // as handled, and other messages go on to CWnd.
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult)
        *pResult = TRUE;
    return TRUE;
}
