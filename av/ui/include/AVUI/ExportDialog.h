// The export sheet: one record of choices (output path, file type and
// template, range, quality) shared by its tabs. The Basic tab picks the file
// name, file type, template and quality. When the user confirms, the tab asks
// the sheet's owner what to do, validates the file name, offers to save a
// modified template and refuses an empty range. A silent sheet is never shown
// and confirms itself once its file name is filled.
#pragma once

#include "AVUI/ExportFileType.h"
#include "engine/time/TRange.h"
#include "pipeline/AVQuality.h"

#include <afxctl.h>
#include <afxdlgs.h>

namespace QuarnAV::UI {

class CExportDialogOwner
{
public:
    enum ExportAction { StayOpen = 0, Export = 1, CloseAtOnce = 2 };
    virtual ~CExportDialogOwner() = default;
    virtual ExportAction CheckCache(CExportTemplate& preset) = 0;
};

// A view on the factory's output path.
class CExportPathName
{
public:
    explicit CExportPathName(CExportFileTypeFactory& factory);
    virtual ~CExportPathName() = default;
    CExportPathName(const CExportPathName&) = default;

    void SetPathName(const CString& path);
    // The path; an existing folder's gets a "\" at its end.
    CString GetPathName() const;
    void StripFileExtension(const CString& ext);
    void AddFileExtension(const CString& ext);
    // The deepest existing folder of the path; empty when none.
    CString GetValidPath() const;
    // Normalises the extension, offers to make a missing folder, refuses a
    // folder's name and asks before a file is replaced (messages shown).
    bool ValidatePathName();

private:
    CString CurrentExtension() const;
    CExportFileTypeFactory& m_factory;
};

class CExportDialogData
{
public:
    CExportDialogData(CExportFileTypeFactory& factory, CExportDialogOwner* owner);
    virtual ~CExportDialogData() = default;
    CExportDialogData(const CExportDialogData&) = default;

    CExportFileTypeFactory& GetFactory() const { return m_factory; }
    CExportPathName& GetExportPathName() { return m_path; }
    const CTRange& GetExportRange() const { return m_range; }
    void SetExportRange(const CTRange& range) { m_range = range; }
    ManufactureQuality GetQuality() const { return m_quality; }
    void SetQuality(ManufactureQuality quality) { m_quality = quality; }
    CExportDialogOwner* GetOwner() const { return m_owner; }
    CExportDialogOwner::ExportAction GetResult() const { return m_result; }
    void SetResult(CExportDialogOwner::ExportAction result) { m_result = result; }

private:
    CExportFileTypeFactory& m_factory;
    CExportPathName m_path;
    CTRange m_range;
    ManufactureQuality m_quality { ManufactureQuality_High };
    CExportDialogOwner* m_owner;
    CExportDialogOwner::ExportAction m_result { CExportDialogOwner::StayOpen };
};

// The levels Draft to Best, item data the level.
class CManufactureQualityCombo : public CComboBox
{
public:
    void Populate();
    void SetQuality(ManufactureQuality quality);
    ManufactureQuality GetQuality(ManufactureQuality otherwise) const;
};

class CExportDlg : public CPropertySheet
{
public:
    CExportDlg(UINT captionId, UINT helpId, CWnd* parent, UINT firstPage);
    CExportDlg(const wchar_t* caption, UINT helpId, CWnd* parent, UINT firstPage);
    ~CExportDlg() override;
    void SetSilentMode(bool silent) { m_silent = silent; }
    bool IsSilent() const { return m_silent; }
    INT_PTR DoModal() override;

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnWindowPosChanging(WINDOWPOS* position);
    DECLARE_MESSAGE_MAP()

private:
    void SetUpButtons();
    bool m_silent { false };
    CString m_exportText;
};

// Keeps a tab's file type and template controls in step with the factory.
class CExportTemplateSelector
{
public:
    enum SaveAction { NothingToSave = 0, CancelSave = 1, Save = 2, Discard = 3 };

    explicit CExportTemplateSelector(CExportDialogData& data);
    virtual ~CExportTemplateSelector() = default;
    void Init(UINT fileTypeComboId, UINT templateCtrlId, UINT estimatedSizeEditId, CWnd* parent);

    virtual void PopulateFileTypesCombo();
    virtual void PopulateTemplatesList() = 0;
    virtual void SelectFileType(int fileType, int preset);
    virtual void SelectTemplate(int index);
    virtual void OnFileTypeChanged();
    virtual void OnTemplateChanged();
    virtual void UpdateBitrate();
    virtual void DDX(CDataExchange* pDX);
    // Non-zero when the message was the selector's.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual SaveAction PromptSaveTemplate();
    virtual bool CanSaveTemplate() const;
    virtual CExportTemplate* GetCurrentTemplate() const;
    virtual CExportFileType* GetCurrentFileType() const;
    virtual CMediaTemplate* GetCurrentMediaTemplate() const;
    virtual void SelectCurrentTemplate(int index) = 0;
    static void SelectCurrentItem(CComboBox& combo, int value);
    static void SelectCurrentItem(CListBox& list, int value);
    virtual int FindNearestMatchTemplateIndex(int unused);
    virtual void OnSelectFileType();
    virtual void OnSelectTemplate() = 0;

    CString GetFileExtension() const;

protected:
    CExportDialogData& m_data;
    UINT m_fileTypeId { 0 };
    UINT m_templateId { 0 };
    UINT m_sizeId { 0 };
    CWnd* m_parent { nullptr };
    CComboBox m_fileTypes;
    CEdit m_size;
};

class CExportBasicTemplateSelector : public CExportTemplateSelector
{
public:
    using CExportTemplateSelector::CExportTemplateSelector;
    using CExportTemplateSelector::Init;
    void Init(UINT fileTypeComboId, UINT templateComboId, UINT estimatedSizeEditId, UINT infoEditId,
              UINT fileNameEditId, CWnd* parent);

    void PopulateTemplatesList() override;
    void SelectFileType(int fileType, int preset) override;
    void OnTemplateChanged() override;
    void DDX(CDataExchange* pDX) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void SelectCurrentTemplate(int index) override;
    void OnSelectTemplate() override;

    void UpdatePathNameFromCtrl();
    void UpdatePathNameFromVar();

private:
    UINT m_infoId { 0 };
    UINT m_fileNameId { 0 };
    CEdit m_info;
    CComboBox m_templates;
};

class CExportPropPage : public CPropertyPage
{
public:
    explicit CExportPropPage(UINT dialogId);
};

class CExportBasicTabDlg : public CExportPropPage
{
public:
    explicit CExportBasicTabDlg(CExportDialogData& data);
    ~CExportBasicTabDlg() override;

    CExportBasicTemplateSelector& GetSelector() { return m_selector; }
    class CExportDlg* GetExportDlg() const;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    BOOL OnApply() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnPathNameChanged();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()

private:
    bool IsSilent() const;

    CExportBasicTemplateSelector m_selector;
    CExportDialogData& m_data;
    CEdit m_fileName;
    CManufactureQualityCombo m_quality;
    UINT_PTR m_pathTimer { 0 };
    bool m_timerRunning { false };
};

} // namespace QuarnAV::UI
