#include "dialogs/document/SynchroniseDefaultsDlg.h"

#include "Vectrine/CommandsRes.h"
#include "Vectrine/ConnectorsRes.h"
#include "model/defaults/SynchroniseDefaultsTable.h"

#include <Common/ResString.h>

namespace {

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

void CSynchroniseDefaultsTree::Fill(const CSynchroniseDefaultsTable& table)
{
    DeleteAllItems();
    HTREEITEM hGroup = nullptr;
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
        if (on)
            SetCheck(hGroup, TRUE);
    }
    expand();
    SelectItem(GetRootItem());
}

void CSynchroniseDefaultsTree::Store(CSynchroniseDefaultsTable& table) const
{
    for (HTREEITEM hGroup = GetRootItem(); hGroup != nullptr; hGroup = GetNextSiblingItem(hGroup))
        for (HTREEITEM hItem = GetChildItem(hGroup); hItem != nullptr; hItem = GetNextSiblingItem(hItem))
            table.Set(static_cast<int>(GetItemData(hItem)), GetCheck(hItem) != FALSE);
}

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
END_MESSAGE_MAP()

CSynchroniseDefaultsDlg::CSynchroniseDefaultsDlg(CWnd* pParent) : CAnsweredDialog(IDD_SYNCHRONISE_DEFAULTS, pParent) {}

void CSynchroniseDefaultsDlg::OnControlsReady()
{
    m_tree.SubclassDlgItem(IDC_SYNC_TREE, this);
    m_bPropagating = true;
    m_tree.Fill(CSynchroniseDefaultsTable::Instance());
    m_bPropagating = false;
}

void CSynchroniseDefaultsDlg::OnItemChanged(NMHDR* pHeader, LRESULT* pResult)
{
    *pResult = 0;
    const auto* pChange = reinterpret_cast<const NMTVITEMCHANGE*>(pHeader);
    // Only a box the user changed: the changes made here follow from it.
    if (m_bPropagating || ((pChange->uStateOld ^ pChange->uStateNew) & TVIS_STATEIMAGEMASK) == 0)
        return;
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
