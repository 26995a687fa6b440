// CCmdTransformBase: a geometric change of the selected objects. Locked
// objects refuse it, and the selection's centre follows the transform across
// the recomputation that the end of the edit causes.
#pragma once

#include "model/commands/CmdSelection.h"

class CCmdTransformBase : public CCmdSelection
{
    DECLARE_DYNAMIC(CCmdTransformBase)
public:
    bool CanDoOn(const CSelection& selection) const override;
    void ApplyBracketed(CSelection& selection, void (CCmdSelection::*operation)(CSelection&)) override;

protected:
    CCmdTransformBase() = default;
};
