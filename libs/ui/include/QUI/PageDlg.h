// QUIPageDlg: a page of a tree-driven settings dialog: a child dialog made
// from its own template, with an identifier (its template's number), the
// tree item that shows it and the page it sits under. Its title and
// description come from the template's caption, split at the first line
// feed ("General\nChange general preferences"); a caption without one is
// both. The host asks a page whether it may be entered and left.
#pragma once

#include <afxcmn.h>
#include <afxdialog.h>

class QUIPageDlg : public CDialog
{
    DECLARE_DYNAMIC(QUIPageDlg)
public:
    explicit QUIPageDlg(UINT templateId, CWnd* pParent = nullptr);

    virtual UINT GetID() const { return m_nId; }
    virtual void SetID(UINT id) { m_nId = id; }
    virtual void SetTreeItem(HTREEITEM item) { m_hTreeItem = item; }
    virtual HTREEITEM GetTreeItem() const { return m_hTreeItem; }
    virtual void SetParentTreePage(QUIPageDlg* pPage) { m_pParentPage = pPage; }
    virtual QUIPageDlg* GetParentTreePage() const { return m_pParentPage; }
    // FALSE keeps the page from being shown.
    virtual BOOL OnSetActive() { return TRUE; }
    // Reads the controls back; FALSE (a refused value) keeps the page.
    virtual BOOL OnKillActive() { return UpdateData(TRUE); }
    virtual CString GetTitle() const { return m_strTitle; }
    virtual CString GetDescription() const { return m_strDescription; }

    // Makes the page's window as a hidden child of the host, without the
    // caption its template carries.
    BOOL CreatePage(CWnd* pHost);

    static void SplitCaption(const CString& caption, CString& title, CString& description);

    // A page ends nothing: the host's buttons do.
    void OnOK() override {}
    void OnCancel() override {}

private:
    UINT m_nId;
    HTREEITEM m_hTreeItem { nullptr };
    QUIPageDlg* m_pParentPage { nullptr };
    CString m_strTitle;
    CString m_strDescription;
};
