// The command that puts one undo record on the document's command stack.
// Undo and redo are the same step: the record is performed, deleted, and the
// record of the opposite change it returns takes its place.
#pragma once

#include <Common/Cmd.h>

#include <afxstr.h>

#include <memory>

class CUndoEvent;

class CCmdUndoEvent : public QCCmd
{
    DECLARE_DYNAMIC(CCmdUndoEvent)
public:
    // Takes the record; the description (null for none) is copied.
    CCmdUndoEvent(CUndoEvent* pEvent, const CString* pDescription);
    ~CCmdUndoEvent() override;

    CString GetDescription(int maxLength) const override;
    bool CanUndo() const override { return true; }
    bool IsEdit() const override { return true; }
    bool IsSelectOnly() const override { return false; }
    bool CanMerge(const QCCmd*) const override { return false; }
    bool CanClone() const override { return false; }
    void Undo() override { Perform(); }
    void Redo() override { Perform(); }
    QCCmd* Clone() const override { return nullptr; }

    CUndoEvent* GetEvent() const { return m_pEvent.get(); }

private:
    void Perform();

    std::unique_ptr<CUndoEvent> m_pEvent;
    CString m_strDescription;
};
