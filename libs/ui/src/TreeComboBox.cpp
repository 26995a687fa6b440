/*
 * A combo box whose list is a tree. The control paints the closed box itself, while a separate
 * pop-up window holds the tree and receives its notifications. A click or Enter on an item goes
 * through OnItemChosen, which closes the pop-up, stores the item and tells the parent with
 * WM_COMMAND. m_selected is the item shown in the box and is kept apart from the tree's own
 * selection, which moves freely while the user browses. Create must succeed before items are
 * added, because the tree is made there.
 */
#include <QUI/TreeComboBox.h>

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(QUITreeComboBox, CWnd)

// The drop-down: a pop-up window holding the tree. It goes when an item is
// chosen, on Escape, and when another window is activated.
class QUITreeComboBox::DropDown : public CWnd
{
public:
    explicit DropDown(QUITreeComboBox& owner) : m_owner(owner) {}

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
        if (pHeader == nullptr || pHeader->hwndFrom != m_owner.m_tree.GetSafeHwnd())
            return CWnd::OnNotify(wParam, lParam, pResult);
        if (pHeader->code == NM_CLICK || pHeader->code == NM_RCLICK) {
            // The notification carries no position, so the cursor's is taken and tested against
            // the tree.
            CPoint point;
            ::GetCursorPos(&point);
            m_owner.m_tree.ScreenToClient(&point);
            UINT flags = 0;
            // TVHT_ONITEM covers an item's icon and label, and TVHT_ONITEMRIGHT the space after
            // it. A left click on an expand button or the indent matches neither and leaves the
            // list open.
            HTREEITEM item = m_owner.m_tree.HitTest(point, &flags);
            if (pHeader->code == NM_RCLICK) {
                // The item is selected in the tree before the parent hears of the click, so that
                // GetCaretItem returns it. The box's own choice stays.
                if (item != nullptr)
                    m_owner.m_tree.SelectItem(item);
                m_owner.NotifyContextClick();
            } else if (item != nullptr && (flags & (TVHT_ONITEM | TVHT_ONITEMRIGHT)) != 0) {
                m_owner.OnItemChosen(item);
            }
            *pResult = 0;
            return TRUE;
        }
        // Arrow keys only move the tree's selection; Enter is what makes it the box's choice.
        if (pHeader->code == NM_RETURN) {
            if (HTREEITEM item = m_owner.m_tree.GetSelectedItem())
                m_owner.OnItemChosen(item);
            *pResult = 0;
            return TRUE;
        }
        // Closing this way leaves m_selected alone, so browsing is undone.
        if (pHeader->code == TVN_KEYDOWN && reinterpret_cast<const NMTVKEYDOWN*>(pHeader)->wVKey == VK_ESCAPE) {
            m_owner.ShowDropDown(false);
            *pResult = 0;
            return TRUE;
        }
        return CWnd::OnNotify(wParam, lParam, pResult);
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE && IsWindowVisible())
            ShowWindow(SW_HIDE);
        // The tree fills the pop-up. The first WM_SIZE can come while the pop-up is being created,
        // before there is a tree, hence the handle test.
        if (message == WM_SIZE && m_owner.m_tree.GetSafeHwnd() != nullptr)
            m_owner.m_tree.MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    QUITreeComboBox& m_owner;
};

BEGIN_MESSAGE_MAP(QUITreeComboBox, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_ENABLE()
END_MESSAGE_MAP()

QUITreeComboBox::~QUITreeComboBox()
{
    // Destroying the pop-up also destroys the tree window inside it, while the m_tree object still
    // exists. The pointer is null if Create was not called or failed early.
    if (m_pDropDown != nullptr) {
        if (m_pDropDown->GetSafeHwnd() != nullptr)
            m_pDropDown->DestroyWindow();
        delete m_pDropDown;
    }
}

BOOL QUITreeComboBox::Create(DWORD style, const RECT& rect, CWnd* pParent, UINT id)
{
    const CString cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), nullptr);
    // Only the upper half of the style holds general window styles; the lower half belongs to
    // particular control classes and is dropped.
    const DWORD windowStyle = (style & 0xFFFF0000) | WS_CHILD;
    if (!CWnd::Create(cls, L"", windowStyle, rect, pParent, id))
        return FALSE;
    // Stored before its window is made, so the destructor frees it even when the steps below fail.
    // The sizes of 100 are placeholders until ShowDropDown sets real ones.
    m_pDropDown = new DropDown(*this);
    const CString popupClass = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                                   reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    if (!m_pDropDown->CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, popupClass, L"", WS_POPUP | WS_BORDER, 0, 0, 100, 100,
                               GetSafeHwnd(), nullptr))
        return FALSE;
    return m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                         CRect(0, 0, 100, 100), m_pDropDown, 1);
}

// Sends nothing to the parent, so code can set the choice without setting off its handler. A null
// item empties the box but leaves the tree's selection.
void QUITreeComboBox::SelectItem(HTREEITEM item)
{
    m_selected = item;
    if (item != nullptr && m_tree.GetSafeHwnd() != nullptr) {
        m_tree.SelectItem(item);
        m_tree.EnsureVisible(item);
    }
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

// Goes depth first: an item's descendants are searched before its next sibling, and the first
// match wins. Case is ignored, and start itself is not compared.
HTREEITEM QUITreeComboBox::FindItem(LPCTSTR text, HTREEITEM start) const
{
    if (text == nullptr || m_tree.GetSafeHwnd() == nullptr)
        return nullptr;
    for (HTREEITEM item = m_tree.GetChildItem(start); item != nullptr; item = m_tree.GetNextSiblingItem(item)) {
        if (m_tree.GetItemText(item).CompareNoCase(text) == 0)
            return item;
        if (HTREEITEM found = FindItem(text, item))
            return found;
    }
    return nullptr;
}

void QUITreeComboBox::DeleteAllItems()
{
    m_selected = nullptr;
    if (m_tree.GetSafeHwnd() != nullptr)
        m_tree.DeleteAllItems();
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

// The same image serves for the normal and the selected state. A null parent adds at the top
// level, and new items go after their siblings.
HTREEITEM QUITreeComboBox::InsertItem(LPCTSTR text, int image, HTREEITEM parent)
{
    return m_tree.InsertItem(text, image, image, parent != nullptr ? parent : TVI_ROOT, TVI_LAST);
}

void QUITreeComboBox::SetItemBold(HTREEITEM item, bool bold)
{
    m_tree.SetItemState(item, bold ? TVIS_BOLD : 0, TVIS_BOLD);
}

CString QUITreeComboBox::GetItemText(HTREEITEM item) const
{
    return item != nullptr ? m_tree.GetItemText(item) : CString();
}

HTREEITEM QUITreeComboBox::GetParentItem(HTREEITEM item) const
{
    return item != nullptr ? m_tree.GetParentItem(item) : nullptr;
}

void QUITreeComboBox::DeleteTreeItem(HTREEITEM item)
{
    if (item == nullptr)
        return;
    // Deleting an item takes its whole branch, so the walk up from the choice looks for it among
    // the ancestors too. With A > B > C and C chosen, deleting A clears the choice. This has to
    // happen before the handles die.
    for (HTREEITEM up = m_selected; up != nullptr; up = m_tree.GetParentItem(up))
        if (up == item) {
            m_selected = nullptr;
            break;
        }
    m_tree.DeleteItem(item);
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

bool QUITreeComboBox::HasItem(HTREEITEM item) const
{
    if (item == nullptr || m_tree.GetSafeHwnd() == nullptr)
        return false;
    // Walked, not asked: a deleted item's handle must not be touched.
    std::vector<HTREEITEM> pending { m_tree.GetRootItem() };
    while (!pending.empty()) {
        // Takes one handle off the stack per turn. The pop sits in the condition so that the null
        // root of an empty tree is removed as well; otherwise the outer loop would not end. The
        // child and the next sibling are then pushed, and the final break leaves this inner loop
        // after one pass.
        for (HTREEITEM at = pending.back(); pending.pop_back(), at != nullptr;) {
            if (at == item)
                return true;
            if (HTREEITEM child = m_tree.GetChildItem(at))
                pending.push_back(child);
            at = m_tree.GetNextSiblingItem(at);
            if (at != nullptr)
                pending.push_back(at);
            break;
        }
    }
    return false;
}

// While the list is open this is the tree's selection, otherwise the box's choice.
HTREEITEM QUITreeComboBox::GetCaretItem() const
{
    return IsDroppedDown() ? m_tree.GetSelectedItem() : m_selected;
}

// A top-level item has depth 0, its child 1, and null gives -1.
int QUITreeComboBox::GetDepth(HTREEITEM item) const
{
    int depth = -1;
    for (; item != nullptr; item = m_tree.GetParentItem(item))
        ++depth;
    return depth;
}

int QUITreeComboBox::GetCount() const
{
    return m_tree.GetSafeHwnd() != nullptr ? static_cast<int>(m_tree.GetCount()) : 0;
}

bool QUITreeComboBox::IsDroppedDown() const
{
    return m_pDropDown != nullptr && m_pDropDown->GetSafeHwnd() != nullptr && m_pDropDown->IsWindowVisible();
}

void QUITreeComboBox::ShowDropDown(bool show)
{
    if (m_pDropDown == nullptr || m_pDropDown->GetSafeHwnd() == nullptr)
        return;
    if (!show) {
        m_pDropDown->ShowWindow(SW_HIDE);
        return;
    }
    CRect box;
    GetWindowRect(&box);
    const int width = m_droppedWidth > 0 ? m_droppedWidth : box.Width();
    // The row count covers the whole tree, collapsed items included, held between 4 and 16. Thirty
    // items 18 pixels high give 16 * 18 + 4 = 292; two items 12 high give 4 * 16 + 4 = 68.
    const int rows = std::max(4, std::min(16, static_cast<int>(m_tree.GetCount())));
    const int height = rows * std::max<int>(16, m_tree.GetItemHeight()) + 4;
    // Browsing or a right click may have moved the tree's selection since the last choice, so it
    // is brought back.
    if (m_selected != nullptr) {
        m_tree.SelectItem(m_selected);
        m_tree.EnsureVisible(m_selected);
    }
    ::SetWindowPos(m_pDropDown->GetSafeHwnd(), HWND_TOPMOST, box.left, box.bottom, width, height, SWP_SHOWWINDOW);
    // Enter and Escape reach the pop-up as tree notifications, which need the focus in the tree.
    m_tree.SetFocus();
}

// The list is closed and the choice stored before the parent is told, so its handler already reads
// the new item. Choosing the same item again is reported too.
void QUITreeComboBox::OnItemChosen(HTREEITEM item)
{
    ShowDropDown(false);
    SelectItem(item);
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), SelChanged), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

// Serves right clicks on the box and in the tree alike. SendMessage returns only after the parent
// has handled it, so the header can live on the stack.
void QUITreeComboBox::NotifyContextClick()
{
    NMHDR header {};
    header.hwndFrom = GetSafeHwnd();
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    header.code = ContextClick;
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// OnPaint fills the whole client area, so erasing first would only add flicker.
BOOL QUITreeComboBox::OnEraseBkgnd(CDC*) { return TRUE; }

void QUITreeComboBox::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const bool enabled = IsWindowEnabled() != FALSE;
    dc.FillSolidRect(&client, ::GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    dc.Draw3dRect(&client, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));

    // The arrow button at the right end.
    CRect button(client.right - client.Height(), client.top + 1, client.right - 1, client.bottom - 1);
    dc.FillSolidRect(&button, ::GetSysColor(COLOR_BTNFACE));
    const CPoint centre = button.CenterPoint();
    CPen arrowPen(PS_SOLID, 1, ::GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    CPen* pOldPen = dc.SelectObject(&arrowPen);
    // LineTo leaves out its end point, so the rows are 7, 5, 3 and 1 pixels wide.
    for (int row = 0; row < 4; ++row) {
        dc.MoveTo(centre.x - 3 + row, centre.y - 2 + row);
        dc.LineTo(centre.x + 4 - row, centre.y - 2 + row);
    }
    dc.SelectObject(pOldPen);

    if (m_selected == nullptr)
        return;
    CRect text(client.left + 4, client.top + 1, button.left - 2, client.bottom - 1);
    if (CImageList* pImages = m_tree.GetImageList(TVSIL_NORMAL)) {
        int image = 0;
        int selectedImage = 0;
        m_tree.GetItemImage(m_selected, image, selectedImage);
        IMAGEINFO info {};
        if (pImages->GetImageInfo(image, &info)) {
            const int height = info.rcImage.bottom - info.rcImage.top;
            pImages->Draw(&dc, image, CPoint(text.left, text.top + (text.Height() - height) / 2), ILD_TRANSPARENT);
            // Text starts after the picture: a 16-pixel image at 4 moves it to 4 + 16 + 4 = 24.
            text.left += info.rcImage.right - info.rcImage.left + 4;
        }
    }
    CFont* pFont = GetFont();
    CFont* pOldFont = pFont != nullptr ? dc.SelectObject(pFont) : nullptr;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    dc.DrawText(m_tree.GetItemText(m_selected), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    if (pOldFont != nullptr)
        dc.SelectObject(pOldFont);
}

void QUITreeComboBox::OnLButtonDown(UINT, CPoint)
{
    ShowDropDown(!IsDroppedDown());
}

void QUITreeComboBox::OnRButtonUp(UINT, CPoint)
{
    NotifyContextClick();
}

// A disabled box must not keep its list open, and its colours depend on the state, so it is
// repainted.
void QUITreeComboBox::OnEnable(BOOL enable)
{
    if (!enable)
        ShowDropDown(false);
    Invalidate(FALSE);
}
