// CDefNodeMt: the node tool of last resort. It accepts any selection and
// only frames its bounds.
#pragma once

#include "tools/NodeMt.h"

class CDefNodeMt : public CNodeMt
{
    DECLARE_DYNCREATE(CDefNodeMt)
public:
    CDefNodeMt() = default;

    void DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    bool CanEdit(CSelection&) override { return true; }
};
