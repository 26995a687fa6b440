// Objects moved within their spread's stacking order or to another spread:
// each with the layer that held it and its index there before the move. The
// target spread is where they stand after it.
#pragma once

#include "model/base/ArrayLong.h"
#include "model/objects/ObjectsForward.h"
#include "model/undo/UndoEvent.h"

#include <Kernel/Ptr.h>

#include <vector>

class CLayer;

class CUndoOrder : public CUndoEvent
{
public:
    // Records the selected objects where they stand on the selection's spread.
    CUndoOrder(CSelection& selection, int targetSpread);
    ~CUndoOrder() override;

    CUndoEvent* Undo() override;
    void Add(CBaseDo* pObject) override;

    int GetTargetSpreadIndex() const { return m_nTargetSpread; }
    int GetCount() const { return static_cast<int>(m_objects.size()); }

private:
    CBaseDoVector m_objects;
    std::vector<Kernel::CPtr<CLayer>> m_layers;
    CArrayLong m_indices;
    int m_nTargetSpread;
};
