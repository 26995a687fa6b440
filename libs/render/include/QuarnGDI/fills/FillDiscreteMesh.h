// CFillDiscreteMesh: the mesh fill objects carry: a copy of a finished net
// (SetMesh), drawn like the bitmap mesh it came from.
#pragma once
#include "Fill.h"
#include "MeshNet.h"

namespace QuarnGDI {

class CFillDiscreteMesh : public CFill {
    DECLARE_SERIAL(CFillDiscreteMesh)
public:
    CFillDiscreteMesh();
    CFillDiscreteMesh(const CFillDiscreteMesh &other);
    ~CFillDiscreteMesh() override;

    // Takes a copy of the mesh's net.
    void SetMesh(const CFillBitmapMesh &mesh);
    const CMeshNet &GetNet() const { return m_net; }
    CMeshNet &GetNet() { return m_net; }

    CFill *Clone() const override { return new CFillDiscreteMesh(*this); }
    bool operator==(const CFill &other) const override;
    UINT GetHash() const override;
    // A 4 x 4 white net over the rectangle when there is none, else the net stretched into it.
    void SetDefaultControls(const CRect &rect) override;
    void Transform(const Q2DLtBase &t) override;
    void Accept(CColourVisitor &visitor) override;
    std::unique_ptr<CFillPainter> CreatePainter(const CPaintSetup &setup) const override;
    void Serialize(CArchive &ar) override;

private:
    CMeshNet m_net;
};

}  // namespace QuarnGDI
