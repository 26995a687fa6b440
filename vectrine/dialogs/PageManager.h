// The "Page Manager": the sheet through which the user moves to a page of
// the active drawing. Its Goto tab lists every page by name and shows the
// chosen page's spread in the view; going to a page changes nothing in the
// document.
#pragma once

#include <afxdlgs.h>

#include <functional>

class CComboBox;
class CVectrineView;

class CPageManager : public CPropertySheet
{
public:
    // Tab bits of the mode.
    enum : int { TabInsert = 1, TabDelete = 2, TabGoto = 4 };

    // The tabs the mode asks for that can be shown for the view's document:
    // inserting and deleting pages have no tabs here, so a mode is always
    // the Goto tab.
    CPageManager(CVectrineView* pView, int mode);
    ~CPageManager() override;

    int GetMode() const { return m_mode; }
    CVectrineView* GetView() const { return m_pView; }

    INT_PTR DoModal() override;

    // The first page of the view's current spread (0-based).
    int GetCurrentPageId() const;
    int GetSpreadPageCount() const;
    // Empties the dialog's combo box, adds every page's name in order and
    // selects the given index. The list is reached by its messages.
    void FillPageCombo(CWnd& dialog, int comboId, int select) const;
    // The page id the combo's text names (a page name or a page number);
    // -1 when it names none.
    int GetComboPageId(const CString& text) const;
    void GoToPage(int pageId);
    // A page's name as the combo shows it.
    static CString GetPageName(int pageId);

    // Tests answer the sheet without showing it: the function gets the sheet
    // and returns how it ends; it may go to a page first, as the Goto tab's
    // OK does.
    using Answer = std::function<INT_PTR(CPageManager&)>;
    static void SetTestAnswer(Answer answer);

private:
    CVectrineView* m_pView;
    int m_mode;
};
