// QUITreeComboBox: a drop-down list combo box whose items form a tree. Items
// are inserted under a parent (or at the root) and listed depth first, each
// indented by its depth, with its image from the image list and its text,
// bold when asked. An item is named by a handle that stays valid until the
// item is deleted. A right click on the box tells the parent with a
// WM_NOTIFY of code ContextClick.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include <vector>

class QUITreeComboBox : public CComboBox
{
    DECLARE_DYNAMIC(QUITreeComboBox)
public:
    // An item's handle; 0 names none (and the root as a parent).
    using Item = UINT_PTR;
    enum : UINT { ContextClick = 1 };

    QUITreeComboBox();
    ~QUITreeComboBox() override;

    // Owner-drawn with strings, whatever the style says.
    BOOL Create(DWORD style, const RECT& rect, CWnd* pParent, UINT id);

    // The image list is borrowed.
    void SetImageList(CImageList* pImages) { m_pImages = pImages; }
    void SetDropHeight(int height) { m_dropHeight = height; }
    void SetDropWidth(int width);

    // Appended as the parent's last child.
    Item InsertItem(LPCTSTR text, int image, Item parent = 0);
    // The item and all below it; a selected one leaves no selection.
    void DeleteTreeItem(Item item);
    void DeleteAllItems();
    void SetItemBold(Item item, bool bold);
    // Items are always shown expanded; kept for the callers that ask.
    void Expand(Item item) {}

    bool HasItem(Item item) const { return Find(item) != nullptr; }
    Item GetParentItem(Item item) const;
    Item GetRootItem() const;
    CString GetItemText(Item item) const;
    void SetItemText(Item item, LPCTSTR text);
    // The first item of that text, depth first; 0 when none.
    Item FindItem(LPCTSTR text) const;
    // The children of an item (0: the root items), in order.
    std::vector<Item> GetChildren(Item parent) const;

    // 0 clears the selection. No notification is sent.
    void SelectItem(Item item);
    Item GetSelectedItem() const;
    // The item the open list's caret is on (the selection while closed).
    Item GetCaretItem() const;
    int GetDepth(Item item) const;

    void DrawItem(LPDRAWITEMSTRUCT pDraw) override;
    void MeasureItem(LPMEASUREITEMSTRUCT pMeasure) override;

protected:
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    struct Node {
        Item handle { 0 };
        Item parent { 0 };
        CString text;
        int image { -1 };
        bool bold { false };
    };
    const Node* Find(Item item) const;
    Node* Find(Item item);
    // Lists the items again, depth first, keeping the selection.
    void Relist(Item selected);
    void AppendBranch(Item parent, std::vector<Item>& order) const;
    void NotifyContext();

    std::vector<Node> m_nodes;
    Item m_next { 1 };
    CImageList* m_pImages { nullptr };
    int m_dropHeight { 200 };
    CFont m_bold;
};
