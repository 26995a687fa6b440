// Replaces the selection by the glyphs of another story (pasted or dropped
// text), each keeping its own attributes; afterwards the selection is the
// inserted text. The other story is read from outside bytes by the caller's
// importer, which refuses damaged data, so a command is only ever made of a
// whole story.
#pragma once

#include "Cmd.h"

namespace Story {

class CCmdInsertStory : public CCmdWithSelection
{
public:
    explicit CCmdInsertStory(CStory* pInserted);
    ~CCmdInsertStory() override;
    QCCmd* Clone() const override { return new CCmdInsertStory(m_inserted); }
    // The story whose glyphs go in.
    CStory* GetInserted() const { return m_inserted; }

protected:
    void Apply(CSelection& selection) override;
    void Unapply(CSelection& selection) override;

private:
    Kernel::CPtr<CStory> m_inserted;
    int m_first { 0 };
    int m_insertedEnd { 0 };
    Kernel::CPtr<CStory> m_removed;  // the replaced text with its attributes
};

} // namespace Story
