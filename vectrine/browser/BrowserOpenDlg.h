// The open-documents browser ("Open Saved Work"): a folder tree and the
// recent-file history beside the album of the selected folder's or date
// group's documents. The user opens one (or an untitled copy of it), or
// prints or publishes it as PDF from a copy loaded out of sight.
#pragma once

#include "browser/BrowserBaseDlg.h"
#include "view/print/PrintEngine.h"

#include <deque>
#include <memory>

class CBrowserOpenDlg : public CBrowserBaseDlg, public CPrintEngine
{
public:
    explicit CBrowserOpenDlg(CWnd* pParent = nullptr);

    // The folder the tree opens at: the remembered one when it still
    // exists, else the user's documents folder (then remembered).
    static CString GetStartFolder();
    // Keeps the folder for the next time; an empty one is ignored.
    void RememberFolder(const CString& folder);

    // Chooses the document type (0 all, 1 drawings, 2 animations, 3
    // templates, 4 PDF) and lists the selection again.
    void SetDocumentType(int type);
    // Selects the folder in the tree (expanding its parents), which lists it.
    bool SelectFolder(const CString& folder);
    // Shows the "Folders" (0) or "History" (1) tab.
    void ShowTab(int tab);
    CString GetSelectedFolder() const;

    // The selected document loaded out of sight and printed through the
    // print sheet, or published through the PDF sheet; nothing when it does
    // not load.
    void PrintSelected();
    void PublishSelected();
    // As a print engine: the document loaded for printing.
    CVectrineDoc* GetPrintDocument() override { return m_pLoaded.get(); }

    CTreeCtrl& GetFolderTree() { return m_folderTree; }
    CTreeCtrl& GetHistoryTree() { return m_historyTree; }

protected:
    void InitCaption() override;
    void CreateNavigation() override;
    void Refresh(bool initial) override;
    void OnAlbumContextMenu() override;
    void OnOK() override;
    virtual void OnNavigate(HTREEITEM hItem);
    virtual void OnHistorySelection(HTREEITEM hItem);

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    afx_msg void OnClearHistory();
    afx_msg void OnSortButton();
    afx_msg void OnFilterButton();
    afx_msg void OnPrintButton() { PrintSelected(); }
    afx_msg void OnPublishButton() { PublishSelected(); }
    DECLARE_MESSAGE_MAP()

private:
    HTREEITEM AddFolder(const CString& path, const CString& label, HTREEITEM hParent);
    void FillChildren(HTREEITEM hItem);
    void FillHistory();
    void RunSortCommand(UINT command);
    void RunFilterCommand(UINT command);
    // The selected document, read into a document of no window.
    bool LoadSelected();

    std::unique_ptr<CVectrineDoc> m_pLoaded;
    CTabCtrl m_tabs;
    CTreeCtrl m_folderTree;
    CTreeCtrl m_historyTree;
    CString m_startFolder;
    // The folders of the tree's items (the item data points into it) and
    // the history tree's groups.
    std::deque<CString> m_folders;
    std::deque<IBrowserHistory::Group> m_groups;
};
