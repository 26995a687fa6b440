// Objects whose state was edited, each with a copy of its state before the
// edit; performing the record copies those states back into the same objects.
#pragma once

#include "model/objects/ObjectsForward.h"
#include "model/undo/UndoEvent.h"

class CUndoEdit : public CUndoEvent
{
public:
    CUndoEdit(CVectrineDoc* pDoc, int spreadIndex);
    explicit CUndoEdit(CSelection& selection);
    ~CUndoEdit() override;

    CUndoEvent* Undo() override;
    // Records the object and a copy of its present state.
    void Add(CBaseDo* pObject) override;

    const CBaseDoVector& GetObjects() const { return m_objects; }

private:
    CBaseDoVector m_objects;
    CBaseDoVector m_clones;
};
