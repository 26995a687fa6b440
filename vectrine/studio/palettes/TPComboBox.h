// CTPComboBox: a combo box that sends its changes as a command, the way a
// toolbar button does: a new text, chosen from the list or typed and left,
// is committed once; Escape puts the last committed text back; Enter and a
// closed list give the focus back; Up and Down open the list first.
#pragma once

#include "studio/palettes/TPCtrl.h"

#include <afxwin.h>

class CTPComboBox : public CComboBox, public CTPCtrl
{
    DECLARE_DYNAMIC(CTPComboBox)
public:
    explicit CTPComboBox(int hostKind) : CTPCtrl(hostKind, this) {}

    virtual bool HasFocus() const;
    virtual void OnDropDown() {}
    // The selected item's text, or the window text when none is selected.
    void GetText(CString& text) const;
    // Selects the item matching the text (whole, or as a beginning when not
    // exact); with no match the text itself shows.
    void SetText(LPCTSTR text, bool exact);
    const CString& GetCommittedText() const { return m_committed; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    DECLARE_MESSAGE_MAP()

private:
    void Commit();

    CString m_committed;
};
