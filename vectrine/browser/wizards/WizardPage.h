// The page base and sheet of every wizard: each page shows its own set of
// wizard buttons when it becomes active, may keep one control out of the
// page's first paint, and saves its controls on Finish. The sheet records
// the button pressed by program as its modal result, so that a Finish
// pressed by a double-click returns ID_WIZFINISH like a click does.
#pragma once

#include <afxdlgs.h>

#include <functional>

class CWizardPage : public CPropertyPage
{
    DECLARE_DYNCREATE(CWizardPage)
public:
    CWizardPage();
    CWizardPage(UINT nIDTemplate, UINT nIDCaption);
    ~CWizardPage() override;

    // The buttons change at once when the page exists, else at its next
    // activation.
    void SetWizardButtons(DWORD flags);
    DWORD GetWizardButtons() const { return m_wizardButtons; }
    void SetRepaintControl(UINT controlId) { m_repaintControl = controlId; }
    UINT GetRepaintControl() const { return m_repaintControl; }

    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;

    // Handlers that pages map a double-click in their main list to.
    LRESULT PressNextButton();
    LRESULT PressFinishButton();

protected:
    afx_msg LRESULT OnRepaintControl(WPARAM controlId, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void CommonConstruct();

    DWORD m_wizardButtons { PSWIZB_BACK | PSWIZB_NEXT };
    UINT m_repaintControl { 0 };
};

class CWizardSheet : public CPropertySheet
{
    DECLARE_DYNCREATE(CWizardSheet)
public:
    using Answer = std::function<void(CWizardSheet&)>;

    CWizardSheet() = default;
    CWizardSheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage);

    // A scripted answer for the next sheet that runs: once the sheet shows
    // its first page, the answer presses buttons and sets controls as a
    // person would. A sheet it leaves open is cancelled.
    static void SetAnswer(Answer answer);

    BOOL OnInitDialog() override;

protected:
    afx_msg LRESULT OnPressButton(WPARAM button, LPARAM);
    afx_msg LRESULT OnRunAnswer(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};

// Text with line feeds in a multi-line edit: each line feed shows as a
// carriage return and line feed, and saving drops every carriage return.
void DDX_TextLineFeeds(CDataExchange* pDX, int controlId, CString& text);

// Shows text (or the word Hint and a line break when there is none)
// followed by the suffix in the dialog's control, and repaints it whole.
void SetDialogItemText(CWnd* pDialog, int controlId, LPCTSTR suffix, LPCTSTR text);
