/*
 * Keeps the undo and redo history as two sequences of command groups, the step nearest to the
 * current state at the back of each. Open and Close nest, and the commands added between them
 * collect in one group, which the outermost Close hands to Commit. Undo and Redo move a step from
 * one sequence to the other under a busy mark, so that whatever the commands open or add meanwhile
 * is not recorded. Each step carries the state number that ChangeCount reports while it is the
 * newest.
 */
#include "Common/CmdStack.h"

#include <afx.h>

#include <algorithm>

// Marks the stack as undoing or redoing for a scope, so that the groups the
// commands open meanwhile record nothing.
class QCCmdStack::CBusy
{
public:
    explicit CBusy(QCCmdStack& stack) : m_stack(stack)
    {
        m_stack.m_busy = true;
        m_stack.m_busyDepth = 0;
    }
    ~CBusy()
    {
        // Undo, Redo and Abandon all refuse to start while the stack is busy, so these scopes do
        // not nest and a plain reset is enough.
        m_stack.m_busy = false;
        m_stack.m_busyDepth = 0;
    }
    CBusy(const CBusy&) = delete;
    CBusy& operator=(const CBusy&) = delete;

private:
    QCCmdStack& m_stack;
};

QCCmdStack::QCCmdStack(int capacity) : m_capacity(std::max(capacity, 0)), m_levels(m_capacity) {}

QCCmdStack::~QCCmdStack() = default;

void QCCmdStack::Open(LPCTSTR description)
{
    if (m_busy) {
        // Counted apart from m_depth, so that pairs opened by a running command balance without
        // touching the recording depth.
        ++m_busyDepth;
        return;
    }
    // The outermost call creates the group. An inner description is taken only if the group has
    // none yet, so the first one given wins.
    if (m_depth++ == 0)
        m_open = new QCCmdGroup(description ? CString(description) : CString());
    else if (description && *description && !m_open->HasDescription())
        m_open->SetDescription(description);
}

void QCCmdStack::Close()
{
    if (m_busy) {
        if (m_busyDepth > 0)
            --m_busyDepth;
        return;
    }
    if (m_depth == 0)
        return;
    if (--m_depth == 0) {
        Kernel::CPtr<QCCmdGroup> group = m_open;
        m_open.Reset();
        Commit(group);
    }
}

void QCCmdStack::Add(const Kernel::CPtr<QCCmd>& cmd)
{
    if (!cmd || m_busy)
        return;
    Open();
    m_open->Add(cmd);
    Close();
}

bool QCCmdStack::AddDo(const Kernel::CPtr<QCCmd>& cmd, CObject* target)
{
    if (!cmd || !cmd->CanBaseDo(target))
        return false;
    // A command issued during an undo or redo is still performed, but leaves no record.
    if (m_busy) {
        cmd->BaseDo(target);
        return true;
    }
    // A reference of its own keeps the command alive even if BaseDo makes the caller let go of the
    // pointer passed in.
    Kernel::CPtr<QCCmd> hold = cmd;
    Open();
    // Recorded before it runs, so that commands BaseDo adds in turn come after it in the same
    // group.
    m_open->Add(hold);
    try {
        hold->BaseDo(target);
    } catch (...) {
        // Not performed as a whole: it cannot be undone either.
        m_open->RemoveLast();
        Close();
        throw;
    }
    Close();
    return true;
}

void QCCmdStack::Abandon()
{
    // Takes back what the open group has done but leaves the group open and empty. The caller
    // still owes its Close, and Commit then ignores the empty group.
    if (m_busy || m_depth == 0 || m_open->GetCount() == 0)
        return;
    Kernel::CPtr<QCCmdGroup> group = m_open;
    try {
        CBusy busy(*this);
        group->Undo();
    } catch (...) {
        group->RemoveAll();
        Reset();
        throw;
    }
    group->RemoveAll();
}

void QCCmdStack::Clear()
{
    // Must come before the steps go, because ChangeCount reads the newest one. Emptying the
    // history thus does not look like a change.
    m_baseState = ChangeCount();
    m_undo.clear();
    m_redo.clear();
}

bool QCCmdStack::Undo()
{
    if (!CanUndo(0))
        return false;
    Step step = std::move(m_undo.back());
    m_undo.pop_back();
    try {
        CBusy busy(*this);
        step.cmds->Undo();
    } catch (...) {
        // A step undone halfway matches no recorded state, so both sides are dropped and a new
        // state number is taken.
        Reset();
        throw;
    }
    // The step keeps its number: with states 5 and 6, an undo makes ChangeCount report 5 and a
    // redo 6 again.
    m_redo.push_back(std::move(step));
    return true;
}

bool QCCmdStack::Redo()
{
    if (!CanRedo(0))
        return false;
    Step step = std::move(m_redo.back());
    m_redo.pop_back();
    try {
        CBusy busy(*this);
        step.cmds->Redo();
    } catch (...) {
        Reset();
        throw;
    }
    m_undo.push_back(std::move(step));
    // Needed after the limit was lowered: with a limit of 1 and one step on each side, a redo
    // would leave two to undo.
    Trim();
    return true;
}

bool QCCmdStack::Repeat(CObject* target)
{
    if (!CanRepeat(target))
        return false;
    Kernel::CPtr<QCCmd> copy = GetRepeat()->Clone();
    return copy && AddDo(copy, target);
}

bool QCCmdStack::CanUndo(int index) const
{
    return !m_busy && m_depth == 0 && index >= 0 && index < UndoSize();
}

bool QCCmdStack::CanRedo(int index) const
{
    return !m_busy && m_depth == 0 && index >= 0 && index < RedoSize();
}

bool QCCmdStack::CanRepeat(CObject* target) const
{
    const QCCmd* cmd = GetRepeat();
    return cmd && cmd->CanClone() && cmd->CanRepeat(target);
}

QCCmdGroup* QCCmdStack::GetUndo(int index) const
{
    if (index < 0 || index >= UndoSize())
        return nullptr;
    // Index 0 is the newest step: of three steps, index 2 reads element 0.
    return m_undo[m_undo.size() - 1 - static_cast<size_t>(index)].cmds;
}

QCCmdGroup* QCCmdStack::GetRedo(int index) const
{
    if (index < 0 || index >= RedoSize())
        return nullptr;
    return m_redo[m_redo.size() - 1 - static_cast<size_t>(index)].cmds;
}

QCCmd* QCCmdStack::GetRepeat() const
{
    // Anything waiting to be redone rules out a repeat, as does a last step of several commands.
    if (m_busy || m_depth > 0 || m_undo.empty() || !m_redo.empty())
        return nullptr;
    const QCCmdGroup* last = m_undo.back().cmds;
    return last->GetCount() == 1 ? last->GetAt(0) : nullptr;
}

void QCCmdStack::SetStackSize(int levels)
{
    m_levels = std::clamp(levels, 0, m_capacity);
    Trim();
}

long QCCmdStack::ChangeCount() const
{
    return m_undo.empty() ? m_baseState : m_undo.back().state;
}

void QCCmdStack::Commit(Kernel::CPtr<QCCmdGroup> group)
{
    if (group->GetCount() == 0)
        return;
    // Older steps cannot be reached past a group that cannot be undone, so the history starts
    // again from a new base state.
    if (!group->CanUndo()) {
        m_undo.clear();
        m_redo.clear();
        m_baseState = NewState();
        return;
    }
    // Two single commands without descriptions may become one step. Nothing may be waiting for
    // redo, since such steps build on the state the last one left.
    if (group->GetCount() == 1 && !m_undo.empty() && m_redo.empty() && !group->HasDescription()) {
        Step& last = m_undo.back();
        QCCmd* newer = group->GetAt(0);
        if (last.cmds->GetCount() == 1 && !last.cmds->HasDescription() && last.cmds->GetAt(0)->CanMerge(newer)) {
            last.cmds->GetAt(0)->Merge(newer);
            last.state = NewState();
            return;
        }
    }
    m_redo.clear();
    m_undo.push_back(Step { std::move(group), NewState() });
    Trim();
}

void QCCmdStack::Trim()
{
    const auto levels = static_cast<size_t>(m_levels);
    while (m_undo.size() > levels) {
        // Undoing all that remains leads to the state the dropped step had produced. With states
        // 4, 5, 6 and a limit of 2, the base becomes 4.
        m_baseState = m_undo.front().state;
        m_undo.pop_front();
    }
    // The front holds the redo steps farthest from the current state, so the nearest ones survive.
    if (m_redo.size() > levels)
        m_redo.erase(m_redo.begin(), m_redo.begin() + static_cast<std::ptrdiff_t>(m_redo.size() - levels));
}

void QCCmdStack::Reset()
{
    m_undo.clear();
    m_redo.clear();
    m_baseState = NewState();
}
