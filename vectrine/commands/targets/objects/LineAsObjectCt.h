// CLineAsObjectCt: Detach Line as New Object. The line of each selected
// object becomes objects of its own (shapes filled with the line's colour,
// or a display list's objects along the path), in one new object selected
// alone, and the selected objects lose their line, as one undoable step.
#pragma once

#include "commands/targets/BaseCt.h"
#include "model/objects/ObjectsForward.h"

class CLineAsObjectCt : public CBaseCt
{
    DECLARE_DYNAMIC(CLineAsObjectCt)
public:
    CLineAsObjectCt() = default;

    // The line of the selected objects as one object: a group of the pieces,
    // or the one piece; null when no selected object has a line.
    CBaseDoPtr BuildLineObjects() const;

protected:
    afx_msg void OnDetachLine();
    afx_msg void OnUpdateDetachLine(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};
