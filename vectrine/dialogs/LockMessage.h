// The question asked when some but not all selected objects are locked:
// unlock them all, lock them all, or cancel. DoModal returns the button.
#pragma once

#include "dialogs/AnsweredDialog.h"

class CLockMessage : public CAnsweredDialog
{
public:
    explicit CLockMessage(CWnd* pParent = nullptr);

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
