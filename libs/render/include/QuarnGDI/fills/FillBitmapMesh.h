// CFillBitmapMesh: a mesh fill being built or edited: a net of coloured nodes
// laid over its box. It is drawn through a picture of the net made at the
// resolution it is shown at (hence the name); outside the net the colours of
// its edge continue. New ones hold no net; Create lays one over the box.
#pragma once
#include "Fill.h"
#include "MeshNet.h"

namespace QuarnGDI {

class CFillBitmapMesh : public CFill {
    DECLARE_SERIAL(CFillBitmapMesh)
public:
    CFillBitmapMesh();
    CFillBitmapMesh(const CFillBitmapMesh &other);
    ~CFillBitmapMesh() override;

    const CRect &GetBox() const { return m_box; }
    void SetBox(const CRect &box) { m_box = box; }
    // A net of across x down nodes over the box.
    void Create(int across, int down) { m_net.Create(m_box, across, down); }
    const CMeshNet &GetNet() const { return m_net; }
    CMeshNet &GetNet() { return m_net; }
    void SetNodeColour(int node, const CColour &colour) { m_net.SetNodeColour(node, &colour); }

    CFill *Clone() const override { return new CFillBitmapMesh(*this); }
    bool operator==(const CFill &other) const override;
    UINT GetHash() const override;
    // The box, and the net stretched with it.
    void SetDefaultControls(const CRect &rect) override;
    void Transform(const Q2DLtBase &t) override;
    void Accept(CColourVisitor &visitor) override;
    std::unique_ptr<CFillPainter> CreatePainter(const CPaintSetup &setup) const override;
    void Serialize(CArchive &ar) override;

private:
    CRect m_box;
    CMeshNet m_net;
};

}  // namespace QuarnGDI
