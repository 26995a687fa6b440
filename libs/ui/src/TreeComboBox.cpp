#include <QUI/TreeComboBox.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(QUITreeComboBox, CComboBox)

BEGIN_MESSAGE_MAP(QUITreeComboBox, CComboBox)
    ON_WM_RBUTTONUP()
    ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

namespace {

// Each level of the tree is indented by this much (pixels).
constexpr int kIndent = 14;
constexpr int kImageSize = 14;

} // namespace

QUITreeComboBox::QUITreeComboBox() = default;

QUITreeComboBox::~QUITreeComboBox()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL QUITreeComboBox::Create(DWORD style, const RECT& rect, CWnd* pParent, UINT id)
{
    style &= ~static_cast<DWORD>(CBS_OWNERDRAWVARIABLE | CBS_SORT);
    return CComboBox::Create(style | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, rect, pParent, id);
}

void QUITreeComboBox::SetDropWidth(int width)
{
    if (GetSafeHwnd() != nullptr)
        SetDroppedWidth(static_cast<UINT>(std::max(0, width)));
}

const QUITreeComboBox::Node* QUITreeComboBox::Find(Item item) const
{
    for (const Node& node : m_nodes)
        if (node.handle == item)
            return &node;
    return nullptr;
}

QUITreeComboBox::Node* QUITreeComboBox::Find(Item item)
{
    return const_cast<Node*>(static_cast<const QUITreeComboBox*>(this)->Find(item));
}

QUITreeComboBox::Item QUITreeComboBox::InsertItem(LPCTSTR text, int image, Item parent)
{
    if (parent != 0 && Find(parent) == nullptr)
        return 0;
    Node node;
    node.handle = m_next++;
    node.parent = parent;
    node.text = text != nullptr ? text : L"";
    node.image = image;
    m_nodes.push_back(node);
    Relist(GetSelectedItem());
    return node.handle;
}

void QUITreeComboBox::DeleteTreeItem(Item item)
{
    if (Find(item) == nullptr)
        return;
    std::vector<Item> gone { item };
    AppendBranch(item, gone);
    Item selected = GetSelectedItem();
    if (std::find(gone.begin(), gone.end(), selected) != gone.end())
        selected = 0;
    m_nodes.erase(std::remove_if(m_nodes.begin(), m_nodes.end(),
                                 [&gone](const Node& node) {
                                     return std::find(gone.begin(), gone.end(), node.handle) != gone.end();
                                 }),
                  m_nodes.end());
    Relist(selected);
}

void QUITreeComboBox::DeleteAllItems()
{
    m_nodes.clear();
    Relist(0);
}

void QUITreeComboBox::SetItemBold(Item item, bool bold)
{
    if (Node* pNode = Find(item)) {
        pNode->bold = bold;
        if (GetSafeHwnd() != nullptr)
            Invalidate();
    }
}

QUITreeComboBox::Item QUITreeComboBox::GetParentItem(Item item) const
{
    const Node* pNode = Find(item);
    return pNode != nullptr ? pNode->parent : 0;
}

QUITreeComboBox::Item QUITreeComboBox::GetRootItem() const
{
    for (const Node& node : m_nodes)
        if (node.parent == 0)
            return node.handle;
    return 0;
}

CString QUITreeComboBox::GetItemText(Item item) const
{
    const Node* pNode = Find(item);
    return pNode != nullptr ? pNode->text : CString();
}

void QUITreeComboBox::SetItemText(Item item, LPCTSTR text)
{
    if (Node* pNode = Find(item)) {
        pNode->text = text != nullptr ? text : L"";
        Relist(GetSelectedItem());
    }
}

QUITreeComboBox::Item QUITreeComboBox::FindItem(LPCTSTR text) const
{
    std::vector<Item> order;
    AppendBranch(0, order);
    for (Item item : order)
        if (Find(item)->text == text)
            return item;
    return 0;
}

std::vector<QUITreeComboBox::Item> QUITreeComboBox::GetChildren(Item parent) const
{
    std::vector<Item> children;
    for (const Node& node : m_nodes)
        if (node.parent == parent)
            children.push_back(node.handle);
    return children;
}

void QUITreeComboBox::AppendBranch(Item parent, std::vector<Item>& order) const
{
    for (const Node& node : m_nodes)
        if (node.parent == parent) {
            order.push_back(node.handle);
            AppendBranch(node.handle, order);
        }
}

int QUITreeComboBox::GetDepth(Item item) const
{
    int depth = 0;
    for (const Node* pNode = Find(item); pNode != nullptr && pNode->parent != 0; pNode = Find(pNode->parent))
        ++depth;
    return depth;
}

void QUITreeComboBox::Relist(Item selected)
{
    if (GetSafeHwnd() == nullptr)
        return;
    SetRedraw(FALSE);
    ResetContent();
    std::vector<Item> order;
    AppendBranch(0, order);
    int selectedIndex = -1;
    for (Item item : order) {
        const int index = AddString(Find(item)->text);
        SetItemData(index, item);
        if (item == selected)
            selectedIndex = index;
    }
    SetCurSel(selectedIndex);
    SetRedraw(TRUE);
    Invalidate();
}

void QUITreeComboBox::SelectItem(Item item)
{
    if (GetSafeHwnd() == nullptr)
        return;
    for (int i = 0; i < GetCount(); ++i)
        if (GetItemData(i) == item) {
            SetCurSel(i);
            return;
        }
    SetCurSel(-1);
}

QUITreeComboBox::Item QUITreeComboBox::GetSelectedItem() const
{
    if (GetSafeHwnd() == nullptr)
        return 0;
    const int index = GetCurSel();
    return index >= 0 ? static_cast<Item>(GetItemData(index)) : 0;
}

QUITreeComboBox::Item QUITreeComboBox::GetCaretItem() const
{
    return GetSelectedItem();
}

void QUITreeComboBox::MeasureItem(LPMEASUREITEMSTRUCT pMeasure)
{
    pMeasure->itemHeight = 16;
}

void QUITreeComboBox::DrawItem(LPDRAWITEMSTRUCT pDraw)
{
    CDC* pDC = CDC::FromHandle(pDraw->hDC);
    CRect rect(pDraw->rcItem);
    const bool selected = (pDraw->itemState & ODS_SELECTED) != 0;
    pDC->FillSolidRect(rect, ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (static_cast<int>(pDraw->itemID) < 0)
        return;
    const Node* pNode = Find(static_cast<Item>(pDraw->itemData));
    if (pNode == nullptr)
        return;
    // The selection field shows the item without its indent.
    const bool inField = (pDraw->itemState & ODS_COMBOBOXEDIT) != 0;
    int x = rect.left + 2 + (inField ? 0 : kIndent * GetDepth(pNode->handle));
    if (m_pImages != nullptr && pNode->image >= 0) {
        m_pImages->Draw(pDC, pNode->image, CPoint(x, rect.top + (rect.Height() - kImageSize) / 2), ILD_TRANSPARENT);
        x += kImageSize + 3;
    }
    CFont* pOld = nullptr;
    if (pNode->bold) {
        if (m_bold.GetSafeHandle() == nullptr) {
            LOGFONT font {};
            CFont* pCurrent = GetFont();
            if (pCurrent != nullptr)
                pCurrent->GetLogFont(&font);
            else
                ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
            font.lfWeight = FW_BOLD;
            m_bold.CreateFontIndirect(&font);
        }
        pOld = pDC->SelectObject(&m_bold);
    }
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    CRect text(x, rect.top, rect.right, rect.bottom);
    pDC->DrawText(pNode->text, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (pOld != nullptr)
        pDC->SelectObject(pOld);
}

void QUITreeComboBox::NotifyContext()
{
    CWnd* pParent = GetParent();
    if (pParent == nullptr)
        return;
    NMHDR header { GetSafeHwnd(), static_cast<UINT_PTR>(GetDlgCtrlID()), ContextClick };
    pParent->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

void QUITreeComboBox::OnRButtonUp(UINT, CPoint)
{
    NotifyContext();
}

void QUITreeComboBox::OnContextMenu(CWnd*, CPoint)
{
    // The right button's release has told the parent already.
}
