// CCmdDelete: removes the selected objects from their layers or groups.
// Undo puts each back: into its layer at its former place, or at the end of
// the group it was in.
#pragma once

#include "model/commands/CmdSelection.h"

#include "model/document/ObjectPosition.h"

#include <vector>

class CCmdDelete : public CCmdSelection
{
    DECLARE_DYNAMIC(CCmdDelete)
public:
    CCmdDelete() = default;
    ~CCmdDelete() override;

    CString GetDescription(int maxLength) const override;
    QCCmd* Clone() const override { return new CCmdDelete; }
    void Do(CSelection& selection) override;
    void UndoOn(CSelection& selection) override;

private:
    CObjectPositions m_positions;
    // The group each object was taken from, or null for a layer's object.
    std::vector<CBaseDoPtr> m_groups;
};
