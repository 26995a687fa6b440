// CCmdEditObject: swaps an object's state with a prepared one. A creator
// makes the new state as a changed copy of the object and hands the command
// to the document; every run (do, undo, redo) exchanges the object's
// present state with the held one.
#pragma once

#include "model/commands/CmdSelection.h"

#include "model/objects/ObjectsForward.h"

class CCmdEditObject : public CCmdSelection
{
    DECLARE_DYNAMIC(CCmdEditObject)
public:
    CCmdEditObject(CBaseDo* pState, CBaseDo* pTarget, const CString& description);
    ~CCmdEditObject() override;

    CString GetDescription(int maxLength) const override;
    bool CanMerge(const QCCmd*) const override { return false; }
    bool CanClone() const override { return false; }
    QCCmd* Clone() const override;
    void Do(CSelection& selection) override;
    void UndoOn(CSelection& selection) override;

private:
    void Swap();

    CBaseDoPtr m_state;
    CBaseDoPtr m_target;
    CString m_strDescription;
};
