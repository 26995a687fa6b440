// What the display list editor's Elements page does to its copy of a chain's
// elements: shows them four at a time, moves the selected one left or right,
// deletes it (never the last one left), and undoes and redoes those steps.
// Each step records the step that undoes it; a new step after an undo
// forgets the steps that could be redone.
#pragma once

#include "model/objects/BaseDo.h"

#include <Kernel/Ptr.h>

#include <memory>
#include <vector>

class CDisplayList;

class CDisplayListEditModel
{
public:
    enum Kind { None = 0, ShiftLeft = 1, Delete = 2, Insert = 3, ShiftRight = 4 };
    struct UndoEvent {
        int kind { None };
        int index { 0 };
        Kernel::CPtr<CBaseDo> object;
    };
    static constexpr int kCells = 4;

    explicit CDisplayListEditModel(const CDisplayList& list);
    ~CDisplayListEditModel();

    const CDisplayList& GetWorkingList() const { return *m_working; }
    int GetCount() const;
    int GetFirstShown() const { return m_first; }
    int GetSelectedCell() const { return m_selected; }
    // A cell holding an element; others are not taken.
    void SelectCell(int cell);
    // The element shown in a cell, null when the cell is empty.
    CBaseDo* GetCellObject(int cell) const;
    // The first element shown, kept within 0 .. count - 4.
    void ScrollTo(int first);
    int GetScrollLimit() const;

    bool CanShiftLeft() const;
    bool CanShiftRight() const;
    bool CanDelete() const;
    bool CanUndo() const;
    bool CanRedo() const;
    void Do(Kind kind);
    void Undo();
    void Redo();

    // The target's elements become copies of the working list's.
    void CommitTo(CDisplayList& target) const;

private:
    UndoEvent Apply(const UndoEvent& event);
    void KeepSelectionShown();

    std::unique_ptr<CDisplayList> m_working;
    std::vector<UndoEvent> m_undo;
    int m_position { -1 };
    std::vector<Kernel::CPtr<CBaseDo>> m_held;
    int m_selected { 0 };
    int m_first { 0 };
};
