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
