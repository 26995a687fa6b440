// CPublishStatus: the modeless window a PDF publication shows while it
// writes its sheets: "Sheet n of m", a progress bar and Cancel. Pending
// messages are handled between sheets (Pump), so that Cancel is seen.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include <functional>

class CPublishStatus : public CDialog
{
public:
    // Called after each step (the sheet just written, from 0): tests press
    // Cancel there as a person would.
    using StepHook = std::function<void(CPublishStatus&, int)>;
    static void SetStepHook(StepHook hook);

    CPublishStatus() = default;

    BOOL Open(int total);
    void Step();
    // Handles waiting messages; false when cancelled or the program ends.
    bool Pump();
    bool IsCancelled() const { return m_cancelled; }
    void Cancel() { m_cancelled = true; }
    void Close();

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override { m_cancelled = true; }
    void OnOK() override {}

private:
    void ShowStep();

    CStatic m_label;
    CProgressCtrl m_progress;
    CButton m_cancel;
    int m_total { 1 };
    int m_step { 0 };
    bool m_cancelled { false };
    bool m_quitting { false };
};
