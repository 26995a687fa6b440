// CCmdSelection: a command on a set of selected objects. It keeps a copy of
// the selection it was performed on and repeats its work on that copy for
// undo and redo, so later selection changes never redirect it.
#pragma once

#include <Common/Cmd.h>

#include <memory>

class CSelection;

class CCmdSelection : public QCCmd
{
    DECLARE_DYNAMIC(CCmdSelection)
public:
    ~CCmdSelection() override;

    bool CanBaseDo(CObject* target) const override;
    bool CanUndo() const override { return true; }
    void BaseDo(CObject* target) override;
    void Undo() override;
    void Redo() override;
    void Merge(QCCmd*) override {}

    virtual bool CanDoOn(const CSelection& selection) const;
    virtual void DoOnSelection(CSelection& selection);
    // Brackets the operation by the begin and end of an edit.
    virtual void ApplyBracketed(CSelection& selection, void (CCmdSelection::*operation)(CSelection&));
    virtual void Do(CSelection& selection) = 0;
    virtual void UndoOn(CSelection&) {}

    // Same class and the same remembered objects in the same order.
    bool IsSameKindAndSelection(const QCCmd* other) const;
    CSelection* GetRememberedSelection() const { return m_pSelection.get(); }

protected:
    CCmdSelection() = default;

private:
    void Replay(void (CCmdSelection::*operation)(CSelection&));

    std::unique_ptr<CSelection> m_pSelection;
    bool m_bOwnSelection { false };
};
