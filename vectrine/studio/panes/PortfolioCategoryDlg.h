// PortfolioCategoryDlg: asks the name of a portfolio category or folder (or
// a style category) to add or rename. A name that could not be the file of
// its own in its folder (empty, with a separator, a full stop or another
// character file names refuse, or too long) is refused with a message, and
// so is the name of a category file the folder already has; the dialog then
// stays open. Renaming to the very same name is accepted at once.
#pragma once

#include "dialogs/AnsweredDialog.h"

class PortfolioCategoryDlg : public CAnsweredDialog
{
public:
    // folder: where the category's file goes (ending in a separator, or
    // empty); title and label replace the standard ones when title is given.
    PortfolioCategoryDlg(const CString& name, const CString& folder, bool renameMode, bool folderMode,
                         const CString& title = CString(), const CString& label = CString(), CWnd* pParent = nullptr);

    const CString& GetName() const { return m_name; }

protected:
    void OnControlsReady() override;
    void OnOK() override;
    afx_msg void OnNameChanged();
    DECLARE_MESSAGE_MAP()

private:
    CString m_folder;
    CString m_name;
    bool m_renameMode;
    bool m_folderMode;
    CString m_title;
    CString m_label;
};
