// Objects that were removed, each with the layer and index it held; performing
// the record puts them back.
#pragma once

#include "model/document/ObjectPosition.h"
#include "model/undo/UndoEvent.h"

class CUndoRem : public CUndoEvent
{
public:
    CUndoRem(CVectrineDoc* pDoc, int spreadIndex);
    explicit CUndoRem(CSelection& selection);
    ~CUndoRem() override;

    CUndoEvent* Undo() override;
    // Records where the object stands now on the record's spread.
    void Add(CBaseDo* pObject) override;

    const CObjectPositions& GetPositions() const { return m_positions; }

private:
    CObjectPositions m_positions;
};
