// CCmdDelete: removes the selected objects from their layers or groups.
// Undo puts each back where it was: into its layer or group at its former
// place in the stack.
#pragma once

#include "model/commands/CmdSelection.h"
#include "model/document/ObjectPosition.h"
#include "model/objects/ObjectsForward.h"
#include "model/selection/Selection.h"

#include <Kernel/Ptr.h>

#include <vector>

class CLayer;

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
    void Forget();

    // A deleted object that was in a group, and its index there.
    struct InGroup {
        CBaseDoPtr group;
        int index { -1 };
        CBaseDo* pObject { nullptr };
    };
    // The deleted objects, in the selection's order, which is the stacking
    // order; where those of the layers were; where those of groups were
    // (an object in neither was in no layer of the spread).
    CBaseDoVector m_objects;
    std::vector<CLayerPlace> m_inLayers;
    std::vector<InGroup> m_inGroups;
    // The layers named above, held while the record is.
    std::vector<Kernel::CPtr<CLayer>> m_layers;
    // What the selection knew of the objects when they went (its boxes and
    // the answers over them), given back with them: deleted, they do not
    // change. Not for a selection with a connector, which may route anew
    // when it comes back, or with objects taken out of groups.
    bool m_bGiveBack { false };
    CSelection::Boxes m_boxes;
    CSelection::Summaries m_summaries;
};
