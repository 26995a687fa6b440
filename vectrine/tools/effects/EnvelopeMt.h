// CEnvelopeMt: the node tool of a single envelope object. The envelope's
// outline is edited node by node as the curve node tool edits curves; the
// tool adds the envelope commands to the context toolbar and keeps the last
// envelope the user shaped as the custom preset.
#pragma once

#include "tools/line/CurveNodeMt.h"

class CEnvelopeMt : public CCurveNodeMt
{
    DECLARE_DYNCREATE(CEnvelopeMt)
public:
    CEnvelopeMt() = default;
    ~CEnvelopeMt() override = default;

    void OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint) override;
    void FillContextToolbarIds() override;
    // Exactly one object selected, and it is an envelope object.
    bool CanEdit(CSelection& selection) override;
};
