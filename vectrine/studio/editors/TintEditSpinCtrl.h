// CTintEditSpinCtrl: the edit in which every fill editor shows and takes a
// tint (-100..100, 0 the colour unchanged), with the up-down control that
// follows it in the dialog. A tint t above 0 shows as "+(100 - t)%", below 0
// as "-(t + 100)%", 0 as "original". The parent hears 0xF00 when the value
// changes and 0xF01 when it is committed, as from the unit edits.
#pragma once

#include <afxcmn.h>
#include <afxdialog.h>
#include <afxwin.h>

#include <memory>

class CKSpinButton;

class CTintEditSpinCtrl : public CEdit
{
public:
    CTintEditSpinCtrl();
    ~CTintEditSpinCtrl() override;

    // The first exchange takes the dialog's edit and the up-down after it.
    void Attach(CDataExchange* pDX, int id);
    void SetTint(int tint);
    int GetTint() const { return m_tint; }
    // Takes what is typed as committed (as leaving the edit would).
    void Commit();

    static CString FormatTint(int tint);
    // Any text: one without digits is 0, a number outside -100..100 is 0.
    static int ParseTint(const CString& text);

protected:
    afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* pScrollBar);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnKeyUp(UINT key, UINT repeat, UINT flags);
    afx_msg void OnEnable(BOOL enable);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg void OnWindowPosChanging(WINDOWPOS* pPos);
    DECLARE_MESSAGE_MAP()

private:
    void Parse();
    void Show();
    void Notify(UINT code);

    int m_tint { 0 };
    std::unique_ptr<CKSpinButton> m_pSpin;
};
