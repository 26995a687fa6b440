// A window that is also a button of a toolbar: it knows its toolbar and
// command, and tells the toolbar what the user did (Enter in its field, its
// list closed, its selection changed); by default the toolbar's owner gets
// the button's command.
#pragma once

#include <afxwin.h>

struct QUIButtonDefinition;

// Notification codes of a toolbar button window.
enum : UINT {
    QUI_TBBN_ENTER = 513,
    QUI_TBBN_CLOSEUP = 514,
    QUI_TBBN_SELCHANGE = 515,
};

class QUIToolBarButtonWnd
{
public:
    QUIToolBarButtonWnd() = default;
    virtual ~QUIToolBarButtonWnd() = default;

    void SetButton(CWnd* pToolBar, UINT commandId)
    {
        m_pToolBar = pToolBar;
        m_commandId = commandId;
    }
    CWnd* GetToolBar() const { return m_pToolBar; }
    UINT GetCommandId() const { return m_commandId; }
    UINT GetLastNotification() const { return m_lastCode; }

    // Keeps the code, then sends the button's command.
    void Notify(UINT code);

    // Made by the toolbar manager from a button definition: the window on
    // the bar with the command as its id, within the rectangle, in the
    // definition's window style. False when it could not be made.
    virtual BOOL CreateWnd(CWnd* pToolBar, const QUIButtonDefinition& definition, const RECT& rect);
    // The button's window (the object itself for window classes).
    virtual CWnd* GetWnd() { return dynamic_cast<CWnd*>(this); }

protected:
    virtual void SendCommand();
    // Where the button's command goes: the toolbar's owner, else its parent.
    CWnd* GetCommandTarget() const;

private:
    CWnd* m_pToolBar { nullptr };
    UINT m_commandId { 0 };
    UINT m_lastCode { 0 };
};
