// The option pages of the export (and later capture) dialogs: small child
// dialogs whose controls are each bound to one option of an engine option
// set; a page writes a changed control into the options after a delay and
// refreshes its controls afterwards. A page set owns its pages and knows the
// option set; the page selector shows one page at a time beside a list of
// their names.
#pragma once

#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>
#include <afxctl.h>
#include <afxdialog.h>
#include <afxdlgs.h>

#include <vector>

namespace QuarnAV {
class CGraphOptions;
}

namespace QuarnAV::UI {

class CGraphOptionPages;
class CUpdateGraphControl;

constexpr UINT_PTR kOptionWriteTimer = 965;

class CGraphOptionPage : public CDialog
{
public:
    explicit CGraphOptionPage(CGraphOptionPages& pages);
    ~CGraphOptionPage() override;

    virtual UINT GetPageID() const = 0;
    virtual CString GetPageName() const = 0;
    virtual int GetPageLevel() const { return 0; }
    virtual BOOL Create(CWnd* parent);
    virtual void Finalise();
    virtual void OnActivate();
    virtual void OnDeactivate() { m_active = false; }
    virtual void OnOptionsChanged() { m_optionsChanged = true; }
    virtual void OnGraphBuilt(long) { UpdateControls(); }
    virtual void OnPreDestroyGraph() { UpdateControls(); }
    // A write that changed a value chosen from a list.
    virtual void NotifySetOption(UINT) {}
    virtual UINT GetDialogID() const = 0;

    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsActive() const { return m_active; }
    CGraphOptionPages& GetGraphOptionPages() const { return m_pages; }
    CGraphOptions* GetOptions() const;

    void AddControl(CUpdateGraphControl* control);
    void AddControlToUpdate(CUpdateGraphControl* control);
    // A bound control changed: written after the delay (at once for 0 or less).
    void Notify(long delayMs, CUpdateGraphControl* control);
    void UpdateControls();
    void UpdateVarsFromGraph();
    void UpdateGraphFromVars();
    // Writes what is pending now.
    void Refresh();
    bool IsUpdatePending() const { return m_timer != 0; }
    // Moves the variables into the controls; what that changes is no change
    // of the user's.
    void ShowVars();
    // One bound control shows its option again.
    void UpdateControl(CUpdateGraphControl& control);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override {}
    void OnCancel() override {}
    void PostNcDestroy() override {}
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

    bool m_optionsChanged { false };

private:
    CGraphOptionPages& m_pages;
    bool m_enabled { true };
    bool m_active { false };
    bool m_loading { false };
    UINT_PTR m_timer { 0 };
    std::vector<CUpdateGraphControl*> m_controls;
    std::vector<CUpdateGraphControl*> m_toWrite;
};

class CGraphOptionPages : public Kernel::CRefCount
{
public:
    CGraphOptionPages() = default;
    ~CGraphOptionPages() override;
    CGraphOptionPages(const CGraphOptionPages&) = delete;
    CGraphOptionPages& operator=(const CGraphOptionPages&) = delete;

    // Makes the pages in display order; false when making one failed.
    virtual bool BuildPages() = 0;
    virtual long CreateGraph() { return 0; }
    virtual bool DestroyGraph() { return true; }
    virtual CString GetFileExtension() const = 0;
    virtual CString GetFileDescription() const = 0;
    virtual UINT GetDefaultPageID() const = 0;
    virtual CGraphOptions* GetOptions() const = 0;

    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CGraphOptionPage* GetPage(int index) const;
    CGraphOptionPage* GetPageFromPageID(UINT id) const;
    void FinalisePages();
    void OnGraphBuilt(long result);
    void OnPreDestroyGraph();
    void UpdateControls();

protected:
    void AddPage(CGraphOptionPage* page) { m_pages.push_back(page); }

private:
    std::vector<CGraphOptionPage*> m_pages;
};

// The list of page names and the area the chosen page fills.
class CGraphOptionPagesUI
{
public:
    CGraphOptionPagesUI() = default;
    virtual ~CGraphOptionPagesUI();

    bool Create(UINT listBoxId, UINT placeholderId, CWnd* parent);
    void SetGraphOptionPages(CGraphOptionPages* pages);
    CGraphOptionPages* GetGraphOptionPages() const { return m_pages.Get(); }
    void SelectPage(UINT id);
    void EnablePage(UINT id, bool enabled);
    void OnLBSelect();
    UINT GetCurrentPageID() const { return m_current; }
    CRect GetOptionsRect() const { return m_area; }
    CRect GetDialogRect() const;
    CListBox& GetList() { return m_list; }

protected:
    int UpdatePages();
    void CreatePages();
    void DestroyPages();

private:
    CListBox m_list;
    CRect m_area;
    Kernel::CPtr<CGraphOptionPages> m_pages;
    CWnd* m_parent { nullptr };
    UINT m_current { static_cast<UINT>(-1) };
};

// A property page of the export and capture sheets.
class CGraphOptionsPropPage : public CPropertyPage
{
public:
    explicit CGraphOptionsPropPage(UINT dialogId);
    virtual void OnPropSheetVisible() {}
    virtual void OnSheetReset(bool) {}
    bool IsPropSheetVisible() const;
};

// A property page that hosts option pages beside their list.
class CGraphOptionUIPage : public CGraphOptionsPropPage
{
public:
    CGraphOptionUIPage(UINT dialogId, UINT listBoxId, UINT placeholderId);
    void SetOptionPages(CGraphOptionPages* pages) { m_ui.SetGraphOptionPages(pages); }
    CGraphOptionPagesUI& GetPagesUI() { return m_ui; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CGraphOptionPagesUI m_ui;
    UINT m_listBoxId;
    UINT m_placeholderId;
};

} // namespace QuarnAV::UI
