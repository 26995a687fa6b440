// The library's MDI frame: an MFC MDI frame whose toolbars are kept by a
// toolbar manager and whose menus are kept by the menu manager.
#pragma once

#include <afxwin.h>

class QUIToolBarManager;

class QUIMDIFrameWnd : public CMDIFrameWnd
{
    DECLARE_DYNAMIC(QUIMDIFrameWnd)
public:
    QUIMDIFrameWnd();
    ~QUIMDIFrameWnd() override;

    // The manager of the frame's toolbars, null until the frame names one.
    QUIToolBarManager* GetToolBarManager() const { return m_pToolBarManager; }
    void SetToolBarManager(QUIToolBarManager* pManager) { m_pToolBarManager = pManager; }

    // The menu bar goes under the menu manager whenever it is set.
    void SetMenuBar(HMENU hMenu);

private:
    QUIToolBarManager* m_pToolBarManager { nullptr };
};
