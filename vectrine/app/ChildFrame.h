// The frame of one window on a document, inside the main frame.
#pragma once

#include <afxwin.h>

class CChildFrame : public CMDIChildWnd
{
    DECLARE_DYNCREATE(CChildFrame)
public:
    CChildFrame();

    // The title shows the document's modified marker.
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;

protected:
    DECLARE_MESSAGE_MAP()
};
