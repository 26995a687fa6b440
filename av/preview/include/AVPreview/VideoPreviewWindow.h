// A child window that shows the engine's preview and paints the button-face
// bands around the picture. Painting only tries the preview's draw lock, so
// the user-interface thread never waits for the dispatch thread: a paint that
// finds it held leaves the window invalid for the next one.
#pragma once

#include <AVPreview/VideoPreviewHolder.h>

#include <afxwin.h>

namespace QuarnAV {

class CVideoPreviewWindow : public CWnd, public CVideoPreviewHolder
{
public:
    CVideoPreviewWindow() = default;

    void MoveRect(const CRect& rect, bool repaint) override;
    void GetRect(CRect* rect) override;
    void Invalidate() override;
    void OnParentShow(int, unsigned) override {}
    void OnParentCreate(CWnd* parent, unsigned id) override;

protected:
    HWND GetHWND() override { return m_hWnd; }
    BOOL Create(LPCTSTR title, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Derived windows may draw over the picture here.
    virtual void OnAddDC(CDC*, const CRect&) {}

    int OnCreate(LPCREATESTRUCT create);
    void OnDestroy();
    void OnPaint();
    void OnShowWindow(BOOL show, UINT status);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    DECLARE_MESSAGE_MAP()

private:
    static LPCTSTR WindowClass();
};

} // namespace QuarnAV
