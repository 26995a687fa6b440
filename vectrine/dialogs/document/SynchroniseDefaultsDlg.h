// Synchronize Defaults: which attribute groups of a selected object become
// the defaults for new objects. A tree of check boxes: three groups, each
// ticked while any of its attributes is; ticking or unticking a group does
// the same to all of its attributes. OK writes the switches to the table
// and saves it; Cancel changes nothing. The groups are drawn on bands of the
// button face.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <afxcmn.h>

class CSynchroniseDefaultsTable;

class CSynchroniseDefaultsTree : public CTreeCtrl
{
public:
    // Group items carry -1, attribute items their switch index.
    void Fill(const CSynchroniseDefaultsTable& table);
    void Store(CSynchroniseDefaultsTable& table) const;
    // After the item's box changed: its ancestors and descendants follow.
    void OnTickChanged(HTREEITEM hItem);
    // The item of a switch, or of the n-th group (-1 - n); null when none.
    HTREEITEM FindItem(int data) const;

protected:
    // A press right of an item's text selects the item.
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void SetSubtree(HTREEITEM hItem, BOOL ticked);
    bool AnyChildTicked(HTREEITEM hItem) const;
};

class CSynchroniseDefaultsDlg : public CAnsweredDialog
{
public:
    explicit CSynchroniseDefaultsDlg(CWnd* pParent);

    CSynchroniseDefaultsTree& GetTree() { return m_tree; }

protected:
    void OnControlsReady() override;
    void OnOK() override;
    afx_msg void OnItemChanged(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnCustomDraw(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnItemExpanded(NMHDR* pHeader, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    CSynchroniseDefaultsTree m_tree;
    bool m_bPropagating { false };
};
