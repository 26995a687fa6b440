// The coloured gradient mesh of a mesh fill: a colour per junction (none
// counts as black) and the rectangle that places the unit square in the
// holder's coordinates.
#pragma once

#include "model/mesh/ScanMesh.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>

class CRefColour;

class CFillMesh : public CScanMesh
{
    DECLARE_SERIAL(CFillMesh)
public:
    CFillMesh();
    ~CFillMesh() override;

    // 12, the scan mesh, the rectangle, then a colour object (or null) per
    // node in walking order. Older streams start with the mesh itself.
    void Serialize(CArchive& ar) override;
    void CopyFrom(const CMesh& other) override;
    void CopyFrom(const CScanMesh& other) override;
    // The net, the settings, the rectangle and the colours.
    virtual void CopyFrom(const CFillMesh& other);
    // Rectangles and junction colours alike.
    virtual bool IsEqual(const CFillMesh& other) const;
    using CScanMesh::IsEqual;

    // A new junction between a node and the next junction takes the colour
    // part way between theirs.
    void OnInsertJunction(CMesh_Node* node, int direction, double t, CMesh_Node* junction) override;
    void OnRemoveNode(CMesh_Node* node) override;
    bool IsFixedToRect() const override { return false; }
    // Bilinear meshes are cut by geometry only; the others also by colour
    // steps no larger than the quality allows.
    double GetMaxParametricDiff() const override;
    double GetParametricDiff(const CMesh_Node* a, const CMesh_Node* b) const override;
    int GetSamplesDimension() const override { return 3; }
    double GetJunctionValue(const CMesh_Node* node, int channel) const override;

    // Stores a copy; marks the mesh changed.
    void SetNodeColour(const CMesh_Node* node, const CRefColour& colour);
    // A copy of the node's colour, black when it has none.
    CRefColour GetNodeColour(const CMesh_Node* node) const;
    void ReleaseColours();
    // Each node colour in turn until the visitor answers false.
    bool ForEachColour(const std::function<bool(CRefColour&)>& visitor);

    const CRect& GetRect() const { return m_rect; }
    void SetRect(const CRect& rect) { m_rect = rect; }
    // True the first time an owner takes it from an archive.
    bool AdoptFromArchive() { return !std::exchange(m_adopted, true); }

private:
    std::map<const CMesh_Node*, std::unique_ptr<CRefColour>> m_colours;
    CRect m_rect;
    bool m_adopted { false };
};
