// Walks over the document's objects for their text: the logical visitor
// hands each story of a text frame to a story visitor.
#pragma once

#include "core/ObjectVisitor.h"

namespace Story {
class CVisitorLogical;
}

class CStoryLogicalVisitor : public CObjectVisitor
{
public:
    explicit CStoryLogicalVisitor(Story::CVisitorLogical& logical) : m_logical(logical) {}
    // A filled object gives its frame's story; any other object its children.
    void VisitObject(CBaseDo* pObject) override;

private:
    Story::CVisitorLogical& m_logical;
};
