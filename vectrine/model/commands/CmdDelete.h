// CCmdDelete: removes the selected objects from their layers or groups.
// Undo puts each back where it was: into its layer or group at its former
// place in the stack.
#pragma once

#include "model/commands/CmdSelection.h"
#include "model/objects/ObjectsForward.h"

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
    // A deleted object and where it was: its layer or its group (neither
    // for an object that was in no layer of the spread) and its index there.
    struct Taken {
        CBaseDoPtr object;
        CLayer* pLayer { nullptr };
        CBaseDoPtr group;
        int index { -1 };
    };
    // In the selection's order, which is the stacking order.
    std::vector<Taken> m_taken;
    // The layers named above, held while the record is.
    std::vector<Kernel::CPtr<CLayer>> m_layers;
};
