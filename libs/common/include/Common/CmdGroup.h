// One step of the command stack: the commands recorded between the outermost
// Open and Close, undone last to first and redone first to last.
#pragma once

#include "Cmd.h"

#include <Kernel/Ptr.h>

#include <vector>

class QCCmdGroup : public QCCmd
{
    DECLARE_DYNAMIC(QCCmdGroup)
public:
    explicit QCCmdGroup(const CString& description = CString());
    ~QCCmdGroup() override;

    // The group's own description when it has one, else that of its first
    // command that has one.
    CString GetDescription(int maxLength) const override;
    bool IsEdit() const override;
    bool IsSelectOnly() const override;
    bool CanUndo() const override;
    long GetSize() const override;
    bool CanClone() const override { return false; }
    void Undo() override;
    void Redo() override;
    QCCmd* Clone() const override { return nullptr; }

    void SetDescription(const CString& description);
    bool HasDescription() const;
    void Add(QCCmd* cmd);
    // Drops the last command without undoing it.
    void RemoveLast();
    void RemoveAll();
    int GetCount() const { return static_cast<int>(m_cmds.size()); }
    QCCmd* GetAt(int index) const { return m_cmds[static_cast<size_t>(index)]; }

private:
    CString m_description;
    std::vector<Kernel::CPtr<QCCmd>> m_cmds;
};
