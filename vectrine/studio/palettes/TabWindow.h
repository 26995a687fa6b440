// CTabWindow: a page of a tab palette. Its window text is its tab's label;
// a page that cannot be resized keeps its palette's size fixed. A page is
// closed when the floating palette that held it was closed.
#pragma once

#include <afxwin.h>

class CTabWindow : public CWnd
{
    DECLARE_DYNCREATE(CTabWindow)
public:
    CTabWindow() = default;

    // A child of the parent (the palette that shows it) of the page's size.
    BOOL Create(LPCTSTR title, CWnd* pParent, CSize size, UINT id = 0, bool resizable = false);

    CString GetTitle() const;
    CSize GetPageSize() const { return m_size; }
    bool IsResizable() const { return m_resizable; }
    bool IsClosed() const { return m_closed; }
    void SetClosed(bool closed) { m_closed = closed; }

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    CSize m_size { 0, 0 };
    bool m_resizable { false };
    bool m_closed { false };
};
