// QUITreeComboBox: a combo box whose drop-down list is a tree. The box shows
// the chosen item's picture and text; a click on it drops the tree down,
// and a click on an item of the tree chooses that item, closes the tree and
// tells the parent (WM_COMMAND with SelChanged). A right click on the box
// or in the tree tells the parent too (WM_NOTIFY with ContextClick). The
// items themselves are the tree control's: callers fill and read it.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

class QUITreeComboBox : public CWnd
{
    DECLARE_DYNAMIC(QUITreeComboBox)
public:
    // The parent's WM_COMMAND notification and WM_NOTIFY code.
    enum : UINT { SelChanged = 1, ContextClick = 1 };

    QUITreeComboBox() = default;
    ~QUITreeComboBox() override;

    // Window styles only; the box is always a drop-down list.
    BOOL Create(DWORD style, const RECT& rect, CWnd* pParent, UINT id);

    CTreeCtrl& GetTreeCtrl() { return m_tree; }
    const CTreeCtrl& GetTreeCtrl() const { return m_tree; }

    // The chosen item, or null. Choosing in code tells nobody.
    HTREEITEM GetSelectedItem() const { return m_selected; }
    void SelectItem(HTREEITEM item);
    // The first item, depth first, whose text equals text, ignoring case.
    HTREEITEM FindItem(LPCTSTR text, HTREEITEM start = TVI_ROOT) const;
    // Empties the tree; nothing is chosen afterwards.
    void DeleteAllItems();

    // Conveniences over the tree for callers that keep items by handle.
    using Item = HTREEITEM;
    // Appended as the parent's last child (the root's when parent is null),
    // with that image for both states.
    HTREEITEM InsertItem(LPCTSTR text, int image, HTREEITEM parent = nullptr);
    void SetItemBold(HTREEITEM item, bool bold);
    CString GetItemText(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    // The item and all below it; when the chosen item is among them,
    // nothing is chosen afterwards.
    void DeleteTreeItem(HTREEITEM item);
    bool HasItem(HTREEITEM item) const;
    // The item the open tree's caret is on; the chosen one while closed.
    HTREEITEM GetCaretItem() const;
    // 0 for a root item.
    int GetDepth(HTREEITEM item) const;
    int GetCount() const;

    bool IsDroppedDown() const;
    void ShowDropDown(bool show);
    void SetDroppedWidth(int width) { m_droppedWidth = width; }
    int GetDroppedWidth() const { return m_droppedWidth; }

    // The box's own height: one line of its font with room round it.
    static constexpr int BoxHeight = 22;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnEnable(BOOL enable);
    DECLARE_MESSAGE_MAP()

private:
    class DropDown;
    friend class DropDown;

    // From the drop-down: an item was clicked, or the tree was right-clicked.
    void OnItemChosen(HTREEITEM item);
    void NotifyContextClick();

    CTreeCtrl m_tree;
    DropDown* m_pDropDown { nullptr };
    HTREEITEM m_selected { nullptr };
    int m_droppedWidth { 0 };
};
