// Walks over the document's objects for their text: the logical visitor
// hands each story of a text frame to a story visitor.
#pragma once

#include "model/objects/ObjectVisitor.h"

class CDoContainer;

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

// Counts the objects of a list that grant a story permission of one kind
// (CBaseDo::HasStoryPermission). A child container that grants it itself is
// not one object but its own children counted the same way, so a group of
// two texts counts as two. The plain entry counts the objects that hold text
// (kind 2).
class CStoryPermissionCounter : public CObjectVisitor
{
public:
    explicit CStoryPermissionCounter(int kind = 2) : m_kind(kind) {}
    static int Count(const CDoContainer& list, int kind = 2);
    void VisitWholeObject(CBaseDo* pObject) override;
    int GetCount() const { return m_count; }

private:
    int m_kind;
    int m_count { 0 };
};

class CFilledDo;
class CTextAtt;

// Hands each filled object of a walk that holds a story, with its frame, to
// VisitStory; any other object is opened.
class CStoryVisitor : public CObjectVisitor
{
public:
    void VisitObject(CBaseDo* pObject) override;

protected:
    virtual void VisitStory(CFilledDo& object, CTextAtt& frame) = 0;
};

// Counts the stories of a walk.
class CStoryCounter : public CStoryVisitor
{
public:
    int GetCount() const { return m_count; }

protected:
    void VisitStory(CFilledDo&, CTextAtt&) override { ++m_count; }

private:
    int m_count { 0 };
};
