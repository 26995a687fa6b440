// CCmdEditLinkedColour: gives a linked entry of a document's colour table a
// new colour. Every linked colour of the document that followed the old
// colour follows the new one, and every table entry linked to the same
// source takes the new colour with its own tint. The command keeps the
// document it was made for and works on that one alone, whichever document
// is active when it is undone or redone.
#pragma once

#include "model/colour/LinkedColour.h"

#include <Common/Cmd.h>
#include <Kernel/Ptr.h>

#include <memory>

class CColourTableVn;
class CVectrineDoc;

class CCmdEditLinkedColour : public QCCmd
{
    DECLARE_DYNAMIC(CCmdEditLinkedColour)
public:
    CCmdEditLinkedColour(CVectrineDoc& doc, int index, const CLinkedColour& colour);
    ~CCmdEditLinkedColour() override;

    CString GetDescription(int maxLength) const override;
    bool IsEdit() const override { return true; }
    bool IsSelectOnly() const override { return false; }
    bool CanUndo() const override { return true; }
    bool CanMerge(const QCCmd*) const override { return false; }
    void Merge(QCCmd*) override {}
    bool CanClone() const override { return false; }
    QCCmd* Clone() const override { return nullptr; }
    void BaseDo(CObject*) override { Redo(); }
    void Redo() override;
    void Undo() override;

    CVectrineDoc& GetDocument() const { return m_doc; }

private:
    // Everything that followed from follows to; matching table entries keep
    // their tints.
    void Relink(const CLinkedColour& from, const CLinkedColour& to);

    CVectrineDoc& m_doc;
    Kernel::CPtr<CColourTableVn> m_pTable;
    int m_index;
    CLinkedColour m_new;
    std::unique_ptr<CLinkedColour> m_pOld;
};
