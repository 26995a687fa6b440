// Dialogs of the framework: CDialog over the dialog manager's windows
// (modal with its own message loop, or modeless), and dialog data exchange
// and validation (CDataExchange, the DDX_ and DDV_ functions).
#pragma once
#include "afxwnd.h"

class CFont;
class CDataExchange;

// Prompts of data exchange; a program's string table may give its own.
#define AFX_IDP_PARSE_INT 0xF110
#define AFX_IDP_PARSE_REAL 0xF111
#define AFX_IDP_PARSE_INT_RANGE 0xF112
#define AFX_IDP_PARSE_REAL_RANGE 0xF113
#define AFX_IDP_PARSE_STRING_SIZE 0xF114
#define AFX_IDP_PARSE_RADIO_BUTTON 0xF115
#define AFX_IDP_PARSE_BYTE 0xF116
#define AFX_IDP_PARSE_UINT 0xF117

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(LPCTSTR lpszTemplateName, CWnd *pParentWnd = nullptr);
    explicit CDialog(UINT nIDTemplate, CWnd *pParentWnd = nullptr);
    ~CDialog() override;

    // Modeless: the dialog of a template, child or popup as its style says.
    virtual BOOL Create(LPCTSTR lpszTemplateName, CWnd *pParentWnd = nullptr);
    virtual BOOL Create(UINT nIDTemplate, CWnd *pParentWnd = nullptr);
    virtual BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd *pParentWnd = nullptr,
                                void *lpDialogInit = nullptr);
    virtual BOOL CreateIndirect(HGLOBAL hDialogTemplate, CWnd *pParentWnd = nullptr);

    // Modal: runs the dialog's own loop until EndDialog; -1 when the
    // dialog cannot be made.
    BOOL InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd *pParentWnd = nullptr, void *lpDialogInit = nullptr);
    BOOL InitModalIndirect(HGLOBAL hDialogTemplate, CWnd *pParentWnd = nullptr);
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    // Data exchange: DoDataExchange moves the members to the controls
    // (FALSE) or back with validation (TRUE); a failed validation answers
    // FALSE with the focus on the failing control.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange *pDX);

    // Focus and the default button.
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd *pWndCtrl);
    void SetDefID(UINT nID);
    DWORD GetDefID() const;
    void MapDialogRect(LPRECT lpRect) const;

    // The dialog item helpers.
    void SetDlgItemText(int nID, LPCTSTR lpszString) { ::SetDlgItemTextW(m_hWnd, nID, lpszString); }
    int GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const
    {
        return static_cast<int>(::GetDlgItemTextW(m_hWnd, nID, lpStr, nMaxCount));
    }
    int GetDlgItemText(int nID, CString &rString) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE) { ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }
    UINT GetDlgItemInt(int nID, BOOL *lpTrans = nullptr, BOOL bSigned = TRUE) const
    {
        return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
    }
    void CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
    UINT IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
    {
        ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
    }
    // The id of the checked button of the range, 0 for none.
    int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const;
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendDlgItemMessageW(m_hWnd, nID, message, wParam, lParam);
    }
    CWnd *GetNextDlgTabItem(CWnd *pWndCtl, BOOL bPrevious = FALSE) const
    {
        return FromHandle(::GetNextDlgTabItem(m_hWnd, pWndCtl->GetSafeHwnd(), bPrevious));
    }
    CWnd *GetNextDlgGroupItem(CWnd *pWndCtl, BOOL bPrevious = FALSE) const
    {
        return FromHandle(::GetNextDlgGroupItem(m_hWnd, pWndCtl->GetSafeHwnd(), bPrevious));
    }

    virtual BOOL OnInitDialog();
    virtual void OnSetFont(CFont *pFont);
    BOOL PreTranslateMessage(MSG *pMsg) override;

    LPCTSTR m_lpszTemplateName { nullptr };
    UINT m_nIDHelp { 0 };
    LPCDLGTEMPLATE m_lpDialogTemplate { nullptr };
    HGLOBAL m_hDialogTemplate { nullptr };
    void *m_lpDialogInit { nullptr };
    CWnd *m_pParentWnd { nullptr };
    HWND m_hWndTop { nullptr };

protected:
    virtual void OnOK();
    virtual void OnCancel();
    virtual void PreInitDialog();
    // The dialog's modal loop: until EndDialog, with the framework's
    // message filtering (PreTranslateMessage) and idle messages.
    INT_PTR RunModalLoop();

    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT HandleSetFont(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    BOOL CreateDlg(HWND hWndParent);
    CString m_strTemplateName;
};

// Makes a control in place of a placeholder (a static in the template that
// marks where it goes): the control takes the placeholder's rectangle, id,
// tab position and font, and the placeholder goes.
BOOL AFXAPI AfxCreateInPlaceOf(CWnd &control, CWnd *pParent, UINT nIDPlaceholder, LPCTSTR lpszClassName,
                               DWORD dwStyle, DWORD dwExStyle = 0, LPCTSTR lpszWindowName = nullptr);
// The placeholder's rectangle in its parent's client coordinates.
BOOL AFXAPI AfxGetPlaceholderRect(CWnd *pParent, UINT nIDPlaceholder, LPRECT lpRect);

// ---------------------------------------------------------------------------
// Dialog data exchange

class CDataExchange {
public:
    CDataExchange(CWnd *pDlgWnd, BOOL bSaveAndValidate);

    // The control the next exchange is with; remembered, so that a failed
    // validation can put the focus back on it. Null for an id the dialog
    // does not have (the exchange then leaves the value alone).
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Ends the exchange: on saving, the focus goes to the last control
    // (its text selected when it is an edit). Throws CUserException.
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;
    CWnd *m_pDlgWnd;
    HWND m_hWndLastControl { nullptr };
    BOOL m_bEditLastControl { FALSE };
};

// Text (DWORD is UINT here): numbers are read and written the same in every locale; text that
// is no number of the type gives the parse-failure prompt and Fail().
void AFXAPI DDX_Text(CDataExchange *pDX, int nIDC, CString &value);
void AFXAPI DDX_Text(CDataExchange *pDX, int nIDC, int &value);
void AFXAPI DDX_Text(CDataExchange *pDX, int nIDC, UINT &value);
void AFXAPI DDX_Text(CDataExchange *pDX, int nIDC, long &value);
void AFXAPI DDX_Text(CDataExchange *pDX, int nIDC, short &value);
void AFXAPI DDX_Text(CDataExchange *pDX, int nIDC, BYTE &value);
void AFXAPI DDX_Text(CDataExchange *pDX, int nIDC, float &value);
void AFXAPI DDX_Text(CDataExchange *pDX, int nIDC, double &value);
// Buttons: the check state (0, 1, 2); the index of the checked radio button
// of the group that starts at nIDC (-1 for none).
void AFXAPI DDX_Check(CDataExchange *pDX, int nIDC, int &value);
void AFXAPI DDX_Radio(CDataExchange *pDX, int nIDC, int &value);
// List and combo boxes: the selection by index or by text.
void AFXAPI DDX_CBIndex(CDataExchange *pDX, int nIDC, int &index);
void AFXAPI DDX_CBString(CDataExchange *pDX, int nIDC, CString &value);
void AFXAPI DDX_CBStringExact(CDataExchange *pDX, int nIDC, CString &value);
void AFXAPI DDX_LBIndex(CDataExchange *pDX, int nIDC, int &index);
void AFXAPI DDX_LBString(CDataExchange *pDX, int nIDC, CString &value);
void AFXAPI DDX_LBStringExact(CDataExchange *pDX, int nIDC, CString &value);
// Attaches (subclasses) the control to rControl, once.
void AFXAPI DDX_Control(CDataExchange *pDX, int nIDC, CWnd &rControl);
// A trackbar's position.
void AFXAPI DDX_Slider(CDataExchange *pDX, int nIDC, int &value);

// Validation, when saving: a value outside the range gives its prompt and Fail().
void AFXAPI DDV_MinMaxInt(CDataExchange *pDX, int value, int minVal, int maxVal);
void AFXAPI DDV_MinMaxUInt(CDataExchange *pDX, UINT value, UINT minVal, UINT maxVal);
void AFXAPI DDV_MinMaxLong(CDataExchange *pDX, long value, long minVal, long maxVal);
void AFXAPI DDV_MinMaxDWord(CDataExchange *pDX, DWORD value, DWORD minVal, DWORD maxVal);
void AFXAPI DDV_MinMaxShort(CDataExchange *pDX, short value, short minVal, short maxVal);
void AFXAPI DDV_MinMaxByte(CDataExchange *pDX, BYTE value, BYTE minVal, BYTE maxVal);
void AFXAPI DDV_MinMaxDouble(CDataExchange *pDX, const double &value, double minVal, double maxVal);
void AFXAPI DDV_MinMaxFloat(CDataExchange *pDX, const float &value, float minVal, float maxVal);
// When loading, limits the last edit (or combo box) to nChars; when saving,
// longer text fails.
void AFXAPI DDV_MaxChars(CDataExchange *pDX, const CString &value, int nChars);
