// CNodeMt: the base of the node-editing tools. The Node Tool command takes
// the first node tool that can edit the selection; after each edit the
// choice is made again, since the selection may now want another one.
// Node tools answer CBaseMt's run-time class: they are found through the
// node-tool list, never by class.
#pragma once

#include "tools/BaseMt.h"

class CNodeMt : public CBaseMt
{
public:
    ~CNodeMt() override = default;

    void OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint) override;
    bool IsNodeTool() const override { return true; }
    void FillContextToolbarIds() override;
    bool GetCursor(HCURSOR& cursor) override;
    virtual bool CanEdit(CSelection& selection) = 0;

protected:
    CNodeMt() = default;
};
