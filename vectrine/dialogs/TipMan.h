// The hints-and-tips manager: which event tips the user still wants to see,
// and the modal window that shows one. A tip's text is the string resource
// of the tip's id: its title, a line feed, then the body. Its settings live
// in the registry section "HintsAndTips".
#pragma once

#include "dialogs/AnsweredDialog.h"
#include "model/settings/Configurable.h"

#include <afxcoll.h>

class CTipMan : public CObject, public CConfigurable
{
public:
    CTipMan() = default;

    CString GetKeyName() const override { return L"HintsAndTips"; }
    void LoadFrom(LPCTSTR key) override;
    void SaveTo(LPCTSTR key) override;

    // The switch for every event tip at once.
    BOOL IsAllEventTipsEnabled() const { return m_bAllEventTipsEnabled; }
    void SetAllEventTipsEnabled(BOOL enabled) { m_bAllEventTipsEnabled = enabled; }
    BOOL IsEventTipsEnabled() const { return m_bEventTipsEnabled; }
    void SetEventTipsEnabled(BOOL enabled) { m_bEventTipsEnabled = enabled; }
    bool IsFired(UINT tip) const;
    void ResetFiredTips() { m_fired.RemoveAll(); }

    // Shows the tip's window, modally. A tip is held back when all tips are
    // off, the user switched that tip off, or event tips are off and the
    // call is not explicit; held back tips show only when the caller does
    // not respect the switches. Nothing shows while the mouse is captured.
    // True when the window was shown.
    bool ShowTip(UINT tip, bool bExplicit, bool respectSwitches, CWnd* pParent);
    bool ShowTipOnMainWnd(UINT tip, bool respectSwitches = true) { return ShowTip(tip, true, respectSwitches, AfxGetMainWnd()); }

private:
    void SetFired(UINT tip, bool fired);

    BOOL m_bAllEventTipsEnabled { TRUE };
    BOOL m_bEventTipsEnabled { TRUE };
    CWordArray m_fired;
};

// The window of one tip: its text, "Don't show any more tips" and "Don't
// show this tip again".
class CTipDialog : public CAnsweredDialog
{
public:
    // Modes: 0 both boxes, 1 an explanation (no any-more-tips box), 2 plain.
    CTipDialog(UINT tip, int mode, CWnd* pParent);

    BOOL m_bNoMoreTips { FALSE };
    BOOL m_bNotThisTip { FALSE };

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnControlsReady() override;

private:
    UINT m_nTip;
    int m_nMode;
};

// Made on first use, deleted at process exit.
CTipMan* GetTipMan();
