// The "Page Manager": the sheet through which the user inserts pages, deletes
// pages and moves to a page of the active drawing. Its tabs are chosen by a
// mask; inserting and deleting are one undoable change of the document each,
// going to a page only moves the view.
#pragma once

#include <afxdlgs.h>

#include <functional>

class CVectrineDoc;
class CVectrineView;
class CVnDocModel;

class CPageManager : public CPropertySheet
{
    DECLARE_DYNAMIC(CPageManager)
public:
    // Tab bits of the mode.
    enum : int { TabInsert = 1, TabDelete = 2, TabGoto = 4, TabAll = 7 };

    // The tabs of the mode that apply to the view's document: no Insert tab
    // when the model takes no more pages, no Delete tab when it can give none
    // up, no Goto tab for a single page; nothing left is the Goto tab.
    CPageManager(CVectrineView* pView, int mode);
    ~CPageManager() override;

    int GetMode() const { return m_mode; }
    CVectrineView* GetView() const { return m_pView; }

    // Adds the mode's tabs (Insert, Delete, Goto); a full sheet opens on the
    // tab last closed with OK.
    INT_PTR DoModal() override;

    // The tab index a full sheet opens on: the one active when the last full
    // sheet was closed with OK (at first the Goto tab).
    static int s_lastTab;

    // The first page of the view's current spread (0-based), and the pages
    // of that spread.
    int GetCurrentPageId() const;
    int GetSpreadPageCount() const;
    int GetDocPageCount() const;
    // Empties the dialog's combo box, adds every page's name in order and
    // selects the given index. The list is reached by its messages.
    void FillPageCombo(CWnd& dialog, int comboId, int select) const;
    // The page the text names, as the document model finds it; -1 for none.
    int GetComboPageId(const CString& text) const;
    CString GetPageName(int pageId) const;
    void GoToPage(int pageId);

    // Count new pages at the position (0 .. page count), each with a copy of
    // what is drawn on the source page (-1: blank pages); one undoable change.
    // False, with nothing changed or recorded, when the document refuses.
    bool InsertPages(int position, int count, int sourcePageId);
    // Deletes count pages from the first, as many as there are and always
    // leaving one page; one undoable change. False when nothing was deleted.
    bool RemovePages(int firstPageId, int count);

    // Tests drive the real sheet: the answer runs once the sheet shows its
    // first tab, may change tabs and set controls as a user would, and returns
    // the button to press (IDOK or IDCANCEL). An OK the sheet refuses (a tab
    // that fails its checks) is followed by Cancel, and WasOkRefused says so.
    using Answer = std::function<INT_PTR(CPageManager&)>;
    static void SetTestAnswer(Answer answer);
    bool WasOkRefused() const { return m_bOkRefused; }

    // What the tabs tell the sheet: a tab acts on OK only when it is active,
    // and the sheet notes which one that was.
    bool IsActiveTab(const CPropertyPage* pPage) const;
    void NoteOk();

protected:
    BOOL OnInitDialog() override;

private:
    CVectrineDoc* GetDocument() const;
    const CVnDocModel* GetModel() const;
    void ShowHelp();

    CVectrineView* m_pView;
    int m_mode;
    int m_nOkTab { -1 };
    bool m_bOkRefused { false };

    friend class CPageManagerTab;
};
