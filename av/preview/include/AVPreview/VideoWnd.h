// A top-level window of its own that shows a video output: it repaints the
// output's frame when asked and lets go of the output when it is destroyed.
#pragma once

#include <afxwin.h>

namespace QuarnAV {

class CVideoWindowHandler;

class CVideoWnd : public CWnd
{
public:
    CVideoWnd() = default;

    // An overlapped window "QuarnAV Preview" at (0, 0) whose client area is
    // width by |height|, shown at once; the handler's view is reset to identity.
    BOOL Create(CVideoWindowHandler* handler, LONG width, LONG height);
    CVideoWindowHandler* GetHandler() const { return m_handler; }

protected:
    void OnPaint();
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CVideoWindowHandler* m_handler { nullptr };
};

} // namespace QuarnAV
