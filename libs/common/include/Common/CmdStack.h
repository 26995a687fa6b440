// The undo history of a document. Open and Close pairs nest; everything added
// between the outermost pair is one step. Open and Close called by commands
// while they are undone or redone record nothing.
//
// The change counter names the state the history stands at: it changes with
// every recorded, merged, undone or redone step, and returns to an earlier
// value exactly when undo or redo return to that state. Clearing the history
// keeps it, since the document itself does not change.
#pragma once

#include "CmdGroup.h"

#include <Kernel/Ptr.h>

#include <deque>
#include <vector>

class QCCmdStack
{
public:
    // capacity: the most levels SetStackSize may ask for; also the first size.
    explicit QCCmdStack(int capacity = 1000);
    ~QCCmdStack();
    QCCmdStack(const QCCmdStack&) = delete;
    QCCmdStack& operator=(const QCCmdStack&) = delete;

    // description: the text of the step (null for none); an inner group's
    // text is used when the outer one has none.
    void Open(LPCTSTR description = nullptr);
    // An unmatched Close is ignored. Closing the outermost group records its
    // commands as one step, folds it into the previous step when both are
    // single commands that agree to merge, or records nothing when it is empty.
    void Close();
    bool IsOpen() const { return m_depth > 0; }

    // A command already performed. Outside a group it is a step of its own.
    void Add(const Kernel::CPtr<QCCmd>& cmd);
    // Performs the command on target and records it; false (nothing done)
    // when it cannot be done on target.
    bool AddDo(const Kernel::CPtr<QCCmd>& cmd, CObject* target);
    // Undoes what the open group holds so far and drops it; the group stays
    // open for its Close.
    void Abandon();
    // Forgets the history; the open group, if any, is kept.
    void Clear();

    // Each acts on one step and is refused (false) while a group is open or
    // a step is being undone or redone.
    bool Undo();
    bool Redo();
    // Performs a copy of the last step's command on target as a new step.
    bool Repeat(CObject* target);

    bool CanUndo(int index = 0) const;
    bool CanRedo(int index = 0) const;
    bool CanRepeat(CObject* target) const;
    int UndoSize() const { return static_cast<int>(m_undo.size()); }
    int RedoSize() const { return static_cast<int>(m_redo.size()); }
    // Index 0 is the step Undo or Redo acts on next; null outside the list.
    QCCmdGroup* GetUndo(int index) const;
    QCCmdGroup* GetRedo(int index) const;
    // The command Repeat would copy: the only command of the last step, when
    // nothing has been undone since.
    QCCmd* GetRepeat() const;

    // Levels of undo kept, 0..capacity; the oldest steps go first.
    void SetStackSize(int levels);
    int GetStackSize() const { return m_levels; }
    int GetCapacity() const { return m_capacity; }

    long ChangeCount() const;

private:
    struct Step {
        Kernel::CPtr<QCCmdGroup> cmds;
        long state;
    };
    class CBusy;

    void Commit(Kernel::CPtr<QCCmdGroup> group);
    void Trim();
    // After a failure part-way through a step the document's state is no
    // longer one the history knows: forget it and name a new state.
    void Reset();
    long NewState() { return ++m_lastState; }

    int m_capacity;
    int m_levels;
    int m_depth { 0 };
    int m_busyDepth { 0 };
    bool m_busy { false };
    Kernel::CPtr<QCCmdGroup> m_open;
    std::deque<Step> m_undo;  // oldest first
    std::vector<Step> m_redo;  // the next to redo last
    long m_baseState { 0 };  // the state before the oldest step kept
    long m_lastState { 0 };
};
