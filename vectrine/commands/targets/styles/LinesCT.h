// CLinesCT: the command target of line styles, line ends and stroke brushes.
// It is made for every view in its place of the registration order; its
// commands arrive with the work on that family. The brush preview of the
// context toolbar is on while there is a brush to show.
#pragma once

#include "commands/targets/BaseCt.h"

class CLinesCT : public CBaseCt
{
    DECLARE_DYNAMIC(CLinesCT)
public:
    CLinesCT() = default;

protected:
    // On while the selection holds a brush stroke, or, with nothing
    // selected, while the defaults have a brush line style.
    afx_msg void OnUpdateEditCurrentBrush(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};
