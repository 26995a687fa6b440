// CBaseFbS: what the view asks of whatever shapes the pointer's feedback
// (the current tool, or the drop target during a drag over the view): the
// cursor, the status-bar text and the selection box. Each answers whether
// it supplied the thing; the view falls back to the next supplier.
#pragma once

#include <afxstr.h>
#include <windef.h>

struct CSelectionBox;

class CBaseFbS
{
public:
    virtual ~CBaseFbS() = default;

    virtual bool GetCursor(HCURSOR& /*cursor*/) { return false; }
    virtual bool GetStatusText(CString& /*text*/, CSelectionBox& /*box*/) { return false; }
    virtual bool SetupSelectionBox(CSelectionBox& /*box*/) { return false; }
};
