// The record of a move by whole units, made as it moves the selected
// objects (one pass over them: each is recorded just before it moves). An
// object that a move back by the same units gives back byte for byte
// (CBaseDo::MovesBackExactly) keeps nothing and is moved back on undo; one
// that says how (CBaseDo::SavePlacement) keeps only what the move changes of
// it, put back on undo; any other keeps a copy of its state, as an edit
// record does. The record of the redo moves the objects again: the same move
// of the same state gives the same objects. Bounds and the selection's boxes
// that follow the move exactly are kept through all three, and the box with
// lines known before each is given back after the next.
#pragma once

#include <Kernel/LargeBlocks.h>
#include "model/objects/ObjectsForward.h"
#include "model/selection/Selection.h"
#include "model/undo/UndoEvent.h"

#include <atltypes.h>

#include <vector>

class CUndoMove : public CUndoEvent
{
public:
    // Moves the selected objects by the offset.
    CUndoMove(CSelection& selection, const CSize& offset);
    ~CUndoMove() override;

    CUndoEvent* Undo() override;
    // How many objects the record keeps a copy of, not their placement.
    int GetCopyCount() const { return static_cast<int>(m_copies.size()); }
    // How many objects it moves back, keeping nothing of them.
    int GetMovedBackCount() const;

private:
    CUndoMove(CVectrineDoc* pDoc, int spreadIndex, const CSize& offset);
    // Records the object before it moves; taking it from the holder given
    // rather than holding it again.
    void Record(CBaseDo* pObject, CBaseDoPtr* pHeld = nullptr);
    void ReservePlacements(size_t count);
    void FitPlacements();

    CBaseDoVector m_objects;
    CSize m_offset;
    // Undo puts the objects back; the redo's record moves them.
    bool m_bPutBack { true };
    // Whether objects may be moved back rather than recorded: not a lone
    // object, whose centre the move fixes.
    bool m_bMoveBack { false };
    // Per object: where its placement starts, or -1 with a copy kept (the
    // copies listed in the objects' order), -2 for the redo's move, or -3
    // for an object moved back. A move of a million objects fills eight
    // megabytes of it at once: mapped on large pages, it faults once every
    // two megabytes.
    LargeBlocks::BlockVector<long long> m_start;
    std::vector<double> m_placements;
    CBaseDoVector m_copies;
    // The boxes of a selection of the objects as the undo leaves them, when
    // known: what the selection had before the move, or before the undo
    // that made this record.
    CSelection::Boxes m_boxes;
};
