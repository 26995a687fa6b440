// The data wizard's file pages: the wizards of the current category in a
// list, with a preview. The registry page lists a category's value names;
// the folder page lists a folder's wizard files, previews the one that
// stays selected a moment and loads its local expanded copy. With no
// wizards at all the page says so, and Next leads to the last page.
#pragma once

#include "browser/wizards/DataWizard.h"

#include <memory>

class CGdiFile;
class CGdiFilePane;

class CDataWzFileQ : public CDataWzPage
{
    DECLARE_DYNAMIC(CDataWzFileQ)
public:
    enum { List = 5010, PreviewPlace = 5011 };

    CDataWzFileQ();
    ~CDataWzFileQ() override;

    BOOL OnSetActive() override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;

    const CStringArray& GetNames() const { return m_names; }

protected:
    explicit CDataWzFileQ(UINT nIDTemplate);
    afx_msg void OnListDoubleClick();
    // The selected entry, or -1.
    int SelectedEntry() const;
    void ShowNames();
    DECLARE_MESSAGE_MAP()

    std::unique_ptr<CGdiFilePane> m_pPreviewPane;
    std::unique_ptr<CGdiFile> m_pPreview;
    CStringArray m_names;
    int m_selected { 0 };
};

class CDataWzFileNetQ : public CDataWzFileQ
{
    DECLARE_DYNAMIC(CDataWzFileNetQ)
public:
    CDataWzFileNetQ();

    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

protected:
    afx_msg void OnWizardSelected();
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    CString EntryFile(int entry) const;
};
