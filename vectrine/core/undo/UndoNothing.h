// A record that changes nothing, for steps that must appear in the history.
#pragma once

#include "core/undo/UndoEvent.h"

class CUndoNothing : public CUndoEvent
{
public:
    CUndoNothing() : CUndoEvent(nullptr, -1) {}

    CUndoEvent* Undo() override { return new CUndoNothing; }
};
