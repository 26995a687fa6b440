// A fill that colours the object with a gradient mesh whose junctions carry
// colours, placed over the mesh rectangle.
#pragma once

#include "model/fills/WinDEFill.h"

class CFillMesh;

class WinDEFillMesh : public WinDEFill
{
    DECLARE_SERIAL(WinDEFillMesh)
public:
    WinDEFillMesh() : WinDEFill(FillKind_Mesh) {}
    ~WinDEFillMesh() override;

    // Base, then the mesh as an object (may be null).
    void Serialize(CArchive& ar) override;

    bool IsMeshFill() const override { return true; }
    // Stores the rectangle without moving the nodes.
    void FromRelative(const CRect& rect) override { SetMeshRect(rect); }
    // Moves every node so it keeps its place in the holder's space; true
    // only when the rectangle was already this one.
    bool RemapMeshRect(const CRect& rect) override;
    // The rectangle follows the map; the nodes follow it relative to the new
    // rectangle unless it only scales (positively) and moves.
    void Transform(const CLtBase& map) override;
    // The mesh over its rectangle at quality 8.
    void Render(Kernel::CBaseBitmap* bitmap, bool asStrip, bool useGeometry, bool reuseCache) override;
    // A deep copy of the other fill's mesh.
    void CopyFrom(const WinDEFill& other) override;
    bool IsEqual(const WinDEFill& other) const override;
    bool ForEachColour(const ColourVisitor& visitor) override;

    void SetMeshRect(const CRect& rect);
    // Takes the mesh (null for none).
    void SetMesh(CFillMesh* mesh);
    CFillMesh* GetMesh() const { return m_mesh; }

private:
    CFillMesh* m_mesh { nullptr };
};
