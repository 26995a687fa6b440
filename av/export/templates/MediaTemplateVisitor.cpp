/*
 * Two templates hold the walking code once for const and writable trees, and the visitor's methods
 * only choose the node type. Walk goes down by itself, level by level through the virtual
 * Traverse, while Children makes a single pass and leaves any further descent to the visits.
 */
#include "export/templates/MediaTemplateVisitor.h"

#include "export/templates/MediaTemplate.h"
#include "export/templates/MediaTemplates.h"

namespace QuarnAV {

namespace {

template <class Node, class Visitor>
Visit_Result Walk(Visitor& visitor, Node* node, int depth)
{
    if (!node)
        return Visit_Continue;
    const Visit_Result result = node->Accept(visitor);
    if (result == Visit_Stop)
        return Visit_Stop;
    // A skip ends here as Visit_Continue, so the siblings are still visited. Depth drops by one
    // per level: 1 reaches the children with 0 and ends there, while -1 becomes -2, -3 and so on
    // and never meets 0.
    if (result == Visit_SkipChildren || depth == 0)
        return Visit_Continue;
    // The next sibling is taken first: a visit may remove the child.
    for (Node* child = node->GetFirstChild(); child;) {
        Node* next = child->GetNextSibling();
        if (visitor.Traverse(child, depth - 1) == Visit_Stop)
            return Visit_Stop;
        child = next;
    }
    return Visit_Continue;
}

template <class Node, class Visitor>
Visit_Result Children(Visitor& visitor, Node* node)
{
    if (!node)
        return Visit_Continue;
    for (Node* child = node->GetFirstChild(); child;) {
        Node* next = child->GetNextSibling();
        // A stop ends only this pass and is not handed to the caller, so a container that visits
        // its children this way does not stop the walk around it.
        if (child->Accept(visitor) == Visit_Stop)
            break;
        child = next;
    }
    return Visit_Continue;
}

} // namespace

Visit_Result CMediaTemplateVisitor::Traverse(const CMediaTemplate* node, int depth)
{
    // The cast selects the overload for CMediaTemplateObject; without it this method would call
    // itself without end. It needs the full class definition, since the visitor's header only
    // declares the class.
    return Traverse(static_cast<const CMediaTemplateObject*>(node), depth);
}

Visit_Result CMediaTemplateVisitor::Traverse(CMediaTemplate* node, int depth)
{
    return Traverse(static_cast<CMediaTemplateObject*>(node), depth);
}

Visit_Result CMediaTemplateVisitor::Traverse(const CMediaTemplates* node, int depth)
{
    return Traverse(static_cast<const CMediaTemplateObject*>(node), depth);
}

Visit_Result CMediaTemplateVisitor::Traverse(CMediaTemplates* node, int depth)
{
    return Traverse(static_cast<CMediaTemplateObject*>(node), depth);
}

Visit_Result CMediaTemplateVisitor::Traverse(const CMediaTemplateObject* node, int depth)
{
    return Walk(*this, node, depth);
}

Visit_Result CMediaTemplateVisitor::Traverse(CMediaTemplateObject* node, int depth)
{
    return Walk(*this, node, depth);
}

Visit_Result CMediaTemplateVisitor::VisitChildren(const CMediaTemplateObject* node)
{
    return Children(*this, node);
}

Visit_Result CMediaTemplateVisitor::VisitChildren(CMediaTemplateObject* node)
{
    return Children(*this, node);
}

} // namespace QuarnAV
