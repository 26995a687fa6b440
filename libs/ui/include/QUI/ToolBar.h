// A toolbar of the toolbar manager: its buttons, control buttons (combo
// boxes and the like placed over a gap of their width), flyout buttons that
// send a notification to the frame instead of their command, and floating in
// a small window of its own.
#pragma once

#include <afxext.h>

#include <map>
#include <set>

// The notification code a flyout button sends (WM_NOTIFY, idFrom = command).
#define QUI_TBN_FLYOUT (0U - 1200U)

class QUIBitmapManager;

class QUIToolBar : public CToolBar
{
    DECLARE_DYNAMIC(QUIToolBar)
public:
    QUIToolBar();
    ~QUIToolBar() override;

    // Created in the frame with the buttons (0 a separator).
    BOOL CreateBar(CFrameWnd* pFrame, UINT nID, LPCTSTR title, DWORD dwStyle, const UINT* pButtons, int count);

    // Flyout buttons send QUI_TBN_FLYOUT to the frame instead of a command.
    void SetSendNotify(UINT commandId, BOOL bNotify);
    bool IsSendNotify(UINT commandId) const { return m_notify.count(commandId) != 0; }
    // A flyout button's flyout: the bitmap strip of its entries, shown in
    // rows of columns beside the button after its notification. An entry
    // chosen there reaches the frame as QUI_TBN_FLYOUT from the resource's
    // id, with the entry (QUIFlyoutNotify). Nothing opens when the bitmap
    // is missing.
    void SetFlyout(UINT commandId, UINT resourceId, int columns);
    // Opens the command's flyout and waits until it closes; the entry
    // chosen, -1 for none (or no flyout).
    int TrackFlyout(UINT commandId);

    // A button window of the bar asks before it drops its own flyout
    // (wParam its command, lParam TRUE), and says when the flyout has
    // closed (lParam FALSE). The bar agrees (nonzero) while it is shown and
    // no flyout of it is open.
    static UINT DropDownMessage();
    bool IsFlyoutOpen() const { return m_openFlyout != 0; }

    // Where the buttons take their pictures; given before the buttons.
    void SetBitmapManager(const QUIBitmapManager* pBitmaps) { m_pBitmaps = pBitmaps; }

    // Replaces every button (and control button) by the ids (0 a separator),
    // each with its command's picture from the bitmap manager.
    void SetButtonIds(const UINT* pButtons, int count);
    // A control over a button of that id: the button becomes a gap of the
    // control's width. The control stays the caller's.
    BOOL SetControlButton(UINT commandId, CWnd* pControl, int width);
    CWnd* GetControlButton(UINT commandId) const;

    // Floating: the bar in a small window of its own at a screen point.
    BOOL Float(CPoint screenPoint);
    BOOL Dock(DWORD side);
    BOOL IsFloatingBar() const { return m_pFloatWnd != nullptr; }
    // The floating window's screen rectangle; empty while docked.
    CRect GetFloatingRect() const;
    CFrameWnd* GetFrame() const { return m_pFrame; }
    DWORD GetDockedSide() const { return m_dockedSide; }

    // Shows or hides the bar where it is (its floating window too).
    void ShowBar(BOOL bShow);
    BOOL IsBarVisible() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void PlaceControls();
    int ControlIndex(UINT commandId) const;

    CFrameWnd* m_pFrame { nullptr };
    const QUIBitmapManager* m_pBitmaps { nullptr };
    CWnd* m_pFloatWnd { nullptr };
    DWORD m_dockedSide { CBRS_ALIGN_TOP };
    std::set<UINT> m_notify;
    std::map<UINT, std::pair<UINT, int>> m_flyouts;
    std::map<UINT, CWnd*> m_controls;
    UINT m_openFlyout { 0 };
};
