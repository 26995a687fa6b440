// The modeless "Publish PDF" status window shown while pages are rendered
// for an export plug-in or published as PDF: "Page n of m", a progress bar
// and Cancel. The caller reads the cancelled flag and destroys the window.
#pragma once

#include <afxwin.h>

class CPublishPdfStatusDlg : public CDialog
{
public:
    CPublishPdfStatusDlg();
    ~CPublishPdfStatusDlg() override;

    // Modeless, without a parent.
    BOOL Create();
    // Progress 0..total, "Page 1 of total".
    void SetTotal(UINT total);
    // One page further; the label never passes the total.
    void Step();
    bool IsCancelled() const { return m_bCancelled; }
    // Handles the messages waiting for the thread, one at a time, while the
    // window is not cancelled: false when the user cancelled or the program
    // is ending (the quit message is left for the program's own loop).
    bool PumpStatusMessages();

protected:
    void OnCancel() override;

private:
    void ShowPage();

    bool m_bCancelled { false };
    UINT m_nTotal { 1 };
    UINT m_nStep { 0 };
};
