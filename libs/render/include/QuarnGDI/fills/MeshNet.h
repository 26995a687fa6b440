// CMeshNet: the net of a mesh fill: a grid of nodes, across x down, each with
// a position (document units) and a colour. Neighbouring nodes bound the
// patches; each patch is drawn as two triangles whose colours blend between
// their corners. Nodes are numbered row by row from the top left.
#pragma once
#include <Q2DDblPoint.h>
#include <atltypes.h>
#include <memory>
#include <vector>
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

class CMeshNet {
public:
    CMeshNet();
    CMeshNet(const CMeshNet &other);
    CMeshNet &operator=(const CMeshNet &other);
    ~CMeshNet();

    // across x down nodes (each at least 2, at most 64) spread evenly over
    // the box, all white.
    void Create(const CRect &box, int across, int down);
    void RemoveAll();

    int GetAcross() const { return m_across; }
    int GetDown() const { return m_down; }
    int GetNodeCount() const { return m_across * m_down; }
    const Q2DDblPoint &GetNodePosition(int i) const { return m_nodes[static_cast<size_t>(i)].pos; }
    void SetNodePosition(int i, const Q2DDblPoint &pos) { m_nodes[static_cast<size_t>(i)].pos = pos; }
    const CColour *GetNodeColour(int i) const { return m_nodes[static_cast<size_t>(i)].colour.get(); }
    CColour *GetNodeColour(int i) { return m_nodes[static_cast<size_t>(i)].colour.get(); }
    // Keeps a copy (null: white).
    void SetNodeColour(int i, const CColour *pColour);

    // The smallest rectangle of doubles (left, top, right, bottom) holding every node.
    void GetBounds(double &left, double &top, double &right, double &bottom) const;
    void Transform(const Q2DLtBase &t);
    void Accept(CColourVisitor &visitor);

    bool operator==(const CMeshNet &other) const;
    bool operator!=(const CMeshNet &other) const { return !(*this == other); }
    UINT GetHash() const;
    // Own schema, across, down, then each node's position and colour object.
    void Serialize(CArchive &ar);

private:
    struct Node {
        Q2DDblPoint pos;
        std::unique_ptr<CColour> colour;
    };
    int m_across { 0 };
    int m_down { 0 };
    std::vector<Node> m_nodes;
};

}  // namespace QuarnGDI
