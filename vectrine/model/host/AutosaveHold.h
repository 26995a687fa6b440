// What export and printing ask of a document's recovery copies while they
// work: no copy is written until every hold is let go. The recovery copy
// that the user interface makes for a document (DocumentParts) has it.
#pragma once

class IAutosaveHold
{
public:
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    virtual int GetSuspendCount() const = 0;

protected:
    ~IAutosaveHold() = default;
};

// Holds the recovery copy (when there is one) for the life of the scope.
class CAutosaveHoldScope
{
public:
    explicit CAutosaveHoldScope(IAutosaveHold* hold) : m_pHold(hold)
    {
        if (m_pHold != nullptr)
            m_pHold->Suspend();
    }
    ~CAutosaveHoldScope()
    {
        if (m_pHold != nullptr)
            m_pHold->Resume();
    }
    CAutosaveHoldScope(const CAutosaveHoldScope&) = delete;
    CAutosaveHoldScope& operator=(const CAutosaveHoldScope&) = delete;

private:
    IAutosaveHold* m_pHold;
};
