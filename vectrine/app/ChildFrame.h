// The frame of one window on a document, inside the main frame. The first
// document window opens maximised, and new windows follow a maximised one.
#pragma once

#include <afxwin.h>

class CChildFrame : public CMDIChildWnd
{
    DECLARE_DYNCREATE(CChildFrame)
public:
    CChildFrame();

    // The first time: maximised when the main frame has no active window or
    // its active one is maximised; then as asked.
    void ActivateFrame(int nCmdShow = -1) override;
    // The title shows the document's modified marker.
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;

protected:
    DECLARE_MESSAGE_MAP()

private:
    // Other document windows are shown and none of them is maximised.
    bool OthersShownNormally() const;

    bool m_activatedBefore { false };
};
