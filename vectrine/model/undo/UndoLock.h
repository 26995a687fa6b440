// Objects whose locked state changed, each with the state it had before.
#pragma once

#include "model/base/ArrayShort.h"
#include "model/objects/ObjectsForward.h"
#include "model/undo/UndoEvent.h"

class CUndoLock : public CUndoEvent
{
public:
    CUndoLock(CVectrineDoc* pDoc, int spreadIndex);
    ~CUndoLock() override;

    CUndoEvent* Undo() override;
    // Records the object and whether it is locked now.
    void Add(CBaseDo* pObject) override;

    int GetCount() const { return static_cast<int>(m_objects.size()); }

private:
    CBaseDoVector m_objects;
    CArrayShort m_locked;
};
