// One selected curve node, addressed by position: the object's index in the
// selection, the sub-curve's index in that object's curves and the point's
// index in the sub-curve. A -1 curve or node stands for any at that level.
#pragma once

struct NodeRef
{
    int object { 0 };
    int curve { -1 };
    int node { -1 };

    bool IsSameAs(const NodeRef& other) const
    {
        return object == other.object && curve == other.curve && node == other.node;
    }
};

// The list's order: a -1 part compares equal to every value at its level, so
// (object, -1, -1) is equivalent to every node of that object.
inline bool operator<(const NodeRef& a, const NodeRef& b)
{
    if (a.object != b.object)
        return a.object < b.object;
    if (a.curve != -1 && b.curve != -1 && a.curve != b.curve)
        return a.curve < b.curve;
    if (a.curve != b.curve)
        return false;
    return a.node != -1 && b.node != -1 && a.node < b.node;
}
