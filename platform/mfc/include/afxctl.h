// The standard control classes: CStatic, CButton, CBitmapButton, CEdit,
// CListBox, CComboBox and CScrollBar, thin wrappers over the controls'
// messages. Owner-draw controls get their WM_DRAWITEM, WM_MEASUREITEM,
// WM_COMPAREITEM and WM_DELETEITEM back from the parent (reflection) as
// the virtual DrawItem, MeasureItem, CompareItem and DeleteItem.
#pragma once
#include "afxwnd.h"
#include "afxgdiobj.h"

// ---------------------------------------------------------------------------
// Message map entries for owner drawing and the controls' notifications

#define ON_WM_DRAWITEM() \
    AFX_MSG_ENTRY(WM_DRAWITEM, t_->OnDrawItem((int)c_.wParam, reinterpret_cast<LPDRAWITEMSTRUCT>(c_.lParam)); c_.lResult = TRUE; return TRUE),
// Here `wParam` is the control's id and `lParam` points to the structure the handler fills in, so
// item sizes travel back through that structure. The message result itself is just TRUE, for
// handled.
#define ON_WM_MEASUREITEM() \
    AFX_MSG_ENTRY(WM_MEASUREITEM, t_->OnMeasureItem((int)c_.wParam, reinterpret_cast<LPMEASUREITEMSTRUCT>(c_.lParam)); c_.lResult = TRUE; return TRUE),
// Unlike its neighbours this entry passes the handler's return value on as the message result,
// because the system reads the sort order of the two items from it. A fixed TRUE would say that
// the first item always sorts after the second.
#define ON_WM_COMPAREITEM() \
    AFX_MSG_ENTRY(WM_COMPAREITEM, AFX_RESULT(t_->OnCompareItem((int)c_.wParam, reinterpret_cast<LPCOMPAREITEMSTRUCT>(c_.lParam)))),
// Runs while an item is being removed, so the structure's item data is still there for the handler
// to release.
#define ON_WM_DELETEITEM() \
    AFX_MSG_ENTRY(WM_DELETEITEM, t_->OnDeleteItem((int)c_.wParam, reinterpret_cast<LPDELETEITEMSTRUCT>(c_.lParam)); c_.lResult = TRUE; return TRUE),

// Reflected to the control's own map.
#define ON_WM_CTLCOLOR_REFLECT() \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_CTLCOLORSTATIC, AFX_RESULT(t_->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(c_.wParam)), CTLCOLOR_STATIC))), \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_CTLCOLOREDIT, AFX_RESULT(t_->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(c_.wParam)), CTLCOLOR_EDIT))), \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_CTLCOLORLISTBOX, AFX_RESULT(t_->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(c_.wParam)), CTLCOLOR_LISTBOX))), \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_CTLCOLORBTN, AFX_RESULT(t_->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(c_.wParam)), CTLCOLOR_BTN))), \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_CTLCOLORSCROLLBAR, AFX_RESULT(t_->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(c_.wParam)), CTLCOLOR_SCROLLBAR))),
// The entry matches `WM_REFLECT_BASE + WM_HSCROLL`, not WM_HSCROLL, so a control can tell its own
// scrolling sent back by the parent from a scroll message addressed to it. The low word is the
// scroll code. The high word is the thumb position, cast to short so that a negative one survives:
// 0xFFF6 arrives as -10, not 65526.
#define ON_WM_HSCROLL_REFLECT() \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_HSCROLL, AFX_CALL(t_->HScroll(LOWORD(c_.wParam), (short)HIWORD(c_.wParam)))),
// Same unpacking as the horizontal entry; a position outside -32768 to 32767 does not fit the 16
// bits of the message.
#define ON_WM_VSCROLL_REFLECT() \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_VSCROLL, AFX_CALL(t_->VScroll(LOWORD(c_.wParam), (short)HIWORD(c_.wParam)))),

// These wrappers go in the map of the window that receives the WM_COMMAND, normally the parent.
// They fix the notification code and leave the id and the handler to the caller; note that
// ON_CONTROL takes the code first and the id second.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
// The focus notifications of a button are sent only when it has the BS_NOTIFY style.
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
// EN_CHANGE comes after the edit has redrawn its new text, EN_UPDATE before it does. A handler
// that resizes the edit to fit belongs on EN_UPDATE, one that reads the finished text on
// EN_CHANGE. A multi-line edit does not send EN_CHANGE when its text is set by WM_SETTEXT.
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
// Sent when typed or pasted text is cut short by the text limit, or by the edge of an edit without
// automatic scrolling.
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_EN_ERRSPACE(id, memberFxn) ON_CONTROL(EN_ERRSPACE, id, memberFxn)
#define ON_EN_HSCROLL(id, memberFxn) ON_CONTROL(EN_HSCROLL, id, memberFxn)
#define ON_EN_VSCROLL(id, memberFxn) ON_CONTROL(EN_VSCROLL, id, memberFxn)
// A static sends its notifications only with the SS_NOTIFY style, and needs an id of its own for
// the entry to match.
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)
// List box notifications need the LBS_NOTIFY style. A selection made by the program through
// LB_SETCURSEL sends no LBN_SELCHANGE, so code that calls SetCurSel must do the follow-up work
// itself.
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SELCANCEL(id, memberFxn) ON_CONTROL(LBN_SELCANCEL, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
#define ON_LBN_ERRSPACE(id, memberFxn) ON_CONTROL(LBN_ERRSPACE, id, memberFxn)
// When CBN_SELCHANGE arrives the edit part still holds the old text. A handler should take the new
// choice from GetCurSel and GetLBText, not from the window text.
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
// CBN_SELENDOK and CBN_SELENDCANCEL tell how the choice ended, accepted or dropped, while
// CBN_SELCHANGE may come for each item passed on the way with the arrow keys.
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
// The combo box pair matches that of the edit: CBN_EDITCHANGE after the text is redrawn,
// CBN_EDITUPDATE before. Neither comes from a CBS_DROPDOWNLIST box, which has no edit part.
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
// Only a CBS_SIMPLE combo box sends this; in the others the first click already closes the list.
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_ERRSPACE(id, memberFxn) ON_CONTROL(CBN_ERRSPACE, id, memberFxn)

// ---------------------------------------------------------------------------

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    CStatic() = default;
    // The default id 0xffff is the customary one for statics that nobody looks up. Pass a real id
    // when the parent has to find the control or handle its STN_ notifications.
    BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID = 0xffff)
    {
        return CWnd::Create(L"STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
    }
    // Returns the icon that was set before, or null, so that the caller can put it back or destroy
    // it.
    HICON SetIcon(HICON hIcon) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(hIcon))); }
    HICON GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON)); }
    // The 0 in `wParam` is the image type for bitmaps; GetBitmap must ask with the same type. The
    // static needs the SS_BITMAP style to show it.
    HBITMAP SetBitmap(HBITMAP hBitmap) { return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, 0, reinterpret_cast<LPARAM>(hBitmap))); }
    HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, 0)); }

    // Reached for statics with the SS_OWNERDRAW style, through the parent's reflected WM_DRAWITEM.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult) override;
};

// Covers push buttons, check boxes, radio buttons and group boxes alike, since they are one window
// class told apart by style. The object keeps no state of its own: each call asks or tells the
// control.
class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    CButton() = default;
    BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
    {
        return CWnd::Create(L"BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
    }
    // A bit set, not a single value: the check state sits in the low bits beside flags such as
    // BST_PUSHED and BST_FOCUS. Mask it before comparing, or use GetCheck for the check state
    // alone.
    UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
    // Changes only the pressed look; the check state stays as it is and the parent is not sent
    // BN_CLICKED.
    void SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, bHighlight); }
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    // 0 is unchecked, 1 checked and 2 indeterminate, the last for three-state buttons. Setting a
    // radio button here does not clear the others of its group.
    void SetCheck(int nCheck) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck)); }
    // The low 16 bits of the window style belong to the control class, the high ones to windows in
    // general. With WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 0x50000003, the result is 3.
    UINT GetButtonStyle() const { return static_cast<UINT>(GetStyle() & 0xFFFF); }
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) { SendMessage(BM_SETSTYLE, nStyle, bRedraw); }
    // `wParam` picks the image type, 1 for icons and 0 for bitmaps, and the getters must ask with
    // the type that was set. The handle returned is the previous image, or null.
    HICON SetIcon(HICON hIcon) { return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, 1, reinterpret_cast<LPARAM>(hIcon))); }
    HICON GetIcon() const { return reinterpret_cast<HICON>(SendMessage(BM_GETIMAGE, 1)); }
    HBITMAP SetBitmap(HBITMAP hBitmap) { return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, 0, reinterpret_cast<LPARAM>(hBitmap))); }
    HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(BM_GETIMAGE, 0)); }
    // Acts as a user's click, so the parent gets BN_CLICKED before this returns.
    void Click() { SendMessage(BM_CLICK); }

    // Owner-draw buttons (BS_OWNERDRAW) draw here.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

protected:
    // The parent's way back into the control: a reflected WM_DRAWITEM comes in here on its way to
    // DrawItem.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult) override;
};

// An owner-draw button showing one of up to four bitmaps: up, down
// (selected), focused and disabled.
class CBitmapButton : public CButton {
    DECLARE_DYNAMIC(CBitmapButton)
public:
    CBitmapButton() = default;
    // Only the first bitmap is required; the others default to null for states without a picture
    // of their own. The strings name bitmap resources, not files.
    BOOL LoadBitmaps(LPCTSTR lpszBitmapResource, LPCTSTR lpszBitmapResourceSel = nullptr,
                     LPCTSTR lpszBitmapResourceFocus = nullptr, LPCTSTR lpszBitmapResourceDisabled = nullptr);
    // The same by resource id, with 0 in the place of null for a bitmap that is not given.
    BOOL LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel = 0, UINT nIDBitmapResourceFocus = 0,
                     UINT nIDBitmapResourceDisabled = 0);
    // Subclasses the dialog's button nID and loads the bitmaps named by its
    // caption with "U", "D", "F" and "X" after it.
    BOOL AutoLoad(UINT nID, CWnd *pParent);
    void SizeToContent();

    // The pictures are members, so their GDI objects live as long as the button object and must
    // outlast the window that is drawn with them. In order: up, selected, focused, disabled.
    CBitmap m_bitmap;
    CBitmap m_bitmapSel;
    CBitmap m_bitmapFocus;
    CBitmap m_bitmapDisabled;

    // Replaces the button's empty-handed drawing, so the class needs BS_OWNERDRAW on its window;
    // without that style no WM_DRAWITEM is sent and the bitmaps never show.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
};

// Wraps single-line and multi-line edits. Positions are character offsets from 0 over the whole
// text, lines also count from 0, and the line functions convert between the two.
class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    CEdit() = default;
    BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
    {
        return CWnd::Create(L"EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
    }
    BOOL CanUndo() const { return static_cast<BOOL>(SendMessage(EM_CANUNDO)); }
    int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
    BOOL GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY)); }
    // The flag is set by the user's typing and stays until cleared here, so call SetModify(FALSE)
    // after saving the text.
    void SetModify(BOOL bModified = TRUE) { SendMessage(EM_SETMODIFY, bModified); }
    void GetRect(LPRECT lpRect) const { SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(lpRect)); }
    // Start in the low word, end in the high word, the end being one past the last selected
    // character. Offsets above 65535 do not fit; the two-reference overload reads full 32-bit
    // values.
    DWORD GetSel() const { return static_cast<DWORD>(SendMessage(EM_GETSEL)); }
    void GetSel(int &nStartChar, int &nEndChar) const
    {
        DWORD start = 0, end = 0;
        // The control writes both ends through the pointers, which is why DWORD locals are used
        // and converted afterwards. An empty selection gives two equal values, the caret's
        // position.
        SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        nStartChar = static_cast<int>(start);
        nEndChar = static_cast<int>(end);
    }
    // The line's characters, not ended by a null; the count copied.
    int GetLine(int nIndex, LPTSTR lpszBuffer) const { return static_cast<int>(SendMessage(EM_GETLINE, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszBuffer))); }
    int GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const;
    void EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
    // With -1 the answer is the line holding the caret, or the line where the selection starts.
    int LineFromChar(int nIndex = -1) const { return static_cast<int>(SendMessage(EM_LINEFROMCHAR, static_cast<WPARAM>(nIndex))); }
    // The offset of a line's first character, with -1 for the caret's line; the result is -1 when
    // the line number is past the end.
    int LineIndex(int nLine = -1) const { return static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(nLine))); }
    int LineLength(int nLine = -1) const { return static_cast<int>(SendMessage(EM_LINELENGTH, static_cast<WPARAM>(nLine))); }
    // The message wants the horizontal amount in `wParam` and the vertical one in `lParam`, the
    // reverse of the argument order here. Both are relative, and negative values scroll back.
    void LineScroll(int nLines, int nChars = 0) { SendMessage(EM_LINESCROLL, static_cast<WPARAM>(nChars), nLines); }
    // With nothing selected the text goes in at the caret. By default the change cannot be undone;
    // pass TRUE to keep it in the undo buffer.
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE) { SendMessage(EM_REPLACESEL, bCanUndo, reinterpret_cast<LPARAM>(lpszNewText)); }
    // A zero character turns hiding off and shows the typed text.
    void SetPasswordChar(TCHAR ch) { SendMessage(EM_SETPASSWORDCHAR, static_cast<WPARAM>(ch)); }
    TCHAR GetPasswordChar() const { return static_cast<TCHAR>(SendMessage(EM_GETPASSWORDCHAR)); }
    // Unpacks the form GetSel() returns. The casts to short keep -1 meaningful: 0xFFFF0000 becomes
    // start 0 and end -1, which selects everything. Offsets above 32767 would turn negative, so
    // use the overload with two ints for long texts.
    void SetSel(DWORD dwSelection, BOOL bNoScroll = FALSE) { SetSel(static_cast<short>(LOWORD(dwSelection)), static_cast<short>(HIWORD(dwSelection)), bNoScroll); }
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE)
    {
        // Start 0 with end -1 selects all the text; start -1 removes the selection. EM_SETSEL does
        // not scroll by itself, hence the separate EM_SCROLLCARET below unless the caller declines
        // it.
        SendMessage(EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar);
        if (!bNoScroll)
            SendMessage(EM_SCROLLCARET);
    }
    // Limits what the user may enter, not text set by the program, and does not shorten text
    // already there. 0 means the control's own maximum, not an empty edit.
    void LimitText(int nChars = 0) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(nChars)); }
    void SetLimitText(UINT nMax) { SendMessage(EM_SETLIMITTEXT, nMax); }
    UINT GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
    BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, bReadOnly)); }
    int GetFirstVisibleLine() const { return static_cast<int>(SendMessage(EM_GETFIRSTVISIBLELINE)); }
    // Both flags are given, so both margins change at once, in pixels: left in the low word, right
    // in the high word. GetMargins returns the same packing.
    void SetMargins(UINT nLeft, UINT nRight) { SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(nLeft, nRight)); }
    DWORD GetMargins() const { return static_cast<DWORD>(SendMessage(EM_GETMARGINS)); }
    BOOL Undo() { return static_cast<BOOL>(SendMessage(EM_UNDO)); }
    void Clear() { SendMessage(WM_CLEAR); }
    void Copy() { SendMessage(WM_COPY); }
    void Cut() { SendMessage(WM_CUT); }
    void Paste() { SendMessage(WM_PASTE); }
};

// Items are addressed by index from 0, and indexes shift on each insertion or deletion. Failures
// come back as LB_ERR (-1), and a lack of memory as LB_ERRSPACE (-2), so check results before
// using them as indexes.
class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    CListBox() = default;
    BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
    {
        return CWnd::Create(L"LISTBOX", nullptr, dwStyle, rect, pParentWnd, nID);
    }
    int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
    int GetHorizontalExtent() const { return static_cast<int>(SendMessage(LB_GETHORIZONTALEXTENT)); }
    void SetHorizontalExtent(int cxExtent) { SendMessage(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(cxExtent)); }
    int GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }
    int SetTopIndex(int nIndex) { return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(nIndex))); }
    // Reserves memory ahead of a large fill; it adds no items, and `nBytes` is the total for all
    // the strings.
    int InitStorage(int nItems, UINT nBytes) { return static_cast<int>(SendMessage(LB_INITSTORAGE, static_cast<WPARAM>(nItems), nBytes)); }
    // The full pointer-wide result is kept, so a stored pointer survives on 64-bit. LB_ERR for a
    // bad index looks the same as a stored -1.
    DWORD_PTR GetItemData(int nIndex) const { return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(nIndex))); }
    int SetItemData(int nIndex, DWORD_PTR dwItemData) { return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData))); }
    void *GetItemDataPtr(int nIndex) const { return reinterpret_cast<void *>(GetItemData(nIndex)); }
    int SetItemDataPtr(int nIndex, void *pData) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData)); }
    int GetItemRect(int nIndex, LPRECT lpRect) const { return static_cast<int>(SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect))); }
    UINT ItemFromPoint(CPoint pt, BOOL &bOutside) const
    {
        // The point is in client coordinates. The answer packs the nearest item's index in the low
        // word and a flag in the high word, 1 when the point lies outside the client area, so an
        // index above 65535 cannot be told.
        const LRESULT result = SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
        bOutside = HIWORD(result) != 0;
        return LOWORD(result);
    }
    // The height travels in the low word. Only LBS_OWNERDRAWVARIABLE boxes have a height for each
    // item; for the others pass index 0 and it holds for all.
    int SetItemHeight(int nIndex, UINT cyItemHeight) { return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(nIndex), MAKELONG(cyItemHeight, 0))); }
    int GetItemHeight(int nIndex) const { return static_cast<int>(SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(nIndex))); }
    int GetSel(int nIndex) const { return static_cast<int>(SendMessage(LB_GETSEL, static_cast<WPARAM>(nIndex))); }
    // No size is passed to the control, so the buffer must hold GetTextLen(nIndex) + 1 characters.
    int GetText(int nIndex, LPTSTR lpszBuffer) const { return static_cast<int>(SendMessage(LB_GETTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszBuffer))); }
    void GetText(int nIndex, CString &rString) const;
    int GetTextLen(int nIndex) const { return static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(nIndex))); }
    void SetColumnWidth(int cxWidth) { SendMessage(LB_SETCOLUMNWIDTH, static_cast<WPARAM>(cxWidth)); }
    BOOL SetTabStops(int nTabStops, LPINT rgTabStops) { return static_cast<BOOL>(SendMessage(LB_SETTABSTOPS, static_cast<WPARAM>(nTabStops), reinterpret_cast<LPARAM>(rgTabStops))); }
    // No stops given restores the default spacing. Tabs are expanded only with the LBS_USETABSTOPS
    // style.
    void SetTabStops() { SetTabStops(0, nullptr); }
    // For single-selection boxes, LB_ERR when nothing is selected. Multiple-selection boxes use
    // GetSel, GetSelCount and GetSelItems.
    int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
    // -1 clears the selection, and the result is then LB_ERR although nothing failed.
    int SetCurSel(int nSelect) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(nSelect))); }
    // For multiple-selection boxes only. The flag goes in `wParam` and the index in `lParam`;
    // index -1 selects or clears all the items.
    int SetSel(int nIndex, BOOL bSelect = TRUE) { return static_cast<int>(SendMessage(LB_SETSEL, bSelect, nIndex)); }
    int GetCaretIndex() const { return static_cast<int>(SendMessage(LB_GETCARETINDEX)); }
    // With `bScroll` TRUE it is enough that the item is partly visible; with FALSE the list
    // scrolls until it is fully visible.
    int SetCaretIndex(int nIndex, BOOL bScroll = TRUE) { return static_cast<int>(SendMessage(LB_SETCARETINDEX, static_cast<WPARAM>(nIndex), bScroll)); }
    int GetSelCount() const { return static_cast<int>(SendMessage(LB_GETSELCOUNT)); }
    int GetSelItems(int nMaxItems, LPINT rgIndex) const { return static_cast<int>(SendMessage(LB_GETSELITEMS, static_cast<WPARAM>(nMaxItems), reinterpret_cast<LPARAM>(rgIndex))); }
    int SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem)
    {
        // Both ends are included and are packed into 16 bits each, so the range must stay within
        // index 65535.
        return static_cast<int>(SendMessage(LB_SELITEMRANGE, bSelect, MAKELONG(nFirstItem, nLastItem)));
    }
    void SetAnchorIndex(int nIndex) { SendMessage(LB_SETANCHORINDEX, static_cast<WPARAM>(nIndex)); }
    int GetAnchorIndex() const { return static_cast<int>(SendMessage(LB_GETANCHORINDEX)); }
    // In an LBS_SORT box the item goes to its sorted place, so use the returned index, for example
    // in SetItemData, instead of assuming the end.
    int AddString(LPCTSTR lpszItem) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszItem))); }
    // Returns the number of items left. When deleting several, go from the highest index down, as
    // those after the deleted one move up.
    int DeleteString(UINT nIndex) { return static_cast<int>(SendMessage(LB_DELETESTRING, nIndex)); }
    // -1 appends. The list is not sorted again, even with LBS_SORT.
    int InsertString(int nIndex, LPCTSTR lpszItem) { return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszItem))); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    // Matches the beginning of an item, ignoring case. The search starts after `nStartAfter` and
    // wraps round to it, so -1 searches from the top; FindStringExact wants the whole text to
    // match.
    int FindString(int nStartAfter, LPCTSTR lpszItem) const { return static_cast<int>(SendMessage(LB_FINDSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(lpszItem))); }
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const { return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart), reinterpret_cast<LPARAM>(lpszFind))); }
    int SelectString(int nStartAfter, LPCTSTR lpszItem) { return static_cast<int>(SendMessage(LB_SELECTSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(lpszItem))); }

    // Owner-draw list boxes.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    // An LBS_OWNERDRAWFIXED box asks once, while it is being created; in a dialog that is before
    // WM_INITDIALOG, so an object attached later does not get the call and has to use
    // SetItemHeight.
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    // Asked for sorted owner-draw boxes without LBS_HASSTRINGS: -1, 0 or 1 as the first item sorts
    // before, with or after the second.
    virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
    // Comes for items deleted one by one, by ResetContent or with the window, which makes it the
    // place to free what the item data points to.
    virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult) override;
};

// Mirrors the list box calls with the CB_ messages, and adds the edit part and the drop-down list.
// Errors are again -1 and -2.
class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    CComboBox() = default;
    BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
    {
        return CWnd::Create(L"COMBOBOX", nullptr, dwStyle, rect, pParentWnd, nID);
    }
    int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    // -1 clears both the selection and the edit part. No CBN_SELCHANGE is sent for a change made
    // here.
    int SetCurSel(int nSelect) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect))); }
    DWORD GetEditSel() const { return static_cast<DWORD>(SendMessage(CB_GETEDITSEL)); }
    BOOL LimitText(int nMaxChars) { return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(nMaxChars))); }
    // Both ends go in `lParam`, start low and end high, the other way round from an edit's
    // EM_SETSEL. An end of -1 becomes 0xFFFF and means up to the end of the text.
    BOOL SetEditSel(int nStartChar, int nEndChar) { return static_cast<BOOL>(SendMessage(CB_SETEDITSEL, 0, MAKELONG(nStartChar, nEndChar))); }
    DWORD_PTR GetItemData(int nIndex) const { return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(nIndex))); }
    int SetItemData(int nIndex, DWORD_PTR dwItemData) { return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData))); }
    void *GetItemDataPtr(int nIndex) const { return reinterpret_cast<void *>(GetItemData(nIndex)); }
    int SetItemDataPtr(int nIndex, void *pData) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData)); }
    // The buffer must hold GetLBTextLen(nIndex) + 1 characters; the CString overload leaves the
    // sizing to the class.
    int GetLBText(int nIndex, LPTSTR lpszText) const { return static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszText))); }
    void GetLBText(int nIndex, CString &rString) const;
    int GetLBTextLen(int nIndex) const { return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex))); }
    // Index -1 sets the height of the selection field instead of that of the list items.
    int SetItemHeight(int nIndex, UINT cyItemHeight) { return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(nIndex), MAKELONG(cyItemHeight, 0))); }
    int GetItemHeight(int nIndex) const { return static_cast<int>(SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(nIndex))); }
    int SetExtendedUI(BOOL bExtended = TRUE) { return static_cast<int>(SendMessage(CB_SETEXTENDEDUI, bExtended)); }
    BOOL GetExtendedUI() const { return static_cast<BOOL>(SendMessage(CB_GETEXTENDEDUI)); }
    // The rectangle is in screen coordinates; convert it before comparing it with positions in the
    // parent.
    void GetDroppedControlRect(LPRECT lprect) const { SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(lprect)); }
    BOOL GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
    void ShowDropDown(BOOL bShowIt = TRUE) { SendMessage(CB_SHOWDROPDOWN, bShowIt); }
    int SetDroppedWidth(UINT nWidth) { return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, nWidth)); }
    int GetDroppedWidth() const { return static_cast<int>(SendMessage(CB_GETDROPPEDWIDTH)); }
    int GetTopIndex() const { return static_cast<int>(SendMessage(CB_GETTOPINDEX)); }
    int SetTopIndex(int nIndex) { return static_cast<int>(SendMessage(CB_SETTOPINDEX, static_cast<WPARAM>(nIndex))); }
    int InitStorage(int nItems, UINT nBytes) { return static_cast<int>(SendMessage(CB_INITSTORAGE, static_cast<WPARAM>(nItems), nBytes)); }
    int AddString(LPCTSTR lpszString) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString))); }
    int DeleteString(UINT nIndex) { return static_cast<int>(SendMessage(CB_DELETESTRING, nIndex)); }
    int InsertString(int nIndex, LPCTSTR lpszString) { return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszString))); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int FindString(int nStartAfter, LPCTSTR lpszString) const { return static_cast<int>(SendMessage(CB_FINDSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(lpszString))); }
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const { return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart), reinterpret_cast<LPARAM>(lpszFind))); }
    int SelectString(int nStartAfter, LPCTSTR lpszString) { return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(lpszString))); }
    // The clipboard calls act on the edit part and do nothing in a CBS_DROPDOWNLIST box.
    void Clear() { SendMessage(WM_CLEAR); }
    void Copy() { SendMessage(WM_COPY); }
    void Cut() { SendMessage(WM_CUT); }
    void Paste() { SendMessage(WM_PASTE); }

    // Owner-draw combo boxes.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
    virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult) override;
};

// A scroll bar that is a window of its own. SB_CTL tells the system functions that `m_hWnd` is the
// bar itself, not a window with bars along its border.
class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
public:
    CScrollBar() = default;
    BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
    {
        return CWnd::Create(L"SCROLLBAR", nullptr, dwStyle, rect, pParentWnd, nID);
    }
    int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
    // Returns the previous position. The bar does not move its thumb on its own after a scroll
    // message, so the handler has to call this.
    int SetScrollPos(int nPos, BOOL bRedraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, nPos, bRedraw); }
    void GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const { ::GetScrollRange(m_hWnd, SB_CTL, lpMinPos, lpMaxPos); }
    void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE) { ::SetScrollRange(m_hWnd, SB_CTL, nMinPos, nMaxPos, bRedraw); }
    void ShowScrollBar(BOOL bShow = TRUE) { ::ShowWindow(m_hWnd, bShow ? SW_SHOW : SW_HIDE); }
    // The flags name the arrows to disable; the default of ESB_ENABLE_BOTH disables none.
    BOOL EnableScrollBar(UINT nArrowFlags = ESB_ENABLE_BOTH) { return ::EnableScrollBar(m_hWnd, SB_CTL, nArrowFlags); }
    BOOL SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE) { return ::SetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo, bRedraw) >= 0; }
    BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL);
    int GetScrollLimit();
};
