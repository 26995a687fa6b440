// The open dialog: the program's documents and templates, and the option to
// open a file as a copy (untitled, the file itself not kept open).
#pragma once

#include <afxdlgs.h>

class COpenDlg : public CFileDialog
{
public:
    // bOpen: open mode (the only one the program uses).
    COpenDlg(CWnd* pParentWnd, BOOL bOpen = TRUE);

    INT_PTR DoModal() override;
    bool IsOpenAsCopy() const { return m_bOpenAsCopy; }

protected:
    BOOL OnFileNameOK() override;

private:
    std::vector<wchar_t> m_filterText;
    CString m_strTitle;
    bool m_bOpenAsCopy { false };
};
