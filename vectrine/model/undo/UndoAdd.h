// Objects that were added to the record's spread; performing it takes them
// off again.
#pragma once

#include "model/objects/ObjectsForward.h"
#include "model/undo/UndoEvent.h"

class CUndoAdd : public CUndoEvent
{
public:
    // Objects are then added one by one.
    CUndoAdd(CVectrineDoc* pDoc, int spreadIndex);
    explicit CUndoAdd(CSelection& selection);
    ~CUndoAdd() override;

    CUndoEvent* Undo() override;
    void Add(CBaseDo* pObject) override;

    const CBaseDoVector& GetObjects() const { return m_objects; }

private:
    CBaseDoVector m_objects;
};
