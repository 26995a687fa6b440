// The export sheet's Advanced tab: file type, the template list with Copy,
// Rename and Delete, start and end of the range, quality, and the chosen
// template's option pages; and the dialogs that ask for a name.
#pragma once

#include "AVUI/ExportDialog.h"
#include "AVUI/OptionPages.h"

#include <functional>

namespace QuarnAV::UI {

// WM_APP + 0x5E0: new option pages for the tab (lParam, may be null).
constexpr UINT WM_AVUI_SET_OPTION_PAGES = WM_APP + 0x5E0;

class CEntryNameDlg : public CDialog
{
public:
    CEntryNameDlg(const CString& caption, const CString& label, const CString& name, CWnd* parent);
    INT_PTR DoModal() override;
    const CString& GetName() const { return m_name; }
    void SetName(const CString& name) { m_name = name; }
    const CString& GetCaption() const { return m_caption; }

    // Tests answer the dialog in its place: the answer (IDOK, IDCANCEL) and the
    // name it leaves; null shows the dialog.
    static inline std::function<INT_PTR(CEntryNameDlg&)> s_answer;
    // A name usable as a file name: not empty, none of \ / : * ? " < > | or
    // control characters.
    static bool IsValidName(const CString& name);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    CString m_name;
    CString m_caption;
    CString m_label;
};

class CExportTemplateNameDlg : public CEntryNameDlg
{
public:
    using CEntryNameDlg::CEntryNameDlg;

protected:
    void OnOK() override;
};

class CExportAdvancedTemplateSelector : public CExportTemplateSelector
{
public:
    using CExportTemplateSelector::CExportTemplateSelector;
    ~CExportAdvancedTemplateSelector() override;

    void PopulateTemplatesList() override;
    void SelectFileType(int fileType, int preset) override;
    void OnTemplateChanged() override;
    void DDX(CDataExchange* pDX) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool CanSaveTemplate() const override;
    void SelectCurrentTemplate(int index) override;
    void OnSelectFileType() override;
    void OnSelectTemplate() override;

    virtual void CopyTemplate();
    virtual void RenameTemplate();
    virtual void SaveTemplate();
    virtual void DeleteTemplate();
    virtual bool CanCopyTemplate() const;
    virtual bool CanRenameTemplate() const;
    virtual bool CanDeleteTemplate() const;

    bool IsUniqueTemplateName(const CString& name) const;
    void UpdateTemplateFromGraph();
    bool AreOptionsModified() const;
    void SetOptionsAsUnModified();
    CGraphOptionPages* GetOptionPages() const { return m_pages.Get(); }
    void FinalisePages();
    CListBox& GetTemplateList() { return m_templates; }

private:
    void InstallPages(CGraphOptionPages* pages);
    long ChangeCount() const;
    // Asks for a name until it is unique (or the user cancels).
    bool AskName(UINT captionId, const CString& proposed, CString& name);

    Kernel::CPtr<CGraphOptionPages> m_pages;
    long m_changeCount { -1 };
    CListBox m_templates;
};

class CExportAdvancedTabDlg : public CGraphOptionUIPage
{
public:
    explicit CExportAdvancedTabDlg(CExportDialogData& data);
    CExportAdvancedTemplateSelector& GetSelector() { return m_selector; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    BOOL OnApply() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnDestroy();
    afx_msg LRESULT OnAppSetOptionPages(WPARAM, LPARAM pages);
    afx_msg void OnCopy();
    afx_msg void OnRename();
    afx_msg void OnDelete();
    afx_msg void OnUpdateCopy(CCmdUI* ui);
    afx_msg void OnUpdateRename(CCmdUI* ui);
    afx_msg void OnUpdateDelete(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    CExportAdvancedTemplateSelector m_selector;
    CExportDialogData& m_data;
    CManufactureQualityCombo m_quality;
};

} // namespace QuarnAV::UI
