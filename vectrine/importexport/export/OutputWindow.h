// COutputWindow: the list of errors of a publication, one line each.
#pragma once

#include <afxwin.h>

class COutputWindow : public CDialog
{
public:
    // The list is the caller's and outlives the window.
    COutputWindow(const CStringArray& lines, CWnd* pParent);

    // Each line followed by CR LF.
    static CString Text(const CStringArray& lines);

protected:
    BOOL OnInitDialog() override;

private:
    const CStringArray& m_lines;
};
