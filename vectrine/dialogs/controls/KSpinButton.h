// The up-down control beside a unit edit: it turns its own steps into
// scroll messages to the edit, so that the edit does the stepping in its
// unit, and tells the edit when the mouse lets go.
#pragma once

#include <afxcmn.h>

class CKSpinButton : public CSpinButtonCtrl
{
public:
    CKSpinButton() = default;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The edit is about to move as pos says: the up-down moves by as much,
    // keeping its size and order.
    void FollowEdit(const CWnd& edit, const WINDOWPOS& pos);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    void SendBuddyScroll(WPARAM wParam);
};
