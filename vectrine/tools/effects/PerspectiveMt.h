// CPerspectiveMt: the 3-D rotate tool as the Perspective Tool, with the
// perspective commands on its context toolbar; it hands over to the node
// tool that fits when its object is deleted.
#pragma once

#include "tools/effects/Rotate3dMt.h"

class CPerspectiveMt : public CRotate3dMt
{
    DECLARE_DYNCREATE(CPerspectiveMt)
public:
    CPerspectiveMt() = default;
    ~CPerspectiveMt() override = default;

    void OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint) override;
    void FillContextToolbarIds() override;
};
