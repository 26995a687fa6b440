// CTPCtrlWnd: the window base of the tab-palette controls that are not
// standard controls: its host kind, a number of its own, and status and
// tooltip texts from the string of its control id ("prompt\ntip").
#pragma once

#include "studio/palettes/GenericPtrArray.h"
#include "studio/palettes/TPCtrl.h"

#include <afxwin.h>

class CTPCtrlWnd : public CWnd, public CTPCtrl
{
    DECLARE_DYNCREATE(CTPCtrlWnd)
public:
    explicit CTPCtrlWnd(int hostKind = 0);
    ~CTPCtrlWnd() override;

    int GetUniqueNumber() const { return m_uniqueNumber; }
    bool IsCreated() const { return m_created; }

    virtual CString GetStatusPrompt() const;
    virtual BOOL GetToolRect(int tool, CRect& rect) const;
    virtual int GetToolCount() const { return 1; }
    virtual CString GetToolTipText() const;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    DECLARE_MESSAGE_MAP()

    CObject* m_pOwned { nullptr };
    GenericPtrArray<CRect> m_toolRects;

private:
    CString IdText() const;

    int m_uniqueNumber;
    bool m_created { false };
};
