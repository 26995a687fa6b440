// The framework's standard dialogs: the common dialogs (file, colour, font,
// print, page setup) over the window layer's, and property sheets and
// wizards (CPropertySheet, CPropertyPage) over its property sheets.
#pragma once
#include "afxwin.h"
#include <commdlg.h>
#include <prsht.h>
#include <vector>

class CTabCtrl;
struct _devicemodeW;

// A common dialog: CDialog's object over a dialog the window layer runs.
// Where the dialog has a child dialog of ours (a file dialog's hook or
// template), the object is attached to that child while the dialog lasts.
class CCommonDialog : public CDialog {
    DECLARE_DYNAMIC(CCommonDialog)
public:
    explicit CCommonDialog(CWnd *pParentWnd);

protected:
    // The common dialog closes itself; the child must not end on its own.
    void OnOK() override;
    void OnCancel() override;
    // The owner a common dialog is shown over.
    HWND OwnerHwnd() const;
};

// ---------------------------------------------------------------------------

class CFileDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // lpszFilter: "Drawings (*.vec)|*.vec|All Files (*.*)|*.*||".
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                         CWnd *pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);

    INT_PTR DoModal() override;
    OPENFILENAME &GetOFN() { return m_ofn; }
    const OPENFILENAME &GetOFN() const { return m_ofn; }

    // The chosen file (while the dialog shows: the one selected).
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }
    // Multiple selection: each chosen file's path in turn.
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION &pos) const;

    // While the dialog shows.
    void SetControlText(int nID, LPCTSTR lpsz);
    void HideControl(int nID);
    void SetDefExt(LPCTSTR lpsz);

    OPENFILENAME m_ofn {};

protected:
    // Notifications from the dialog. OnFileNameOK answers TRUE to refuse the
    // name (the dialog stays open).
    virtual BOOL OnFileNameOK();
    virtual void OnInitDone();
    virtual void OnFileNameChange();
    virtual void OnFolderChange();
    virtual void OnTypeChange();
    virtual UINT OnShareViolation(LPCTSTR lpszPathName);
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *pResult) override;

    BOOL m_bOpenFileDialog;
    CString m_strFilter;
    std::vector<wchar_t> m_filterChars;
    CString m_strDefExt;
    wchar_t m_szFileTitle[64] {};
    wchar_t m_szFileName[MAX_PATH] {};

private:
    static UINT_PTR CALLBACK HookProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    CString AskDialog(UINT message) const;
};

// ---------------------------------------------------------------------------

class CColorDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CColorDialog)
public:
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd *pParentWnd = nullptr);

    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF clr) { m_cc.rgbResult = clr; }
    // The custom colours every colour dialog of the program starts with
    // (m_cc.lpCustColors points at them unless the program sets its own).
    static COLORREF *PASCAL GetSavedCustomColors();
    void SetCustomColors(const COLORREF *lpColors);

    CHOOSECOLOR m_cc {};
};

// ---------------------------------------------------------------------------

class CFontDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFontDialog)
public:
    explicit CFontDialog(const LOGFONT *lplfInitial = nullptr, DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS,
                         CDC *pdcPrinter = nullptr, CWnd *pParentWnd = nullptr);

    INT_PTR DoModal() override;
    void GetCurrentFont(LPLOGFONT lplf) const { *lplf = m_lf; }
    CString GetFaceName() const { return CString(m_lf.lfFaceName); }
    CString GetStyleName() const;
    int GetSize() const { return m_cf.iPointSize; }       // tenths of a point
    COLORREF GetColor() const { return m_cf.rgbColors; }
    int GetWeight() const { return m_lf.lfWeight; }
    BOOL IsStrikeOut() const { return m_lf.lfStrikeOut != 0; }
    BOOL IsUnderline() const { return m_lf.lfUnderline != 0; }
    BOOL IsBold() const { return m_lf.lfWeight >= FW_SEMIBOLD; }
    BOOL IsItalic() const { return m_lf.lfItalic != 0; }

    CHOOSEFONT m_cf {};
    LOGFONT m_lf {};
};

// ---------------------------------------------------------------------------

class CPrintDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CPrintDialog)
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE
                                          | PD_NOSELECTION,
                          CWnd *pParentWnd = nullptr);

    INT_PTR DoModal() override;
    // The default printer's settings, without a dialog.
    BOOL GetDefaults();
    // A DC for the chosen printer and settings (kept in m_pd.hDC; the
    // caller deletes it).
    HDC CreatePrinterDC();
    HDC GetPrinterDC() const { return m_pd.hDC; }

    // The settings in m_pd.hDevMode, locked (the block stays the caller's).
    LPDEVMODE GetDevMode() const;
    CString GetDriverName() const;
    CString GetDeviceName() const;
    CString GetPortName() const;
    int GetCopies() const;
    BOOL PrintCollate() const;
    BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
    BOOL PrintAll() const { return !PrintRange() && !PrintSelection(); }
    BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
    int GetFromPage() const { return PrintRange() ? m_pd.nFromPage : -1; }
    int GetToPage() const { return PrintRange() ? m_pd.nToPage : -1; }

    PRINTDLG m_pd {};
};

// ---------------------------------------------------------------------------

class CPageSetupDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CPageSetupDialog)
public:
    explicit CPageSetupDialog(DWORD dwFlags = PSD_MARGINS | PSD_INWININIINTLMEASURE, CWnd *pParentWnd = nullptr);

    INT_PTR DoModal() override;
    HDC CreatePrinterDC();
    LPDEVMODE GetDevMode() const;
    CString GetDriverName() const;
    CString GetDeviceName() const;
    CString GetPortName() const;
    CSize GetPaperSize() const { return CSize(m_psd.ptPaperSize.x, m_psd.ptPaperSize.y); }
    void GetMargins(LPRECT lpRectMargins, LPRECT lpRectMinMargins) const;

    PAGESETUPDLG m_psd {};
};

// ---------------------------------------------------------------------------
// Property sheets

class CPropertySheet;

// A page: a dialog made from its template when the sheet first shows it.
class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0, DWORD dwSize = sizeof(PROPSHEETPAGE));
    explicit CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption = 0, DWORD dwSize = sizeof(PROPSHEETPAGE));
    CPropertyPage(UINT nIDTemplate, UINT nIDCaption, UINT nIDHeaderTitle, UINT nIDHeaderSubTitle = 0,
                  DWORD dwSize = sizeof(PROPSHEETPAGE));
    ~CPropertyPage() override;
    void Construct(UINT nIDTemplate, UINT nIDCaption = 0);
    void Construct(LPCTSTR lpszTemplateName, UINT nIDCaption = 0);

    // The sheet's Apply Now follows the pages' changes.
    void SetModified(BOOL bChanged = TRUE);
    void CancelToClose();
    LRESULT QuerySiblings(WPARAM wParam, LPARAM lParam);
    CPropertySheet *GetSheet() const;
    PROPSHEETPAGE &GetPSP() { return m_psp; }

    // What the sheet asks of the page.
    virtual BOOL OnSetActive();        // FALSE: the page is passed over
    virtual BOOL OnKillActive();       // FALSE: the page stays current (validation failed)
    virtual void OnOK();
    virtual void OnCancel();
    virtual BOOL OnApply();            // FALSE: the sheet stays open
    virtual void OnReset();
    virtual BOOL OnQueryCancel();      // FALSE: the sheet stays open
    // Wizards: 0 goes on, -1 stays, a page's template id goes there.
    virtual LRESULT OnWizardBack();
    virtual LRESULT OnWizardNext();
    virtual BOOL OnWizardFinish();     // FALSE: the wizard stays open

    PROPSHEETPAGE m_psp {};
    CString m_strCaption;
    CString m_strHeaderTitle;
    CString m_strHeaderSubTitle;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *pResult) override;
    BOOL PreTranslateMessage(MSG *pMsg) override;
    BOOL m_bFirstSetActive { TRUE };

private:
    friend class CPropertySheet;
    static INT_PTR CALLBACK PageProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    void CommonConstruct(LPCTSTR lpszTemplateName, UINT nIDCaption);
};

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    CPropertySheet();
    explicit CPropertySheet(UINT nIDCaption, CWnd *pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(LPCTSTR pszCaption, CWnd *pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;
    void Construct(UINT nIDCaption, CWnd *pParentWnd = nullptr, UINT iSelectPage = 0);
    void Construct(LPCTSTR pszCaption, CWnd *pParentWnd = nullptr, UINT iSelectPage = 0);

    // Modal: IDOK, IDCANCEL, or for a wizard ID_WIZFINISH; -1 on failure.
    virtual INT_PTR DoModal();
    // Modeless, or a child of a dialog with WS_CHILD in dwStyle (then
    // without OK / Cancel / Apply Now, as the dialog has its own).
    virtual BOOL Create(CWnd *pParentWnd = nullptr, DWORD dwStyle = static_cast<DWORD>(-1), DWORD dwExStyle = 0);

    void AddPage(CPropertyPage *pPage);
    void RemovePage(CPropertyPage *pPage);
    void RemovePage(int nPage);
    int GetPageCount() const;
    CPropertyPage *GetPage(int nPage) const;
    int GetPageIndex(CPropertyPage *pPage) const;
    CPropertyPage *GetActivePage() const;
    int GetActiveIndex() const;
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage *pPage);
    void SetTitle(LPCTSTR lpszText, UINT nStyle = 0);
    CTabCtrl *GetTabControl() const;

    void SetWizardMode();
    BOOL IsWizard() const { return (m_psh.dwFlags & (PSH_WIZARD | PSH_WIZARD97)) != 0; }
    void SetWizardButtons(DWORD dwFlags);
    void SetFinishText(LPCTSTR lpszText);
    BOOL PressButton(int nButton);
    void EndDialog(int nEndID);
    void MapDialogRect(LPRECT lpRect) const;

    virtual BOOL OnInitDialog();
    BOOL PreTranslateMessage(MSG *pMsg) override;

    PROPSHEETHEADER m_psh {};

protected:
    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

    CPtrArray m_pages;
    CString m_strCaption;
    CWnd *m_pParentWnd { nullptr };
    BOOL m_bModeless { FALSE };
    DWORD m_dwCreateStyle { 0 };
    DWORD m_dwCreateExStyle { 0 };
    int m_nEndID { 0 };

private:
    void CommonConstruct(CWnd *pParentWnd, UINT iSelectPage);
    void BuildHeader(std::vector<HPROPSHEETPAGE> &pages);
    static int CALLBACK SheetCallback(HWND hWnd, UINT message, LPARAM lParam);
    std::vector<HPROPSHEETPAGE> m_handles;
};
