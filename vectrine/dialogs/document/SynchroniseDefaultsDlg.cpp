/*
 * Shows the switches of the defaults table as a two-level tree of check boxes and writes them back
 * on OK. kEntries sets the order and grouping; Fill builds the items from it, and each attribute
 * item carries its switch index, which Store uses to find the switch again. A click on a box
 * arrives as an item-changed notification, from which OnTickChanged brings parents and children
 * into line. Those changes raise notifications of their own, so m_bPropagating marks the time when
 * they must be ignored. The table is untouched until OnOK.
 */
#include "dialogs/document/SynchroniseDefaultsDlg.h"

#include "Vectrine/CommandsRes.h"
#include "Vectrine/ConnectorsRes.h"
#include "model/defaults/SynchroniseDefaultsTable.h"

#include <Common/ResString.h>

namespace {

// A group entry opens a new group, and the attribute entries after it become its children, so the
// array must start with a group.
struct Entry {
    UINT label;
    int index;  // -1 for a group
};

// The tree in the order it is built.
const Entry kEntries[] = {
    { IDS_SYNC_GENERAL, -1 },
    { IDS_SYNC_FILL_COLOUR, CSynchroniseDefaultsTable::FillColour },
    { IDS_SYNC_LINE_COLOUR, CSynchroniseDefaultsTable::LineColour },
    { IDS_SYNC_LINE_STYLE, CSynchroniseDefaultsTable::LineStyle },
    { IDS_SYNC_TRANSPARENCY, CSynchroniseDefaultsTable::Transparency },
    { IDS_SYNC_DIMENSION_STYLE, CSynchroniseDefaultsTable::DimensionStyle },
    { IDS_SYNC_TEXT, -1 },
    { IDS_SYNC_TEXT_FILL_COLOUR, CSynchroniseDefaultsTable::TextFillColour },
    { IDS_SYNC_TEXT_ATTRIBUTES, CSynchroniseDefaultsTable::TextAttributes },
    { IDS_SYNC_ADVANCED, -1 },
    { IDS_SYNC_FILTER_EFFECTS, CSynchroniseDefaultsTable::FilterEffects },
    { IDS_SYNC_INSTANT_3D, CSynchroniseDefaultsTable::Instant3d },
};

} // namespace

BEGIN_MESSAGE_MAP(CSynchroniseDefaultsTree, CTreeCtrl)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CSynchroniseDefaultsTree::OnLButtonDown(UINT flags, CPoint point)
{
    // The control handles the press first; the selection is added only for a hit right of the
    // text, which the default handling leaves alone.
    CTreeCtrl::OnLButtonDown(flags, point);
    UINT hit = 0;
    HTREEITEM hItem = HitTest(point, &hit);
    if (hItem != nullptr && hit == TVHT_ONITEMRIGHT)
        SelectItem(hItem);
}

void CSynchroniseDefaultsTree::Fill(const CSynchroniseDefaultsTable& table)
{
    DeleteAllItems();
    HTREEITEM hGroup = nullptr;
    // Runs once a group has its children, because expanding an item without any has no effect. It
    // is therefore called before the next group starts and again after the loop.
    auto expand = [&] {
        if (hGroup != nullptr)
            Expand(hGroup, TVE_EXPAND);
    };
    for (const Entry& entry : kEntries) {
        if (entry.index < 0) {
            expand();
            hGroup = InsertItem(QCResString(entry.label));
            SetItemData(hGroup, static_cast<DWORD_PTR>(-1));
            SetCheck(hGroup, FALSE);
            continue;
        }
        HTREEITEM hItem = InsertItem(QCResString(entry.label), hGroup);
        SetItemData(hItem, static_cast<DWORD_PTR>(entry.index));
        const BOOL on = table.IsOn(entry.index) ? TRUE : FALSE;
        SetCheck(hItem, on);
        // One switch that is on is enough to tick the group; the group's box has no switch of its
        // own.
        if (on)
            SetCheck(hGroup, TRUE);
    }
    expand();
    SelectItem(GetRootItem());
}

// Visits only the children of root items, so the -1 carried by groups never reaches the table as
// an index.
void CSynchroniseDefaultsTree::Store(CSynchroniseDefaultsTable& table) const
{
    for (HTREEITEM hGroup = GetRootItem(); hGroup != nullptr; hGroup = GetNextSiblingItem(hGroup))
        for (HTREEITEM hItem = GetChildItem(hGroup); hItem != nullptr; hItem = GetNextSiblingItem(hItem))
            table.Set(static_cast<int>(GetItemData(hItem)), GetCheck(hItem) != FALSE);
}

// Groups are found by position, since they all carry -1: data -1 is the first group, -2 the
// second, -3 the third. Data of 0 or more is compared with the attribute items only.
HTREEITEM CSynchroniseDefaultsTree::FindItem(int data) const
{
    int group = 0;
    for (HTREEITEM hGroup = GetRootItem(); hGroup != nullptr; hGroup = GetNextSiblingItem(hGroup), ++group) {
        if (data == -1 - group)
            return hGroup;
        for (HTREEITEM hItem = GetChildItem(hGroup); hItem != nullptr; hItem = GetNextSiblingItem(hItem))
            if (data >= 0 && static_cast<int>(GetItemData(hItem)) == data)
                return hItem;
    }
    return nullptr;
}

bool CSynchroniseDefaultsTree::AnyChildTicked(HTREEITEM hItem) const
{
    for (HTREEITEM hChild = GetChildItem(hItem); hChild != nullptr; hChild = GetNextSiblingItem(hChild))
        if (GetCheck(hChild))
            return true;
    return false;
}

void CSynchroniseDefaultsTree::SetSubtree(HTREEITEM hItem, BOOL ticked)
{
    for (HTREEITEM hChild = GetChildItem(hItem); hChild != nullptr; hChild = GetNextSiblingItem(hChild)) {
        SetCheck(hChild, ticked);
        SetSubtree(hChild, ticked);
    }
}

// Ticking climbs to the root and ticks each ancestor. Unticking climbs only while no other child
// is ticked: clearing the text attributes also clears the Text group if the text fill colour is
// off, but leaves it ticked if that is on. Either way the item's own descendants then take its
// state.
void CSynchroniseDefaultsTree::OnTickChanged(HTREEITEM hItem)
{
    if (hItem == nullptr)
        return;
    const BOOL ticked = GetCheck(hItem);
    if (ticked) {
        for (HTREEITEM hUp = GetParentItem(hItem); hUp != nullptr; hUp = GetParentItem(hUp))
            if (!GetCheck(hUp))
                SetCheck(hUp, TRUE);
    } else {
        for (HTREEITEM hUp = GetParentItem(hItem); hUp != nullptr && !AnyChildTicked(hUp); hUp = GetParentItem(hUp))
            SetCheck(hUp, FALSE);
    }
    SetSubtree(hItem, ticked);
}

BEGIN_MESSAGE_MAP(CSynchroniseDefaultsDlg, CAnsweredDialog)
    ON_NOTIFY(TVN_ITEMCHANGEDW, IDC_SYNC_TREE, &CSynchroniseDefaultsDlg::OnItemChanged)
    ON_NOTIFY(NM_CUSTOMDRAW, IDC_SYNC_TREE, &CSynchroniseDefaultsDlg::OnCustomDraw)
    ON_NOTIFY(TVN_ITEMEXPANDEDW, IDC_SYNC_TREE, &CSynchroniseDefaultsDlg::OnItemExpanded)
END_MESSAGE_MAP()

void CSynchroniseDefaultsDlg::OnCustomDraw(NMHDR* pHeader, LRESULT* pResult)
{
    auto* pDraw = reinterpret_cast<NMTVCUSTOMDRAW*>(pHeader);
    *pResult = CDRF_DODEFAULT;
    // Without this answer to the first stage, the control sends no per-item stages and the groups
    // get no band.
    if (pDraw->nmcd.dwDrawStage == CDDS_PREPAINT) {
        *pResult = CDRF_NOTIFYITEMDRAW;
        return;
    }
    if (pDraw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT)
        return;
    const auto hItem = reinterpret_cast<HTREEITEM>(pDraw->nmcd.dwItemSpec);
    if (m_tree.GetParentItem(hItem) != nullptr)
        return;
    // A group: a band of the button face across the row.
    ::FillRect(pDraw->nmcd.hdc, &pDraw->nmcd.rc, ::GetSysColorBrush(COLOR_BTNFACE));
    // The highlight is used only while the tree has the focus; otherwise a selected group looks
    // like the others.
    const bool selected = (pDraw->nmcd.uItemState & CDIS_SELECTED) != 0 && ::GetFocus() == m_tree.m_hWnd;
    pDraw->clrTextBk = ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    if (!selected)
        pDraw->clrText = ::GetSysColor(COLOR_BTNTEXT);
}

void CSynchroniseDefaultsDlg::OnItemExpanded(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    // Rows move when a group opens or closes, so the whole tree is repainted, bands included.
    m_tree.Invalidate();
}

CSynchroniseDefaultsDlg::CSynchroniseDefaultsDlg(CWnd* pParent) : CAnsweredDialog(IDD_SYNCHRONISE_DEFAULTS, pParent) {}

void CSynchroniseDefaultsDlg::OnControlsReady()
{
    // The tree must be attached to its control before Fill can insert items. The flag keeps the
    // ticks set by Fill from being handled as clicks.
    m_tree.SubclassDlgItem(IDC_SYNC_TREE, this);
    m_bPropagating = true;
    m_tree.Fill(CSynchroniseDefaultsTable::Instance());
    m_bPropagating = false;
}

void CSynchroniseDefaultsDlg::OnItemChanged(NMHDR* pHeader, LRESULT* pResult)
{
    *pResult = 0;
    // The box's state lives in the state image bits; a change of selection or expansion leaves
    // them equal and is ignored.
    const auto* pChange = reinterpret_cast<const NMTVITEMCHANGE*>(pHeader);
    // Only a box the user changed: the changes made here follow from it.
    if (m_bPropagating || ((pChange->uStateOld ^ pChange->uStateNew) & TVIS_STATEIMAGEMASK) == 0)
        return;
    // Without the flag, ticking one attribute would tick its group, and the group's own
    // notification would then tick all of that attribute's siblings.
    m_bPropagating = true;
    m_tree.OnTickChanged(pChange->hItem);
    m_bPropagating = false;
}

void CSynchroniseDefaultsDlg::OnOK()
{
    CSynchroniseDefaultsTable& table = CSynchroniseDefaultsTable::Instance();
    m_tree.Store(table);
    table.Save();
    CAnsweredDialog::OnOK();
}
