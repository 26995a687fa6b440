// The four edge curves around one mesh patch and the Coons surface they
// bound. Edges: 0 top and 1 bottom (along u), 2 left and 3 right (along v);
// (u, v) = (0, 0) at the top-left junction.
#pragma once

#include "model/mesh/MeshCurve.h"

#include <Q2DDblQuad.h>

class CMesh_Patch : public CObject
{
public:
    CMesh_Patch() = default;
    CMesh_Patch(const CMesh_Patch& other) : CObject() { *this = other; }
    CMesh_Patch& operator=(const CMesh_Patch& other);

    // The patch whose top-left junction is the given one, u along the
    // direction and v along the direction turned clockwise.
    bool Build(const CMesh_Node* junction, int direction);

    const CMesh_Curve& GetEdge(int i) const { return m_edges[i]; }
    CMesh_Curve& GetEdge(int i) { return m_edges[i]; }

    Q2DDblRect GetControlBounds() const;
    // Bottom-left, bottom-right, top-right, top-left.
    Q2DDblQuad GetCornerQuad() const;
    Q2DDblPoint Evaluate(double u, double v) const;
    // Bit 0: edges 0 and 1 flat; bit 1: edges 2 and 3 flat.
    int GetFlatFlags(double tolerance) const;
    // The curve of constant u = t (acrossU) or constant v = t.
    CMesh_Curve IsoCurve(double t, bool acrossU) const;
    // Top-left, top-right, bottom-left, bottom-right.
    void Split(double a, double b, CMesh_Patch quarters[4]) const;

    bool FindParameters(const Q2DDblPoint& point, double tolerance, double& u, double& v) const;
    bool FindParametersRefined(const Q2DDblPoint& point, double tolerance, double& u, double& v) const;

private:
    bool FindParameters(const Q2DDblPoint& point, double tolerance, double& u, double& v, int depth, int& budget) const;
    void EvaluateDerivatives(double u, double v, Q2DDblPoint& point, Q2DDblPoint& du, Q2DDblPoint& dv) const;

    CMesh_Curve m_edges[4];
};
