// A mesh that paints a smooth field of up to three channels into a bitmap:
// each patch is cut into quadrilaterals flat to within a device tolerance
// (and, when the subclass asks, short enough and of small enough value
// steps), and each is handed to the raster library's scanner with its
// corners' values, interpolated bilinearly or bicubically from the
// junctions' values.
#pragma once

#include "model/mesh/Mesh.h"

#include <Q2DDblRect.h>
#include <Q2DMatrix3x3.h>

#include <vector>

class CMesh_Curve;
class CScanQuad;
class CMesh_Patch;
class Q2DLtBase;
struct CPolyScan_Vertex;
namespace Kernel {
class CBaseBitmap;
}

class CScanMesh : public CMesh
{
    DECLARE_DYNAMIC(CScanMesh)
public:
    enum Interpolation : LONG { Bilinear = 0, Bicubic = 1, BicubicCorners = 2 };
    enum EdgeMode : LONG { EdgeClamp = 0, EdgeLinear = 1, EdgeQuadratic = 2, EdgeMirror = 3, EdgeZero = 4, EdgeMean = 5 };
    static constexpr int MaxChannels = 3;

    CScanMesh() = default;

    // 12, the mesh, quality, interpolation, edge mode. Meshes were always
    // shown mirrored at their edges: loading sets the edge mode to 3.
    void Serialize(CArchive& ar) override;

    void CopyFrom(const CMesh& other) override;
    virtual void CopyFrom(const CScanMesh& other);
    virtual bool IsEqual(const CScanMesh& other) const;
    virtual COLORREF GetClearValue() const { return 0xFFFFFF; }
    // Not positive: no limit.
    virtual double GetMaxSegmentLength() const { return -1.0; }
    virtual double GetMaxParametricDiff() const { return -1.0; }
    virtual double GetParametricDiff(const CMesh_Node*, const CMesh_Node*) const { return 0.0; }
    virtual int GetSamplesDimension() const { return 0; }
    virtual double GetJunctionValue(const CMesh_Node*, int) const { return 0.0; }
    // The caller owns the scanner.
    virtual CScanQuad* CreateScanQuad(Kernel::CBaseBitmap* bitmap);
    virtual void OnStartPatch(CMesh_Node*, int, const Q2DMatrix3x3&) {}
    // The unit square onto rect, then through the transform; false for a
    // rectangle 1 pixel or less across.
    virtual bool SetupAffineMatrix(Q2DMatrix3x3& matrix, const CRect& rect, const Q2DLtBase* transform) const;

    // Clears the bitmap and paints the field over rect (device pixels).
    void Draw(Kernel::CBaseBitmap* bitmap, const CRect& rect, const Q2DLtBase* transform = nullptr);

    LONG GetInterpolation() const { return m_interpolation; }
    void SetInterpolation(LONG interpolation) { m_interpolation = interpolation; }
    LONG GetEdgeMode() const { return m_edgeMode; }
    void SetEdgeMode(LONG mode) { m_edgeMode = mode; }
    LONG GetQuality() const { return m_quality; }
    void SetQuality(LONG quality) { m_quality = quality; }

private:
    struct Samples;

    void ScanAdaptive(Kernel::CBaseBitmap* bitmap, const Q2DMatrix3x3& matrix);
    bool FlattenSplits(const CMesh_Curve& curve, std::vector<double>& list) const;
    void ReadSamples(CMesh_Node* junction, Samples& samples) const;
    bool ChannelValues(const Samples& samples, double u, double v, double* values) const;
    void ScanPatch(CScanQuad& scanner, const CMesh_Patch& patch, const Samples& samples, const Q2DMatrix3x3& matrix,
                   const std::vector<double>& us, const std::vector<double>& vs, std::vector<CPolyScan_Vertex>& ring) const;

    LONG m_interpolation { BicubicCorners };
    LONG m_edgeMode { EdgeMirror };
    LONG m_quality { 10 };

    // Valid during one Draw.
    int m_flatness { 1 };
    double m_scale { 1 };
    double m_maxSegmentLength { -1 };
    double m_maxParametricDiff { -1 };
    Q2DDblRect m_clipRect;
};
