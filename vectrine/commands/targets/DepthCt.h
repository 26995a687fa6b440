// CDepthCt: stacking order within a layer and the layers of a spread. Each
// change is recorded on the document's command stack as an undo event.
#pragma once

#include "commands/targets/BaseCt.h"

class CDepthCt : public CBaseCt
{
    DECLARE_DYNAMIC(CDepthCt)
public:
    // Order modes.
    enum { SendToBack = 0, BringToFront = 1, BackOne = 2, ForwardOne = 3 };

    CDepthCt();

    // Moves the selected objects within their layers, keeping their
    // relative order.
    void Order(int mode);

protected:
    afx_msg void OnOrder(UINT id);
    afx_msg void OnUpdateOrder(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()
};
