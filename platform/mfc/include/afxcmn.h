// The common controls' classes: thin wrappers that send each control its
// messages, and CImageList over image list handles.
#pragma once
#include "afxwin.h"
#include <commctrl.h>

// The wrappers return these classes by pointer, so names are enough until an inline body needs the
// full class.
class CEdit;
class CImageList;
class CHeaderCtrl;

// --- CImageList ----------------------------------------------------------------

class CImageList : public CObject {
    // Creation through the runtime class needs a constructor without arguments, so the default one
    // below must stay.
    DECLARE_DYNCREATE(CImageList)
public:
    CImageList() = default;
    ~CImageList() override;

    HIMAGELIST m_hImageList { nullptr };
    operator HIMAGELIST() const { return this == nullptr ? nullptr : m_hImageList; }
    HIMAGELIST GetSafeHandle() const { return this == nullptr ? nullptr : m_hImageList; }
    // A temporary object for a handle without one (kept for the thread's life).
    static CImageList *PASCAL FromHandle(HIMAGELIST hImageList);
    static CImageList *PASCAL FromHandlePermanent(HIMAGELIST hImageList);
    BOOL Attach(HIMAGELIST hImageList);
    HIMAGELIST Detach();
    BOOL DeleteImageList();

    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
    BOOL Create(LPCTSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask);
    BOOL Create(CImageList &imagelist1, int nImage1, CImageList &imagelist2, int nImage2, int dx, int dy);
    BOOL Create(CImageList *pImageList);

    // The short methods here hand m_hImageList straight to the matching ImageList_ function, so
    // the object needs a list from one of the Create overloads or Attach before they are of use.
    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    // Images gained by growing the list have no defined content until Replace fills them.
    BOOL SetImageCount(UINT uNewCount) { return ImageList_SetImageCount(m_hImageList, uNewCount); }
    // Returns the previous colour. CLR_NONE makes the images draw transparently through their
    // masks.
    COLORREF SetBkColor(COLORREF cr) { return ImageList_SetBkColor(m_hImageList, cr); }
    COLORREF GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
    // The bitmaps reported in the structure belong to the image list, so the caller must not
    // delete them.
    BOOL GetImageInfo(int nImage, IMAGEINFO *pImageInfo) const { return ImageList_GetImageInfo(m_hImageList, nImage, pImageInfo); }
    BOOL GetIconSize(int *cx, int *cy) const { return ImageList_GetIconSize(m_hImageList, cx, cy); }
    // Changing the size also removes the images already in the list, so they have to be added
    // again.
    BOOL SetIconSize(int cx, int cy) { return ImageList_SetIconSize(m_hImageList, cx, cy); }

    int Add(CBitmap *pbmImage, CBitmap *pbmMask);
    int Add(CBitmap *pbmImage, COLORREF crMask);
    // Index -1 makes ImageList_ReplaceIcon append. The icon is copied into the list, so the caller
    // still owns hIcon and may destroy it.
    int Add(HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, -1, hIcon); }
    // Later images move down by one index, so stored indexes above nImage need correcting. Passing
    // -1 removes all of them.
    BOOL Remove(int nImage) { return ImageList_Remove(m_hImageList, nImage); }
    BOOL Replace(int nImage, CBitmap *pbmImage, CBitmap *pbmMask);
    int Replace(int nImage, HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, nImage, hIcon); }
    // Creates a new icon that the caller must release with DestroyIcon.
    HICON ExtractIcon(int nImage) { return ImageList_GetIcon(m_hImageList, nImage, ILD_NORMAL); }
    BOOL Draw(CDC *pDC, int nImage, POINT pt, UINT nStyle);
    BOOL DrawEx(CDC *pDC, int nImage, POINT pt, SIZE sz, COLORREF clrBk, COLORREF clrFg, UINT nStyle);
    // Ignores this object's handle: the list drawn from is the himl field of the parameters. The
    // caller also has to fill in cbSize.
    BOOL DrawIndirect(IMAGELISTDRAWPARAMS *pimldp) { return ImageList_DrawIndirect(pimldp); }
    // nOverlay counts from 1 and is the number later passed to INDEXTOOVERLAYMASK when drawing.
    BOOL SetOverlayImage(int nImage, int nOverlay) { return ImageList_SetOverlayImage(m_hImageList, nImage, nOverlay); }
    // Both ends are in this same list. ILCF_MOVE writes the source image over the destination,
    // while ILCF_SWAP exchanges the two.
    BOOL Copy(int iDst, int iSrc, UINT uFlags = ILCF_MOVE) { return ImageList_Copy(m_hImageList, iDst, m_hImageList, iSrc, uFlags); }

    // Dragging one of the images over a window.
    BOOL BeginDrag(int nImage, CPoint ptHotSpot) { return ImageList_BeginDrag(m_hImageList, nImage, ptHotSpot.x, ptHotSpot.y); }
    // Static because the system keeps a single drag at a time, tied to no object. The usual order
    // is BeginDrag, DragEnter, DragMove for each mouse move, DragLeave and EndDrag.
    static void PASCAL EndDrag() { ImageList_EndDrag(); }
    // Locks the window against updates while the image is shown. The point counts from the
    // window's upper left corner and not from its client area, so the caption and border have to
    // be added to client coordinates.
    static BOOL PASCAL DragEnter(CWnd *pWndLock, CPoint point) { return ImageList_DragEnter(pWndLock->GetSafeHwnd(), point.x, point.y); }
    // Hides the image and unlocks the window, so it needs the window that was given to DragEnter.
    static BOOL PASCAL DragLeave(CWnd *pWndLock) { return ImageList_DragLeave(pWndLock->GetSafeHwnd()); }
    static BOOL PASCAL DragMove(CPoint pt) { return ImageList_DragMove(pt.x, pt.y); }
    // Lets a window under the drag repaint: hide the image, draw, then show it again, or the image
    // leaves traces behind.
    static BOOL PASCAL DragShowNolock(BOOL bShow) { return ImageList_DragShowNolock(bShow); }
    BOOL SetDragCursorImage(int nDrag, CPoint ptHotSpot) { return ImageList_SetDragCursorImage(m_hImageList, nDrag, ptHotSpot.x, ptHotSpot.y); }
    // The list belongs to the running drag, so the result must not be deleted or kept past
    // EndDrag.
    static CImageList *PASCAL GetDragImage(LPPOINT lpPoint, LPPOINT lpPointHotSpot) { return FromHandle(ImageList_GetDragImage(lpPoint, lpPointHotSpot)); }
};

// --- CListCtrl -----------------------------------------------------------------

class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    CListCtrl() = default;
    ~CListCtrl() override;
    virtual BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID);
    virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID);

    COLORREF GetBkColor() const { return static_cast<COLORREF>(Send(LVM_GETBKCOLOR)); }
    BOOL SetBkColor(COLORREF cr) { return static_cast<BOOL>(Send(LVM_SETBKCOLOR, 0, cr)); }
    COLORREF GetTextColor() const { return static_cast<COLORREF>(Send(LVM_GETTEXTCOLOR)); }
    BOOL SetTextColor(COLORREF cr) { return static_cast<BOOL>(Send(LVM_SETTEXTCOLOR, 0, cr)); }
    COLORREF GetTextBkColor() const { return static_cast<COLORREF>(Send(LVM_GETTEXTBKCOLOR)); }
    BOOL SetTextBkColor(COLORREF cr) { return static_cast<BOOL>(Send(LVM_SETTEXTBKCOLOR, 0, cr)); }
    CImageList *GetImageList(int nImageList) const;
    // The control destroys its image lists along with itself unless it has the LVS_SHAREIMAGELISTS
    // style, so a list used elsewhere needs that style.
    CImageList *SetImageList(CImageList *pImageList, int nImageListType);
    int GetItemCount() const { return static_cast<int>(Send(LVM_GETITEMCOUNT)); }
    // The caller sets mask, iItem and iSubItem first, and for text also a buffer and its size.
    // Read the text through pszText afterwards, because the control may point it at another
    // buffer.
    BOOL GetItem(LVITEM *pItem) const { return static_cast<BOOL>(Send(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(pItem))); }
    BOOL SetItem(const LVITEM *pItem) { return static_cast<BOOL>(Send(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(pItem))); }
    BOOL SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                 LPARAM lParam);
    BOOL SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                 LPARAM lParam, int nIndent);
    // The search starts after nItem, so -1 includes the first row, and the result is -1 when
    // nothing matches. Feeding each result back in with LVNI_SELECTED visits the selected rows.
    int GetNextItem(int nItem, int nFlags) const { return static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(nItem), MAKELPARAM(nFlags, 0))); }
    // Begins a walk over the selection; the position is then handed to GetNextSelectedItem, which
    // moves it on, until it becomes null.
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION &pos) const;
    BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
    BOOL GetSubItemRect(int iItem, int iSubItem, int nArea, CRect &ref) const;
    // Gives the bare width of the text. A column of exactly that width cuts the text off, so add
    // some padding.
    int GetStringWidth(LPCTSTR lpsz) const { return static_cast<int>(Send(LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(lpsz))); }
    CEdit *GetEditControl() const;
    BOOL GetColumn(int nCol, LVCOLUMN *pColumn) const { return static_cast<BOOL>(Send(LVM_GETCOLUMNW, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(pColumn))); }
    BOOL SetColumn(int nCol, const LVCOLUMN *pColumn) { return static_cast<BOOL>(Send(LVM_SETCOLUMNW, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(pColumn))); }
    int GetColumnWidth(int nCol) const { return static_cast<int>(Send(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(nCol))); }
    // The width travels in 16 bits. The special values still work, since LVSCW_AUTOSIZE (-1) is
    // sent as 0xFFFF and read back as a signed number.
    BOOL SetColumnWidth(int nCol, int cx) { return static_cast<BOOL>(Send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(nCol), MAKELPARAM(cx, 0))); }
    BOOL GetColumnOrderArray(LPINT piArray, int iCount = -1);
    // The array lists column indexes from left to right: {2, 0, 1} shows column 2 first. It must
    // name the columns without repeats.
    BOOL SetColumnOrderArray(int iCount, LPINT piArray) { return static_cast<BOOL>(Send(LVM_SETCOLUMNORDERARRAY, static_cast<WPARAM>(iCount), reinterpret_cast<LPARAM>(piArray))); }
    // Has a meaning only in the icon and small icon views.
    BOOL GetViewRect(LPRECT lpRect) const { return static_cast<BOOL>(Send(LVM_GETVIEWRECT, 0, reinterpret_cast<LPARAM>(lpRect))); }
    int GetTopIndex() const { return static_cast<int>(Send(LVM_GETTOPINDEX)); }
    int GetCountPerPage() const { return static_cast<int>(Send(LVM_GETCOUNTPERPAGE)); }
    // The message uses just state and stateMask from the structure. An nItem of -1 applies the
    // change to the whole list.
    BOOL SetItemState(int nItem, LVITEM *pItem) { return static_cast<BOOL>(Send(LVM_SETITEMSTATE, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(pItem))); }
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    UINT GetItemState(int nItem, UINT nMask) const { return static_cast<UINT>(Send(LVM_GETITEMSTATE, static_cast<WPARAM>(nItem), nMask)); }
    CString GetItemText(int nItem, int nSubItem) const;
    int GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const;
    BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText);
    // In an ordinary list this reserves memory ahead of many insertions; in an LVS_OWNERDATA list
    // it sets the number of rows.
    void SetItemCount(int nItems) { Send(LVM_SETITEMCOUNT, static_cast<WPARAM>(nItems)); }
    // The flags are for LVS_OWNERDATA lists. The default one avoids repainting the whole control
    // when the changed rows are out of view.
    BOOL SetItemCountEx(int iCount, DWORD dwFlags = LVSICF_NOINVALIDATEALL) { return static_cast<BOOL>(Send(LVM_SETITEMCOUNT, static_cast<WPARAM>(iCount), dwFlags)); }
    // LVIF_PARAM limits the change to the data value, so the null text and the zeros are ignored
    // and do not clear anything.
    BOOL SetItemData(int nItem, DWORD_PTR dwData) { return SetItem(nItem, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(dwData)); }
    DWORD_PTR GetItemData(int nItem) const;
    UINT GetSelectedCount() const { return static_cast<UINT>(Send(LVM_GETSELECTEDCOUNT)); }
    int GetSelectionMark() const { return static_cast<int>(Send(LVM_GETSELECTIONMARK)); }
    // Returns the previous mark, the row from which a range selection extends, or -1 if there was
    // none.
    int SetSelectionMark(int iIndex) { return static_cast<int>(Send(LVM_SETSELECTIONMARK, 0, iIndex)); }
    // The zero wParam means no mask, so the styles are replaced as a whole and those absent from
    // dwNewStyle are switched off. To add one, combine it with GetExtendedStyle first.
    DWORD SetExtendedStyle(DWORD dwNewStyle) { return static_cast<DWORD>(Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, dwNewStyle)); }
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(Send(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
    CHeaderCtrl *GetHeaderCtrl() const;
    // The check box is state image 1 (empty) or 2 (ticked), kept in bits 12 to 15. A ticked row
    // gives 0x2000 >> 12 = 2, less 1 is TRUE; an empty one gives 1 - 1 = FALSE.
    BOOL GetCheck(int nItem) const { return static_cast<BOOL>((GetItemState(nItem, LVIS_STATEIMAGEMASK) >> 12) - 1); }
    // Sets state image 2 or 1, that is 0x2000 or 0x1000. The mask keeps selection, focus and the
    // other state bits as they are.
    BOOL SetCheck(int nItem, BOOL fCheck = TRUE) { return SetItemState(nItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), LVIS_STATEIMAGEMASK); }

    // Use the returned index from then on: a sorted list may place the row elsewhere than asked.
    // The result is -1 on failure, and iSubItem must be 0.
    int InsertItem(const LVITEM *pItem) { return static_cast<int>(Send(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(pItem))); }
    int InsertItem(int nItem, LPCTSTR lpszItem);
    int InsertItem(int nItem, LPCTSTR lpszItem, int nImage);
    int InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage, LPARAM lParam);
    // Rows below move up by one index, so a loop that deletes several should run from the last to
    // the first.
    BOOL DeleteItem(int nItem) { return static_cast<BOOL>(Send(LVM_DELETEITEM, static_cast<WPARAM>(nItem))); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(Send(LVM_DELETEALLITEMS)); }
    // The search begins after nStart, and -1 begins at the top. The result is -1 when no row fits.
    int FindItem(LVFINDINFO *pFindInfo, int nStart = -1) const { return static_cast<int>(Send(LVM_FINDITEMW, static_cast<WPARAM>(nStart), reinterpret_cast<LPARAM>(pFindInfo))); }
    // The caller fills in pt in client coordinates. The control adds the flags, and the result is
    // -1 when the point is on no item.
    int HitTest(LVHITTESTINFO *pHitTestInfo) const { return static_cast<int>(Send(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(pHitTestInfo))); }
    int HitTest(CPoint pt, UINT *pFlags = nullptr) const;
    // Also fills in iSubItem, which LVM_HITTEST does not, so this is the call for finding the
    // column under the mouse.
    int SubItemHitTest(LPLVHITTESTINFO pInfo) { return static_cast<int>(Send(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(pInfo))); }
    // With bPartialOK TRUE, a row that already shows in part is not scrolled further.
    BOOL EnsureVisible(int nItem, BOOL bPartialOK) { return static_cast<BOOL>(Send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(nItem), bPartialOK)); }
    // The amounts are relative to the present position. In report view the vertical one is rounded
    // to whole lines.
    BOOL Scroll(CSize size) { return static_cast<BOOL>(Send(LVM_SCROLL, static_cast<WPARAM>(size.cx), size.cy)); }
    // Both ends are included. The rows are only marked for repainting, so call UpdateWindow if
    // they must appear at once.
    BOOL RedrawItems(int nFirst, int nLast) { return static_cast<BOOL>(Send(LVM_REDRAWITEMS, static_cast<WPARAM>(nFirst), nLast)); }
    BOOL Update(int nItem) { return static_cast<BOOL>(Send(LVM_UPDATE, static_cast<WPARAM>(nItem))); }
    BOOL Arrange(UINT nCode) { return static_cast<BOOL>(Send(LVM_ARRANGE, nCode)); }
    CEdit *EditLabel(int nItem);
    int InsertColumn(int nCol, const LVCOLUMN *pColumn) { return static_cast<int>(Send(LVM_INSERTCOLUMNW, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(pColumn))); }
    int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1, int nSubItem = -1);
    BOOL DeleteColumn(int nCol) { return static_cast<BOOL>(Send(LVM_DELETECOLUMN, static_cast<WPARAM>(nCol))); }
    // A new image list the caller deletes, and where the item's picture starts.
    CImageList *CreateDragImage(int nItem, LPPOINT lpPoint);
    // The callback gets the lParam values of two rows, not their indexes, so the rows need item
    // data that tells them apart. dwData arrives as its third argument.
    BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData) { return static_cast<BOOL>(Send(LVM_SORTITEMS, dwData, reinterpret_cast<LPARAM>(pfnCompare))); }
    // Here the callback gets the rows' current indexes, so it can look up their text and needs no
    // item data.
    BOOL SortItemsEx(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData) { return static_cast<BOOL>(Send(LVM_SORTITEMSEX, dwData, reinterpret_cast<LPARAM>(pfnCompare))); }
    // An owner-drawn (LVS_OWNERDRAWFIXED) list draws its rows here.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

protected:
    // An owner-drawn list's WM_DRAWITEM goes to the parent window. This override is where the
    // control receives it back from there.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult) override;

private:
    // Goes through the control's window procedure and returns when the control has answered. It is
    // const so that getters can use it. With a null handle SendMessageW fails and returns 0, so
    // getters then read as 0.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const { return ::SendMessageW(m_hWnd, message, wParam, lParam); }
};

// --- CTreeCtrl -----------------------------------------------------------------

class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    CTreeCtrl() = default;
    ~CTreeCtrl() override;
    virtual BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID);
    virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID);

    UINT GetCount() const { return static_cast<UINT>(Send(TVM_GETCOUNT)); }
    UINT GetIndent() const { return static_cast<UINT>(Send(TVM_GETINDENT)); }
    // The value is in pixels, and the control raises one below its minimum to that minimum.
    void SetIndent(UINT nIndent) { Send(TVM_SETINDENT, nIndent); }
    CImageList *GetImageList(int nImageList) const;
    // Unlike a list control, a tree does not destroy its image list, so the owner has to delete it
    // after the tree is done with it.
    CImageList *SetImageList(CImageList *pImageList, int nImageListType);
    // The relation goes in wParam and the starting item in lParam. The navigation methods below
    // are this call with a fixed TVGN_ code, and null ends a walk.
    HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const { return reinterpret_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, nCode, reinterpret_cast<LPARAM>(hItem))); }
    BOOL ItemHasChildren(HTREEITEM hItem) const;
    // To visit the children, begin here and follow GetNextSiblingItem until it returns null. Fetch
    // the sibling before deleting an item, as the deleted handle can no longer be asked.
    HTREEITEM GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
    HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
    // Visible here means that no parent is collapsed; the result may be scrolled out of the
    // window. The item passed in must itself be visible.
    HTREEITEM GetNextVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXTVISIBLE); }
    HTREEITEM GetPrevVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUSVISIBLE); }
    // Gives the last item that expanding has made reachable, which is not necessarily the last one
    // seen in the window.
    HTREEITEM GetLastVisibleItem() const { return GetNextItem(nullptr, TVGN_LASTVISIBLE); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
    // Returns the first top-level item; further ones are its siblings. Null means that the tree is
    // empty.
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    // The caller fills in hItem and mask beforehand, and a buffer with its size if text is wanted.
    BOOL GetItem(TVITEM *pItem) const { return static_cast<BOOL>(Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(pItem))); }
    BOOL SetItem(TVITEM *pItem) { return static_cast<BOOL>(Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(pItem))); }
    BOOL SetItem(HTREEITEM hItem, UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                 UINT nStateMask, LPARAM lParam);
    CString GetItemText(HTREEITEM hItem) const;
    // The mask names the one field to change, so the zeros passed for the rest have no effect. The
    // image, state and data setters work the same way.
    BOOL SetItemText(HTREEITEM hItem, LPCTSTR lpszItem) { return SetItem(hItem, TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0); }
    BOOL GetItemImage(HTREEITEM hItem, int &nImage, int &nSelectedImage) const;
    BOOL SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage) { return SetItem(hItem, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, nImage, nSelectedImage, 0, 0, 0); }
    UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const { return static_cast<UINT>(Send(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hItem), nStateMask)); }
    // Only bits set in nStateMask change. To clear a bit, name it in the mask and leave it out of
    // nState.
    BOOL SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask) { return SetItem(hItem, TVIF_STATE, nullptr, 0, 0, nState, nStateMask, 0); }
    DWORD_PTR GetItemData(HTREEITEM hItem) const;
    BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData) { return SetItem(hItem, TVIF_PARAM, nullptr, 0, 0, 0, 0, static_cast<LPARAM>(dwData)); }
    BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const;
    CEdit *GetEditControl() const;
    // Counts how many items fit fully in the window, so it can exceed the number of items in the
    // tree.
    UINT GetVisibleCount() const { return static_cast<UINT>(Send(TVM_GETVISIBLECOUNT)); }
    // State image 2 is the ticked box: 0x2000 >> 12 = 2 gives TRUE. An empty box (1) and an item
    // without a state image (0) both give FALSE.
    BOOL GetCheck(HTREEITEM hItem) const { return (GetItemState(hItem, TVIS_STATEIMAGEMASK) >> 12) == 2; }
    BOOL SetCheck(HTREEITEM hItem, BOOL fCheck = TRUE) { return SetItemState(hItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), TVIS_STATEIMAGEMASK); }
    COLORREF GetBkColor() const { return static_cast<COLORREF>(Send(TVM_GETBKCOLOR)); }
    // Returns the previous colour; passing -1 goes back to the system colour.
    COLORREF SetBkColor(COLORREF clr) { return static_cast<COLORREF>(Send(TVM_SETBKCOLOR, 0, clr)); }
    COLORREF GetTextColor() const { return static_cast<COLORREF>(Send(TVM_GETTEXTCOLOR)); }
    COLORREF SetTextColor(COLORREF clr) { return static_cast<COLORREF>(Send(TVM_SETTEXTCOLOR, 0, clr)); }
    SHORT GetItemHeight() const { return static_cast<SHORT>(Send(TVM_GETITEMHEIGHT)); }
    // Returns the previous height. An odd height is rounded down to an even one unless the tree
    // has TVS_NONEVENHEIGHT, and -1 restores the default.
    SHORT SetItemHeight(SHORT cyHeight) { return static_cast<SHORT>(Send(TVM_SETITEMHEIGHT, static_cast<WPARAM>(cyHeight))); }

    // Returns null on failure. The handle is needed to add children, as it goes into hParent of
    // their insertions.
    HTREEITEM InsertItem(LPTVINSERTSTRUCT lpInsertStruct) { return reinterpret_cast<HTREEITEM>(Send(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(lpInsertStruct))); }
    HTREEITEM InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState, UINT nStateMask,
                         LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter);
    // With the defaults, the text becomes a new top-level item after the existing ones.
    HTREEITEM InsertItem(LPCTSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
    HTREEITEM InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                         HTREEITEM hInsertAfter = TVI_LAST);
    // Removes the item's whole subtree as well, so handles to its descendants become invalid too.
    BOOL DeleteItem(HTREEITEM hItem) { return static_cast<BOOL>(Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(hItem))); }
    // There is no separate message for this: deleting TVI_ROOT empties the tree.
    BOOL DeleteAllItems() { return static_cast<BOOL>(Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT))); }
    // The code is a TVE_ value. TVE_COLLAPSE together with TVE_COLLAPSERESET also deletes the
    // children, so they have to be inserted again before the next expansion.
    BOOL Expand(HTREEITEM hItem, UINT nCode) { return static_cast<BOOL>(Send(TVM_EXPAND, nCode, reinterpret_cast<LPARAM>(hItem))); }
    BOOL Select(HTREEITEM hItem, UINT nCode) { return static_cast<BOOL>(Send(TVM_SELECTITEM, nCode, reinterpret_cast<LPARAM>(hItem))); }
    // Moves the real selection and so sends the selection notifications, which let the parent
    // refuse it. Null clears the selection.
    BOOL SelectItem(HTREEITEM hItem) { return Select(hItem, TVGN_CARET); }
    // Only draws the item as a drop target and leaves the selection alone. Pass null when the drag
    // ends to remove the highlight.
    BOOL SelectDropTarget(HTREEITEM hItem) { return Select(hItem, TVGN_DROPHILITE); }
    BOOL SelectSetFirstVisible(HTREEITEM hItem) { return Select(hItem, TVGN_FIRSTVISIBLE); }
    CEdit *EditLabel(HTREEITEM hItem);
    HTREEITEM HitTest(CPoint pt, UINT *pFlags = nullptr) const;
    // Returns null when the point, in client coordinates, is on no item; the flags in the
    // structure then say where it lies.
    HTREEITEM HitTest(TVHITTESTINFO *pHitTestInfo) const { return reinterpret_cast<HTREEITEM>(Send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(pHitTestInfo))); }
    // A new image list the caller deletes.
    CImageList *CreateDragImage(HTREEITEM hItem);
    // Sorts by text and, with wParam 0, only the direct children of hItem, not deeper levels.
    BOOL SortChildren(HTREEITEM hItem) { return static_cast<BOOL>(Send(TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(hItem))); }
    // The structure names the parent, the callback and a value for it. The callback compares the
    // lParam values of two items, so these must be set.
    BOOL SortChildrenCB(LPTVSORTCB pSort) { return static_cast<BOOL>(Send(TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(pSort))); }
    // Expands collapsed parents if need be, so it can change the tree's appearance as well as its
    // scroll position.
    BOOL EnsureVisible(HTREEITEM hItem) { return static_cast<BOOL>(Send(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(hItem))); }
    // TRUE throws the typed text away, and FALSE ends the edit keeping it as the new label.
    BOOL EndEditLabelNow(BOOL fCancelWithoutSave) { return static_cast<BOOL>(Send(TVM_ENDEDITLABELNOW, fCancelWithoutSave)); }

private:
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const { return ::SendMessageW(m_hWnd, message, wParam, lParam); }
};

// --- CTabCtrl ------------------------------------------------------------------

class CTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CTabCtrl)
public:
    CTabCtrl() = default;
    ~CTabCtrl() override;
    virtual BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID);

    CImageList *GetImageList() const;
    CImageList *SetImageList(CImageList *pImageList);
    int GetItemCount() const { return static_cast<int>(Send(TCM_GETITEMCOUNT)); }
    // The mask in the structure chooses what is read, so set it first, along with a buffer when
    // asking for text.
    BOOL GetItem(int nItem, TCITEM *pTabCtrlItem) const { return static_cast<BOOL>(Send(TCM_GETITEMW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(pTabCtrlItem))); }
    BOOL SetItem(int nItem, TCITEM *pTabCtrlItem) { return static_cast<BOOL>(Send(TCM_SETITEMW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(pTabCtrlItem))); }
    // Works only while the control has no tabs. Callers then use a structure of their own, with a
    // TCITEMHEADER followed by their data, in place of TCITEM.
    BOOL SetItemExtra(int nBytes) { return static_cast<BOOL>(Send(TCM_SETITEMEXTRA, static_cast<WPARAM>(nBytes))); }
    BOOL GetItemRect(int nItem, LPRECT lpRect) const { return static_cast<BOOL>(Send(TCM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(lpRect))); }
    int GetCurSel() const { return static_cast<int>(Send(TCM_GETCURSEL)); }
    // Returns the previous tab or -1. It sends no TCN_SELCHANGING or TCN_SELCHANGE, so the caller
    // has to switch the page itself.
    int SetCurSel(int nItem) { return static_cast<int>(Send(TCM_SETCURSEL, static_cast<WPARAM>(nItem))); }
    int GetCurFocus() const { return static_cast<int>(Send(TCM_GETCURFOCUS)); }
    // In a control without TCS_BUTTONS this also selects the tab and, unlike SetCurSel, sends the
    // change notifications.
    void SetCurFocus(int nItem) { Send(TCM_SETCURFOCUS, static_cast<WPARAM>(nItem)); }
    CSize SetItemSize(CSize size);
    void SetPadding(CSize size) { Send(TCM_SETPADDING, 0, MAKELPARAM(size.cx, size.cy)); }
    // More than one row is possible only with TCS_MULTILINE.
    int GetRowCount() const { return static_cast<int>(Send(TCM_GETROWCOUNT)); }

    // Returns the new tab's index, or -1 on failure. Tabs from that position on move up by one.
    LONG InsertItem(int nItem, TCITEM *pTabCtrlItem) { return static_cast<LONG>(Send(TCM_INSERTITEMW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(pTabCtrlItem))); }
    // Passes on to the five-argument overload. The mask holds TCIF_TEXT alone, so the zero image
    // is not taken as image 0.
    LONG InsertItem(int nItem, LPCTSTR lpszItem) { return InsertItem(TCIF_TEXT, nItem, lpszItem, 0, 0); }
    LONG InsertItem(int nItem, LPCTSTR lpszItem, int nImage) { return InsertItem(TCIF_TEXT | TCIF_IMAGE, nItem, lpszItem, nImage, 0); }
    LONG InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, int nImage, LPARAM lParam);
    BOOL DeleteItem(int nItem) { return static_cast<BOOL>(Send(TCM_DELETEITEM, static_cast<WPARAM>(nItem))); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(Send(TCM_DELETEALLITEMS)); }
    // Converts in place. FALSE turns the control's window rectangle into the area left for a page;
    // TRUE goes from a wanted page area to the window size needed.
    void AdjustRect(BOOL bLarger, LPRECT lpRect) { Send(TCM_ADJUSTRECT, bLarger, reinterpret_cast<LPARAM>(lpRect)); }
    int HitTest(TCHITTESTINFO *pHitTestInfo) const { return static_cast<int>(Send(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(pHitTestInfo))); }

private:
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const { return ::SendMessageW(m_hWnd, message, wParam, lParam); }
};

// --- CSliderCtrl ---------------------------------------------------------------

class CSliderCtrl : public CWnd {
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    CSliderCtrl() = default;
    ~CSliderCtrl() override;
    virtual BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID);

    int GetLineSize() const { return static_cast<int>(Send(TBM_GETLINESIZE)); }
    // The line size is the step for arrow keys and the page size the step for Page Up, Page Down
    // and clicks in the channel. Both setters return the old value.
    int SetLineSize(int nSize) { return static_cast<int>(Send(TBM_SETLINESIZE, 0, nSize)); }
    int GetPageSize() const { return static_cast<int>(Send(TBM_GETPAGESIZE)); }
    int SetPageSize(int nSize) { return static_cast<int>(Send(TBM_SETPAGESIZE, 0, nSize)); }
    int GetRangeMax() const { return static_cast<int>(Send(TBM_GETRANGEMAX)); }
    int GetRangeMin() const { return static_cast<int>(Send(TBM_GETRANGEMIN)); }
    void GetRange(int &nMin, int &nMax) const
    {
        nMin = GetRangeMin();
        nMax = GetRangeMax();
    }
    void SetRangeMin(int nMin, BOOL bRedraw = FALSE) { Send(TBM_SETRANGEMIN, bRedraw, nMin); }
    void SetRangeMax(int nMax, BOOL bRedraw = FALSE) { Send(TBM_SETRANGEMAX, bRedraw, nMax); }
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE)
    {
        // The first step leaves the control unpainted, so it is redrawn at most once, when both
        // limits are in place.
        SetRangeMin(nMin, FALSE);
        SetRangeMax(nMax, bRedraw);
    }
    void GetSelection(int &nMin, int &nMax) const
    {
        // The selection is the highlighted part of the channel, which exists only with the
        // TBS_ENABLESELRANGE style.
        nMin = static_cast<int>(Send(TBM_GETSELSTART));
        nMax = static_cast<int>(Send(TBM_GETSELEND));
    }
    void SetSelection(int nMin, int nMax)
    {
        // The start is set without a redraw and the end with one, so no half-changed selection
        // appears.
        Send(TBM_SETSELSTART, FALSE, nMin);
        Send(TBM_SETSELEND, TRUE, nMax);
    }
    void GetChannelRect(LPRECT lprc) const { Send(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(lprc)); }
    void GetThumbRect(LPRECT lprc) const { Send(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(lprc)); }
    int GetPos() const { return static_cast<int>(Send(TBM_GETPOS)); }
    // TRUE makes the thumb move on screen. A position outside the range is moved to the nearer
    // limit.
    void SetPos(int nPos) { Send(TBM_SETPOS, TRUE, nPos); }
    UINT GetNumTics() const { return static_cast<UINT>(Send(TBM_GETNUMTICS)); }
    // The index leaves out the ticks at the two ends, so 0 is the first tick after the minimum.
    // The result is -1 if there is no such tick.
    int GetTic(int nTic) const { return static_cast<int>(Send(TBM_GETTIC, static_cast<WPARAM>(nTic))); }
    BOOL SetTic(int nTic) { return static_cast<BOOL>(Send(TBM_SETTIC, 0, nTic)); }
    // Takes effect only with TBS_AUTOTICKS. With a range of 0 to 100 and a frequency of 10, there
    // is a tick at every tenth position.
    void SetTicFreq(int nFreq) { Send(TBM_SETTICFREQ, static_cast<WPARAM>(nFreq)); }
    void ClearSel(BOOL bRedraw = FALSE) { Send(TBM_CLEARSEL, bRedraw); }
    // The ticks at the two ends of the range remain.
    void ClearTics(BOOL bRedraw = FALSE) { Send(TBM_CLEARTICS, bRedraw); }
    // TRUE asks for the buddy left of a horizontal slider or above a vertical one, FALSE for the
    // one on the other side.
    CWnd *GetBuddy(BOOL fLocation = TRUE) const { return CWnd::FromHandle(reinterpret_cast<HWND>(Send(TBM_GETBUDDY, fLocation))); }
    // Returns the buddy that was at that place before.
    CWnd *SetBuddy(CWnd *pWndBuddy, BOOL fLocation = TRUE) { return CWnd::FromHandle(reinterpret_cast<HWND>(Send(TBM_SETBUDDY, fLocation, reinterpret_cast<LPARAM>(pWndBuddy->GetSafeHwnd())))); }

private:
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const { return ::SendMessageW(m_hWnd, message, wParam, lParam); }
};

// --- CSpinButtonCtrl -----------------------------------------------------------

class CSpinButtonCtrl : public CWnd {
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    CSpinButtonCtrl() = default;
    ~CSpinButtonCtrl() override;
    virtual BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID);

    // The array holds nAccel steps, sorted by rising nSec: the longer an arrow is held, the later
    // the entry that sets the increment.
    BOOL SetAccel(int nAccel, UDACCEL *pAccel) { return static_cast<BOOL>(Send(UDM_SETACCEL, static_cast<WPARAM>(nAccel), reinterpret_cast<LPARAM>(pAccel))); }
    UINT GetAccel(int nAccel, UDACCEL *pAccel) const { return static_cast<UINT>(Send(UDM_GETACCEL, static_cast<WPARAM>(nAccel), reinterpret_cast<LPARAM>(pAccel))); }
    // The base is 10 or 16, and the result is the previous one. Any other base is refused with 0.
    int SetBase(int nBase) { return static_cast<int>(Send(UDM_SETBASE, static_cast<WPARAM>(nBase))); }
    UINT GetBase() const { return static_cast<UINT>(Send(UDM_GETBASE)); }
    CWnd *SetBuddy(CWnd *pWndBuddy) { return CWnd::FromHandle(reinterpret_cast<HWND>(Send(UDM_SETBUDDY, reinterpret_cast<WPARAM>(pWndBuddy->GetSafeHwnd())))); }
    CWnd *GetBuddy() const { return CWnd::FromHandle(reinterpret_cast<HWND>(Send(UDM_GETBUDDY))); }
    // The position travels in 16 bits: -5 is sent as 0xFFFB. The previous position comes back the
    // same way, and the cast to short restores its sign. Use SetPos32 for larger values.
    int SetPos(int nPos) { return static_cast<int>(static_cast<short>(Send(UDM_SETPOS, 0, MAKELPARAM(nPos, 0)))); }
    // The whole reply is passed on: the low word is the position and a nonzero high word means an
    // error, so callers should separate the two.
    int GetPos() const { return static_cast<int>(Send(UDM_GETPOS)); }
    int SetPos32(int nPos) { return static_cast<int>(Send(UDM_SETPOS32, 0, nPos)); }
    // Errors are reported apart from the value, through lpbError, so the full 32 bits are usable.
    // Null means the caller does not want to know.
    int GetPos32(LPBOOL lpbError = nullptr) const { return static_cast<int>(Send(UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(lpbError))); }
    // The upper limit goes in the low word, the reverse of the argument order. An upper limit
    // below the lower one is allowed and swaps the direction of the arrows.
    void SetRange(short nLower, short nUpper) { Send(UDM_SETRANGE, 0, MAKELPARAM(nUpper, nLower)); }
    void SetRange32(int nLower, int nUpper) { Send(UDM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper); }
    DWORD GetRange() const { return static_cast<DWORD>(Send(UDM_GETRANGE)); }
    void GetRange(int &lower, int &upper) const
    {
        const DWORD range = GetRange();
        // Undoes the packing of SetRange. For -10 to 10 the high word is 0xFFF6, which is 65526
        // until the cast to short makes it -10.
        lower = static_cast<short>(HIWORD(range));
        upper = static_cast<short>(LOWORD(range));
    }
    // The control writes two full integers through these addresses, so nothing is lost to 16-bit
    // packing.
    void GetRange32(int &lower, int &upper) const { Send(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper)); }

private:
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const { return ::SendMessageW(m_hWnd, message, wParam, lParam); }
};

// --- CProgressCtrl -------------------------------------------------------------

class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    CProgressCtrl() = default;
    ~CProgressCtrl() override;
    virtual BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID);

    // Here the lower limit is in the low word, the opposite of CSpinButtonCtrl::SetRange. Negative
    // or larger limits need SetRange32.
    void SetRange(short nLower, short nUpper) { Send(PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper)); }
    void SetRange32(int nLower, int nUpper) { Send(PBM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper); }
    void GetRange(int &nLower, int &nUpper) const
    {
        // Starts at zero, so both limits read as 0 if the message cannot be delivered.
        PBRANGE range {};
        // FALSE only chooses which limit the message returns, and that value is not used; both
        // limits arrive in the structure.
        Send(PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
        nLower = range.iLow;
        nUpper = range.iHigh;
    }
    int GetPos() const { return static_cast<int>(Send(PBM_GETPOS)); }
    int OffsetPos(int nPos) { return static_cast<int>(Send(PBM_DELTAPOS, static_cast<WPARAM>(nPos))); }
    // Returns the previous position. A value outside the range is moved to the nearer limit.
    int SetPos(int nPos) { return static_cast<int>(Send(PBM_SETPOS, static_cast<WPARAM>(nPos))); }
    int SetStep(int nStep) { return static_cast<int>(Send(PBM_SETSTEP, static_cast<WPARAM>(nStep))); }
    // Advances by the SetStep amount, which is 10 until changed. Passing the upper limit starts
    // the bar over from the beginning.
    int StepIt() { return static_cast<int>(Send(PBM_STEPIT)); }
    // With visual styles on, the theme draws the bar and this colour has no effect.
    COLORREF SetBarColor(COLORREF clrBar) { return static_cast<COLORREF>(Send(PBM_SETBARCOLOR, 0, clrBar)); }
    COLORREF SetBkColor(COLORREF clrNew) { return static_cast<COLORREF>(Send(PBM_SETBKCOLOR, 0, clrNew)); }

private:
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const { return ::SendMessageW(m_hWnd, message, wParam, lParam); }
};

// --- CToolTipCtrl --------------------------------------------------------------

class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    CToolTipCtrl() = default;
    ~CToolTipCtrl() override;
    virtual BOOL Create(CWnd *pParentWnd, DWORD dwStyle = 0);

    BOOL AddTool(CWnd *pWnd, UINT nIDText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    // With the default LPSTR_TEXTCALLBACK no text is stored; the control asks for it with
    // TTN_NEEDTEXT whenever the tip is about to show.
    BOOL AddTool(CWnd *pWnd, LPCTSTR lpszText = LPSTR_TEXTCALLBACK, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    // A tool is known by its window and id together, so pass the same pair that AddTool was given.
    void DelTool(CWnd *pWnd, UINT_PTR nIDTool = 0);
    void GetText(CString &str, CWnd *pWnd, UINT_PTR nIDTool = 0) const;
    BOOL GetToolInfo(TOOLINFO &ToolInfo, CWnd *pWnd, UINT_PTR nIDTool = 0) const;
    // The caller fills in cbSize, and hwnd and uId pick the tool to change.
    void SetToolInfo(LPTOOLINFO lpToolInfo) { Send(TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(lpToolInfo)); }
    void SetToolRect(CWnd *pWnd, UINT_PTR nIDTool, LPCRECT lpRect);
    void UpdateTipText(LPCTSTR lpszText, CWnd *pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(UINT nIDText, CWnd *pWnd, UINT_PTR nIDTool = 0);
    BOOL HitTest(CWnd *pWnd, CPoint pt, LPTOOLINFO lpToolInfo) const;
    // FALSE stops tips from appearing but keeps the registered tools, so TRUE brings them back
    // without adding them again.
    void Activate(BOOL bActivate) { Send(TTM_ACTIVATE, bActivate); }
    // Tools without TTF_SUBCLASS need this: the control sees the mouse only in messages relayed to
    // it, typically from PreTranslateMessage before they are dispatched.
    void RelayEvent(LPMSG lpMsg) { Send(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(lpMsg)); }
    // Derives all three delays from one number: the initial delay equals it, the tip stays for ten
    // times as long and moving to another tool takes a fifth. With 500 these are 500, 5000 and 100
    // milliseconds.
    void SetDelayTime(UINT nDelay) { Send(TTM_SETDELAYTIME, TTDT_AUTOMATIC, static_cast<LPARAM>(nDelay)); }
    // dwDuration is the TTDT_ code of the delay to set, and iTime is the time in milliseconds. The
    // time is sent in 16 bits, so keep it at or below 32767.
    void SetDelayTime(DWORD dwDuration, int iTime) { Send(TTM_SETDELAYTIME, dwDuration, MAKELPARAM(iTime, 0)); }
    int GetDelayTime(DWORD dwDuration) const { return static_cast<int>(Send(TTM_GETDELAYTIME, dwDuration)); }
    // Setting a width also lets long tips break into several lines; -1 removes the limit. Returns
    // the previous width.
    int SetMaxTipWidth(int iWidth) { return static_cast<int>(Send(TTM_SETMAXTIPWIDTH, 0, iWidth)); }
    int GetMaxTipWidth() const { return static_cast<int>(Send(TTM_GETMAXTIPWIDTH)); }
    // The tip colours go in wParam, where most colour messages of the other controls use lParam.
    // With visual styles on they have no effect.
    void SetTipBkColor(COLORREF clr) { Send(TTM_SETTIPBKCOLOR, clr); }
    void SetTipTextColor(COLORREF clr) { Send(TTM_SETTIPTEXTCOLOR, clr); }
    COLORREF GetTipBkColor() const { return static_cast<COLORREF>(Send(TTM_GETTIPBKCOLOR)); }
    COLORREF GetTipTextColor() const { return static_cast<COLORREF>(Send(TTM_GETTIPTEXTCOLOR)); }
    void Pop() { Send(TTM_POP); }
    void Popup() { Send(TTM_POPUP); }
    void Update() { Send(TTM_UPDATE); }
    int GetToolCount() const { return static_cast<int>(Send(TTM_GETTOOLCOUNT)); }
    // The caller has to set cbSize first. A zero result means that no tool is current.
    BOOL GetCurrentTool(LPTOOLINFO lpToolInfo) const { return static_cast<BOOL>(Send(TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(lpToolInfo))); }

protected:
    // The pair of window and id is what identifies a tool to the control, so the description must
    // be filled in the same way for adding, finding and deleting it.
    void FillInToolInfo(TOOLINFO &ti, CWnd *pWnd, UINT_PTR nIDTool) const;

private:
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const { return ::SendMessageW(m_hWnd, message, wParam, lParam); }
};

// --- CHeaderCtrl ---------------------------------------------------------------

class CHeaderCtrl : public CWnd {
    DECLARE_DYNAMIC(CHeaderCtrl)
public:
    CHeaderCtrl() = default;
    ~CHeaderCtrl() override;
    virtual BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID);

    int GetItemCount() const { return static_cast<int>(Send(HDM_GETITEMCOUNT)); }
    // The caller's mask decides which fields are filled in, and text needs a buffer with its size.
    BOOL GetItem(int nPos, HDITEM *pHeaderItem) const { return static_cast<BOOL>(Send(HDM_GETITEMW, static_cast<WPARAM>(nPos), reinterpret_cast<LPARAM>(pHeaderItem))); }
    BOOL SetItem(int nPos, HDITEM *pHeaderItem) { return static_cast<BOOL>(Send(HDM_SETITEMW, static_cast<WPARAM>(nPos), reinterpret_cast<LPARAM>(pHeaderItem))); }
    // Returns the new item's index or -1. A position past the end appends the item.
    int InsertItem(int nPos, HDITEM *phdi) { return static_cast<int>(Send(HDM_INSERTITEMW, static_cast<WPARAM>(nPos), reinterpret_cast<LPARAM>(phdi))); }
    BOOL DeleteItem(int nPos) { return static_cast<BOOL>(Send(HDM_DELETEITEM, static_cast<WPARAM>(nPos))); }
    // Computes without moving anything: from the rectangle in the structure it fills in a
    // WINDOWPOS, which the caller then applies, and shrinks the rectangle by the header's height.
    BOOL Layout(HDLAYOUT *pHeaderLayout) { return static_cast<BOOL>(Send(HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(pHeaderLayout))); }
    BOOL GetItemRect(int nIndex, LPRECT lpRect) const { return static_cast<BOOL>(Send(HDM_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect))); }
    CImageList *GetImageList() const { return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(Send(HDM_GETIMAGELIST))); }
    // Returns the list that was set before, so that the caller can put it back or delete it.
    CImageList *SetImageList(CImageList *pImageList) { return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(Send(HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(pImageList->GetSafeHandle())))); }
    // Dragging columns changes their order but not their indexes. If they show as 2, 0, 1, the
    // leftmost place, order 0, gives index 2.
    int OrderToIndex(int nOrder) const { return static_cast<int>(Send(HDM_ORDERTOINDEX, static_cast<WPARAM>(nOrder))); }
    BOOL GetOrderArray(LPINT piArray, int iCount = -1);
    // Position in the array is the place from the left and the value is the item's index, the same
    // layout LVM_SETCOLUMNORDERARRAY uses.
    BOOL SetOrderArray(int iCount, LPINT piArray) { return static_cast<BOOL>(Send(HDM_SETORDERARRAY, static_cast<WPARAM>(iCount), reinterpret_cast<LPARAM>(piArray))); }
    // Takes client coordinates in pt, fills in flags and iItem, and returns -1 when no item is
    // hit.
    int HitTest(LPHDHITTESTINFO pHeaderHitTestInfo) { return static_cast<int>(Send(HDM_HITTEST, 0, reinterpret_cast<LPARAM>(pHeaderHitTestInfo))); }

private:
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const { return ::SendMessageW(m_hWnd, message, wParam, lParam); }
};

// --- CToolBarCtrl and CStatusBarCtrl ---------------------------------------------

class CToolBarCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolBarCtrl)
public:
    CToolBarCtrl() = default;
    ~CToolBarCtrl() override;
    virtual BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID);

    // This and the other state methods take the button's command id, not its index. The flag is
    // cut to 16 bits, so pass TRUE or FALSE and not any nonzero value: 0x10000 would arrive as 0.
    BOOL EnableButton(int nID, BOOL bEnable = TRUE) { return static_cast<BOOL>(Send(TB_ENABLEBUTTON, static_cast<WPARAM>(nID), MAKELPARAM(bEnable, 0))); }
    BOOL CheckButton(int nID, BOOL bCheck = TRUE) { return static_cast<BOOL>(Send(TB_CHECKBUTTON, static_cast<WPARAM>(nID), MAKELPARAM(bCheck, 0))); }
    BOOL PressButton(int nID, BOOL bPress = TRUE) { return static_cast<BOOL>(Send(TB_PRESSBUTTON, static_cast<WPARAM>(nID), MAKELPARAM(bPress, 0))); }
    BOOL HideButton(int nID, BOOL bHide = TRUE) { return static_cast<BOOL>(Send(TB_HIDEBUTTON, static_cast<WPARAM>(nID), MAKELPARAM(bHide, 0))); }
    BOOL Indeterminate(int nID, BOOL bIndeterminate = TRUE) { return static_cast<BOOL>(Send(TB_INDETERMINATE, static_cast<WPARAM>(nID), MAKELPARAM(bIndeterminate, 0))); }
    BOOL IsButtonEnabled(int nID) const { return static_cast<BOOL>(Send(TB_ISBUTTONENABLED, static_cast<WPARAM>(nID))); }
    BOOL IsButtonChecked(int nID) const { return static_cast<BOOL>(Send(TB_ISBUTTONCHECKED, static_cast<WPARAM>(nID))); }
    BOOL IsButtonPressed(int nID) const { return static_cast<BOOL>(Send(TB_ISBUTTONPRESSED, static_cast<WPARAM>(nID))); }
    BOOL IsButtonHidden(int nID) const { return static_cast<BOOL>(Send(TB_ISBUTTONHIDDEN, static_cast<WPARAM>(nID))); }
    BOOL IsButtonIndeterminate(int nID) const { return static_cast<BOOL>(Send(TB_ISBUTTONINDETERMINATE, static_cast<WPARAM>(nID))); }
    // Replaces all state bits at once, so leaving out TBSTATE_ENABLED disables the button. To
    // change one bit, combine it with GetState.
    BOOL SetState(int nID, UINT nState) { return static_cast<BOOL>(Send(TB_SETSTATE, static_cast<WPARAM>(nID), MAKELPARAM(nState, 0))); }
    // Returns -1 when no button has this id; check for that before testing bits, since -1 has them
    // all set.
    int GetState(int nID) const { return static_cast<int>(Send(TB_GETSTATE, static_cast<WPARAM>(nID))); }
    int AddBitmap(int nNumButtons, CBitmap *pBitmap);
    // Send the structure size with SetButtonStructSize first, because the control uses it to step
    // through the array.
    BOOL AddButtons(int nNumButtons, LPTBBUTTON lpButtons) { return static_cast<BOOL>(Send(TB_ADDBUTTONSW, static_cast<WPARAM>(nNumButtons), reinterpret_cast<LPARAM>(lpButtons))); }
    // The new button goes to the left of the one at nIndex, and the buttons from there on move up
    // by one index.
    BOOL InsertButton(int nIndex, LPTBBUTTON lpButton) { return static_cast<BOOL>(Send(TB_INSERTBUTTONW, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpButton))); }
    BOOL DeleteButton(int nIndex) { return static_cast<BOOL>(Send(TB_DELETEBUTTON, static_cast<WPARAM>(nIndex))); }
    BOOL GetButton(int nIndex, LPTBBUTTON lpButton) const { return static_cast<BOOL>(Send(TB_GETBUTTON, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpButton))); }
    int GetButtonCount() const { return static_cast<int>(Send(TB_BUTTONCOUNT)); }
    // An unknown id gives -1 from the control, which is 0xFFFFFFFF in this unsigned result.
    UINT CommandToIndex(UINT nID) const { return static_cast<UINT>(Send(TB_COMMANDTOINDEX, nID)); }
    // Takes several strings in one block, each ended by a null and the last by two. The result is
    // the index of the first new string, which buttons refer to in iString.
    int AddStrings(LPCTSTR lpszStrings) { return static_cast<int>(Send(TB_ADDSTRINGW, 0, reinterpret_cast<LPARAM>(lpszStrings))); }
    BOOL GetItemRect(int nIndex, LPRECT lpRect) const { return static_cast<BOOL>(Send(TB_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect))); }
    // Tells the control which version of TBBUTTON the program was built with. It has to come
    // before buttons or bitmaps are added.
    void SetButtonStructSize(int nSize) { Send(TB_BUTTONSTRUCTSIZE, static_cast<WPARAM>(nSize)); }
    BOOL SetButtonSize(CSize size) { return static_cast<BOOL>(Send(TB_SETBUTTONSIZE, 0, MAKELPARAM(size.cx, size.cy))); }
    // Must come before bitmaps are added, since the control cuts them into images of this size.
    BOOL SetBitmapSize(CSize size) { return static_cast<BOOL>(Send(TB_SETBITMAPSIZE, 0, MAKELPARAM(size.cx, size.cy))); }
    CSize GetButtonSize() const
    {
        // Width and height come packed in one value, the width in the low word.
        const DWORD size = static_cast<DWORD>(Send(TB_GETBUTTONSIZE));
        return CSize(LOWORD(size), HIWORD(size));
    }
    // Call this after changing the button or bitmap size or adding strings, so that the bar's
    // height is worked out again.
    void AutoSize() { Send(TB_AUTOSIZE); }
    // Changes which window gets the bar's notifications. Despite the message's name, the parent in
    // the window tree stays the same.
    void SetOwner(CWnd *pWnd) { Send(TB_SETPARENT, reinterpret_cast<WPARAM>(pWnd->GetSafeHwnd())); }
    // bLarger allows more rows than asked when the buttons cannot be split evenly. lpRect receives
    // the bar's new bounds.
    void SetRows(int nRows, BOOL bLarger, LPRECT lpRect) { Send(TB_SETROWS, MAKEWPARAM(nRows, bLarger), reinterpret_cast<LPARAM>(lpRect)); }
    int GetRows() const { return static_cast<int>(Send(TB_GETROWS)); }
    // Finds the button by index, as its purpose is to change the id by which the other methods
    // find it.
    BOOL SetCmdID(int nIndex, UINT nID) { return static_cast<BOOL>(Send(TB_SETCMDID, static_cast<WPARAM>(nIndex), nID)); }
    // Replaces the whole style, so start from GetStyle when changing a single bit.
    void SetStyle(DWORD dwStyle) { Send(TB_SETSTYLE, 0, dwStyle); }
    DWORD GetStyle() const { return static_cast<DWORD>(Send(TB_GETSTYLE)); }
    BOOL SetMaxTextRows(int iMaxRows) { return static_cast<BOOL>(Send(TB_SETMAXTEXTROWS, static_cast<WPARAM>(iMaxRows))); }
    // The caller sets cbSize and dwMask. nID is a command id unless the mask contains
    // TBIF_BYINDEX, which makes it an index. Returns the button's index, or -1 on failure.
    int GetButtonInfo(int nID, TBBUTTONINFO *ptbbi) const { return static_cast<int>(Send(TB_GETBUTTONINFOW, static_cast<WPARAM>(nID), reinterpret_cast<LPARAM>(ptbbi))); }
    BOOL SetButtonInfo(int nID, TBBUTTONINFO *ptbbi) { return static_cast<BOOL>(Send(TB_SETBUTTONINFOW, static_cast<WPARAM>(nID), reinterpret_cast<LPARAM>(ptbbi))); }
    // Sent without a mask, so it replaces the extended styles as a whole; it returns the old ones.
    DWORD SetExtendedStyle(DWORD dwExStyle) { return static_cast<DWORD>(Send(TB_SETEXTENDEDSTYLE, 0, dwExStyle)); }
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(Send(TB_GETEXTENDEDSTYLE)); }

private:
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const { return ::SendMessageW(m_hWnd, message, wParam, lParam); }
};

class CStatusBarCtrl : public CWnd {
    DECLARE_DYNAMIC(CStatusBarCtrl)
public:
    CStatusBarCtrl() = default;
    ~CStatusBarCtrl() override;
    virtual BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID);

    // Pane and drawing type share wParam: the pane is in the low byte and the SBT_ types begin at
    // 0x0100. Pane 2 with SBT_POPOUT is 0x0202, and a pane number above 255 would spill into the
    // type.
    BOOL SetText(LPCTSTR lpszText, int nPane, int nType) { return static_cast<BOOL>(Send(SB_SETTEXTW, static_cast<WPARAM>(nPane | nType), reinterpret_cast<LPARAM>(lpszText))); }
    CString GetText(int nPane, int *pType = nullptr) const;
    // No buffer size is passed, so the caller must provide room for GetTextLength characters plus
    // the ending null.
    int GetText(LPTSTR lpszText, int nPane, int *pType = nullptr) const;
    int GetTextLength(int nPane, int *pType = nullptr) const;
    // Despite the name, the values are the panes' right edges in client coordinates. {100, 250,
    // -1} makes panes of 100 and 150 pixels, and -1 stretches the last one to the bar's end.
    BOOL SetParts(int nParts, int *pWidths) { return static_cast<BOOL>(Send(SB_SETPARTS, static_cast<WPARAM>(nParts), reinterpret_cast<LPARAM>(pWidths))); }
    // Fills in at most nParts edges but returns the full number of panes, so a call with 0 and
    // null asks for the count.
    int GetParts(int nParts, int *pParts) const { return static_cast<int>(Send(SB_GETPARTS, static_cast<WPARAM>(nParts), reinterpret_cast<LPARAM>(pParts))); }
    // The array needs three elements: the horizontal border width, the vertical one and the gap
    // between panes.
    BOOL GetBorders(int *pBorders) const { return static_cast<BOOL>(Send(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(pBorders))); }
    // The new height shows only after the control gets its next WM_SIZE, so send one after this
    // call.
    void SetMinHeight(int nMin) { Send(SB_SETMINHEIGHT, static_cast<WPARAM>(nMin)); }
    // Simple mode shows one text across the whole bar. The panes keep their layout and return with
    // FALSE.
    BOOL SetSimple(BOOL bSimple = TRUE) { return static_cast<BOOL>(Send(SB_SIMPLE, bSimple)); }
    BOOL IsSimple() const { return static_cast<BOOL>(Send(SB_ISSIMPLE)); }
    BOOL GetRect(int nPane, LPRECT lpRect) const { return static_cast<BOOL>(Send(SB_GETRECT, static_cast<WPARAM>(nPane), reinterpret_cast<LPARAM>(lpRect))); }

private:
    // The same private helper as in the other wrappers: a synchronous send to the control's own
    // window, which must exist by then.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const { return ::SendMessageW(m_hWnd, message, wParam, lParam); }
};
