// The progress dialog of a print job: the document, the printer, where the
// output goes and which page prints. Its Cancel button sets the process-wide
// cancel flag that the job's abort procedure watches.
#pragma once

#include <afxwin.h>

class CPrintingDialog : public CDialog
{
public:
    // Clears the cancel flag.
    explicit CPrintingDialog(CWnd* pParent);
    ~CPrintingDialog() override;

    // Modeless, hidden until shown.
    BOOL Create(CWnd* pParent);
    void SetTexts(LPCTSTR title, LPCTSTR printer, LPCTSTR destination);
    void SetDestination(LPCTSTR destination);
    void SetProgress(LPCTSTR progress);

    static bool IsCancelled() { return s_cancelled; }
    // The dialog of the job that runs, null between jobs.
    static CPrintingDialog* GetCurrent() { return s_current; }

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;

private:
    CWnd* m_pParentWnd { nullptr };
    static inline bool s_cancelled { false };
    static inline CPrintingDialog* s_current { nullptr };
};
