// CPublishPdfStatusDlg: the modeless window that counts pages while they
// are rendered or published, with a Cancel that the caller polls.
#pragma once

#include <afxwin.h>

#include <functional>

class CPublishPdfStatusDlg : public CDialog
{
public:
    // Called as each step begins (the step just done, from 0): tests press
    // Cancel there as a person would.
    using StepHook = std::function<void(CPublishPdfStatusDlg&, UINT)>;
    static void SetStepHook(StepHook hook);

    CPublishPdfStatusDlg();
    // Modeless, without a parent.
    BOOL Create();

    void SetTotal(UINT total);
    void Step();
    bool IsCancelled() const { return m_cancelled; }
    const CString& GetLabel() const { return m_label; }

    // Handles the messages waiting for the thread while not cancelled:
    // false when the application is ending, else whether the window is
    // still not cancelled.
    bool PumpStatusMessages();

protected:
    void OnCancel() override;

private:
    void ShowLabel();

    bool m_cancelled { false };
    UINT m_total { 1 };
    UINT m_current { 0 };
    CString m_label { L"Page 1 of 1" };
};
