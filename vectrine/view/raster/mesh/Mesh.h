// A gradient mesh: a rectangular net of bezier patches over the unit square
// (y grows downwards). Subclasses give the nodes colours and scan the field
// (CScanMesh); the interactive editor's hooks come with the editor.
#pragma once

#include "view/raster/mesh/MeshNet.h"

#include <atltypes.h>

class CMesh_Node;
class Q2DMatrix3x3;

class CMesh : public CObject
{
    DECLARE_SERIAL(CMesh)
public:
    CMesh();
    ~CMesh() override;
    CMesh(const CMesh&) = delete;
    CMesh& operator=(const CMesh&) = delete;

    // The net stream, then 16.
    void Serialize(CArchive& ar) override;
    // Reads the mesh stream whose first value the caller has already read.
    void LoadAfter(CArchive& ar, DWORD firstValue);

    virtual void CopyFrom(const CMesh& other);
    // A regular net of rows x columns patches (both at least 1).
    virtual void Create(UINT rows, UINT columns);
    virtual void RemoveAll();
    virtual void Regularise();
    virtual CMesh* Clone() const;
    virtual CRect GetScreenRect() const { return CRect(); }
    virtual CRect GetReferenceRect() const { return CRect(); }

    // Edit notifications from the net.
    virtual void OnInsertSpline(CMesh_Node*, int, double) {}
    virtual void OnInsertJunction(CMesh_Node*, int, double, CMesh_Node*) {}
    virtual void PreDeleteSpline(CMesh_Node*, int) {}
    virtual void OnDeleteSpline(CMesh_Node*, int) {}
    virtual void OnRemoveNode(CMesh_Node*) {}
    // Border junctions stay on the unit square's sides.
    virtual bool IsFixedToRect() const { return true; }
    virtual void OnChanged() {}
    virtual bool IsEditable() const { return true; }

    // Junctions of a mesh fixed to its rectangle are held to the square.
    void SetNodePosition(CMesh_Node* node, double x, double y);
    // Every node through the matrix.
    void Transform(const Q2DMatrix3x3& matrix);

    CMesh_Net& GetNet() { return m_net; }
    const CMesh_Net& GetNet() const { return m_net; }
    bool IsChanged() const { return m_changed; }
    void ClearChanged() { m_changed = false; }

protected:
    CMesh_Net m_net;
    bool m_changed { false };
};
