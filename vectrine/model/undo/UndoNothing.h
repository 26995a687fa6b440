// A record that changes nothing, for steps that must appear in the history.
#pragma once

#include "model/undo/UndoEvent.h"

class CUndoNothing : public CUndoEvent
{
public:
    CUndoNothing() : CUndoEvent(nullptr, -1) {}

    CUndoEvent* Undo() override { return new CUndoNothing; }
};
