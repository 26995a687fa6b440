/*
 * Makes a list of commands act as one, so that they are undone and redone together. Its answers
 * are combined from the members': one edit makes the group an edit, while undoing needs the
 * consent of all.
 */
#include "Common/CmdGroup.h"

#include <afx.h>

IMPLEMENT_DYNAMIC(QCCmdGroup, QCCmd)

QCCmdGroup::QCCmdGroup(const CString& description) : m_description(description) {}

QCCmdGroup::~QCCmdGroup() = default;

CString QCCmdGroup::GetDescription(int maxLength) const
{
    if (!m_description.IsEmpty())
        return Shorten(m_description, maxLength);
    // Without a description of its own, the group takes the first member text that isn't empty.
    for (const auto& cmd : m_cmds) {
        CString text = cmd->GetDescription(maxLength);
        if (!text.IsEmpty())
            return text;
    }
    return CString();
}

bool QCCmdGroup::IsEdit() const
{
    for (const auto& cmd : m_cmds)
        if (cmd->IsEdit())
            return true;
    return false;
}

bool QCCmdGroup::IsSelectOnly() const
{
    for (const auto& cmd : m_cmds)
        if (!cmd->IsSelectOnly())
            return false;
    // An empty group is not select-only, although CanUndo answers true for it.
    return !m_cmds.empty();
}

bool QCCmdGroup::CanUndo() const
{
    for (const auto& cmd : m_cmds)
        if (!cmd->CanUndo())
            return false;
    return true;
}

long QCCmdGroup::GetSize() const
{
    long size = 0;
    for (const auto& cmd : m_cmds)
        size += cmd->GetSize();
    return size;
}

void QCCmdGroup::Undo()
{
    // Undone last to first, since a later command may build on what an earlier one did.
    for (auto it = m_cmds.rbegin(); it != m_cmds.rend(); ++it)
        (*it)->Undo();
}

void QCCmdGroup::Redo()
{
    for (const auto& cmd : m_cmds)
        cmd->Redo();
}

void QCCmdGroup::SetDescription(const CString& description)
{
    m_description = description;
}

bool QCCmdGroup::HasDescription() const
{
    return !m_description.IsEmpty();
}

void QCCmdGroup::Add(QCCmd* cmd)
{
    // Null is dropped here, so the loops above can call each member unchecked.
    if (cmd)
        m_cmds.emplace_back(cmd);
}

void QCCmdGroup::RemoveLast()
{
    if (!m_cmds.empty())
        m_cmds.pop_back();
}

void QCCmdGroup::RemoveAll()
{
    m_cmds.clear();
}
